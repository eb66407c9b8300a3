// Scene-data descriptions of the animation components. Controllers and clips stay names: the
// components load them through AnimAssets when first needed.
#include "engine/anim/AnimReflect.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

// The names given here are the ones scene data uses, so renaming one breaks the scenes that
// mention it.
void Animator::Reflect(TypeInfo& t) {
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    t.Method("SetTrigger", &Animator::SetTrigger);
    t.Method("ResetTrigger", &Animator::ResetTrigger);
    // The cast is unchecked: it relies on the entry, filed under this type's name, being called
    // with an Animator.
    MethodRegistry::Register(
        t.name(), {"Play", ArgKind::String, [](Component& c, const Value& v) {
                       static_cast<Animator&>(c).Play(MethodRegistry::Convert<std::string>(v));
                   }});
}

void Animation::Reflect(TypeInfo& t) {
    t.Field("clips", &Animation::clips);
    t.Field("clip", &Animation::clip);
    t.Field("playAutomatically", &Animation::playAutomatically);
    t.Field("speed", &Animation::speed);
    // Animation::Play is overloaded, so its bare address would be ambiguous. The lambda picks the
    // version that takes a name and drops its bool result.
    MethodRegistry::Register(
        t.name(), {"Play", ArgKind::String, [](Component& c, const Value& v) {
                       static_cast<Animation&>(c).Play(MethodRegistry::Convert<std::string>(v));
                   }});
    t.Method("Stop", &Animation::Stop);
}

void RegisterAnimTypes() {
    // The language runs a static's initialiser once, even when first calls come from several
    // threads.
    static const bool once = [] {
        TypeRegistry::Register<Animator>();
        TypeRegistry::Register<Animation>();
        return true;
    }();
    (void)once;
}

}  // namespace tf
