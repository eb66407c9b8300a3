/*
 * Filters each trigger notification by the other object's tag and invokes the matching event list.
 */
#include "game/missions/TriggerEventHandler.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void TriggerEventHandler::Reflect(tf::TypeInfo& t) {
    t.Field("tagToCompare", &TriggerEventHandler::tagToCompare);
    t.Field("Enter", &TriggerEventHandler::Enter);
    t.Field("Exit", &TriggerEventHandler::Exit);
    t.Field("Stay", &TriggerEventHandler::Stay);
}

// The tag is read afresh at each notification, so an object whose tag changes while inside can
// raise Enter without a later Exit, or the reverse.
bool TriggerEventHandler::Matches(const tf::Collider& other) const {
    return other.gameObject()->tag == tagToCompare;
}

void TriggerEventHandler::OnTriggerEnter(tf::Collider& other) {
    if (Matches(other)) Enter.Invoke();
}

void TriggerEventHandler::OnTriggerStay(tf::Collider& other) {
    if (Matches(other)) Stay.Invoke();
}

void TriggerEventHandler::OnTriggerExit(tf::Collider& other) {
    if (Matches(other)) Exit.Invoke();
}

}  // namespace game
