// Components: the parts of a scene object. `TF_COMPONENT(T)` in a component class gives it its
// type name and the copy operations that instantiation uses; fields are copied by T's copy
// assignment, with handles into the copied hierarchy remapped to the copy.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace tf {

class GameObject;
class Transform;
class Behaviour;

namespace detail {
enum CallbackBits : uint32_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };

// Which per-frame callbacks T declares itself (or inherits from a class other than Behaviour).
template <class T>
constexpr uint32_t CallbackMaskOf() {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            m |= kFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
            m |= kLateUpdate;
        return m;
    } else {
        return 0;
    }
}
}  // namespace detail

class Component : public Object {
public:
    Component() = default;
    // Copies no identity and no owner: the copy belongs to whichever object adds it.
    Component(const Component&) : Object() {}
    Component& operator=(const Component&) { return *this; }
    ~Component() override = default;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;

    virtual const char* GetTypeName() const = 0;
    virtual std::unique_ptr<Component> CloneEmpty() const = 0;
    virtual void CopyFrom(const Component& other) = 0;
    virtual uint32_t CallbackMask() const { return 0; }
    // A recycled copy is refilled by copy assignment from its template. A type whose copy
    // assignment copies every member can be recycled as it is; one whose assignment leaves run-time
    // state alone clears that state here, or says it cannot be recycled.
    virtual bool Recyclable() const { return true; }
    virtual void ClearRuntimeState() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    bool m_destroyed = false;  // Destroy() has been carried out on it
};

}  // namespace tf

#define TF_COMPONENT(T)                                            \
public:                                                            \
    static constexpr const char* kTypeName = #T;                   \
    const char* GetTypeName() const override {                     \
        return kTypeName;                                          \
    }                                                              \
    std::unique_ptr<::tf::Component> CloneEmpty() const override { \
        return std::make_unique<T>();                              \
    }                                                              \
    void CopyFrom(const ::tf::Component& other) override {         \
        *this = static_cast<const T&>(other);                      \
    }                                                              \
    uint32_t CallbackMask() const override {                       \
        return ::tf::detail::CallbackMaskOf<T>();                  \
    }                                                              \
                                                                   \
private:
