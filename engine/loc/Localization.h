// Localisation: term tables per language (content/loc/<code>.json) and the current language.
// The chosen language is kept in the preference store under its own key. Changing the language
// refreshes every live LocalizedText. Knows nothing of the game's terms.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace tf {

class LocalizedText;

class Localization {
public:
    static constexpr const char* kLanguageKey = "Loc.Language";
    static constexpr const char* kDefaultLanguage = "en";

    static Localization& Instance();

    // Loads every <code>.json in `dir`; returns how many languages loaded. Problems are logged
    // with the file.
    int LoadTables(const std::string& dir);
    // One table: {"name": "English", "terms": {"Menu/Play": "Play", ...}}.
    bool LoadTable(const std::string& code, std::string_view json, const std::string& source);
    void Clear();

    // The stored choice, else `fallback`, else English (or the first language loaded).
    void RestoreLanguage(const std::string& fallback = {});
    // Switches to a loaded language, stores the choice and refreshes live texts.
    bool SetLanguage(const std::string& code);
    const std::string& language() const { return m_language; }
    std::vector<std::string> languages() const;
    // The language's own name ("Deutsch"), or the code.
    std::string LanguageName(const std::string& code) const;

    std::optional<std::string> Find(const std::string& term) const;
    // The translation in the current language, or the term itself.
    std::string Translate(const std::string& term) const;

    // Live texts, kept up to date by LocalizedText.
    void Register(LocalizedText* text);
    void Unregister(LocalizedText* text);
    void RefreshAll();

private:
    struct Table {
        std::string name;
        std::map<std::string, std::string, std::less<>> terms;
    };
    std::map<std::string, Table> m_tables;
    std::string m_language;
    std::vector<Ref<LocalizedText>> m_live;
};

}  // namespace tf
