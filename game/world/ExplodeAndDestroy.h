// Blows up a destroyed vehicle: shows its explosion with an upward push on every rigid body it
// has, gives it a burnt material, pays a score bonus unless it is an enemy craft, and removes it
// after a delay (through the traffic kit's removal when the vehicle carries one).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/AssetRef.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class ExplodeAndDestroy : public tf::Behaviour {
    TF_COMPONENT(ExplodeAndDestroy)
public:
    tf::Ref<tf::GameObject> ExplossionEffect;  // inactive until the blast
    float Force = 0;                           // upward push, added to each body's mass
    float DestroyTime = 5;                     // game seconds before removal
    tf::AssetRef<tf::Material> DestroyedMat;   // burnt look
    tf::Ref<tf::MeshRenderer> Skin;            // the renderer that gets DestroyedMat

    void Start() override;
    void ExplodeVehicle();

    static void Reflect(tf::TypeInfo& t);

private:
    void Push();
    tf::Ref<tf::Rigidbody> RB;
};

}  // namespace game
