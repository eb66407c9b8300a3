/*
 * Raises OnStart on the first frame and OnComplete after a wait or on switch-off, with
 * completeOnDisable choosing which of the two raises it.
 */
#include "game/level/CutSceneManager.h"

#include "engine/core/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void CutSceneManager::Reflect(tf::TypeInfo& t) {
    t.Field("timeBased", &CutSceneManager::timeBased);
    t.Field("time", &CutSceneManager::time);
    t.Field("completeOnDisable", &CutSceneManager::completeOnDisable);
    t.Field("OnStart", &CutSceneManager::OnStart);
    t.Field("OnComplete", &CutSceneManager::OnComplete);
    t.Method("Complete", &CutSceneManager::Complete);
}

void CutSceneManager::Start() {
    OnStart.Invoke();
    if (timeBased) Complete(time);
}

// Only one route raises OnComplete: with completeOnDisable the coroutine just switches the object
// off and leaves the event to OnDisable; raising it in both places would report completion twice.
void CutSceneManager::Complete(float t) {
    if (completeOnDisable)
        StartCoroutine(Deactivate(t));
    else
        StartCoroutine(Completed(t));
}

tf::Routine CutSceneManager::Deactivate(float t) {
    co_await tf::WaitForSecondsRealtime{t};
    gameObject()->SetActive(false);  // OnDisable raises OnComplete
}

tf::Routine CutSceneManager::Completed(float t) {
    co_await tf::WaitForSecondsRealtime{t};
    OnComplete.Invoke();
}

void CutSceneManager::OnDisable() {
    if (completeOnDisable) OnComplete.Invoke();
}

}  // namespace game
