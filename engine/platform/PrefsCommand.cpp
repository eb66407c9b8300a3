/*
 * Splits the words into options and plain words, checks them, and opens the store only once the
 * whole command is known to be well formed. Bad usage therefore ends with kUsage before any file
 * is touched, and later failures end with kFailure. ParseValue turns the typed text into a
 * PrefValue for 'set'; FormatValue turns a stored one back into text for 'list' and 'get'. Results
 * go to `out` and complaints to `err`, so a script can read the output without filtering messages.
 */
#include "engine/platform/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

namespace tf {
namespace {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Without a precision argument, to_chars writes the shortest text that from_chars reads back as
// the same float, so a value printed by 'get' can be given to 'set' unchanged. For 0.1f that is
// "0.1", where to_string would give "0.100000".
std::string FormatFloat(float f) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, p) : std::to_string(f);
}

std::string FormatValue(const PrefValue& v) {
    switch (v.type) {
        case PrefType::Int:
            return std::to_string(v.i);
        case PrefType::Float:
            return FormatFloat(v.f);
        case PrefType::Text:
            return v.s;
    }
    return {};
}

// Keeps one entry per line whatever the key or text holds.
std::string Escape(const std::string& s) {
    // The backslash is doubled as well, so a real line break (shown as \n) can be told from a
    // backslash followed by the letter n (shown as \\n).
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Fills `v` from the whole of `text`, or returns false with the reason in `why`. from_chars skips
// no leading spaces, takes no plus sign and ignores the locale, so " 5" and "+5" are refused.
bool ParseValue(const std::string& text, PrefType type, PrefValue& v, std::string& why) {
    v = PrefValue{};
    v.type = type;
    const char* b = text.data();
    const char* e = b + text.size();
    if (type == PrefType::Int) {
        auto [p, ec] = std::from_chars(b, e, v.i);
        // The range is tested first because from_chars also reports it for well-formed digits:
        // 2147483648, one above the largest int32_t, gets this message and not "not a whole
        // number".
        if (ec == std::errc::result_out_of_range) {
            why = "'" + text + "' is out of the range of an int";
            return false;
        }
        // from_chars stops at the first character it can't use and still succeeds, so p != e is
        // what refuses "12abc".
        if (ec != std::errc() || p != e || text.empty()) {
            why = "'" + text + "' is not a whole number";
            return false;
        }
        return true;
    }
    if (type == PrefType::Float) {
        auto [p, ec] = std::from_chars(b, e, v.f);
        // from_chars accepts "inf" and "nan" as floats; isfinite keeps them out of the store.
        if (ec != std::errc() || p != e || text.empty() || !std::isfinite(v.f)) {
            why = "'" + text + "' is not a finite number";
            return false;
        }
        return true;
    }
    v.s = text;
    return true;
}

}  // namespace

std::string PrefsCommandUsage() {
    return "usage: triform prefs list|get KEY|set KEY VALUE --type int|float|text "
           "[--data-dir DIR]\n";
}

int RunPrefsCommand(const std::vector<std::string>& args) {
    return RunPrefsCommand(args, std::cout, std::cerr);
}

int RunPrefsCommand(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = argsIn;
    if (!args.empty() && args[0] == "prefs") args.erase(args.begin());

    // Returns the exit code so that a check can report and leave in one statement.
    auto usage = [&](const std::string& why) {
        err << "triform prefs: " << why << "\n" << PrefsCommandUsage();
        return kUsage;
    };

    std::vector<std::string> words;
    std::string dataDir, typeName;
    bool typeGiven = false, dataDirGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // `a` refers to the option's own element, so it still names the option after ++i has moved
        // on to its value. The value is taken as it stands, even if it starts with "--", and a
        // repeated option keeps the last one.
        const std::string& a = args[i];
        if (a == "--data-dir" || a == "--type") {
            if (i + 1 >= args.size()) return usage(a + " needs a value");
            (a == "--type" ? typeName : dataDir) = args[++i];
            (a == "--type" ? typeGiven : dataDirGiven) = true;
        } else if (a == "--help" || a == "-h") {
            out << PrefsCommandUsage();
            return kOk;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // Just words starting with two dashes are refused here, so a negative number passes as
            // a plain word: `set score -5 --type int` works.
            return usage("unknown option '" + a + "'");
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) return usage("missing action (list, get or set)");
    const std::string action = words[0];
    // Counts the action itself, with 0 marking an unknown one. The message subtracts it again:
    // 'get' without a key "takes 1 argument, got 0".
    size_t wantWords = action == "list" ? 1 : action == "get" ? 2 : action == "set" ? 3 : 0;
    if (wantWords == 0) return usage("unknown action '" + action + "'");
    if (words.size() != wantWords)
        return usage("'" + action + "' takes " + std::to_string(wantWords - 1) +
                     (wantWords == 2 ? " argument" : " arguments") + ", got " +
                     std::to_string(words.size() - 1));
    if (typeGiven && action != "set") return usage("--type is only for 'set'");
    // Tests whether the option was given, not whether it is empty, so an explicit empty folder is
    // checked here and does not fall through to the default path below.
    if (dataDirGiven) {
        const std::string why = DataFolder::WhyNotADataFolder(dataDir);
        if (!why.empty()) return usage("--data-dir: " + why);
    }

    PrefValue value;
    if (action == "set") {
        if (!typeGiven) return usage("'set' needs --type int|float|text");
        PrefType type;
        if (typeName == "int")
            type = PrefType::Int;
        else if (typeName == "float")
            type = PrefType::Float;
        else if (typeName == "text")
            type = PrefType::Text;
        else
            return usage("unknown type '" + typeName + "' (int, float or text)");
        std::string why;
        // Parsed before the store is opened, so a mistyped value neither creates a store nor takes
        // its lock.
        if (!ParseValue(words[2], type, value, why)) return usage(why);
    }

    if (dataDir.empty()) dataDir = DataFolder::DefaultPath();
    if (dataDir.empty()) {
        err << "triform prefs: no data folder: give --data-dir DIR\n";
        return kFailure;
    }
    // Reading a folder that does not exist would create an empty store there: refuse instead.
    if (action != "set" && !DataFolder::FileExists(dataDir)) {
        err << "triform prefs: data folder '" << dataDir << "' does not exist\n";
        return kFailure;
    }

    auto opened = PreferenceStore::Open(dataDir);
    // A busy store is left to the "quit the game" message below. 'set' is left out because
    // ReadSaved yields a store that keeps changes in memory, where a write would seem to succeed
    // and then be lost.
    if (!opened.store && !opened.busy && action != "set") {
        // A folder that cannot be written (full, read-only) can still be looked at.
        auto saved = PreferenceStore::ReadSaved(dataDir);
        if (saved.store) {
            err << "triform prefs: " << opened.error << "; read the saved values only\n";
            opened.store = std::move(saved.store);
        }
    }
    if (!opened.store) {
        if (opened.busy)
            err << "triform prefs: the preference store in '" << dataDir
                << "' is open in a running game; quit the game and try again\n";
        else
            err << "triform prefs: " << opened.error << "\n";
        return kFailure;
    }
    PreferenceStore& store = *opened.store;

    if (action == "list") {
        for (const auto& [key, v] : store.Entries())
            out << Escape(key) << "\t" << PrefTypeName(v.type) << "\t" << Escape(FormatValue(v))
                << "\n";
        return kOk;
    }
    if (action == "get") {
        // Find tells a missing key from one holding 0 or an empty text, and works for any type;
        // the typed getters would return a default.
        auto v = store.Find(words[1]);
        if (!v) {
            err << "triform prefs: '" << words[1] << "' is not set\n";
            return kFailure;
        }
        // Printed without Escape, unlike 'list', so the caller gets the text exactly as stored.
        out << FormatValue(*v) << "\n";
        return kOk;
    }
    // Set commits the value and Sync then makes it survive a power loss, so exit code 0 promises
    // both.
    if (!store.Set(words[1], value) || !store.Sync()) {
        err << "triform prefs: could not save '" << words[1] << "' in " << store.path() << "\n";
        return kFailure;
    }
    return kOk;
}

}  // namespace tf
