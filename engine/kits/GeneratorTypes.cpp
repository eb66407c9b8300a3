/*
 * Registers five generator components by type alone; each one needs its own line here before scene
 * data can create it by name.
 */
#include "engine/kits/GeneratorTypes.h"

#include "engine/kits/CityGenerator.h"
#include "engine/kits/HeroModels.h"
#include "engine/kits/OrbitingCamera.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void RegisterGeneratorTypes() {
    TypeRegistry::Register<CityGenerator>();
    TypeRegistry::Register<RobotModel>();
    TypeRegistry::Register<VehicleModel>();
    TypeRegistry::Register<AnimalModel>();
    TypeRegistry::Register<OrbitingCamera>();
}

}  // namespace tf
