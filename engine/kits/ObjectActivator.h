// Lets scene bindings (buttons, event lists, animation events) show and hide the object it is on.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace tf {

class TypeInfo;

class ObjectActivator : public Behaviour {
    TF_COMPONENT(ObjectActivator)
public:
    void SetActive(bool active) { gameObject()->SetActive(active); }
    void Show() { SetActive(true); }
    void Hide() { SetActive(false); }
    void Toggle() { SetActive(!gameObject()->activeSelf()); }

    static void Reflect(TypeInfo& t);
};

}  // namespace tf
