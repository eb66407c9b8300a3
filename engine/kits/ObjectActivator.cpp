/*
 * Registers by name the methods that switch the object's own active flag, so scene data can call
 * them.
 */
#include "engine/kits/ObjectActivator.h"

#include "engine/scene/TypeInfo.h"

namespace tf {

void ObjectActivator::Reflect(TypeInfo& t) {
    t.Method("SetActive", &ObjectActivator::SetActive);
    t.Method("Show", &ObjectActivator::Show);
    t.Method("Hide", &ObjectActivator::Hide);
    t.Method("Toggle", &ObjectActivator::Toggle);
}

}  // namespace tf
