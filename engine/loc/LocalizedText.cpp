#include "engine/loc/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/loc/Localization.h"
#include "engine/loc/TextTarget.h"

namespace tf {

void LocalizedText::SetTerm(const std::string& newTerm) {
    term = newTerm;
    Refresh();
}

void LocalizedText::Refresh() {
    m_shown = Localization::Instance().Translate(term);
    if (!gameObject()) return;
    if (auto* target = gameObject()->GetComponent<TextTarget>()) target->SetDisplayedText(m_shown);
}

void LocalizedText::OnEnable() {
    Localization::Instance().Register(this);
    Refresh();
}

// The text component may be added after this one; show the term once everything is in place.
void LocalizedText::Start() {
    Refresh();
}

void LocalizedText::OnDisable() {
    Localization::Instance().Unregister(this);
}

void LocalizedText::OnDestroy() {
    Localization::Instance().Unregister(this);
}

}  // namespace tf
