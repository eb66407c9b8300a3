/*
 * Reads JSON term tables into one process-wide store and answers look-ups from the table of the
 * current language. Loading picks no language: until RestoreLanguage or SetLanguage has chosen
 * one, Find comes back empty and Translate returns the term itself. Both end in RefreshAll, which
 * makes the registered texts fetch their translation again. Loading or clearing tables does not
 * refresh them.
 */
#include "engine/loc/Localization.h"

#include <dirent.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/loc/LocalizedText.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"

namespace tf {
namespace {

// Takes 1 to 16 letters, digits, '-' or '_': "pt-BR" passes, "en.old" does not. As the empty code
// is refused, an empty m_language matches no table.
bool IsLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (char c : code)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

Localization& Localization::Instance() {
    static Localization instance;
    return instance;
}

int Localization::LoadTables(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
        Log::Error("localisation: cannot read the folder ", dir);
        return 0;
    }
    std::vector<std::string> files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The size must exceed 5, so a file called just ".json" is passed over; "de.json" later
        // yields the code "de".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            files.push_back(name);
    }
    closedir(d);
    // readdir promises no order; sorting keeps the order of loading and of log messages the same
    // everywhere.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& name : files) {
        std::string path = dir + "/" + name, text, error;
        if (!DataFolder::ReadFile(path, text, &error, size_t(8) << 20)) {
            Log::Error("localisation: ", error);
            continue;
        }
        if (LoadTable(name.substr(0, name.size() - 5), text, path)) ++loaded;
    }
    return loaded;
}

bool Localization::LoadTable(const std::string& code, std::string_view text,
                             const std::string& source) {
    if (!IsLanguageCode(code)) {
        Log::Error("localisation: ", source, ": '", code, "' is not a language code");
        return false;
    }
    // With exceptions switched off by the last argument, malformed text gives a discarded value
    // instead of a throw.
    auto root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error("localisation: ", source, " is not a JSON object; language '", code,
                   "' not loaded");
        return false;
    }
    // Filled aside and stored only at the end, so a failure on the way leaves a table loaded
    // earlier under this code untouched.
    Table table;
    table.name = code;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == "name") {
            if (it->is_string())
                table.name = it->get<std::string>();
            else
                Log::Warning("localisation: ", source, ": 'name' must be text");
        } else if (it.key() == "terms") {
            if (!it->is_object()) {
                Log::Error("localisation: ", source, ": 'terms' must be an object");
                return false;
            }
            for (auto t = it->begin(); t != it->end(); ++t) {
                if (t->is_string())
                    table.terms[t.key()] = t->get<std::string>();
                else
                    Log::Warning("localisation: ", source, ": term '", t.key(),
                                 "' must be text (ignored)");
            }
        } else {
            Log::Warning("localisation: ", source, ": unknown entry '", it.key(), "' (ignored)");
        }
    }
    // Replaces the whole table of that code; terms of an earlier one are not merged in.
    m_tables[code] = std::move(table);
    return true;
}

void Localization::Clear() {
    m_tables.clear();
    m_language.clear();
}

std::vector<std::string> Localization::languages() const {
    std::vector<std::string> out;
    for (auto& [code, table] : m_tables) out.push_back(code);
    return out;
}

std::string Localization::LanguageName(const std::string& code) const {
    auto it = m_tables.find(code);
    return it == m_tables.end() ? code : it->second.name;
}

// Takes the first candidate that has a table: stored "fr", fallback "de", with de and en loaded,
// gives "de". The pick is not written to the preferences, so the stored choice wins again once its
// table is there.
void Localization::RestoreLanguage(const std::string& fallback) {
    std::string stored = PlayerPrefs::GetString(kLanguageKey);
    std::string chosen;
    for (const std::string& c : {stored, fallback, std::string(kDefaultLanguage)})
        if (!c.empty() && m_tables.count(c)) {
            chosen = c;
            break;
        }
    // The map is sorted by code, so this is the lowest code. Without tables the language stays
    // empty.
    if (chosen.empty() && !m_tables.empty()) chosen = m_tables.begin()->first;
    if (!stored.empty() && stored != chosen)
        Log::Warning("localisation: stored language '", stored, "' is not available; using '",
                     chosen, "'");
    m_language = chosen;
    RefreshAll();
}

bool Localization::SetLanguage(const std::string& code) {
    if (!m_tables.count(code)) {
        Log::Warning("localisation: no language '", code, "'");
        return false;
    }
    m_language = code;
    PlayerPrefs::SetString(kLanguageKey, code);
    RefreshAll();
    return true;
}

// A term translated as an empty string counts as found, so Translate shows nothing for it rather
// than the term.
std::optional<std::string> Localization::Find(const std::string& term) const {
    auto table = m_tables.find(m_language);
    if (table == m_tables.end()) return std::nullopt;
    auto it = table->second.terms.find(term);
    if (it == table->second.terms.end()) return std::nullopt;
    return it->second;
}

std::string Localization::Translate(const std::string& term) const {
    auto found = Find(term);
    return found ? *found : term;
}

void Localization::Register(LocalizedText* text) {
    for (auto& r : m_live)
        if (r.get() == text) return;
    m_live.emplace_back(text);
}

// Also sweeps out references whose text is gone.
void Localization::Unregister(LocalizedText* text) {
    m_live.erase(
        std::remove_if(m_live.begin(), m_live.end(),
                       [text](const Ref<LocalizedText>& r) { return !r || r.get() == text; }),
        m_live.end());
}

void Localization::RefreshAll() {
    auto live = m_live;  // a refresh may enable or disable texts
    for (auto& r : live)
        if (LocalizedText* t = r.get()) t->Refresh();
    // Dead references are dropped from m_live itself, not from the copy, so texts registered
    // during the loop stay.
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [](auto& r) { return !r; }),
                 m_live.end());
}

}  // namespace tf
