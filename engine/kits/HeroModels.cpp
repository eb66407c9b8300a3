/*
 * Builds robot, vehicle and animal models out of scaled primitive meshes and switches their paint
 * between looks. Awake calls Generate, which builds once per object through the form's BuildParts;
 * that lists joints and pieces, and BuildFrom turns them into child objects. Materials come from
 * MaterialLibrary by name, so models with the same prefix and form share body and accent paint.
 * SetLook therefore changes the texture index on shared materials, and every model using them
 * changes together.
 */
#include "engine/kits/HeroModels.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/kits/GeneratedParts.h"
#include "engine/kits/MaterialLibrary.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/scene/TypeInfo.h"

namespace tf {
namespace {

// The order is the index into the mesh array in UnitMesh, so a new shape needs its mesh at the
// same position there, and a case in UnitScale if the default does not suit it.
enum class Shape { Box, Rounded, Cylinder, Cone, Sphere };
// Used as an index into the vector from Paints(); a new paint must be added at the same position
// in both.
enum class Paint { Body, Accent, Dark, Glow, Glass };

// Unit meshes scaled per piece: every piece of every model shares one of five meshes, so the
// renderer draws all heroes and enemies made from these in a few batches per paint.
MeshPtr UnitMesh(Shape shape) {
    // Built on the first call and kept for the whole run. The round shapes have radius 0.5, so
    // their width is 1 and a scale equals a diameter.
    static const MeshPtr meshes[] = {Primitives::Box(Vector3(1)),
                                     Primitives::RoundedBox(Vector3(1), 0.16f, 1),
                                     Primitives::Cylinder(0.5f, 1, 10),
                                     Primitives::Cone(0.5f, 1, 8), Primitives::Sphere(0.5f, 8, 5)};
    return meshes[int(shape)];
}

// Box extents as given; cylinder / cone / sphere sizes are (radius, height).
Vector3 UnitScale(Shape shape, const Vector3& size) {
    switch (shape) {
        case Shape::Box:
        case Shape::Rounded:
            return size;
        case Shape::Sphere:
            // A sphere takes its radius for all three axes and ignores the height.
            return Vector3(size.x * 2);
        default:
            // The radius is doubled because the unit mesh is one unit wide: the robot's gun,
            // (0.05, 0.5), gets scale (0.1, 0.5, 0.1). The third number is not read.
            return Vector3(size.x * 2, size.y, size.x * 2);
    }
}

// A visible piece of a part: its mesh sits at `pos` / `euler` in the part's space.
struct Piece {
    // A plain pointer that is not owned; the tables below pass string literals.
    const char* name;
    Shape shape;
    Vector3 size;  // box extents; cylinder / cone / sphere: (radius, height, -)
    Vector3 pos;
    Paint paint;
    // Last and defaulted to zero, so pieces without a rotation can leave it out of their
    // initializer.
    Vector3 euler{0, 0, 0};
};

// Writes a colour as "#rrggbb" for texture descriptors, the reverse of gen::Hex. Channels are
// clamped to 0..1 and rounded by adding one half: 0.5 becomes 128, written "80". Alpha is dropped.
std::string Hex(const Color& c) {
    auto byte = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

Color Scaled(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A descriptor that fails to parse is logged and replaced by white, so the look keeps its slot and
// later looks keep their index.
TexturePtr Make(const std::string& descriptor) {
    std::string error;
    TexturePtr t = ProceduralTexture::FromText(descriptor, &error);
    if (!t) {
        Log::Error("HeroModel: bad texture descriptor '", descriptor, "': ", error);
        t = Texture::White();
    }
    return t;
}

// Panel lines: the colour with slightly darker bands.
std::string Panels(const Color& c) {
    // For white, the second band is 0.86 * 255 = 219.3, rounded to 219, so the pair is #ffffff and
    // #dbdbdb.
    return "stripes size=64 count=6 a=" + Hex(c) + " b=" + Hex(Scaled(c, 0.86f));
}

// The position in this list is the look index. Look 0 uses the model's own primary colour and the
// other three are fixed. AccentLooks must keep the same length and order, because SetLook applies
// one index to both, and kLookCount has to agree with them.
std::vector<TexturePtr> BodyLooks(const Color& primary) {
    return {Make(Panels(primary)), Make(Panels(gen::Hex("#b8262b"))),
            Make("camo size=64 a=#56683a b=#7d8c4e c=#2e3922 scale=10 seed=7"),
            Make(Panels(gen::Hex("#d8a93a")))};
}

std::vector<TexturePtr> AccentLooks(const Color& accent) {
    return {Make("solid size=4 a=" + Hex(accent)),
            Make("stripes size=32 count=4 a=#1e1e22 b=#2c2c31"),
            Make("camo size=64 a=#3c4630 b=#8c7f52 c=#23291c scale=8 seed=3"),
            Make("stripes size=32 count=4 a=#f2efe6 b=#e4e0d4")};
}

// An empty path means the model itself. A path that is not found also gives the root, so a
// misspelt joint name puts its pieces at the model's origin without an error.
Transform* Path(Transform* root, const char* path) {
    if (!path || !*path) return root;
    Transform* t = root->Find(path);
    return t ? t : root;
}

}  // namespace

// --- common ----------------------------------------------------------------------------------

template <class T>
void HeroModel::ReflectCommon(TypeInfo& t) {
    // Members are named through the concrete class T, so this one list serves all three forms; a
    // field added here reaches each of them.
    t.Field("look", &T::look);
    t.Field("primary", &T::primary);
    t.Field("accent", &T::accent);
    t.Field("materialPrefix", &T::materialPrefix);
    // Data uses the name SetLook, but the function bound to it is ApplyLook.
    t.Method("SetLook", &T::ApplyLook);
}

void RobotModel::Reflect(TypeInfo& t) {
    ReflectCommon<RobotModel>(t);
}
void VehicleModel::Reflect(TypeInfo& t) {
    ReflectCommon<VehicleModel>(t);
}
void AnimalModel::Reflect(TypeInfo& t) {
    ReflectCommon<AnimalModel>(t);
}

// SetLook runs even when Generate finds a marker and stops, so a copied model still applies its
// own look value. As the paint is shared, the last model to wake decides the look for its prefix
// and form.
void HeroModel::Awake() {
    Generate();
    SetLook(look);
}

// The marker is an empty child beside the parts, not their parent. Destroying it permits another
// build but leaves the existing parts in place.
void HeroModel::Generate() {
    if (gen::GeneratedMarker(*gameObject())) return;
    gen::Part(transform(), gen::kGeneratedName, Vector3(0));
    BuildParts();
}

// Callers use the positions: 0 is body, 1 is accent. With prefix "Red" and a form named "Cat" the
// names are "RedCatBody" and "RedCatAccent".
std::vector<std::string> HeroModel::MaterialNames() const {
    const std::string base = materialPrefix + formName();
    return {base + "Body", base + "Accent"};
}

std::vector<MaterialPtr> HeroModel::Paints() const {
    return {Body(), Accent(), Dark(), Glow(), Glass()};  // the order of enum Paint
}

// The material holds the textures of every look from the start, so changing looks only moves an
// index. The primary colour is read when the material is built, and models that find it already in
// the library share that colour.
MaterialPtr HeroModel::Body() const {
    return MaterialLibrary::GetOrCreate(MaterialNames()[0], [this] {
        auto m = Material::Create({1, 1, 1, 1});
        m->textures = BodyLooks(primary);
        return m;
    });
}

MaterialPtr HeroModel::Accent() const {
    return MaterialLibrary::GetOrCreate(MaterialNames()[1], [this] {
        auto m = Material::Create({1, 1, 1, 1});
        m->textures = AccentLooks(accent);
        return m;
    });
}

// Named by prefix alone, unlike body and accent, so all forms with one prefix share it; Glow and
// Glass do the same.
MaterialPtr HeroModel::Dark() const {
    return MaterialLibrary::GetOrCreate(materialPrefix + "Dark",
                                        [] { return Material::Create(gen::Hex("#2f3137")); });
}

MaterialPtr HeroModel::Glow() const {
    return MaterialLibrary::GetOrCreate(materialPrefix + "Glow", [] {
        auto m = Material::Create(gen::Hex("#8ff4ff"), false);
        m->emission = gen::Hex("#40c8e0");
        return m;
    });
}

MaterialPtr HeroModel::Glass() const {
    return MaterialLibrary::GetOrCreate(materialPrefix + "Glass",
                                        [] { return Material::Create(gen::Hex("#22384a")); });
}

// Looks the material up without building it, unlike Body().
MaterialPtr HeroModel::bodyMaterial() const {
    return MaterialLibrary::Get(MaterialNames()[0]);
}
MaterialPtr HeroModel::accentMaterial() const {
    return MaterialLibrary::Get(MaterialNames()[1]);
}

// An index outside 0..kLookCount - 1 is logged and changes nothing. The object's name is only
// needed for the message, so a missing object gives an empty name there.
bool HeroModel::SetLook(int index) {
    if (index < 0 || index >= kLookCount) {
        Log::Warning(formName(), "Model '", gameObject() ? gameObject()->name : std::string(),
                     "': look ", index, " is out of range 0..", kLookCount - 1);
        return false;
    }
    bool ok = true;
    // The call stands before `&& ok` so that the accent is still switched when the body fails; the
    // other way round, short-circuiting would skip it.
    for (const MaterialPtr& m : {Body(), Accent()}) ok = m->SetTextureIndex(index) && ok;
    // The field is stored only if both materials accepted the index.
    if (ok) look = index;
    return ok;
}

namespace {

struct Joint {
    const char* name;
    const char* parent;  // path from the model's object, "" for the object itself
    // Relative to the parent joint: the robot's head at 0.8 under a body at 1.0 stands at height
    // 1.8.
    Vector3 pos;
};

// Joints are empty objects that can be moved or turned as a unit; visible pieces hang below them,
// so a piece's scale never reaches another joint.
void BuildFrom(Transform* root, const std::vector<Joint>& joints,
               const std::vector<std::pair<const char*, std::vector<Piece>>>& pieces,
               const std::vector<MaterialPtr>& paints) {
    // Parents are searched for while the list is being built, so a parent must come before its
    // children; otherwise Path falls back to the root.
    for (const Joint& j : joints) gen::Part(Path(root, j.parent), j.name, j.pos);
    for (const auto& [part, list] : pieces) {
        Transform* at = Path(root, part);
        for (const Piece& p : list)
            gen::MeshPart(at, p.name, UnitMesh(p.shape), paints.at(size_t(p.paint)), p.pos, p.euler,
                          UnitScale(p.shape, p.size));
    }
}

}  // namespace

// --- robot: 2.2 m, hips at 1 m ---------------------------------------------------------------

void RobotModel::BuildParts() {
    const std::vector<MaterialPtr> paints = Paints();
    using S = Shape;
    using P = Paint;
    // The legs hang from the model and not from Body, so moving the torso leaves the feet in
    // place. The hips at 1.0 put the foot, centred at -0.93 and 0.14 high, exactly on the ground;
    // the crest ends at 1.8 + 0.39 + 0.03 = 2.22.
    const std::vector<Joint> joints{
        {"Body", "", {0, 1.0f, 0}},           {"Head", "Body", {0, 0.8f, 0}},
        {"ArmL", "Body", {-0.58f, 0.68f, 0}}, {"ArmR", "Body", {0.58f, 0.68f, 0}},
        {"Jet", "Body", {0, 0.5f, -0.26f}},   {"LegL", "", {-0.2f, 1.0f, 0}},
        {"LegR", "", {0.2f, 1.0f, 0}}};
    auto leg = [] {
        return std::vector<Piece>{
            {"Thigh", S::Rounded, {0.26f, 0.46f, 0.3f}, {0, -0.25f, 0}, P::Body},
            {"Knee", S::Box, {0.2f, 0.12f, 0.2f}, {0, -0.5f, 0.02f}, P::Dark},
            {"Shin", S::Rounded, {0.3f, 0.42f, 0.34f}, {0, -0.7f, 0}, P::Accent},
            {"Foot", S::Box, {0.3f, 0.14f, 0.46f}, {0, -0.93f, 0.06f}, P::Dark},
            {"KneePlate", S::Box, {0.2f, 0.16f, 0.06f}, {0, -0.5f, 0.15f}, P::Accent}};
    };
    // `side` is -1 for left and 1 for right, and shifts the shoulder outwards.
    auto arm = [](float side) {
        return std::vector<Piece>{
            {"Shoulder", S::Rounded, {0.32f, 0.24f, 0.36f}, {side * 0.02f, 0.02f, 0}, P::Accent},
            {"UpperArm", S::Box, {0.18f, 0.36f, 0.2f}, {0, -0.28f, 0}, P::Dark},
            {"Forearm", S::Rounded, {0.24f, 0.4f, 0.26f}, {0, -0.62f, 0}, P::Body},
            {"Hand", S::Box, {0.16f, 0.14f, 0.16f}, {0, -0.88f, 0}, P::Dark}};
    };
    std::vector<Piece> armR = arm(1);
    // Only the right arm has a gun. Cylinders stand along y, so the 90 degree turn about x lays it
    // along z.
    armR.push_back(
        {"Gun", S::Cylinder, {0.05f, 0.5f, 0}, {0.14f, -0.62f, 0.18f}, P::Dark, {90, 0, 0}});
    BuildFrom(transform(), joints,
              {{"Body",
                {{"Pelvis", S::Box, {0.5f, 0.2f, 0.32f}, {0, 0.05f, 0}, P::Dark},
                 {"Waist", S::Box, {0.36f, 0.2f, 0.28f}, {0, 0.2f, 0}, P::Dark},
                 {"Chest", S::Rounded, {0.86f, 0.5f, 0.5f}, {0, 0.52f, 0}, P::Body},
                 {"ChestPlate", S::Box, {0.5f, 0.22f, 0.06f}, {0, 0.56f, 0.26f}, P::Accent},
                 {"Core", S::Box, {0.14f, 0.1f, 0.04f}, {0, 0.56f, 0.3f}, P::Glow},
                 {"Neck", S::Cylinder, {0.08f, 0.1f, 0}, {0, 0.8f, 0}, P::Dark}}},
               {"Body/Head",
                {{"Skull", S::Rounded, {0.34f, 0.32f, 0.36f}, {0, 0.2f, 0}, P::Body},
                 {"Visor", S::Box, {0.27f, 0.08f, 0.04f}, {0, 0.22f, 0.18f}, P::Glow},
                 {"Crest", S::Box, {0.06f, 0.06f, 0.26f}, {0, 0.39f, 0}, P::Accent}}},
               {"Body/ArmL", arm(-1)},
               {"Body/ArmR", armR},
               {"Body/Jet",
                {{"Pack", S::Rounded, {0.46f, 0.42f, 0.16f}, {0, 0.05f, 0}, P::Body},
                 {"ThrusterL", S::Cylinder, {0.1f, 0.46f, 0}, {-0.15f, -0.05f, -0.1f}, P::Dark},
                 {"ThrusterR", S::Cylinder, {0.1f, 0.46f, 0}, {0.15f, -0.05f, -0.1f}, P::Dark},
                 {"NozzleL", S::Cylinder, {0.075f, 0.06f, 0}, {-0.15f, -0.3f, -0.1f}, P::Glow},
                 {"NozzleR", S::Cylinder, {0.075f, 0.06f, 0}, {0.15f, -0.3f, -0.1f}, P::Glow}}},
               {"LegL", leg()},
               {"LegR", leg()}},
              paints);
}

// --- vehicle: an armoured bus, 2.4 m x 5.5 m, axles at 0.5 m ---------------------------------

void VehicleModel::BuildParts() {
    const std::vector<MaterialPtr> paints = Paints();
    using S = Shape;
    using P = Paint;
    // Wheels belong to the model, not to Body, so the hull can move above them. Their centres at
    // 0.5 match the tyre radius, which brings the tyres down to height 0.
    const std::vector<Joint> joints{
        {"Body", "", {0, 0.5f, 0}},           {"Cabin", "Body", {0, 1.05f, -0.1f}},
        {"Turret", "Body", {0, 2.0f, -1.3f}}, {"WheelFL", "", {-1.0f, 0.5f, 1.75f}},
        {"WheelFR", "", {1.0f, 0.5f, 1.75f}}, {"WheelBL", "", {-1.0f, 0.5f, -1.75f}},
        {"WheelBR", "", {1.0f, 0.5f, -1.75f}}};
    // The turn about z lays the cylinders along x, the axle. The hub is 0.02 longer than the tyre
    // and shifted 0.01 outwards, so it stands out 0.02 on the outside and is flush inside.
    auto wheel = [](float side) {
        return std::vector<Piece>{
            {"Tyre", S::Cylinder, {0.5f, 0.36f, 0}, {0, 0, 0}, P::Dark, {0, 0, 90}},
            {"Hub", S::Cylinder, {0.24f, 0.38f, 0}, {side * 0.01f, 0, 0}, P::Accent, {0, 0, 90}}};
    };
    // Trim is slightly wider than what it covers, or it would be hidden or flicker: the stripe is
    // 2.42 against a 2.4 hull, the windows 2.24 against a 2.2 shell.
    BuildFrom(
        transform(), joints,
        {{"Body",
          {{"Hull", S::Rounded, {2.4f, 1.1f, 5.2f}, {0, 0.55f, 0}, P::Body},
           {"Skirt", S::Box, {2.2f, 0.3f, 4.6f}, {0, 0.05f, 0}, P::Dark},
           {"BumperF", S::Box, {2.3f, 0.36f, 0.15f}, {0, 0.2f, 2.675f}, P::Dark},
           {"BumperB", S::Box, {2.3f, 0.36f, 0.15f}, {0, 0.2f, -2.675f}, P::Dark},
           {"Stripe", S::Box, {2.42f, 0.16f, 4.9f}, {0, 0.85f, 0}, P::Accent},
           {"LightL", S::Box, {0.36f, 0.16f, 0.06f}, {-0.8f, 0.72f, 2.6f}, P::Glow},
           {"LightR", S::Box, {0.36f, 0.16f, 0.06f}, {0.8f, 0.72f, 2.6f}, P::Glow},
           {"Grille", S::Box, {0.9f, 0.3f, 0.06f}, {0, 0.62f, 2.6f}, P::Dark}}},
         {"Body/Cabin",
          {{"Shell", S::Rounded, {2.2f, 0.95f, 4.1f}, {0, 0.47f, -0.3f}, P::Body},
           {"Windows", S::Box, {2.24f, 0.4f, 3.6f}, {0, 0.52f, -0.4f}, P::Glass},
           {"Windshield", S::Box, {1.9f, 0.5f, 0.08f}, {0, 0.5f, 1.76f}, P::Glass},
           {"RoofRack", S::Box, {1.8f, 0.08f, 2.6f}, {0, 0.98f, 0.2f}, P::Accent}}},
         {"Body/Turret",
          {{"Ring", S::Cylinder, {0.55f, 0.2f, 0}, {0, 0.1f, 0}, P::Dark},
           {"Dome", S::Rounded, {0.9f, 0.4f, 1.0f}, {0, 0.38f, 0}, P::Accent},
           {"BarrelL", S::Cylinder, {0.07f, 1.2f, 0}, {-0.14f, 0.4f, 0.95f}, P::Dark, {90, 0, 0}},
           {"BarrelR", S::Cylinder, {0.07f, 1.2f, 0}, {0.14f, 0.4f, 0.95f}, P::Dark, {90, 0, 0}}}},
         {"WheelFL", wheel(-1)},
         {"WheelFR", wheel(1)},
         {"WheelBL", wheel(-1)},
         {"WheelBR", wheel(1)}},
        paints);
}

// --- animal: a big cat, 1.3 m at the shoulder ------------------------------------------------

void AnimalModel::BuildParts() {
    const std::vector<MaterialPtr> paints = Paints();
    using S = Shape;
    using P = Paint;
    // The legs start at 0.95 and the paws end 0.95 below that, at ground level; changing one
    // height means changing the other.
    const std::vector<Joint> joints{
        {"Body", "", {0, 0.95f, 0}},          {"Head", "Body", {0, 0.28f, 0.85f}},
        {"Tail", "Body", {0, 0.18f, -0.78f}}, {"LegFL", "", {-0.22f, 0.95f, 0.55f}},
        {"LegFR", "", {0.22f, 0.95f, 0.55f}}, {"LegBL", "", {-0.22f, 0.95f, -0.58f}},
        {"LegBR", "", {0.22f, 0.95f, -0.58f}}};
    // Hind legs get a thicker upper piece set slightly further back; the paw is the same for all
    // four.
    auto leg = [](bool hind) {
        return std::vector<Piece>{
            {"Upper",
             S::Rounded,
             {hind ? 0.24f : 0.2f, 0.52f, hind ? 0.34f : 0.24f},
             {0, -0.22f, hind ? -0.03f : 0},
             P::Body},
            {"Lower", S::Box, {0.15f, 0.42f, 0.17f}, {0, -0.66f, hind ? -0.04f : 0.02f}, P::Body},
            {"Paw", S::Rounded, {0.2f, 0.1f, 0.26f}, {0, -0.9f, 0.05f}, P::Dark}};
    };
    // The two tail pieces are placed so that their ends meet. Root, 0.5 long and tilted 20
    // degrees, ends near y 0.186, z -0.455; Tip, 0.45 long at 45 degrees, begins near y 0.186, z
    // -0.456. Changing a length or an angle means working out the other position again.
    BuildFrom(
        transform(), joints,
        {{"Body",
          {{"Torso", S::Rounded, {0.6f, 0.52f, 1.5f}, {0, 0.04f, -0.05f}, P::Body},
           {"Chest", S::Rounded, {0.68f, 0.62f, 0.62f}, {0, 0.04f, 0.5f}, P::Body},
           {"Belly", S::Box, {0.5f, 0.12f, 1.2f}, {0, -0.22f, 0}, P::Accent},
           {"Stripe1", S::Box, {0.62f, 0.04f, 0.1f}, {0, 0.31f, -0.5f}, P::Accent},
           {"Stripe2", S::Box, {0.62f, 0.04f, 0.1f}, {0, 0.31f, -0.2f}, P::Accent},
           {"Stripe3", S::Box, {0.62f, 0.04f, 0.1f}, {0, 0.31f, 0.1f}, P::Accent}}},
         {"Body/Head",
          {{"Skull", S::Rounded, {0.46f, 0.4f, 0.44f}, {0, 0.1f, 0.15f}, P::Body},
           {"Snout", S::Rounded, {0.26f, 0.18f, 0.22f}, {0, 0.0f, 0.42f}, P::Accent},
           {"Nose", S::Box, {0.1f, 0.06f, 0.04f}, {0, 0.07f, 0.53f}, P::Dark},
           {"EarL", S::Cone, {0.08f, 0.16f, 0}, {-0.15f, 0.36f, 0.1f}, P::Dark},
           {"EarR", S::Cone, {0.08f, 0.16f, 0}, {0.15f, 0.36f, 0.1f}, P::Dark},
           {"EyeL", S::Box, {0.08f, 0.04f, 0.02f}, {-0.11f, 0.17f, 0.375f}, P::Glow},
           {"EyeR", S::Box, {0.08f, 0.04f, 0.02f}, {0.11f, 0.17f, 0.375f}, P::Glow}}},
         {"Body/Tail",
          {{"Root", S::Box, {0.12f, 0.12f, 0.5f}, {0, 0.1f, -0.22f}, P::Body, {20, 0, 0}},
           {"Tip", S::Box, {0.1f, 0.1f, 0.45f}, {0, 0.345f, -0.615f}, P::Accent, {45, 0, 0}}}},
         {"LegFL", leg(false)},
         {"LegFR", leg(false)},
         {"LegBL", leg(true)},
         {"LegBR", leg(true)}},
        paints);
}

}  // namespace tf
