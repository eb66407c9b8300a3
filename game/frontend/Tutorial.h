// The first-play tutorial on the gameplay scene's tutorial panel: reveals the on-screen controls
// one step at a time, each with a pointing hand and a description, and on the last "next" (or a
// skip) marks the tutorial as done and returns to the main menu.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

// One step: the control it introduces, the hand pointing at it and its description.
struct BtnsInfo {
    tf::Ref<tf::GameObject> ButtonObj;
    tf::Ref<tf::GameObject> animatedHand;
    tf::Ref<tf::Text> Discription;
    static void Reflect(tf::TypeInfo& t);
};

class Tutorial : public tf::Behaviour {
    TF_COMPONENT(Tutorial)
public:
    tf::Ref<tf::GameObject> InfoPnl;
    tf::Ref<tf::GameObject> Nextbtn;
    std::vector<BtnsInfo> ins = std::vector<BtnsInfo>(5);
    std::vector<tf::Ref<tf::GameObject>> DeactivateSpecifics;

    void Start() override;

    void Next();
    void SkipTutorial();

    int step() const { return x; }

    static void Reflect(tf::TypeInfo& t);

private:
    void TutInfo(int a);

    int x = 0;
};

}  // namespace game
