// Scene-data description of the localized text.
#include "engine/loc/LocalizedText.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void LocalizedText::Reflect(TypeInfo& t) {
    t.Field("term", &LocalizedText::term);
    t.Method("SetTerm", &LocalizedText::SetTerm);
    t.Method("Refresh", &LocalizedText::Refresh);
}

}  // namespace tf
