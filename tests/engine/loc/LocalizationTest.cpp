/*
 * Drives the process-wide Localization instance with small in-memory tables and checks what labels
 * show as terms and languages change. A label is a game object with a LocalizedText, which holds
 * the term, and a ShownText, which records the string it is told to display. Because the tables,
 * the current language and PlayerPrefs outlive a single test, the fixture resets them on both
 * sides of each test. The last test works without the fixture and loads the tables of the content
 * directory instead.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/loc/Localization.h"
#include "engine/loc/LocalizedText.h"
#include "engine/loc/TextTarget.h"
#include "engine/platform/PlayerPrefs.h"

using namespace tf;

namespace {

// Stands in for the UI's text component.
class ShownText : public Component, public TextTarget {
    TF_COMPONENT(ShownText)
public:
    std::string text;
    int writes = 0;
    void SetDisplayedText(const std::string& t) override {
        text = t;
        ++writes;
    }
};

struct LocFixture : ::testing::Test {
    World world;
    Localization& loc = Localization::Instance();

    void SetUp() override {
        // This has to come before RestoreLanguage, which reads the stored language key: a "de"
        // left by another test would otherwise become the starting language.
        PlayerPrefs::Use(nullptr);
        loc.Clear();
        ASSERT_TRUE(loc.LoadTable("en", R"({"name": "English",
            "terms": {"Menu/Play": "Play", "Menu/Quit": "Quit"}})",
                                  "en.json"));
        // Menu/Quit has no German entry, and the language test relies on that gap to see a label
        // fall back to its term.
        ASSERT_TRUE(loc.LoadTable("de", R"({"name": "Deutsch",
            "terms": {"Menu/Play": "Spielen"}})",
                                  "de.json"));
        loc.RestoreLanguage();
    }
    void TearDown() override {
        loc.Clear();
        PlayerPrefs::Use(nullptr);
    }

    // The term is written straight to the field after AddComponent, so the component does not have
    // it yet while it is being added. With targetFirst false, the LocalizedText is also added
    // while there is no text component to write to.
    ShownText* MakeText(const std::string& term, bool targetFirst = true) {
        auto* go = GameObject::Create("label " + term);
        ShownText* shown = nullptr;
        if (targetFirst) shown = go->AddComponent<ShownText>();
        go->AddComponent<LocalizedText>()->term = term;
        if (!targetFirst) shown = go->AddComponent<ShownText>();
        return shown;
    }
};

TEST_F(LocFixture, ShowsTheTranslationOrTheTermItself) {
    ShownText* play = MakeText("Menu/Play");
    ShownText* unknown = MakeText("Menu/Nothing");
    world.Step(0.02f);
    EXPECT_EQ(play->text, "Play");
    EXPECT_EQ(unknown->text, "Menu/Nothing");
}

TEST_F(LocFixture, ATextComponentAddedAfterwardsIsFilledAtStart) {
    ShownText* late = MakeText("Menu/Quit", false);
    EXPECT_EQ(late->text, "");
    // The first frame is when the label looks for its text component again, so the order in which
    // the two were added stops mattering.
    world.Step(0.02f);
    EXPECT_EQ(late->text, "Quit");
}

TEST_F(LocFixture, ATextChangedByCodeAfterItsTranslationIsKeptAtStart) {
    // A typewriter: the term is set, its translation taken, and the text typed out from empty.
    ShownText* typed = MakeText("", true);
    auto* lt = typed->gameObject()->GetComponent<LocalizedText>();
    lt->SetTerm("Menu/Play");
    // Overwrites the full "Play" that SetTerm has already delivered. If start translated again
    // regardless, the label would jump from "P" to "Play".
    typed->SetDisplayedText("P");
    world.Step(0.02f);  // the label's first frame
    EXPECT_EQ(typed->text, "P");
    // A term given after creation, before the first frame, is still shown then.
    ShownText* late = MakeText("", true);
    // Assigning the field bypasses SetTerm, so nothing is displayed until the label's first frame
    // picks the term up.
    late->gameObject()->GetComponent<LocalizedText>()->term = "Menu/Quit";
    world.Step(0.02f);
    EXPECT_EQ(late->text, "Quit");
}

TEST_F(LocFixture, ChangingTheLanguageRefreshesEveryLiveTextAndIsStored) {
    ShownText* play = MakeText("Menu/Play");
    ShownText* quit = MakeText("Menu/Quit");
    ShownText* hidden = MakeText("Menu/Play");
    world.Step(0.02f);
    hidden->gameObject()->SetActive(false);
    auto* dead = MakeText("Menu/Play")->gameObject();
    Destroy(dead);
    // Lets the destruction take effect, so the language change below runs with one label gone and
    // one inactive.
    world.Step(0.02f);

    // No frame is stepped between this call and the checks: active labels are rewritten inside
    // SetLanguage itself.
    ASSERT_TRUE(loc.SetLanguage("de"));
    EXPECT_EQ(play->text, "Spielen");
    EXPECT_EQ(quit->text, "Menu/Quit");  // no German entry: the term itself
    EXPECT_EQ(hidden->text, "Play");     // inactive: refreshed when shown again
    EXPECT_EQ(PlayerPrefs::GetString(Localization::kLanguageKey), "de");
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(hidden->text, "Spielen");

    // The label must remember the term and not the fallback text it shows: "Menu/Quit" appears
    // under German, then turns into "Quit" once English is back.
    play->gameObject()->GetComponent<LocalizedText>()->SetTerm("Menu/Quit");
    EXPECT_EQ(play->text, "Menu/Quit");
    ASSERT_TRUE(loc.SetLanguage("en"));
    EXPECT_EQ(play->text, "Quit");
}

TEST_F(LocFixture, TheStoredChoiceIsRestoredAndUnknownLanguagesRefused) {
    LogCapture cap;
    // A refused language leaves the current one in place, so the fixture's "en" is still active
    // afterwards.
    EXPECT_FALSE(loc.SetLanguage("fr"));
    EXPECT_TRUE(cap.Has("localisation: no language 'fr'"));
    EXPECT_EQ(loc.language(), "en");

    PlayerPrefs::SetString(Localization::kLanguageKey, "de");
    // The stored choice wins over the argument: "de" is stored and "en" is passed, and the result
    // is "de".
    loc.RestoreLanguage("en");
    EXPECT_EQ(loc.language(), "de");
    PlayerPrefs::SetString(Localization::kLanguageKey, "xx");
    // "xx" has no table, so here the argument decides and the rejected stored value is logged.
    loc.RestoreLanguage("de");
    EXPECT_EQ(loc.language(), "de");
    EXPECT_TRUE(cap.Has("localisation: stored language 'xx' is not available; using 'de'"));
    PlayerPrefs::DeleteKey(Localization::kLanguageKey);
    // The language is "de" at this point, so the "en" expected next is chosen by this call and not
    // left over.
    loc.RestoreLanguage("");
    EXPECT_EQ(loc.language(), "en");
}

TEST_F(LocFixture, BadTablesAreReportedWithTheirSource) {
    LogCapture cap;
    EXPECT_FALSE(loc.LoadTable("fr", "{\"terms\": ", "fr.json"));
    EXPECT_TRUE(cap.Has("localisation: fr.json is not a JSON object; language 'fr' not loaded"));
    EXPECT_FALSE(loc.LoadTable("../x", "{}", "x.json"));
    // Faults inside a well-formed table cost only the entry concerned: the number and the unknown
    // key are logged and skipped, while "Esci" still loads.
    EXPECT_TRUE(loc.LoadTable("it", R"({"terms": {"Menu/Play": 3, "Menu/Quit": "Esci"},
                                        "extra": 1})",
                              "it.json"));
    EXPECT_TRUE(cap.Has("localisation: it.json: term 'Menu/Play' must be text (ignored)"));
    EXPECT_TRUE(cap.Has("localisation: it.json: unknown entry 'extra' (ignored)"));
    ASSERT_TRUE(loc.SetLanguage("it"));
    EXPECT_EQ(loc.Translate("Menu/Play"), "Menu/Play");
    EXPECT_EQ(loc.Translate("Menu/Quit"), "Esci");
}

TEST(LocalizationContent, ShippedTablesLoadCleanAndCoverTheEnglishTerms) {
    Localization& loc = Localization::Instance();
    loc.Clear();
    LogCapture cap;
    EXPECT_EQ(loc.LoadTables(std::string(TRIFORM_CONTENT_DIR) + "/loc"), 3);
    // Skipped entries and refused files would show up here as warnings, which the table count
    // alone would not reveal.
    EXPECT_EQ(cap.CountAtLeast(LogLevel::Warning), 0);
    EXPECT_EQ(loc.languages(), (std::vector<std::string>{"de", "en", "es"}));
    EXPECT_EQ(loc.LanguageName("de"), "Deutsch");
    loc.RestoreLanguage("en");
    // This list is written by hand, so a new term is checked for translations only once it is
    // added here.
    std::vector<std::string> terms = {"Menu/Play", "Menu/Settings", "Menu/Quit", "Menu/Back"};
    for (const char* code : {"es", "de"}) {
        PlayerPrefs::Use(nullptr);
        ASSERT_TRUE(loc.SetLanguage(code));
        // Translate returns the term itself when there is no entry, so a result that differs from
        // the term proves the translation exists.
        for (const auto& t : terms) EXPECT_NE(loc.Translate(t), t) << code << " " << t;
    }
    loc.Clear();
    PlayerPrefs::Use(nullptr);
}

}  // namespace
