// Scene-data descriptions of the traffic entry points, and the registration of every
// kit component and of the engine asset kinds scene data names.
#include "engine/kits/KitReflect.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/BehaviourSwitch.h"
#include "engine/kits/CameraShaker.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/ChaseCamera.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/EngineAssets.h"
#include "engine/kits/HeroModels.h"
#include "engine/kits/LanguageButton.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/MinimapView.h"
#include "engine/kits/NavWanderer.h"
#include "engine/kits/ObjectActivator.h"
#include "engine/kits/OnScreenBridge.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/kits/OrbitingCamera.h"
#include "engine/kits/Pedestrians.h"
#include "engine/kits/Projectile.h"
#include "engine/kits/Traffic.h"
#include "engine/kits/VehicleDriver.h"
#include "engine/kits/VehicleRemoval.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Font.h"

namespace tf {

// Each string is the key scene data uses for the member beside it. Renaming the member alone
// leaves existing data readable; changing the string cuts off data that names the old key.
void VehicleRemoval::Reflect(TypeInfo& t) {
    t.Field("kill", &VehicleRemoval::kill);
    t.Field("timeLeft", &VehicleRemoval::timeLeft);
}

namespace {

// Kinds whose loaders hand out const assets (clips, controllers): AssetRef<const T> holds them.
template <class T, class Load>
void Kind(Load load) {
    // The registry gets the kind's key, a loader and an existence check, all tied to T at compile
    // time. The loader's lambda copies `load`, because it is called after this function has
    // returned; the check needs no capture.
    AssetRegistry::RegisterKind(
        AssetKindOf<T>(),
        [load](const std::string& name, std::string& error) -> std::shared_ptr<void> {
            // A shared pointer to const doesn't convert to a shared pointer to void, so const
            // comes off here. The cast shares ownership with the loader's pointer and turns null
            // into null. The object is still meant for reading only, so whoever gets it back
            // should hold it as const.
            return std::const_pointer_cast<std::remove_const_t<T>>(load(name, error));
        },
        [](const std::string& name) { return EngineAssets::Exists(AssetKindOf<T>(), name); });
}

// T has to match what the loader returns: clips and controllers come back as pointers to const, so
// they are registered with a const T, and their key is asked for with that same type.
void RegisterAssetKinds() {
    Kind<Mesh>(&EngineAssets::LoadMesh);
    Kind<Material>(&EngineAssets::LoadMaterial);
    Kind<Texture>(&EngineAssets::LoadTexture);
    Kind<Font>(&EngineAssets::LoadFont);
    Kind<const AudioClip>(&EngineAssets::LoadClip);
    Kind<AudioMixer>(&EngineAssets::LoadMixer);
    Kind<const AnimatorController>(&EngineAssets::LoadController);
}

}  // namespace

void RegisterKitTypes() {
    // A function-local static runs its initialiser once, even when several threads arrive
    // together, and later calls skip the whole lambda. Nothing called inside may call
    // RegisterKitTypes again: re-entering the initialiser is undefined behaviour.
    static const bool once = [] {
        // UI bridges of the on-screen controls
        TypeRegistry::Register<OnScreenStick>();
        TypeRegistry::Register<OnScreenButton>();
        // third-person movement and cameras
        TypeRegistry::Register<CharacterMotor>();
        TypeRegistry::Register<BasicBehaviour>();
        TypeRegistry::Register<OrbitCameraRig>();
        TypeRegistry::Register<OrbitingCamera>();
        // city life and the HUD's map
        TypeRegistry::Register<Minimap>();
        // The text is what scene data writes for each value, so an enumerator added to MarkerShape
        // needs a pair here too. MinimapMarker, registered next, has a `shape` field of this type.
        EnumRegistry::Register<MarkerShape>("MarkerShape", {{"Circle", MarkerShape::Circle},
                                                            {"Square", MarkerShape::Square},
                                                            {"Diamond", MarkerShape::Diamond},
                                                            {"Triangle", MarkerShape::Triangle}});
        TypeRegistry::Register<MinimapMarker>();
        TypeRegistry::Register<MinimapView>();
        TypeRegistry::Register<TrafficManager>();
        TypeRegistry::Register<TrafficSpawner>();
        TypeRegistry::Register<TrafficCar>();
        TypeRegistry::Register<Pedestrian>();
        TypeRegistry::Register<PedestrianSpawner>();
        TypeRegistry::Register<VehicleDriver>();
        TypeRegistry::Register<ChaseCamera>();
        TypeRegistry::Register<VehicleRemoval>();
        // the effects layer
        EnumRegistry::Register<ProjectileType>("ProjectileType",
                                               {{"Standard", ProjectileType::Standard},
                                                {"Seeker", ProjectileType::Seeker},
                                                {"ClusterBomb", ProjectileType::ClusterBomb}});
        TypeRegistry::Register<Projectile>();
        TypeRegistry::Register<CameraShaker>();
        // small scene helpers
        TypeRegistry::Register<ObjectActivator>();
        TypeRegistry::Register<BehaviourSwitch>();
        TypeRegistry::Register<NavWanderer>();
        TypeRegistry::Register<LanguageButton>();
        // generators
        TypeRegistry::Register<CityGenerator>();
        // The three concrete forms go in without their base: HeroModel leaves formName and
        // BuildParts pure virtual, so no plain HeroModel can be created.
        TypeRegistry::Register<RobotModel>();
        TypeRegistry::Register<VehicleModel>();
        TypeRegistry::Register<AnimalModel>();
        RegisterAssetKinds();
        return true;
    }();
    (void)once;
}

}  // namespace tf
