/*
 * Fetches the configuration once per Start and turns its "IDs" records into calls on the pop-up
 * and the ads controller. Control runs from Start through the Download coroutine to Process, which
 * gives a record first to ApplyPromotions and then to ApplyAds, so missing promotion links do not
 * hold back the ads. The outcomes differ: offline applies nothing, a failed request applies the
 * controller's defaults, and a body that does not parse leaves both receivers as they were. isDone
 * turns true in each of these cases.
 */
#include "game/ads/Reader.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Settings.h"
#include "engine/scene/TypeInfo.h"
#include "game/ads/AdsSequence.h"
#include "game/ads/ConfigXml.h"
#include "game/ads/Promo_Image.h"

namespace game {
namespace {

// A slash and a leading dot are both ruled out, so a value such as "../x" cannot climb out of the
// path it is put into.
bool IsPlainName(const std::string& s) {
    if (s.empty() || s.size() > 200 || s.front() == '.') return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Keeps a missing attribute apart from an empty one: storeLink="" gives an empty string, no
// storeLink gives nullopt. An empty required value therefore does not stop ApplyAds.
std::optional<std::string> Attr(const pugi::xml_node& n, const char* name) {
    // attribute() answers the first of duplicated attributes.
    const pugi::xml_attribute a = n.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

}  // namespace

void Reader::Reflect(tf::TypeInfo& t) {
    t.Field("url", &Reader::url);
}

std::string Reader::ConfigUrl(const std::string& server, const std::string& applicationId) {
    if (!IsPlainName(applicationId)) return {};
    // Nothing is put between the two, so server has to end with a slash.
    return server + "AdsXML/ZOR/" + applicationId + ".xml";
}

void Reader::Start() {
    const tf::Settings& s = tf::Settings::Current();
    url = ConfigUrl(s.configServer, s.applicationId);
    if (tf::Reachability::IsReachable()) {
        StartCoroutine(Download());
        AdsSequence::Internet_Available = true;
    } else {
        tf::Log::Info("Internet Not Available...");
        AdsSequence::Internet_Available = false;
        m_done = true;
    }
    Adids.assign(kAdIdentifierCount, std::string());
}

tf::Routine Reader::Download() {
    std::shared_ptr<tf::HttpRequest> request;
    // An empty address becomes a failed request, so it takes the same path through logging and
    // defaults as a network error.
    if (url.empty())
        request = tf::HttpClient::FailedRequest(url, tf::HttpError::Refused,
                                                "the application id is not a plain name");
    else
        request = tf::HttpSystem::Get(url, tf::HttpLimits::ConfigFile());
    co_await tf::WaitForHttp(request);

    const bool failed = request->errorKind() != tf::HttpError::None || request->status() >= 400;
    if (failed) {
        tf::Log::Info("Error");
        // The address carries the application id: say why, not where.
        tf::Log::Info(
            "ad configuration not downloaded: ",
            request->errorKind() != tf::HttpError::None
                ? std::string(tf::HttpErrorName(request->errorKind())) + " " + request->error()
                : "HTTP status " + std::to_string(request->status()));
        ApplyDefaults();
        m_done = true;
        co_return;
    }
    // The body holds the networks' identifiers: log its size and status only.
    tf::Log::Info("ad configuration: ", request->body().size(), " bytes, status ",
                  request->status());
    std::string error;
    std::shared_ptr<pugi::xml_document> doc = ConfigXml::Parse(request->body(), &error);
    if (!doc) {
        tf::Log::Warning(error);
        m_done = true;
        co_return;
    }
    // Nodes are handles into the document and do not own it, so it must stay alive while Process
    // walks them; xmlObj keeps it beyond this coroutine.
    xmlObj = doc;
    Process(doc->document_element());
    m_done = true;
}

void Reader::ApplyDefaults() {
    AdsSequence* ads = AdsSequence::instance.get();
    if (!ads) return;  // no controller in this run: nothing to configure
    ads->InspectorInterstitialAdsInit_Withoutnet();
    ads->InspectorRewardAdsInit_Withoutnet();
    ads->InspectorNativeAdsInit_Withoutnet();
    ads->AdsIdsInit_withoutNet();
}

void Reader::Process(const pugi::xml_node& root) {
    // Process is public and may run without Start, while ApplyAds writes by index. A list of the
    // right size is not cleared, so an optional identifier set by one record survives a later
    // record that lacks it.
    if (Adids.size() != size_t(kAdIdentifierCount)) Adids.assign(kAdIdentifierCount, std::string());
    for (pugi::xml_node record = root.child("IDs"); record; record = record.next_sibling("IDs")) {
        ApplyPromotions(record);
        ApplyAds(record);
    }
}

void Reader::ApplyPromotions(const pugi::xml_node& record) {
    const auto stores = Attr(record, "storeLink");
    const auto images = Attr(record, "imgLinks");
    Promo_Image* promo = Promo_Image::ins.get();
    if (!stores || !images || !promo) return;
    promo->PromoLinks(ConfigXml::Split(*stores), ConfigXml::Split(*images));
}

void Reader::ApplyAds(const pugi::xml_node& record) {
    AdsSequence* ads = AdsSequence::instance.get();
    if (!ads) return;
    // Each step needs its attribute; the first one missing ends the record's ads part, and what
    // was applied before it stays.
    const std::pair<const char*, int> interstitials[] = {
        {"MainMenu", 0}, {"OnSuccess", 1}, {"OnFailure", 2}, {"LoadingScene1", 4}};
    // With OnFailure absent, slots 0 and 1 are set, and the rewarded, native and identifier steps
    // below are not reached.
    for (const auto& [name, slot] : interstitials) {
        const auto list = Attr(record, name);
        if (!list) return;
        ads->InspectorInterstitialAdsInit(ConfigXml::Split(*list), slot);
    }
    const auto rewarded = Attr(record, "onReward");
    if (!rewarded) return;
    ads->InspectorRewardAdsInit(ConfigXml::Split(*rewarded), 3);
    const auto native = Attr(record, "onNative");
    if (!native) return;
    ads->InspectorNativeAdsInit(ConfigXml::Split(*native), 3);

    const std::pair<const char*, int> required[] = {{"AdmobInterstitialAdUnitID", 0},
                                                    {"AdmobRewardedVideoAdUnitID", 1},
                                                    {"AdmobBannerAdUnitID", 2},
                                                    {"AdmobNativeAdUnitID", 3},
                                                    {"AdmobAppID", 15},
                                                    {"ApplovinID", 4},
                                                    {"UnityadsAppID", 5}};
    // These land in Adids at once but reach the controller only through AdsIdsInit at the end.
    // Without ApplovinID, positions 0 to 3 and 15 are written, yet that call is not made for this
    // record.
    for (const auto& [name, position] : required) {
        const auto value = Attr(record, name);
        if (!value) return;
        Adids[size_t(position)] = *value;
    }
    const std::pair<const char*, int> optional[] = {{"FacebookInterstitialUnitId", 7},
                                                    {"FacebookRewardedUnitId", 8},
                                                    {"FacebookNativeId", 9},
                                                    {"FacebookBannerId", 10}};
    // Absence here only skips the position, leaving what it held.
    for (const auto& [name, position] : optional)
        if (const auto value = Attr(record, name)) Adids[size_t(position)] = *value;
    // The controller takes absent identifiers as absent, not as empty texts.
    AdIdentifierList ids;
    ids.reserve(Adids.size());
    // The list keeps its full length because identifiers are told apart by position: an empty one
    // goes over as nullopt in its own place.
    for (const std::string& id : Adids)
        ids.push_back(id.empty() ? std::nullopt : std::optional<std::string>(id));
    ads->AdsIdsInit(ids);
}

}  // namespace game
