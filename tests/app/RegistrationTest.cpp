// The executable's one list of registration calls: each engine module and the game register
// their own types, and no type is claimed by two of them.
#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Text.h"
#include "game/level/LevelType.h"

namespace {

TEST(Registration, EveryTypeIsRegisteredByOneOwnerOnly) {
    tf::LogCapture log;
    tf::app::RegisterAllTypes();
    tf::app::RegisterAllTypes();  // a second start-up path changes nothing
    for (const std::string& name : tf::TypeRegistry::DoubleRegistrations())
        ADD_FAILURE() << name << " is registered by two lists";
    EXPECT_EQ(log.CountContaining("registered twice"), 0);
    // One type of each owner, generators and kit components included.
    for (const char* name : {"BoxCollider", "NavMeshAgent", "AudioSource", "Animator",
                             "VirtualButton", "LocalizedText", "MeshRenderer", "Text", "Minimap",
                             "TrafficSpawner", "BasicBehaviour", "CityGenerator", "RobotModel",
                             "OrbitingCamera", "OnScreenStick", "GameManager", "UIManager"})
        EXPECT_NE(tf::TypeRegistry::Find(name), nullptr) << name;
    EXPECT_NE(tf::EnumRegistry::Get<tf::TextAnchor>(), nullptr);
    EXPECT_NE(tf::EnumRegistry::Get<game::LevelType>(), nullptr);
}

}  // namespace
