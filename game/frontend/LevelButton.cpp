/*
 * Runs one level's button, from its lock state to its highlight. MyLevelSelection calls SetButton
 * when a mode opens, and the button whose LevelNo equals the current level reports back through
 * SelectLevel, the same path a click takes. That path ends in MyLevelSelection::SetLevel, which
 * moves the highlight and asks the button to centre itself.
 */
#include "game/frontend/LevelButton.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/frontend/CenterScrollItems.h"
#include "game/frontend/GunRequirements.h"
#include "game/frontend/MyLevelSelection.h"

namespace game {

void GunRequirements::Reflect(tf::TypeInfo& t) {
    t.Field("LevelBtn", &GunRequirements::LevelBtn);
}

void LevelButton::Reflect(tf::TypeInfo& t) {
    t.Field("LevelNo", &LevelButton::LevelNo);
    t.Field("LevelText", &LevelButton::LevelText);
    t.Field("Stars", &LevelButton::Stars);
    t.Field("SelectEffect", &LevelButton::SelectEffect);
    t.Field("LockIcon", &LevelButton::LockIcon);
    t.Method("SelectLevel", &LevelButton::SelectLevel);
    t.Method("SnapChildToCenter", &LevelButton::SnapChildToCenter);
}

void LevelButton::Start() {
    myRectTransform = GetComponent<tf::RectTransform>();
    if (tf::Text* t = LevelText.get()) t->text = std::to_string(LevelNo + 1);
}

void LevelButton::OnEnable() {
    // A zero id means no listener is attached, so enabling twice in a row adds no second one.
    if (tf::Button* b = GetComponent<tf::Button>(); b && !m_clickListener)
        m_clickListener = b->onClick.AddListener([this] { SelectLevel(); });
}

void LevelButton::OnDisable() {
    if (tf::Button* b = GetComponent<tf::Button>(); b && m_clickListener)
        b->onClick.RemoveListener(m_clickListener);
    // Cleared even when the button component is gone, so the next enable can attach again.
    m_clickListener = 0;
}

void LevelButton::SetButton(bool Unlock, int C_No) {
    if (tf::Text* t = LevelText.get()) t->text = std::to_string(LevelNo + 1);
    if (tf::Button* b = GetComponent<tf::Button>()) b->interactable = Unlock;
    if (Stars) Stars->SetActive(Unlock);
    if (LockIcon) LockIcon->SetActive(!Unlock);
    if (SelectEffect) SelectEffect->SetActive(false);
    if (C_No == LevelNo) {
        // The selected level shows its effect in place of the stars switched on above.
        if (Stars) Stars->SetActive(false);
        if (SelectEffect) SelectEffect->SetActive(true);
        transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
        SelectLevel();
        SnapChildToCenter();
    } else {
        transform()->SetLocalScale({1, 1, 1});
    }
}

void LevelButton::SelectLevel() {
    tf::Log::Info("LevelClick");
    if (MyLevelSelection* s = MyLevelSelection::ins.get()) s->SetLevel(LevelNo);
}

void LevelButton::SnapChildToCenter() {
    // SetButton can lead here before Start has cached the transform.
    if (!myRectTransform) myRectTransform = GetComponent<tf::RectTransform>();
    tf::RectTransform* rt = myRectTransform.get();
    if (!rt) return;
    if (CenterScrollItems* c = gameObject()->GetComponentInParent<CenterScrollItems>())
        c->CenterOnItem(rt);
}

}  // namespace game
