/*
 * Checks text from its characters to its quads: decoding UTF-8, breaking lines, and placing glyphs
 * in a 400 x 200 label at the top-left of the screen. Lines are inspected through the layout
 * result, alignment and outline through the vertices and indices of the mesh.
 */
#include "UiFixture.h"
#include "engine/loc/TextTarget.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace tf::test {
namespace {

class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        rt = Element("Label", {0, 1}, {0, 1}, {0, 1}, {400, 200}, {0, 0});
        text = rt->gameObject()->AddComponent<Text>();
        text->fontSize = 32;
    }
    RectTransform* rt = nullptr;
    Text* text = nullptr;
};

TEST_F(TextTest, WrapsAtWordsWithinTheWidth) {
    ASSERT_TRUE(Font::Default()) << "bundled font missing under content/fonts";
    text->text = "the quick brown fox jumps over the lazy dog again and again";
    auto lines = text->LayoutLines();
    ASSERT_GT(lines.size(), 1u);
    for (const TextLine& l : lines) {
        EXPECT_LE(l.width, 400.0f);
        // The space at which a line breaks must not start the next one.
        EXPECT_NE(l.codepoints.front(), uint32_t(' '));
    }
    text->wrap = false;
    EXPECT_EQ(text->LayoutLines().size(), 1u);
    text->text = "one\ntwo";
    EXPECT_EQ(text->LayoutLines().size(), 2u);
}

TEST_F(TextTest, AlignmentPlacesGlyphsAndOutlineAddsQuads) {
    text->text = "Hi";
    text->alignment = TextAnchor::UpperLeft;
    UiMesh m;
    text->Populate(m);
    ASSERT_EQ(m.indices.size(), 12u);  // two glyph quads
    ASSERT_TRUE(m.texture);
    float minX = 1e9f;
    for (auto& v : m.vertices) minX = std::min(minX, v.position.x);
    EXPECT_LT(minX, 10);
    text->alignment = TextAnchor::MiddleRight;
    // Cleared before each new run, so that only the latest quads are measured.
    m.Clear();
    text->Populate(m);
    float maxX = 0;
    for (auto& v : m.vertices) maxX = std::max(maxX, v.position.x);
    EXPECT_NEAR(maxX, 400, 6);
    text->outline = true;
    m.Clear();
    text->Populate(m);
    // 12 * 9 = 108 indices: the two glyphs themselves plus eight more sets of quads for the
    // outline.
    EXPECT_EQ(m.indices.size(), 12u * 9);
}

TEST_F(TextTest, LocalisedTextArrivesThroughTextTarget) {
    TextTarget* target = rt->gameObject()->GetComponent<Text>();
    target->SetDisplayedText("Spielen – Übung");
    EXPECT_EQ(text->text, "Spielen – Übung");
    const auto cps = DecodeUtf8(text->text);
    // Indices count code points, not bytes: "Spielen " fills 0 to 7, the three-byte dash is 8, a
    // space is 9 and the Ü is 10.
    EXPECT_EQ(cps[8], 0x2013u);
    EXPECT_EQ(cps[10], 0xDCu);
    // The literal is split because a hex escape takes in every hex digit after it, including the
    // 'a'. The invalid byte becomes one replacement character and decoding goes on with the next.
    EXPECT_EQ(DecodeUtf8("\xff"
                         "a"),
              (std::vector<uint32_t>{0xFFFD, 'a'}));
    EXPECT_EQ(Font::Default()->GetGlyph(0xDC, 32).advance > 0, true);
}

}  // namespace
}  // namespace tf::test
