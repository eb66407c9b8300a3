// The stars of a result panel: when the panel shows, the first stars are lit for as many stars
// as the HUD showed at the level's end, and the rest are dimmed.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class ResultStars : public tf::Behaviour {
    TF_COMPONENT(ResultStars)
public:
    std::vector<tf::Ref<tf::Image>> stars;  // in order, left to right
    tf::Color lit{1, 1, 1, 1};
    tf::Color unlit{0.25f, 0.27f, 0.32f, 0.7f};

    void OnEnable() override;

    // How many are lit now.
    int litCount() const { return m_lit; }

    static void Reflect(tf::TypeInfo& t);

private:
    int m_lit = 0;
};

}  // namespace game
