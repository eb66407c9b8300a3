// The character screen's controller. This holds what the rewarded-coins flow needs of it: the
// live instance and the handler that pays a watched coins video.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class CharacterSelection : public tf::Behaviour {
    TF_COMPONENT(CharacterSelection)
public:
    static inline tf::Ref<CharacterSelection> ins;

    tf::Ref<tf::GameObject> buyBtn, BuyPnl, playbtn, watchVideoPanel;
    tf::Ref<tf::Text> scoretxt, Playerprice;
    int textureNo = 0;

    void Awake() override;
    // A coins video was watched to the end: 1000 coins, and the buy offer is shown again.
    void ifVideoWatched();
    int scorecount() const { return m_scorecount; }

    static void Reflect(tf::TypeInfo& t);

private:
    int m_scorecount = 0;
};

}  // namespace game
