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
    if (auto* target = gameObject()->GetComponent<TextTarget>()) {
        target->SetDisplayedText(m_shown);
        m_written = true;
        m_writtenTerm = term;
    }
}

void LocalizedText::OnEnable() {
    Localization::Instance().Register(this);
    Refresh();
}

// The text component may be added after this one; show the term once everything is in place.
// The translation of the current term, once written, stays as it is: code may have changed the
// shown text since (a typewriter types it out).
void LocalizedText::Start() {
    if (!m_written || m_writtenTerm != term) Refresh();
}

void LocalizedText::OnDisable() {
    Localization::Instance().Unregister(this);
}

void LocalizedText::OnDestroy() {
    Localization::Instance().Unregister(this);
}

}  // namespace tf
