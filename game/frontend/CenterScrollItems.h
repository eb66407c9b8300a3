// Snap-to-centre of a scroll view: asked to centre an item, it computes the scroll position that
// puts the item in the middle of the mask and glides there, then snaps exactly.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class CenterScrollItems : public tf::Behaviour {
    TF_COMPONENT(CenterScrollItems)
public:
    tf::Ref<tf::RectTransform> maskTransform;  // editor, or the first mask among the children
    bool ChangePosition = false;
    tf::Vector2 newNormalizedPosition{0, 0};
    float Dist = 0;

    void Awake() override;
    void Update() override;

    // Finds the mask when none is set.
    void Reset();
    void CenterOnItem(tf::RectTransform* target);

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<tf::ScrollRect> mScrollRect;
    tf::Ref<tf::RectTransform> mScrollTransform;
    tf::Ref<tf::RectTransform> mContent;
};

}  // namespace game
