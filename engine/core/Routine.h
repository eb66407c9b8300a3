// Timed routines on C++20 coroutines. A routine is a function returning `Routine` that waits with
// `co_await`:
//   co_await NextFrame{};                  resumes in the next frame's routine phase
//   co_await WaitForSeconds{2};            game time: a time scale of 0 holds it
//   co_await WaitForSecondsRealtime{1};    unscaled time
//   co_await WaitForEndOfFrame{};          after rendering, this frame
//   co_await WaitUntil{[&]{ return x; }};  checked once per frame
//   co_await OtherRoutine();               runs it to completion as a child
// A routine belongs to the behaviour that started it and stops when that behaviour's object is
// deactivated or destroyed. Give coroutines parameters by value: a lambda's captures die with it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

namespace tf {

class Behaviour;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Predicate, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        long frame = 0;
        std::function<bool()> predicate;
        uint64_t childId = 0;
        uint64_t recordId = 0;  // the scheduler's record of this routine
        Behaviour* owner = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Gives up ownership of the coroutine frame (to the scheduler).
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }
    bool valid() const { return bool(m_handle); }

    // Awaiting a routine inside another runs it as a child owned by the same behaviour.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    Handle m_handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace tf
