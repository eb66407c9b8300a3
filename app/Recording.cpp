/*
 * Writes a play session to a text file that can be replayed, and reads such files back.
 * CurrentSessionHeader gathers the starting state and SessionRecorder::Start writes it as the
 * first line; after that, window events, control changes and callbacks from other systems each
 * become one JSON action per line, stamped with a frame. OnFrameStart and RecordWindowEvent fill a
 * queue that OnInput drains, and all text goes through Write, which keeps the size cap. Finish
 * closes the list; a file without that ending is repaired where possible by LoadRecording and
 * marked as cut.
 */
#include "app/Recording.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "app/GameSetup.h"
#include "app/GameVersion.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"

namespace tf::app {
namespace {

using json = nlohmann::json;

// Both limits count raw bytes. Hex doubles them, so 1 MiB of saved files takes 2 MiB of header
// text.
constexpr size_t kMaxSavedFile = 256u << 10;
constexpr size_t kMaxSavedFiles = 1u << 20;

// Byte 31 becomes "1f". The loop variable is unsigned so that bytes from 128 up do not turn into
// negative indexes.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The inverse of Hex: "1f" gives 1 << 4 | 15 = 31. Odd lengths, capitals and other characters give
// nullopt, while empty text gives an empty string, so an empty saved file survives the round trip.
std::optional<std::string> Unhex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi << 4 | lo);
    }
    return out;
}

// Files of the data folder that are not the game's saved values: the preference store (carried
// as values), the player's settings file (carried as settings), temporaries and moved-aside files.
bool IsSavedFile(const std::string& name) {
    // rfind with position 0 tests for a prefix only: "prefs.x" is left out, "myprefs.x" is kept.
    if (name.rfind("prefs.", 0) == 0 || name == Settings::kFileName) return false;
    return name.find(".tmp-") == std::string::npos && name.find(".corrupt-") == std::string::npos;
}

// ParseHeader reads these same keys back, so a change here needs its match there. Settings text
// that is not JSON makes json::parse throw; empty text is written as an empty object.
json HeaderJson(const RecordingHeader& h) {
    json prefs = json::array();
    for (const auto& [key, v] : h.prefs) {
        // The value keeps its native JSON type next to the type's name. ParseHeader accepts only
        // the names "int", "float" and "text", and checks the value against them.
        json e = {{"key", key}, {"type", PrefTypeName(v.type)}};
        if (v.type == PrefType::Int)
            e["value"] = v.i;
        else if (v.type == PrefType::Float)
            e["value"] = v.f;
        else
            e["value"] = v.s;
        prefs.push_back(e);
    }
    json files = json::object();
    for (const auto& [name, bytes] : h.files) files[name] = Hex(bytes);
    return {{"version", h.version},
            {"seed", h.seed},
            {"scene", h.scene},
            {"screen", {h.screenWidth, h.screenHeight}},
            {"settings", json::parse(h.settingsJson.empty() ? "{}" : h.settingsJson)},
            {"reachable", h.reachable},
            {"renderer", h.renderer},
            {"prefs", prefs},
            {"files", files}};
}

// LoadRecording catches this and puts the file's path in front of the message.
[[noreturn]] void Bad(const std::string& what) {
    throw std::runtime_error(what);
}

// Checks the shape of each required field before converting it. A wrong type that slips past to a
// get() makes the JSON library throw, which ends in the same catch in LoadRecording as Bad does.
RecordingHeader ParseHeader(const json& j) {
    if (!j.is_object()) Bad("'recording' must be an object");
    RecordingHeader h;
    // Must be called before j[key] is used directly: on a const json, operator[] with a missing
    // key is undefined behaviour, not an error.
    auto need = [&](const char* key) -> const json& {
        if (!j.contains(key)) Bad(std::string("the header has no '") + key + "'");
        return j[key];
    };
    if (!need("version").is_string()) Bad("'version' must be text");
    h.version = j["version"].get<std::string>();
    if (!need("seed").is_number_unsigned() && !j["seed"].is_number_integer())
        Bad("'seed' must be a whole number");
    h.seed = j["seed"].get<unsigned long long>();
    if (!need("scene").is_string() || j["scene"].get<std::string>().empty())
        Bad("'scene' must name the start scene");
    h.scene = j["scene"].get<std::string>();
    const json& screen = need("screen");
    // The order matters: the size is known to be 2 before either element is looked at, and both
    // are known to be integers before they are compared.
    if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() ||
        !screen[1].is_number_integer() || screen[0].get<int>() < 1 || screen[1].get<int>() < 1)
        Bad("'screen' must be [width, height] in pixels");
    h.screenWidth = screen[0].get<int>();
    h.screenHeight = screen[1].get<int>();
    if (!need("settings").is_object()) Bad("'settings' must be an object");
    h.settingsJson = j["settings"].dump();
    // These two may be absent, giving false and an empty name; the other fields are required.
    h.reachable = j.value("reachable", false);
    h.renderer = j.value("renderer", std::string());
    if (!need("prefs").is_array()) Bad("'prefs' must be a list");
    for (const json& e : j["prefs"]) {
        if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("type") ||
            !e.contains("value"))
            Bad("each saved value needs 'key', 'type' and 'value'");
        PrefValue v;
        const std::string type = e["type"].get<std::string>();
        // A whole number is accepted for "float", but 3.0 is refused for "int", since the parser
        // keeps it as floating point.
        if (type == "int" && e["value"].is_number_integer()) {
            v.type = PrefType::Int;
            v.i = e["value"].get<int32_t>();
        } else if (type == "float" && e["value"].is_number()) {
            v.type = PrefType::Float;
            v.f = e["value"].get<float>();
        } else if (type == "text" && e["value"].is_string()) {
            v.type = PrefType::Text;
            v.s = e["value"].get<std::string>();
        } else {
            Bad("saved value '" + e["key"].get<std::string>() + "' has a bad type or value");
        }
        h.prefs.emplace_back(e["key"].get<std::string>(), v);
    }
    if (!need("files").is_object()) Bad("'files' must be an object");
    for (auto it = j["files"].begin(); it != j["files"].end(); ++it) {
        // The key will serve as a file name, so it has to pass the data folder's own name check as
        // well as carry text.
        if (!it.value().is_string() || !DataFolder::IsSafeName(it.key()))
            Bad("saved file '" + it.key() + "' is not a plain name with hex bytes");
        auto bytes = Unhex(it.value().get<std::string>());
        if (!bytes) Bad("saved file '" + it.key() + "' is not hex");
        h.files.emplace_back(it.key(), *bytes);
    }
    return h;
}

}  // namespace

// Takes a snapshot of the screen, settings, preferences and saved files as they are at the call.
// Call it before play begins, or values the session itself saves become part of its starting
// state.
RecordingHeader CurrentSessionHeader(unsigned long long seed, const std::string& scene) {
    RecordingHeader h;
    h.version = GameVersion();
    h.seed = seed;
    h.scene = scene;
    h.screenWidth = Screen::width();
    h.screenHeight = Screen::height();
    const Settings& s = Settings::Current();
    // Asked once, and used both for `reachable` and for the "reachability" setting below, so the
    // two cannot disagree.
    h.reachable = Reachability::IsReachable();
    // What the game's code reads; the reachability is the answer the session got, fixed.
    json settings = {{"applicationId", s.applicationId},
                     {"configServer", s.configServer},
                     {"privacyPolicyPage", s.privacyPolicyPage},
                     {"developerPage", s.developerPage},
                     {"gamePage", s.gamePage},
                     {"analyticsEndpoint", s.analyticsEndpoint},
                     {"adsTestMode", s.adsTestMode},
                     {"reachability", h.reachable ? "online" : "offline"},
                     {"language", s.language},
                     {"allowCleartextHttp", s.allowCleartextHttp}};
    h.settingsJson = settings.dump();
    h.prefs = PlayerPrefs::Store().Entries();
    namespace fs = std::filesystem;
    // With an error code the iterator does not throw when the folder cannot be opened; the list of
    // names is then empty.
    std::error_code ec;
    size_t total = 0;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(DataFolder::Path(), ec))
        if (e.is_regular_file(ec) && IsSavedFile(e.path().filename().string()))
            names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting makes the header repeatable, and also fixes which
    // files are taken when the total limit is reached.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string bytes;
        if (ReadRegularFile(DataFolder::Path() + "/" + name, kMaxSavedFile, bytes) !=
                FileReadStatus::Ok ||
            total + bytes.size() > kMaxSavedFiles) {
            std::fprintf(stderr, "triform: record: saved file '%s' is too large to record\n",
                         name.c_str());
            // A skipped file adds nothing to the total, so a smaller one later in the list can
            // still fit. Four files of 256 KiB fill the 1 MiB exactly; a fifth that is not empty
            // is left out.
            continue;
        }
        total += bytes.size();
        h.files.emplace_back(name, std::move(bytes));
    }
    return h;
}

// Returns a recording for a complete file and also for one that was cut short, with `cut` telling
// them apart. `error` may be null.
std::optional<Recording> LoadRecording(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Recording> {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    };
    std::string text, why;
    const FileReadStatus st = ReadRegularFile(path, InputTimeline::kMaxFileBytes, text, &why);
    if (st != FileReadStatus::Ok) return fail("cannot read the recording (" + why + ")");
    Recording r;
    // The false argument turns exceptions off, so broken text yields a discarded value and leads
    // to the repair below.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        // Cut short: keep the header line and every whole action line after it, then close.
        std::string repaired;
        // Relies on the line layout Start and WriteAction produce. If the text stops in the middle
        // of ,{"frame":61 the unfinished line is dropped, the lines before it are kept and the
        // list is closed after them.
        size_t pos = 0;
        bool inActions = false;  // past the header's lines, up to the one opening the list
        while (pos < text.size()) {
            const size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) break;  // the last line never ended
            std::string line = text.substr(pos, nl - pos);
            pos = nl + 1;
            if (!inActions) {
                inActions = line == "\"actions\": [";
            } else {
                // Action lines after the first begin with the comma that separates them, so it is
                // taken off before the line is tested as JSON by itself. The first line that fails
                // the test ends the repair.
                std::string body = line.rfind(',', 0) == 0 ? line.substr(1) : line;
                if (!json::accept(body)) break;
            }
            repaired += line + "\n";
        }
        // If the text stopped before the actions line was complete, this closing does not make
        // valid JSON, and the parse below rejects the file.
        repaired += "]}\n";
        doc = json::parse(repaired, nullptr, false);
        if (doc.is_discarded()) return fail("not a recording (not JSON, and no whole header line)");
        r.cut = true;
    }
    if (!doc.is_object() || !doc.contains("recording"))
        return fail("not a recording (an input timeline without a 'recording' header)");
    try {
        r.header = ParseHeader(doc["recording"]);
    } catch (const std::exception& e) {
        return fail(std::string("recording header: ") + e.what());
    }
    // Parses the document written out again rather than `text`, so that a repaired file goes in
    // with its repairs.
    auto timeline = InputTimeline::Parse(doc.dump(), path, error);
    if (!timeline) return std::nullopt;
    r.timeline = std::move(*timeline);
    bool ended = false;
    for (const InputAction& a : r.timeline.actions) {
        r.lastFrame = std::max(r.lastFrame, a.frame);
        ended |= a.kind == InputAction::Kind::End;
    }
    // Valid JSON is not enough to count as complete: without the end action that Finish writes,
    // the recording is still marked as cut.
    if (!ended) r.cut = true;
    return r;
}

// ---------------------------------------------------------------------------------------------

SessionRecorder* SessionRecorder::Start(World& world, GameWorld& game, const std::string& path,
                                        const RecordingHeader& header, std::string* error) {
    // The file is opened before the system is added, so a path that cannot be opened leaves the
    // world and its handlers unchanged.
    auto f = std::make_unique<OutputFile>();
    if (!f->Open(path)) {
        if (error) *error = "--record: " + f->error();
        return nullptr;
    }
    SessionRecorder& r = world.AddSystem<SessionRecorder>();
    r.m_file = std::move(f);
    r.m_path = path;
    // The header already carries this size, so OnFrameStart records a screen action only once the
    // size differs from it.
    r.m_screenW = header.screenWidth;
    r.m_screenH = header.screenHeight;
    r.Write("{\"recording\": " + HeaderJson(header).dump() + ",\n\"actions\": [\n");
    // Taps go on through the UI's handler; the recorder notes each on the way.
    ScriptedInput& scripted = game.scripted();
    // Copied before the handler is replaced, so the UI's handler must be connected by now. The
    // lambdas set from here on keep pointers to the recorder and a reference to the world, and
    // must not be called after either is gone.
    ScriptedInput::TapHandler inner = scripted.tapHandler();
    SessionRecorder* self = &r;
    scripted.SetTapHandler([self, inner, &world](const std::string& p) {
        self->WriteAction(world.frameCount(), json{{"action", "tap"}, {"path", p}}.dump());
        return inner ? inner(p) : false;
    });
    game.input.gamepad().onConnected = [self, &world](const std::string& name) {
        self->WriteAction(world.frameCount(), json{{"action", "gamepad"}, {"name", name}}.dump());
    };
    // The callback supplies the frame itself, and that number is written in place of the world's
    // current count.
    game.scenes.onBackgroundReady = [self](long frame) {
        self->WriteAction(frame, json{{"action", "ready"}}.dump());
    };
    // Network answers come when they come: the replay ends each transfer at the frame it ended.
    if (game.http)
        game.http->onCompleted = [self](long frame, int count) {
            self->WriteAction(frame, json{{"action", "http"}, {"count", count}}.dump());
        };
    return &r;
}

// Writes no closing lines. A recorder destroyed without Finish leaves a recording with no end
// action, which LoadRecording treats as cut.
SessionRecorder::~SessionRecorder() = default;

// Needs an open m_file. m_failing remembers the last outcome, so a full disk logs one error when
// writing starts to fail and one message when it works again, not one per frame.
bool SessionRecorder::FlushFile() {
    const bool ok = m_file->Flush();
    if (!ok && !m_failing) {
        m_failing = true;
        Log::Error("Session recording: ", m_file->error(),
                   "; its lines wait in memory until it can be written");
    } else if (ok && m_failing) {
        m_failing = false;
        Log::Info("Session recording '", m_path, "' is written again");
    }
    return ok;
}

void SessionRecorder::Write(const std::string& text) {
    // After Finish or the cap this drops the text silently, so callbacks that still fire later do
    // no harm.
    if (!m_file || m_capped || m_finished) return;
    // Text that would pass the cap is dropped whole, never in part, so the file still ends on a
    // complete line that LoadRecording can keep.
    if (m_bytes + text.size() > kMaxBytes) {
        // Full: the file ends here as a cut one would, and plays up to this point.
        m_capped = true;
        std::fprintf(stderr,
                     "triform: record: %s reached its %zu MiB cap; the rest of the "
                     "session is not recorded\n",
                     m_path.c_str(), kMaxBytes >> 20);
        FlushFile();
        return;
    }
    m_bytes += text.size();
    m_file->Write(text);
}

void SessionRecorder::WriteAction(long frame, const std::string& body) {
    // body is {"action":...}; the frame goes first for the reader.
    std::string line = m_first ? "" : ",";
    m_first = false;
    // substr(1) drops the body's opening brace: frame 12 with {"action":"back"} becomes
    // {"frame":12,"action":"back"}. Every line but the first starts with a comma, which keeps the
    // list valid without knowing which line will be last.
    line += "{\"frame\":" + std::to_string(frame) + "," + body.substr(1) + "\n";
    Write(line);
}

// Only queued here; OnInput writes it with the number of the frame whose input step comes next.
void SessionRecorder::RecordWindowEvent(const InputAction& a) {
    m_pendingWindow.push_back(a);
}

void SessionRecorder::OnFrameStart(World&) {
    // The window loop sets the screen's size before each frame.
    if (Screen::width() != m_screenW || Screen::height() != m_screenH) {
        m_screenW = Screen::width();
        m_screenH = Screen::height();
        InputAction a;
        a.kind = InputAction::Kind::Screen;
        a.width = m_screenW;
        a.height = m_screenH;
        // Goes through the same queue as the window's events, so it keeps its place among them.
        m_pendingWindow.push_back(a);
    }
}

// Writes one frame's lines in a fixed order: duration, queued window events, then changes of axes,
// keys and buttons. Only differences from m_last are written, so controls held steady take no
// space.
void SessionRecorder::OnInput(World& world) {
    if (m_finished) return;
    const long frame = world.frameCount();
    const float dt = world.unscaledDeltaTime();
    // A frame's duration is written when it changes, and once a second anyway, so that a cut
    // file still names the frames it reached.
    if (dt != m_lastDt || frame - m_lastStepFrame >= 60) {
        WriteAction(frame, json{{"action", "step"}, {"dt", dt}}.dump());
        m_lastDt = dt;
        m_lastStepFrame = frame;
    }
    for (const InputAction& a : m_pendingWindow) {
        using K = InputAction::Kind;
        json j;
        if (a.kind == K::Pointer) {
            const char* phase = a.phase == InputAction::Phase::Down ? "down"
                                : a.phase == InputAction::Phase::Up ? "up"
                                                                    : "move";
            j = {{"action", "pointer"},
                 {"phase", phase},
                 {"pointer", a.pointer},
                 {"x", a.x},
                 {"y", a.y}};
        } else if (a.kind == K::Focus) {
            j = {{"action", "focus"}, {"focused", a.focused}};
        } else if (a.kind == K::Back) {
            j = {{"action", "back"}};
        } else if (a.kind == K::Screen) {
            j = {{"action", "screen"}, {"width", a.width}, {"height", a.height}};
        } else {
            // Other kinds of action are left out of the file, though the queue is still emptied
            // below.
            continue;
        }
        WriteAction(frame, j.dump());
    }
    m_pendingWindow.clear();

    // The controls as the game reads them this frame, against the last frame written.
    const InputFrame& now = InputSystem::Of(world).current();
    std::map<std::string, float> axes;
    // Axes from the last frame start at 0, so one that has vanished from the current frame is
    // recorded as returning to rest. With 1 before and no entry now, a line with value 0 is
    // written; an axis that first appears at 0 writes nothing.
    for (const auto& [name, v] : m_last.axes) axes[name] = 0;
    for (const auto& [name, v] : now.axes) axes[name] = v;
    for (const auto& [name, v] : axes) {
        auto before = m_last.axes.find(name);
        const float was = before == m_last.axes.end() ? 0.f : before->second;
        if (v != was)
            WriteAction(frame, json{{"action", "axis"}, {"axis", name}, {"value", v}}.dump());
    }
    const std::set<int> keysNow(now.keys.begin(), now.keys.end()),
        keysBefore(m_last.keys.begin(), m_last.keys.end());
    // Releases are written before holds, here and for buttons. The sets also remove duplicates and
    // give the lines a steady order.
    for (int k : keysBefore)
        if (!keysNow.count(k)) WriteAction(frame, json{{"action", "release"}, {"key", k}}.dump());
    for (int k : keysNow)
        if (!keysBefore.count(k)) WriteAction(frame, json{{"action", "hold"}, {"key", k}}.dump());
    const std::set<std::string> buttonsNow(now.buttons.begin(), now.buttons.end()),
        buttonsBefore(m_last.buttons.begin(), m_last.buttons.end());
    for (const auto& b : buttonsBefore)
        if (!buttonsNow.count(b))
            WriteAction(frame, json{{"action", "release"}, {"button", b}}.dump());
    for (const auto& b : buttonsNow)
        if (!buttonsBefore.count(b))
            WriteAction(frame, json{{"action", "hold"}, {"button", b}}.dump());
    // Updated only after all comparisons; any earlier and the changes would compare as equal and
    // be lost.
    m_last = now;
    // Flushing each frame means that a crash costs little more than the frame in progress.
    if (m_file) FlushFile();
}

// Can be called again: later calls write nothing and return the result of the first.
bool SessionRecorder::Finish(World& world) {
    if (m_finished || !m_file) return !m_failing;
    // A capped file gets no ending, so it loads as cut.
    if (!m_capped) {
        WriteAction(world.frameCount(), json{{"action", "end"}}.dump());
        Write("]}\n");
    }
    m_finished = true;
    bool ok = m_file->Sync();
    // Close is tried even when Sync has failed, and either failure makes the result false.
    if (!m_file->Close()) ok = false;
    if (!ok) {
        Log::Error("Session recording: ", m_file->error(), "; the recording is not complete");
        m_failing = true;
    } else {
        m_failing = false;
    }
    // Released only now, because the error message above still reads from it.
    m_file.reset();
    return ok;
}

}  // namespace tf::app
