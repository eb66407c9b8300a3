/*
 * Each helper resolves an optional reference to a raw pointer once and does nothing, or returns an
 * empty string or 0, when the element is absent.
 */
#include "game/frontend/UiText.h"

#include "engine/audio/AudioSource.h"
#include "engine/loc/LocalizedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game::ui {

void SetText(const tf::Ref<tf::Text>& text, const std::string& value) {
    if (tf::Text* t = text.get()) t->text = value;
}

std::string GetText(const tf::Ref<tf::Text>& text) {
    tf::Text* t = text.get();
    return t ? t->text : std::string();
}

// The localisation component sits on the text's own object; an existing one is reused, so repeated
// calls change the term and do not stack components.
void SetTerm(const tf::Ref<tf::Text>& text, const std::string& term) {
    tf::Text* t = text.get();
    if (!t) return;
    auto* loc = t->gameObject()->GetComponent<tf::LocalizedText>();
    if (!loc) loc = t->gameObject()->AddComponent<tf::LocalizedText>();
    loc->SetTerm(term);  // writes the translation (or the term) into the text at once
}

void SetInteractable(tf::GameObject* object, bool interactable) {
    if (!object) return;
    if (auto* s = object->GetComponent<tf::Selectable>()) s->interactable = interactable;
}

void SetCanvasEnabled(const tf::Ref<tf::Canvas>& canvas, bool enabled) {
    if (tf::Canvas* c = canvas.get()) c->SetEnabled(enabled);
}

void SetSliderValue(const tf::Ref<tf::Slider>& slider, float value) {
    if (tf::Slider* s = slider.get()) s->SetValue(value);
}

// An absent slider reads 0, the same as a slider standing at 0, so callers cannot tell the two
// apart.
float GetSliderValue(const tf::Ref<tf::Slider>& slider) {
    tf::Slider* s = slider.get();
    return s ? s->value() : 0.0f;
}

void PlayAudio(const tf::Ref<tf::AudioSource>& source) {
    if (tf::AudioSource* a = source.get()) a->Play();
}

}  // namespace game::ui
