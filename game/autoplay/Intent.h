// What the bot means to do next, in the game's terms rather than its controls: where to go,
// what to face, whether to shoot, which form to be in. A play style (one per mode) turns a sight
// into an intent; the driver of the form being played turns the intent into inputs.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "game/autoplay/Sight.h"

namespace game::autoplay {

// The forms by their place in the HUD's form buttons and the level's roster.
enum class Form { Robot = 0, Vehicle = 1, Animal = 2 };

struct Intent {
    std::optional<tf::Vector3> goTo;  // walk (or drive) there along the navigation mesh
    std::optional<tf::Vector3> face;  // turn to face this point (takes over the heading)
    bool fire = false;                // shoot whenever the aim is on `face`
    bool onTarget = false;            // the crosshair sits on a foe: a shot now seeks it
    std::optional<int> power;         // press this power attack's key (its button shows ready)
    std::optional<Form> form;         // be in this form (switch through the HUD's buttons)
    bool takeOff = false;             // be airborne (a form that flies)
    bool park = false;                // come to a stop and stay there
    float altitude = 0;               // while airborne: the height to hold above the street
};

class PlayStyle {
public:
    virtual ~PlayStyle() = default;
    virtual Intent Decide(const Sight& sight) = 0;
};

}  // namespace game::autoplay
