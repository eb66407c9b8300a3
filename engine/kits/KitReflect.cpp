// Scene-data descriptions of the minimap and traffic entry points.
#include "engine/kits/Minimap.h"
#include "engine/kits/Traffic.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void Minimap::Reflect(TypeInfo& t) {
    t.Field("target", &Minimap::target);
    t.Field("radius", &Minimap::radius);
}

void TrafficManager::Reflect(TypeInfo& t) {
    t.Field("maxVehicles", &TrafficManager::maxVehicles);
}

void TrafficSpawner::Reflect(TypeInfo& t) {
    t.Field("player", &TrafficSpawner::player);
}

}  // namespace tf
