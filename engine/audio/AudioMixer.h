// Audio mixer: a tree of groups ("Master" at the root, "Music" and "Sound" under it by default),
// each with a volume in decibels, and exposed parameters that set a group's volume by name
// ("MusicVol", "SoundVol", "MasterVol"). -80 dB and below is silence.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tf {

class AudioMixer {
public:
    static constexpr const char* kAssetKind = "mixer";
    struct Group {
        std::string name;
        int parent = -1;
        float volumeDb = 0;
    };

    static constexpr float kSilentDb = -80.f;
    static constexpr float kMaxDb = 20.f;

    // Master, Music and Sound, with MasterVol / MusicVol / SoundVol exposed.
    static std::shared_ptr<AudioMixer> CreateDefault();
    // {"groups": [{"name": "Master"}, {"name": "Music", "parent": "Master", "volume": -3}],
    //  "exposed": {"MusicVol": "Music"}}
    static std::shared_ptr<AudioMixer> Parse(const std::string& jsonText, const std::string& origin,
                                             std::string* error);

    std::string name = "Master";

    int AddGroup(const std::string& groupName, const std::string& parent = "");
    void Expose(const std::string& parameter, const std::string& groupName);
    int FindGroup(const std::string& groupName) const;
    const std::vector<Group>& groups() const { return m_groups; }

    // Sets an exposed parameter in decibels (clamped to -80..20); false and one warning per name
    // when no such parameter is exposed.
    bool SetFloat(const std::string& parameter, float db);
    bool GetFloat(const std::string& parameter, float* db) const;
    // Linear gain of a group: the product of its own and its ancestors' volumes.
    float GroupGain(int group) const;
    static float DbToGain(float db);

private:
    std::vector<Group> m_groups;
    std::unordered_map<std::string, int> m_exposed;
    std::unordered_set<std::string> m_warned;
};

}  // namespace tf
