// One look at the screen, as a player takes it in: which of the watched UI elements are shown,
// what the watched texts say, the health bar, the player's own form (always in view: the camera
// follows it), the enemies in view and the blips on the minimap. The decisions work only from
// this, taken at least the bot's reaction time earlier.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game::autoplay {

// An enemy in view: on screen, in front of the camera, not hidden behind scenery.
struct SeenFoe {
    tf::Vector3 position{0, 0, 0};  // the middle of its body
    tf::Vector2 screen{0, 0};       // pixels, top-left origin
    float distance = 0;             // from the player's form
};

// A pickup in view, told apart by its look (coins gold, health green, guns cyan).
enum class PickupKind { Coins = 0, Gun = 1, Heal = 2 };
struct SeenPickup {
    tf::Vector3 position{0, 0, 0};
    PickupKind kind = PickupKind::Coins;
    float distance = 0;  // from the player's form
};

// A mark on the minimap, placed back on the ground around the player.
struct Blip {
    tf::Vector3 position{0, 0, 0};  // on the player's ground level; on the map's rim: the
                                    // direction only, at the map's range
    tf::Color color{1, 1, 1, 1};
    int shape = 0;        // tf::MarkerShape
    bool onEdge = false;  // held on the rim: farther than the map reaches
    std::string icon;     // the picture drawn (its texture's name), empty for a plain shape
};

// A car of the town's traffic on screen.
struct SeenCar {
    tf::Vector3 position{0, 0, 0};  // at its middle
    tf::Vector3 forward{0, 0, 1};   // the way it faces, flat
};

// The HUD's pointer to the open checkpoint: where its icon sits on the strip, read back as a
// bearing, whether a side arrow shows instead, and the distance written beside it.
struct PointerSight {
    float bearing = 0;   // degrees clockwise from the form's heading, within the strip's reach
    int side = 0;        // -1 / +1: the left or right arrow shows (further round than the strip)
    float distance = 0;  // metres, as written
};

struct Sight {
    double time = 0;  // when it was seen (the bot's clock)
    std::set<std::string> shown;
    std::map<std::string, std::string> texts;
    std::optional<float> health;  // the HUD bar's fill 0..1 while the bar is shown

    bool hasSelf = false;
    tf::Vector3 self{0, 0, 0};
    float heading = 0;      // degrees clockwise from world +Z seen from above
    int form = -1;          // the form the player controls: the index of its on-screen group
    bool selfDown = false;  // the form lies in its death pose

    std::vector<SeenFoe> foes;  // nearest first
    std::vector<Blip> blips;
    std::vector<SeenCar> cars;            // nearest first
    std::optional<PointerSight> pointer;  // while the strip is shown
    std::vector<SeenPickup> pickups;      // nearest first

    std::optional<tf::Vector2> crosshair;  // the HUD crosshair's centre (pixels) while shown
    std::vector<int> readyAttacks;         // key codes of the power buttons shown full

    bool Shows(const std::string& path) const { return shown.count(path) > 0; }
    std::string Text(const std::string& path) const {
        auto it = texts.find(path);
        return it == texts.end() ? std::string() : it->second;
    }
};

}  // namespace game::autoplay
