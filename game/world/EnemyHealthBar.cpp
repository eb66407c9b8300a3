#include "game/world/EnemyHealthBar.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/HealthController.h"

namespace game {

void EnemyHealthBar::Reflect(tf::TypeInfo& t) {
    t.Field("Fill", &EnemyHealthBar::Fill);
    t.Field("Width", &EnemyHealthBar::Width);
}

void EnemyHealthBar::Start() {
    m_health = gameObject()->GetComponentInParent<HealthController>();
}

void EnemyHealthBar::LateUpdate() {
    const HealthController* health = m_health.get();
    if (health && health->MaxHealth > 0)
        m_fill = std::clamp(health->CurrentHealth / health->MaxHealth, 0.0f, 1.0f);
    if (tf::Transform* fill = Fill.get()) {
        tf::Vector3 s = fill->localScale();
        s.x = std::max(Width * m_fill, 0.001f);
        fill->SetLocalScale(s);
        // Anchored at the bar's left end.
        tf::Vector3 p = fill->localPosition();
        p.x = -Width * 0.5f * (1 - m_fill);
        fill->SetLocalPosition(p);
    }
    if (const tf::Camera* cam = tf::Camera::main()) {
        // Parallel to the camera's image plane, so the bar reads flat from any side.
        transform()->SetRotation(cam->transform()->rotation());
    }
}

}  // namespace game
