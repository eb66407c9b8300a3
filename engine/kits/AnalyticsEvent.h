// One analytics event as the game logs it: a name, named parameters (text or numbers) and the
// time it was logged. The rules an event must meet are checked when it is logged, so a bad
// event is refused with its reason instead of being stored and rejected later by the service.
// Nothing here knows the game, the queue or the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tf {

using AnalyticsValue = std::variant<std::string, int64_t, double>;

struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParam> params;
    double ts = 0;  // seconds since the epoch
};

struct AnalyticsRules {
    static constexpr size_t kMaxNameLength = 40;  // event and parameter names
    static constexpr size_t kMaxParams = 25;
    static constexpr size_t kMaxTextLength = 100;  // characters of a text value
    // Names the client keeps for its own use.
    static constexpr std::string_view kReservedPrefixes[] = {"tf_", "client_"};
};

// Why `name` cannot name an event or a parameter; empty when it can. Names are 1 to 40
// characters, start with a letter and hold only letters, digits and underscores.
std::string WhyNameInvalid(std::string_view name);
// Why `event` cannot be logged (its name, a parameter's name or value, their number); empty
// when it can.
std::string WhyEventInvalid(const AnalyticsEvent& event);

// {"name":"...","params":{...},"ts":...}: values as JSON strings or numbers, as logged.
std::string EventToJson(const AnalyticsEvent& event);

}  // namespace tf
