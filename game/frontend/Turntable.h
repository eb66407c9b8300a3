// Turns its object upright about its local vertical axis at a steady rate: the stand a model is
// shown on in a menu. Scaled time drives it, so a paused game holds it still.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class Turntable : public tf::Behaviour {
    TF_COMPONENT(Turntable)
public:
    float degreesPerSecond = 20;  // negative turns the other way
    float angle = 0;              // heading in degrees, advanced as it runs

    void Start() override;
    void Update() override;

    static void Reflect(tf::TypeInfo& t);

private:
    void Place();
};

}  // namespace game
