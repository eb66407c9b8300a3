// Stored templates ("resources") by name, for code that instantiates them:
//   if (GameObject* t = tf::Resources::LoadTemplate("UIManager")) tf::Instantiate(t);
#pragma once

#include <string>

#include "engine/core/GameObject.h"

namespace tf {

class Resources {
public:
    // The template from templates/NAME.json of the current world's scene manager, built once
    // and cached; null (with the reasons logged) if it does not exist or is invalid.
    static GameObject* LoadTemplate(const std::string& name);
};

}  // namespace tf
