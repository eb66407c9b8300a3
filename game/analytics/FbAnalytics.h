// The gameplay event logger: registers itself as the process-wide `f_base` on its first frame
// and reports level starts, successes and failures. Every caller checks `f_base` first.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}

namespace game {

struct AnalyticsEvent {
    std::string name;
    std::string level;
    int score = 0;
    bool hasScore = false;
};

class FbAnalytics : public tf::Behaviour {
    TF_COMPONENT(FbAnalytics)
public:
    static inline tf::Ref<FbAnalytics> f_base;

    static constexpr const char* EVENT_GAME_START = "game_start";
    static constexpr const char* EVENT_LEVEL_START = "level_start";
    static constexpr const char* EVENT_LEVEL_SUCCESS = "level_success";
    static constexpr const char* EVENT_LEVEL_FAIL = "level_fail";

    void Start() override;

    void LogLevelStart(const std::string& levelName);
    void LogLevelSuccess(const std::string& levelName, int score);
    void LogLevelFail(const std::string& levelName, int score);

    // What this logger has reported, oldest first (the service client sends the same).
    const std::vector<AnalyticsEvent>& sent() const { return m_sent; }

    static void Reflect(tf::TypeInfo& t);

private:
    void Send(AnalyticsEvent e);
    std::vector<AnalyticsEvent> m_sent;
};

}  // namespace game
