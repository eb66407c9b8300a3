/*
 * Forwards moves to the physics world and adds a gravity-driven variant that keeps its own fall
 * speed.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace tf {

uint32_t CharacterController::Move(const Vector3& delta) {
    return PhysicsWorld::Of(World::Current()).MoveCharacter(*this, delta);
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    World& w = World::Current();
    const float dt = w.deltaTime();
    const float g = PhysicsWorld::Of(w).gravity().y;
    // Grounded restarts the fall; airborne accumulates it: with g -10 and dt 0.02, -0.2, then
    // -0.4.
    m_fallSpeed = isGrounded() ? g * dt : m_fallSpeed + g * dt;
    Move(Vector3(speed.x, 0, speed.z) * dt + Vector3(0, m_fallSpeed * dt, 0));
    return isGrounded();
}

}  // namespace tf
