// A clickable button: tints its target graphic by state (normal, hover, pressed, disabled) and
// raises onClick on a click (press and release over it) while interactable. onClick holds the
// bindings from scene data and listeners added by code; RemoveAllListeners drops only the
// latter. Every accepted click first raises `clickSound` so the audio layer can play it.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/StaticEvent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace tf {

class TypeInfo;

struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    static void Reflect(TypeInfo& t);
};

// Shared state handling of interactive controls.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    static constexpr const char* kTypeName = "Selectable";
    static void Reflect(TypeInfo& t);
    Selectable() = default;
    Selectable(const Selectable& o) : Behaviour(o) { *this = o; }
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    Selectable& operator=(const Selectable& o) {
        Behaviour::operator=(o);
        interactable = o.interactable;
        colors = o.colors;
        targetGraphic = o.targetGraphic;
        return *this;
    }

    bool interactable = true;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // empty: the graphic on this object

    // False when not interactable, disabled or inactive.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnEnable() override { UpdateTint(); }
    void OnDisable() override;
    void LateUpdate() override { UpdateTint(); }

    Color currentTint() const;

protected:
    void UpdateTint();

private:
    bool m_pressed = false;
    bool m_hovered = false;
};

class Button : public Selectable, public IPointerClickHandler {
    TF_COMPONENT(Button)
public:
    static void Reflect(TypeInfo& t);
    EventList onClick;
    std::string clickSoundName = "click";  // effect name for the sound hook

    // Raised for every accepted click, before onClick.
    static inline StaticEvent<Button*> clickSound;

    // A click from code (the scripted input's tap): same rules as a pointer click.
    bool Press();
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace tf
