// What a driver looks at besides the rest of the screen: the HUD's checkpoint pointer and the
// cars of the town's traffic in view.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/autoplay/Eyes.h"
#include "game/missions/CheckpointGuide.h"

namespace game::autoplay {

// Reads the pointer back from the widgets' layout and text. The sight is written only at the very
// end, so a missing widget or a text without digits leaves s.pointer as it was.
void Eyes::LookAtPointer(Sight& s) const {
    if (m_pointer.empty()) return;
    const tf::GameObject* root = At(m_pointer);
    const auto* guide = root ? root->GetComponent<CheckpointGuide>() : nullptr;
    if (!guide || !guide->guide || !Shown(m_pointer + "/Strip")) return;
    const tf::GameObject* marker = At(m_pointer + "/Strip/Marker");
    const tf::GameObject* distance = At(m_pointer + "/Strip/Marker/Distance");
    const auto* rect = marker ? marker->GetComponent<tf::RectTransform>() : nullptr;
    const auto* text = distance ? distance->GetComponent<tf::Text>() : nullptr;
    if (!rect || !text) return;
    PointerSight p;
    // The strip's scale, as a player learns it: an end of the strip is the field's edge.
    const float half = std::max(guide->halfWidth, 1.0f);
    // With a half width of 200 and a field angle of 90, a marker at x = 50 reads as 0.25 * 90 =
    // 22.5 degrees. The floor of 1 on the half width rules out a division by zero.
    p.bearing = std::clamp(rect->anchoredPosition.x / half, -1.0f, 1.0f) * guide->fieldAngle;
    // A non-zero side tells TransportStyle::Checkpoint not to steer by the bearing.
    if (Shown(m_pointer + "/Strip/Left")) p.side = -1;
    if (Shown(m_pointer + "/Strip/Right")) p.side = 1;
    const size_t digit = text->text.find_first_of("0123456789");
    if (digit == std::string::npos) return;
    // Starting at the first digit skips any leading words, and stof stops at whatever follows the
    // number, so "120 m" gives 120.
    p.distance = std::stof(text->text.substr(digit));
    s.pointer = p;
}

void Eyes::LookAtTraffic(Sight& s, const tf::Camera& camera, const tf::GameObject* self) const {
    if (m_traffic.empty()) return;
    const tf::GameObject* group = At(m_traffic);
    if (!group || !group->activeInHierarchy()) return;
    for (int i = 0; i < group->transform()->childCount(); ++i) {
        const tf::GameObject* car = group->transform()->GetChild(i)->gameObject();
        if (!car->activeInHierarchy()) continue;
        const tf::Collider* body = car->GetComponent<tf::Collider>();
        // A car without a collider is taken to have its middle 1 above its origin.
        const tf::Vector3 centre =
            body ? body->bounds().center : car->transform()->position() + tf::Vector3(0, 1, 0);
        if (!InView(camera, *car, centre, self)) continue;
        SeenCar c;
        c.position = centre;
        tf::Vector3 f = car->transform()->forward();
        f.y = 0;
        // A car pointing almost straight up or down has no usable flat direction; it keeps the
        // default forward rather than being normalised from near zero length.
        if (glm::length(f) > 1e-4f) c.forward = glm::normalize(f);
        s.cars.push_back(c);
    }
    // s.self must be filled in before this, as the order is measured from it.
    std::stable_sort(s.cars.begin(), s.cars.end(), [&](const SeenCar& a, const SeenCar& b) {
        return glm::distance(a.position, s.self) < glm::distance(b.position, s.self);
    });
}

}  // namespace game::autoplay
