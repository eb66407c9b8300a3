// Receives the fighting and walking animations' events and plays the matching sound effect by
// name through the global sound-effect player. Footsteps alternate between two effects, so a
// walk does not sound like one step repeated.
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
    std::string footstep = "Footstep";
    std::string otherFootstep = "Footstep2";

    void RightPunch();
    void LeftPunch();
    void Kick();
    void Footstep();

    static void Reflect(tf::TypeInfo& t);

private:
    bool m_otherFoot = false;
};

}  // namespace game
