// Reading the bot's report line in the tests that run the executable.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace triform::test {

// The raw text of a field of the report: a quoted text or a number.
inline std::string Field(const std::string& line, const std::string& key) {
    const std::string at = "\"" + key + "\":";
    const size_t start = line.find(at);
    if (start == std::string::npos) return {};
    const size_t from = start + at.size();
    return line.substr(from, line.find_first_of(",}", from) - from);
}

inline bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The report line exactly: its fields in order, the mode and outcome from their lists, whole
// numbers, and game seconds with one decimal.
inline ::testing::AssertionResult IsReport(const std::string& line) {
    static const char* const kKeys[] = {"mode",   "level",  "outcome", "score",
                                        "time_s", "deaths", "health"};
    std::string expect = "AUTOPLAY {";
    std::string rest = line;
    if (rest.rfind(expect, 0) != 0 || rest.back() != '}')
        return ::testing::AssertionFailure() << "not a report";
    rest = rest.substr(expect.size(), rest.size() - expect.size() - 1);
    std::vector<std::string> values;
    for (const char* key : kKeys) {
        const std::string at = std::string("\"") + key + "\":";
        if (rest.rfind(at, 0) != 0) return ::testing::AssertionFailure() << "expected " << at;
        const size_t end = rest.find(',');
        values.push_back(rest.substr(at.size(), end == std::string::npos ? end : end - at.size()));
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    if (!rest.empty()) return ::testing::AssertionFailure() << "extra fields: " << rest;
    const std::set<std::string> modes{"\"Career\"", "\"Transport\"", "\"Survival\""};
    const std::set<std::string> outcomes{"\"won\"", "\"lost\"", "\"survived\"", "\"locked\"",
                                         "\"timeout\""};
    const std::string& t = values[4];
    const size_t dot = t.find('.');
    const bool seconds = dot != std::string::npos && dot + 2 == t.size() &&
                         AllDigits(t.substr(0, dot)) && AllDigits(t.substr(dot + 1));
    if (!modes.count(values[0]) || !AllDigits(values[1]) || !outcomes.count(values[2]) ||
        !AllDigits(values[3]) || !seconds || !AllDigits(values[5]) || !AllDigits(values[6]))
        return ::testing::AssertionFailure() << "a field has the wrong form";
    return ::testing::AssertionSuccess();
}

// Whether `text` holds `parts` in this order.
inline bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& p : parts) {
        at = text.find(p, at);
        if (at == std::string::npos) return false;
        at += p.size();
    }
    return true;
}

}  // namespace triform::test
