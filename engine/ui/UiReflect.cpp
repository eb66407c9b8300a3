// Scene-data descriptions of the UI components. An Image's fill kind is "imageType" in scene
// data, since "type" names the component itself.
#include "engine/ui/UiReflect.h"

#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tf {

// Each Field call pairs a key used in scene data with a pointer to the member it stands for. The
// two can differ: a member may be renamed as long as the key string stays, while a changed key
// leaves scene data written with the old one unmatched.
void RectTransform::Reflect(TypeInfo& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
}

// scaleMode takes its texts from the CanvasScaleMode table in RegisterUiTypes, so a new mode needs
// an entry there before scene data can name it.
void Canvas::Reflect(TypeInfo& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaleMode", &Canvas::scaleMode);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

// color and raycastTarget are described only here; Text and Image pick them up by naming Graphic
// as their base.
void Graphic::Reflect(TypeInfo& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

void Text::Reflect(TypeInfo& t) {
    t.Base<Graphic>();
    t.Field("text", &Text::text);
    // Key and member differ: scene data says "font" and the value belongs to fontAsset. Image does
    // the same with "sprite" and spriteAsset.
    t.Field("font", &Text::fontAsset);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("wrap", &Text::wrap);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("outline", &Text::outline);
    t.Field("outlineColor", &Text::outlineColor);
    t.Field("outlineDistance", &Text::outlineDistance);
}

void Image::Reflect(TypeInfo& t) {
    t.Base<Graphic>();
    t.Field("sprite", &Image::spriteAsset);
    t.Field("imageType", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("fillAmount", &Image::fillAmount);
}

// ColorBlock has no registration of its own in RegisterUiTypes; it serves the colors field of
// Selectable, and this description gives the keys of its four entries.
void ColorBlock::Reflect(TypeInfo& t) {
    t.Field("normal", &ColorBlock::normal);
    t.Field("highlighted", &ColorBlock::highlighted);
    t.Field("pressed", &ColorBlock::pressed);
    t.Field("disabled", &ColorBlock::disabled);
}

// Button and Slider both build on this through Base<Selectable>, so a key added here joins both
// and must not clash with their own keys.
void Selectable::Reflect(TypeInfo& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("colors", &Selectable::colors);
    t.Field("targetGraphic", &Selectable::targetGraphic);
}

void Button::Reflect(TypeInfo& t) {
    t.Base<Selectable>();
    t.Field("onClick", &Button::onClick);
    t.Field("clickSoundName", &Button::clickSoundName);
    // Press is entered in MethodRegistry under the type's name, with a captureless lambda in place
    // of a member pointer. The static_cast is unchecked, so the entry must only ever be called on
    // a Button. The Value argument is ignored, in line with ArgKind::None.
    MethodRegistry::Register(t.name(), {"Press", ArgKind::None, [](Component& c, const Value&) {
                                            static_cast<Button&>(c).Press();
                                        }});
}

void Slider::Reflect(TypeInfo& t) {
    t.Base<Selectable>();
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("direction", &Slider::direction);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("value", &Slider::m_value);  // OnEnable clamps it and places fill and handle
    t.Field("onValueChanged", &Slider::onValueChanged);
    // Both setters can be called by name. The "value" key above is bound to the member itself and
    // goes through neither of them.
    t.Method("SetValue", &Slider::SetValue);
    t.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

void ScrollRect::Reflect(TypeInfo& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("movementType", &ScrollRect::movementType);
    t.Field("elasticity", &ScrollRect::elasticity);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Field("onValueChanged", &ScrollRect::onValueChanged);
    t.Method("StopMovement", &ScrollRect::StopMovement);
    // The normalized positions have setters but no field, so scene data can set them only through
    // a call, not as stored values.
    t.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    t.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}

void Mask::Reflect(TypeInfo& t) {
    t.Field("showMaskGraphic", &Mask::showMaskGraphic);
}

// There are no keys to describe, but the type is still registered below so that scene data can
// name it.
void RectMask2D::Reflect(TypeInfo&) {}

void RegisterUiTypes() {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together; later calls skip the lambda. If a registration throws, the static stays
    // uninitialised and the next call runs the lambda again from the top.
    static const bool once = [] {
        EnumRegistry::Register<CanvasScaleMode>(
            "CanvasScaleMode", {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
        EnumRegistry::Register<TextAnchor>("TextAnchor",
                                           {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
        EnumRegistry::Register<ImageType>(
            "ImageType", {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
        EnumRegistry::Register<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                                          {"Vertical", FillMethod::Vertical},
                                                          {"Radial360", FillMethod::Radial360}});
        EnumRegistry::Register<SliderDirection>("SliderDirection",
                                                {{"LeftToRight", SliderDirection::LeftToRight},
                                                 {"RightToLeft", SliderDirection::RightToLeft},
                                                 {"BottomToTop", SliderDirection::BottomToTop},
                                                 {"TopToBottom", SliderDirection::TopToBottom}});
        EnumRegistry::Register<MovementType>("MovementType",
                                             {{"Unrestricted", MovementType::Unrestricted},
                                              {"Elastic", MovementType::Elastic},
                                              {"Clamped", MovementType::Clamped}});
        // Bases come before the types that name them: Graphic ahead of Text and Image, Selectable
        // ahead of Button and Slider. Keep that order when adding a type.
        TypeRegistry::Register<RectTransform>();
        TypeRegistry::Register<Canvas>();
        TypeRegistry::Register<Graphic>();
        TypeRegistry::Register<Text>();
        TypeRegistry::Register<Image>();
        TypeRegistry::Register<Selectable>();
        TypeRegistry::Register<Button>();
        TypeRegistry::Register<Slider>();
        TypeRegistry::Register<ScrollRect>();
        TypeRegistry::Register<Mask>();
        TypeRegistry::Register<RectMask2D>();
        // The value carries no meaning; the static needs something to be initialised with.
        return true;
    }();
    (void)once;
}

}  // namespace tf
