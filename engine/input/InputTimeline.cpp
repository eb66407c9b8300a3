// Reading input timelines from JSON (format: docs/input-format.md).
#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/RegularFile.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/ScriptedInput.h"

namespace tf {
namespace {

using json = nlohmann::json;

// Deliberately not derived from json::exception, so Parse can tell these messages, which already
// name the place, from the library's own.
struct ParseError {
    std::string text;
};

// Never returns, which is why ParseKey may end on a call to it without a return value. A typical
// text is "walk.json: actions[2]: missing 'action'".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ParseError{where + ": " + what};
}

// Gives the lower-case code for either spelling: "k", "K" and 107 all yield 107, while the integer
// 75 (upper-case K) is refused. A digit differs by type: "1" is the character code 49, but the
// integer 1 is code 1.
int ParseKey(const json& k, const std::string& where) {
    if (k.is_number_integer()) {
        // Compared as written: a code beyond int must not wrap onto a valid one.
        const std::string written = k.dump();
        // The JSON library stores non-negative integers as unsigned and negative ones as signed,
        // so each is compared in its own 64-bit type. 4294967403 is refused here, whereas cut down
        // to 32 bits it would become 107.
        const bool inRange = k.is_number_unsigned()
                                 ? k.get<uint64_t>() < 128
                                 : k.get<int64_t>() > 0 && k.get<int64_t>() < 128;
        // The range test comes first, so the cast to int only ever sees 1..127.
        if (!inRange || !KeyCode::IsValid(int(k.get<int64_t>())))
            Fail(where,
                 "key code " + written + " is not a valid emulated key code (lower-case ASCII)");
        return int(k.get<int64_t>());
    }
    if (k.is_string()) {
        std::string s = k.get<std::string>();
        if (s == "space") return KeyCode::Space;
        if (s == "escape") return KeyCode::Escape;
        if (s == "return") return KeyCode::Return;
        // The size counts bytes, so a character that takes several bytes in UTF-8 falls through to
        // the error.
        if (s.size() == 1 && KeyCode::IsValid(KeyCode::Letter(s[0]))) return KeyCode::Letter(s[0]);
        Fail(where, "unknown key '" + s +
                        "' (a single character, \"space\", \"escape\", \"return\" or a code)");
    }
    // Booleans, null and fractional forms such as 107.0 end here, because the library does not
    // count 107.0 as an integer.
    Fail(where, "'key' must be a string or an integer code");
}

// The fields each action takes besides "frame" / "time" and "action"; null for an unknown action.
const std::vector<std::string>* FieldsOf(const std::string& act) {
    // Keep this table in step with the branches of ParseAction: a field read there but not listed
    // here is refused before its branch runs, and an action without an entry gets no check for
    // unknown fields.
    static const std::map<std::string, std::vector<std::string>> fields = {
        {"axis", {"axis", "value"}},
        {"press", {"key", "button"}},
        {"hold", {"key", "button"}},
        {"release", {"key", "button"}},
        {"tap", {"path"}},
        {"pointer", {"phase", "pointer", "x", "y"}},
        {"focus", {"focused"}},
        {"back", {}},
        {"screen", {"width", "height"}},
        {"gamepad", {"name"}},
        {"step", {"dt"}},
        {"ready", {}},
        {"http", {"count"}},
        {"end", {}},
    };
    auto it = fields.find(act);
    // The pointer stays valid after the return because the map is static and never changes.
    return it == fields.end() ? nullptr : &it->second;
}

// A misspelt field would otherwise be ignored and the action silently do something else.
void RejectUnknownFields(const json& e, const std::string& act,
                         const std::vector<std::string>& fields, const std::string& where) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& key = it.key();
        if (key == "frame" || key == "time" || key == "action") continue;
        if (std::find(fields.begin(), fields.end(), key) != fields.end()) continue;
        // Each name brings its own leading comma, so "press" reads "(frame or time, action, key,
        // button)" and "ready", with no fields, reads "(frame or time, action)".
        std::string list;
        for (const auto& f : fields) list += ", " + f;
        Fail(where,
             "unknown field '" + key + "' for '" + act + "' (frame or time, action" + list + ")");
    }
}

// Checks run from general to specific: object, placement, action name, field names, then the
// values of that one action. Members the action does not use keep their InputAction defaults. The
// first problem throws, so a returned action has passed them all.
InputAction ParseAction(const json& e, const std::string& where) {
    if (!e.is_object()) Fail(where, "an action must be an object");
    InputAction a;
    const bool hasFrame = e.contains("frame"), hasTime = e.contains("time");
    // Equal flags mean both or neither was given. With a time, `a.frame` keeps its negative
    // default, and that is how later code recognises a time-placed action.
    if (hasFrame == hasTime) Fail(where, "give exactly one of 'frame' and 'time'");
    if (hasFrame) {
        // Frames count from 1, the first frame the timeline runs in; times count from 0, the first
        // sample.
        if (!e["frame"].is_number_integer() || e["frame"].get<long>() < 1)
            Fail(where, "'frame' must be an integer >= 1");
        a.frame = e["frame"].get<long>();
    } else {
        if (!e["time"].is_number() || e["time"].get<double>() < 0)
            Fail(where, "'time' must be a number >= 0");
        a.time = e["time"].get<double>();
    }
    if (!e.contains("action") || !e["action"].is_string()) Fail(where, "missing 'action'");
    const std::string act = e["action"].get<std::string>();
    // An unknown action has no field list and passes through here to the last branch, whose
    // message lists the valid actions.
    if (const auto* fields = FieldsOf(act)) RejectUnknownFields(e, act, *fields, where);
    using K = InputAction::Kind;
    if (act == "axis") {
        a.kind = K::Axis;
        if (!e.contains("axis") || !e["axis"].is_string() || e["axis"].get<std::string>().empty())
            Fail(where, "'axis' action needs an axis name");
        if (!e.contains("value") || !e["value"].is_number())
            Fail(where, "'axis' action needs a numeric 'value'");
        a.name = e["axis"].get<std::string>();
        a.value = e["value"].get<float>();
        // Out-of-range values are refused here, although ScriptedInput::SetAxis would clamp them,
        // so that a typing mistake is reported.
        if (a.value < -1 || a.value > 1) Fail(where, "'value' must be within -1..1");
    } else if (act == "press" || act == "hold" || act == "release") {
        a.kind = act == "press" ? K::Press : act == "hold" ? K::Hold : K::Release;
        const bool key = e.contains("key"), button = e.contains("button");
        // As with the placement, equal flags mean both or neither.
        if (key == button) Fail(where, "'" + act + "' needs exactly one of 'key' and 'button'");
        if (key) {
            a.key = ParseKey(e["key"], where);
        } else {
            // ScriptedInput::Apply takes an empty name to mean a key action, so an empty button
            // name must not get through.
            if (!e["button"].is_string() || e["button"].get<std::string>().empty())
                Fail(where, "'button' must be a non-empty string");
            a.name = e["button"].get<std::string>();
        }
    } else if (act == "tap") {
        a.kind = K::Tap;
        // Only the form is checked. The path is looked up when the tap is delivered, so an object
        // absent at load time is no error here.
        if (!e.contains("path") || !e["path"].is_string() || e["path"].get<std::string>().empty())
            Fail(where, "'tap' action needs an object 'path'");
        a.name = e["path"].get<std::string>();
    } else if (act == "pointer") {
        a.kind = K::Pointer;
        // A missing phase takes a default that matches none of the names and reaches the Fail
        // below. A phase that is not a string makes the library throw, which Parse turns into an
        // error as well.
        const std::string phase = e.value("phase", std::string());
        if (phase == "down")
            a.phase = InputAction::Phase::Down;
        else if (phase == "move")
            a.phase = InputAction::Phase::Move;
        else if (phase == "up")
            a.phase = InputAction::Phase::Up;
        else
            Fail(where, "'pointer' needs a 'phase': down, move or up");
        // Compared in 64 bits before narrowing: 4294967295 is refused instead of turning into -1,
        // the mouse.
        if (!e.contains("pointer") || !e["pointer"].is_number_integer() ||
            e["pointer"].get<int64_t>() < -1 || e["pointer"].get<int64_t>() > 0x7fffffff)
            Fail(where, "'pointer' needs a 'pointer' id: -1 (the mouse) or a finger number >= 0");
        if (!e.contains("x") || !e["x"].is_number() || !e.contains("y") || !e["y"].is_number())
            Fail(where, "'pointer' needs numeric 'x' and 'y' (screen pixels)");
        a.pointer = int(e["pointer"].get<int64_t>());
        a.x = e["x"].get<float>();
        a.y = e["y"].get<float>();
    } else if (act == "focus") {
        a.kind = K::Focus;
        if (!e.contains("focused") || !e["focused"].is_boolean())
            Fail(where, "'focus' needs 'focused': true or false");
        a.focused = e["focused"].get<bool>();
    } else if (act == "back") {
        a.kind = K::Back;
    } else if (act == "screen") {
        a.kind = K::Screen;
        // Both sizes are checked before either is read, so the conversions below stay within
        // 1..65535.
        for (const char* f : {"width", "height"})
            if (!e.contains(f) || !e[f].is_number_integer() || e[f].get<int64_t>() < 1 ||
                e[f].get<int64_t>() > 65535)
                Fail(where, std::string("'screen' needs '") + f + "' in pixels (1..65535)");
        a.width = int(e["width"].get<int64_t>());
        a.height = int(e["height"].get<int64_t>());
    } else if (act == "gamepad") {
        a.kind = K::Gamepad;
        if (!e.contains("name") || !e["name"].is_string())
            Fail(where, "'gamepad' needs the controller's 'name'");
        a.name = e["name"].get<std::string>();
    } else if (act == "step") {
        a.kind = K::Step;
        if (!e.contains("dt") || !e["dt"].is_number() || e["dt"].get<double>() < 0 ||
            e["dt"].get<double>() > 3600)
            Fail(where, "'step' needs 'dt': the frame's duration in seconds (0..3600)");
        // The duration shares `value` with axis actions; the -1..1 limit belongs to the axis
        // branch alone, so 3600 is valid here.
        a.value = e["dt"].get<float>();
    } else if (act == "ready") {
        a.kind = K::Ready;
    } else if (act == "http") {
        a.kind = K::Http;
        if (!e.contains("count") || !e["count"].is_number_integer() || e["count"].get<int>() < 1 ||
            e["count"].get<int>() > 1000)
            Fail(where, "'http' needs 'count': how many transfers ended in the frame (1..1000)");
        // The transfer count travels in `key`, which this kind does not need for a key code.
        a.key = e["count"].get<int>();
    } else if (act == "end") {
        a.kind = K::End;
    } else {
        Fail(where, "unknown action '" + act +
                        "' (axis, press, hold, release, tap, pointer, focus, back, screen, "
                        "gamepad, step, ready, http, end)");
    }
    // Window events are queued by frame alone, so one with a negative frame would count as due at
    // once. This check has to follow the branches, which set the kind.
    if (a.frame < 0 && (a.windowEvent() || a.runEvent()))
        Fail(where, "'" + act + "' is placed at a 'frame', not a 'time'");
    return a;
}

}  // namespace

// All or nothing: the first bad action discards those already parsed and gives nullopt. `error`
// may be null and is left untouched on success.
std::optional<InputTimeline> InputTimeline::Parse(const std::string& text,
                                                  const std::string& origin, std::string* error) {
    try {
        json doc = json::parse(text);
        if (!doc.is_object() || !doc.contains("actions") || !doc["actions"].is_array())
            Fail(origin, "expected an object with an 'actions' array");
        // A recorded session also carries its "recording" header, which the run that plays it
        // reads; anything else beside the actions is a mistake.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "actions" && it.key() != "recording")
                Fail(origin, "unknown field '" + it.key() + "' (actions, recording)");
        InputTimeline t;
        const json& list = doc["actions"];
        // Indexes in messages count from 0, so the third action is "actions[2]". The list keeps
        // file order, which ScriptedInput uses to order actions due in the same sample.
        for (size_t i = 0; i < list.size(); ++i)
            t.actions.push_back(
                ParseAction(list[i], origin + ": actions[" + std::to_string(i) + "]"));
        return t;
    } catch (const ParseError& e) {
        if (error) *error = e.text;
    } catch (const json::exception& e) {
        // Library messages do not know the source, so the origin is added here.
        if (error) *error = origin + ": " + e.what();
    }
    return std::nullopt;
}

// The file name becomes the origin in Parse's messages. Only regular files up to kMaxFileBytes are
// parsed; other outcomes give nullopt with the reader's reason.
std::optional<InputTimeline> InputTimeline::LoadFile(const std::string& file, std::string* error) {
    std::string text, why;
    switch (ReadRegularFile(file, kMaxFileBytes, text, &why)) {
        case FileReadStatus::Ok:
            return Parse(text, file, error);
        case FileReadStatus::NotFound:
        case FileReadStatus::Unreadable:
            if (error) *error = file + ": cannot open input timeline (" + why + ")";
            return std::nullopt;
        case FileReadStatus::NotRegular:
        case FileReadStatus::TooLarge:
            if (error) *error = file + ": input timeline is " + why;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tf
