/*
 * Walks the player through a list of steps, with x as the index of the current one. Start hides
 * every step's control and description, switches on the gameplay controls and shows step 0. Each
 * Next then advances x and lets TutInfo swap the hints, until x passes the last step and the
 * tutorial is stored as done.
 */
#include "game/frontend/Tutorial.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/level/GameManager.h"

namespace game {

namespace {

void SetActive(const tf::Ref<tf::GameObject>& g, bool active) {
    if (tf::GameObject* o = g.get()) o->SetActive(active);
}

tf::GameObject* ObjectOf(const tf::Ref<tf::Text>& t) {
    return t ? t->gameObject() : nullptr;
}

// A control on a canvas of its own is shown and hidden through the canvas, so it keeps running.
void Reveal(const tf::Ref<tf::GameObject>& control, bool show) {
    tf::GameObject* g = control.get();
    if (!g) return;
    if (tf::Canvas* c = g->GetComponent<tf::Canvas>())
        c->SetEnabled(show);
    else
        g->SetActive(show);
}

}  // namespace

void BtnsInfo::Reflect(tf::TypeInfo& t) {
    t.Field("ButtonObj", &BtnsInfo::ButtonObj);
    t.Field("animatedHand", &BtnsInfo::animatedHand);
    t.Field("Discription", &BtnsInfo::Discription);
}

void Tutorial::Reflect(tf::TypeInfo& t) {
    t.Field("InfoPnl", &Tutorial::InfoPnl);
    t.Field("Nextbtn", &Tutorial::Nextbtn);
    t.Field("ins", &Tutorial::ins);
    t.Field("DeactivateSpecifics", &Tutorial::DeactivateSpecifics);
    t.Method("Next", &Tutorial::Next);
    t.Method("SkipTutorial", &Tutorial::SkipTutorial);
}

void Tutorial::Start() {
    for (const auto& g : DeactivateSpecifics) {
        tf::GameObject* o = g.get();
        if (!o) continue;
        // A button stays visible and only stops responding; an object without one is hidden.
        if (tf::Button* b = o->GetComponent<tf::Button>())
            b->interactable = false;
        else
            o->SetActive(false);
    }
    for (const BtnsInfo& s : ins) {
        Reveal(s.ButtonObj, false);
        if (tf::GameObject* d = ObjectOf(s.Discription)) d->SetActive(false);
    }
    if (GameManager* gm = GameManager::ins.get()) {
        SetActive(gm->MainControls, true);
        if (!gm->Players.empty()) {
            SetActive(gm->Players.front().PlayerCam, true);
            SetActive(gm->Players.front().PlayerControls, true);
        }
    }
    if (ins.empty()) {
        tf::Log::Warning("Tutorial on '", gameObject()->name, "' has no steps");
        // With no steps, the first call to Next goes straight to the finishing branch.
        return;
    }
    TutInfo(0);
}

// Puts away the previous step's hand and description but not its control, so the controls revealed
// so far stay on screen. An index outside the list changes nothing.
void Tutorial::TutInfo(int a) {
    if (a < 0 || size_t(a) >= ins.size()) return;
    if (a > 0) {
        const BtnsInfo& prev = ins[size_t(a - 1)];
        SetActive(prev.animatedHand, false);
        if (tf::GameObject* d = ObjectOf(prev.Discription)) d->SetActive(false);
        SetActive(InfoPnl, false);
    }
    const BtnsInfo& s = ins[size_t(a)];
    Reveal(s.ButtonObj, true);
    if (tf::GameObject* d = ObjectOf(s.Discription)) d->SetActive(true);
    SetActive(s.animatedHand, true);
    SetActive(InfoPnl, true);
    SetActive(Nextbtn, true);
}

void Tutorial::Next() {
    // With the default five steps, x runs from 0 to 4, and the fifth press makes it 5 and ends the
    // tutorial.
    ++x;
    // TutInfo shows the button again for the next step; on the finishing branch it stays hidden.
    SetActive(Nextbtn, false);
    if (size_t(x) < ins.size()) {
        TutInfo(x);
        return;
    }
    gameObject()->SetActive(false);
    // TutInfo clears a step's hints only when another step follows, so the last step's are cleared
    // here.
    if (!ins.empty()) {
        SetActive(ins.back().animatedHand, false);
        if (tf::GameObject* d = ObjectOf(ins.back().Discription)) d->SetActive(false);
    }
    tf::Time::SetTimeScale(1);
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    tf::SceneManager::LoadScene("MainMenu");
}

// Leaves the time scale as it is: only finishing the steps sets the game running again.
void Tutorial::SkipTutorial() {
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    tf::SceneManager::LoadScene("MainMenu");
}

}  // namespace game
