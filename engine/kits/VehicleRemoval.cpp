#include "engine/kits/VehicleRemoval.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace tf {

void VehicleRemoval::Update() {
    if (!kill || removing) return;
    timeLeft -= Time::deltaTime();
    if (timeLeft > 0) return;
    removing = true;  // the destroy lands at the end of the frame; ask for it once
    Destroy(gameObject());
}

}  // namespace tf
