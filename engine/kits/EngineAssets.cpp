/*
 * Loads assets by name from the content root on first request and returns the same shared object
 * on later ones. Each Load function hands one of the caches and a loading lambda to Cached, which
 * looks in the cache, checks the name and only then runs the lambda. Live runs before that and
 * empties the caches when the content root has changed. A null result comes with a reason in the
 * caller's error string. Materials also go through MaterialLibrary, and loading one can load
 * textures through the same caches.
 */
#include "engine/kits/EngineAssets.h"

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/kits/MaterialLibrary.h"
#include "engine/render/MeshFile.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/PngFile.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/scene/ContentRoot.h"
#include "engine/ui/Font.h"

namespace tf {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Caches are touched on the main thread only; Exists reads only the content root.
struct State {
    uint64_t rootGeneration = 0;  // the content root the caches were filled from
    // The keys are names exactly as requested, so "x" and "./x" would be two entries for one file.
    std::map<std::string, MeshPtr> meshes;
    std::map<std::string, MaterialPtr> materials;
    std::map<std::string, TexturePtr> textures;
    std::map<std::string, std::shared_ptr<tf::Font>> fonts;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::map<std::string, std::shared_ptr<AudioMixer>> mixers;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
};

// A function-local static is built on first use, so a load made during static initialisation still
// finds the maps constructed.
State& S() {
    static State s;
    return s;
}

// The caches, emptied first if the content root changed since they were filled.
State& Live() {
    State& s = S();
    const uint64_t generation = ContentRoot::Generation();
    if (s.rootGeneration != generation) {
        // Clear leaves this number alone, so it has to be stored here; without it each later load
        // would empty the caches again.
        s.rootGeneration = generation;
        EngineAssets::Clear();
    }
    return s;
}

// Holds functions rather than meshes, so a primitive is built only when LoadMesh first asks for
// it. Exists consults the same table, which keeps the two in agreement about the built-in names. A
// new entry also needs adding to the list in LoadMesh's error text.
const std::map<std::string, std::function<MeshPtr()>>& PrimitiveMakers() {
    static const std::map<std::string, std::function<MeshPtr()>> makers = {
        {"box", [] { return Primitives::Box(); }},
        {"sphere", [] { return Primitives::Sphere(); }},
        {"cylinder", [] { return Primitives::Cylinder(); }},
        {"capsule", [] { return Primitives::Capsule(); }},
        {"cone", [] { return Primitives::Cone(); }},
        {"plane", [] { return Primitives::Plane(); }},
        {"roundedbox", [] { return Primitives::RoundedBox(); }},
    };
    return makers;
}

// Accepts subfolders such as "props/lamp" but refuses empty names, a leading slash, backslashes
// and parent steps. Cached and Exists both call it before a name becomes part of a path. The error
// string is written only on refusal.
bool SafeName(const std::string& name, std::string& error) {
    bool ok = !name.empty() && name.front() != '/' && name.find('\\') == std::string::npos;
    // Comparing whole path parts lets "a..b" through while "a/../b" fails; a plain text search for
    // two dots would refuse both.
    for (const auto& part : fs::path(name)) ok = ok && part != "..";
    if (!ok) error = "bad asset name \"" + name + "\": names are relative paths without \"..\"";
    return ok;
}

// Reads one JSON object with comments allowed; `error` names the file and what is wrong.
bool ReadJsonObject(const ContentSource& content, const std::string& rel, Json& out,
                    std::string& error) {
    // Used only in messages; the read itself takes the relative name.
    const std::string path = content.DisplayPath(rel);
    std::string text;
    if (!content.Read(rel, text, error)) return false;
    try {
        // The arguments after the text mean no callback, throw on a syntax error, and skip
        // comments. The catch below relies on the throwing mode.
        out = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        error = path + ": not valid JSON: " + e.what();
        return false;
    }
    // Valid JSON may also be a list, number or string, and the parsers that follow walk keys with
    // items(), so anything but an object stops here.
    if (!out.is_object()) {
        error = path + ": expected an object";
        return false;
    }
    return true;
}

// Takes a colour text or a list of three or four numbers. The output is written only on success,
// so a failed read leaves the caller's default in place. Numbers are not clamped here, so values
// above 1 pass through.
bool ReadColor(const Json& v, Color& out) {
    if (v.is_string()) {
        auto c = ProceduralTexture::ParseColor(v.get<std::string>());
        if (c) out = *c;
        return c.has_value();
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    // Alpha starts at 1, so [1, 0.5, 0] becomes an opaque colour.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        c[i] = v[i].get<float>();
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

// Matches the text exactly, including case, so "alpha" does not match "Alpha". On failure the
// output keeps its old value, and the caller words the error because only it knows the key.
template <class E>
bool ReadEnum(const Json& v, std::initializer_list<std::pair<const char*, E>> names, E& out) {
    if (!v.is_string()) return false;
    for (auto& [n, e] : names)
        if (v.get<std::string>() == n) {
            out = e;
            return true;
        }
    return false;
}

// Builds a material from the keys present; absent keys keep the defaults of Material. An unknown
// key is an error, so a misspelt one is reported instead of being ignored. The first error ends
// the parse and the half-filled material is dropped, though textures loaded by then stay in their
// own cache.
MaterialPtr ParseMaterial(const std::string& name, const std::string& file, const Json& j,
                          std::string& error) {
    // Records the message and returns a null pointer constant, so a caller can report and leave in
    // one return statement.
    auto bad = [&](const std::string& key, const std::string& what) {
        error = file + ": /" + key + ": " + what;
        return nullptr;
    };
    auto m = std::make_shared<tf::Material>();
    m->name = name;
    // Kept aside until the loop ends, because the JSON object yields its keys in sorted order:
    // "look" arrives before "textures", when the list is still empty.
    int look = 0;
    for (auto& [key, v] : j.items()) {
        if (key == "color") {
            if (!ReadColor(v, m->color))
                return bad(key, "expected \"#RRGGBB[AA]\" or [r, g, b(, a)]");
        } else if (key == "emission") {
            if (!ReadColor(v, m->emission))
                return bad(key, "expected \"#RRGGBB[AA]\" or [r, g, b(, a)]");
        } else if (key == "lit") {
            if (!v.is_boolean()) return bad(key, "expected true or false");
            m->lit = v.get<bool>();
        } else if (key == "blend") {
            if (!ReadEnum<BlendMode>(v,
                                     {{"Opaque", BlendMode::Opaque},
                                      {"Alpha", BlendMode::Alpha},
                                      {"Additive", BlendMode::Additive}},
                                     m->blend))
                return bad(key, "expected \"Opaque\", \"Alpha\" or \"Additive\"");
        } else if (key == "tiling") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return bad(key, "expected [x, y]");
            m->tiling = Vector2(v[0].get<float>(), v[1].get<float>());
        } else if (key == "textures") {
            if (!v.is_array()) return bad(key, "expected a list of texture names");
            for (size_t i = 0; i < v.size(); ++i) {
                // Gives the message the position within the list, counted from 0: a bad second
                // entry is reported under /textures/1.
                const std::string where = key + "/" + std::to_string(i);
                if (v[i].is_null()) {
                    m->textures.push_back(nullptr);  // an untextured look
                    continue;
                }
                if (!v[i].is_string()) return bad(where, "expected a texture name or null");
                std::string texError;
                // Goes through the texture cache, so materials naming the same texture share one
                // object. The texture's own error is wrapped by the message below, which names
                // both the material file and the entry.
                TexturePtr tex = EngineAssets::LoadTexture(v[i].get<std::string>(), texError);
                if (!tex) return bad(where, texError);
                m->textures.push_back(std::move(tex));
            }
        } else if (key == "look") {
            if (!v.is_number_integer()) return bad(key, "expected an integer");
            look = v.get<int>();
        } else {
            return bad(key, "unknown key (color, emission, lit, blend, tiling, textures, look)");
        }
    }
    // With two textures, looks 0 and 1 pass while 2 and -1 fail. Look 0 is accepted even when
    // there are no textures, so a plain coloured material needs no list.
    if (look != 0 && (look < 0 || look >= int(m->textures.size())))
        return bad("look", "no texture " + std::to_string(look) + " in \"textures\"");
    if (look != 0) m->SetTextureIndex(look);
    return m;
}

// Builds a texture from a descriptor file, in which "procedural" is required and the other keys
// are optional. Filter and wrap are collected first and applied at the end, because "filter" sorts
// before "procedural" and is read when no texture exists yet.
TexturePtr ParseTextureFile(const std::string& file, const Json& j, std::string& error) {
    auto bad = [&](const std::string& key, const std::string& what) {
        error = file + ": /" + key + ": " + what;
        return nullptr;
    };
    TexturePtr tex;
    // Linear and Repeat are what a descriptor gets when it leaves these keys out.
    auto filter = TextureFilter::Linear;
    auto wrap = TextureWrap::Repeat;
    for (auto& [key, v] : j.items()) {
        if (key == "procedural") {
            if (!v.is_string()) return bad(key, "expected a descriptor text");
            std::string why;
            tex = ProceduralTexture::FromText(v.get<std::string>(), &why);
            if (!tex) return bad(key, why);
        } else if (key == "filter") {
            if (!ReadEnum<TextureFilter>(
                    v, {{"Linear", TextureFilter::Linear}, {"Nearest", TextureFilter::Nearest}},
                    filter))
                return bad(key, "expected \"Linear\" or \"Nearest\"");
        } else if (key == "wrap") {
            if (!ReadEnum<TextureWrap>(
                    v, {{"Repeat", TextureWrap::Repeat}, {"Clamp", TextureWrap::Clamp}}, wrap))
                return bad(key, "expected \"Repeat\" or \"Clamp\"");
        } else {
            return bad(key, "unknown key (procedural, filter, wrap)");
        }
    }
    // Reached by an empty object or one that sets only filter or wrap; a descriptor that failed to
    // build has already returned above.
    if (!tex) {
        error = file + ": missing \"procedural\"";
        return nullptr;
    }
    tex->filter = filter;
    tex->wrap = wrap;
    return tex;
}

// Shared path of all Load functions. A hit returns at once without checking the name, since only
// names that passed the check are ever stored. The error string is never cleared here, so callers
// must judge success by the returned pointer and not by an empty message.
template <class T, class Load>
std::shared_ptr<T> Cached(std::map<std::string, std::shared_ptr<T>>& cache, const std::string& name,
                          std::string& error, Load load) {
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!SafeName(name, error)) return nullptr;
    std::shared_ptr<T> asset = load();
    if (asset) cache[name] = asset;  // failures are not kept: a fixed file loads next time
    return asset;
}

}  // namespace

// Primitive names win over files: a meshes/box.tfmesh would never be read. Primitives and files
// alike are built once and then shared, so a change made to a returned mesh is seen by everyone
// who loaded that name.
MeshPtr EngineAssets::LoadMesh(const std::string& name, std::string& error) {
    // The lambda's return type is spelled out because it returns both nullptr and a mesh pointer,
    // from which the compiler could not deduce one type.
    return Cached(Live().meshes, name, error, [&]() -> MeshPtr {
        if (auto it = PrimitiveMakers().find(name); it != PrimitiveMakers().end()) {
            MeshPtr m = it->second();
            m->name = name;
            return m;
        }
        const auto content = ContentRoot::Get();
        const std::string rel = "meshes/" + name + ".tfmesh";
        const std::string file = content->DisplayPath(rel);
        std::string text;
        if (!content->Exists(rel)) {
            error = "no mesh \"" + name +
                    "\": not a primitive (box, sphere, cylinder, capsule, "
                    "cone, plane, roundedbox) and no " +
                    file;
            return nullptr;
        }
        if (!content->Read(rel, text, error)) return nullptr;
        std::string why;
        MeshPtr m = MeshFile::Parse(text, file, &why);
        // The parser's own message is preferred; the general one covers a failure that left no
        // reason, so a null mesh never comes with an empty error.
        if (!m) error = why.empty() ? file + ": cannot load mesh" : why;
        // Uses the last path part with its extension: "props/lamp" is named "lamp.tfmesh", whereas
        // primitives keep the requested name.
        if (m) m->name = fs::path(rel).filename().string();
        return m;
    });
}

// Looks in the material library before the disk, so a material registered by code takes the place
// of a file with the same name. Either way the result enters this cache, and later requests return
// it without asking the library again.
MaterialPtr EngineAssets::LoadMaterial(const std::string& name, std::string& error) {
    return Cached(Live().materials, name, error, [&]() -> MaterialPtr {
        // Models built in code share their materials through the library under the same names.
        if (MaterialPtr shared = MaterialLibrary::Get(name)) return shared;
        const auto content = ContentRoot::Get();
        const std::string rel = "materials/" + name + ".json";
        const std::string file = content->DisplayPath(rel);
        if (!content->Exists(rel)) {
            error = "no material \"" + name + "\": " + file + " does not exist";
            return nullptr;
        }
        Json j;
        if (!ReadJsonObject(*content, rel, j, error)) return nullptr;
        MaterialPtr m = ParseMaterial(name, file, j, error);
        // Only a complete material is published, after which code that asks the library for this
        // name gets the same object as callers of this function.
        if (m) MaterialLibrary::Put(name, m);
        return m;
    });
}

// A picture takes precedence over a descriptor of the same name. The choice depends only on which
// file exists: a PNG that cannot be read or decoded is an error and does not fall back to the JSON
// file.
TexturePtr EngineAssets::LoadTexture(const std::string& name, std::string& error) {
    return Cached(Live().textures, name, error, [&]() -> TexturePtr {
        const auto content = ContentRoot::Get();
        const std::string pngRel = "textures/" + name + ".png";
        const std::string descRel = "textures/" + name + ".json";
        const std::string png = content->DisplayPath(pngRel);
        const std::string desc = content->DisplayPath(descRel);
        TexturePtr tex;
        if (content->Exists(pngRel)) {
            std::string bytes, why;
            if (!content->Read(pngRel, bytes, error)) return nullptr;
            tex = PngFile::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), png,
                                  &why);
            if (!tex) error = why.empty() ? png + ": cannot load picture" : why;
        } else if (content->Exists(descRel)) {
            Json j;
            // Both steps write the error themselves, so a failure in either just leaves the
            // texture null.
            if (ReadJsonObject(*content, descRel, j, error)) tex = ParseTextureFile(desc, j, error);
        } else {
            error = "no texture \"" + name + "\": neither " + png + " nor " + desc + " exists";
        }
        // Set here for both sources, so the name is the requested one, including any subfolder,
        // and not the file name.
        if (tex) tex->name = name;
        return tex;
    });
}

std::shared_ptr<Font> EngineAssets::LoadFont(const std::string& name, std::string& error) {
    return Cached(Live().fonts, name, error, [&]() -> std::shared_ptr<tf::Font> {
        const auto content = ContentRoot::Get();
        const std::string rel = "fonts/" + name + ".ttf";
        const std::string file = content->DisplayPath(rel);
        std::string bytes;
        if (!content->Exists(rel)) {
            error = "no font \"" + name + "\": " + file + " does not exist";
            return nullptr;
        }
        if (!content->Read(rel, bytes, error)) return nullptr;
        std::string why;
        // The buffer is given away to avoid copying a whole font file, so bytes must not be used
        // after this line.
        auto f = tf::Font::FromBytes(std::move(bytes), file, &why);
        if (!f) error = why.empty() ? file + ": cannot load font" : why;
        return f;
    });
}

// Tries WAV first and OGG second, so a clip present in both formats is loaded from the WAV file.
// Callers share one read-only clip.
std::shared_ptr<const AudioClip> EngineAssets::LoadClip(const std::string& name,
                                                        std::string& error) {
    return Cached(Live().clips, name, error, [&]() -> std::shared_ptr<const AudioClip> {
        const auto content = ContentRoot::Get();
        std::string rel = "audio/" + name + ".wav";
        if (!content->Exists(rel)) rel = "audio/" + name + ".ogg";
        // Tests whichever name the line above left in rel: after a WAV hit it simply succeeds
        // again, and it fails only when both files are absent.
        if (!content->Exists(rel)) {
            error = "no audio clip \"" + name + "\": no " + content->DisplayPath("audio/" + name) +
                    ".wav or .ogg";
            return nullptr;
        }
        const std::string file = content->DisplayPath(rel);
        std::string bytes;
        if (!content->Read(rel, bytes, error)) return nullptr;
        std::string why;
        auto c = DecodeAudioClip({bytes.begin(), bytes.end()}, file, &why);
        if (!c) error = why.empty() ? file + ": cannot load audio" : why;
        return c;
    });
}

// The mixer is shared and not const, unlike clips and controllers: everyone who loads one name
// holds the same object and sees changes others make to it.
std::shared_ptr<AudioMixer> EngineAssets::LoadMixer(const std::string& name, std::string& error) {
    return Cached(Live().mixers, name, error, [&]() -> std::shared_ptr<AudioMixer> {
        const auto content = ContentRoot::Get();
        const std::string rel = "audio/" + name + ".mixer.json";
        const std::string file = content->DisplayPath(rel);
        std::string text;
        if (!content->Exists(rel)) {
            error = "no mixer \"" + name + "\": " + file + " does not exist";
            return nullptr;
        }
        if (!content->Read(rel, text, error)) return nullptr;
        std::string why;
        auto m = AudioMixer::Parse(text, file, &why);
        if (!m) error = why.empty() ? file + ": cannot parse mixer" : why;
        return m;
    });
}

// Controllers have no fixed folder, so the name carries it: "characters/hero" reads
// characters/hero.controller.json.
std::shared_ptr<const AnimatorController> EngineAssets::LoadController(const std::string& name,
                                                                       std::string& error) {
    return Cached(
        Live().controllers, name, error, [&]() -> std::shared_ptr<const AnimatorController> {
            const auto content = ContentRoot::Get();
            const std::string rel = name + ".controller.json";
            const std::string file = content->DisplayPath(rel);
            std::string text;
            if (!content->Exists(rel)) {
                error = "no animator controller \"" + name + "\": " + file + " does not exist";
                return nullptr;
            }
            if (!content->Read(rel, text, error)) return nullptr;
            std::string why;
            auto c = ParseAnimatorController(text, file, &why);
            if (!c) error = why.empty() ? file + ": cannot parse controller" : why;
            return c;
        });
}

// Answers from file names and the primitive table alone, without loading or touching the caches. A
// file that is present but broken therefore counts as existing, while a material registered only
// in the library does not. Paths here must stay in step with those in the Load functions.
bool EngineAssets::Exists(const std::string& kind, const std::string& name) {
    std::string ignored;
    if (!SafeName(name, ignored)) return false;
    const auto content = ContentRoot::Get();
    auto has = [&](const std::string& rel) { return content->Exists(rel); };
    // Kinds are matched exactly, in lower case; an unknown kind falls through to false, just like
    // a missing asset.
    if (kind == "mesh")
        return PrimitiveMakers().count(name) > 0 || has("meshes/" + name + ".tfmesh");
    if (kind == "material") return has("materials/" + name + ".json");
    if (kind == "texture")
        return has("textures/" + name + ".png") || has("textures/" + name + ".json");
    if (kind == "font") return has("fonts/" + name + ".ttf");
    if (kind == "audioclip") return has("audio/" + name + ".wav") || has("audio/" + name + ".ogg");
    if (kind == "mixer") return has("audio/" + name + ".mixer.json");
    if (kind == "animator") return has(name + ".controller.json");
    return false;
}

// Forgets the cached assets so that the next request loads them afresh. Objects already handed out
// stay alive through their shared pointers, so old and new versions of an asset can exist side by
// side. Live calls this when the content root changes.
void EngineAssets::Clear() {
    State& s = S();
    // Materials this cache put in the library go too, unless code has replaced them since.
    for (const auto& [name, m] : s.materials)
        if (MaterialLibrary::Get(name) == m) MaterialLibrary::Put(name, nullptr);
    // Must follow the library pass above, which needs the material map to know which entries to
    // remove.
    s.meshes.clear();
    s.materials.clear();
    s.textures.clear();
    s.fonts.clear();
    s.clips.clear();
    s.mixers.clear();
    s.controllers.clear();
}

}  // namespace tf
