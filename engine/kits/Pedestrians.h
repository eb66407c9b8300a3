// Pedestrians of the traffic kit: people walking the sidewalk loops around the blocks near the
// player, who run away along the sidewalk from danger (the player's vehicle coming fast, a
// wrecked car) and never step onto the street. The spawner sits on the pedestrians' group object
// and keeps `count` of them as its children around the player, moving those left far behind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/CityLanes.h"
#include "engine/kits/Traffic.h"

namespace tf {

class TypeInfo;
class PedestrianSpawner;

class Pedestrian : public Behaviour {
    TF_COMPONENT(Pedestrian)
public:
    static void Reflect(TypeInfo& t);
    float walkSpeed = 1.3f;  // m/s
    float runSpeed = 4.5f;   // m/s while fleeing
    float fleeTime = 3;      // seconds it keeps running after the danger was last near

    void Update() override;

    // Puts the pedestrian on block (ix, iz)'s loop at `s` metres along it.
    void PlaceOnLoop(std::shared_ptr<const CityLanes> lanes, PedestrianSpawner* spawner, int ix,
                     int iz, float s, bool clockwise);
    bool fleeing() const { return m_fleeLeft > 0; }
    int blockX() const { return m_ix; }
    int blockZ() const { return m_iz; }

private:
    std::shared_ptr<const CityLanes> m_lanes;
    Ref<PedestrianSpawner> m_spawner;
    int m_ix = 0, m_iz = 0;
    float m_s = 0;
    float m_dir = 1;
    float m_fleeLeft = 0;
};

class PedestrianSpawner : public Behaviour {
    TF_COMPONENT(PedestrianSpawner)
public:
    static void Reflect(TypeInfo& t);
    Ref<TrafficSpawner> traffic;  // its player and its cars are the danger
    Ref<CityGenerator> city;
    std::vector<Ref<GameObject>> templates;  // looks, used in turn
    int count = 30;
    float spawnRadius = 80;       // blocks whose centre lies this near the player
    float recycleDistance = 120;  // a pedestrian farther than this is moved near the player
    float fleeRadius = 14;        // danger this near makes people run
    float dangerSpeed = 3;        // m/s from which the player's movement is a danger
    int seed = 1;

    void Start() override;
    void Update() override;

    // Where danger stands this frame.
    const std::vector<Vector3>& dangers() const { return m_dangers; }
    const std::vector<Ref<Pedestrian>>& pedestrians() const { return m_people; }
    std::shared_ptr<const CityLanes> lanes() const { return m_lanes; }

private:
    bool PickBlock(const Vector3& around, int& ix, int& iz);
    uint32_t Next();
    std::shared_ptr<const CityLanes> m_lanes;
    std::vector<Ref<Pedestrian>> m_people;
    std::vector<Vector3> m_dangers;
    Vector3 m_lastPlayer{0};
    bool m_havePlayer = false;
    uint32_t m_rng = 1;
    size_t m_nextLook = 0;
    size_t m_recycleCursor = 0;
};

}  // namespace tf
