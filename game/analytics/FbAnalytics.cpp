/*
 * Forwards named gameplay events to the analytics client, which is looked up again for each one;
 * without a client the event is dropped. Start publishes f_base, hands over the consent test and
 * then asks for the dependency check, whose callback logs the game start. The Log methods differ
 * only in the event name and parameters they give to Send.
 */
#include "game/analytics/FbAnalytics.h"

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void FbAnalytics::Reflect(tf::TypeInfo& t) {
    t.Method("LogGameStart", &FbAnalytics::LogGameStart);
    t.Method("LogLevelStart", &FbAnalytics::LogLevelStart);
    t.Method("LogLevelWrongAnswer", &FbAnalytics::LogLevelWrongAnswer);
    t.Method("LogAdRewardPrompt", &FbAnalytics::LogAdRewardPrompt);
    t.Method("LogAdRewardImpression", &FbAnalytics::LogAdRewardImpression);
    t.Method("LogGameComplete", &FbAnalytics::LogGameComplete);
    t.Method("SetScreenName", &FbAnalytics::SetScreenName);
    t.Method("next", &FbAnalytics::next);
}

bool FbAnalytics::ConsentGiven() {
    // A missing preference reads as 1, so consent counts as not given until "Policy" has been
    // stored as 2.
    return tf::PlayerPrefs::GetInt("Policy", 1) == 2;
}

void FbAnalytics::Start() {
    // Set before the client is looked up, so callers find a logger even where there is no client,
    // and Send then does nothing.
    f_base = this;
    tf::AnalyticsClient* client = tf::AnalyticsSystem::Find();
    if (!client) {
        tf::Log::Error("analytics: no analytics client in this world");
        return;
    }
    // This comes before the dependency check because that check's success sends the first event.
    // The function itself is passed, not its present result, so the client can ask again after the
    // player agrees.
    client->SetConsent(&FbAnalytics::ConsentGiven);
    // The result comes back through the main-thread queue; it is dropped if this object is gone.
    tf::Ref<FbAnalytics> self(this);
    client->CheckDependenciesAsync([self](tf::AnalyticsStatus status) {
        if (self) self->OnDependencyCheck(status);
    });
}

void FbAnalytics::OnDependencyCheck(tf::AnalyticsStatus status) {
    // The status is kept on failure too; Send does not look at it, so later Log calls still reach
    // the client.
    dependencyStatus = status;
    if (status == tf::AnalyticsStatus::Available) {
        tf::Log::Info("analytics: all of the client's dependencies are available: ",
                      tf::AnalyticsStatusName(status));
        LogGameStart();
    } else {
        tf::Log::Error("analytics: could not resolve all of the client's dependencies: ",
                       tf::AnalyticsStatusName(status));
    }
}

void FbAnalytics::Send(const char* event, std::vector<tf::AnalyticsParam> params) {
    if (tf::AnalyticsClient* client = tf::AnalyticsSystem::Find())
        client->LogEvent(event, std::move(params));
}

void FbAnalytics::LogGameStart() {
    Send(EVENT_GAME_START, {});
}

void FbAnalytics::LogLevelStart(std::string levelName) {
    Send(EVENT_LEVEL_START, {{PARAM_LEVEL_NAME, std::move(levelName)}});
}

void FbAnalytics::LogLevelWrongAnswer(std::string levelName) {
    Send(EVENT_LEVEL_WRONG_ANSWER, {{PARAM_LEVEL_NAME, std::move(levelName)}});
}

void FbAnalytics::LogAdRewardPrompt(std::string adUnitId) {
    Send(EVENT_AD_REWARD_PROMPT, {{PARAM_AD_UNIT_ID, std::move(adUnitId)}});
}

void FbAnalytics::LogAdRewardImpression(std::string adUnitId) {
    Send(EVENT_AD_REWARD_IMPRESSION, {{PARAM_AD_UNIT_ID, std::move(adUnitId)}});
}

void FbAnalytics::LogLevelSuccess(const std::string& levelName, int score) {
    // The key is "Score" with a capital, unlike the other parameter names; the score is widened to
    // int64_t, which holds any int.
    Send(EVENT_LEVEL_SUCCESS, {{PARAM_LEVEL_NAME, levelName}, {PARAM_Score, int64_t(score)}});
}

void FbAnalytics::LogLevelFail(const std::string& levelName, int score) {
    Send(EVENT_LEVEL_FAIL, {{PARAM_LEVEL_NAME, levelName}, {PARAM_Score, int64_t(score)}});
}

void FbAnalytics::LogGameComplete(int numberOfCorrectAnswers) {
    Send(EVENT_GAME_COMPLETE, {{PARAM_NUMBER_OF_CORRECT_ANSWERS, int64_t(numberOfCorrectAnswers)}});
}

void FbAnalytics::SetScreenName(std::string screenName) {
    if (tf::AnalyticsClient* client = tf::AnalyticsSystem::Find())
        client->SetCurrentScreen(screenName);
}

void FbAnalytics::next() {
    tf::SceneManager::LoadScene(1);
}

}  // namespace game
