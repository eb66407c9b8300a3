// A level's button in the level selection: shows the level number, a lock or the stars, an
// enlarged highlight when selected, and tells the selection controller when it is clicked.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class LevelButton : public tf::Behaviour {
    TF_COMPONENT(LevelButton)
public:
    int LevelNo = 0;  // the level index
    tf::Ref<tf::Text> LevelText;
    tf::Ref<tf::GameObject> Stars, SelectEffect, LockIcon;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetButton(bool Unlock, int C_No);
    void SelectLevel();
    void SnapChildToCenter();

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<tf::RectTransform> myRectTransform;
    tf::EventList::ListenerId m_clickListener = 0;
};

}  // namespace game
