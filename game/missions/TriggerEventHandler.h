// Relays a trigger volume's enter, stay and leave notifications for colliders with one tag to
// event lists bound in the scene.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class TriggerEventHandler : public tf::Behaviour {
    TF_COMPONENT(TriggerEventHandler)
public:
    std::string tagToCompare = "Player";
    tf::EventList Enter, Exit, Stay;

    void OnTriggerEnter(tf::Collider& other) override;
    void OnTriggerStay(tf::Collider& other) override;
    void OnTriggerExit(tf::Collider& other) override;

    static void Reflect(tf::TypeInfo& t);

private:
    bool Matches(const tf::Collider& other) const;
};

}  // namespace game
