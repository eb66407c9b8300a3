/*
 * Plays one clip at a time on an object: Play chooses it, and Advance moves the time, delivers
 * events, then samples and applies the pose. m_playing is a bare pointer kept alive by m_loaded,
 * so an entry must not be removed while it plays. m_serial changes with each start and stop, which
 * lets Advance notice that an event handler stepped in.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimAssets.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tf {

Animation& Animation::operator=(const Animation& o) {
    Behaviour::operator=(o);
    clips = o.clips;
    clip = o.clip;
    playAutomatically = o.playAutomatically;
    speed = o.speed;
    m_loaded = o.m_loaded;
    m_loadedAll = o.m_loadedAll;
    // The pointer and the bindings belong to what this object played before, so neither survives
    // the copy.
    m_playing = nullptr;
    m_bindings.Clear();
    return *this;
}

const std::string& Animation::Owner() const {
    static const std::string kNone = "?";
    const std::string& name = gameObject() ? gameObject()->name : kNone;
    if (m_owner.empty() || name != m_ownerName) {
        m_ownerName = name;
        m_owner = std::string("Animation on '") + name + "'";
    }
    return m_owner;
}

void Animation::OnEnable() {
    AnimationSystem::Install(World::Current()).Add(this);
    // OnDisable leaves m_playing set, so a clip interrupted by disabling goes on from its old time
    // instead of starting over.
    if (playAutomatically && !clip.empty() && !m_playing) Play(clip);
}

void Animation::OnDisable() {
    if (auto* s = AnimationSystem::Find()) s->Remove(this);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> c) {
    if (c) m_loaded.push_back(std::move(c));
}

const AnimationClip* Animation::FindClip(const std::string& name) {
    if (!m_loadedAll) {
        // Set before loading, so missing assets are not asked for on every lookup. Names put into
        // `clips` after the first lookup are not loaded.
        m_loadedAll = true;
        for (const std::string& n : clips)
            if (auto c = AnimAssets::Clip(n)) m_loaded.push_back(c);
    }
    // The first match wins, so a clip added by AddClip before the first lookup hides a listed one
    // of the same name.
    for (auto& c : m_loaded)
        if (c->name == name) return c.get();
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    const AnimationClip* c = FindClip(name);
    if (!c) {
        // The prefix keeps these keys apart from others in m_warned, which event delivery and
        // sampling also receive. Each missing name is reported once.
        if (m_warned.insert("\x01" + name).second)
            Log::Warning(Owner(), ": no clip named '", name, "'");
        return false;
    }
    // Playing the clip that already plays keeps it going, as the legacy component does.
    if (c == m_playing) return true;
    m_playing = c;
    m_time = 0;
    m_fresh = true;
    ++m_serial;
    return true;
}

bool Animation::Play() {
    return Play(clip);
}

void Animation::Stop() {
    m_playing = nullptr;
    ++m_serial;
}

bool Animation::IsPlaying(const std::string& name) const {
    return m_playing && m_playing->name == name;
}

void Animation::Advance(float dt) {
    if (!m_playing || !gameObject()) return;
    const AnimationClip* c = m_playing;
    GameObject& root = *gameObject();
    // An event handler may destroy this component or call Play or Stop, so the reference and the
    // serial are taken before any event goes out.
    Ref<Animation> self(this);
    const unsigned serial = m_serial;
    const double before = m_time;
    // A negative step counts as zero, so a negative speed holds the clip still.
    m_time += double(std::max(0.f, dt * speed));
    const bool fresh = m_fresh;
    // Cleared before the events, so that a Play inside a handler can set it again for the new run.
    m_fresh = false;
    if (!c->events.empty())
        DeliverClipEvents(
            root, *c, before, m_time, fresh, [&] { return bool(self) && m_serial == serial; },
            Owner(), m_warned);
    if (!self || m_serial != serial) return;
    m_pose.clear();
    m_bindings.Sample(root, *c, c->LocalTime(m_time), Owner(), m_pose);
    ApplyPose(m_pose);
    // The pose has already been applied, so objects keep the last one when a clip that does not
    // loop ends.
    if (!c->loop && m_time >= c->length) m_playing = nullptr;
}

}  // namespace tf
