// The content check: reports every bad file under a content tree; the project's own content is
// clean.
#include <gtest/gtest.h>

#include "engine/scene/SceneCheck.h"
#include "tests/engine/scene/SceneFixture.h"

namespace tf::test {
namespace {

// The check goes past the first bad file and looks beyond the build list: Typo is not listed there
// and is still reported.
TEST(SceneCheck, ReportsEveryBadFileAndWarnsAboutScenesNotWrittenYet) {
    // This is a plain TEST without the scene fixture, so the types must be registered here, or
    // Health itself would be unknown.
    RegisterTestTypes();
    auto content = MemoryContent(
        {{"build.json", R"({"scenes": ["MainMenu", "Demo"]})"},
         {"scenes/Demo.json", R"({"objects": [{"template": "Crate"}, {"template": "Broken"}]})"},
         {"scenes/Typo.json", R"({"objects": [{"name": "A", "components": [{"type": "Helth"}]}]})"},
         {"templates/Crate.json", R"({"name": "Crate"})"},
         {"templates/Broken.json",
          R"({"name": "Broken", "components": [{"type": "Health", "MaxHealth": true}]})"}},
        "content");
    SceneCheckReport r = CheckContent(content);
    // The build list, two scenes and two templates.
    EXPECT_EQ(r.files, 5);
    // Order matters in this comparison: templates come before scenes. The one mistake in Broken is
    // reported twice, at its source and again at the scene that uses it.
    EXPECT_EQ(r.errors,
              (std::vector<std::string>{
                  "content/templates/Broken.json: /components/0/MaxHealth: expected int, got true",
                  "content/scenes/Demo.json: /objects/1/template: template 'Broken' is invalid: "
                  "content/templates/Broken.json: /components/0/MaxHealth: expected int, got true",
                  "content/scenes/Typo.json: /objects/0/components/0/type: unknown component type "
                  "'Helth'"}));
    // A listed scene without a file is a warning and not an error.
    EXPECT_EQ(r.warnings, (std::vector<std::string>{
                              "content/build.json: scene 'MainMenu' is in the build list but "
                              "content/scenes/MainMenu.json does not exist yet"}));
}

}  // namespace
}  // namespace tf::test
