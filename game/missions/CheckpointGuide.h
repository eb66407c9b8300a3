// The HUD's pointer to where to drive: the icon of the nearest open checkpoint slides along a
// strip at the top of the screen by its bearing from the active form's heading (centre: straight
// ahead), held at an end with a side arrow when the checkpoint is further round, with the
// distance beside it; once the form is at the checkpoint the icon rests in the middle. Hidden
// while no checkpoint is open.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PickDropCheckPoint;

class CheckpointGuide : public tf::Behaviour {
    TF_COMPONENT(CheckpointGuide)
public:
    tf::Ref<tf::GameObject> guide;       // the strip, shown while there is somewhere to drive
    tf::Ref<tf::RectTransform> marker;   // slides along the strip
    tf::Ref<tf::Image> icon;             // takes the checkpoint's icon
    tf::Ref<tf::Text> txtDistance;       // "85 m"
    tf::Ref<tf::GameObject> arrowLeft;   // shown while the checkpoint is beyond the strip's left
    tf::Ref<tf::GameObject> arrowRight;  // ... or its right
    float halfWidth = 420;               // canvas units from the strip's centre to an end
    float fieldAngle = 60;               // bearing, degrees, that reaches an end
    float arrivedDistance = 6;           // metres: this close counts as there, straight ahead

    void LateUpdate() override;

    // The checkpoint pointed at (null: none), its bearing in degrees clockwise from the form's
    // heading and its distance in metres, as of the last update.
    PickDropCheckPoint* target() const { return m_target; }
    float bearing() const { return m_bearing; }
    float distance() const { return m_distance; }

    static void Reflect(tf::TypeInfo& t);

private:
    void Show(bool on);
    PickDropCheckPoint* m_target = nullptr;
    float m_bearing = 0, m_distance = 0;
};

}  // namespace game
