// A value between minValue and maxValue set by pressing or dragging along the slider's
// rectangle; shows it by stretching `fillRect` and moving `handleRect`. onValueChanged carries
// the new value and fires only when the value changes.
#pragma once

#include "engine/core/EventList.h"
#include "engine/ui/Button.h"

namespace tf {

class TypeInfo;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
    TF_COMPONENT(Slider)
public:
    static void Reflect(TypeInfo& t);
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    EventListT<float> onValueChanged;

    float value() const { return m_value; }
    void SetValue(float v);  // clamps, rounds when wholeNumbers, notifies on change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override {}
    void OnDrag(PointerEventData& e) override;
    void OnEnable() override;

private:
    float Clean(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const Vector2& screen);
    float m_value = 0;
};

}  // namespace tf
