/*
 * Counts the active star objects of the GameManager each time the panel is enabled, then colours
 * that many images from the front.
 */
#include "game/frontend/ResultStars.h"

#include "engine/core/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "game/level/GameManager.h"

namespace game {

void ResultStars::Reflect(tf::TypeInfo& t) {
    t.Field("stars", &ResultStars::stars);
    t.Field("lit", &ResultStars::lit);
    t.Field("unlit", &ResultStars::unlit);
}

void ResultStars::OnEnable() {
    m_lit = 0;
    if (const GameManager* gm = GameManager::ins.get())
        for (const auto& s : gm->Stars)
            if (s && s->gameObject()->activeSelf()) ++m_lit;
    // With two stars counted and three images, images 0 and 1 are lit and 2 is dimmed.
    for (size_t i = 0; i < stars.size(); ++i)
        if (tf::Image* img = stars[i].get()) img->color = int(i) < m_lit ? lit : unlit;
}

}  // namespace game
