/*
 * Checks pictures made from text descriptors, their trip through PNG files, the shared memory
 * budget for decoded pictures, and how a material picks its main texture. Generated or blank
 * textures serve as input, written to the system's temporary folder and read back, so no picture
 * files are needed. The budget is global state: the budget test expects it to be empty at the
 * start, and it sets the default limit again at the end for the tests that run after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/PngFile.h"
#include "engine/render/ProceduralTexture.h"

namespace tf {
namespace {

TEST(ProceduralTexture, ChecksAndStripesAlternateColours) {
    std::string error;
    auto checks = ProceduralTexture::FromText("checks size=8 count=2 a=#ff0000 b=#0000ff", &error);
    ASSERT_TRUE(checks) << error;
    // With size 8 and count 2 a cell is 4 pixels wide. Pixel (5, 0) falls in cell (1, 0) and takes
    // b; (5, 5) falls in cell (1, 1), where both steps cancel out and the colour is a again.
    EXPECT_EQ(checks->GetPixel(0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(checks->GetPixel(5, 0), (Color{0, 0, 1, 1}));
    EXPECT_EQ(checks->GetPixel(5, 5), (Color{1, 0, 0, 1}));
    auto stripes = ProceduralTexture::FromText(
        "stripes size=8 count=2 vertical=1 a=#ffffff b=#000000", &error);
    ASSERT_TRUE(stripes) << error;
    EXPECT_EQ(stripes->GetPixel(0, 7), (Color{1, 1, 1, 1}));
    // Here count=2 gives two pairs of stripes: 8 / 2 = 4 pixels a pair, so b already starts at x =
    // 2. For checks the same count gave cells of 4 pixels.
    EXPECT_EQ(stripes->GetPixel(2, 7), (Color{0, 0, 0, 1}));
}

TEST(ProceduralTexture, CamoUsesOnlyItsThreeColoursAndDependsOnSeed) {
    std::string error;
    auto a =
        ProceduralTexture::FromText("camo size=32 a=#102010 b=#405020 c=#807040 seed=1", &error);
    auto b =
        ProceduralTexture::FromText("camo size=32 a=#102010 b=#405020 c=#807040 seed=2", &error);
    ASSERT_TRUE(a && b) << error;
    int used[3] = {0, 0, 0};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Color c = a->GetPixel(x, y);
            // The red channel alone tells the three colours apart: 0x10, 0x40 and 0x80. Index 2 is
            // the fallback for anything unmatched, so it needs the check below to prove that the
            // pixel really is c.
            int k = std::abs(c.r - 0x10 / 255.f) < 1e-3f   ? 0
                    : std::abs(c.r - 0x40 / 255.f) < 1e-3f ? 1
                                                           : 2;
            if (k == 2) {
                EXPECT_NEAR(c.r, 0x80 / 255.f, 1e-3f);
            }
            ++used[k];
        }
    for (int k : used) EXPECT_GT(k, 0);
    // The descriptors differ in nothing but the seed, so unequal pixels can come from the seed
    // alone.
    EXPECT_NE(a->pixels(), b->pixels());
}

TEST(ProceduralTexture, BadDescriptorsAreRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "empty"},
        {"plaid", "unknown kind 'plaid'"},
        {"checks size=0", "size must be 1..2048"},
        {"checks a=red", "bad colour 'red'"},
        {"noise scale=x", "scale must be a number"},
        {"stripes vertical=2", "vertical must be 0 or 1"},
        {"solid colour=#fff", "unknown key 'colour'"},
        {"solid size", "expected key=value"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ProceduralTexture::FromText(c.text, &error)) << c.text;
        // The expected text is looked for as a part of the message, so wording may be added around
        // it without breaking the case.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(PngFile, WriteThenLoadKeepsPixels) {
    auto t = ProceduralTexture::FromText("noise size=16 a=#000000 b=#ffffff", nullptr);
    const std::string path =
        (std::filesystem::temp_directory_path() / "tf_render_png_test.png").string();
    std::string error;
    ASSERT_TRUE(PngFile::Write(path, *t, &error)) << error;
    auto back = PngFile::Load(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 16);
    // Compared exactly, with no tolerance: writing and loading must not round a single channel.
    EXPECT_EQ(back->pixels(), t->pixels());
    std::filesystem::remove(path);
}

TEST(PngFile, BrokenOrOversizedDataIsRefused) {
    std::string error;
    // Nine bytes, one more than the PNG signature, so the refusal comes from wrong content and not
    // from too little data.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(PngFile::Decode(junk, sizeof junk, "junk.png", &error));
    EXPECT_NE(error.find("junk.png: not a PNG file"), std::string::npos);

    // A valid 64x64 picture refused by a 32-pixel limit; a truncated copy refused too.
    auto t = std::make_shared<Texture>(64, 64);
    const std::string path =
        (std::filesystem::temp_directory_path() / "tf_render_png_big.png").string();
    ASSERT_TRUE(PngFile::Write(path, *t, &error));
    EXPECT_FALSE(PngFile::Load(path, &error, 32));
    EXPECT_NE(error.find("bad PNG data"), std::string::npos) << error;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes(4096);
    // fread returns the number of bytes it got; trimming to that makes size() / 2 below a cut
    // through real file data and not through padding.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    EXPECT_FALSE(PngFile::Decode(bytes.data(), bytes.size() / 2, "half.png", &error));
    std::filesystem::remove(path);
}

// Twelve large pictures that are small as files: together they must stay within the budget of
// decoded pictures, the rest drawn with a placeholder; freeing a picture gives its share back.
TEST(TextureBudget, DecodedPicturesShareOneBudgetAndFreeingGivesItBack) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tf_render_png_budget.png").string();
    std::string error;
    ASSERT_TRUE(PngFile::Write(path, Texture(1024, 1024), &error)) << error;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> png(1 << 20);
    png.resize(std::fread(png.data(), 1, png.size(), f));
    std::fclose(f);
    std::filesystem::remove(path);
    // Also shows that the 1 MiB read buffer held the whole file, so the decodes below get complete
    // data.
    ASSERT_LT(png.size(), 64u << 10);  // a 4 MiB picture in a small file

    constexpr size_t kPicture = size_t(4) << 20, kMiB = size_t(1) << 20;
    ASSERT_EQ(TextureBudget::Used(), 0u);
    // Room for exactly four pictures: 1024 x 1024 pixels of 4 bytes are 4 MiB, and 16 / 4 = 4.
    TextureBudget::SetLimit(16 * kMiB);
    LogCapture log;
    std::vector<TexturePtr> pictures;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        pictures.push_back(PngFile::Decode(png.data(), png.size(), name, &error));
        // Going over the budget is not a failure: Decode still returns a texture, so callers need
        // no special case.
        ASSERT_TRUE(pictures.back()) << error;
    }
    std::vector<int> widths;
    for (const auto& p : pictures) widths.push_back(p->width());
    EXPECT_EQ(widths, (std::vector<int>{1024, 1024, 1024, 1024, 8, 8, 8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(TextureBudget::Used(), 16 * kMiB);
    EXPECT_EQ(pictures[0]->budgetBytes(), kPicture);
    // The placeholder is not charged, which is why Used() stays at 16 MiB after eight more
    // decodes.
    EXPECT_EQ(pictures[4]->budgetBytes(), 0u);
    EXPECT_EQ(pictures[4]->name, "p4.png");
    EXPECT_EQ(log.Count("textures: p4.png (1024x1024, 4 MiB) is over the texture budget (16 of "
                        "16 MiB in use); drawn with a placeholder"),
              1);
    // One warning for each placeholder: 12 pictures less the 4 that fitted.
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 8);

    pictures[1].reset();  // freeing one makes room for one more
    EXPECT_EQ(TextureBudget::Used(), 12 * kMiB);
    auto again = PngFile::Decode(png.data(), png.size(), "again.png", &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), 1024);
    // The new picture had brought the use back to 16 MiB. Resizing replaces its pixels, so its 4
    // MiB are returned while the texture itself lives on.
    again->Resize(2, 2);  // no longer the decoded picture
    EXPECT_EQ(TextureBudget::Used(), 12 * kMiB);
    // The charge ends with the last reference, so both holders must let go before the use can be
    // 0.
    pictures.clear();
    again.reset();
    EXPECT_EQ(TextureBudget::Used(), 0u);
    TextureBudget::SetLimit(TextureBudget::kDefaultBytes);
}

TEST(Material, LooksSelectTheMainTextureByIndex) {
    Material m;
    auto a = std::make_shared<Texture>(1, 1), b = std::make_shared<Texture>(1, 1);
    m.textures = {a, b};
    EXPECT_EQ(m.mainTexture(), a);
    EXPECT_TRUE(m.SetTextureIndex(1));
    EXPECT_EQ(m.mainTexture(), b);
    // Two textures give the indices 0 and 1. A refused index leaves the old choice in place.
    EXPECT_FALSE(m.SetTextureIndex(2));
    EXPECT_EQ(m.mainTexture(), b);
    auto c = std::make_shared<Texture>(1, 1);
    m.SetMainTexture(c);
    // The new texture replaces the one in the selected slot, here 1; the list does not grow and
    // slot 0 keeps its texture.
    EXPECT_EQ(m.textures[1], c);
    EXPECT_EQ(m.textures[0], a);
}

}  // namespace
}  // namespace tf
