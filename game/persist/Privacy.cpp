/*
 * Shows or hides the consent panel at Start from the saved "Policy" value, and stores the answer
 * when the player agrees.
 */
#include "game/persist/Privacy.h"

#include "engine/core/GameObject.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void privacy::Reflect(tf::TypeInfo& t) {
    t.Field("priv_Policy", &privacy::priv_Policy);
    t.Method("link", &privacy::link);
    t.Method("Agree", &privacy::Agree);
    t.Method("Exit", &privacy::Exit);
}

void privacy::Start() {
    // A missing key reads as 1, so the panel shows on a first run; after Agree has stored 2, later
    // starts hide it.
    if (priv_Policy) priv_Policy->SetActive(tf::PlayerPrefs::GetInt("Policy", 1) == 1);
}

void privacy::link() {
    tf::System::OpenURL(tf::Settings::Current().privacyPolicyPage);
}

void privacy::Agree() {
    tf::PlayerPrefs::SetInt("Policy", 2);
}

void privacy::Exit() {
    tf::System::Quit();
}

}  // namespace game
