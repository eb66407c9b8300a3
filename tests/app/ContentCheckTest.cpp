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

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/loc/Localization.h"

namespace {

// Every localisation term the scenes and templates name has a translation in every language.
TEST(ProjectContent, EveryTermUsedIsTranslatedInEveryLanguage) {
    namespace fs = std::filesystem;
    std::set<std::string> terms;
    const std::regex termField(R"re("(term|instruction)"\s*:\s*"([^"]+)")re");
    for (const char* folder : {"scenes", "templates"})
        for (const auto& e : fs::directory_iterator(fs::path(TRIFORM_CONTENT_DIR) / folder)) {
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), termField), end; it != end; ++it)
                terms.insert((*it)[2]);
        }
    terms.insert("Level Ins 2");  // the opening cut scene's briefing of Career level 2
    ASSERT_GT(terms.size(), 20u);
    tf::Localization& loc = tf::Localization::Instance();
    loc.Clear();
    ASSERT_EQ(loc.LoadTables(std::string(TRIFORM_CONTENT_DIR) + "/loc"), 3);
    for (const char* code : {"en", "es", "de"}) {
        ASSERT_TRUE(loc.SetLanguage(code));
        for (const std::string& t : terms)
            EXPECT_NE(loc.Translate(t), t) << "'" << t << "' has no translation in " << code;
    }
}

}  // namespace
