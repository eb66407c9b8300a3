// Drives the navigation agent on its object from one random reachable point to the next, with a
// short rest at each: traffic that roams without routes. Given a city, each goal lies straight
// along the street the agent is on and well inside the streets, so what it drives keeps to the
// roads and turns only where streets cross.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/kits/CityGenerator.h"
#include "engine/nav/NavMeshAgent.h"

namespace tf {

class TypeInfo;

class NavWanderer : public Behaviour {
    TF_COMPONENT(NavWanderer)
public:
    float radius = 40;         // how far from the agent a new goal may lie
    float restTime = 1;        // seconds of rest at each goal
    float arriveDistance = 2;  // this close to the goal counts as arrived
    float giveUpTime = 30;     // a goal not reached in this time is replaced
    float kerbMargin = 3;      // with a city: the goal keeps this far from the blocks
    Ref<CityGenerator> city;   // optional: goals on its streets only
    int maxTries = 12;         // random draws per new goal before it rests and tries again

    void Start() override;
    void Update() override;

    // Read by tests and tools.
    bool hasGoal() const { return m_hasGoal; }
    Vector3 goal() const { return m_goal; }
    int goalsChosen() const { return m_goals; }

    static void Reflect(TypeInfo& t);

private:
    bool PickGoal();
    bool Acceptable(const Vector3& p) const;

    Ref<NavMeshAgent> m_agent;
    bool m_hasGoal = false;
    Vector3 m_goal{0, 0, 0};
    float m_rest = 0;     // rest left before the next goal
    float m_driving = 0;  // time spent on the current goal
    int m_goals = 0;
};

}  // namespace tf
