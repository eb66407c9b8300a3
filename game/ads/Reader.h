// Downloads the remote ad configuration when its object starts and hands it to the ad
// controller and the cross-promotion pop-up. Offline it configures nothing; a failed download
// makes the controller use its built-in lists and the identifiers of the last good download.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace tf {
class TypeInfo;
}

namespace game {

class Reader : public tf::Behaviour {
    TF_COMPONENT(Reader)
public:
    // Address of the configuration file, built on the first frame.
    std::string url;
    // The identifier list handed to the controller, by position (empty: absent).
    std::vector<std::string> Adids;
    // The last downloaded document (its root element is the configuration).
    static inline std::shared_ptr<pugi::xml_document> xmlObj;

    void Start() override;

    // The configuration file's address for a server base address and an application id;
    // empty when the id is not a plain name (it becomes a path segment).
    static std::string ConfigUrl(const std::string& server, const std::string& applicationId);
    // Applies every "IDs" record under `root` to the controller and the pop-up.
    void Process(const pugi::xml_node& root);

    // True once this run's download has been handled (or there was none to make).
    bool isDone() const { return m_done; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Routine Download();
    void ApplyPromotions(const pugi::xml_node& record);
    void ApplyAds(const pugi::xml_node& record);
    void ApplyDefaults();

    bool m_done = false;
};

}  // namespace game
