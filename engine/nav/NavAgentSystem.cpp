/*
 * Moves a world's NavMeshAgents with one Detour crowd and copies the outcome onto their
 * transforms. RequestTarget only checks and queues a destination; OnAfterUpdate follows agents
 * that game code moved, hands queued requests to the crowd within the path budget, advances it,
 * then writes back position, rotation, velocity and remaining distance. EnsureCrowd guards the
 * entry points, as a new mesh or outgrown limits replace the crowd and void its indexes. An index
 * of -1 means the agent is not in the crowd, and the update skips it.
 */
#include "engine/nav/NavAgentSystem.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

namespace tf {

namespace {
constexpr int kInitialCapacity = 128;
// Half sizes of the box searched around a destination: 2 units to each side, 4 up and down.
const float kExtents[3] = {2.0f, 4.0f, 2.0f};
}  // namespace

struct NavAgentSystem::Impl {
    // This body runs before the members are destroyed, so the crowd is freed while `mesh` still
    // keeps alive the navigation mesh it points into.
    ~Impl() {
        if (crowd) dtFreeCrowd(crowd);
    }
    dtCrowd* crowd = nullptr;
    std::shared_ptr<NavMeshData> mesh;  // the mesh the crowd was made for
    int capacity = 0;
    float maxRadius = 0;
};

NavAgentSystem::NavAgentSystem() : m(std::make_unique<Impl>()) {}

// The agents are not owned here and can outlive the system, so their links to it and to its crowd
// are cut.
NavAgentSystem::~NavAgentSystem() {
    for (NavMeshAgent* a : m_agents) {
        a->m_system = nullptr;
        a->m_crowdIndex = -1;
        a->m_queued = false;
        a->m_pending = false;
    }
}

NavAgentSystem& NavAgentSystem::Of(World& world) {
    if (auto* s = world.GetSystem<NavAgentSystem>()) return *s;
    return world.AddSystem<NavAgentSystem>();
}

// (Re)makes the crowd when the current mesh changed or the agents outgrew it; agents are placed
// again at their present positions.
bool NavAgentSystem::EnsureCrowd() {
    const auto& mesh = NavMesh::current();
    float maxRadius = 0;
    for (NavMeshAgent* a : m_agents) maxRadius = std::max(maxRadius, a->radius);
    // Only growth forces a remake; fewer or thinner agents keep the present crowd.
    bool remake = mesh != m->mesh || !m->crowd || int(m_agents.size()) > m->capacity ||
                  maxRadius > m->maxRadius;
    if (!remake) return m->crowd != nullptr;
    // These indexes are slots of the old crowd and mean nothing in the next one.
    for (NavMeshAgent* a : m_agents) a->m_crowdIndex = -1;
    if (m->crowd) dtFreeCrowd(m->crowd);
    m->crowd = nullptr;
    m->mesh = mesh;
    // With no crowd, each later call tries again, so the agents are placed once a mesh is there.
    if (!mesh) return false;
    // Spare room avoids a remake for each new agent: the 129th outgrows 128 and the new capacity
    // is 258.
    m->capacity = std::max(kInitialCapacity, int(m_agents.size()) * 2);
    // Leaves half as much again for wider agents: a radius of 2 gives 3, while 0.5 gives 0.75 and
    // is raised to 1.
    m->maxRadius = std::max(maxRadius * 1.5f, 1.0f);
    m->crowd = dtAllocCrowd();
    if (!m->crowd ||
        !m->crowd->init(m->capacity, m->maxRadius, const_cast<dtNavMesh*>(mesh->detourMesh()))) {
        Log::Error("navigation agents: cannot create the crowd");
        if (m->crowd) dtFreeCrowd(m->crowd);
        m->crowd = nullptr;
        return false;
    }
    // Filter 0 serves both the agents' paths and the destination checks below; this mask admits
    // polygons with any flag set.
    m->crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
    dtObstacleAvoidanceParams avoid = *m->crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    m->crowd->setObstacleAvoidanceParams(0, &avoid);
    // A new crowd knows no targets, so paths are asked for again. RequestTarget calls EnsureCrowd
    // in turn, which finds mesh, capacity and radius already matching and returns without another
    // remake.
    for (NavMeshAgent* a : m_agents) {
        Place(*a);
        if (a->m_wantsPath && !a->m_stopped) RequestTarget(*a);
    }
    return true;
}

namespace {
dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) {
    dtCrowdAgentParams p;
    // Zeroes the fields that are not set below, which would otherwise hold garbage.
    std::memset(&p, 0, sizeof(p));
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = a.speed;
    // Both ranges grow with the radius: 0.5 gives 6 for neighbours and 15 for path shortcuts.
    p.collisionQueryRange = a.radius * 12.0f;
    p.pathOptimizationRange = a.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}
}  // namespace

bool NavAgentSystem::Place(NavMeshAgent& a) {
    if (!m->crowd) return false;
    // The transform sits baseOffset above the mesh; the update adds the offset back when it writes
    // the position.
    Vector3 pos = a.transform()->position() - Vector3(0, a.baseOffset, 0);
    dtCrowdAgentParams p = ParamsOf(a);
    a.m_crowdIndex = m->crowd->addAgent(&pos.x, &p);
    // Remembered so that the next update does not take this placing for a move by game code.
    a.m_version = a.transform()->version();
    a.m_placed = a.transform()->position();
    return a.m_crowdIndex >= 0;
}

void NavAgentSystem::Unplace(NavMeshAgent& a) {
    if (m->crowd && a.m_crowdIndex >= 0) m->crowd->removeAgent(a.m_crowdIndex);
    a.m_crowdIndex = -1;
}

// The agent joins the list first, because EnsureCrowd sizes the crowd by it and a remake places
// everyone listed. The index test then keeps the newcomer from being placed twice.
void NavAgentSystem::Add(NavMeshAgent& a) {
    if (a.m_system == this) return;
    a.m_system = this;
    m_agents.push_back(&a);
    if (EnsureCrowd() && a.m_crowdIndex < 0) Place(a);
}

void NavAgentSystem::Remove(NavMeshAgent& a) {
    if (a.m_system != this) return;
    // The queue holds bare pointers, so the agent must leave it or ServeQueue would later reach an
    // agent that is gone.
    Dequeue(a);
    a.m_pending = false;
    Unplace(a);
    m_agents.erase(std::remove(m_agents.begin(), m_agents.end(), &a), m_agents.end());
    a.m_system = nullptr;
    a.m_hasPath = false;
    a.m_velocity = Vector3(0);
}

// Checks the destination now (so the caller learns at once whether it is near the mesh) and
// queues the path; a request already waiting keeps its place and takes the new destination.
bool NavAgentSystem::RequestTarget(NavMeshAgent& a) {
    if (!EnsureCrowd() || a.m_crowdIndex < 0) return false;
    const dtNavMeshQuery* q = m->crowd->getNavMeshQuery();
    dtPolyRef ref = 0;
    float nearest[3];
    q->findNearestPoly(&a.m_destination.x, kExtents, m->crowd->getFilter(0), &ref, nearest);
    if (!ref) return false;
    if (!a.m_queued) {
        a.m_queued = true;
        m_queue.push_back(&a);
    }
    a.m_pending = true;
    return true;
}

void NavAgentSystem::Dequeue(NavMeshAgent& a) {
    if (!a.m_queued) return;
    a.m_queued = false;
    // m_queued is true just while the agent waits in the queue, so find does not return end, which
    // erase must not be given.
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &a));
}

// Hands one waiting request to the crowd, which searches the path in its next update. False
// when the request no longer stands (the agent was stopped, left the mesh or the goal did).
bool NavAgentSystem::Serve(NavMeshAgent& a) {
    a.m_queued = false;
    if (a.m_crowdIndex < 0 || a.m_stopped || !a.m_wantsPath) {
        a.m_pending = false;
        return false;
    }
    // Looked up afresh, since the destination or the mesh may have changed while the request
    // waited.
    const dtNavMeshQuery* q = m->crowd->getNavMeshQuery();
    dtPolyRef ref = 0;
    float nearest[3];
    q->findNearestPoly(&a.m_destination.x, kExtents, m->crowd->getFilter(0), &ref, nearest);
    if (!ref || !m->crowd->requestMoveTarget(a.m_crowdIndex, ref, nearest)) {
        a.m_pending = false;
        return false;
    }
    a.m_hasPath = true;
    return true;
}

void NavAgentSystem::ServeQueue() {
    size_t taken = 0;
    int served = 0;
    // Only requests the crowd accepts use up the budget. With a budget of 2 and a stopped agent
    // ahead of three good ones, three entries are taken, two are served and the last waits.
    while (taken < m_queue.size() && served < m_budget)
        if (Serve(*m_queue[taken++])) ++served;
    m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(taken));
    m_servedLastFrame = served;
    m_served += served;
}

void NavAgentSystem::SetPathBudget(int paths) {
    // At least one, since with zero the queue would never move.
    m_budget = std::max(1, paths);
}

void NavAgentSystem::Stop(NavMeshAgent& a) {
    Dequeue(a);
    a.m_pending = false;
    if (!m->crowd || a.m_crowdIndex < 0) return;
    m->crowd->resetMoveTarget(a.m_crowdIndex);
    const float zero[3] = {0, 0, 0};
    // The agent stays in the crowd with a wanted velocity of zero, so it brakes within its
    // acceleration instead of halting at once.
    m->crowd->requestMoveVelocity(a.m_crowdIndex, zero);
}

bool NavAgentSystem::Warp(NavMeshAgent& a, const Vector3& position) {
    // Place reads the transform, so it is moved first. It stays moved even when false is returned.
    a.transform()->SetPosition(position + Vector3(0, a.baseOffset, 0));
    if (!EnsureCrowd()) return false;
    // Leaving and rejoining the crowd drops the old path and speed, so a wanted destination is
    // requested again below.
    Unplace(a);
    if (!Place(a)) return false;
    if (a.m_wantsPath && !a.m_stopped) RequestTarget(a);
    return true;
}

// Needs a crowd and a valid index. The two ranges are not compared, as they follow from the
// radius.
void NavAgentSystem::Refresh(NavMeshAgent& a) {
    dtCrowdAgentParams p = ParamsOf(a);
    const dtCrowdAgentParams& cur = m->crowd->getAgent(a.m_crowdIndex)->params;
    if (cur.maxSpeed != p.maxSpeed || cur.radius != p.radius || cur.height != p.height ||
        cur.maxAcceleration != p.maxAcceleration)
        m->crowd->updateAgentParameters(a.m_crowdIndex, &p);
}

void NavAgentSystem::OnAfterUpdate(World&, float dt) {
    if (m_agents.empty() || !EnsureCrowd()) return;
    for (NavMeshAgent* a : m_agents) {
        if (a->m_crowdIndex < 0) continue;
        // Moved by game code since our last write: follow it. A turn alone leaves the agent where
        // the crowd has it, path and all.
        if (a->transform()->version() != a->m_version &&
            a->transform()->position() != a->m_placed) {
            Unplace(*a);
            Place(*a);
            if (a->m_wantsPath && !a->m_stopped) RequestTarget(*a);
            if (a->m_crowdIndex < 0) continue;
        }
        Refresh(*a);
    }
    ServeQueue();
    // At dt 0 the crowd stands still, though requests are still handed over and results written
    // back.
    if (dt > 0) m->crowd->update(dt, nullptr);
    for (NavMeshAgent* a : m_agents) {
        if (a->m_crowdIndex < 0) continue;
        const dtCrowdAgent* ag = m->crowd->getAgent(a->m_crowdIndex);
        Vector3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
        a->m_velocity = Vector3(ag->vel[0], ag->vel[1], ag->vel[2]);
        // Remaining distance: along the corners the crowd steers by, then straight to the goal.
        float remaining = 0;
        // In other target states the distance stays 0, unless the request is still pending.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && a->m_hasPath) {
            Vector3 prev = pos;
            bool reachedEnd = false;
            // The crowd keeps only the next few corners. On a straight line with corners at 3 and
            // 7 and the goal at 12, the sum is 3 + 4, plus 5 for the rest; a corner flagged as the
            // end is already the goal.
            for (int i = 0; i < ag->ncorners; ++i) {
                Vector3 c(ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1],
                          ag->cornerVerts[i * 3 + 2]);
                remaining += glm::distance(prev, c);
                prev = c;
                if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
            }
            Vector3 target(ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]);
            if (!reachedEnd) remaining += glm::distance(prev, target);
            // The floor of 0.01 lets an agent with a stopping distance of 0 arrive despite
            // rounding.
            if (remaining <= std::max(a->stoppingDistance, 0.01f)) {
                // Arrived: stop steering, keep the destination.
                m->crowd->resetMoveTarget(a->m_crowdIndex);
                const float zero[3] = {0, 0, 0};
                m->crowd->requestMoveVelocity(a->m_crowdIndex, zero);
                // Keeps the arrival from being handled again next frame. m_wantsPath is not
                // touched, so being moved by game code or a remade crowd sets the agent off again.
                a->m_hasPath = false;
            }
        }
        a->m_pending = a->m_queued || ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                       ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                       ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
        // Until the path is known, the straight distance to the goal stands in for its length.
        if (a->m_pending) remaining = glm::distance(pos, a->m_destination);
        a->m_remaining = remaining;
        if (a->updatePosition) {
            a->transform()->SetPosition(pos + Vector3(0, a->baseOffset, 0));
        }
        if (a->updateRotation && a->angularSpeed > 0) {
            Vector3 flat(a->m_velocity.x, 0, a->m_velocity.z);
            // Below about 0.01 units per second the direction is mostly noise, and normalising a
            // zero vector is undefined, so the heading is kept.
            if (glm::dot(flat, flat) > 1e-4f) {
                Quaternion want = math::LookRotation(glm::normalize(flat));
                // Turns by at most angularSpeed * dt: 120 at a dt of 0.02 allows 2.4 per step.
                a->transform()->SetRotation(
                    math::RotateTowards(a->transform()->rotation(), want, a->angularSpeed * dt));
            }
        }
        // Taken after our own writes, so a later difference comes from elsewhere. The position is
        // read back rather than reused, so rounding in the transform does not look like a move.
        a->m_version = a->transform()->version();
        a->m_placed = a->transform()->position();
    }
}

}  // namespace tf
