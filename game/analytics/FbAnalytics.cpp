#include "game/analytics/FbAnalytics.h"

#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void FbAnalytics::Reflect(tf::TypeInfo&) {}

void FbAnalytics::Start() {
    f_base = this;
}

void FbAnalytics::LogLevelStart(const std::string& levelName) {
    Send({EVENT_LEVEL_START, levelName, 0, false});
}

void FbAnalytics::LogLevelSuccess(const std::string& levelName, int score) {
    Send({EVENT_LEVEL_SUCCESS, levelName, score, true});
}

void FbAnalytics::LogLevelFail(const std::string& levelName, int score) {
    Send({EVENT_LEVEL_FAIL, levelName, score, true});
}

void FbAnalytics::Send(AnalyticsEvent e) {
    tf::Log::Debug("analytics: ", e.name, " ", e.level,
                   e.hasScore ? " " + std::to_string(e.score) : "");
    m_sent.push_back(std::move(e));
}

}  // namespace game
