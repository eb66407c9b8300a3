#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "engine/scene/ContentRoot.h"
#include "engine/scene/SceneCheck.h"

namespace {

// Every scene and template the game ships validates with every engine, generator and game type
// registered, and every scene of the build list exists.
TEST(ProjectContent, EverySceneAndTemplateIsValid) {
    tf::ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    tf::app::RegisterAllTypes();
    tf::SceneCheckReport r = tf::CheckContent(tf::ContentRoot::Get());
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    for (const auto& w : r.warnings) ADD_FAILURE() << w;
    EXPECT_GE(r.files, 8);
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/loc/Localization.h"

namespace {

// Every localisation term the scenes and templates name has a translation in every language.
TEST(ProjectContent, EveryTermUsedIsTranslatedInEveryLanguage) {
    namespace fs = std::filesystem;
    std::set<std::string> terms;
    // The text value of every "term" and "instruction" key (the files are written one value per
    // key, without escapes in these texts).
    auto collect = [&](const std::string& s, const std::string& key) {
        const std::string quoted = "\"" + key + "\"";
        for (size_t at = s.find(quoted); at != std::string::npos; at = s.find(quoted, at + 1)) {
            size_t colon = s.find_first_not_of(" \t\n", at + quoted.size());
            if (colon == std::string::npos || s[colon] != ':') continue;
            size_t open = s.find_first_not_of(" \t\n", colon + 1);
            if (open == std::string::npos || s[open] != '"') continue;
            size_t close = s.find('"', open + 1);
            if (close != std::string::npos && close > open + 1)
                terms.insert(s.substr(open + 1, close - open - 1));
        }
    };
    for (const char* folder : {"scenes", "templates"})
        for (const auto& e : fs::directory_iterator(fs::path(TRIFORM_CONTENT_DIR) / folder)) {
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            collect(text.str(), "term");
            collect(text.str(), "instruction");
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
