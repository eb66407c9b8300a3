// A transport checkpoint: a box trigger where the player parks until the level controller's
// parking ring fills. The ring is shared by every checkpoint of the level, so a park left
// half-way goes on from there at the next checkpoint. A completed pick-up arms its drop-off
// point and starts the boarding cut scene on the player; a completed drop-off starts the
// leaving one. Each checkpoint works once.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Registry.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PickDropCheckPoint : public tf::Behaviour {
    TF_COMPONENT(PickDropCheckPoint)
public:
    static constexpr float kFillPerSecond = 0.2f;  // a full park takes 5 s

    bool PickPoint = false;                  // true: pick-up; false: drop-off
    tf::Ref<tf::GameObject> DropCheckPoint;  // armed by a completed pick-up; hidden at start
    tf::AssetRef<tf::Texture> PickIcon;      // minimap icon of a pick-up point
    tf::AssetRef<tf::Texture> DropIcon;      // minimap icon of a drop-off point

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // The step the player arrives counts as a step inside, as every later one does.
    void OnTriggerEnter(tf::Collider& other) override { Park(other); }
    void OnTriggerStay(tf::Collider& other) override { Park(other); }
    void OnTriggerExit(tf::Collider& other) override;

    // The ring taken from the level controller at the first frame (null before it).
    tf::Image* parkingImage() const { return ParkingImage.get(); }
    // The icon this checkpoint shows, by its kind.
    const tf::AssetRef<tf::Texture>& icon() const { return PickPoint ? PickIcon : DropIcon; }
    // The checkpoints enabled on active objects now: the ones a player can drive to.
    static const std::vector<PickDropCheckPoint*>& live() { return s_live.items(); }

    static void Reflect(tf::TypeInfo& t);

private:
    // One physics step of `other` inside the volume.
    void Park(tf::Collider& other);
    void Complete(tf::Collider& other);
    static bool IsPlayer(tf::Collider& other);

    tf::Ref<tf::Image> ParkingImage;
    static inline tf::Registry<PickDropCheckPoint> s_live;
    // A copy starts unregistered, whatever its source was.
    struct Slot {
        int64_t value = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    Slot m_slot;
};

}  // namespace game
