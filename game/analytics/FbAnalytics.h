// The gameplay event logger: on its first frame it registers itself as the process-wide
// `f_base`, asks the analytics client to check its dependencies and, once that check succeeds,
// reports the start of the game. The level controller and the hub report level starts,
// successes and failures through it; every caller checks `f_base` first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/kits/AnalyticsClient.h"

namespace tf {
class TypeInfo;
}

namespace game {

class FbAnalytics : public tf::Behaviour {
    TF_COMPONENT(FbAnalytics)
public:
    static inline tf::Ref<FbAnalytics> f_base;

    static constexpr const char* EVENT_GAME_START = "game_start";
    static constexpr const char* EVENT_LEVEL_SUCCESS = "level_success";
    static constexpr const char* EVENT_LEVEL_FAIL = "level_fail";
    static constexpr const char* EVENT_LEVEL_WRONG_ANSWER = "level_wrong_answer";
    static constexpr const char* EVENT_AD_REWARD_PROMPT = "ad_reward_prompt";
    static constexpr const char* EVENT_AD_REWARD_IMPRESSION = "ad_reward_impression";
    static constexpr const char* EVENT_GAME_COMPLETE = "game_complete";
    static constexpr const char* PARAM_AD_UNIT_ID = "ad_unit_id";
    static constexpr const char* PARAM_Score = "Score";
    static constexpr const char* PARAM_NUMBER_OF_CORRECT_ANSWERS = "number_of_correct_answers";
    static constexpr const char* PARAM_ELAPSED_TIME_SEC = "elapsed_time_sec";
    static constexpr const char* PARAM_HINT_USED = "hint_used";
    static constexpr const char* SCREEN_MAIN = "main";
    static constexpr const char* SCREEN_GAME = "game";
    // The client's own names for a level start and a level's name.
    static constexpr const char* EVENT_LEVEL_START = "level_start";
    static constexpr const char* PARAM_LEVEL_NAME = "level_name";

    // The result of the dependency check; unavailable until it completes.
    tf::AnalyticsStatus dependencyStatus = tf::AnalyticsStatus::UnavailableOther;

    void Start() override;

    void LogGameStart();
    void LogLevelStart(std::string levelName);
    void LogLevelWrongAnswer(std::string levelName);
    void LogAdRewardPrompt(std::string adUnitId);
    void LogAdRewardImpression(std::string adUnitId);
    void LogLevelSuccess(const std::string& levelName, int score);
    void LogLevelFail(const std::string& levelName, int score);
    void LogGameComplete(int numberOfCorrectAnswers);
    void SetScreenName(std::string screenName);
    void next();  // loads the scene with build index 1

    static void Reflect(tf::TypeInfo& t);

    // Consent as the game keeps it: the privacy preference "Policy" is 2 once agreed.
    static bool ConsentGiven();

private:
    void OnDependencyCheck(tf::AnalyticsStatus status);
    void Send(const char* event, std::vector<tf::AnalyticsParam> params);
};

}  // namespace game
