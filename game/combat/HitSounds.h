// Receives the fighting animations' events and plays the matching sound effect by name through
// the global sound-effect player.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class HitSounds : public tf::Behaviour {
    TF_COMPONENT(HitSounds)
public:
    std::string rightPunch = "RightPunch";
    std::string leftPunch = "LeftPunch";
    std::string kick = "Kick";

    void RightPunch();
    void LeftPunch();
    void Kick();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
