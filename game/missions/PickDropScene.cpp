#include "game/missions/PickDropScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/scene/TypeInfo.h"
#include "game/level/GameManager.h"

namespace game {

void PickDropScene::Reflect(tf::TypeInfo& t) {
    t.Field("CutScene", &PickDropScene::CutScene);
    t.Field("SeatedPrisoners", &PickDropScene::SeatedPrisoners);
    t.Method("PlayCutScene", &PickDropScene::PlayCutScene);
    t.Method("CutSceneEnd", &PickDropScene::CutSceneEnd);
    t.Method("SetBusPrisoners", &PickDropScene::SetBusPrisoners);
}

void PickDropScene::Start() {
    if (CutScene) Anim = CutScene->GetComponent<tf::Animator>();
    // The mode's second level starts with the passengers already on board.
    SetBusPrisoners(GameManager::levelNo == 1);
}

void PickDropScene::PlayCutScene(bool PrisonerLoading) {
    if (!CutScene) return;
    GameManager* gm = GameManager::ins.get();
    if (gm) {
        gm->timeStop = true;
        gm->ToggleCanvasHUD(false);
        if (gm->MainCamera) gm->MainCamera->SetActive(false);
    }
    CutScene->SetActive(true);
    if (PrisonerLoading) {
        if (Anim) Anim->SetTrigger("Load");
    } else {
        if (Anim) Anim->SetTrigger("Drop");
        SetBusPrisoners(false);
    }
}

void PickDropScene::CutSceneEnd(bool droped) {
    GameManager* gm = GameManager::ins.get();
    // Once a level end is under way it owns the HUD and the countdown: a cut scene that ends
    // after it neither brings the HUD back nor releases the timer.
    const bool ending = GameManager::levelUpInProgress || GameManager::levelFailInProgress;
    if (CutScene) CutScene->SetActive(false);
    if (gm) {
        if (!ending) gm->ToggleCanvasHUD(true);
        if (gm->MainCamera) gm->MainCamera->SetActive(true);
    }
    // Added straight to the score: no floating text.
    GameManager::levelScore += tf::Random::Range(kBonusMin, kBonusMaxExclusive);
    if (gm && !ending) gm->timeStop = false;
    if (droped) {
        if (gm) gm->OnDestinationReached();
        return;
    }
    SetBusPrisoners(true);
    // The mode's first level is won by boarding alone.
    if (GameManager::levelNo == 0 && gm) gm->OnDestinationReached();
}

void PickDropScene::SetBusPrisoners(bool active) {
    for (const tf::Ref<tf::Transform>& p : SeatedPrisoners)
        if (p) p->gameObject()->SetActive(active);
}

}  // namespace game
