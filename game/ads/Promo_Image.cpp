/*
 * Runs the pop-up in two halves that meet in the preferences and the cache folder. PromoLinks
 * stores the addresses and starts one coroutine, which fetches the pictures one after another,
 * saves them as PNG and records the file name under "ImageName_<n>". showPopUp draws a position,
 * passes over those marked "Imageclick_<n>" and loads the file by its recorded name; playLink then
 * acts on the position kept in random_No. Pictures cached by an earlier run can be shown while
 * this run still downloads, but only after PromoLinks has set the lists.
 */
#include "game/ads/Promo_Image.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/System.h"
#include "engine/render/PngFile.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Image.h"
#include "game/ads/AdTriggers.h"
#include "game/ads/PromoCache.h"

namespace game {
namespace {

// Positions count from 0, so Key("Imageclick_", 2) belongs to the third promotion.
std::string Key(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Store pages open in the store app or over https; anything else in the file is refused.
bool IsStoreAddress(const std::string& url) {
    return url.rfind("market:", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

void Promo_Image::Reflect(tf::TypeInfo& t) {
    t.Field("promoImage", &Promo_Image::promoImage);
    t.Method("showPopUp", &Promo_Image::showPopUp);
    t.Method("destroyPopUp", &Promo_Image::destroyPopUp);
    t.Method("playLink", &Promo_Image::playLink);
}

void Promo_Image::Start() {
    // The hooks below read ins at each call instead of capturing this, so they do nothing once it
    // is null and follow a newer instance.
    ins = this;
    Show(false);
    // The banner panels and the ads controller reach the live pop-up through these.
    PromoPopUpHooks::showPopUp = [] {
        if (Promo_Image* p = ins.get()) p->showPopUp();
    };
    PromoPopUpHooks::destroyPopUp = [] {
        if (Promo_Image* p = ins.get()) p->destroyPopUp();
    };
}

void Promo_Image::Show(bool visible) {
    if (promoImage) promoImage->gameObject()->SetActive(visible);
}

void Promo_Image::PromoLinks(const std::vector<std::string>& storeLinks,
                             const std::vector<std::string>& imageLinks) {
    // Both lists are sized with empty strings up front, so the loop can assign by index; a second
    // call replaces the lists of the first.
    store_Ids.emplace(storeLinks.size());
    img_Links.emplace(imageLinks.size());
    for (size_t n = 0; n < storeLinks.size(); ++n) {
        (*store_Ids)[n] = storeLinks[n];
        tf::PlayerPrefs::SetString(Key("storeLink", int(n)), storeLinks[n]);
        if (n >= imageLinks.size()) {
            // Promotions come in pairs: without this picture the set-up ends here.
            tf::Log::Warning("promotions: ", storeLinks.size(), " store links but only ",
                             imageLinks.size(), " pictures");
            return;
        }
        (*img_Links)[n] = imageLinks[n];
        tf::PlayerPrefs::SetString(Key("imgLink", int(n)), imageLinks[n]);
    }
    tf::Log::Info("image ");
    // Reader calls PromoLinks once per record that has both link lists; stopping the earlier
    // coroutine keeps two of them from writing the same keys and files.
    if (m_download) StopCoroutine(m_download);
    m_download = StartCoroutine(DownloadPictures(*img_Links));
}

// The links are taken by value because the coroutine outlives the call and img_Links may be
// replaced while it waits.
tf::Routine Promo_Image::DownloadPictures(std::vector<std::string> links) {
    m_downloading = true;
    for (size_t n = 0; n < links.size(); ++n) {
        auto request = tf::HttpSystem::Get(links[n], tf::HttpLimits::Picture());
        co_await tf::WaitForHttp(request);
        // A failure costs only this position. This pass records no name for it, so unless an
        // earlier one did, a later run tries again.
        if (request->errorKind() != tf::HttpError::None || request->status() >= 400) {
            tf::Log::Info(request->errorKind() != tf::HttpError::None
                              ? request->error()
                              : "HTTP/1.1 " + std::to_string(request->status()));
            continue;
        }
        const std::string nameKey = Key("ImageName_", int(n));
        // The cache is keyed by position: a position cached once keeps its picture.
        if (!tf::PlayerPrefs::GetString(nameKey).empty()) continue;
        std::string error;
        tf::TexturePtr picture = PromoCache::Decode(request->body(), &error);
        if (!picture) {
            tf::Log::Warning("promotion picture ", n, ": ", error);
            continue;
        }
        const std::string name = PromoCache::NameFor(links[n], int(n));
        tf::PlayerPrefs::SetString(nameKey, name);
        SaveTexture(*picture, name);
    }
    m_downloading = false;
}

bool Promo_Image::SaveTexture(const tf::Texture& picture, const std::string& fileName) {
    tf::Log::Info(fileName);
    const std::string folder = PromoCache::Folder();
    const auto path = PromoCache::IsSafeName(fileName) ? tf::DataFolder::SafeJoin(folder, fileName)
                                                       : std::nullopt;
    // Three failures end at the warning below, each with its reason in error: an unusable path, a
    // folder that cannot be made (hence the empty branch) and a failed write.
    std::string error;
    if (!path)
        error = "not a plain file name";
    else if (!tf::DataFolder::EnsureDirectory(folder, &error)) {
    } else if (tf::PngFile::Write(*path, picture, &error))
        return true;
    tf::Log::Warning("cannot cache promotion picture '", fileName, "': ", error);
    return false;
}

tf::TexturePtr Promo_Image::LoadSprite(const std::string& fileName) {
    if (!PromoCache::IsSafeName(fileName)) {
        if (!fileName.empty()) tf::Log::Warning("promotion picture name refused: '", fileName, "'");
        return nullptr;
    }
    const auto path = tf::DataFolder::SafeJoin(PromoCache::Folder(), fileName);
    if (!path || !tf::DataFolder::FileExists(*path)) return nullptr;
    std::string error;
    tf::TexturePtr picture = tf::PngFile::Load(*path, &error, PromoCache::kMaxPictureSide);
    if (!picture) tf::Log::Warning(error);
    return picture;
}

void Promo_Image::showPopUp() {
    tf::Log::Info("In");
    if (!store_Ids || !img_Links) return;  // not configured in this run
    // Only complete pairs can be offered: a picture without a store page opens nothing.
    const int count = int(std::min(store_Ids->size(), img_Links->size()));
    if (count == 0) return;
    // The loop ends because an unvisited draw returns, picture or not, and a visited one raises
    // clicked. With count 3 and clicked 0, two visited draws leave clicked at 2 and draw again; a
    // third makes it 3 and gives up.
    for (;;) {
        const int r = tf::Random::Range(0, count);
        random_No = r;
        if (tf::PlayerPrefs::GetInt(Key("Imageclick_", r)) != 1) {
            tf::Log::Info("Not Clicked");
            if (tf::TexturePtr sprite =
                    LoadSprite(tf::PlayerPrefs::GetString(Key("ImageName_", r)));
                sprite && promoImage) {
                promoImage->sprite = std::move(sprite);
                Show(true);
            }
            return;
        }
        tf::Log::Info("Clicked");
        // Every draw of a visited promotion counts for the pop-up's lifetime, so once they add
        // up to the number of promotions each call ends at its first visited draw.
        if (++clicked >= count) return;
    }
}

void Promo_Image::destroyPopUp() {
    Show(false);
}

void Promo_Image::playLink(const std::string&) {
    // The argument is ignored: the address comes from the last draw. The range test also covers a
    // list that PromoLinks has since replaced with a shorter one.
    if (!store_Ids || random_No < 0 || random_No >= int(store_Ids->size())) {
        Show(false);
        return;
    }
    const std::string& address = (*store_Ids)[size_t(random_No)];
    if (IsStoreAddress(address))
        tf::System::OpenURL(address);
    else
        tf::Log::Warning("promotion ", random_No, ": store link refused (market: or https only)");
    // Marked either way: a promotion that cannot open is not offered again.
    tf::PlayerPrefs::SetInt(Key("Imageclick_", random_No), 1);
    Show(false);
}

}  // namespace game
