/*
 * Runs a timed bar in Update beside a background load started by StartLoading. The two meet
 * through m_release and async: if the bar fills before the load exists, the coroutine applies the
 * release, otherwise Update does.
 */
#include "game/frontend/Loading.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void Loading::Reflect(tf::TypeInfo& t) {
    t.Field("sceneName", &Loading::sceneName);
    t.Field("imgLoadingFill", &Loading::imgLoadingFill);
    t.Field("fillSpeed", &Loading::fillSpeed);
    t.Field("Tips", &Loading::Tips);
    t.Field("x", &Loading::x);
}

void Loading::Start() {
    tf::Time::SetTimeScale(1);
    if (!Tips.empty()) {
        x = tf::Random::Range(0, int(Tips.size()));
        if (tf::Text* tip = Tips[size_t(x)].get()) tip->gameObject()->SetActive(true);
    }
    SetFill(0);
    StartCoroutine(StartLoading());
}

tf::Routine Loading::StartLoading() {
    co_await tf::WaitForEndOfFrame{};
    async = tf::SceneManager::LoadSceneAsync(sceneName);
    // Without an operation the bar still fills, but there is no scene to release.
    if (!async) co_return;
    // A bar that filled before the load began releases it now.
    async->allowSceneActivation = m_release;
}

void Loading::SetFill(float f) {
    m_fill = f;
    if (tf::Image* bar = imgLoadingFill.get()) bar->fillAmount = f;
}

void Loading::Update() {
    if (m_fill >= 0.99f) return;
    SetFill(m_fill + tf::Time::deltaTime() * fillSpeed);
    if (m_fill >= 0.9f) {
        // Setting 1 also trips the guard above, so the release runs once.
        SetFill(1);
        m_release = true;
        if (async) async->allowSceneActivation = true;
    }
}

}  // namespace game
