/*
 * Alternates between resting and driving. Update counts a rest down, asks PickGoal for a random
 * point the agent can reach, and then only watches the distance and the clock until the goal ends
 * and the next rest begins. Start must run first, since it fetches the agent that both of them
 * use.
 */
#include "engine/kits/NavWanderer.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void NavWanderer::Reflect(TypeInfo& t) {
    t.Field("radius", &NavWanderer::radius);
    t.Field("restTime", &NavWanderer::restTime);
    t.Field("arriveDistance", &NavWanderer::arriveDistance);
    t.Field("giveUpTime", &NavWanderer::giveUpTime);
    t.Field("kerbMargin", &NavWanderer::kerbMargin);
    t.Field("city", &NavWanderer::city);
    t.Field("maxTries", &NavWanderer::maxTries);
}

void NavWanderer::Start() {
    m_agent = GetComponent<NavMeshAgent>();
    m_rest = restTime;
}

void NavWanderer::Update() {
    NavMeshAgent* agent = m_agent.get();
    // Both timers stand still while the agent is off the mesh, so a rest or drive carries on from
    // where it stopped.
    if (!agent || !agent->isOnNavMesh()) return;
    const float dt = Time::deltaTime();
    if (m_hasGoal) {
        m_driving += dt;
        const Vector3 p = transform()->position();
        // Height is left out, so an object whose origin sits above the mesh can still arrive.
        const float flat = glm::distance(Vector3(p.x, 0, p.z), Vector3(m_goal.x, 0, m_goal.z));
        if (flat > arriveDistance && m_driving < giveUpTime) return;
        m_hasGoal = false;
        m_rest = restTime;
    }
    // A goal that ended just above falls through to here, so with restTime 0 the next one is
    // picked in the same frame.
    m_rest -= dt;
    if (m_rest > 0) return;
    // No goal found this time: rest again rather than draw every frame.
    if (!PickGoal()) m_rest = restTime;
}

// Tests the point and four more at kerbMargin along world X and Z: with a margin of 3, a point 2
// units from a block along either axis fails.
bool NavWanderer::Acceptable(const Vector3& p) const {
    const CityGenerator* c = city.get();
    if (!c) return true;
    const float m = kerbMargin;
    for (const Vector3& d :
         {Vector3(0), Vector3(m, 0, 0), Vector3(-m, 0, 0), Vector3(0, 0, m), Vector3(0, 0, -m)})
        if (!c->IsOnStreet(p + d)) return false;
    return true;
}

bool NavWanderer::PickGoal() {
    const Vector3 from = transform()->position();
    for (int i = 0; i < maxTries; ++i) {
        Vector3 offset;
        if (city) {
            // Straight along a street: the drive only turns where streets cross.
            const float d = Random::Range(-radius, radius);
            offset = Random::value() < 0.5f ? Vector3(d, 0, 0) : Vector3(0, 0, d);
        } else {
            const Vector2 r = Random::insideUnitCircle() * radius;
            offset = Vector3(r.x, 0, r.y);
        }
        NavMeshHit hit;
        if (!NavMesh::SamplePosition(from + offset, hit, 4)) continue;
        // Sampling may have shifted the drawn point, so the snapped one is tested.
        if (!Acceptable(hit.position)) continue;
        NavMeshPath path;
        // A partial path would stop short of the goal, so only a complete one counts.
        if (!NavMesh::CalculatePath(from, hit.position, m_agent->areaMask, path) ||
            path.status != NavMeshPathStatus::PathComplete)
            continue;
        if (!m_agent->SetDestination(hit.position)) continue;
        m_goal = hit.position;
        m_hasGoal = true;
        m_driving = 0;
        ++m_goals;
        return true;
    }
    return false;
}

}  // namespace tf
