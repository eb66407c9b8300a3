// The driving play of Transport levels: in the bus, to the checkpoint the HUD's pointer leads
// to, and parked there (stopped and staying) while its ring fills; the cut scenes that follow
// hide the HUD and play themselves out. Where the checkpoint is comes from what the screen
// shows: its icon on the minimap (a place, or on the map's rim a direction), the pointer's
// bearing along its strip and the distance written beside it.
#pragma once

#include <optional>
#include <string>

#include "game/autoplay/Intent.h"

namespace game::autoplay {

class TransportStyle : public PlayStyle {
public:
    std::string parkingPanel;  // the HUD's parking ring panel, shown while parked in a checkpoint

    explicit TransportStyle(std::string parking) : parkingPanel(std::move(parking)) {}

    Intent Decide(const Sight& sight) override;

    // Where the checkpoint the pointer leads to lies, from a look: nullopt when the screen shows
    // no checkpoint.
    static std::optional<tf::Vector3> Checkpoint(const Sight& sight);

private:
    std::optional<tf::Vector3> m_last;  // the checkpoint last made out
};

}  // namespace game::autoplay
