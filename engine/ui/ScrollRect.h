// A scroll view: dragging moves `content` inside `viewport` (horizontally and / or vertically),
// with inertia after release, and either no limits, elastic limits (springs back) or clamped
// limits. normalizedPosition is (0, 0) at the bottom-left of the content and (1, 1) at its
// top-right; an axis whose content fits in the viewport reads 0. Runs on unscaled time, so it
// scrolls in a paused game.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace tf {

class TypeInfo;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour,
                   public IPointerDownHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    TF_COMPONENT(ScrollRect)
public:
    static void Reflect(TypeInfo& t);
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    EventList onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) {
        SetNormalizedPosition({v, normalizedPosition().y});
    }
    void SetVerticalNormalizedPosition(float v) {
        SetNormalizedPosition({normalizedPosition().x, v});
    }
    Vector2 velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = {0, 0}; }
    bool dragging() const { return m_dragging; }

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    // One step of inertia / spring-back (LateUpdate does it with unscaled time).
    void Advance(float dt);

private:
    RectTransform* View() const;
    // How far content must move (canvas units) to be back inside the limits.
    Vector2 OutOfBounds(const Vector2& extraDelta = {0, 0}) const;
    void MoveContent(Vector2 delta);

    bool m_dragging = false;
    Vector2 m_velocity{0, 0};
    Vector2 m_springVelocity{0, 0};
    Vector2 m_lastPointer{0, 0};
    float m_dragTime = 0;
};

}  // namespace tf
