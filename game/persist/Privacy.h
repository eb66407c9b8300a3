// The privacy-consent panel: shown until the player agrees ("Policy" 1 = not yet, 2 = given).
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}

namespace game {

class privacy : public tf::Behaviour {
    TF_COMPONENT(privacy)
public:
    tf::Ref<tf::GameObject> priv_Policy;  // the panel

    void Start() override;
    void link();   // opens the privacy-policy page
    void Agree();  // consent given
    void Exit();   // quits the application

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
