// Engine assets by name from the content root (ContentRoot: a folder, or files in memory),
// shared: every user of a name gets the same object (a material re-skinned through one renderer
// re-skins all of them). Scene data reaches them through the asset kinds RegisterKitTypes
// installs; code may ask here directly. A change of content root forgets what was loaded.
//
//   mesh       "box", "sphere", "cylinder", "capsule", "cone", "plane", "roundedbox" (unit-sized
//              primitives), else meshes/NAME.tfmesh
//   material   materials/NAME.json (format in docs/assets.md), shared with MaterialLibrary
//   texture    textures/NAME.png, else textures/NAME.json (a procedural descriptor)
//   font       fonts/NAME.ttf
//   audioclip  audio/NAME.wav (or .ogg)
//   mixer      audio/NAME.mixer.json
//   animator   NAME.controller.json (as AnimAssets names controllers)
//
// Names may contain folders ("hero/visor") but no "..", no backslash and no leading "/".
// Loads run on the main thread; Exists() is safe from any thread.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace tf {

class AudioClip;
class AudioMixer;
class AnimatorController;
class Font;

class EngineAssets {
public:
    // Null with `error` set ("<file>: <what>") when the asset cannot be loaded.
    static MeshPtr LoadMesh(const std::string& name, std::string& error);
    static MaterialPtr LoadMaterial(const std::string& name, std::string& error);
    static TexturePtr LoadTexture(const std::string& name, std::string& error);
    static std::shared_ptr<Font> LoadFont(const std::string& name, std::string& error);
    static std::shared_ptr<const AudioClip> LoadClip(const std::string& name, std::string& error);
    static std::shared_ptr<AudioMixer> LoadMixer(const std::string& name, std::string& error);
    static std::shared_ptr<const AnimatorController> LoadController(const std::string& name,
                                                                    std::string& error);

    // Whether an asset of `kind` ("mesh", "material", ...) named `name` is there to load.
    static bool Exists(const std::string& kind, const std::string& name);
    // Forgets every loaded asset (holders keep theirs).
    static void Clear();
};

}  // namespace tf
