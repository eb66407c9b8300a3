// Scene-data description of the localized text.
#include "engine/loc/LocReflect.h"

#include "engine/loc/LocalizedText.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void LocalizedText::Reflect(TypeInfo& t) {
    t.Field("term", &LocalizedText::term);
    t.Method("SetTerm", &LocalizedText::SetTerm);
    t.Method("Refresh", &LocalizedText::Refresh);
}

void RegisterLocTypes() {
    // The initialiser of a static inside a function runs on the first call alone, so calling again
    // registers nothing twice; `once` exists just to trigger it.
    static const bool once = [] {
        TypeRegistry::Register<LocalizedText>();
        return true;
    }();
    (void)once;
}

}  // namespace tf
