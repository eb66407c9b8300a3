/*
 * Each await_suspend here writes what the routine waits for into its promise, and the scheduler
 * reads that back to decide when to resume it. Awaiting another routine starts it in the scheduler
 * as a child. A Routine owns its coroutine frame until Release hands it over.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tf {

// Returning normally takes the coroutine to its final suspend, so the scheduler finishes it like
// one that returned, and a parent awaiting it goes on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine ended by an exception: ", e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    auto& p = parent.promise();
    if (!p.owner) {
        // The awaiter holds the released frame, so nothing else would free it here.
        child.destroy();
        return false;
    }
    RoutineScheduler& s = World::Current().routines();
    RoutineHandle h = s.Start(*p.owner, child);
    if (!s.IsRunning(h)) return false;  // finished without waiting
    p.wait = WaitKind::Child;
    p.childId = h.id;
    return true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    p.frame = Time::frameCount();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::GameSeconds;
    p.until = Time::timeAsDouble() + double(seconds);
    p.frame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::RealSeconds;
    p.until = Time::realtimeSinceStartupAsDouble() + double(seconds);
    p.frame = Time::frameCount();
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitKind::EndOfFrame;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Predicate;
    p.predicate = std::move(predicate);
}

// Stored inverted, so the scheduler can take a true predicate as due for both kinds of wait.
void WaitWhile::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Predicate;
    p.predicate = [pred = std::move(predicate)] { return !pred(); };
}

}  // namespace tf
