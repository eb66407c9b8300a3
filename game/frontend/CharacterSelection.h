// The character screen's controller: browses the hero's looks, buys them with coins ("Score"),
// offers a coins video when the coins fall short, and starts playing with the chosen look.
// A look is a set of textures for the hero's shared materials; applying it re-skins every model
// drawn with them. The look's index is stored under "setTexture" on buying and on play, and the
// level controller dresses the forms from it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

// One material of a look and its texture.
struct Material_Texture {
    tf::AssetRef<tf::Material> Mat;
    tf::AssetRef<tf::Texture> Tex;
    // Sets `Mat`'s main texture to `Tex`; either missing: nothing.
    void Apply() const;
    static void Reflect(tf::TypeInfo& t);
};

// One look, in browsing order.
struct Playerinfo {
    std::string PlayerId;                     // preference key of its ownership (1 = owned)
    std::vector<Material_Texture> SkinsData;  // what applying the look does
    int Price = 0;                            // in coins
    static void Reflect(tf::TypeInfo& t);
};

class CharacterSelection : public tf::Behaviour {
    TF_COMPONENT(CharacterSelection)
public:
    static inline tf::Ref<CharacterSelection> ins;

    tf::Ref<tf::GameObject> buyBtn;           // buy button of a look not owned
    tf::Ref<tf::GameObject> BuyPnl;           // buying confirmation (the buy button shows it)
    tf::Ref<tf::GameObject> playbtn;          // play button of an owned look
    tf::Ref<tf::Text> scoretxt;               // shows the coins
    tf::Ref<tf::Text> Playerprice;            // shows the price; its parent is the price panel
    int textureNo = 0;                        // index of the shown look
    tf::Ref<tf::GameObject> watchVideoPanel;  // the offer of a video for coins
    std::vector<Playerinfo> PlayerData = std::vector<Playerinfo>(3);

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    // Browsing, with wrap-around at both ends.
    void NextPlayer();
    void PreviousPlayer();
    // Shows the look at `textureNo` and its buy or play state.
    void SetPlayer();
    // The confirmation's yes: buys when the coins cover the price, else offers the video.
    void BuyNow();
    void buy();
    void BuyLater();
    void WatchVideo();
    // A coins video was watched to the end: 1000 coins, and the buy offer is shown again.
    void ifVideoWatched();
    void ifVideoNotWatched();
    void play();
    void GotoHome();

    int scorecount() const { return m_scorecount; }

    static void Reflect(tf::TypeInfo& t);

private:
    // The shown look, or null (with an error) when `textureNo` is outside `PlayerData`.
    const Playerinfo* ShownLook() const;
    void ApplyLook(const Playerinfo& look) const;
    void ShowCoins();
    void ShowPricePanel(bool on) const;

    int m_scorecount = 0;
    bool m_started = false;
};

}  // namespace game
