// Internal to the scene module: parsing and validation of one scene or template file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/detail/SceneDoc.h"

namespace tf {
class ContentStore;
}

namespace tf::scene_detail {

// Parses `text` and validates it as a scene (or a template) named `name`, shown as `file` in
// messages; templates it instantiates come from `store`, and `chain` holds the templates whose
// instances led here (cycles are errors). A null `text` gives a document with `readError`.
std::shared_ptr<Doc> MakeDoc(ContentStore& store, const std::string& name, const std::string& file,
                             const std::string* text, const std::string& readError, bool isTemplate,
                             const std::vector<std::string>& chain);

}  // namespace tf::scene_detail
