/*
 * Gathers the scene into one FrameData per frame and passes it to the back end. OnRender copies
 * screen size, settings and sun, sorts the cameras by depth, and has BuildCamera cull and batch
 * the renderers and AddParticles add the particles for each. Overlay providers then append their
 * geometry, and Draw receives the whole. m_frame and the batchers live on between frames so their
 * arrays can be refilled, which means whatever is not overwritten must be reset by hand. m_stats
 * starts afresh each frame and sums over all cameras.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngFile.h"
#include "engine/render/Screen.h"

namespace tf {
namespace {

// Holds what instances must share to go into one draw call. Colour and emission are left out
// because they travel per instance. Meshes and textures compare by address, so two equal copies do
// not merge.
struct BatchKey {
    const Mesh* mesh;
    const Texture* texture;
    float tu, tv;
    bool lit, receive;
    BlendMode blend;
    bool operator==(const BatchKey&) const = default;
};

// A collision costs only extra probing, since operator== decides. Tilings (1, 32) and (2, 1) both
// give 63 here, for example.
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        h ^= std::hash<const void*>()(k.texture) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= std::hash<float>()(k.tu * 31 + k.tv) + (h << 6);
        return h ^ (size_t(k.lit) << 1) ^ (size_t(k.receive) << 2) ^ (size_t(k.blend) << 3);
    }
};

}  // namespace

// Groups instances by key into a frame's batch list, opaque batches first. The list's batches and
// their instance arrays are reused from the frame before, and the key table is open addressing
// kept between frames, so a frame like the last one allocates nothing here.
class RenderSystem::Batcher {
public:
    // Keeps a pointer to the list, which must stay in place until End. Old batches are left in it
    // on purpose: Add overwrites them one by one and reuses their instance arrays.
    void Begin(std::vector<DrawBatch>& out) {
        m_out = &out;
        m_keys.clear();
        std::fill(m_table.begin(), m_table.end(), -1);
    }
    void Add(const MeshPtr& mesh, const Material& m, bool receive, const Matrix4& model) {
        const Texture* tex = m.mainTexture().get();
        const BatchKey key{mesh.get(), tex, m.tiling.x, m.tiling.y, m.lit, receive, m.blend};
        // Growing first keeps the table at most half full, so the probe below always meets an
        // empty slot. The first Add makes 64 slots; a call with 32 keys held doubles them.
        if ((m_keys.size() + 1) * 2 > m_table.size()) Grow();
        const size_t mask = m_table.size() - 1;
        size_t slot = BatchKeyHash()(key) & mask;
        while (m_table[slot] >= 0 && !(m_keys[size_t(m_table[slot])] == key))
            slot = (slot + 1) & mask;
        if (m_table[slot] < 0) {
            // Key i describes batch i of the list, and the table stores that shared index. This
            // holds only until End reorders the batches, so no Add may follow End before the next
            // Begin.
            m_table[slot] = int32_t(m_keys.size());
            m_keys.push_back(key);
            if (m_keys.size() > m_out->size()) m_out->emplace_back();
            DrawBatch& b = (*m_out)[m_keys.size() - 1];
            b.mesh = mesh;
            b.texture = m.mainTexture();
            b.tiling = m.tiling;
            b.lit = m.lit;
            b.receiveShadows = receive;
            b.blend = m.blend;
            b.instances.clear();
        }
        (*m_out)[size_t(m_table[slot])].instances.push_back({model, m.color, m.emission});
    }
    // Drops the batches not used this frame and puts blended ones after the opaque ones, each
    // kind in the order first met (an insertion sort: swaps move no instance data).
    void End() {
        std::vector<DrawBatch>& out = *m_out;
        out.resize(m_keys.size());
        // Sorts by BlendMode's numeric value, so Opaque must keep the lowest one for opaque
        // batches to come first.
        for (size_t i = 1; i < out.size(); ++i)
            for (size_t j = i; j > 0 && int(out[j - 1].blend) > int(out[j].blend); --j)
                std::swap(out[j - 1], out[j]);
    }

private:
    // The size must stay a power of two, as the mask stands in for a modulo. Each key is placed
    // again because its slot depends on the mask; no equality test is needed, since the stored
    // keys are distinct.
    void Grow() {
        m_table.assign(std::max<size_t>(64, m_table.size() * 2), -1);
        const size_t mask = m_table.size() - 1;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            size_t slot = BatchKeyHash()(m_keys[i]) & mask;
            while (m_table[slot] >= 0) slot = (slot + 1) & mask;
            m_table[slot] = int32_t(i);
        }
    }

    std::vector<DrawBatch>* m_out = nullptr;
    std::vector<BatchKey> m_keys;  // by batch index
    std::vector<int32_t> m_table;  // batch index per slot; -1: empty; size a power of two
};

// A null back end is replaced by the null renderer, so the other methods use m_backend unchecked.
RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {
    m_blobMesh = Primitives::Cylinder(0.5f, 0.01f, 16);
    m_blobMaterial = Material::Create({0, 0, 0, 0.35f}, false);
    m_blobMaterial->blend = BlendMode::Alpha;
    m_main = std::make_unique<Batcher>();
    m_casters = std::make_unique<Batcher>();
    m_blobBatch = std::make_unique<Batcher>();
}

// Defined here because destroying the unique_ptr members needs the full Batcher type, which only
// this file has.
RenderSystem::~RenderSystem() = default;

int RenderSystem::AddOverlayProvider(OverlayProvider provider) {
    m_overlays.emplace_back(++m_nextOverlayId, std::move(provider));
    return m_nextOverlayId;
}

// An unknown id does nothing. A provider must not add or remove providers while it runs, because
// OnRender is then looping over this list.
void RenderSystem::RemoveOverlayProvider(int id) {
    std::erase_if(m_overlays, [&](const auto& p) { return p.first == id; });
}

void RenderSystem::BuildCamera(Camera& cam, CameraPass& pass, const SunLight& sun) {
    pass.view = cam.worldToCameraMatrix();
    pass.projection = cam.projectionMatrix();
    pass.position = cam.transform()->position();
    pass.clear = int(cam.clearFlags);
    pass.background = cam.backgroundColor;
    pass.skyTop = cam.skyTop;
    pass.skyHorizon = cam.skyHorizon;
    pass.skyGround = cam.skyGround;

    const Frustum frustum(pass.projection * pass.view);
    Light* light = Light::sun();
    const bool shadowMap = sun.shadowMap && light;
    const bool blobs = light && light->shadows == LightShadows::Blob;
    Vector3 focus(0), shadowBoxCentre(0);
    float shadowRadius = 0;
    if (shadowMap) {
        const float d = light->shadowDistance;
        // Centres the box 0.4 d ahead of the camera with a half-width of 0.6 d. At d = 50 it
        // reaches about 50 units ahead and 10 behind when the view is square to the light.
        focus = pass.position + cam.transform()->forward() * (d * 0.4f);
        Vector3 dir = sun.direction;
        // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun
        // uses the Z axis instead.
        Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        Matrix4 lv = glm::lookAtLH(focus - dir * (d * 2), focus, up);
        float s = d * 0.6f;
        Matrix4 lp = glm::orthoLH_NO(-s, s, -s, s, 0.1f, d * 4);
        pass.lightViewProjection = lp * lv;
        shadowBoxCentre = focus;
        // The square's corners lie 1.41 s from its centre, so a radius of 1.5 s takes them in.
        shadowRadius = s * 1.5f;
    }

    Batcher &main = *m_main, &casters = *m_casters, &blobBatch = *m_blobBatch;
    main.Begin(pass.batches);
    casters.Begin(pass.shadowCasters);
    blobBatch.Begin(pass.blobs);
    for (MeshRenderer* r : MeshRenderer::all()) {
        const MeshPtr& mesh = r->mesh();
        if (!mesh || mesh->indices.empty()) continue;
        GameObject* go = r->gameObject();
        const Matrix4& model = r->transform()->localToWorldMatrix();
        const Bounds b = r->bounds();
        r->m_lastFrame = m_stats.frame;
        const bool inLayer = (cam.cullingMask >> (go->layer & 31)) & 1u;
        // Tested before the frustum cull, because an object outside the view can still throw its
        // shadow into it.
        if (shadowMap && r->castShadows && inLayer &&
            glm::length(b.center - shadowBoxCentre) < shadowRadius + glm::length(b.extents)) {
            // One shared material for all casters makes the mesh the only difference, so each mesh
            // yields a single caster batch.
            static const Material kCaster;
            casters.Add(mesh, kCaster, false, model);
        }
        if (!inLayer || !frustum.Intersects(b)) {
            // Counted per camera, for a layer mismatch as well as for being out of view; two
            // cameras can count the same renderer twice.
            ++m_stats.culledRenderers;
            continue;
        }
        ++m_stats.visibleRenderers;
        r->m_visibleFrame = m_stats.frame;
        // Only the first material is used, for the whole mesh. An empty list or a null entry falls
        // back to kDefault.
        const MaterialPtr& mat = r->materials.empty() ? nullptr : r->materials[0];
        static const Material kDefault;
        main.Add(mesh, mat ? *mat : kDefault, r->receiveShadows, model);
        if (blobs && r->castShadows) {
            // Lays the disc at the underside of the bounds, raised by 0.02 so it does not flicker
            // against a floor there. A footprint of 2 by 1 gives a scale of 2.4 by 1.2.
            Vector3 lo = b.min(), hi = b.max();
            Matrix4 m =
                glm::translate(Matrix4(1), Vector3(b.center.x, lo.y + 0.02f, b.center.z)) *
                glm::scale(Matrix4(1), Vector3((hi.x - lo.x) * 1.2f, 1, (hi.z - lo.z) * 1.2f));
            blobBatch.Add(m_blobMesh, *m_blobMaterial, false, m);
        }
    }
    main.End();
    casters.End();
    blobBatch.End();
    m_stats.batches += int(pass.batches.size());
}

void RenderSystem::AddParticles(const Camera& cam, CameraPass& pass, bool buildQuads) {
    // Quads are spanned by the camera's own right and up axes, so they face each camera and must
    // be built per pass.
    const Quaternion q = cam.transform()->rotation();
    const Vector3 right = q * Vector3(1, 0, 0), up = q * Vector3(0, 1, 0);
    for (ParticleSystem* ps : ParticleSystem::all()) {
        if (!((cam.cullingMask >> (ps->gameObject()->layer & 31)) & 1u)) continue;
        const bool additive = ps->blend == BlendMode::Additive;
        auto& out = additive ? pass.additiveParticles : pass.alphaParticles;
        (additive ? pass.additiveParticleCount : pass.alphaParticleCount) += ps->particleCount();
        m_stats.particles += ps->particleCount();
        // The counts are already added above, so a back end without pixels still reports them.
        if (!buildQuads) continue;
        for (const Particle& p : ps->particles()) {
            const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const ParticleVertex a{p.position - r - u, {0, 0}, p.color};
            const ParticleVertex b{p.position + r - u, {1, 0}, p.color};
            const ParticleVertex c{p.position + r + u, {1, 1}, p.color};
            const ParticleVertex d{p.position - r + u, {0, 1}, p.color};
            // Two triangles, a-b-c and a-c-d, share the diagonal from a to c and wind the same
            // way.
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
}

void RenderSystem::OnRender(World& world) {
    const auto t0 = std::chrono::steady_clock::now();
    m_stats = {};
    m_stats.frame = world.frameCount();
    const bool pixels = m_backend->drawsPixels();

    m_frame.width = Screen::width();
    m_frame.height = Screen::height();
    m_frame.settings = RenderSettings::Current();
    m_frame.overlay.Clear();

    SunLight& sun = m_frame.sun;
    sun = {};
    if (Light* l = Light::sun()) {
        sun.present = true;
        sun.direction = glm::normalize(l->direction());
        sun.color = l->color;
        sun.intensity = l->intensity;
        sun.shadowStrength = l->shadowStrength;
        sun.shadowMap = l->shadows == LightShadows::Soft;
    }

    // The passes of the last frame are refilled in place, keeping their arrays.
    std::vector<Camera*>& cams = m_cameras;
    // Sorts a copy, leaving the camera registry's order and its stored slots untouched.
    cams.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    for (size_t i = 1; i < cams.size(); ++i)  // stable, and allocation-free unlike stable_sort
        for (size_t j = i; j > 0 && cams[j - 1]->depth > cams[j]->depth; --j)
            std::swap(cams[j - 1], cams[j]);
    m_frame.cameras.resize(cams.size());
    for (size_t i = 0; i < cams.size(); ++i) {
        CameraPass& pass = m_frame.cameras[i];
        // AddParticles appends, so last frame's quads and counts must go first. The light matrix
        // is reset too, because BuildCamera sets it only when there is a shadow map.
        pass.additiveParticles.clear();
        pass.alphaParticles.clear();
        pass.additiveParticleCount = pass.alphaParticleCount = 0;
        pass.lightViewProjection = Matrix4(1.0f);
        BuildCamera(*cams[i], pass, sun);
        AddParticles(*cams[i], pass, pixels);
    }
    for (auto& [id, provider] : m_overlays) provider(m_frame.overlay, pixels);

    m_stats.drawCalls = m_backend->Draw(m_frame);
    // The time includes the back end's Draw call, not just the gathering.
    m_stats.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Saves the last frame drawn, without drawing a new one. ReadPixels delivers rows from the top,
// hence no flip; with the null back end this always fails and sets `error` if given.
bool RenderSystem::SaveScreenshot(const std::string& path, std::string* error) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!m_backend->ReadPixels(w, h, rgba)) {
        if (error) *error = path + ": no rendered frame to save (" + m_backend->description() + ")";
        return false;
    }
    return PngFile::Write(path, w, h, rgba.data(), false, error);
}

}  // namespace tf
