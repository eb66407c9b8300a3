#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "engine/scene/ContentSource.h"
#include "engine/scene/SceneCheck.h"

namespace {

// Every scene and template the game ships validates with every engine, generator and game type
// registered, and every scene of the build list exists.
TEST(ProjectContent, EverySceneAndTemplateIsValid) {
    tf::app::RegisterAllTypes(TRIFORM_CONTENT_DIR);
    tf::SceneCheckReport r = tf::CheckContent(tf::DirectoryContent(TRIFORM_CONTENT_DIR));
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    for (const auto& w : r.warnings) ADD_FAILURE() << w;
    EXPECT_GE(r.files, 8);
}

}  // namespace
