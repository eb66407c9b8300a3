// Lets scene bindings choose the game's language (the language panel's buttons).
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class LanguageButton : public Behaviour {
    TF_COMPONENT(LanguageButton)
public:
    // Switches every localised text to `code` ("en", "es", "de"); unknown codes are logged.
    void SetLanguage(std::string code);

    static void Reflect(TypeInfo& t);
};

}  // namespace tf
