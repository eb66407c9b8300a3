/*
 * Builds a block city of box buildings, streets and kerbside props as children of one generated
 * object, and answers questions about its layout without needing that object. Sanitized turns the
 * component's fields into a Params value, and PlanBuildings turns that into a list of buildings by
 * seeded random draws. Build hands the same Params through a CityBuild to the ground, lane stripe
 * and block steps, while size, street, block and footprint queries work them out again from the
 * current fields. Queries therefore agree with the built city as long as the fields have not
 * changed since the last build. Meshes and textures are process-wide statics, but materials belong
 * to one build.
 */
#include "engine/kits/CityGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/kits/GeneratedParts.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/scene/TypeInfo.h"

namespace tf {
namespace {

constexpr float kFloorHeight = 3.5f;
constexpr float kCurbHeight = 0.15f;
constexpr float kApron = 60;           // ground beyond the outer streets, hidden by fog
constexpr float kBoundaryHeight = 80;  // invisible walls around the outskirts
constexpr float kWindowsAcross = 4;    // window columns per wall face (grid texture)
// Upper limit for both block counts and also the row stride in BlockSeed, so changing it changes
// the random draws of blocks with iz above 0.
constexpr int kMaxBlocks = 64;

// --- shared meshes and textures: made once per process, shared by every city ---------------

// Unit box whose side faces run u along the face and v up the wall (0 at the bottom), so a
// texture tiled (n, floors) puts whole floors on every side; the primitive box maps its X
// faces sideways. Top and bottom sample the texture's corner.
MeshPtr WallMesh() {
    static const MeshPtr mesh = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "CityWall";
        auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub,
                        Vector2 uc, Vector2 ud) {
            // The box is centred on the origin, so a normal with a negative dot against the quad's
            // own centre points inward. Swapping b and d reverses the winding, and their UVs must
            // swap with them or the texture would be mirrored across the diagonal. This lets the
            // callers list corners without caring about winding.
            Vector3 n = glm::normalize(glm::cross(b - a, c - a));
            if (glm::dot(n, (a + b + c + d) * 0.25f) < 0) {
                std::swap(b, d);
                std::swap(ub, ud);
                n = -n;
            }
            const uint32_t base = uint32_t(m->positions.size());
            m->positions.insert(m->positions.end(), {a, b, c, d});
            m->normals.insert(m->normals.end(), {n, n, n, n});
            m->uvs.insert(m->uvs.end(), {ua, ub, uc, ud});
            m->indices.insert(m->indices.end(),
                              {base, base + 1, base + 2, base, base + 2, base + 3});
        };
        const float h = 0.5f;
        for (float s : {-1.0f, 1.0f}) {
            // X faces: u along z.
            quad({s * h, -h, -h}, {s * h, -h, h}, {s * h, h, h}, {s * h, h, -h}, {0, 0}, {1, 0},
                 {1, 1}, {0, 1});
            // Z faces: u along x.
            quad({-h, -h, s * h}, {h, -h, s * h}, {h, h, s * h}, {-h, h, s * h}, {0, 0}, {1, 0},
                 {1, 1}, {0, 1});
            // Top and bottom: one texel of wall.
            const Vector2 t(0.01f, 0.01f);
            quad({-h, s * h, -h}, {h, s * h, -h}, {h, s * h, h}, {-h, s * h, h}, t, t, t, t);
        }
        m->MarkChanged();
        return m;
    }();
    return mesh;
}

MeshPtr UnitBox() {
    static const MeshPtr mesh = Primitives::Box(Vector3(1));
    return mesh;
}

MeshPtr UnitRoundedBox() {
    static const MeshPtr mesh = Primitives::RoundedBox(Vector3(1), 0.12f, 1);
    return mesh;
}

// Pieces merged into one vertex-coloured mesh: one shared mesh per prop kind, one batch each.
struct Piece {
    // The mesh is recoloured by Merge, so it should be a freshly made primitive and not one of the
    // shared unit meshes.
    MeshPtr mesh;
    Vector3 position;
    Color color;
};

MeshPtr Merge(const char* name, const std::vector<Piece>& pieces) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    for (const Piece& p : pieces) {
        // The return value is unused: the colour has to be in the piece's own mesh before Append
        // copies its vertices into the merged one.
        gen::Tinted(p.mesh, p.color);
        m->Append(*p.mesh, glm::translate(Matrix4(1.0f), p.position));
    }
    m->MarkChanged();
    return m;
}

// The foot is at y = 0 and the arm reaches along +z, so the yaw given in BuildStreetProps decides
// which way the lamp leans. The pole's height of 5.6 is repeated in the collider there.
MeshPtr LampMesh() {
    static const MeshPtr mesh =
        Merge("CityLamp",
              {{Primitives::Box({0.3f, 0.3f, 0.3f}), {0, 0.15f, 0}, gen::Hex("#34363b")},
               {Primitives::Cylinder(0.08f, 5.6f, 6), {0, 2.8f, 0}, gen::Hex("#3b3d42")},
               {Primitives::Box({0.1f, 0.1f, 1.3f}), {0, 5.55f, 0.6f}, gen::Hex("#3b3d42")},
               {Primitives::Box({0.34f, 0.14f, 0.6f}), {0, 5.45f, 1.2f}, gen::Hex("#fff0c0")}});
    return mesh;
}

MeshPtr TreeMesh() {
    static const MeshPtr mesh = Merge(
        "CityTree", {{Primitives::Cylinder(0.16f, 2.2f, 6), {0, 1.1f, 0}, gen::Hex("#6b4f3a")},
                     {Primitives::Sphere(1.5f, 7, 4), {0, 3.3f, 0}, gen::Hex("#6f9455")},
                     {Primitives::Sphere(1.0f, 6, 4), {0.3f, 4.4f, -0.2f}, gen::Hex("#7fa45f")}});
    return mesh;
}

// The backrest is on the -z side, so someone seated faces +z, the same front as the lamp's.
MeshPtr BenchMesh() {
    static const MeshPtr mesh =
        Merge("CityBench",
              {{Primitives::Box({1.8f, 0.08f, 0.5f}), {0, 0.45f, 0}, gen::Hex("#9a7450")},
               {Primitives::Box({1.8f, 0.4f, 0.07f}), {0, 0.75f, -0.23f}, gen::Hex("#9a7450")},
               {Primitives::Box({0.08f, 0.45f, 0.45f}), {-0.8f, 0.22f, 0}, gen::Hex("#3b3d42")},
               {Primitives::Box({0.08f, 0.45f, 0.45f}), {0.8f, 0.22f, 0}, gen::Hex("#3b3d42")}});
    return mesh;
}

MeshPtr AirConditionerMesh() {
    static const MeshPtr mesh =
        Merge("CityRoofUnit",
              {{Primitives::Box({1.8f, 1.0f, 1.4f}), {0, 0.5f, 0}, gen::Hex("#b9b4ab")},
               {Primitives::Cylinder(0.45f, 0.12f, 8), {0, 1.05f, 0}, gen::Hex("#5b5c60")}});
    return mesh;
}

MeshPtr WaterTankMesh() {
    static const MeshPtr mesh = Merge(
        "CityWaterTank", {{Primitives::Box({1.6f, 1.0f, 1.6f}), {0, 0.5f, 0}, gen::Hex("#5b5c60")},
                          {Primitives::Cylinder(1.1f, 2.0f, 8), {0, 2.0f, 0}, gen::Hex("#8b6a4e")},
                          {Primitives::Cone(1.2f, 0.6f, 8), {0, 3.3f, 0}, gen::Hex("#6d5240")}});
    return mesh;
}

MeshPtr AntennaMesh() {
    static const MeshPtr mesh = Merge(
        "CityAntenna", {{Primitives::Cylinder(0.07f, 6.0f, 5), {0, 3.0f, 0}, gen::Hex("#45474c")},
                        {Primitives::Sphere(0.2f, 6, 4), {0, 6.1f, 0}, gen::Hex("#e04030")}});
    return mesh;
}

// A descriptor that cannot be parsed is logged and gives null. Callers keep the result in a
// static, so a failure is reported once and not retried.
TexturePtr Texture(const char* descriptor) {
    std::string error;
    TexturePtr t = ProceduralTexture::FromText(descriptor, &error);
    if (!t) Log::Error("CityGenerator: bad texture descriptor '", descriptor, "': ", error);
    return t;
}

// One floor per texture repeat: a band of wall above a band of glass.
TexturePtr RibbonWindows() {
    static const TexturePtr t = Texture("stripes size=32 count=2 a=#ffffff b=#62809e");
    return t;
}

// One window per texture repeat, framed by wall, with a mullion down the middle.
TexturePtr GridWindows() {
    static const TexturePtr t = [] {
        // The tf:: is needed: the helper function Texture above hides the class of the same name
        // in this scope.
        auto tex = std::make_shared<tf::Texture>(32, 32);
        tex->name = "CityGridWindows";
        const Color wall{1, 1, 1, 1}, glass = gen::Hex("#6f86a0"), frame = gen::Hex("#d9d4cc");
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The window covers columns 5 to 26, and the mullion takes the middle two, 15 and
                // 16, which leaves ten columns of glass on either side.
                const bool inWindow = x >= 5 && x < 27 && y >= 9 && y < 27;
                const bool mullion = x == 15 || x == 16;
                tex->SetPixel(x, y, inWindow ? (mullion ? frame : glass) : wall);
            }
        return tex;
    }();
    return t;
}

TexturePtr AsphaltTexture() {
    static const TexturePtr t = Texture("noise size=64 a=#5a5a5e b=#4d4d52 scale=6 seed=11");
    return t;
}

TexturePtr PavementTexture() {
    static const TexturePtr t = Texture("checks size=32 count=2 a=#d3cbbb b=#c6bdac");
    return t;
}

// City palette: warm greys, sand, muted teal.
const char* const kWallColors[] = {"#b3aca3", "#9c958d", "#c9c1b5", "#d9c7a0",
                                   "#cdb58c", "#7fa59f", "#a9bfb6", "#e0d8c8"};
// TierPlan::color indexes this list for rounded tiers and kWallColors for the others. The lengths
// differ, so an index drawn for one list must not be used with the other.
const char* const kGlassColors[] = {"#5f8f8a", "#6f9c96", "#8aa8a8"};

// --- the plan: pure function of the fields, shared by building and the layout queries --------

struct TierPlan {
    float width = 0, depth = 0;  // x, z
    int floors = 0;
    bool rounded = false;  // a glass tower of rounded boxes, untextured
    int texture = 0;       // 0 ribbon, 1 grid
    // Index into kGlassColors when rounded is set, otherwise into kWallColors.
    int color = 0;
};

struct BuildingPlan {
    Vector3 center;  // local, ground level of its lot (top of the sidewalk)
    // Bottom tier first. PlanBuildings puts in one or two, and users rely on there being at least
    // one when they take the front or back.
    std::vector<TierPlan> tiers;
    int roofUnits = 0;
    bool waterTank = false;
    bool antenna = false;
    // Counts storeys only; roof slabs, tanks and antennas stand above this.
    float height() const {
        float h = 0;
        for (const TierPlan& t : tiers) h += float(t.floors) * kFloorHeight;
        return h;
    }
};

// The cleaned-up copy of the component's fields. The layout helpers take this and not the
// component, so they can count on at least one block per axis, positive sizes and minH <= maxH.
struct Params {
    int bx, bz;
    float block, street, minH, maxH;
    bool sidewalk;
    uint32_t seed;
};

Params Sanitized(const CityGenerator& g) {
    Params p;
    p.bx = std::clamp(g.blocksX, 1, kMaxBlocks);
    p.bz = std::clamp(g.blocksZ, 1, kMaxBlocks);
    p.block = std::max(8.0f, g.blockSize);
    p.street = std::max(4.0f, g.streetWidth);
    // The two heights may be given in either order: 50 and 20 give a range of 20 to 50. The lower
    // bound of one storey keeps the floor counts at 1 or more.
    p.minH = std::max(kFloorHeight, std::min(g.minHeight, g.maxHeight));
    p.maxH = std::max(p.minH, std::max(g.minHeight, g.maxHeight));
    p.sidewalk = g.sidewalk;
    p.seed = uint32_t(g.seed);
    return p;
}

float Curb(const Params& p) {
    return p.sidewalk ? kCurbHeight : 0;
}
// Gap between the block's edge and its building lots, wider when a sidewalk has to fit in it.
float Inset(const Params& p) {
    return p.sidewalk ? 3.0f : 1.0f;
}
float Pitch(const Params& p) {
    return p.block + p.street;
}
// Streets run along both outer edges, so there is one more street than blocks: 2 blocks of 40 with
// streets of 12 give 80 + 36 = 116.
float Extent(int blocks, const Params& p) {
    return float(blocks) * p.block + float(blocks + 1) * p.street;
}

Vector3 LocalBlockCenter(const Params& p, int ix, int iz) {
    // The city is centred on the object's origin. With 2 blocks of 40 and streets of 12 the west
    // edge is at -58, so the block centres fall at -58 + 12 + 20 = -26 and at +26.
    const float x0 = -Extent(p.bx, p) / 2, z0 = -Extent(p.bz, p) / 2;
    return {x0 + p.street + p.block / 2 + float(ix) * Pitch(p), 0,
            z0 + p.street + p.block / 2 + float(iz) * Pitch(p)};
}

// Gives a separate random sequence per block and purpose, so extra draws for props cannot shift
// the buildings. The city seed fills the top 32 bits, the block index takes bits 8 to 19 (at most
// 64 * 64 - 1 = 4095) and the stream the low 8, so streams must stay below 256. The index uses a
// fixed stride, so a block keeps its seed when the city gets wider.
uint64_t BlockSeed(const Params& p, int ix, int iz, uint64_t stream) {
    return (uint64_t(p.seed) << 32) ^ (uint64_t(iz * kMaxBlocks + ix) << 8) ^ stream;
}

// Lays out the lots block by block, ix fastest within iz, and within a block lx fastest within lz.
// BuildBlocks finds a block's buildings by that order. The draws of one block come from a single
// sequence, so adding, removing or reordering one changes what follows it in that block.
std::vector<BuildingPlan> PlanBuildings(const Params& p) {
    std::vector<BuildingPlan> out;
    // Blocks of 24 or more are split into 2 by 2 lots. BuildBlocks and buildingCount repeat this
    // rule and must be changed together with it.
    const int lots = p.block >= 24 ? 2 : 1;
    const float usable = p.block - 2 * Inset(p);
    const float lot = usable / float(lots);
    const float maxFloors = std::max(1.0f, std::floor(p.maxH / kFloorHeight));
    // Capped by maxFloors because rounding can cross the two over, and std::clamp needs low <=
    // high. Heights of 8 to 10 give a maximum of 2 floors but a minimum of 3, which becomes 2.
    const float minFloors = std::min(maxFloors, std::max(1.0f, std::ceil(p.minH / kFloorHeight)));
    const float halfDiag = glm::length(Vector2(Extent(p.bx, p), Extent(p.bz, p))) / 2;
    for (int iz = 0; iz < p.bz; ++iz)
        for (int ix = 0; ix < p.bx; ++ix) {
            gen::Rng rng(BlockSeed(p, ix, iz, 1));
            const Vector3 bc = LocalBlockCenter(p, ix, iz);
            // Taller towards the middle of town.
            const float central = 1 - std::min(1.0f, glm::length(Vector2(bc.x, bc.z)) / halfDiag);
            for (int lz = 0; lz < lots; ++lz)
                for (int lx = 0; lx < lots; ++lx) {
                    BuildingPlan b;
                    // The minimum of 4 can be wider than the lot. A block of 8 with a sidewalk has
                    // a lot of 2, so the building is 4 wide and the shift below is at most 0.8,
                    // which keeps its side within 2.8 of the centre, inside the block's half width
                    // of 4.
                    const float w = std::max(4.0f, lot * rng.Range(0.72f, 0.92f));
                    const float d = std::max(4.0f, lot * rng.Range(0.72f, 0.92f));
                    const float lotX = bc.x - usable / 2 + lot * (float(lx) + 0.5f);
                    const float lotZ = bc.z - usable / 2 + lot * (float(lz) + 0.5f);
                    // Moves the building by up to 0.4 of the spare width either way, where 0.5
                    // would touch the lot's edge: a lot of 20 with a 16 wide building shifts by at
                    // most 1.6 and keeps a gap of 0.4. The height is the sidewalk's top.
                    b.center = {lotX + (lot - w) * 0.4f * rng.Range(-1.0f, 1.0f), Curb(p),
                                lotZ + (lot - d) * 0.4f * rng.Range(-1.0f, 1.0f)};
                    // The power of 1.4 favours low values, so tall buildings are rarer. A draw of
                    // 0.5 gives about 0.1 + 0.6 * 0.38 = 0.33 far from the centre, and 0.78 at the
                    // very centre, where the last term adds its full 0.45. The sum can pass 1
                    // there, hence the clamp.
                    const float r = rng.Value();
                    const float t = std::clamp(
                        0.1f + 0.6f * std::pow(r, 1.4f) + 0.45f * central * central, 0.0f, 1.0f);
                    const float h = p.minH + (p.maxH - p.minH) * t;
                    // Rounds to whole storeys within the limits. An odd count of 5 or more then
                    // goes up by one if the maximum allows it: 7 becomes 8, but stays 7 when 7 is
                    // the maximum.
                    int floors =
                        int(std::clamp(std::round(h / kFloorHeight), minFloors, maxFloors));
                    // Even floor counts from four up: fewer distinct tilings, fewer batches.
                    if (floors >= 4 && floors % 2 && float(floors + 1) <= maxFloors) ++floors;
                    TierPlan base;
                    base.width = w;
                    base.depth = d;
                    base.texture = rng.Chance(0.5f) ? 1 : 0;
                    base.color = rng.Range(0, int(std::size(kWallColors)));
                    // The chance is drawn only for buildings of 8 floors or more, while the one
                    // for glass is drawn for all of them, even where an unstacked building makes
                    // no use of it.
                    const bool stacked = floors >= 8 && rng.Chance(0.6f);
                    const bool glassTop = rng.Chance(0.35f);
                    if (stacked) {
                        // Rounding before doubling keeps the base even, so an even total leaves an
                        // even top as well. With 10 floors the draw rounds to 2 or 3, giving a
                        // base of 4 or 6 and a top of 6 or 4.
                        base.floors =
                            2 * std::max(1, int(std::round(float(floors) * rng.Range(0.2f, 0.3f))));
                        // Copied after the base is complete, so the top keeps its texture and
                        // colour unless it turns to glass.
                        TierPlan top = base;
                        top.floors = std::max(1, floors - base.floors);
                        const float shrink = rng.Range(0.6f, 0.8f);
                        top.width = w * shrink;
                        top.depth = d * shrink;
                        if (glassTop) {
                            top.rounded = true;
                            // A new colour has to be drawn: the copied one indexes the wall list,
                            // which is longer than the glass list.
                            top.color = rng.Range(0, int(std::size(kGlassColors)));
                        }
                        b.tiers = {base, top};
                    } else {
                        base.floors = floors;
                        b.tiers = {base};
                    }
                    // Gives 0 to 2 units, the upper bound being excluded. The number may be above
                    // zero on a glass top too, where BuildBuilding leaves the units out.
                    b.roofUnits = rng.Range(0, 3);
                    b.waterTank = !b.tiers.back().rounded && rng.Chance(0.35f);
                    b.antenna = floors >= 13 && rng.Chance(0.6f);
                    out.push_back(std::move(b));
                }
        }
    return out;
}

// Materials of one build, by (texture, colour, floors): batches depend only on the mesh,
// texture and tiling, so the colours cost nothing extra.
class CityMaterials {
public:
    MaterialPtr Wall(const TierPlan& t) {
        // Glass has no texture and so no tiling; leaving its floor count out of the key lets
        // towers of different heights share a material. The 2 keeps glass colours apart from wall
        // colours with the same index.
        auto key = std::make_tuple(t.rounded ? 2 : t.texture, t.color, t.rounded ? 0 : t.floors);
        auto it = m_walls.find(key);
        if (it != m_walls.end()) return it->second;
        MaterialPtr m;
        if (t.rounded) {
            m = Material::Create(gen::Hex(kGlassColors[t.color]));
            m->name = "CityGlass";
        } else {
            m = Material::Create(gen::Hex(kWallColors[t.color]));
            m->name = t.texture ? "CityWallGrid" : "CityWallRibbon";
            m->textures.push_back(t.texture ? GridWindows() : RibbonWindows());
            // WallMesh runs v from 0 to 1 up the wall, so repeating by the floor count gives one
            // band or window row per storey. Ribbon stripes look the same all along the wall and
            // need no repeat across.
            m->tiling = {t.texture ? kWindowsAcross : 1.0f, float(t.floors)};
        }
        m_walls[key] = m;
        return m;
    }
    // Cached by name alone: a second call with the same name returns the first material and
    // ignores the colour, so a name must stand for one colour.
    MaterialPtr Plain(const char* name, const char* color) {
        auto it = m_plain.find(name);
        if (it != m_plain.end()) return it->second;
        MaterialPtr m = Material::Create(gen::Hex(color));
        m->name = name;
        m_plain[name] = m;
        return m;
    }

private:
    std::map<std::tuple<int, int, int>, MaterialPtr> m_walls;
    std::map<std::string, MaterialPtr> m_plain;
};

void AddCollider(GameObject* g) {
    gen::AddBoxCollider(g);
}

// --- the build, step by step; each step adds its children under the generated root in turn --

// What the steps of one build share.
struct CityBuild {
    Params p;
    // Must be set before the first step runs, since the steps parent their objects to it.
    Transform* root = nullptr;  // the generated child
    bool colliders = true;
    bool props = true;
    CityMaterials mats;
};

// Valid for i from 0 to blocks, both outer streets included. For 2 blocks of 40 and streets of 12
// the centres are -52, 0 and 52.
float LocalStreetCenter(int blocks, int i, const Params& p) {
    return -Extent(blocks, p) / 2 + p.street / 2 + float(i) * Pitch(p);
}

// A box (not a plane) so bodies resting on it stay put; the streets are its top. Around it a
// sand-coloured apron that the fog swallows, so the city has an edge, and invisible walls at
// the apron's outer edge.
void BuildGround(CityBuild& b) {
    const Params& p = b.p;
    const float w = Extent(p.bx, p), d = Extent(p.bz, p);
    auto asphalt = Material::Create(Color{1, 1, 1, 1});
    asphalt->name = "CityAsphalt";
    asphalt->textures.push_back(AsphaltTexture());
    // One repeat per 8 units on both axes, so the grain keeps its size whatever the city's
    // dimensions.
    asphalt->tiling = {w / 8, d / 8};
    GameObject* ground =
        gen::MeshPart(b.root, "Ground", UnitBox(), asphalt, {0, -0.5f, 0}, Vector3(0), {w, 1, d});
    if (b.colliders) AddCollider(ground);
    ground->GetComponent<MeshRenderer>()->castShadows = false;
    const MaterialPtr sand = b.mats.Plain("CityOutskirts", "#cfc3a6");
    // The two side strips run the full depth including the corners, and the front and back ones
    // are only as wide as the city. The four therefore meet without overlapping, which would make
    // their tops flicker.
    const float ax = w / 2 + kApron / 2, az = d / 2 + kApron / 2;
    const struct {
        Vector3 at, size;
    } aprons[] = {{{-ax, -0.5f, 0}, {kApron, 1, d + 2 * kApron}},
                  {{ax, -0.5f, 0}, {kApron, 1, d + 2 * kApron}},
                  {{0, -0.5f, -az}, {w, 1, kApron}},
                  {{0, -0.5f, az}, {w, 1, kApron}}};
    for (const auto& a : aprons) {
        GameObject* g =
            gen::MeshPart(b.root, "Outskirts", UnitBox(), sand, a.at, Vector3(0), a.size);
        g->GetComponent<MeshRenderer>()->castShadows = false;
        if (b.colliders) AddCollider(g);
    }
    // The boundary walls consist of colliders only, so without colliders there is nothing left to
    // make.
    if (!b.colliders) return;
    // Nothing walks or drives off the world: tall enough that a jump cannot clear them; a flyer
    // above them sees only fog.
    const float ex = w / 2 + kApron, ez = d / 2 + kApron;
    // The walls are centred half a thickness beyond the apron, so their inner faces lie on its
    // edge: with a width of 116 that is 58 + 60 = 118, and the wall spans 118 to 120. Two of them
    // are longer by a thickness at both ends to close the corners.
    const float h = kBoundaryHeight, t = 2.0f;
    const struct {
        Vector3 at, size;
    } walls[] = {{{-ex - t / 2, h / 2, 0}, {t, h, 2 * ez + 2 * t}},
                 {{ex + t / 2, h / 2, 0}, {t, h, 2 * ez + 2 * t}},
                 {{0, h / 2, -ez - t / 2}, {2 * ex, h, t}},
                 {{0, h / 2, ez + t / 2}, {2 * ex, h, t}}};
    for (const auto& wall : walls) {
        // A part without a mesh has no shape to take a size from, so the collider's size is passed
        // in.
        GameObject* g = gen::Part(b.root, "Boundary", wall.at);
        gen::AddBoxCollider(g, wall.size);
    }
}

// Lane stripes of every street segment between crossings and zebra crossings at both ends,
// merged into one mesh.
void BuildLaneStripes(CityBuild& b) {
    const Params& p = b.p;
    auto stripes = std::make_shared<Mesh>();
    stripes->name = "CityLaneStripes";
    const MeshPtr dash = Primitives::Box({0.25f, 0.04f, 3.0f});
    const MeshPtr bar = Primitives::Box({0.6f, 0.04f, 3.2f});
    // Paints one stretch of street from kerb line to kerb line of the neighbouring crossings. The
    // pieces are modelled lengthwise along z, and the yaw turns z onto the street's direction.
    auto segment = [&](Vector3 from, Vector3 to) {
        const Vector3 dir = glm::normalize(to - from);
        const float len = glm::length(to - from);
        const float yaw = std::atan2(dir.x, dir.z);
        auto put = [&](const Mesh& piece, Vector3 at) {
            stripes->Append(piece,
                            glm::rotate(glm::translate(Matrix4(1.0f), at), yaw, Vector3(0, 1, 0)));
        };
        // Dashes are 3 long with gaps of 3, and stay clear of the zebra crossings. A stretch of 40
        // gets five, starting at 6.5, 12.5, 18.5, 24.5 and 30.5; the next would end at 39.5, past
        // the limit of 36.
        for (float s = 6.5f; s + 3 < len - 4; s += 6) put(*dash, from + dir * (s + 1.5f));
        // Points across the street. The zebra bars are laid out along it, 1.4 apart and at least
        // 1.5 from the street's edges by their centres: a street of 12 gets seven, from -4.5 to
        // 3.9. They are 3.2 long and centred 2 from the end, so they cover 0.4 to 3.6.
        const Vector3 side(dir.z, 0, -dir.x);
        for (float end : {2.0f, len - 2.0f})
            for (float k = -p.street / 2 + 1.5f; k <= p.street / 2 - 1.5f; k += 1.4f)
                put(*bar, from + dir * end + side * k);
    };
    // Half the pieces' thickness of 0.04, so they rest on the asphalt at y = 0 and their tops lie
    // just above it instead of in the same plane.
    const float yTop = 0.02f;
    // There is one more street than blocks on an axis, but a street is painted block by block,
    // which leaves the squares where streets cross bare.
    for (int i = 0; i <= p.bx; ++i)
        for (int iz = 0; iz < p.bz; ++iz) {
            const Vector3 bc = LocalBlockCenter(p, 0, iz);
            const float x = LocalStreetCenter(p.bx, i, p);
            segment({x, yTop, bc.z - p.block / 2}, {x, yTop, bc.z + p.block / 2});
        }
    for (int i = 0; i <= p.bz; ++i)
        for (int ix = 0; ix < p.bx; ++ix) {
            const Vector3 bc = LocalBlockCenter(p, ix, 0);
            const float z = LocalStreetCenter(p.bz, i, p);
            segment({bc.x - p.block / 2, yTop, z}, {bc.x + p.block / 2, yTop, z});
        }
    stripes->MarkChanged();
    GameObject* s = gen::MeshPart(b.root, "LaneStripes", stripes,
                                  b.mats.Plain("CityLaneStripe", "#ece6d6"), Vector3(0));
    s->GetComponent<MeshRenderer>()->castShadows = false;
}

// Materials every block uses, made once per build.
struct BlockMaterials {
    MaterialPtr pavement, roof, prop;
};

BlockMaterials MakeBlockMaterials(CityBuild& b) {
    BlockMaterials m;
    m.pavement = Material::Create(Color{1, 1, 1, 1});
    m.pavement->name = "CityPavement";
    m.pavement->textures.push_back(PavementTexture());
    m.pavement->tiling = {b.p.block / 3, b.p.block / 3};
    m.roof = b.mats.Plain("CityRoof", "#857e76");
    // White, because the merged prop meshes bring their colours in their vertices; one material
    // then serves all the prop kinds.
    m.prop = b.mats.Plain("CityProp", "#ffffff");
    return m;
}

// One building of a block: its tiers of walls with a roof slab on each, then roof details on
// the top tier, kept inside its outline (placed by `roofSeed`).
void BuildBuilding(CityBuild& b, Transform* block, const Vector3& blockCenter,
                   const BuildingPlan& plan, uint64_t roofSeed, const BlockMaterials& m) {
    // The plan's centre is relative to the city and the parent is the block, so the block's centre
    // is taken off. That centre has y = 0, so the sidewalk height in the plan stays.
    GameObject* building = gen::Part(block, "Building", plan.center - blockCenter);
    Transform* bld = building->transform();
    // Height of the next tier's foot. Roof slabs are not added to it, so an upper tier starts at
    // the top of the walls below and the slab there surrounds its foot.
    float y = 0;
    for (size_t ti = 0; ti < plan.tiers.size(); ++ti) {
        const TierPlan& tier = plan.tiers[ti];
        const float th = float(tier.floors) * kFloorHeight;
        GameObject* walls =
            gen::MeshPart(bld, ti == 0 ? "Base" : "Tier" + std::to_string(ti),
                          tier.rounded ? UnitRoundedBox() : WallMesh(), b.mats.Wall(tier),
                          {0, y + th / 2, 0}, Vector3(0), {tier.width, th, tier.depth});
        if (b.colliders) AddCollider(walls);
        y += th;
        if (!tier.rounded)
            gen::MeshPart(bld, "Roof", UnitBox(), m.roof, {0, y + 0.25f, 0}, Vector3(0),
                          {tier.width + 0.5f, 0.5f, tier.depth + 0.5f});
    }
    gen::Rng rr(roofSeed);
    const TierPlan& top = plan.tiers.back();
    // Details stand on the slab's top, which is 0.5 above the walls; a rounded tier has no slab.
    const float roofY = y + (top.rounded ? 0 : 0.5f);
    // Picks a spot at least margin from the edges of the top tier. If the roof is too narrow for
    // that, the range shrinks to zero and the detail lands in the middle: a 2.4 wide top has a
    // half width of 1.2, less than the 1.5 a roof unit asks for.
    auto onRoof = [&](float margin) {
        return Vector3(rr.Range(-1.0f, 1.0f) * std::max(0.0f, top.width / 2 - margin), roofY,
                       rr.Range(-1.0f, 1.0f) * std::max(0.0f, top.depth / 2 - margin));
    };
    for (int u = 0; u < plan.roofUnits && !top.rounded; ++u)
        gen::MeshPart(bld, "RoofUnit", AirConditionerMesh(), m.prop, onRoof(1.5f),
                      {0, float(rr.Range(0, 4)) * 90, 0});
    if (plan.waterTank) gen::MeshPart(bld, "WaterTank", WaterTankMesh(), m.prop, onRoof(1.8f));
    if (plan.antenna) gen::MeshPart(bld, "Antenna", AntennaMesh(), m.prop, {0, roofY, 0});
}

// Along the four kerbs of a block, facing the street: lamps and trees in turn, a bench now and
// then. Spots stop short of the corners so crossings stay clear.
void BuildStreetProps(CityBuild& b, Transform* block, int ix, int iz, const BlockMaterials& m) {
    const Params& p = b.p;
    const float curb = Curb(p);
    gen::Rng pr(BlockSeed(p, ix, iz, 7));
    // Distance from the block's centre to the line of props, just inside the kerb.
    const float edge = p.block / 2 - (p.sidewalk ? 0.9f : 0.6f);
    // Roughly one spot per 9 units after keeping 3 free at both corners, and at least one on small
    // blocks. A block of 40 gets int(34 / 9) = 3.
    const int spots = std::max(1, int((p.block - 6) / 9));
    for (int side = 0; side < 4; ++side) {
        const float yaw = float(side) * 90;  // 0: +z side
        // Unit vector from the block towards the street: +z for side 0, +x for side 1, then -z and
        // -x. It matches the yaw, so a prop's local +z faces the street.
        const Vector3 out(std::sin(yaw * math::kDeg2Rad), 0, std::cos(yaw * math::kDeg2Rad));
        const Vector3 along(out.z, 0, -out.x);
        for (int s = 0; s < spots; ++s) {
            // Centres the spots in equal shares of the side, from -0.5 to 0.5. Three spots give
            // -1/3, 0 and 1/3, which on a block of 40 is about 11.3 either side of the middle.
            const float t = (float(s) + 0.5f) / float(spots) - 0.5f;
            const Vector3 at = out * edge + along * (t * (p.block - 6)) + Vector3(0, curb, 0);
            if ((s + side) % 2 == 0) {
                // With the sidewalk's setback of 0.9, the lamp head 1.2 along the arm hangs just
                // over the street. Only the pole is given a collider.
                GameObject* lamp =
                    gen::MeshPart(block, "Lamp", LampMesh(), m.prop, at, {0, yaw, 0});
                if (b.colliders) gen::AddBoxCollider(lamp, {0.3f, 5.6f, 0.3f}, {0, 2.8f, 0});
            } else {
                // Set further in from the kerb than the lamps. The collider covers the trunk
                // alone, so the crown does not block anything.
                GameObject* tree = gen::MeshPart(block, "Tree", TreeMesh(), m.prop, at - out * 0.4f,
                                                 {0, pr.Range(0.0f, 360.0f), 0});
                if (b.colliders) gen::AddBoxCollider(tree, {0.4f, 2.2f, 0.4f}, {0, 1.1f, 0});
            }
            if (p.sidewalk && pr.Chance(0.25f))
                gen::MeshPart(block, "Bench", BenchMesh(), m.prop, at - out * 1.4f + along * 2.5f,
                              {0, yaw, 0});
        }
    }
}

// Every block in turn: its sidewalk slab, its buildings (as planned), its street props.
void BuildBlocks(CityBuild& b) {
    const Params& p = b.p;
    // Planned once for the whole city and then indexed, so the buildings are the ones Buildings
    // reports for the same fields.
    const std::vector<BuildingPlan> plans = PlanBuildings(p);
    const int lots = p.block >= 24 ? 2 : 1;
    const size_t perBlock = size_t(lots * lots);
    const BlockMaterials m = MakeBlockMaterials(b);
    for (int iz = 0; iz < p.bz; ++iz)
        for (int ix = 0; ix < p.bx; ++ix) {
            const Vector3 bc = LocalBlockCenter(p, ix, iz);
            GameObject* block =
                gen::Part(b.root, "Block_" + std::to_string(ix) + "_" + std::to_string(iz), bc);
            Transform* bt = block->transform();
            if (p.sidewalk) {
                const float curb = Curb(p);
                // As thick as the kerb is high and centred at half that, so it rests on the street
                // level and its top is the height at which buildings and props are placed.
                GameObject* slab =
                    gen::MeshPart(bt, "Sidewalk", UnitBox(), m.pavement, {0, curb / 2, 0},
                                  Vector3(0), {p.block, curb, p.block});
                slab->GetComponent<MeshRenderer>()->castShadows = false;
                if (b.colliders) AddCollider(slab);
            }
            // Has to follow the order in which PlanBuildings adds buildings. With 3 blocks across
            // and 4 lots each, block (1, 2) starts at (2 * 3 + 1) * 4 = 28 and uses plans 28 to
            // 31.
            const size_t first = size_t(iz * p.bx + ix) * perBlock;
            for (size_t k = 0; k < perBlock; ++k)
                BuildBuilding(b, bt, bc, plans[first + k], BlockSeed(p, ix, iz, 100 + k), m);
            if (b.props) BuildStreetProps(b, bt, ix, iz, m);
        }
}

}  // namespace

void CityGenerator::Reflect(TypeInfo& t) {
    t.Field("blocksX", &CityGenerator::blocksX);
    t.Field("blocksZ", &CityGenerator::blocksZ);
    t.Field("blockSize", &CityGenerator::blockSize);
    t.Field("streetWidth", &CityGenerator::streetWidth);
    t.Field("minHeight", &CityGenerator::minHeight);
    t.Field("maxHeight", &CityGenerator::maxHeight);
    t.Field("seed", &CityGenerator::seed);
    t.Field("sidewalk", &CityGenerator::sidewalk);
    t.Field("props", &CityGenerator::props);
    t.Field("colliders", &CityGenerator::colliders);
    t.Field("layer", &CityGenerator::layer);
    t.Method("Regenerate", &CityGenerator::Regenerate);
}

void CityGenerator::Awake() {
    Generate();
}

// Does nothing if the object already carries generated content, so waking up does not build a
// second city over the first.
void CityGenerator::Generate() {
    if (gen::GeneratedMarker(*gameObject())) return;
    Build();
}

// Changed fields reach the built objects only through here; the layout queries read the fields
// directly and follow a change at once.
void CityGenerator::Regenerate() {
    gen::DiscardMarker(*gameObject());
    Build();
}

Vector3 CityGenerator::ToWorld(const Vector3& local) const {
    return transform()->TransformPoint(local);
}

// Measured in the object's local space, outer streets included, aprons and the transform's scale
// not.
float CityGenerator::sizeX() const {
    return Extent(Sanitized(*this).bx, Sanitized(*this));
}
float CityGenerator::sizeZ() const {
    return Extent(Sanitized(*this).bz, Sanitized(*this));
}

// A local coordinate, unlike BlockCenter, which returns a world position. The index is not
// clamped; 0 to the sanitized block count are real streets.
float CityGenerator::streetCenterX(int i) const {
    const Params p = Sanitized(*this);
    return LocalStreetCenter(p.bx, i, p);
}

float CityGenerator::streetCenterZ(int i) const {
    const Params p = Sanitized(*this);
    return LocalStreetCenter(p.bz, i, p);
}

// Indices outside the grid are moved to the nearest block. The point is at street level, not on
// top of the sidewalk.
Vector3 CityGenerator::BlockCenter(int ix, int iz) const {
    const Params p = Sanitized(*this);
    return ToWorld(LocalBlockCenter(p, std::clamp(ix, 0, p.bx - 1), std::clamp(iz, 0, p.bz - 1)));
}

std::vector<Vector3> CityGenerator::StreetPoints(int count, uint32_t pointSeed) const {
    const Params p = Sanitized(*this);
    std::vector<Vector3> out;
    // Seeded by the caller's number alone, so drawing points never disturbs the city, and the same
    // seed and fields give the same points again.
    gen::Rng rng((uint64_t(pointSeed) << 20) ^ 0x5eed);
    for (int n = 0; n < count; ++n) {
        // Half the time on a street running along Z, half along X; anywhere along its centre
        // line (crossings included), never past the outermost crossings.
        const bool alongZ = rng.Chance(0.5f);
        // One more line than blocks, and the upper bound is excluded, so both outer streets can be
        // chosen.
        const int line = rng.Range(0, (alongZ ? p.bx : p.bz) + 1);
        // Distance between the centres of the two outermost crossings: 116 - 12 = 104 gives -52 to
        // 52, the same as the outer street centres.
        const float span = alongZ ? Extent(p.bz, p) - p.street : Extent(p.bx, p) - p.street;
        const float along = rng.Range(-span / 2, span / 2);
        const Vector3 local = alongZ ? Vector3(streetCenterX(line), 0, along)
                                     : Vector3(along, 0, streetCenterZ(line));
        out.push_back(ToWorld(local));
    }
    return out;
}

bool CityGenerator::IsOnStreet(const Vector3& world) const {
    const Params p = Sanitized(*this);
    const Vector3 local = transform()->InverseTransformPoint(world);
    // Measured from the city's edge, the pattern of one street followed by one block repeats every
    // pitch, so the remainder tells which of the two holds the point. With blocks of 40 and
    // streets of 12, v = 0 gives 58 and a remainder of 6, a street; v = -26 gives 32, a block. The
    // range test must come first, because a negative value would leave a negative remainder and
    // count as street.
    auto onStreet = [&](float v, int blocks) {
        const float rel = v + Extent(blocks, p) / 2;
        if (rel < 0 || rel > Extent(blocks, p)) return false;
        const float m = std::fmod(rel, Pitch(p));
        return m <= p.street;
    };
    // One axis is enough, since a street along z is a band in x and the other way round. Height is
    // ignored.
    return onStreet(local.x, p.bx) || onStreet(local.z, p.bz);
}

// Replans from the fields, so it also works before anything is built. The position is the middle
// of the building's foot, not of its volume.
std::vector<CityGenerator::Footprint> CityGenerator::Buildings() const {
    std::vector<Footprint> out;
    for (const BuildingPlan& b : PlanBuildings(Sanitized(*this))) {
        const Vector3 s = transform()->lossyScale();
        // The size takes the base tier's width and depth, the widest part of the walls, with the
        // height of all tiers. It is scaled but not rotated, so it runs along the city's own axes.
        out.push_back({ToWorld(b.center),
                       Vector3(b.tiers[0].width * s.x, b.height() * s.y, b.tiers[0].depth * s.z)});
    }
    return out;
}

// Worked out without planning, which holds because PlanBuildings puts exactly one building on each
// lot.
int CityGenerator::buildingCount() const {
    const Params p = Sanitized(*this);
    const int lots = p.block >= 24 ? 2 : 1;
    return p.bx * p.bz * lots * lots;
}

// Adds a new generated child without looking for an old one; Generate and Regenerate deal with
// that first.
void CityGenerator::Build() {
    CityBuild build;
    build.p = Sanitized(*this);
    const Params& p = build.p;
    // Reports changes to block counts, block size and street width. Heights that were swapped or
    // raised to one storey are adjusted without a message.
    if (p.bx != blocksX || p.bz != blocksZ || p.block != blockSize || p.street != streetWidth)
        Log::Warning("CityGenerator '", gameObject()->name, "': blocks ", blocksX, "x", blocksZ,
                     " size ", blockSize, " street ", streetWidth, " adjusted to ", p.bx, "x", p.bz,
                     " size ", p.block, " street ", p.street);
    // The component's layer is borrowed only while the root is created. The later steps create
    // their parts below that root, so the owner can have its own layer back before they run.
    const int savedLayer = gameObject()->layer;
    gameObject()->layer = layer;  // parts take their parent's layer
    build.root = gen::Part(transform(), gen::kGeneratedName, Vector3(0))->transform();
    gameObject()->layer = savedLayer;
    build.colliders = colliders;
    build.props = props;
    BuildGround(build);
    BuildLaneStripes(build);
    BuildBlocks(build);
}

}  // namespace tf
