// What a form's aim assist offers the shooter on the same object: the target it has chosen, or
// none. The ranged-attack component finds it among the form's components by this interface; a
// form without one shoots straight.
#pragma once

namespace tf {
class Transform;
}  // namespace tf

namespace game {

class AimTargetSource {
public:
    // The chosen target, or null when there is none (or it is gone).
    virtual tf::Transform* aimTarget() const = 0;

protected:
    ~AimTargetSource() = default;
};

}  // namespace game
