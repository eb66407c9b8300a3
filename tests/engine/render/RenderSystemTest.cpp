/*
 * Checks what the renderer gathers for a frame, with no window or graphics context. The fixture
 * sets up a camera and a light, each test adds its parts, and a world step builds the frame. The
 * tests then read counts from stats() and batches from lastFrame(), which describe the latest
 * step, so a change to the scene shows there only after another one.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace tf {
namespace {

class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1280, 720);
        GameObject* cam = GameObject::Create("Cam");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition(Vector3(0, 20, -60));
        cam->transform()->LookAt(Vector3(0, 0, 0));
        camera = cam->AddComponent<Camera>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles(Vector3(50, 30, 0));
        light = sun->AddComponent<Light>();
    }
    // Makes one drawable object: the filter holds the mesh, the renderer the material. Parts given
    // the same mesh pointer can share a batch, which the batching tests rely on.
    MeshRenderer* Part(const MeshPtr& mesh, const MaterialPtr& mat, Vector3 pos) {
        GameObject* g = GameObject::Create("Part");
        g->transform()->SetPosition(pos);
        g->AddComponent<MeshFilter>()->mesh = mesh;
        MeshRenderer* r = g->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(mat);
        return r;
    }
    World world;
    // Must stay declared after world, which its initialiser calls. No back end is passed, so the
    // system runs on the null renderer. Both exist before SetUp creates the camera and the light.
    RenderSystem& render = world.AddSystem<RenderSystem>();
    Camera* camera = nullptr;
    Light* light = nullptr;
};

TEST_F(RenderSystemTest, ThousandsOfPartsShareAFewInstancedBatches) {
    const MeshPtr meshes[] = {Primitives::Box(), Primitives::Cylinder(), Primitives::RoundedBox()};
    const MaterialPtr mats[] = {Material::Create({1, 0, 0, 1}), Material::Create({0, 1, 0, 1}),
                                Material::Create({0, 0, 1, 1}),
                                Material::Create({1, 1, 1, 1}, false)};
    // The two indices run through all 12 pairs of mesh and material every 12 parts. The parts form
    // a grid of 60 columns and 50 rows, x from -30 to 29 and z from -25 to 24.
    for (int i = 0; i < 3000; ++i)
        Part(meshes[i % 3], mats[(i / 3) % 4], Vector3(float(i % 60) - 30, 0, float(i / 60) - 25));
    world.Step(0.02f);
    const RenderStats& s = render.stats();
    // How many parts the view cuts off is left open; each must be counted exactly once, as visible
    // or as culled.
    EXPECT_EQ(s.visibleRenderers + s.culledRenderers, 3000);
    // Colour rides on the instance: one batch per mesh and lighting mode.
    EXPECT_EQ(s.batches, 6);
    EXPECT_LT(s.drawCalls, 20);
    EXPECT_GT(s.drawCalls, s.batches);  // sky and shadow casters come on top
}

TEST_F(RenderSystemTest, FrustumAndLayerCullingAndDisabledRenderers) {
    MeshPtr box = Primitives::Box();
    MaterialPtr mat = Material::Create({1, 1, 1, 1});
    MeshRenderer* inView = Part(box, mat, Vector3(0, 0, 0));
    // The camera stands at z = -60 and looks towards the origin, so z = -100 is behind it.
    MeshRenderer* behind = Part(box, mat, Vector3(0, 20, -100));
    MeshRenderer* otherLayer = Part(box, mat, Vector3(2, 0, 0));
    otherLayer->gameObject()->layer = 5;
    // Bit n of the mask stands for layer n; this clears bit 5 and leaves the other layers visible.
    camera->cullingMask = ~(1u << 5);
    MeshRenderer* off = Part(box, mat, Vector3(-2, 0, 0));
    off->SetEnabled(false);
    world.Step(0.02f);
    EXPECT_TRUE(inView->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(otherLayer->isVisible());
    EXPECT_EQ(render.stats().visibleRenderers, 1);
    // The culled two are the one behind and the one on the masked layer. The disabled renderer is
    // in neither count, so the two counts add up to 3 for 4 parts.
    EXPECT_EQ(render.stats().culledRenderers, 2);
    ASSERT_EQ(render.lastFrame().cameras.size(), 1u);
    ASSERT_EQ(render.lastFrame().cameras[0].batches.size(), 1u);
    EXPECT_EQ(render.lastFrame().cameras[0].batches[0].instances.size(), 1u);
}

// A renderer remembers its filter between frames; what it draws must still follow the filter:
// a swapped mesh, a mesh edited in place, the filter removed, a new filter added.
TEST_F(RenderSystemTest, RendererFollowsItsFilterAcrossFrames) {
    MaterialPtr mat = Material::Create({1, 1, 1, 1});
    MeshPtr small = Primitives::Box(), wide = Primitives::Box(Vector3(8, 1, 1));
    MeshRenderer* r = Part(small, mat, Vector3(0, 0, 0));
    // Gives null unless the frame holds exactly one batch with one instance, so a matching pointer
    // also proves that nothing else was drawn.
    auto drawnMesh = [&]() -> const Mesh* {
        const auto& batches = render.lastFrame().cameras.at(0).batches;
        return batches.size() == 1 && batches[0].instances.size() == 1 ? batches[0].mesh.get()
                                                                       : nullptr;
    };
    world.Step(0.02f);
    EXPECT_EQ(drawnMesh(), small.get());
    EXPECT_NEAR(r->bounds().size().x, 1, 1e-4f);

    r->GetComponent<MeshFilter>()->mesh = wide;
    world.Step(0.02f);
    EXPECT_EQ(drawnMesh(), wide.get());
    EXPECT_NEAR(r->bounds().size().x, 8, 1e-4f);

    for (Vector3& p : wide->positions) p.x *= 2;
    // The mesh pointer stays the same when positions are edited in place, so this call is what
    // announces the change.
    wide->MarkChanged();
    r->transform()->SetPosition(Vector3(1, 0, 0));
    // No step comes in between: bounds() must reflect the edit and the move at once. Doubling x
    // turns the width of 8 into 16, and the centre follows the object to x = 1.
    EXPECT_NEAR(r->bounds().size().x, 16, 1e-4f);
    EXPECT_NEAR(r->bounds().center.x, 1, 1e-4f);

    Destroy(r->GetComponent<MeshFilter>());
    world.Step(0.02f);
    // The second step gives a whole frame without the filter, even if the first removed it only
    // after drawing.
    world.Step(0.02f);
    EXPECT_EQ(r->mesh(), nullptr);
    EXPECT_EQ(render.stats().visibleRenderers, 0);
    EXPECT_TRUE(render.lastFrame().cameras.at(0).batches.empty());

    // The renderer must find the new filter too, and not go on remembering that it had none.
    r->gameObject()->AddComponent<MeshFilter>()->mesh = small;
    world.Step(0.02f);
    EXPECT_EQ(drawnMesh(), small.get());
    EXPECT_NEAR(r->bounds().size().x, 1, 1e-4f);
}

TEST_F(RenderSystemTest, OwnMaterialTintsOneRendererOnly) {
    MeshPtr box = Primitives::Box();
    MaterialPtr shared = Material::Create({1, 1, 1, 1});
    MeshRenderer* a = Part(box, shared, Vector3(0, 0, 0));
    MeshRenderer* b = Part(box, shared, Vector3(2, 0, 0));
    ColorTarget* target = a;
    target->SetAnimatedColor({1, 0, 0, 1});
    // Colouring one renderer gives it a material of its own; the shared one, which the other still
    // uses, has to stay white.
    EXPECT_EQ(a->material()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(b->sharedMaterial()->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(shared->color, (Color{1, 1, 1, 1}));
    world.Step(0.02f);
    const auto& inst = render.lastFrame().cameras[0].batches[0].instances;
    // Both parts are still in one batch although their materials now differ, since colour belongs
    // to the instance. Their order is not assumed, so the colours are only compared with each
    // other.
    ASSERT_EQ(inst.size(), 2u);
    EXPECT_NE(inst[0].color, inst[1].color);
}

TEST_F(RenderSystemTest, BlobShadowsAndParticlesCountInTheFrame) {
    // With blob shadows the box adds an entry to the blobs instead of a shadow caster, so the
    // caster list must be empty.
    light->shadows = LightShadows::Blob;
    Part(Primitives::Box(), Material::Create({1, 1, 1, 1}), Vector3(0, 1, 0));
    GameObject* fx = GameObject::Create("Fx");
    ParticleSystem* ps = fx->AddComponent<ParticleSystem>();
    // Without this the system would start by itself and could add to the 12 particles emitted by
    // hand.
    ps->playOnAwake = false;
    ps->Emit(12);
    world.Step(0.02f);
    const CameraPass& pass = render.lastFrame().cameras[0];
    EXPECT_TRUE(pass.shadowCasters.empty());
    ASSERT_EQ(pass.blobs.size(), 1u);
    // The test sets no blending, so by default the particles land in the additive count; all 12 go
    // out in a single draw.
    EXPECT_EQ(pass.additiveParticleCount, 12);
    EXPECT_EQ(render.stats().particles, 12);
    // Sky, the box, its blob and one particle draw.
    EXPECT_EQ(render.stats().drawCalls, 4);
}

TEST_F(RenderSystemTest, HeadlessScreenshotIsRefusedWithAReason) {
    world.Step(0.02f);
    std::string error;
    // A frame has been built by now, so the refusal is not for want of one: the null renderer has
    // no pixels to save, and the message must say so.
    EXPECT_FALSE(render.SaveScreenshot("/tmp/never.png", &error));
    EXPECT_NE(error.find("null renderer"), std::string::npos);
}

}  // namespace
}  // namespace tf
