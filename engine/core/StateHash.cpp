#include "engine/core/StateHash.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace tf {
namespace {

// FNV-1a, 64 bit: stable across platforms and builds, unlike std::hash.
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

void Mix(uint64_t& h, int64_t v) {
    auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
        h ^= (u >> (8 * i)) & 0xffu;
        h *= kFnvPrime;
    }
}

void MixFloat(uint64_t& h, float f) {
    // A NaN or infinity is state too; give it a fixed value instead of an undefined conversion.
    if (!std::isfinite(f)) {
        Mix(h, std::isnan(f) ? INT64_MIN : (f > 0 ? INT64_MAX : INT64_MIN + 1));
        return;
    }
    Mix(h, static_cast<int64_t>(std::llround(static_cast<double>(f) * kStateHashScale)));
}

}  // namespace

void StateValues::Add(int64_t v) {
    Mix(m_h, v);
    ++m_count;
}

void StateValues::Add(float v) {
    MixFloat(m_h, v);
    ++m_count;
}

StateHash HashWorldState(const World& world) {
    uint64_t h = kFnvOffset;
    size_t count = 0;
    StateValues values(h);
    for (const GameObject* go : world.objects()) {
        if (!go || go->isTemplate() || !go->activeInHierarchy()) continue;
        const Transform* t = go->transform();
        if (!t) continue;
        const Vector3 p = t->position();
        Quaternion q = t->rotation();
        // q and -q are the same rotation; hash the one with w >= 0.
        if (q.w < 0) q = -q;
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) MixFloat(h, f);
        for (const auto& c : go->components())
            if (const auto* source = dynamic_cast<const StateValueSource*>(c.get()))
                source->AddStateValues(values);
        ++count;
    }
    return {h, count, values.count()};
}

std::string FormatStateHashLine(const World& world) {
    const StateHash s = HashWorldState(world);
    char buf[128];
    std::snprintf(
        buf, sizeof buf, "STATE_HASH {\"frames\":%ld,\"objects\":%zu,\"hash\":\"%016llx\"}",
        static_cast<long>(world.frameCount()), s.objects, static_cast<unsigned long long>(s.hash));
    return buf;
}

}  // namespace tf
