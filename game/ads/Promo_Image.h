// The cross-promotion pop-up: the maker's other games, one picture each, offered at random
// among those the player has not visited yet. The pictures are downloaded once per position and
// cached as PNG files; a visited promotion ("Imageclick_<n>" = 1) is never offered again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
}

namespace game {

class Promo_Image : public tf::Behaviour {
    TF_COMPONENT(Promo_Image)
public:
    // The pop-up's picture; showing the pop-up activates this element's object.
    tf::Ref<tf::Image> promoImage;
    // Store address and image address of each promotion, by position; absent until configured.
    std::optional<std::vector<std::string>> store_Ids;
    std::optional<std::vector<std::string>> img_Links;
    static inline tf::Ref<Promo_Image> ins;
    // Position of the promotion drawn last.
    int random_No = 0;
    // Draws so far that hit a visited promotion; never reset.
    int clicked = 0;

    void Start() override;

    // Takes the promotions of the configuration and downloads their pictures.
    void PromoLinks(const std::vector<std::string>& storeLinks,
                    const std::vector<std::string>& imageLinks);
    // Shows an unvisited promotion whose picture is cached, if one is drawn.
    void showPopUp();
    void destroyPopUp();
    // The pop-up's button: opens the drawn promotion's store page and marks it visited.
    void playLink(const std::string& link);

    // Writes `picture` as PNG into the cache folder under `fileName` (a safe name).
    static bool SaveTexture(const tf::Texture& picture, const std::string& fileName);
    // The cached picture of that name, or null (no such file, unsafe name, not a picture).
    static tf::TexturePtr LoadSprite(const std::string& fileName);

    // True while pictures are being downloaded.
    bool isDownloading() const { return m_downloading; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Routine DownloadPictures(std::vector<std::string> links);
    void Show(bool visible);

    bool m_downloading = false;
    tf::RoutineHandle m_download;
};

}  // namespace game
