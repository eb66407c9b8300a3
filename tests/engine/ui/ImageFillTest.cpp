/*
 * Checks the triangles a filled Image builds for one fixed 200 x 100 rectangle. Each test sets the
 * fill method, origin, direction and amount on the shared image, builds a new mesh and measures
 * it. Bounds show where the filled part lies and area shows how much of it is covered; neither is
 * enough alone.
 */
#include "UiFixture.h"

namespace tf::test {
namespace {

class ImageFillTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // 200 x 100 at screen x 100..300, y 100..200.
        RectTransform* rt = Element("Bar", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {100, -100});
        image = rt->gameObject()->AddComponent<Image>();
        image->type = ImageType::Filled;
    }
    UiMesh Mesh() {
        UiMesh m;
        image->Populate(m);
        return m;
    }
    static void ExpectRect(const Rect& got, const Rect& want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.width, want.width, 1e-3f);
        EXPECT_NEAR(got.height, want.height, 1e-3f);
    }
    static Rect Extent(const UiMesh& m) {
        // The limits start inside out, so the first vertex replaces them all. An empty mesh gives
        // a negative size, which can't pass for a real rectangle.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const UiVertex& v : m.vertices) {
            x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Image* image = nullptr;
};

TEST_F(ImageFillTest, LinearFillsCoverTheFractionFromTheirOrigin) {
    const struct {
        FillMethod method;
        int origin;
        float amount;
        Rect expected;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {100, 100, 50, 100}},
        {FillMethod::Horizontal, 1, 0.25f, {250, 100, 50, 100}},
        {FillMethod::Vertical, 0, 0.5f, {100, 150, 200, 50}},  // from the bottom
        {FillMethod::Vertical, 1, 0.5f, {100, 100, 200, 50}},  // from the top
        {FillMethod::Horizontal, 0, 1.0f, {100, 100, 200, 100}},
    };
    for (const auto& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        UiMesh m = Mesh();
        Rect e = Extent(m);
        EXPECT_EQ(e, c.expected) << int(c.method) << " origin " << c.origin;
        // The area also catches gaps and overlaps that leave the bounds unchanged. A quarter of
        // the width is 50 * 100 = 5000.
        EXPECT_NEAR(m.Area(), c.expected.width * c.expected.height, 1e-2f);
    }
    // A zero fill is checked by its indices, as there are no bounds to measure.
    image->fillAmount = 0;
    EXPECT_TRUE(Mesh().indices.empty());
}

TEST_F(ImageFillTest, RadialFillSweepsFromItsOriginInTheRightDirection) {
    image->fillMethod = FillMethod::Radial360;
    // The swept area grows with the amount (by angle, so not in proportion on a wide rectangle);
    // symmetric halves and the whole are exact.
    float previous = 0;
    // The amounts must rise, because each area is compared with the one before. The last is the
    // full 200 * 100 = 20000, checked after the loop.
    for (float amount : {0.1f, 0.25f, 0.4f, 0.5f, 0.8f, 1.0f}) {
        image->fillAmount = amount;
        const float area = Mesh().Area();
        EXPECT_GT(area, previous) << amount;
        previous = area;
    }
    EXPECT_NEAR(previous, 20000, 1);
    image->fillAmount = 0.5f;
    EXPECT_NEAR(Mesh().Area(), 10000, 1);
    // Exactly half, starting at the top and going clockwise: the right half.
    image->fillOrigin = 2;
    image->fillClockwise = true;
    image->fillAmount = 0.5f;
    UiMesh m = Mesh();
    EXPECT_NEAR(m.Area(), 10000, 1);
    ExpectRect(Extent(m), {200, 100, 100, 100});
    // Same origin and amount, other direction: the fill moves to the left of the centre line at x
    // 200.
    image->fillClockwise = false;
    ExpectRect(Extent(Mesh()), {100, 100, 100, 100});
    // A quarter from the bottom, clockwise (screen): the bottom-left quadrant.
    image->fillOrigin = 0;
    image->fillClockwise = true;
    image->fillAmount = 0.25f;
    // Clockwise from the bottom centre (200, 200) leads towards the left edge, so the quarter
    // spans x 100..200 and y 150..200, an area of 100 * 50 = 5000.
    m = Mesh();
    EXPECT_NEAR(m.Area(), 5000, 1);
    ExpectRect(Extent(m), {100, 150, 100, 50});
}

}  // namespace
}  // namespace tf::test
