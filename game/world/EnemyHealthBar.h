// A floating health bar over an enemy: a flat bar whose fill part shrinks from the left as the
// health of the nearest holder of health above it falls, turned to face the main camera. The
// enemy's health component shows it on the first hit and hides it at death.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class HealthController;

class EnemyHealthBar : public tf::Behaviour {
    TF_COMPONENT(EnemyHealthBar)
public:
    tf::Ref<tf::Transform> Fill;  // a unit box scaled to the bar: its x scale is the width left
    float Width = 1.2f;           // full width of the fill, metres

    void Start() override;
    void LateUpdate() override;
    float fillAmount() const { return m_fill; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<HealthController> m_health;
    float m_fill = 1;
};

}  // namespace game
