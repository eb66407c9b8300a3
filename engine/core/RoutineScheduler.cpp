/*
 * Start registers a record and runs the routine to its first wait; the two resume passes continue
 * those whose wait is over, and Finish destroys the frame. A finished record stays in m_records,
 * marked, until Compact runs at the end of a pass, so the pass's indices stay good. m_byId holds
 * the unfinished records, which IsRunning and a parent's wait for its child rely on.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"

namespace tf {

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine::Handle h) {
    auto rec = std::make_unique<Record>();
    Record& r = *rec;
    r.id = m_nextId++;
    r.handle = h;
    r.owner = &owner;
    h.promise().recordId = r.id;
    h.promise().owner = &owner;
    ++owner.m_routineCount;
    m_byId.emplace(r.id, &r);
    m_records.push_back(std::move(rec));
    Resume(r);  // runs to its first wait
    return RoutineHandle{r.id};
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return m_byId.count(handle.id) > 0;
}

void RoutineScheduler::Resume(Record& r) {
    r.running = true;
    r.handle.promise().wait = WaitKind::None;
    r.handle.resume();
    r.running = false;
    if (r.handle.done() || r.stopRequested) Finish(r);
}

void RoutineScheduler::Finish(Record& r) {
    if (r.finished) return;
    r.finished = true;
    m_dirty = true;
    m_byId.erase(r.id);
    // The promise dies with the frame, so the child's id is read first. Stopping a parent then
    // stops the child it waits for, and so on down the chain.
    auto& p = r.handle.promise();
    uint64_t child = p.wait == WaitKind::Child ? p.childId : 0;
    --r.owner->m_routineCount;
    Routine::Handle h = r.handle;
    r.handle = {};
    h.destroy();
    if (child) Stop(RoutineHandle{child});
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = m_byId.find(handle.id);
    if (it == m_byId.end()) return;
    Record& r = *it->second;
    // A coroutine may be destroyed only while suspended, so a running one is marked and Resume
    // finishes it when it next suspends.
    if (r.running)
        r.stopRequested = true;
    else
        Finish(r);
}

void RoutineScheduler::StopAllOwnedBy(const Behaviour& owner) {
    if (owner.m_routineCount == 0) return;
    // Finishing a record can stop others (children); collect ids first.
    std::vector<uint64_t> ids;
    for (auto& r : m_records)
        if (!r->finished && r->owner == &owner) ids.push_back(r->id);
    for (uint64_t id : ids) Stop(RoutineHandle{id});
}

bool RoutineScheduler::IsDue(const Record& r, long frame, double gameTime, double realTime) const {
    const auto& p = r.handle.promise();
    switch (p.wait) {
        case WaitKind::NextFrame:
            return frame > p.frame;
        case WaitKind::GameSeconds:
            // The frame test makes even a wait of 0 seconds last until a later frame. The 1e-9
            // keeps rounding from costing a frame: with until at 12, a time of 11.9999999999 is
            // due.
            return frame > p.frame && gameTime + 1e-9 >= p.until;
        case WaitKind::RealSeconds:
            return frame > p.frame && realTime + 1e-9 >= p.until;
        case WaitKind::Predicate:
            return p.predicate && p.predicate();
        case WaitKind::Child:
            // A child's record stands behind its parent's, so when the child ends in its own turn
            // the parent goes on in the next ResumeDue pass.
            return m_byId.count(p.childId) == 0;
        case WaitKind::EndOfFrame:
        case WaitKind::None:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue(long frame, double gameTime, double realTime) {
    // Routines started during this pass ran up to their first wait already; they are not due
    // again until a later frame, so a size snapshot is enough.
    const size_t n = m_records.size();
    for (size_t i = 0; i < n; ++i) {
        // Resume may start routines and grow m_records; records are held by pointer, so r stays
        // valid.
        Record& r = *m_records[i];
        if (r.finished || r.running) continue;
        if (IsDue(r, frame, gameTime, realTime)) Resume(r);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const size_t n = m_records.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = *m_records[i];
        if (r.finished || r.running) continue;
        if (r.handle.promise().wait == WaitKind::EndOfFrame) Resume(r);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!m_dirty) return;
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const std::unique_ptr<Record>& r) { return r->finished; }),
                    m_records.end());
    m_dirty = false;
}

void RoutineScheduler::Clear() {
    for (auto& r : m_records)
        if (!r->finished) {
            r->finished = true;
            // Owners of unfinished records must still exist here, also when the destructor calls
            // Clear.
            --r->owner->m_routineCount;
            r->handle.destroy();
        }
    m_records.clear();
    m_byId.clear();
}

}  // namespace tf
