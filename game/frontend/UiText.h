// Null-safe helpers for the HUD elements the game's behaviours hold as optional references.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace tf {
class Text;
class Slider;
class Canvas;
class AudioSource;
}  // namespace tf

namespace game::ui {

void SetText(const tf::Ref<tf::Text>& text, const std::string& value);
std::string GetText(const tf::Ref<tf::Text>& text);
// Gives the text the localisation term (adding the localised-text component when missing).
void SetTerm(const tf::Ref<tf::Text>& text, const std::string& term);
// The parent object of the component's object, or null.
template <class T>
tf::GameObject* ParentObject(const tf::Ref<T>& c) {
    T* p = c.get();
    if (!p) return nullptr;
    tf::Transform* parent = p->transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}
// Makes the button on the object (if any) interactable or not.
void SetInteractable(tf::GameObject* object, bool interactable);
void SetCanvasEnabled(const tf::Ref<tf::Canvas>& canvas, bool enabled);
void SetSliderValue(const tf::Ref<tf::Slider>& slider, float value);
float GetSliderValue(const tf::Ref<tf::Slider>& slider);
void PlayAudio(const tf::Ref<tf::AudioSource>& source);

}  // namespace game::ui
