/*
 * Keeps cars driving on the city's lanes around the player. The spawner builds one lane set in
 * Start and shares it with its cars; its Update drops removed cars, moves distant ones and fills
 * up to the cap, both through PickSpawn and PlaceOnLane. From then on a car drives itself in
 * FixedUpdate: it finds its leg, steers at a point ahead, picks a speed from the turn and the
 * sensed gap, and writes the body's velocity. A car that was not placed has no lanes and stays
 * idle.
 */
#include "engine/kits/Traffic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/VehicleRemoval.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void TrafficManager::Reflect(TypeInfo& t) {
    t.Field("maxVehicles", &TrafficManager::maxVehicles);
}

void TrafficCar::Reflect(TypeInfo& t) {
    t.Field("cruiseSpeed", &TrafficCar::cruiseSpeed);
    t.Field("turnSpeed", &TrafficCar::turnSpeed);
    t.Field("acceleration", &TrafficCar::acceleration);
    t.Field("braking", &TrafficCar::braking);
    t.Field("steerRate", &TrafficCar::steerRate);
    t.Field("lookAhead", &TrafficCar::lookAhead);
    t.Field("stopGap", &TrafficCar::stopGap);
    t.Field("halfLength", &TrafficCar::halfLength);
    t.Field("sensorRadius", &TrafficCar::sensorRadius);
    t.Field("sensorHeight", &TrafficCar::sensorHeight);
    t.Field("obstacleMask", &TrafficCar::obstacleMask);
}

void TrafficSpawner::Reflect(TypeInfo& t) {
    t.Field("player", &TrafficSpawner::player);
    t.Field("city", &TrafficSpawner::city);
    t.Field("carTemplates", &TrafficSpawner::carTemplates);
    t.Field("carParent", &TrafficSpawner::carParent);
    t.Field("spawnRadius", &TrafficSpawner::spawnRadius);
    t.Field("minSpawnDistance", &TrafficSpawner::minSpawnDistance);
    t.Field("recycleDistance", &TrafficSpawner::recycleDistance);
    t.Field("minGap", &TrafficSpawner::minGap);
    t.Field("spawnsPerFrame", &TrafficSpawner::spawnsPerFrame);
    t.Field("seed", &TrafficSpawner::seed);
}

namespace {

// The state must not be 0, since 0 only yields 0 again; the callers replace a zero seed with 1.
// From 1 the first result is 270369.
uint32_t XorShift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Degrees from +Z towards +X: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float YawOf(const Vector3& d) {
    return glm::degrees(std::atan2(d.x, d.z));
}

}  // namespace

// --- the car ---------------------------------------------------------------------------------

void TrafficCar::Awake() {
    m_body = GetComponent<Rigidbody>();
    m_collider = GetComponent<Collider>();
    m_removal = GetComponent<VehicleRemoval>();
}

// A car without a VehicleRemoval never counts as wrecked.
bool TrafficCar::wrecked() const {
    const VehicleRemoval* r = m_removal.get();
    return r && r->kill;
}

// Used for new and for recycled cars, so it resets speed, sensed gap and body motion left from the
// old place. Lanes, random state and lane must be set before NextLane, which reads all three.
void TrafficCar::PlaceOnLane(std::shared_ptr<const CityLanes> lanes, const Lane& lane, float along,
                             uint32_t seed) {
    m_lanes = std::move(lanes);
    m_rng = seed ? seed : 1;
    m_lane = lane;
    m_onLane = true;
    m_speed = 0;
    m_clear = lookAhead;
    // A remainder of 2 delays the first look by one step compared with 0 or 1, which spreads the
    // casts of cars placed together.
    m_senseTick = int(seed % 3);
    NextLane();
    const Vector3 dir = m_lanes->Direction(lane);
    m_yaw = YawOf(dir);
    transform()->SetPositionAndRotation(m_lanes->LaneStart(lane) + dir * along,
                                        math::Euler(0, m_yaw, 0));
    if (Rigidbody* rb = m_body.get()) {
        rb->SetVelocity(Vector3(0));
        rb->SetAngularVelocity(Vector3(0));
    }
}

void TrafficCar::NextLane() {
    const std::vector<Lane> next = m_lanes->Next(m_lane);
    // Needs at least one following lane, as the modulo is by their number.
    m_next = next[XorShift(m_rng) % next.size()];
}

// The obstacle ahead, if any, as the gap between the front bumper and it.
float TrafficCar::Sense() {
    const Vector3 fwd = math::Euler(0, m_yaw, 0) * Vector3(0, 0, 1);
    // The cast runs straight along the heading while a turn bends away from it, so in a crossing
    // it reaches 7 m at most.
    const float reach = m_onLane ? lookAhead : std::min(lookAhead, 7.0f);
    // Set back by the radius so that the sphere's front starts level with the bumper: 2.2 - 0.8
    // puts the centre 1.4 m ahead, and the hit distance is then the gap itself.
    const Vector3 origin =
        transform()->position() + fwd * (halfLength - sensorRadius) + Vector3(0, sensorHeight, 0);
    RaycastHit hit;
    if (PhysicsWorld::Of(World::Current())
            .SphereCast(origin, sensorRadius, fwd, hit, reach, obstacleMask,
                        QueryTriggerInteraction::Ignore, m_collider.get()))
        return hit.distance;
    return lookAhead;
}

void TrafficCar::FixedUpdate() {
    Rigidbody* rb = m_body.get();
    if (!m_lanes || !rb) return;
    if (wrecked()) {
        // From here on the wreck is the physics world's: it falls, tumbles and is pushed.
        if (!m_wreckSet) {
            m_wreckSet = true;
            rb->SetUseGravity(true);
            rb->SetFreezeRotation(false);
        }
        return;
    }
    const float dt = Time::fixedDeltaTime();
    const Vector3 pos = transform()->position();

    // The leg being driven: along a lane, or across the crossing to the next lane's start.
    Vector3 a, b;
    float along = 0, len = 1;
    Vector3 dir(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
        a = m_onLane ? m_lanes->LaneStart(m_lane) : m_lanes->LaneEnd(m_lane);
        b = m_onLane ? m_lanes->LaneEnd(m_lane) : m_lanes->LaneStart(m_next);
        Vector3 seg = b - a;
        seg.y = 0;
        // The floor keeps the division valid when both ends coincide.
        len = std::max(glm::length(seg), 0.01f);
        dir = seg / len;
        along = glm::dot(pos - a, dir);
        // A leg counts as done half a metre early: on a 60 m lane the car changes over at 59.5 m.
        // The loop then measures the next leg in the same step, with three passes as the limit.
        if (along < len - 0.5f) break;
        if (m_onLane) {
            m_onLane = false;
        } else {
            // The lane must move on first, because NextLane chooses among the followers of m_lane.
            m_lane = m_next;
            NextLane();
            m_onLane = true;
        }
    }
    // The point it steers for, 4 m on. Across a crossing the path bends from one lane into the
    // next (a quadratic curve whose control point is where the two lanes' lines meet), so the car
    // comes out of a turn on the new lane's line.
    Vector3 carrot;
    if (m_onLane) {
        // The point lies on the centre line, so a car beside it is drawn back; it stops at the
        // lane's end.
        carrot = a + dir * std::min(len, std::max(along, 0.f) + 4.0f);
    } else {
        const Vector3 inDir = m_lanes->Direction(m_lane), outDir = m_lanes->Direction(m_next);
        // For a = (0, 0, 0), b = (6, 0, 6) and a lane along +Z this is (0, 0, 6). After 2 m of the
        // 8.49 m chord u is 0.71, and the point steered for is about (3, 0, 5.5).
        const Vector3 ctrl = a + inDir * glm::dot(b - a, inDir);
        const float u = std::max(along, 0.f) / len + 4.0f / len;
        if (u >= 1) {
            // Past the curve's end the point runs on along the new lane by the metres left over.
            carrot = b + outDir * ((u - 1) * len);
        } else {
            const float w = 1 - u;
            carrot = a * (w * w) + ctrl * (2 * w * u) + b * (u * u);
        }
    }
    Vector3 toCarrot = carrot - pos;
    toCarrot.y = 0;
    // A point almost underfoot gives no usable heading, so the old yaw stays.
    if (glm::length(toCarrot) > 0.05f) {
        const float wanted = YawOf(toCarrot);
        const float delta = math::DeltaAngle(m_yaw, wanted);
        const float step = steerRate * dt;
        m_yaw += std::clamp(delta, -step, step);
    }
    transform()->SetRotation(math::Euler(0, m_yaw, 0));

    // Speed: cruise on a lane, slower through a turn, less as an obstacle comes near.
    const bool turning = !(m_lanes->Direction(m_next) == m_lanes->Direction(m_lane));
    float want = cruiseSpeed;
    // Slowing starts in the last 10 m of the lane, before the turn itself.
    if (turning && (!m_onLane || len - along < 10)) want = std::min(want, turnSpeed);
    if (--m_senseTick <= 0) {
        m_senseTick = 3;  // a look every third step; in between the gap shrinks as it drives
        m_clear = Sense();
    } else {
        m_clear = std::max(0.f, m_clear - m_speed * dt);
    }
    // With a 14 m look and a 3 m stop gap, an obstacle at 8.5 m halves a cruise of 9 to 4.5 m/s;
    // below 3.3 m the car stops.
    if (m_clear < stopGap + 0.3f)
        want = 0;
    else if (m_clear < lookAhead)
        want = std::min(want, cruiseSpeed * std::clamp((m_clear - stopGap) /
                                                           std::max(lookAhead - stopGap, 0.1f),
                                                       0.f, 1.f));
    const Vector3 fwd = math::Euler(0, m_yaw, 0) * Vector3(0, 0, 1);
    const Vector3 side = CityLanes::RightOf(fwd);
    const Vector3 v = rb->velocity();
    // A car held back (pushed, or against something) does not build up speed it cannot use.
    m_speed = std::min(m_speed, std::max(0.f, glm::dot(v, fwd)) + acceleration * dt);
    m_speed = math::MoveTowards(m_speed, want, (want > m_speed ? acceleration : braking) * dt);
    // Sideways motion fades instead of ending at once: a 0.02 s step keeps about 89 percent of it.
    const float vs = glm::dot(v, side) * std::exp(-6 * dt);
    // Height is corrected by velocity, aiming to close the difference in 0.1 s: 0.2 m too low
    // gives 2 m/s upwards, limited to 5.
    const float vy = std::clamp((a.y - pos.y) / 0.1f, -5.f, 5.f);
    rb->SetVelocity(fwd * m_speed + side * vs + Vector3(0, vy, 0));
}

// --- the spawner -----------------------------------------------------------------------------

int TrafficSpawner::MaxVehicles() {
    const TrafficManager* m = TrafficManager::live.get();
    return m ? std::max(0, m->maxVehicles) : 0;
}

uint32_t TrafficSpawner::Next() {
    return XorShift(m_rng);
}

void TrafficSpawner::Start() {
    m_rng = uint32_t(seed) * 2654435761u + 1;
    // The unsigned product may wrap to 0, which XorShift cannot leave.
    if (!m_rng) m_rng = 1;
    if (CityGenerator* c = city.get()) {
        m_lanes = std::make_shared<const CityLanes>(*c);
        m_allLanes = m_lanes->AllLanes();
    } else {
        Log::Warning("TrafficSpawner on '", gameObject()->name, "': no city, no traffic");
    }
}

// Measures the flat distance to each car of this spawner, whatever lane it is on.
bool TrafficSpawner::Free(const Lane&, const Vector3& at) const {
    for (const Ref<TrafficCar>& c : m_cars)
        if (const TrafficCar* car = c.get()) {
            Vector3 d = car->transform()->position() - at;
            d.y = 0;
            if (glm::dot(d, d) < minGap * minGap) return false;
        }
    return true;
}

// Draws up to 16 random spots and takes the first one inside the distance band with room around
// it. On failure it returns false and leaves lane and along untouched.
bool TrafficSpawner::PickSpawn(const Vector3& around, Lane& lane, float& along) {
    if (m_allLanes.empty()) return false;
    for (int tries = 0; tries < 16; ++tries) {
        const Lane& l = m_allLanes[Next() % m_allLanes.size()];
        // Keeps 2 m from both ends: on a 60 m lane, a draw of 500 gives 2 + 0.5 * 56 = 30 m.
        const float t = 2 + float(Next() % 1000) / 1000.f * (m_lanes->LaneLength() - 4);
        const Vector3 at = m_lanes->LaneStart(l) + m_lanes->Direction(l) * t;
        Vector3 d = at - around;
        d.y = 0;
        const float dist = glm::length(d);
        if (dist < minSpawnDistance || dist > spawnRadius || !Free(l, at)) continue;
        lane = l;
        along = t;
        return true;
    }
    return false;
}

void TrafficSpawner::Update() {
    // Comes first because liveCount is the list's size: a removed car frees its slot here, while a
    // wreck holds its slot until it is gone.
    std::erase_if(m_cars, [](const Ref<TrafficCar>& c) { return !c; });
    GameObject* p = player.get();
    if (!m_lanes || !p || !p->activeInHierarchy() || carTemplates.empty()) return;
    if (carParent && !carParent->activeInHierarchy()) return;
    const Vector3 at = p->transform()->position();

    // Cars left far behind come back on a lane near the player (a few per frame at most).
    for (size_t n = 0; n < m_cars.size() && n < 8; ++n) {
        // The cursor carries over between frames, so 20 cars are all checked within three frames.
        m_recycleCursor = (m_recycleCursor + 1) % m_cars.size();
        TrafficCar* car = m_cars[m_recycleCursor].get();
        if (!car || car->wrecked()) continue;
        Vector3 d = car->transform()->position() - at;
        d.y = 0;
        if (glm::dot(d, d) <= recycleDistance * recycleDistance) continue;
        Lane lane;
        float along = 0;
        // Without a free spot the car stays where it is until the cursor comes round again.
        if (PickSpawn(at, lane, along)) car->PlaceOnLane(m_lanes, lane, along, Next());
    }

    const int cap = MaxVehicles();
    // The cap only stops new cars; lowering it removes none.
    for (int spawned = 0; liveCount() < cap && spawned < spawnsPerFrame; ++spawned) {
        Lane lane;
        float along = 0;
        if (!PickSpawn(at, lane, along)) break;
        // Takes the first template still alive from the current turn on, wrapping round; if entry
        // 1 of three is gone, its turn uses entry 2.
        const GameObject* look = nullptr;
        for (size_t i = 0; i < carTemplates.size() && !look; ++i)
            look = carTemplates[(m_nextLook + i) % carTemplates.size()].get();
        m_nextLook = (m_nextLook + 1) % carTemplates.size();
        if (!look) break;
        GameObject* copy = Instantiate(look, carParent ? carParent->transform() : nullptr);
        if (!copy) break;
        copy->SetActive(true);
        TrafficCar* car = copy->GetComponent<TrafficCar>();
        if (!car) {
            Log::Error("TrafficSpawner: car template '", look->name, "' has no TrafficCar");
            Destroy(copy);
            break;
        }
        car->PlaceOnLane(m_lanes, lane, along, Next());
        // Placed and listed before the next pass, so Free already keeps the following car clear of
        // this one.
        m_cars.push_back(car);
    }
}

}  // namespace tf
