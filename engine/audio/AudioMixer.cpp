/*
 * Keeps the groups in one flat vector where each group stores its parent's index, and turns names
 * into indices by linear search. An exposed parameter maps to a group index, so setting it writes
 * that group's volume, and GroupGain later walks up the parents multiplying linear gains. Groups
 * are only ever appended, so stored indices stay valid. Parse builds a mixer through the same
 * AddGroup and Expose calls, checking each entry first.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tf {

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    auto m = std::make_shared<AudioMixer>();
    m->AddGroup("Master");
    m->AddGroup("Music", "Master");
    m->AddGroup("Sound", "Master");
    m->Expose("MasterVol", "Master");
    m->Expose("MusicVol", "Music");
    m->Expose("SoundVol", "Sound");
    return m;
}

int AudioMixer::AddGroup(const std::string& groupName, const std::string& parent) {
    Group g;
    g.name = groupName;
    // A parent name that is not found also gives -1 and makes the group a root; Parse rejects such
    // names before it gets here.
    g.parent = parent.empty() ? -1 : FindGroup(parent);
    m_groups.push_back(g);
    return int(m_groups.size()) - 1;
}

void AudioMixer::Expose(const std::string& parameter, const std::string& groupName) {
    const int g = FindGroup(groupName);
    // An unknown group leaves the parameter unexposed, and exposing a parameter again moves it to
    // the new group.
    if (g >= 0) m_exposed[parameter] = g;
}

int AudioMixer::FindGroup(const std::string& groupName) const {
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == groupName) return int(i);
    return -1;
}

bool AudioMixer::SetFloat(const std::string& parameter, float db) {
    auto it = m_exposed.find(parameter);
    if (it == m_exposed.end()) {
        if (m_warned.insert(parameter).second)
            Log::Warning("AudioMixer '", name, "': no exposed parameter '", parameter, "'");
        return false;
    }
    // Clamping would let NaN through to the gain product, so every non-finite value, plus infinity
    // included, becomes silence.
    if (!std::isfinite(db)) db = kSilentDb;
    m_groups[size_t(it->second)].volumeDb = std::clamp(db, kSilentDb, kMaxDb);
    return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float* db) const {
    auto it = m_exposed.find(parameter);
    if (it == m_exposed.end()) return false;
    if (db) *db = m_groups[size_t(it->second)].volumeDb;
    return true;
}

float AudioMixer::DbToGain(float db) {
    // -6 dB gives 10^-0.3, about 0.5, and 20 dB gives 10. The floor returns exactly 0 instead of
    // 0.0001, which lets the mixing loop skip the voice.
    return db <= kSilentDb ? 0.f : std::pow(10.f, db / 20.f);
}

float AudioMixer::GroupGain(int group) const {
    float gain = 1;
    // Music at -6 dB under Master at -6 dB gives about 0.5 * 0.5 = 0.25. An index outside the
    // vector gives a gain of 1, and the walk stops after 32 groups.
    for (int depth = 0; group >= 0 && size_t(group) < m_groups.size() && depth < 32; ++depth) {
        gain *= DbToGain(m_groups[size_t(group)].volumeDb);
        group = m_groups[size_t(group)].parent;
    }
    return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(const std::string& text, const std::string& origin,
                                              std::string* error) {
    using json = nlohmann::json;
    auto fail = [&](const std::string& what) -> std::shared_ptr<AudioMixer> {
        if (error) *error = origin + ": " + what;
        return nullptr;
    };
    // The false argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array() ||
        doc["groups"].empty())
        return fail("expected an object with a non-empty 'groups' array");
    auto m = std::make_shared<AudioMixer>();
    if (doc.contains("name") && doc["name"].is_string()) m->name = doc["name"].get<std::string>();
    const json& groups = doc["groups"];
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string where = "groups[" + std::to_string(i) + "]";
        const json& g = groups[i];
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string())
            return fail(where + ": a group needs a 'name'");
        const std::string gn = g["name"].get<std::string>();
        // Parents and exposed parameters refer to groups by name, and FindGroup returns the first
        // match, so a second group of the same name could not be reached.
        if (m->FindGroup(gn) >= 0) return fail(where + ": duplicate group '" + gn + "'");
        std::string parent;
        if (g.contains("parent")) {
            if (!g["parent"].is_string()) return fail(where + ".parent: expected a group name");
            parent = g["parent"].get<std::string>();
            // Only groups already added can be found, so a group cannot name itself or a later
            // one, and no cycle can form.
            if (m->FindGroup(parent) < 0)
                return fail(where + ".parent: unknown group '" + parent + "' (parents come first)");
        } else if (i > 0) {
            // Index 0 is also the group AudioSystem falls back to for unknown names.
            return fail(where + ": only the first group may have no parent");
        }
        const int idx = m->AddGroup(gn, parent);
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) return fail(where + ".volume: expected decibels");
            m->m_groups[size_t(idx)].volumeDb =
                std::clamp(g["volume"].get<float>(), kSilentDb, kMaxDb);
        }
    }
    if (doc.contains("exposed")) {
        if (!doc["exposed"].is_object())
            return fail("exposed: expected an object of parameter: group");
        for (auto it = doc["exposed"].begin(); it != doc["exposed"].end(); ++it) {
            if (!it->is_string() || m->FindGroup(it->get<std::string>()) < 0)
                return fail("exposed." + it.key() + ": unknown group");
            m->Expose(it.key(), it->get<std::string>());
        }
    }
    return m;
}

}  // namespace tf
