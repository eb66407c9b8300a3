// The hero's three forms as low-poly models built from primitives under their object: a
// 2.2 m robot, a small armoured bus 2.4 m wide and 5.5 m long, and a big cat 1.3 m at the
// shoulder. Each form is a hierarchy of named parts with their pivots where the joints are
// (hips, shoulders, neck, axles, tail root), so animation clips move parts by path:
//   robot:   Body, Body/Head, Body/ArmL, Body/ArmR, Body/Jet, LegL, LegR
//   vehicle: Body, Body/Cabin, Body/Turret, WheelFL, WheelFR, WheelBL, WheelBR
//   animal:  Body, Body/Head, Body/Tail, LegFL, LegFR, LegBL, LegBR
// Forward is +Z, the feet / wheels rest on the object's origin plane.
//
// Skins: the painted parts draw with shared materials from the MaterialLibrary named
// `materialPrefix` + form + "Body" / "Accent" (e.g. "HeroRobotBody"), each holding one texture
// per look (0 steel blue / orange, 1 red / black, 2 green camouflage, 3 gold / white; look 0
// uses `primary` and `accent`). Selecting a texture index on those materials re-skins every
// model that shares them. The first model to use a prefix creates its materials.
// Parts are built once in Awake; a copy made by Instantiate keeps its copied parts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace tf {

class TypeInfo;

class HeroModel : public Behaviour {
public:
    static constexpr int kLookCount = 4;

    int look = 0;
    Color primary{0.29f, 0.47f, 0.66f, 1};  // steel blue
    Color accent{0.95f, 0.55f, 0.16f, 1};   // orange
    std::string materialPrefix = "Hero";

    void Awake() override;
    // Builds the parts unless the object already has them.
    void Generate();
    // Selects look `index` on this form's skinnable materials; false (with a warning) when out
    // of range.
    bool SetLook(int index);
    void ApplyLook(int index) { SetLook(index); }  // bindable form
    // Library names of the skinnable materials ("HeroRobotBody", "HeroRobotAccent").
    std::vector<std::string> MaterialNames() const;
    MaterialPtr bodyMaterial() const;
    MaterialPtr accentMaterial() const;

protected:
    // "Robot", "Vehicle" or "Animal".
    virtual const char* formName() const = 0;
    virtual void BuildParts() = 0;
    template <class T>
    static void ReflectCommon(TypeInfo& t);

    // Materials of this model, made on first use.
    MaterialPtr Body() const;
    MaterialPtr Accent() const;
    MaterialPtr Dark() const;
    MaterialPtr Glow() const;
    MaterialPtr Glass() const;
    // All five, in paint order: body, accent, dark, glow, glass.
    std::vector<MaterialPtr> Paints() const;
};

class RobotModel final : public HeroModel {
    TF_COMPONENT(RobotModel)
public:
    static void Reflect(TypeInfo& t);

protected:
    const char* formName() const override { return "Robot"; }
    void BuildParts() override;
};

class VehicleModel final : public HeroModel {
    TF_COMPONENT(VehicleModel)
public:
    static void Reflect(TypeInfo& t);

protected:
    const char* formName() const override { return "Vehicle"; }
    void BuildParts() override;
};

class AnimalModel final : public HeroModel {
    TF_COMPONENT(AnimalModel)
public:
    static void Reflect(TypeInfo& t);

protected:
    const char* formName() const override { return "Animal"; }
    void BuildParts() override;
};

}  // namespace tf
