// Reflection of component types and plain records: each type registers once, by the name the
// game uses, its fields (pointer to member) and its bindable methods. One description serves
// loading, validation, saving and debug dumps of scene data. Field access is type-erased here so
// that no JSON library leaks into headers: the scene reader and writer walk FieldType trees.
//
//   class GameManager : public tf::Behaviour {
//       TF_COMPONENT(GameManager)
//   public:
//       int TargetScore = 0;
//       void StartLevel();
//       static void Reflect(tf::TypeInfo& t) {
//           t.Field("TargetScore", &GameManager::TargetScore);
//           t.Method("StartLevel", &GameManager::StartLevel);
//       }
//   };
//   tf::TypeRegistry::Register<GameManager>();   // once, at start-up, before any load
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Methods.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TemplateRef.h"

namespace tf {

class TypeInfo;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    List,
    Record,
    Ref,
    Template,
    Asset,
    Event,
};

enum class RefKind { GameObject, Transform, Component };

// What lives at a field's address and how to reach inside it. One per C++ type, made on first use.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    std::string name;  // for messages: "int", "Vector3", "list of Levels", "Ref<Transform>"

    // Enum: the enumerators and the value as int.
    const EnumInfo* (*enumInfo)() = nullptr;
    int (*getInt)(const void*) = nullptr;
    void (*setInt)(void*, int) = nullptr;

    // List
    const FieldType* element = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;

    // Record
    const TypeInfo* (*record)() = nullptr;

    // Ref: the component type wanted (null: any component that `accepts`).
    RefKind refKind = RefKind::GameObject;
    const char* componentType = nullptr;
    bool (*accepts)(Object*) = nullptr;
    Object* (*getRef)(const void*) = nullptr;
    void (*setRef)(void*, Object*) = nullptr;

    // Asset
    const char* assetKind = nullptr;
    const std::string& (*assetName)(const void*) = nullptr;
    void (*setAsset)(void*, const std::string&, std::shared_ptr<void>) = nullptr;

    // Event
    std::vector<EventBinding>* (*bindings)(void*) = nullptr;

    // Event: the argument kind the event itself carries (None for EventList).
    ArgKind eventArg = ArgKind::None;
};

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    // Address of the field inside its owner (a Component* for component types, the record
    // itself for plain records), both passed as void*.
    std::function<void*(void*)> address;
};

// The description of one component type or plain record.
class TypeInfo {
public:
    TypeInfo(std::string name, bool isComponent)
        : m_name(std::move(name)), m_component(isComponent) {}

    template <class C, class T>
    TypeInfo& Field(const std::string& name, T C::*member);

    // Bindable methods: no argument or one bool / int / float / string / object argument.
    template <class C>
    TypeInfo& Method(const std::string& name, void (C::*method)());
    template <class C, class A>
    TypeInfo& Method(const std::string& name, void (C::*method)(A));

    // Fields and methods of `B` apply to this type too.
    template <class B>
    TypeInfo& Base();
    TypeInfo& Base(const std::string& baseTypeName);

    const std::string& name() const { return m_name; }
    bool isComponent() const { return m_component; }
    bool isBehaviour() const { return m_behaviour; }
    bool canCreate() const { return bool(m_factory); }
    const std::string& baseName() const { return m_base; }
    // The registered base type, or null.
    const TypeInfo* base() const;
    // True if this type is `typeName` or derives from it.
    bool IsA(const std::string& typeName) const;

    // Own fields only, in declaration order.
    const std::vector<FieldInfo>& ownFields() const { return m_fields; }
    // Fields of the whole base chain, base first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(const std::string& name) const;

    std::unique_ptr<Component> Create() const { return m_factory ? m_factory() : nullptr; }

private:
    friend class TypeRegistry;
    std::string m_name;
    bool m_component = false;
    bool m_behaviour = false;
    std::string m_base;
    std::vector<FieldInfo> m_fields;
    std::function<std::unique_ptr<Component>()> m_factory;
};

// Registered component types by name. Registration happens at start-up on the main thread;
// lookups are safe from any thread afterwards (the loader's worker reads it).
class TypeRegistry {
public:
    // Registers component type T (name T::kTypeName) with its T::Reflect; an abstract T is
    // registered without a factory (a base others derive from). Returns the description.
    // Each type has one owner that registers it: a second Register of the same name means two
    // registration lists claim it, and is logged and listed by DoubleRegistrations().
    template <class T>
    static const TypeInfo& Register();
    // Makes T known without claiming it (how a derived type brings in its base): the owner's
    // Register later is not a double registration.
    template <class T>
    static const TypeInfo& Ensure();
    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();
    // Names registered more than once since start-up, in the order it happened.
    static std::vector<std::string> DoubleRegistrations();

private:
    static const TypeInfo& Insert(std::unique_ptr<TypeInfo> info);
    // Records that `name` is registered by its owner; false (and logged) if it already was.
    static bool Claim(const std::string& name);
};

// ---------------------------------------------------------------------------------------------
// Field types of C++ types.

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
    using Asset = T;
};

template <class T>
struct IsEventList : std::false_type {};
template <class... A>
struct IsEventList<EventListT<A...>> : std::true_type {
    static constexpr ArgKind Arg() {
        if constexpr (sizeof...(A) == 0)
            return ArgKind::None;
        else
            return MethodRegistry::KindFor<std::remove_cvref_t<A>...>();
    }
};

template <class T>
concept HasReflect = requires(TypeInfo& t) {
    T::Reflect(t);
};
template <class T>
concept HasTypeName = requires {
    T::kTypeName;
};

template <class R>
std::string RecordName() {
    if constexpr (HasTypeName<R>)
        return R::kTypeName;
    else
        return "record";
}

}  // namespace detail

// The description of plain record R (a struct with a static Reflect), built once.
template <class R>
const TypeInfo& RecordInfo() {
    static const TypeInfo info = [] {
        TypeInfo t(detail::RecordName<R>(), false);
        R::Reflect(t);
        return t;
    }();
    return info;
}

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = [] {
        FieldType f;
        if constexpr (std::is_same_v<T, bool>) {
            f.kind = FieldKind::Bool, f.name = "bool";
        } else if constexpr (std::is_same_v<T, int>) {
            f.kind = FieldKind::Int, f.name = "int";
        } else if constexpr (std::is_same_v<T, float>) {
            f.kind = FieldKind::Float, f.name = "float";
        } else if constexpr (std::is_same_v<T, std::string>) {
            f.kind = FieldKind::String, f.name = "string";
        } else if constexpr (std::is_enum_v<T>) {
            f.kind = FieldKind::Enum;
            f.name = "enum";
            f.enumInfo = [] { return EnumRegistry::Get<T>(); };
            f.getInt = [](const void* p) { return int(*static_cast<const T*>(p)); };
            f.setInt = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
        } else if constexpr (std::is_same_v<T, Vector2>) {
            f.kind = FieldKind::Vector2, f.name = "Vector2";
        } else if constexpr (std::is_same_v<T, Vector3>) {
            f.kind = FieldKind::Vector3, f.name = "Vector3";
        } else if constexpr (std::is_same_v<T, Quaternion>) {
            f.kind = FieldKind::Quaternion, f.name = "Quaternion";
        } else if constexpr (std::is_same_v<T, Color>) {
            f.kind = FieldKind::Color, f.name = "Color";
        } else if constexpr (detail::IsVector<T>::value) {
            using E = typename T::value_type;
            static_assert(!std::is_same_v<E, bool>,
                          "use std::vector<int> or a record, not vector<bool>");
            f.kind = FieldKind::List;
            f.element = &FieldTypeOf<E>();
            f.name = "list of " + f.element->name;
            f.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
            f.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
            f.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
        } else if constexpr (detail::IsRef<T>::value) {
            using Target = typename detail::IsRef<T>::Target;
            f.kind = FieldKind::Ref;
            if constexpr (std::is_same_v<Target, GameObject>) {
                f.refKind = RefKind::GameObject;
                f.name = "Ref<GameObject>";
            } else if constexpr (std::is_same_v<Target, Transform>) {
                f.refKind = RefKind::Transform;
                f.name = "Ref<Transform>";
            } else {
                static_assert(std::is_base_of_v<Component, Target>,
                              "Ref fields point to GameObject, Transform or a component");
                f.refKind = RefKind::Component;
                if constexpr (detail::HasTypeName<Target>) {
                    f.componentType = Target::kTypeName;
                    f.name = std::string("Ref<") + Target::kTypeName + ">";
                } else {
                    f.name = "Ref<component>";
                }
            }
            f.accepts = [](Object* o) { return dynamic_cast<Target*>(o) != nullptr; };
            f.getRef = [](const void* p) -> Object* { return static_cast<const T*>(p)->get(); };
            f.setRef = [](void* p, Object* o) { *static_cast<T*>(p) = dynamic_cast<Target*>(o); };
        } else if constexpr (std::is_same_v<T, TemplateRef>) {
            f.kind = FieldKind::Template, f.name = "template";
        } else if constexpr (detail::IsAssetRef<T>::value) {
            f.kind = FieldKind::Asset;
            f.assetKind = AssetKindOf<typename detail::IsAssetRef<T>::Asset>();
            f.name = std::string(f.assetKind);
            f.assetName = [](const void* p) -> const std::string& {
                return static_cast<const T*>(p)->name();
            };
            f.setAsset = [](void* p, const std::string& n, std::shared_ptr<void> a) {
                static_cast<T*>(p)->Set(n, std::move(a));
            };
        } else if constexpr (detail::IsEventList<T>::value) {
            f.kind = FieldKind::Event;
            f.eventArg = detail::IsEventList<T>::Arg();
            f.name = "event list";
            f.bindings = [](void* p) { return &static_cast<T*>(p)->bindings; };
        } else if constexpr (detail::HasReflect<T>) {
            static_assert(!std::is_base_of_v<Component, T>,
                          "a component field holds a Ref<T>, not a component by value");
            f.kind = FieldKind::Record;
            f.record = [] { return &RecordInfo<T>(); };
            f.name = detail::RecordName<T>();
        } else {
            static_assert(sizeof(T) == 0, "this field type cannot be reflected");
        }
        return f;
    }();
    return type;
}

// ---------------------------------------------------------------------------------------------

template <class C, class T>
TypeInfo& TypeInfo::Field(const std::string& name, T C::*member) {
    FieldInfo f;
    f.name = name;
    f.type = &FieldTypeOf<T>();
    if constexpr (std::is_base_of_v<Component, C>)
        f.address = [member](void* p) -> void* {
            return &(static_cast<C*>(static_cast<Component*>(p))->*member);
        };
    else
        f.address = [member](void* p) -> void* { return &(static_cast<C*>(p)->*member); };
    for (auto& existing : m_fields)
        if (existing.name == name) {
            existing = std::move(f);
            return *this;
        }
    m_fields.push_back(std::move(f));
    return *this;
}

template <class C>
TypeInfo& TypeInfo::Method(const std::string& name, void (C::*method)()) {
    static_assert(std::is_base_of_v<Component, C>, "bindable methods belong to components");
    MethodRegistry::Register(m_name, {name, ArgKind::None, [method](Component& c, const Value&) {
                                          (static_cast<C&>(c).*method)();
                                      }});
    return *this;
}

template <class C, class A>
TypeInfo& TypeInfo::Method(const std::string& name, void (C::*method)(A)) {
    static_assert(std::is_base_of_v<Component, C>, "bindable methods belong to components");
    using Arg = std::remove_cvref_t<A>;
    MethodRegistry::Register(
        m_name, {name, MethodRegistry::KindFor<Arg>(), [method](Component& c, const Value& v) {
                     (static_cast<C&>(c).*method)(MethodRegistry::Convert<Arg>(v));
                 }});
    return *this;
}

template <class B>
TypeInfo& TypeInfo::Base() {
    TypeRegistry::Ensure<B>();
    return Base(B::kTypeName);
}

template <class T>
const TypeInfo& TypeRegistry::Register() {
    Claim(T::kTypeName);
    return Ensure<T>();
}

template <class T>
const TypeInfo& TypeRegistry::Ensure() {
    static_assert(std::is_base_of_v<Component, T>, "TypeRegistry holds component types");
    if (const TypeInfo* existing = Find(T::kTypeName)) return *existing;
    auto info = std::make_unique<TypeInfo>(T::kTypeName, true);
    info->m_behaviour = std::is_base_of_v<Behaviour, T>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->m_factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (detail::HasReflect<T>) T::Reflect(*info);
    return Insert(std::move(info));
}

}  // namespace tf
