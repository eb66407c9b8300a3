// The animation asset cache: clips and controllers by name, loaded once through the content
// root (ContentRoot) and shared. A name is a path under the root without the extension:
// "robot/walk" reads "robot/walk.clip.json", a controller "robot/robot" reads
// "robot/robot.controller.json". A name that ends in ".json" is used as given. A failed load is
// logged once (with the file and where in it) and reads as empty afterwards. A change of content
// root forgets everything, assets added in code included.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace tf {

class AnimAssets {
public:
    static std::shared_ptr<const AnimationClip> Clip(const std::string& name);
    static std::shared_ptr<const AnimatorController> Controller(const std::string& name);

    // Assets built in code (tests, generators) under a name.
    static void AddClip(const std::string& name, std::shared_ptr<const AnimationClip> clip);
    static void AddController(const std::string& name,
                              std::shared_ptr<const AnimatorController> controller);
    static void Clear();
};

// Parsers; `origin` names the source in error messages. The controller parser resolves clip
// names through its own "clips" table first, then through AnimAssets.
std::shared_ptr<AnimationClip> ParseAnimationClip(const std::string& jsonText,
                                                  const std::string& origin, std::string* error);
std::shared_ptr<AnimatorController> ParseAnimatorController(const std::string& jsonText,
                                                            const std::string& origin,
                                                            std::string* error);

}  // namespace tf
