// Identity of scene objects and components, and the handles that refer to them.
// A handle (Ref<T>) reads as empty once its target is destroyed, so nothing held across frames can
// dangle. Slots are reused with a new generation; resolving a handle is an index and a compare.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace tf {

class Object;

namespace detail {

struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used: index 0 means "none"
    std::vector<uint32_t> freeList;
};

HandleTable& Handles();

inline Object* Resolve(uint32_t index, uint32_t generation) {
    if (index == 0) return nullptr;
    const Slot& s = Handles().slots[index];
    return s.generation == generation ? s.ptr : nullptr;
}

// While an instantiation copies fields, handles to objects of the copied hierarchy are
// remapped to their copies.
struct RemapTable;
inline thread_local const RemapTable* g_activeRemap = nullptr;
Object* RemapTarget(const RemapTable& table, Object* original);

// A recycled object gives its identity up when it is put away (every handle to it reads as empty,
// as after deletion) and takes a fresh one when it is used again, in the same order as deletion
// and construction would.
void ReleaseIdentity(Object& o);
void AcquireIdentity(Object& o);

}  // namespace detail

// Base of everything that a handle can point to. Copying an Object copies none of its identity.
class Object {
public:
    Object();
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    uint32_t handleIndex() const { return m_index; }
    uint32_t handleGeneration() const { return m_generation; }
    // Unique for the life of the process.
    uint64_t GetInstanceID() const { return (uint64_t(m_generation) << 32) | m_index; }

private:
    friend void detail::ReleaseIdentity(Object& o);
    friend void detail::AcquireIdentity(Object& o);
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

// A reference to an Object (or subclass) that reads as empty after the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Assign(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Assign(o.get());
    }
    Ref(const Ref& o) { CopyFrom(o); }
    Ref& operator=(const Ref& o) {
        CopyFrom(o);
        return *this;
    }
    Ref& operator=(T* p) {
        Assign(p);
        return *this;
    }

    T* get() const { return static_cast<T*>(detail::Resolve(m_index, m_generation)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { m_index = m_generation = 0; }

    // A handle of a subclass when the target is one, else empty.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    // Handles compare equal when they name the same live target; every dead handle equals none.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    void Assign(T* p) {
        if (p) {
            m_index = p->handleIndex();
            m_generation = p->handleGeneration();
        } else {
            reset();
        }
    }
    void CopyFrom(const Ref& o) {
        if (detail::g_activeRemap) {
            T* target = o.get();
            Assign(target ? static_cast<T*>(detail::RemapTarget(*detail::g_activeRemap, target))
                          : nullptr);
        } else {
            m_index = o.m_index;
            m_generation = o.m_generation;
        }
    }

    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

}  // namespace tf
