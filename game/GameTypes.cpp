/*
 * Fills the scene layer's registries with the game's enumerations and component types, then
 * connects two game services to the engine. It is one straight run behind a flag, with no branches
 * after it. Types are registered by template argument, so a new component needs both its header
 * included above and a line in the list below; with the line left out the program still compiles,
 * but the registry gets no entry for it here. The stamina-bar step at the end only hands over a
 * function, which looks up the HUD when it is called.
 */
#include "game/GameTypes.h"

#include "engine/kits/BasicBehaviour.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"
#include "game/ads/AdTriggers.h"
#include "game/ads/AdsSequence.h"
#include "game/ads/Promo_Image.h"
#include "game/ads/Reader.h"
#include "game/analytics/FbAnalytics.h"
#include "game/combat/AimAssist.h"
#include "game/combat/AreaDamage.h"
#include "game/combat/DamageController.h"
#include "game/combat/ETFXProjectileScript.h"
#include "game/combat/HealthController.h"
#include "game/combat/HitSounds.h"
#include "game/combat/MyAttackScript.h"
#include "game/combat/ProjectileController.h"
#include "game/combat/ProjectileMoveScript.h"
#include "game/combat/RangeAttackController.h"
#include "game/combat/TargetScript.h"
#include "game/frontend/CenterScrollItems.h"
#include "game/frontend/CharacterSelection.h"
#include "game/frontend/HitFlash.h"
#include "game/frontend/LevelButton.h"
#include "game/frontend/Loading.h"
#include "game/frontend/MyLevelSelection.h"
#include "game/frontend/ResultStars.h"
#include "game/frontend/Turntable.h"
#include "game/frontend/Tutorial.h"
#include "game/frontend/UIManager.h"
#include "game/frontend/loadingPanel.h"
#include "game/level/CutSceneManager.h"
#include "game/level/GameManager.h"
#include "game/level/HubRelay.h"
#include "game/missions/CheckpointGuide.h"
#include "game/missions/GivePlayerReward.h"
#include "game/missions/PickDropCheckPoint.h"
#include "game/missions/PickDropEvent.h"
#include "game/missions/PickDropScene.h"
#include "game/missions/PickableItem.h"
#include "game/missions/PickupManager.h"
#include "game/missions/TriggerEventHandler.h"
#include "game/persist/Player.h"
#include "game/persist/Privacy.h"
#include "game/player/EngineSound.h"
#include "game/player/FlyControllerC.h"
#include "game/player/GenericPlayerController.h"
#include "game/player/MaterialChanger.h"
#include "game/player/OldMaterialChanger.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerMecanimAnimationC.h"
#include "game/player/PlayerTransformation.h"
#include "game/player/RotateCameraAround.h"
#include "game/player/TransformEvent.h"
#include "game/player/TransformSceneObject.h"
#include "game/world/AIController.h"
#include "game/world/ActiveEnemyAfterTime.h"
#include "game/world/DeactivateAfterTime.h"
#include "game/world/Destroy.h"
#include "game/world/EnemyDetector.h"
#include "game/world/EnemyHealthBar.h"
#include "game/world/EnemyShipAttack.h"
#include "game/world/EnemySpawn.h"
#include "game/world/ExplodeAndDestroy.h"
#include "game/world/GlobalAudioPlayer.h"
#include "game/world/MoveTowards.h"
#include "game/world/NPC_Enabler.h"
#include "game/world/Spawner.h"
#include "game/world/vTranslateObject.h"

namespace game {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    // The flag is set before the work starts, so a call made from inside one of the registrations
    // returns at once. It is a plain bool, so calls belong on one thread.
    done = true;
    // The quoted texts are what scene data contains, the right-hand side is what code sees. An
    // enumerator can be renamed in C++ without touching any scene, provided its text stays.
    tf::EnumRegistry::Register<LevelType>("LevelType", {{"Career", LevelType::Career},
                                                        {"Transport", LevelType::Transport},
                                                        {"Survival", LevelType::Survival}});
    // Keep the spelling of these texts as it is, the lower-case start of claimSkin included,
    // because scene data has to match them.
    tf::EnumRegistry::Register<WatchVideoType>("WatchVideoType",
                                               {{"Coins", WatchVideoType::Coins},
                                                {"SkipLevel", WatchVideoType::SkipLevel},
                                                {"Coin2X", WatchVideoType::Coin2X},
                                                {"claimSkin", WatchVideoType::claimSkin}});
    tf::TypeRegistry::Register<AdsSequence>();
    tf::TypeRegistry::Register<Reader>();
    tf::TypeRegistry::Register<Promo_Image>();
    // Six types from AdTriggers.h start here and end with adAvailable. Apart from adAvailable they
    // reach the ad controller through AdsSequence::instance at the moment they act, so their place
    // in this list relative to AdsSequence does not matter for that.
    tf::TypeRegistry::Register<Ad>();
    tf::TypeRegistry::Register<Rewarded_ad>();
    tf::TypeRegistry::Register<ShowNativeBanner>();
    tf::TypeRegistry::Register<DestroyNativeBanner>();
    tf::TypeRegistry::Register<LoadRewarded>();
    tf::TypeRegistry::Register<adAvailable>();
    tf::TypeRegistry::Register<FbAnalytics>();
    tf::TypeRegistry::Register<CharacterSelection>();
    tf::TypeRegistry::Register<Turntable>();
    // The live UIManager is also what the stamina-bar provider at the end of this function reads,
    // through UIManager::ins.
    tf::TypeRegistry::Register<UIManager>();
    tf::TypeRegistry::Register<CutSceneManager>();
    tf::TypeRegistry::Register<GameManager>();
    tf::TypeRegistry::Register<HubRelay>();
    tf::TypeRegistry::Register<Player>();
    // The class name starts in lower case although its header is Privacy.h.
    tf::TypeRegistry::Register<privacy>();
    tf::TypeRegistry::Register<HealthController>();
    tf::TypeRegistry::Register<DamageController>();
    tf::TypeRegistry::Register<AreaDamage>();
    tf::TypeRegistry::Register<ProjectileController>();
    tf::TypeRegistry::Register<RangeAttackController>();
    tf::TypeRegistry::Register<ETFXProjectileScript>();
    tf::TypeRegistry::Register<ProjectileMoveScript>();
    tf::TypeRegistry::Register<MyAttackScript>();
    tf::TypeRegistry::Register<HitSounds>();
    tf::TypeRegistry::Register<HitFlash>();
    tf::TypeRegistry::Register<ResultStars>();
    tf::TypeRegistry::Register<EngineSound>();
    tf::TypeRegistry::Register<AimAssist>();
    tf::TypeRegistry::Register<TargetScript>();
    // The enumeration goes in just ahead of PickableItem. "Coins" is also a text of
    // WatchVideoType; each table is registered for its own enumeration, so the same text can stand
    // for a value in both.
    tf::EnumRegistry::Register<ItemType>(
        "ItemType", {{"Coins", ItemType::Coins}, {"Gun", ItemType::Gun}, {"Heal", ItemType::Heal}});
    tf::TypeRegistry::Register<PickableItem>();
    tf::TypeRegistry::Register<PickupManager>();
    tf::TypeRegistry::Register<GivePlayerReward>();
    tf::TypeRegistry::Register<GenericPlayerController>();
    tf::TypeRegistry::Register<PlayerMecanimAnimationC>();
    tf::TypeRegistry::Register<PlayerController>();
    tf::TypeRegistry::Register<RotateCameraAround>();
    tf::TypeRegistry::Register<PlayerTransformation>();
    tf::TypeRegistry::Register<TransformEvent>();
    tf::TypeRegistry::Register<TransformSceneObject>();
    // OldMaterialChanger and MaterialChanger are two separate types with their own headers, and
    // both stay available to scene data.
    tf::TypeRegistry::Register<OldMaterialChanger>();
    tf::TypeRegistry::Register<MaterialChanger>();
    tf::TypeRegistry::Register<FlyControllerC>();
    tf::TypeRegistry::Register<Loading>();
    // Loading and loadingPanel are likewise different types, so take care which one a scene names.
    tf::TypeRegistry::Register<loadingPanel>();
    tf::TypeRegistry::Register<MyLevelSelection>();
    tf::TypeRegistry::Register<LevelButton>();
    tf::TypeRegistry::Register<CenterScrollItems>();
    tf::TypeRegistry::Register<Tutorial>();
    tf::TypeRegistry::Register<AIController>();
    tf::TypeRegistry::Register<EnemyDetector>();
    // A value added to VehicleType needs a text here before scene data can use it.
    tf::EnumRegistry::Register<VehicleType>("VehicleType",
                                            {{"NPC", VehicleType::NPC}, {"Car", VehicleType::Car}});
    tf::TypeRegistry::Register<EnemyShipAttack>();
    tf::TypeRegistry::Register<ExplodeAndDestroy>();
    tf::TypeRegistry::Register<ActiveEnemyAfterTime>();
    tf::TypeRegistry::Register<Spawner>();
    tf::TypeRegistry::Register<EnemySpawn>();
    tf::TypeRegistry::Register<NPC_Enabler>();
    tf::TypeRegistry::Register<EnemyHealthBar>();
    tf::TypeRegistry::Register<DeactivateAfterTime>();
    tf::TypeRegistry::Register<MoveTowards>();
    tf::TypeRegistry::Register<vTranslateObject>();
    // Destroy is a component type here, registered like the others; this line destroys nothing.
    tf::TypeRegistry::Register<Destroy>();
    tf::TypeRegistry::Register<PickDropCheckPoint>();
    tf::TypeRegistry::Register<PickDropScene>();
    tf::TypeRegistry::Register<PickDropEvent>();
    tf::TypeRegistry::Register<TriggerEventHandler>();
    tf::TypeRegistry::Register<CheckpointGuide>();
    // The scene's sound-effect player becomes the game's when it is made.
    GlobalAudioPlayer::Install();
    // Ground forms' movement managers show their stamina on the HUD's bar.
    tf::BasicBehaviour::SetStaminaBarProvider([]() -> tf::Image* {
        // UIManager::ins is read on each call and not captured, because the HUD belongs to a scene
        // and none is loaded yet when this function runs. Without a live UIManager, or with no
        // image set on it, the provider returns null, so whoever calls it has to cope with a
        // missing bar.
        return UIManager::ins ? UIManager::ins->imgStaminaBar.get() : nullptr;
    });
}

}  // namespace game
