// Pairs and messages: after each step the touching and overlapping pairs are read from Bullet's
// contact manifolds, compared with the pairs of the step before, and the resulting trigger and
// collision messages are delivered through handles, after the step, never from inside Bullet.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace tf {

using namespace phys;

// A pair is worth examining when at least one side moves (static colliders never meet each
// other), the layers interact, and it can yield something: a trigger message, or a contact with
// a dynamic body. Kinematic and character colliders only meet triggers and dynamic bodies.
bool PhysicsWorld::Impl::Allowed(const ObjInfo& a, const ObjInfo& b) const {
    if (!a.moving && !b.moving) return false;
    if (a.ownerId == b.ownerId) return false;
    if (!(a.trigger || b.trigger || a.dynamic || b.dynamic)) return false;
    if (a.trigger && b.trigger) return false;
    return (layerMask[a.layer] & (1u << b.layer)) != 0;
}

bool PhysicsWorld::Impl::ProxiesAllowed(const Proxy& a, const Proxy& b) const {
    if (!a.collider || !b.collider) return false;
    if ((layerMask[a.layer] & (1u << b.layer)) == 0) return false;
    return !Ignored(*a.collider, *b.collider);
}

Proxy* PhysicsWorld::Impl::Resolve(const btCollisionObject* obj, int childIndex) const {
    auto* info = static_cast<const ObjInfo*>(obj->getUserPointer());
    if (!info) return nullptr;
    if (info->proxy) return info->proxy;
    if (info->body) {
        const auto& parts = info->body->parts;
        if (childIndex >= 0 && size_t(childIndex) < parts.size()) return parts[size_t(childIndex)];
        return parts.empty() ? nullptr : parts.front();
    }
    return nullptr;
}

void PhysicsWorld::Impl::CollectPairs() {
    hits.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* mf = dispatcher->getManifoldByIndexInternal(i);
        const int np = mf->getNumContacts();
        if (np == 0) continue;
        auto* ia = static_cast<const ObjInfo*>(mf->getBody0()->getUserPointer());
        auto* ib = static_cast<const ObjInfo*>(mf->getBody1()->getUserPointer());
        if (!ia || !ib) continue;
        const bool trigger = ia->trigger || ib->trigger;
        const bool compound = ia->body || ib->body;
        for (int k = 0; k < (compound ? np : 1); ++k) {
            // Single objects: any point of the manifold counts, so look for a touching one.
            int pick = k;
            if (!compound) {
                pick = -1;
                for (int j = 0; j < np; ++j)
                    if (mf->getContactPoint(j).getDistance() <= 1e-3f) {
                        pick = j;
                        break;
                    }
                if (pick < 0) break;
            } else if (mf->getContactPoint(k).getDistance() > 1e-3f) {
                continue;
            }
            const btManifoldPoint& pt = mf->getContactPoint(pick);
            Proxy* a = Resolve(mf->getBody0(), ia->body ? pt.m_index0 : -1);
            Proxy* b = Resolve(mf->getBody1(), ib->body ? pt.m_index1 : -1);
            if (!a || !b || a == b || !ProxiesAllowed(*a, *b)) continue;
            // Stable sides: the trigger hears first, otherwise the lower handle.
            if (trigger ? b->trigger : a->handle > b->handle) std::swap(a, b);
            hits.push_back(PairHit{PairKey(a->handle, b->handle), a, b, mf, trigger});
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const PairHit& x, const PairHit& y) { return x.key < y.key; });

    // Merge the sorted hits with the sorted state of the last step.
    events.clear();
    collisions.clear();
    nextPairs.clear();
    size_t i = 0, j = 0;
    while (i < hits.size() || j < pairs.size()) {
        if (j >= pairs.size() || (i < hits.size() && hits[i].key < pairs[j].key)) {
            // New pair: enter. All hits of one key are adjacent; gather contacts from them.
            const PairHit& h = hits[i];
            Ref<Collider> ra(h.a->collider), rb(h.b->collider);
            nextPairs.push_back(PairState{h.key, ra, rb, h.trigger});
            if (h.trigger) {
                events.push_back(
                    Event{EventType::TriggerEnter, ra, rb, h.a->serial, h.b->serial, -1});
            } else {
                CollisionData cd;
                const Rigidbody* rba = h.a->collider->attachedRigidbody();
                const Rigidbody* rbb = h.b->collider->attachedRigidbody();
                // Velocities from before the solver pulled them apart.
                auto vel = [](const Rigidbody* r) {
                    return r && !r->isKinematic() ? r->m_stepStartVelocity : Vector3(0);
                };
                cd.relativeVelocity = vel(rba) - vel(rbb);
                size_t k = i;
                for (; k < hits.size() && hits[k].key == h.key; ++k) {
                    const btPersistentManifold* mf = hits[k].manifold;
                    auto* i0 = static_cast<const ObjInfo*>(mf->getBody0()->getUserPointer());
                    bool aIsBody0 = i0 && (i0->proxy == h.a || (i0->body && h.a->body == i0->body));
                    for (int q = 0; q < mf->getNumContacts(); ++q) {
                        const btManifoldPoint& pt = mf->getContactPoint(q);
                        if (pt.getDistance() > 1e-3f) continue;
                        ContactPoint c;
                        // Bullet's normal points from body 1 towards body 0.
                        Vector3 n = FromBt(pt.m_normalWorldOnB);
                        c.normal = aIsBody0 ? n : -n;
                        c.point =
                            FromBt(aIsBody0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
                        c.separation = pt.getDistance();
                        c.thisCollider = ra;
                        c.otherCollider = rb;
                        cd.contacts.push_back(c);
                    }
                }
                collisions.push_back(std::move(cd));
                events.push_back(Event{EventType::CollisionEnter, ra, rb, h.a->serial, h.b->serial,
                                       int(collisions.size() - 1)});
            }
            const uint64_t key = h.key;
            while (i < hits.size() && hits[i].key == key) ++i;
        } else if (i >= hits.size() || pairs[j].key < hits[i].key) {
            // Gone: exit (only for live colliders; departures by disable were dropped already).
            const PairState& s = pairs[j];
            if (s.trigger && s.a && s.b)
                events.push_back(Event{EventType::TriggerExit, s.a, s.b, 0, 0, -1});
            ++j;
        } else {
            const PairState& s = pairs[j];
            nextPairs.push_back(s);
            if (s.trigger) events.push_back(Event{EventType::TriggerStay, s.a, s.b, 0, 0, -1});
            const uint64_t key = s.key;
            while (i < hits.size() && hits[i].key == key) ++i;
            ++j;
        }
    }
    pairs.swap(nextPairs);
    // Exits first, then enters, then stays, then collisions; each group in pair order. A counting
    // sort through a kept buffer: the step allocates nothing here once the buffer has grown.
    constexpr int kTypes = int(EventType::CollisionEnter) + 1;
    size_t start[kTypes + 1] = {};
    for (const Event& e : events) ++start[int(e.type) + 1];
    for (int t = 0; t < kTypes; ++t) start[t + 1] += start[t];
    sortedEvents.resize(events.size());
    for (Event& e : events) sortedEvents[start[int(e.type)]++] = std::move(e);
    events.swap(sortedEvents);
}

namespace {

bool StillThere(const Ref<Collider>& r, uint32_t serial, const PhysicsWorld::Impl& impl) {
    Collider* c = r.get();
    if (!c || !c->isRegistered()) return false;
    if (serial == 0) return true;
    return impl.proxies[size_t(c->physicsSlot())]->serial == serial;
}

}  // namespace

void PhysicsWorld::Impl::Deliver(Collider& self, Collider& other, EventType type,
                                 const Collision* c) {
    GameObject* go = self.gameObject();
    Rigidbody* rb = self.attachedRigidbody();
    GameObject* targets[2] = {go, rb && rb->gameObject() != go ? rb->gameObject() : nullptr};
    for (GameObject* t : targets) {
        if (!t) continue;
        receivers.clear();
        for (auto& comp : t->components())
            if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.push_back(b);
        // Copied first: a message may add components to the object.
        size_t count = receivers.size();
        for (size_t k = 0; k < count; ++k) {
            Behaviour* b = receivers[k];
            if (!b->isActiveAndEnabled()) continue;
            switch (type) {
                case EventType::TriggerEnter:
                    b->OnTriggerEnter(other);
                    break;
                case EventType::TriggerStay:
                    b->OnTriggerStay(other);
                    break;
                case EventType::TriggerExit:
                    b->OnTriggerExit(other);
                    break;
                case EventType::CollisionEnter:
                    b->OnCollisionEnter(*c);
                    break;
            }
            if (!other.isRegistered() && type != EventType::TriggerExit) return;
        }
    }
}

void PhysicsWorld::Impl::Dispatch() {
    if (events.empty()) return;
    // Messages may enable, disable or create colliders; the lists they touch are not the
    // scratch lists read here.
    std::vector<Event> batch;
    batch.swap(events);
    std::vector<CollisionData> cols;
    cols.swap(collisions);
    dispatching = true;
    for (const Event& e : batch) {
        const bool exit = e.type == EventType::TriggerExit;
        auto alive = [&](const Ref<Collider>& r, uint32_t serial) {
            return exit ? r.get() != nullptr : StillThere(r, serial, *this);
        };
        if (!alive(e.a, e.serialA) || !alive(e.b, e.serialB)) continue;
        Collider& a = *e.a;
        Collider& b = *e.b;
        if (e.type == EventType::CollisionEnter) {
            const CollisionData& cd = cols[size_t(e.collision)];
            Collision ca;
            ca.collider = e.b;
            ca.thisCollider = e.a;
            ca.relativeVelocity = cd.relativeVelocity;
            ca.contacts = cd.contacts;
            Deliver(a, b, e.type, &ca);
            if (!alive(e.a, e.serialA) || !alive(e.b, e.serialB)) continue;
            Collision cb;
            cb.collider = e.a;
            cb.thisCollider = e.b;
            cb.relativeVelocity = -cd.relativeVelocity;
            cb.contacts = cd.contacts;
            for (ContactPoint& p : cb.contacts) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
            }
            Deliver(b, a, e.type, &cb);
        } else {
            Deliver(a, b, e.type, nullptr);
            if (!alive(e.a, e.serialA) || !alive(e.b, e.serialB)) continue;
            Deliver(b, a, e.type, nullptr);
        }
    }
    dispatching = false;
    batch.clear();
    if (events.empty()) events.swap(batch);  // keep the capacity
}

}  // namespace tf
