/*
 * Makes the engine's enumerations, components and asset kinds known to the registries that scene
 * data is read through, and links scripted input to the UI. RegisterEngineTypes first points the
 * three asset caches at the content folder, then fills the registries on its first call only;
 * later calls just move the folder. The enum and component lists are plain tables, while asset
 * kinds go through the Kind template, which hides each loader's type behind one common signature.
 * ConnectScriptedTaps is separate and works per world.
 */
#include "engine/kits/EngineTypes.h"

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundEffects.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControls.h"
#include "engine/kits/EngineAssets.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/OnScreenBridge.h"
#include "engine/kits/Traffic.h"
#include "engine/loc/LocalizedText.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tf {
namespace {

// Each entry pairs the text used in data with the enumerator it stands for. The text is written
// out by hand, so renaming an enumerator in C++ leaves existing data readable as long as its
// string stays. A new enumerator has to be added here as well before data can name it.
void RegisterEnums() {
    EnumRegistry::Register<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                                    {"Acceleration", ForceMode::Acceleration},
                                                    {"Impulse", ForceMode::Impulse},
                                                    {"VelocityChange", ForceMode::VelocityChange}});
    EnumRegistry::Register<QueryTriggerInteraction>(
        "QueryTriggerInteraction", {{"UseGlobal", QueryTriggerInteraction::UseGlobal},
                                    {"Ignore", QueryTriggerInteraction::Ignore},
                                    {"Collide", QueryTriggerInteraction::Collide}});
    EnumRegistry::Register<CameraClear>("CameraClear", {{"Sky", CameraClear::Sky},
                                                        {"SolidColor", CameraClear::SolidColor},
                                                        {"DepthOnly", CameraClear::DepthOnly}});
    EnumRegistry::Register<LightShadows>(
        "LightShadows",
        {{"None", LightShadows::None}, {"Blob", LightShadows::Blob}, {"Soft", LightShadows::Soft}});
    EnumRegistry::Register<BlendMode>("BlendMode", {{"Opaque", BlendMode::Opaque},
                                                    {"Alpha", BlendMode::Alpha},
                                                    {"Additive", BlendMode::Additive}});
    EnumRegistry::Register<TextureFilter>(
        "TextureFilter", {{"Linear", TextureFilter::Linear}, {"Nearest", TextureFilter::Nearest}});
    EnumRegistry::Register<TextureWrap>(
        "TextureWrap", {{"Repeat", TextureWrap::Repeat}, {"Clamp", TextureWrap::Clamp}});
    EnumRegistry::Register<CanvasScaleMode>(
        "CanvasScaleMode", {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                            {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    // Nine entries, three rows by three columns, each named row first: "LowerLeft" and not
    // "LeftLower".
    EnumRegistry::Register<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                      {"UpperCenter", TextAnchor::UpperCenter},
                                                      {"UpperRight", TextAnchor::UpperRight},
                                                      {"MiddleLeft", TextAnchor::MiddleLeft},
                                                      {"MiddleCenter", TextAnchor::MiddleCenter},
                                                      {"MiddleRight", TextAnchor::MiddleRight},
                                                      {"LowerLeft", TextAnchor::LowerLeft},
                                                      {"LowerCenter", TextAnchor::LowerCenter},
                                                      {"LowerRight", TextAnchor::LowerRight}});
    EnumRegistry::Register<ImageType>(
        "ImageType", {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
    EnumRegistry::Register<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                                      {"Vertical", FillMethod::Vertical},
                                                      {"Radial360", FillMethod::Radial360}});
    EnumRegistry::Register<SliderDirection>("SliderDirection",
                                            {{"LeftToRight", SliderDirection::LeftToRight},
                                             {"RightToLeft", SliderDirection::RightToLeft},
                                             {"BottomToTop", SliderDirection::BottomToTop},
                                             {"TopToBottom", SliderDirection::TopToBottom}});
    EnumRegistry::Register<MovementType>("MovementType",
                                         {{"Unrestricted", MovementType::Unrestricted},
                                          {"Elastic", MovementType::Elastic},
                                          {"Clamped", MovementType::Clamped}});
}

// Register receives only the type, so what it exposes comes from the class's own description, such
// as the static Reflect functions in HeroModels.cpp. A component missing from this list can still
// be added from code, but scene data has no name for it. The city, hero model and orbiting camera
// components are not here; RegisterGeneratorTypes adds those, and a program that uses them in
// scenes calls both.
void RegisterComponents() {
    // physics
    TypeRegistry::Register<Collider>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<MeshCollider>();
    TypeRegistry::Register<CharacterController>();
    TypeRegistry::Register<Rigidbody>();
    // navigation
    TypeRegistry::Register<NavMeshAgent>();
    // audio
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<AudioListener>();
    TypeRegistry::Register<SoundEffects>();
    // animation
    TypeRegistry::Register<Animator>();
    TypeRegistry::Register<Animation>();
    // input and its UI bridge
    TypeRegistry::Register<VirtualJoystick>();
    TypeRegistry::Register<VirtualButton>();
    TypeRegistry::Register<OnScreenStick>();
    TypeRegistry::Register<OnScreenButton>();
    // localization
    TypeRegistry::Register<LocalizedText>();
    // rendering
    TypeRegistry::Register<MeshFilter>();
    // The mesh sits on MeshFilter and the material on this renderer, so a visible object carries
    // both, as gen::MeshPart shows.
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<ParticleSystem>();
    // UI
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<Graphic>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<Selectable>();
    TypeRegistry::Register<Button>();
    TypeRegistry::Register<Slider>();
    TypeRegistry::Register<ScrollRect>();
    TypeRegistry::Register<Mask>();
    TypeRegistry::Register<RectMask2D>();
    // kits
    TypeRegistry::Register<Minimap>();
    TypeRegistry::Register<TrafficManager>();
    TypeRegistry::Register<TrafficSpawner>();
}

// Kinds whose loaders hand out const assets (clips, controllers): AssetRef<const T> holds them.
template <class T, class Load>
void Kind(Load load) {
    // The kind name comes from AssetKindOf<T>() both here and in the existence check, so the name
    // registered and the name passed to Exists cannot drift apart. The first lambda copies the
    // loader pointer, because it is called long after this function has returned.
    AssetRegistry::RegisterKind(
        AssetKindOf<T>(),
        [load](const std::string& name, std::string& error) -> std::shared_ptr<void> {
            // A shared_ptr to const does not convert to shared_ptr<void>, so const is taken off
            // here; for a non-const T the cast changes nothing. Only the pointer type changes:
            // ownership stays shared with the loader's result, a null result stays null, and
            // `error` is passed through as the loader left it.
            return std::const_pointer_cast<std::remove_const_t<T>>(load(name, error));
        },
        [](const std::string& name) { return EngineAssets::Exists(AssetKindOf<T>(), name); });
}

// Adding a kind takes a loader with the (name, error) signature, a line here, and a kind name that
// EngineAssets::Exists understands, since Kind passes AssetKindOf<T>() to it.
void RegisterAssetKinds() {
    Kind<Mesh>(&EngineAssets::LoadMesh);
    Kind<Material>(&EngineAssets::LoadMaterial);
    Kind<Texture>(&EngineAssets::LoadTexture);
    Kind<Font>(&EngineAssets::LoadFont);
    // The const is part of the type given to AssetKindOf, so it has to agree with the type that
    // references to clips use. The same goes for the controllers below.
    Kind<const AudioClip>(&EngineAssets::LoadClip);
    Kind<AudioMixer>(&EngineAssets::LoadMixer);
    Kind<const AnimatorController>(&EngineAssets::LoadController);
}

}  // namespace

// The folder is handled before the `done` test so that a repeated call can still change it. For
// example, a first call with "a" sets the folders and registers everything; a call with "b"
// re-points the caches and returns at the test; another call with "b" leaves the audio and
// animation caches alone. The flag is a plain bool, so calls belong on one thread.
void RegisterEngineTypes(const std::string& contentDir) {
    // Passed on at every call, without the comparison that guards the two caches below.
    EngineAssets::SetContentDir(contentDir);
    // Re-pointing these caches empties them (clips added in code too), so only on a change.
    if (AudioAssets::contentDir() != contentDir) AudioAssets::SetContentDir(contentDir);
    // Compared separately from audio, because either cache may have been pointed elsewhere on its
    // own.
    if (AnimAssets::contentDir() != contentDir) AnimAssets::SetContentDir(contentDir);
    // One flag for the whole process, not per world or per folder: the registries describe C++
    // types, which do not depend on where content lives.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEnums();
    RegisterComponents();
    RegisterAssetKinds();
}

// The handler stores a plain pointer to the event system, copied into the lambda so that it does
// not refer to the local variable. It keeps nothing alive, so the event system must exist for as
// long as scripted taps can arrive. The result of TapPath goes back to the scripted input that
// asked for the tap.
void ConnectScriptedTaps(World& world) {
    EventSystem* events = &EventSystem::Install(world);
    InputSystem::Install(world).scripted().SetTapHandler(
        [events](const std::string& path) { return events->TapPath(path); });
}

}  // namespace tf
