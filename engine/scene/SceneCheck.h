// Validation of every scene, template and the build list under a content directory, as the CI
// check runs it. Component types must be registered before it runs.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/ContentSource.h"

namespace tf {

struct SceneCheckReport {
    int files = 0;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

SceneCheckReport CheckContent(std::shared_ptr<ContentSource> content);
// Prints each problem to stderr and a summary; returns 0 when there is no error, else 1.
int RunSceneCheck(const std::string& contentDir);

}  // namespace tf
