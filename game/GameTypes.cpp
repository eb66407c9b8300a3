#include "game/GameTypes.h"

#include "engine/kits/Minimap.h"
#include "engine/kits/Traffic.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"
#include "game/ads/AdsSequence.h"
#include "game/analytics/FbAnalytics.h"
#include "game/frontend/CharacterSelection.h"
#include "game/frontend/UIManager.h"
#include "game/level/CutSceneManager.h"
#include "game/level/GameManager.h"
#include "game/persist/Player.h"
#include "game/persist/Privacy.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    tf::EnumRegistry::Register<LevelType>(
        "LevelType", {{"Career", LevelType::Career},
                      {"Transport", LevelType::Transport},
                      {"Survival", LevelType::Survival}});
    tf::EnumRegistry::Register<WatchVideoType>(
        "WatchVideoType", {{"Coins", WatchVideoType::Coins},
                           {"SkipLevel", WatchVideoType::SkipLevel},
                           {"Coin2X", WatchVideoType::Coin2X},
                           {"claimSkin", WatchVideoType::claimSkin}});
    tf::TypeRegistry::Register<tf::TrafficManager>();
    tf::TypeRegistry::Register<tf::TrafficSpawner>();
    tf::TypeRegistry::Register<tf::Minimap>();
    tf::TypeRegistry::Register<AdsSequence>();
    tf::TypeRegistry::Register<FbAnalytics>();
    tf::TypeRegistry::Register<CharacterSelection>();
    tf::TypeRegistry::Register<UIManager>();
    tf::TypeRegistry::Register<CutSceneManager>();
    tf::TypeRegistry::Register<GameManager>();
    tf::TypeRegistry::Register<Player>();
    tf::TypeRegistry::Register<privacy>();
}

}  // namespace game
