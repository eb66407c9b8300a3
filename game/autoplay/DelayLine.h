// The bot's reaction time: what it perceives goes in with the moment it was seen, and it may
// only act on a perception at least `delay` seconds old. Older entries than the one it acts on
// are dropped, so the line holds about `delay` seconds of perceptions.
#pragma once

#include <deque>
#include <utility>

namespace game::autoplay {

template <typename T>
class DelayLine {
public:
    explicit DelayLine(double delay) : m_delay(delay) {}

    double delay() const { return m_delay; }

    // `seenAt` must not decrease from one push to the next.
    void Push(double seenAt, T value) { m_entries.emplace_back(seenAt, std::move(value)); }

    // The newest perception seen at least `delay` before `now`, or null when none is that old.
    const T* Ready(double now) {
        // A small tolerance keeps exact multiples of the step (0.2 s at 60 steps a second) in.
        const double limit = now - m_delay + 1e-9;
        while (m_entries.size() > 1 && m_entries[1].first <= limit) m_entries.pop_front();
        if (m_entries.empty() || m_entries.front().first > limit) return nullptr;
        return &m_entries.front().second;
    }
    // When the perception Ready() returns was seen.
    double ReadySeenAt() const { return m_entries.empty() ? 0 : m_entries.front().first; }

    size_t size() const { return m_entries.size(); }
    void Clear() { m_entries.clear(); }

private:
    double m_delay;
    std::deque<std::pair<double, T>> m_entries;
};

}  // namespace game::autoplay
