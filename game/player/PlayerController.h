// A marker some form objects carry; it has no data and does nothing.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class PlayerController : public tf::Behaviour {
    TF_COMPONENT(PlayerController)
};

}  // namespace game
