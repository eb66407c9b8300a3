// The traffic kit's delayed removal of a wrecked vehicle: once `kill` is set, `timeLeft` counts
// down in game time and the object is destroyed when it runs out.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class VehicleRemoval : public Behaviour {
    TF_COMPONENT(VehicleRemoval)
public:
    static void Reflect(TypeInfo& t);
    bool kill = false;   // the vehicle is wrecked: count down and remove it
    float timeLeft = 0;  // game seconds until removal once `kill` is set

    void Update() override;

private:
    bool removing = false;
};

}  // namespace tf
