// Scene-data description of the navigation agent.
#include "engine/nav/NavReflect.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

// Ties each name used by scene data to a member of the agent. The strings are separate from the
// C++ identifiers, so renaming a member leaves its data name unchanged, while changing a string
// changes the name data must use.
void NavMeshAgent::Reflect(TypeInfo& t) {
    t.Field("speed", &NavMeshAgent::speed);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.Field("acceleration", &NavMeshAgent::acceleration);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.Field("baseOffset", &NavMeshAgent::baseOffset);
    t.Field("radius", &NavMeshAgent::radius);
    t.Field("height", &NavMeshAgent::height);
    t.Field("updatePosition", &NavMeshAgent::updatePosition);
    t.Field("updateRotation", &NavMeshAgent::updateRotation);
    t.Field("areaMask", &NavMeshAgent::areaMask);
    t.Method("ResetPath", &NavMeshAgent::ResetPath);
    t.Method("SetIsStopped", &NavMeshAgent::SetIsStopped);
}

void NavMeshSurface::Reflect(TypeInfo& t) {
    // Only the bake inputs are described; the mesh, its file name and the loaded flag are worked
    // out in Awake.
    t.Field("cellSize", &NavMeshSurface::cellSize);
    t.Field("agentRadius", &NavMeshSurface::agentRadius);
    t.Field("layerMask", &NavMeshSurface::layerMask);
}

void RegisterNavTypes() {
    // The initialiser of a function-local static runs once, even when threads race to the first
    // call.
    static const bool once = [] {
        TypeRegistry::Register<NavMeshAgent>();
        TypeRegistry::Register<NavMeshSurface>();
        return true;
    }();
    (void)once;
}

}  // namespace tf
