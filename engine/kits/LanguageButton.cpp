/*
 * Passes the language code from a scene binding straight to the shared Localization instance,
 * keeping no state itself.
 */
#include "engine/kits/LanguageButton.h"

#include "engine/loc/Localization.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void LanguageButton::Reflect(TypeInfo& t) {
    t.Method("SetLanguage", &LanguageButton::SetLanguage);
}

void LanguageButton::SetLanguage(std::string code) {
    Localization::Instance().SetLanguage(code);
}

}  // namespace tf
