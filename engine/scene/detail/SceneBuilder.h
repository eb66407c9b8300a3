// Internal to the scene module: turning a validated document into live objects (main thread).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/TemplateLibrary.h"

namespace tf::scene_detail {

struct Doc;

// Accessors for code that must not include the JSON library.
const std::vector<std::string>& DocErrors(const Doc& doc);
const std::string& DocFile(const Doc& doc);
const std::string& DocName(const Doc& doc);

// What only the main thread can get ready: templates, persistent objects, assets.
struct Prepared {
    std::map<std::string, std::shared_ptr<void>> assets;  // key: kind + '\n' + name
};

// False with `errors` filled when something the document needs is missing; nothing is created
// in the scene then (templates loaded on the way stay cached).
bool Prepare(const Doc& doc, TemplateLibrary& templates, Prepared& out,
             std::vector<std::string>& errors);
// Creates the scene's objects in the current world's active scene and activates them (Awake,
// OnEnable) root by root in file order. Returns the roots.
std::vector<GameObject*> BuildScene(const Doc& doc, TemplateLibrary& templates,
                                    const Prepared& prepared);

}  // namespace tf::scene_detail
