// The traffic kit: the manager that caps how many vehicles drive at once, the spawner that keeps
// that many traffic cars on the lanes around the player (recycling those left far behind), and
// the traffic car that follows its lanes on the right, keeps to the lane's centre line, and slows
// and stops for whatever stands ahead. A car is wrecked when its delayed removal is set going (an
// explosion does that); a wreck no longer drives and leaves with its removal.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/CityLanes.h"
#include "engine/kits/VehicleRemoval.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace tf {

class TypeInfo;

class TrafficManager : public Behaviour {
    TF_COMPONENT(TrafficManager)
public:
    static void Reflect(TypeInfo& t);
    static inline Ref<TrafficManager> live;
    int maxVehicles = 10;  // vehicles driving at once

    void OnEnable() override { live = this; }
    void OnDisable() override {
        if (live.get() == this) live.reset();
    }
};

class TrafficCar : public Behaviour {
    TF_COMPONENT(TrafficCar)
public:
    static void Reflect(TypeInfo& t);
    float cruiseSpeed = 9;    // m/s on a clear lane
    float turnSpeed = 5;      // m/s through a turn at a crossing
    float acceleration = 4;   // m/s²
    float braking = 12;       // m/s²
    float steerRate = 90;     // degrees per second
    float lookAhead = 14;     // how far ahead it looks for obstacles
    float stopGap = 3;        // the gap it stops at behind an obstacle (from its front)
    float halfLength = 2.2f;  // front bumper ahead of the origin
    float sensorRadius = 0.8f;
    float sensorHeight = 0.9f;
    int obstacleMask = layers::kDefaultRaycastLayers;

    void Awake() override;
    void FixedUpdate() override;

    // Puts the car on `lane` at `along` metres from its start, at rest, pointing along it.
    void PlaceOnLane(std::shared_ptr<const CityLanes> lanes, const Lane& lane, float along,
                     uint32_t seed);
    bool wrecked() const;
    const Lane& lane() const { return m_lane; }
    // Driving along a lane (not crossing an intersection between two of them).
    bool onLane() const { return m_onLane; }
    float speed() const { return m_speed; }
    // Distance to what the sensor saw ahead (from the front), or lookAhead when clear.
    float clearAhead() const { return m_clear; }
    const CityLanes* lanes() const { return m_lanes.get(); }

private:
    void NextLane();
    float Sense();
    std::shared_ptr<const CityLanes> m_lanes;
    Lane m_lane, m_next;
    bool m_onLane = true;
    bool m_wreckSet = false;
    float m_speed = 0;
    float m_yaw = 0;
    float m_clear = 0;
    uint32_t m_rng = 1;
    int m_senseTick = 0;
    Ref<Rigidbody> m_body;
    Ref<Collider> m_collider;
    Ref<VehicleRemoval> m_removal;
};

class TrafficSpawner : public Behaviour {
    TF_COMPONENT(TrafficSpawner)
public:
    static void Reflect(TypeInfo& t);
    Ref<GameObject> player;                     // vehicles spawn around it
    Ref<CityGenerator> city;                    // the streets whose lanes they drive
    std::vector<Ref<GameObject>> carTemplates;  // looks, used in turn
    Ref<GameObject> carParent;    // the group the cars live under; none spawn while it is off
    float spawnRadius = 110;      // cars appear within this distance of the player...
    float minSpawnDistance = 35;  // ...but not nearer than this
    float recycleDistance = 150;  // a car farther than this is moved back near the player
    float minGap = 12;            // between a new car and any other on its lane
    int spawnsPerFrame = 2;
    int seed = 1;

    void Start() override;
    void Update() override;

    // Live (not yet removed) cars this spawner made.
    const std::vector<Ref<TrafficCar>>& cars() const { return m_cars; }
    int liveCount() const { return int(m_cars.size()); }
    // The cap in force: the live manager's maximum (0 without one).
    static int MaxVehicles();
    std::shared_ptr<const CityLanes> lanes() const { return m_lanes; }

private:
    bool PickSpawn(const Vector3& around, Lane& lane, float& along);
    bool Free(const Lane& lane, const Vector3& at) const;
    uint32_t Next();
    std::shared_ptr<const CityLanes> m_lanes;
    std::vector<Lane> m_allLanes;
    std::vector<Ref<TrafficCar>> m_cars;
    uint32_t m_rng = 1;
    size_t m_nextLook = 0;
    size_t m_recycleCursor = 0;
};

}  // namespace tf
