/*
 * Passes enabling and coroutines on to the current World, whose scheduler ties each routine to the
 * behaviour that started it.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tf {

void Behaviour::SetEnabled(bool value) {
    // A behaviour without a game object only stores the flag and does not involve the World.
    if (gameObject())
        World::Current().SetBehaviourEnabled(*this, value);
    else
        m_enabled = value;
}

bool Behaviour::isActiveAndEnabled() const {
    return m_enabled && gameObject() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    // An invalid routine gives an empty handle without a warning, unlike an inactive object.
    if (!routine.valid()) return {};
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '",
                     gameObject() ? gameObject()->name : std::string(), "' is inactive");
        return {};
    }
    return World::Current().routines().Start(*this, routine.Release());
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    World::Current().routines().Stop(handle);
}

void Behaviour::StopAllCoroutines() {
    World::Current().routines().StopAllOwnedBy(*this);
}

}  // namespace tf
