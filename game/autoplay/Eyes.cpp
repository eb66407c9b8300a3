/*
 * Builds one snapshot of what is on screen, reading the live world afresh for each look and
 * keeping nothing between looks. UI elements are found by object path and are read only after the
 * check that they are shown. The object the main camera follows is taken as the player's own form,
 * and enemies, traffic and pickups are looked for only when there is one, since their distances
 * are measured from it. The minimap, pointer and HUD readings come last and need no such form.
 */
#include "game/autoplay/Eyes.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/kits/ChaseCamera.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/MinimapView.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/missions/PickableItem.h"

namespace game::autoplay {

namespace {

// True for the root itself and for anything below it, so a hit on a limb's collider counts as the
// whole body. A null on either side gives false, which lets callers pass a missing player form.
bool Within(const tf::Transform* t, const tf::GameObject* root) {
    return t && root && (t == root->transform() || t->IsChildOf(root->transform()));
}

// The middle of what a shot strikes: its solid collider's box, else a little above its feet.
tf::Vector3 BodyCentre(const tf::GameObject& g) {
    for (tf::Collider* c : g.GetComponents<tf::Collider>())
        if (c->enabled() && !c->isTrigger()) return c->bounds().center;
    return g.transform()->position() + tf::Vector3(0, 1, 0);
}

// What the camera follows: the orbiting rig's target on foot, the chase camera's on the road.
const tf::Transform* Followed(const tf::Camera& cam) {
    // The orbiting rig wins when both have a target. A rig without a target falls through to the
    // chase camera, and with neither the look has no player form.
    if (const auto* rig = cam.GetComponent<tf::OrbitCameraRig>(); rig && rig->target)
        return rig->target.get();
    if (const auto* chase = cam.GetComponent<tf::ChaseCamera>(); chase && chase->target)
        return chase->target.get();
    return nullptr;
}

}  // namespace

// Splits the path at its first slash: "UIManager/HubCanvas/Ok" looks for a root named "UIManager",
// then for "HubCanvas/Ok" below it. When the child isn't found the search goes on, so a second
// root of the same name still gets its turn. An empty path gives null, so an element nobody asked
// to watch reads as not shown.
tf::GameObject* Eyes::At(const std::string& path) {
    if (!tf::World::HasCurrent() || path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (tf::GameObject* root : tf::World::Current().RootObjects()) {
        if (root->name != rootName) continue;
        if (slash == std::string::npos) return root;
        if (tf::Transform* t = root->transform()->Find(path.substr(slash + 1)))
            return t->gameObject();
    }
    return nullptr;
}

bool Eyes::Shown(const std::string& path) {
    const tf::GameObject* g = At(path);
    if (!g || !g->activeInHierarchy()) return false;
    // The walk goes up to the root, so one disabled canvas anywhere above hides the element. An
    // object under no canvas passes.
    for (const tf::Transform* t = g->transform(); t; t = t->parent())
        if (const tf::Canvas* c = t->gameObject()->GetComponent<tf::Canvas>())
            if (!c->enabled()) return false;
    return true;
}

bool Eyes::InView(const tf::Camera& camera, const tf::GameObject& target, const tf::Vector3& point,
                  const tf::GameObject* self, tf::Vector2* screen) {
    const tf::Vector3 p = camera.WorldToScreenPoint(point);
    // The depth is tested along with the screen edges, because a point behind the camera can still
    // project to coordinates inside the screen.
    if (p.z <= camera.nearClipPlane || p.z >= camera.farClipPlane) return false;
    if (p.x < 0 || p.y < 0 || p.x > float(tf::Screen::width()) || p.y > float(tf::Screen::height()))
        return false;
    // Written before the line of sight is tested, so it may hold a value even when the answer is
    // false. Use it only after a true result.
    if (screen) *screen = {p.x, p.y};
    const tf::Vector3 eye = camera.transform()->position();
    const tf::Vector3 to = point - eye;
    const float dist = glm::length(to);
    // Dividing by a length near zero would give no usable ray direction.
    if (dist < 1e-3f) return true;
    for (const tf::RaycastHit& hit :
         tf::Physics::RaycastAll(eye, to / dist, dist, tf::layers::kDefaultRaycastLayers,
                                 tf::QueryTriggerInteraction::Ignore)) {
        const tf::Transform* t = hit.transform();
        // The camera sits behind the player's form, so its own colliders would otherwise block the
        // view of whatever is ahead.
        if (Within(t, self)) continue;  // the player's own form never hides anything
        return Within(t, &target);      // the first thing the line meets
    }
    // Nothing but the player's form lies on the line. The ray stops at the point itself, so a
    // target without a collider still counts as seen, and scenery behind it doesn't matter.
    return true;
}

Sight Eyes::Look(double now) const {
    Sight s;
    s.time = now;
    for (const std::string& p : m_watched)
        if (Shown(p)) s.shown.insert(p);
    for (const std::string& p : m_texts)
        if (Shown(p))
            if (const tf::GameObject* g = At(p))
                if (const auto* t = g->GetComponent<tf::Text>()) s.texts[p] = t->text;
    if (Shown(m_healthBar))
        if (const auto* img = At(m_healthBar)->GetComponent<tf::Image>())
            s.health = img->fillAmount;
    // If more than one group is shown, the last in the list wins. With none shown the form keeps
    // its default.
    for (size_t i = 0; i < m_formGroups.size(); ++i)
        if (Shown(m_formGroups[i])) s.form = int(i);

    // The player's form: what the main camera's rig follows.
    tf::Camera* cam = tf::Camera::main();
    const tf::GameObject* self = nullptr;
    if (cam)
        if (const tf::Transform* t = Followed(*cam)) {
            self = t->gameObject();
            s.hasSelf = true;
            s.self = t->position();
            const tf::Vector3 f = t->forward();
            // Heading is measured from +z toward +x: facing +z gives 0, facing +x gives 90 and
            // facing -x gives -90. The drivers work out bearings with the same atan2 order, so the
            // two must change together.
            s.heading = glm::degrees(std::atan2(f.x, f.z));
            if (auto* anim = self->GetComponent<tf::Animator>())
                s.selfDown = anim->currentStateName() == "Death";
        }
    if (cam && s.hasSelf) {
        for (tf::GameObject* g : tf::GameObject::FindGameObjectsWithTag(m_enemyTag)) {
            // A defeated enemy's mark leaves the map as it falls: it is no foe any more.
            if (const auto* m = g->GetComponent<tf::MinimapMarker>(); m && !m->shown()) continue;
            const tf::Vector3 centre = BodyCentre(*g);
            SeenFoe f;
            // The centre of the body is tested, not its feet, so a kerb or low wall hides less of
            // it. The same point becomes the foe's position.
            if (!InView(*cam, *g, centre, self, &f.screen)) continue;
            f.position = centre;
            f.distance = glm::distance(centre, s.self);
            s.foes.push_back(f);
        }
        // Nearest first, so the front of the list is the closest foe. Equal distances keep the
        // order in which they were found.
        std::stable_sort(s.foes.begin(), s.foes.end(), [](const SeenFoe& a, const SeenFoe& b) {
            return a.distance < b.distance;
        });
    }
    if (cam && s.hasSelf) {
        LookAtTraffic(s, *cam, self);
        LookForPickups(s, *cam, self);
    }
    LookAtMinimap(s);
    LookAtPointer(s);
    LookAtHud(s);
    return s;
}

void Eyes::LookAtHud(Sight& s) const {
    if (Shown(m_crosshair))
        if (const auto* rt = At(m_crosshair)->GetComponent<tf::RectTransform>()) {
            const tf::Rect r = rt->screenRect();
            s.crosshair = tf::Vector2(r.x + r.width / 2, r.y + r.height / 2);
        }
    // A button counts as ready only when its fill is practically full; the small margin below 1
    // allows for rounding as the fill is stepped up.
    for (const auto& [path, key] : m_attacks)
        if (Shown(path))
            if (const auto* fill = At(path)->GetComponent<tf::Image>();
                fill && fill->fillAmount >= 0.999f)
                s.readyAttacks.push_back(key);
}

void Eyes::LookForPickups(Sight& s, const tf::Camera& cam, const tf::GameObject* self) const {
    // Goes through every object in the world on each look, so the cheap tests come before the ray
    // cast in InView.
    for (tf::GameObject* g : tf::World::Current().objects()) {
        if (!g->activeInHierarchy()) continue;
        const auto* item = g->GetComponent<PickableItem>();
        const tf::GameObject* shown = item ? item->Item.get() : nullptr;
        if (!shown || !shown->activeInHierarchy()) continue;  // taken: it is not there to see
        const tf::Vector3 at = shown->transform()->position();
        // Sight is tested at the displayed item, but the position and distance recorded below are
        // those of the object that carries the pickup.
        if (!InView(cam, *g, at, self)) continue;
        SeenPickup p;
        p.position = g->transform()->position();
        p.kind = PickupKind(int(item->Reward));
        p.distance = glm::distance(p.position, s.self);
        s.pickups.push_back(p);
    }
    std::stable_sort(
        s.pickups.begin(), s.pickups.end(),
        [](const SeenPickup& a, const SeenPickup& b) { return a.distance < b.distance; });
}

void Eyes::LookAtMinimap(Sight& s) const {
    if (!Shown(m_minimap)) return;
    const auto* view = At(m_minimap)->GetComponent<tf::MinimapView>();
    const tf::Minimap* map = view ? view->resolvedMap() : nullptr;
    const float r = view ? view->windowRadius() : 0;
    // Without a map there is nothing to convert with, and a zero radius would divide by zero
    // below.
    if (!map || r <= 0) return;
    const tf::Vector2 centre = view->windowCentre();
    for (const tf::MinimapView::Placed& p : view->PlaceMarkers()) {
        Blip b;
        // Turns a place in the window into an offset from its centre in units of the radius, with
        // y flipped. With centre (100, 100) and radius 100, a marker at (150, 60) becomes (0.5,
        // -0.4), then (0.5, 0.4).
        tf::Vector2 m = (p.position - centre) / r;
        m.y = -m.y;
        // A marker held at the edge is put at exactly one radius: (0.6, 0.6) becomes about (0.71,
        // 0.71). Its ground position then tells the direction to go, not how far the thing really
        // is.
        if (p.onEdge) {
            const float len = glm::length(m);
            if (len > 1e-4f) m /= len;
        }
        b.position = map->FromMap(m);
        b.color = p.marker->color;
        b.shape = int(p.marker->shape);
        b.onEdge = p.onEdge;
        if (p.marker->icon) b.icon = p.marker->icon->name;
        s.blips.push_back(b);
    }
}

}  // namespace game::autoplay
