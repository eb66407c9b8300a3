// Scene-data descriptions of the render components. Meshes and materials are named in scene
// data ("box", "Steel") and handed to the pointer fields by MeshRenderer::OnEnable.
#include "engine/render/RenderReflect.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

// The key "mesh" fills `meshAsset`, not a member of the same name. The strings in these functions
// are what scene data spells, so renaming a member is harmless but changing a string breaks
// existing scenes.
void MeshFilter::Reflect(TypeInfo& t) {
    t.Field("mesh", &MeshFilter::meshAsset);
}

// RenderSystem reads both shadow flags anew for each camera pass, so a change shows in the next
// frame built.
void MeshRenderer::Reflect(TypeInfo& t) {
    t.Field("materials", &MeshRenderer::materialAssets);
    t.Field("castShadows", &MeshRenderer::castShadows);
    t.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

void Camera::Reflect(TypeInfo& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("skyTop", &Camera::skyTop);
    t.Field("skyHorizon", &Camera::skyHorizon);
    t.Field("skyGround", &Camera::skyGround);
    // Cameras draw from the lowest depth to the highest, so a higher value lands on top.
    t.Field("depth", &Camera::depth);
    t.Field("aspect", &Camera::aspect);
}

void Light::Reflect(TypeInfo& t) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    // Chooses the shadow path in RenderSystem: Blob adds flat discs under casters, Soft fills the
    // shadow map pass, None does neither.
    t.Field("shadows", &Light::shadows);
    t.Field("shadowStrength", &Light::shadowStrength);
    // Sizes the shadow map's box: its half-width is 0.6 times this value, so 50 covers 60 units
    // across.
    t.Field("shadowDistance", &Light::shadowDistance);
}

void ParticleBurst::Reflect(TypeInfo& t) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
}

void ParticleSystem::Reflect(TypeInfo& t) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("loop", &ParticleSystem::loop);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("coneAngle", &ParticleSystem::coneAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    // Only Additive is told apart when particles are gathered; Alpha and Opaque both end up in the
    // alpha list.
    t.Field("blend", &ParticleSystem::blend);
    t.Method("Play", &ParticleSystem::Play);
    // Stop is registered by hand through a lambda that ignores the Value and calls it without
    // arguments. The static_cast is unchecked, so the entry must stay under this type's own name.
    MethodRegistry::Register(t.name(), {"Stop", ArgKind::None, [](Component& c, const Value&) {
                                            static_cast<ParticleSystem&>(c).Stop();
                                        }});
    t.Method("Clear", &ParticleSystem::Clear);
    t.Method("Emit", &ParticleSystem::Emit);
}

// The work runs as the initialiser of a static local, which the language runs once even if several
// threads arrive together; the others wait until it is done. If it throws, the next call starts it
// again from the top.
void RegisterRenderTypes() {
    static const bool once = [] {
        // The names given here are the spellings for enum values, such as "Sky" for clearFlags, so
        // a new enumerator needs its own entry.
        EnumRegistry::Register<CameraClear>("CameraClear", {{"Sky", CameraClear::Sky},
                                                            {"SolidColor", CameraClear::SolidColor},
                                                            {"DepthOnly", CameraClear::DepthOnly}});
        EnumRegistry::Register<LightShadows>("LightShadows", {{"None", LightShadows::None},
                                                              {"Blob", LightShadows::Blob},
                                                              {"Soft", LightShadows::Soft}});
        EnumRegistry::Register<BlendMode>("BlendMode", {{"Opaque", BlendMode::Opaque},
                                                        {"Alpha", BlendMode::Alpha},
                                                        {"Additive", BlendMode::Additive}});
        EnumRegistry::Register<TextureFilter>(
            "TextureFilter",
            {{"Linear", TextureFilter::Linear}, {"Nearest", TextureFilter::Nearest}});
        EnumRegistry::Register<TextureWrap>(
            "TextureWrap", {{"Repeat", TextureWrap::Repeat}, {"Clamp", TextureWrap::Clamp}});
        TypeRegistry::Register<MeshFilter>();
        TypeRegistry::Register<MeshRenderer>();
        TypeRegistry::Register<Camera>();
        TypeRegistry::Register<Light>();
        TypeRegistry::Register<ParticleSystem>();
        // The result carries no meaning; it only gives the static something to be initialised
        // with.
        return true;
    }();
    (void)once;
}

}  // namespace tf
