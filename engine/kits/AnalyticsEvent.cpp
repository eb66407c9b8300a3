/*
 * Decides whether an event may be logged and writes an accepted one as JSON. WhyEventInvalid
 * applies WhyNameInvalid to the event and each parameter, then checks the values, and returns the
 * first problem as text, or an empty string when there is none. EventToJson checks nothing itself,
 * so callers run WhyEventInvalid first.
 */
#include "engine/kits/AnalyticsEvent.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tf {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The number of characters of UTF-8 text; -1 when it is not valid UTF-8.
long Utf8Length(std::string_view s) {
    long n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length of the sequence: 0xC3 >> 5 is 0x6, so
        // 0xC3 0xA9 is one character of two bytes. A continuation byte in this place matches no
        // case and gives 0.
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        // Must come before the loop below, which would otherwise read past the end of text cut off
        // inside a character.
        if (len == 0 || i + len > s.size()) return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return -1;
        i += len;
    }
    return n;
}

}  // namespace

std::string WhyNameInvalid(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > AnalyticsRules::kMaxNameLength)
        return "the name has " + std::to_string(name.size()) + " characters (at most " +
               std::to_string(AnalyticsRules::kMaxNameLength) + ")";
    if (!IsAsciiLetter(name[0])) return "the name must start with a letter";
    for (char c : name)
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return "the name may hold only letters, digits and underscores";
    for (std::string_view prefix : AnalyticsRules::kReservedPrefixes)
        if (name.substr(0, prefix.size()) == prefix)
            return "the prefix '" + std::string(prefix) + "' is reserved";
    return {};
}

std::string WhyEventInvalid(const AnalyticsEvent& event) {
    if (std::string why = WhyNameInvalid(event.name); !why.empty()) return why;
    if (event.params.size() > AnalyticsRules::kMaxParams)
        return std::to_string(event.params.size()) + " parameters (at most " +
               std::to_string(AnalyticsRules::kMaxParams) + ")";
    for (size_t i = 0; i < event.params.size(); ++i) {
        const AnalyticsParam& p = event.params[i];
        if (std::string why = WhyNameInvalid(p.name); !why.empty())
            return "parameter '" + p.name + "': " + why;
        // EventToJson uses names as object keys, so a second value would silently replace the
        // first. Comparing pairs stays cheap with at most 25 parameters.
        for (size_t j = 0; j < i; ++j)
            if (event.params[j].name == p.name) return "parameter '" + p.name + "' is given twice";
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            const long length = Utf8Length(*text);
            if (length < 0) return "parameter '" + p.name + "': the text is not valid UTF-8";
            if (size_t(length) > AnalyticsRules::kMaxTextLength)
                return "parameter '" + p.name + "': the text has " + std::to_string(length) +
                       " characters (at most " + std::to_string(AnalyticsRules::kMaxTextLength) +
                       ")";
        } else if (const auto* number = std::get_if<double>(&p.value);
                   number && !std::isfinite(*number)) {
            // JSON has no infinity or NaN, and the library would write null in their place.
            return "parameter '" + p.name + "': the number is not finite";
        }
    }
    return {};
}

std::string EventToJson(const AnalyticsEvent& event) {
    // Starts as an object so that an event without parameters gives {} and not null. The ordered
    // type keeps keys in the order they are added.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParam& p : event.params)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    nlohmann::ordered_json j;
    j["name"] = event.name;
    j["params"] = std::move(params);
    j["ts"] = event.ts;
    return j.dump();
}

}  // namespace tf
