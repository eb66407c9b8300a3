/*
 * Keeps a crowd walking the sidewalk loops of city blocks near the player. The spawner builds one
 * CityLanes at Start and shares it with its pedestrians. Its Update lists the current dangers,
 * moves far walkers to nearer blocks and then fills the crowd up to `count`. Each Pedestrian keeps
 * a block, a distance along its loop and a direction, reads the spawner's dangers to decide
 * whether to run, and takes its pose from the loop.
 */
#include "engine/kits/Pedestrians.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/Traffic.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void Pedestrian::Reflect(TypeInfo& t) {
    t.Field("walkSpeed", &Pedestrian::walkSpeed);
    t.Field("runSpeed", &Pedestrian::runSpeed);
    t.Field("fleeTime", &Pedestrian::fleeTime);
}

void PedestrianSpawner::Reflect(TypeInfo& t) {
    t.Field("traffic", &PedestrianSpawner::traffic);
    t.Field("city", &PedestrianSpawner::city);
    t.Field("templates", &PedestrianSpawner::templates);
    t.Field("count", &PedestrianSpawner::count);
    t.Field("spawnRadius", &PedestrianSpawner::spawnRadius);
    t.Field("recycleDistance", &PedestrianSpawner::recycleDistance);
    t.Field("fleeRadius", &PedestrianSpawner::fleeRadius);
    t.Field("dangerSpeed", &PedestrianSpawner::dangerSpeed);
    t.Field("seed", &PedestrianSpawner::seed);
}

// --- one pedestrian --------------------------------------------------------------------------

void Pedestrian::PlaceOnLoop(std::shared_ptr<const CityLanes> lanes, PedestrianSpawner* spawner,
                             int ix, int iz, float s, bool clockwise) {
    // Serves new copies and recycled walkers alike, so it resets the whole walk, including a
    // flight in progress.
    m_lanes = std::move(lanes);
    m_spawner = spawner;
    m_ix = ix;
    m_iz = iz;
    m_s = s;
    m_dir = clockwise ? -1.f : 1.f;
    m_fleeLeft = 0;
    const Vector3 p = m_lanes->LoopPoint(ix, iz, s);
    // The facing comes from a point half a unit further on in the walking direction.
    const Vector3 ahead = m_lanes->LoopPoint(ix, iz, s + m_dir * 0.5f) - p;
    transform()->SetPositionAndRotation(p, math::LookRotation(ahead));
}

void Pedestrian::Update() {
    const float dt = Time::deltaTime();
    if (!m_lanes || dt <= 0) return;
    // The loop distance is the true state, not the transform: anything else that moves the object
    // is overwritten below.
    const Vector3 here = m_lanes->LoopPoint(m_ix, m_iz, m_s);
    if (const PedestrianSpawner* sp = m_spawner.get()) {
        const float r2 = sp->fleeRadius * sp->fleeRadius;
        for (const Vector3& d : sp->dangers()) {
            Vector3 rel = here - d;
            rel.y = 0;
            if (glm::dot(rel, rel) > r2) continue;
            // Away along the sidewalk: the way that opens the distance.
            const Vector3 fwd = m_lanes->LoopPoint(m_ix, m_iz, m_s + 1) - d;
            const Vector3 back = m_lanes->LoopPoint(m_ix, m_iz, m_s - 1) - d;
            // Compares a step each way along the loop. With the danger 2 units straight behind,
            // forward gives 9 and back gives 1 (squared), so it runs forward; a tie also goes
            // forward.
            m_dir = glm::dot(fwd, fwd) >= glm::dot(back, back) ? 1.f : -1.f;
            // Renewed in each frame with a danger in range, so the run lasts fleeTime beyond the
            // last one. The first danger in range decides alone.
            m_fleeLeft = fleeTime;
            break;
        }
    }
    const float speed = m_fleeLeft > 0 ? runSpeed : walkSpeed;
    m_fleeLeft = std::max(0.f, m_fleeLeft - dt);
    m_s = std::fmod(m_s + m_dir * speed * dt, m_lanes->LoopLength());
    // fmod keeps the sign, so a backward step past the start is lifted into range: -1.5 on a loop
    // of 100 becomes 98.5.
    if (m_s < 0) m_s += m_lanes->LoopLength();
    const Vector3 p = m_lanes->LoopPoint(m_ix, m_iz, m_s);
    const Vector3 step = p - here;
    // A step of almost nothing has no direction to look along, so the old facing stays.
    if (glm::dot(step, step) > 1e-8f)
        transform()->SetPositionAndRotation(p, math::LookRotation(step));
    else
        transform()->SetPosition(p);
}

// --- the spawner -----------------------------------------------------------------------------

uint32_t PedestrianSpawner::Next() {
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return m_rng;
}

void PedestrianSpawner::Start() {
    m_rng = uint32_t(seed) * 2246822519u + 7;
    // The shifts and xors in Next would turn a zero state into zero forever.
    if (!m_rng) m_rng = 1;
    if (CityGenerator* c = city.get())
        m_lanes = std::make_shared<const CityLanes>(*c);
    else
        Log::Warning("PedestrianSpawner on '", gameObject()->name, "': no city, no pedestrians");
}

// Draws up to 24 random blocks and accepts the first whose middle lies within spawnRadius. On
// false, ix and iz hold a rejected draw and must not be used.
bool PedestrianSpawner::PickBlock(const Vector3& around, int& ix, int& iz) {
    for (int tries = 0; tries < 24; ++tries) {
        ix = int(Next() % uint32_t(m_lanes->blocksX()));
        iz = int(Next() % uint32_t(m_lanes->blocksZ()));
        // From the loop's start corner to the middle: with a block of 40 and an inset of 2, that
        // is 18 along each axis.
        const Vector3 c = m_lanes->LoopPoint(ix, iz, 0) +
                          Vector3(m_lanes->blockSize() / 2 - m_lanes->walkInset(), 0,
                                  m_lanes->blockSize() / 2 - m_lanes->walkInset());
        Vector3 d = c - around;
        d.y = 0;
        if (glm::dot(d, d) <= spawnRadius * spawnRadius) return true;
    }
    return false;
}

void PedestrianSpawner::Update() {
    std::erase_if(m_people, [](const Ref<Pedestrian>& p) { return !p; });
    // Cleared before the early return, so nobody flees from old dangers once the player is gone.
    m_dangers.clear();
    const TrafficSpawner* ts = traffic.get();
    const GameObject* p = ts ? ts->player.get() : nullptr;
    if (!m_lanes || !p || !p->activeInHierarchy()) {
        // Forgets the last position, so a player who reappears elsewhere is not taken for a fast
        // one.
        m_havePlayer = false;
        return;
    }
    const Vector3 at = p->transform()->position();
    const float dt = Time::deltaTime();
    // Compares distance with dangerSpeed * dt: at speed 8 and 0.02 s, moving more than 0.16 units
    // makes the player a danger.
    if (m_havePlayer && dt > 0 && glm::length(at - m_lastPlayer) > dangerSpeed * dt)
        m_dangers.push_back(at);
    m_lastPlayer = at;
    m_havePlayer = true;
    for (const Ref<TrafficCar>& c : ts->cars())
        if (const TrafficCar* car = c.get(); car && car->wrecked())
            m_dangers.push_back(car->transform()->position());

    // Checks at most eight walkers a frame, and the cursor carries on next time: a crowd of 100 is
    // covered in 13 frames.
    for (size_t n = 0; n < m_people.size() && n < 8; ++n) {
        m_recycleCursor = (m_recycleCursor + 1) % m_people.size();
        Pedestrian* ped = m_people[m_recycleCursor].get();
        if (!ped) continue;
        Vector3 d = ped->transform()->position() - at;
        d.y = 0;
        if (glm::dot(d, d) <= recycleDistance * recycleDistance) continue;
        int ix = 0, iz = 0;
        if (PickBlock(at, ix, iz))
            ped->PlaceOnLoop(m_lanes, this, ix, iz,
                             float(Next() % 1000) / 1000.f * m_lanes->LoopLength(),
                             Next() % 2 == 0);
    }

    if (templates.empty()) return;
    while (int(m_people.size()) < count) {
        int ix = 0, iz = 0;
        if (!PickBlock(at, ix, iz)) break;
        const GameObject* look = nullptr;
        // Takes the first template still present, starting at m_nextLook and wrapping round, so
        // empty entries are passed over.
        for (size_t i = 0; i < templates.size() && !look; ++i)
            look = templates[(m_nextLook + i) % templates.size()].get();
        m_nextLook = (m_nextLook + 1) % templates.size();
        if (!look) break;
        GameObject* copy = Instantiate(look, transform());
        if (!copy) break;
        copy->SetActive(true);
        Pedestrian* ped = copy->GetComponent<Pedestrian>();
        if (!ped) {
            Log::Error("PedestrianSpawner: template '", look->name, "' has no Pedestrian");
            Destroy(copy);
            // Leaves the loop because m_people has not grown: if every template lacked the
            // component, the loop would never end.
            break;
        }
        ped->PlaceOnLoop(m_lanes, this, ix, iz,
                         float(Next() % 1000) / 1000.f * m_lanes->LoopLength(), Next() % 2 == 0);
        m_people.push_back(ped);
    }
}

}  // namespace tf
