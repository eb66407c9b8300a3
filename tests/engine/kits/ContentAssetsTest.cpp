// The project's own materials and textures load, so a typo in content/ fails here with the file.
#include <filesystem>

#include "engine/kits/EngineAssets.h"
#include "engine/scene/AssetRef.h"
#include "tests/engine/kits/KitsFixture.h"

namespace tf::test {
namespace {

// Gives the file names without their extension, as the loaders expect them: "X.json" becomes "X".
// Subfolders are not searched, the order is unspecified, and a missing folder gives an empty list
// instead of an exception.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& ext) {
    std::vector<std::string> names;
    const std::filesystem::path dir = std::filesystem::path(TRIFORM_CONTENT_DIR) / folder;
    if (!std::filesystem::exists(dir)) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ext) names.push_back(e.path().stem().string());
    return names;
}

TEST(ContentAssets, EveryMaterialAndTextureFileLoads) {
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    RegisterEngineModules();
    const auto materials = NamesIn("materials", ".json");
    // Without this check a wrong content directory would pass, since NamesIn returns nothing for
    // it and the loop would have nothing to test.
    EXPECT_FALSE(materials.empty());
    for (const std::string& name : materials) {
        std::string error;
        EXPECT_TRUE(EngineAssets::LoadMaterial(name, error)) << error;
        EXPECT_TRUE(EngineAssets::Exists("material", name)) << name;
    }
    for (const char* ext : {".json", ".png"})
        for (const std::string& name : NamesIn("textures", ext)) {
            std::string error;
            EXPECT_TRUE(EngineAssets::LoadTexture(name, error)) << error;
        }
    // Empties the cache, so later tests in the same process do not find what was loaded here.
    EngineAssets::Clear();
}

TEST(ContentAssets, PrimitivesExistAndUnsafeNamesDoNot) {
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    RegisterEngineModules();
    for (const char* p : {"box", "sphere", "cylinder", "capsule", "cone", "plane", "roundedbox"}) {
        std::string error;
        MeshPtr m = EngineAssets::LoadMesh(p, error);
        ASSERT_TRUE(m) << p << ": " << error;
        // A mesh object alone is not enough: it must also contain geometry.
        EXPECT_GT(m->triangleCount(), 0u) << p;
        EXPECT_TRUE(AssetRegistry::MayExist("mesh", p)) << p;
    }
    // Names that climb out of the folder, start at the root or contain a backslash must be refused
    // for every kind, before any file is looked for.
    for (const char* bad : {"../scenes/Demo", "/etc/passwd", "a\\b", ""})
        for (const char* kind : {"mesh", "material", "texture", "audioclip", "font"})
            EXPECT_FALSE(AssetRegistry::MayExist(kind, bad)) << kind << " " << bad;
    EXPECT_TRUE(AssetRegistry::MayExist("audioclip", "click"));
    EXPECT_TRUE(AssetRegistry::MayExist("mixer", "Master"));
    EXPECT_TRUE(AssetRegistry::MayExist("font", "DejaVuSans"));
    EngineAssets::Clear();
}

}  // namespace
}  // namespace tf::test
