// The bot's eyes: what a player sees, and nothing else. UI elements count as seen while they
// are active and their canvas draws; enemies count while they are on screen through the active
// camera and no scenery stands between the camera and them; the minimap gives the blips it
// draws, turned back into ground positions from their place in the map's window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/autoplay/Sight.h"

namespace tf {
class Camera;
class GameObject;
}  // namespace tf

namespace game::autoplay {

class Eyes {
public:
    // UI elements by object path ("UIManager/HubCanvas/.../Ok").
    void Watch(const std::string& path) { m_watched.push_back(path); }
    void WatchText(const std::string& path) { m_texts.push_back(path); }
    void WatchHealthBar(const std::string& path) { m_healthBar = path; }
    void WatchMinimap(const std::string& path) { m_minimap = path; }
    // The on-screen control group of each form, in form order: the one shown is the form played.
    void WatchForms(std::vector<std::string> groups) { m_formGroups = std::move(groups); }
    // Objects with this tag are enemies when seen.
    void WatchTag(const std::string& tag) { m_enemyTag = tag; }
    // The checkpoint pointer (the object carrying its strip) and the group the town's cars
    // drive under.
    void WatchPointer(const std::string& path) { m_pointer = path; }
    void WatchTraffic(const std::string& group) { m_traffic = group; }
    // The HUD crosshair the aim assist moves onto its target.
    void WatchCrosshair(const std::string& path) { m_crosshair = path; }
    // A power button's cool-down fill, and the key its button presses: ready when shown full.
    void WatchAttack(const std::string& fillPath, int key) { m_attacks.push_back({fillPath, key}); }

    Sight Look(double now) const;

    // Whether the object at `path` is shown: active and, when on a canvas, the canvas enabled.
    static bool Shown(const std::string& path);
    static tf::GameObject* At(const std::string& path);
    // Whether `target` is on the camera's screen with nothing else in between.
    static bool InView(const tf::Camera& camera, const tf::GameObject& target,
                       const tf::Vector3& point, const tf::GameObject* self,
                       tf::Vector2* screen = nullptr);

private:
    void LookAtMinimap(Sight& s) const;
    void LookAtPointer(Sight& s) const;
    void LookAtTraffic(Sight& s, const tf::Camera& camera, const tf::GameObject* self) const;
    void LookAtHud(Sight& s) const;
    void LookForPickups(Sight& s, const tf::Camera& cam, const tf::GameObject* self) const;
    std::vector<std::string> m_watched, m_texts, m_formGroups;
    std::string m_healthBar, m_minimap, m_crosshair, m_enemyTag = "Enemy", m_pointer, m_traffic;
    std::vector<std::pair<std::string, int>> m_attacks;
};

}  // namespace game::autoplay
