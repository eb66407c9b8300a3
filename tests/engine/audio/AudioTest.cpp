/*
 * Runs the audio system in small worlds stepped by hand and checks which voices live, how loud
 * they are and what reaches the device. The playback tests share a fixture that installs the
 * system in a world and captures the log; sources start voices, and each world step ages them by
 * scaled game time. The mix test supplies a device that records samples, while the parser and
 * decoder tests work directly on text or bytes built in place. Tests on real assets first point
 * the content root at their directory, then ask for them by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundEffects.h"
#include "engine/core/World.h"
#include "engine/scene/ContentRoot.h"

using namespace tf;

namespace {

// Seconds of game time per step at time scale 1. The frame counts below depend on it: a 0.1 s clip
// lasts 0.1 / 0.02 = 5 steps.
constexpr float kStep = 0.02f;

// Starts from a silent clip, so length, rate and sample count already agree, then overwrites the
// samples in place. A flat signal makes the expected mix a plain product of value and gains at any
// frame where the voice sounds.
std::shared_ptr<AudioClip> Constant(float value, float seconds, int rate = 22050) {
    auto c = AudioClip::Silence("constant", seconds, rate);
    std::fill(c->samples.begin(), c->samples.end(), value);
    return c;
}

// Member order matters: audio is a reference obtained by installing into world, so world must be
// constructed first, and log already exists when the install runs.
struct AudioFixture : ::testing::Test {
    World world;
    LogCapture log;
    AudioSystem& audio = AudioSystem::Install(world);
    // Makes a new object on every call, so repeated calls with the same name give independent
    // sources.
    AudioSource* Source(const std::string& name = "Speaker") {
        return GameObject::Create(name)->AddComponent<AudioSource>();
    }
};

// --- null-device bookkeeping --------------------------------------------------------------------

TEST_F(AudioFixture, OneShotPlaysForItsClipLengthOfGameTime) {
    auto* s = Source();
    s->PlayOneShot(AudioClip::Silence("beep", 0.1f));
    // Sampled once before any step and once after each of seven, giving eight entries. The voice
    // is still playing after step four (0.08 s) and has ended after step five (0.10 s).
    std::vector<int> playing{s->isPlaying()};
    for (int i = 0; i < 7; ++i) {
        world.Step(kStep);
        playing.push_back(s->isPlaying());
    }
    EXPECT_EQ(playing, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
    // An ended voice must also leave the system's count, not merely report that it is no longer
    // playing.
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioFixture, PitchAndTimeScaleChangeHowLongASoundLasts) {
    struct Case {
        float pitch, timeScale;
        int framesPlaying;
    };
    // The duration in steps is 0.1 / (pitch * timeScale * 0.02), rounded up: pitch 2 gives 2.5,
    // hence 3, and scale 0.5 gives 10. With scale 0 the sound never advances, so 100 is the loop's
    // cap and not a length.
    for (const Case c : {Case{1, 1, 5}, Case{2, 1, 3}, Case{1, 0.5f, 10}, Case{1, 0, 100}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " scale " << c.timeScale);
        auto* s = Source();
        s->pitch = c.pitch;
        world.SetTimeScale(c.timeScale);
        s->PlayOneShot(AudioClip::Silence("beep", 0.1f));
        int frames = 0;
        while (s->isPlaying() && frames < 100) {
            world.Step(kStep);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesPlaying);
        // The case with scale 0 leaves its voice playing, and all cases share one world, so the
        // voice is stopped and the scale restored before the next round.
        s->Stop();
        world.SetTimeScale(1);
    }
}

TEST_F(AudioFixture, LoopingClipPlaysUntilStoppedAndSourcesStopWhenDisabledOrDestroyed) {
    auto* s = Source();
    s->clip = AudioClip::Silence("hum", 0.03f);
    s->loop = true;
    s->Play();
    for (int i = 0; i < 20; ++i) world.Step(kStep);
    EXPECT_TRUE(s->isPlaying());
    // Thirteen full passes take 0.39 s, which leaves 0.01 s as the position; the tolerance absorbs
    // accumulated float error.
    EXPECT_NEAR(s->time(), 0.01f, 1e-3);  // 0.4 s into a 0.03 s loop
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    // Disabling the component ends its voice at once, without a world step.
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    s->Play();
    // The looping clip and the one-shot are separate voices of one source, hence the count of two.
    // Destroying their object is deferred, so a step is needed before both are gone; the
    // one-shot's 1 s length rules out that it simply ran out.
    s->PlayOneShot(AudioClip::Silence("x", 1));
    EXPECT_EQ(audio.voiceCount(), 2u);
    Destroy(s->gameObject());
    world.Step(kStep);
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioFixture, PlayRestartsTheClipWhileOneShotsOverlap) {
    auto* s = Source();
    s->clip = AudioClip::Silence("step", 0.1f);
    s->Play();
    s->PlayOneShot(s->clip);
    s->PlayOneShot(s->clip);
    world.Step(kStep);
    // This Play replaces the source's own voice rather than adding one: one clip voice plus two
    // one-shots gives 3, not 4. The position falls back from 0.02 s to 0.
    s->Play();
    EXPECT_EQ(audio.voiceCount(), 3u);
    EXPECT_FLOAT_EQ(s->time(), 0);
}

// --- mixer --------------------------------------------------------------------------------------

TEST_F(AudioFixture, MixerParametersSetGroupVolumesByName) {
    auto* music = Source("Music");
    music->outputGroup = "Music";
    auto* sound = Source("Sound");
    AudioMixer& mixer = *audio.mixer();
    // Decibels become a linear factor by 10^(dB / 20), so -6.0206 dB is 0.5.
    EXPECT_TRUE(mixer.SetFloat("MusicVol", -6.0206f));
    float db = 0;
    ASSERT_TRUE(mixer.GetFloat("MusicVol", &db));
    EXPECT_FLOAT_EQ(db, -6.0206f);
    EXPECT_NEAR(audio.SourceGain(*music), 0.5f, 1e-4);
    // This source sets no group, yet SoundVol changes it further down, so it feeds the Sound group
    // by default. It must not react to the music volume.
    EXPECT_NEAR(audio.SourceGain(*sound), 1.0f, 1e-6);
    // Gains multiply down the group tree: Music gives 0.5 * 0.5 = 0.25, while Sound, still at 0
    // dB, gives 0.5.
    mixer.SetFloat("MasterVol", -6.0206f);
    EXPECT_NEAR(audio.SourceGain(*music), 0.25f, 1e-4);
    EXPECT_NEAR(audio.SourceGain(*sound), 0.5f, 1e-4);
    mixer.SetFloat("SoundVol", -200);  // clamped to silence
    mixer.GetFloat("SoundVol", &db);
    EXPECT_FLOAT_EQ(db, -80);
    // Compared exactly: by the formula -80 dB would still leave a factor of 0.0001, so the floor
    // has to be treated as true silence.
    EXPECT_EQ(audio.SourceGain(*sound), 0.f);

    // Setting an unknown parameter twice and reading it once must leave a single log line, so
    // repeated calls do not flood the log.
    EXPECT_FALSE(mixer.SetFloat("VoiceVol", 0));
    EXPECT_FALSE(mixer.SetFloat("VoiceVol", 0));
    EXPECT_FALSE(mixer.GetFloat("VoiceVol", &db));
    EXPECT_EQ(log.Count("AudioMixer 'Master': no exposed parameter 'VoiceVol'"), 1);
}

TEST(AudioMixerFile, ParsesGroupsAndRejectsBadOnes) {
    std::string error;
    auto m = AudioMixer::Parse(
        R"({"groups": [{"name": "Master"}, {"name": "Music", "parent": "Master", "volume": -20}],
                                  "exposed": {"MusicVol": "Music"}})",
        "m.json", &error);
    ASSERT_TRUE(m) << error;
    // -20 dB is 10^(-20 / 20) = 0.1. Master gives no volume and contributes a factor of 1, so the
    // parent leaves the result unchanged.
    EXPECT_NEAR(m->GroupGain(m->FindGroup("Music")), 0.1f, 1e-5);
    // Each entry pairs a bad text with its full message. A parent has to be listed before the
    // groups that name it, so an unknown name and a late one count as the same mistake.
    const std::pair<const char*, const char*> bad[] = {
        {"{", "m.json: not valid JSON"},
        {R"({"groups": []})", "m.json: expected an object with a non-empty 'groups' array"},
        {R"({"groups": [{"name": "A"}, {"name": "B", "parent": "C"}]})",
         "m.json: groups[1].parent: unknown group 'C' (parents come first)"},
        {R"({"groups": [{"name": "A"}], "exposed": {"X": "B"}})",
         "m.json: exposed.X: unknown group"},
    };
    // The same error string is passed every round, so each failed parse must replace the previous
    // message; appending would break the comparison from the second case on.
    for (auto [text, want] : bad) {
        EXPECT_FALSE(AudioMixer::Parse(text, "m.json", &error));
        EXPECT_EQ(error, want);
    }
}

// --- 3D -----------------------------------------------------------------------------------------

TEST_F(AudioFixture, DistanceToTheListenerAttenuates) {
    // The listener stays at the origin, so a source's z coordinate below is its distance.
    GameObject::Create("Camera")->AddComponent<AudioListener>();
    auto* s = Source();
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->maxDistance = 500;
    // Within minDistance the gain stays 1; beyond it the gain is minDistance / distance (1 / 4 =
    // 0.25). Past maxDistance it is 0, not the 1 / 600 = 0.0017 the curve would give.
    const std::pair<float, float> cases[] = {{0.5f, 1}, {1, 1}, {2, 0.5f}, {4, 0.25f}, {600, 0}};
    for (auto [distance, gain] : cases) {
        s->transform()->SetPosition({0, 0, distance});
        EXPECT_NEAR(audio.SourceGain(*s), gain, 1e-5) << "at " << distance;
    }
    // The blend interpolates between a flat gain of 1 and the distance gain: 0.5 * 1 + 0.5 * 0.5 =
    // 0.75 at distance 2. With blend 0 even a source beyond maxDistance keeps full gain.
    s->spatialBlend = 0.5f;
    s->transform()->SetPosition({0, 0, 2});
    EXPECT_NEAR(audio.SourceGain(*s), 0.75f, 1e-5);
    s->spatialBlend = 0;
    s->transform()->SetPosition({0, 0, 600});
    EXPECT_NEAR(audio.SourceGain(*s), 1, 1e-5);
}

// A device that keeps what it is given, to check the mix itself.
class CaptureDevice final : public AudioDevice {
public:
    // Borrowed: the vector belongs to the test and must exist whenever a step submits audio.
    std::vector<float>* out;
    explicit CaptureDevice(std::vector<float>* o) : out(o) {}
    // At 1000 Hz one device frame is one millisecond, so clip lengths translate directly into
    // frame counts.
    int sampleRate() const override { return 1000; }
    bool rendersAudio() const override { return true; }
    // Samples arrive as interleaved stereo, left then right, so a block holds frames * 2 floats.
    // Blocks are appended, so index 2 * n is the left sample of frame n since the start.
    void Submit(const float* s, int frames) override { out->insert(out->end(), s, s + frames * 2); }
};

TEST(AudioMix, MixesVoicesWithGainAndPan) {
    World world;
    std::vector<float> mixed;
    // The system is added by hand instead of through the fixture because the device has to be
    // supplied when it is constructed.
    world.AddSystem<AudioSystem>(std::make_unique<CaptureDevice>(&mixed));
    auto* ear = GameObject::Create("Ear")->AddComponent<AudioListener>();
    (void)ear;
    auto* centre = GameObject::Create("A")->AddComponent<AudioSource>();
    centre->volume = 0.5f;
    centre->PlayOneShot(Constant(0.4f, 0.01f, 1000));  // 10 frames at the device rate
    auto* right = GameObject::Create("B")->AddComponent<AudioSource>();
    right->spatialBlend = 1;
    right->transform()->SetPosition({1, 0, 0});  // hard right, within minDistance
    right->PlayOneShot(Constant(0.25f, 0.005f, 1000));
    world.Step(0.02f);  // 20 device frames
    // Two floats per frame, including the frames after both voices have ended: silence is
    // submitted too, not skipped.
    ASSERT_EQ(mixed.size(), 40u);
    // frames 0..4: centre 0.2 on both sides, plus 0.25 * sqrt2 on the right only
    EXPECT_NEAR(mixed[0], 0.2f, 1e-5);
    // Right channel: 0.4 * 0.5 from the centre voice plus 0.25 * 1.4142, about 0.554. A hard pan
    // boosts its own side by sqrt2 and gives the other nothing, which is why the left sample is
    // just 0.2.
    EXPECT_NEAR(mixed[1], 0.2f + 0.25f * std::sqrt(2.f), 1e-5);
    // Frame 7: the right-hand voice lasted 0.005 s, or 5 frames, so both sides carry the centre
    // voice alone. By frame 15 that voice's 10 frames are over too.
    EXPECT_NEAR(mixed[2 * 7], 0.2f, 1e-5);
    EXPECT_NEAR(mixed[2 * 7 + 1], 0.2f, 1e-5);
    EXPECT_EQ(mixed[2 * 15], 0.f);
}

// --- sound-effect player ------------------------------------------------------------------------

TEST_F(AudioFixture, SoundEffectsPlayByNameAtAPositionAndAttached) {
    auto* fx = GameObject::Create("Audio")->AddComponent<SoundEffects>();
    // This entry carries its clip; the next has only a path, which leads to no file, so playing it
    // fails at loading.
    fx->effects.push_back({"RightPunch", "", AudioClip::Silence("punch", 0.1f), 1, 1});
    fx->effects.push_back({"Missing", "no/such/clip", nullptr, 1, 1});
    EXPECT_EQ(SoundEffects::current(), fx);
    EXPECT_TRUE(fx->Play("RightPunch"));
    EXPECT_TRUE(fx->PlayAt("RightPunch", {0, 0, 3}));
    auto* car = GameObject::Create("Car");
    EXPECT_TRUE(fx->PlayAttached("RightPunch", {0, 1, 0}, car->transform()));
    // Effects of the same name overlap; none of the three calls restarts an earlier voice.
    EXPECT_EQ(audio.voiceCount(), 3u);
    EXPECT_FALSE(fx->Play("Kick"));
    EXPECT_FALSE(fx->Play("Kick"));
    EXPECT_EQ(log.Count("SoundEffects: no effect named 'Kick'"), 1);
    EXPECT_FALSE(fx->Play("Missing"));
    // The message names the path with .ogg appended, although the effect gives it without an
    // extension.
    EXPECT_EQ(log.CountContaining("no/such/clip.ogg: cannot open audio file"), 1);
    Destroy(car);  // an attached effect outlives what it was attached to
    // The clips last 0.1 s, so they still sound after four steps and are gone after the fifth. The
    // car is already destroyed at the end of the first step, yet the attached voice still counts.
    for (int i = 0; i < 4; ++i) world.Step(kStep);
    EXPECT_EQ(audio.voiceCount(), 3u);
    world.Step(kStep);
    EXPECT_EQ(audio.voiceCount(), 0u);
    // Deactivating the object withdraws it as the current player, so callers have to expect null.
    fx->gameObject()->SetActive(false);
    EXPECT_EQ(SoundEffects::current(), nullptr);
}

// Every voice started is reported with its clip, the group it feeds and who plays it: source
// clips, one-shots and the free voices of the sound-effect player alike.
TEST_F(AudioFixture, EveryStartedVoiceIsReportedWithItsClipAndGroup) {
    std::vector<std::string> seen;
    // Entries are flattened to clip|group|source, with |loop appended for looping voices, so one
    // list comparison checks contents and order together.
    audio.onVoiceStarted = [&](const VoiceStarted& v) {
        seen.push_back(v.clip + "|" + v.group + "|" + v.source + (v.loop ? "|loop" : ""));
    };
    auto* music = Source("Music");
    music->clip = AudioClip::Silence("tune", 1);
    music->outputGroup = "Music";
    music->loop = true;
    music->Play();
    Source("Gun")->PlayOneShot(AudioClip::Silence("zap", 0.1f));
    auto* fx = GameObject::Create("Audio")->AddComponent<SoundEffects>();
    fx->effects.push_back({"Boom", "", AudioClip::Silence("boom", 0.1f), 1, 1});
    fx->PlayAt("Boom", {0, 0, 3});
    // Free voices report an empty source name, here as with PlayAt, but still go to the Sound
    // group.
    AudioSource::PlayClipAtPoint(AudioClip::Silence("ding", 0.1f), {1, 0, 0});
    Source("Empty")->Play();  // no clip: nothing starts
    EXPECT_EQ(seen, (std::vector<std::string>{"tune|Music|Music|loop", "zap|Sound|Gun",
                                              "boom|Sound|", "ding|Sound|"}));
}

// --- clip files ---------------------------------------------------------------------------------

std::vector<unsigned char> Wav(int format, int channels, int rate, int bits,
                               const std::vector<unsigned char>& data) {
    // Builds a minimal file: 44 bytes of header followed by the data. The arguments are written
    // unchecked, so tests can produce headers that the decoder must refuse.
    std::vector<unsigned char> b;
    // Multi-byte fields are little-endian, so the low byte goes first whatever the host: 22050
    // (0x5622) becomes 22 56 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255);
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(v & 255);
        b.push_back(v >> 8);
    };
    // Copies exactly four characters and leaves out the terminating null.
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, plus the data.
    u32(uint32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(uint16_t(format));
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 16-bit mono at 22050 Hz gives 44100 and 2.
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint16_t(channels * bits / 8));
    u16(uint16_t(bits));
    tag("data");
    u32(uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(AudioClipFiles, DecodesWavSampleFormats) {
    std::string error;
    // 16-bit mono: 0, 0.5, -1
    auto c = DecodeWav(Wav(1, 1, 22050, 16, {0, 0, 0x00, 0x40, 0x00, 0x80}), "a.wav", &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->frames(), 3);
    EXPECT_EQ(c->samples, (std::vector<float>{0, 0.5f, -1}));
    // The clip's name is the file name without its extension.
    EXPECT_EQ(c->name, "a");
    // 8-bit stereo: one frame (128 = 0, 192 = 0.5)
    c = DecodeWav(Wav(1, 2, 8000, 8, {128, 192}), "b.wav", &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->channels, 2);
    EXPECT_EQ(c->samples, (std::vector<float>{0, 0.5f}));
    // Length counts frames, not samples: two samples in two channels are one frame.
    EXPECT_FLOAT_EQ(c->length(), 1 / 8000.f);
}

TEST(AudioClipFiles, RejectsBadFilesWithTheReason) {
    std::string error;
    // The whole message is compared, file name included, so a wrong reason fails the test as much
    // as an accepted file.
    const std::pair<std::vector<unsigned char>, const char*> cases[] = {
        {{'R', 'I', 'F', 'F'}, "x.wav: not a RIFF/WAVE file"},
        {Wav(2, 1, 22050, 4, {0, 0}),
         "x.wav: unsupported sample format 2 with 4 bits (PCM 8/16/24/32 or float 32)"},
        {Wav(1, 6, 22050, 16, {0, 0}), "x.wav: 6 channels (1 or 2 supported)"},
        {Wav(1, 1, 10, 16, {0, 0}), "x.wav: sample rate 10 out of range"},
    };
    for (const auto& [bytes, want] : cases) {
        EXPECT_FALSE(DecodeWav(bytes, "x.wav", &error));
        EXPECT_EQ(error, want);
    }
    // The header is written for 4 data bytes before two are removed, so the announced size exceeds
    // what is there.
    auto truncated = Wav(1, 1, 22050, 16, {0, 0, 0, 0});
    truncated.pop_back();  // cut the last sample in half, and then some
    truncated.pop_back();
    EXPECT_FALSE(DecodeWav(truncated, "x.wav", &error));
    EXPECT_EQ(error, "x.wav: truncated data chunk");

    EXPECT_FALSE(DecodeOgg({'R', 'I', 'F', 'F'}, "y.ogg", &error));
    EXPECT_EQ(error, "y.ogg: not an Ogg file");
    // The right signature followed by 196 filler bytes gets past the signature check and fails in
    // the decoder, which gives a different message.
    std::vector<unsigned char> junk{'O', 'g', 'g', 'S'};
    junk.resize(200, 7);
    EXPECT_FALSE(DecodeOgg(junk, "y.ogg", &error));
    EXPECT_EQ(error, "y.ogg: cannot decode Ogg Vorbis data");
    EXPECT_FALSE(LoadAudioClipFile("/nonexistent.wav", &error));
    EXPECT_EQ(error, "/nonexistent.wav: cannot open audio file");
}

// The generated sounds of the game load and have the lengths they are made with.
TEST(AudioClipFiles, GeneratedContentSoundsLoad) {
    // Must come before the first lookup: clip names are relative to this directory and carry no
    // extension.
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    for (const char* name :
         {"audio/click", "audio/explosion", "audio/music_menu", "audio/music_play"}) {
        auto c = AudioAssets::Clip(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->sampleRate, 22050) << name;
        EXPECT_GT(c->length(), 0.02f) << name;
    }
    EXPECT_GE(AudioAssets::Clip("audio/music_menu")->length(), 10.f);
}

}  // namespace

namespace {

TEST(AudioContent, MasterMixerAssetExposesTheGameParameters) {
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    auto m = AudioAssets::Mixer("audio/Master");
    ASSERT_TRUE(m);
    // Passing null for the result asks only whether the parameter exists; its value does not
    // matter here.
    for (const char* p : {"MasterVol", "MusicVol", "SoundVol"})
        EXPECT_TRUE(m->GetFloat(p, nullptr)) << p;
}

// SDL's dummy driver stands in for a sound card: the real device path mixes and queues while the
// bookkeeping stays the null device's.
TEST(AudioSdlDevice, DummyDriverKeepsTheSameBookkeeping) {
    // SDL reads this variable when its audio starts, so it has to be set before the install. It
    // stays set for the rest of the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    World world;
    auto& audio = AudioSystem::Install(world, AudioBackend::Sdl);
    EXPECT_TRUE(audio.rendersAudio());
    auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
    s->PlayOneShot(Constant(0.3f, 0.1f));
    int frames = 0;
    // The cap of 50 turns a voice that never ends into a failed count instead of a hang. The
    // expected 5 is again 0.1 s / 0.02 s.
    while (s->isPlaying() && frames < 50) {
        world.Step(kStep);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
}

}  // namespace
