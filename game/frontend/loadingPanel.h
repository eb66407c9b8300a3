// A short-lived overlay: it sets the game time running again and removes itself after 7 s.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class loadingPanel : public tf::Behaviour {
    TF_COMPONENT(loadingPanel)
public:
    static constexpr float kLifetime = 7;
    void Start() override;
};

}  // namespace game
