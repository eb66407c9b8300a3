/*
 * Keeps a collider's registration with the physics world in step with its life, and computes its
 * world box. Enabling attaches it and disabling or destruction detaches it; in between, setters
 * only mark the shape dirty and leave the rebuilding to the world. The box is computed afresh from
 * the transform and needs no registration.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace tf {

Collider& Collider::operator=(const Collider& o) {
    Behaviour::operator=(o);
    m_isTrigger = o.m_isTrigger;
    m_center = o.m_center;
    // The world pointer and slot are not copied: this collider keeps its own registration, whose
    // shape is now out of date.
    MarkShapeDirty();
    return *this;
}

Collider::~Collider() {
    if (m_physics) m_physics->Detach(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    // An unchanged value returns early, so it causes no rebuild.
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    MarkShapeDirty();
}

void Collider::SetCenter(const Vector3& c) {
    m_center = c;
    MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
    // Without a world there is nothing to mark; the setter has already stored the value.
    if (m_physics) m_physics->MarkDirty(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Of(World::Current()).Attach(*this);
}

void Collider::OnDisable() {
    if (m_physics) m_physics->Detach(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    GameObject* go = gameObject();
    return go ? go->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
    const Transform* t = transform();
    if (!t) return {};
    // Absolute values keep radii and lengths positive on mirrored objects.
    const Vector3 s = glm::abs(t->lossyScale());
    switch (kind()) {
        case ColliderKind::Box: {
            const Vector3 he = static_cast<const BoxCollider*>(this)->size() * 0.5f;
            Bounds b{t->TransformPoint(m_center), Vector3(0)};
            for (int i = 0; i < 8; ++i) {
                // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 gives +x, -y, +z.
                Vector3 corner(i & 1 ? he.x : -he.x, i & 2 ? he.y : -he.y, i & 4 ? he.z : -he.z);
                b.Encapsulate(t->TransformPoint(m_center + corner));
            }
            return b;
        }
        case ColliderKind::Sphere: {
            float r =
                static_cast<const SphereCollider*>(this)->radius() * std::max({s.x, s.y, s.z});
            return Bounds{t->TransformPoint(m_center), Vector3(r)};
        }
        case ColliderKind::Capsule: {
            // Character controllers also report Capsule but are not CapsuleColliders, so they must
            // be caught before the static_cast below. Their box ignores rotation and scale.
            if (auto* cc = dynamic_cast<const CharacterController*>(this)) {
                float r = cc->radius(), h = std::max(cc->height(), 2 * r);
                return Bounds{t->position() + m_center, Vector3(r, h * 0.5f, r)};
            }
            auto* cap = static_cast<const CapsuleCollider*>(this);
            int axis = cap->direction();
            float r = cap->radius() * std::max({s.x, s.y, s.z});
            // Half the straight part between the caps: height 2, scale 1 and radius 0.5 give 0.5.
            // A capsule shorter than its caps clamps to 0, a sphere.
            float half = std::max(cap->height() * s[axis] * 0.5f - r, 0.0f);
            Vector3 dir(0);
            dir[axis] = 1;
            Vector3 c = t->TransformPoint(m_center);
            Vector3 a = c + t->TransformDirection(dir) * half;
            Vector3 b = c - t->TransformDirection(dir) * half;
            return Bounds::FromMinMax(glm::min(a, b) - Vector3(r), glm::max(a, b) + Vector3(r));
        }
        case ColliderKind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider*>(this)->mesh();
            // Mesh boxes come from the vertices alone; m_center plays no part.
            if (!mesh || mesh->vertices.empty()) return Bounds{t->position(), Vector3(0)};
            Bounds b{t->TransformPoint(mesh->vertices.front()), Vector3(0)};
            for (const Vector3& v : mesh->vertices) b.Encapsulate(t->TransformPoint(v));
            return b;
        }
    }
    return {};
}

}  // namespace tf
