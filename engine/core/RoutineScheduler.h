// Runs the timed routines of one world: resumes them in the frame's routine phase and at the end
// of the frame, and stops them with their owners.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.h"

namespace tf {

class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineHandle Start(Behaviour& owner, Routine::Handle h);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t runningCount() const { return m_byId.size(); }

    // Frame step 6: routines waiting one frame, a predicate, a child, or a time that is over.
    void ResumeDue(long frame, double gameTime, double realTime);
    // After rendering: routines waiting for the end of the frame.
    void ResumeEndOfFrame();
    // Destroys every routine at once (world shutdown).
    void Clear();

private:
    struct Record {
        uint64_t id;
        Routine::Handle handle;
        Behaviour* owner;
        uint64_t parentId = 0;
        bool running = false;
        bool stopRequested = false;
        bool finished = false;
    };
    void Resume(Record& r);
    void Finish(Record& r);
    void Compact();
    bool IsDue(const Record& r, long frame, double gameTime, double realTime) const;

    std::vector<std::unique_ptr<Record>> m_records;
    std::unordered_map<uint64_t, Record*> m_byId;
    uint64_t m_nextId = 1;
    bool m_dirty = false;
};

}  // namespace tf
