// Networks that are listed but inert: Chartboost has no behaviour at all; the Vungle adapters
// only hold the account's identifiers, which come from the settings.
#pragma once

#include <string>

namespace game {

class ChartboostInit {};

class Vungle_Ads {
public:
    Vungle_Ads();
    std::string appID;
    std::string placementID1;
    std::string placementID2;
    std::string placementID;  // set in the scene editor
    bool adInited = false;
};

class VungleRewarded_Ads {
public:
    VungleRewarded_Ads();
    std::string appID;
    std::string placementID1;
    std::string placementID2;
    std::string placementID;
    bool adInited = false;
};

}  // namespace game
