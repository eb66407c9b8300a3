// Reading clips and controllers from JSON (format: docs/animation-format.md). Every error names
// the file and the place in it.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimAssets.h"

namespace tf {
namespace {

using json = nlohmann::json;

// Carries a finished message, place included, from any depth of the parser up to Guarded, so the
// functions in between need no error returns.
struct ParseError {
    std::string text;
};

// Callers rely on noreturn: ParseMode ends in this call without a return value, and the code after
// each check assumes that control does not come back.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ParseError{where + ": " + what};
}

// Checks the type before converting, so a wrong one is reported with its place in the file.
// Integers pass too, so 1 and 1.0 both give 1.0f.
float Number(const json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    return j.get<float>();
}

bool Bool(const json& j, const std::string& where) {
    if (!j.is_boolean()) Fail(where, "expected true or false");
    return j.get<bool>();
}

std::string String(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a string");
    return j.get<std::string>();
}

// Returns null only when the key is absent; a key with an explicit null yields a pointer to a null
// value, which the typed readers then reject. The pointer aims into obj, so it is valid only while
// that document lives.
const json* Field(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Turns a misspelt optional field into an error instead of a silently used default. Callers check
// is_object first, since it.key() is valid only on object iterators.
void CheckKeys(const json& obj, const std::string& where,
               std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            Fail(where, "unknown field '" + it.key() + "'");
}

// Reads minN to maxN numbers; maxN must not exceed 4, because the result has four components.
Vector4 Vec(const json& j, size_t minN, size_t maxN, const std::string& where) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN)
        Fail(where, minN == maxN ? "expected " + std::to_string(minN) + " numbers"
                                 : "expected " + std::to_string(minN) + " to " +
                                       std::to_string(maxN) + " numbers");
    // w starts at 1 so that a colour given as three numbers is opaque: [1, 0, 0] becomes (1, 0, 0,
    // 1).
    Vector4 v(0, 0, 0, 1);
    for (size_t i = 0; i < j.size(); ++i)
        v[int(i)] = Number(j[i], where + "[" + std::to_string(i) + "]");
    return v;
}

// Reads the property before the keys because it decides the shape of every key's value. The result
// holds at least one key, in time order, as Evaluate's binary search and ClipFromJson's use of
// keys.back() require.
ClipCurve ParseCurve(const json& c, const std::string& where) {
    if (!c.is_object()) Fail(where, "a curve must be an object");
    CheckKeys(c, where, {"path", "property", "interpolation", "keys"});
    ClipCurve curve;
    if (auto* p = Field(c, "path")) curve.path = String(*p, where + ".path");
    const json* prop = Field(c, "property");
    if (!prop) Fail(where, "missing 'property'");
    const std::string pn = String(*prop, where + ".property");
    if (pn == "position")
        curve.property = CurveProperty::Position;
    else if (pn == "rotation")
        curve.property = CurveProperty::EulerRotation;
    else if (pn == "quaternion")
        curve.property = CurveProperty::QuaternionRotation;
    else if (pn == "scale")
        curve.property = CurveProperty::Scale;
    else if (pn == "active")
        curve.property = CurveProperty::Active;
    else if (pn == "color")
        curve.property = CurveProperty::Color;
    else
        Fail(where + ".property", "unknown property '" + pn +
                                      "' (position, rotation, quaternion, scale, active, color)");
    if (auto* i = Field(c, "interpolation")) {
        const std::string in = String(*i, where + ".interpolation");
        if (in == "linear")
            curve.interpolation = Interpolation::Linear;
        else if (in == "smooth")
            curve.interpolation = Interpolation::Smooth;
        else if (in == "step")
            curve.interpolation = Interpolation::Step;
        else
            Fail(where + ".interpolation",
                 "unknown interpolation '" + in + "' (linear, smooth, step)");
    }
    // Overrides whatever was read above: with linear blending from 0 to 1 the flag would pass 0.5
    // halfway between the keys instead of switching at the second one.
    if (curve.property == CurveProperty::Active) curve.interpolation = Interpolation::Step;
    const json* keys = Field(c, "keys");
    if (!keys || !keys->is_array() || keys->empty())
        Fail(where, "'keys' must be a non-empty array");
    for (size_t k = 0; k < keys->size(); ++k) {
        const std::string kw = where + ".keys[" + std::to_string(k) + "]";
        const json& key = (*keys)[k];
        if (!key.is_object() || !key.contains("t") || !key.contains("v"))
            Fail(kw, "a key is an object {\"t\": seconds, \"v\": value}");
        Keyframe kf;
        kf.time = Number(key["t"], kw + ".t");
        if (kf.time < 0) Fail(kw + ".t", "time must be >= 0");
        const json& v = key["v"];
        switch (curve.property) {
            case CurveProperty::Position:
            case CurveProperty::EulerRotation:
            case CurveProperty::Scale:
                kf.value = Vec(v, 3, 3, kw + ".v");
                break;
            case CurveProperty::QuaternionRotation: {
                kf.value = Vec(v, 4, 4, kw + ".v");
                // Scales the key to unit length, because Evaluate hands it to slerp, which expects
                // unit quaternions. [0, 0, 0, 2] has length 2 and is stored as (0, 0, 0, 1); a
                // length near zero gives no direction and fails before the division.
                float len = glm::length(kf.value);
                if (len < 1e-6f) Fail(kw + ".v", "a zero quaternion");
                kf.value /= len;
                break;
            }
            case CurveProperty::Color:
                kf.value = Vec(v, 3, 4, kw + ".v");
                break;
            case CurveProperty::Active:
                // The one-argument constructor fills all four components, so x, the one that
                // carries the flag, is 1 or 0.
                kf.value = Vector4(Bool(v, kw + ".v") ? 1.f : 0.f);
                break;
        }
        // Equal times are allowed: after an earlier key, two keys at 1.0 make a jump there, as
        // Evaluate uses the second one from 1.0 on.
        if (!curve.keys.empty() && kf.time < curve.keys.back().time)
            Fail(kw + ".t", "keys must be in time order");
        curve.keys.push_back(kf);
    }
    return curve;
}

// Needs a time and a non-empty function name. The argument is optional and may come in one of four
// typed fields; args counts those present, so {"int": 1, "bool": true} reaches 2 and fails.
ClipEvent ParseEvent(const json& e, const std::string& where) {
    if (!e.is_object()) Fail(where, "an event must be an object");
    CheckKeys(e, where, {"time", "function", "int", "float", "string", "bool"});
    ClipEvent ev;
    if (!e.contains("time")) Fail(where, "missing 'time'");
    ev.time = Number(e["time"], where + ".time");
    if (ev.time < 0) Fail(where + ".time", "time must be >= 0");
    if (!e.contains("function")) Fail(where, "missing 'function'");
    ev.function = String(e["function"], where + ".function");
    if (ev.function.empty()) Fail(where + ".function", "empty method name");
    int args = 0;
    if (auto* a = Field(e, "int")) {
        // A number written as 3.0 is a float in the parsed document and is refused here.
        if (!a->is_number_integer()) Fail(where + ".int", "expected an integer");
        ev.argument = a->get<int>();
        ++args;
    }
    if (auto* a = Field(e, "float")) ev.argument = Number(*a, where + ".float"), ++args;
    if (auto* a = Field(e, "string")) ev.argument = String(*a, where + ".string"), ++args;
    if (auto* a = Field(e, "bool")) ev.argument = Bool(*a, where + ".bool"), ++args;
    if (args > 1) Fail(where, "at most one argument (int, float, string or bool)");
    return ev;
}

// Builds the clip and its default length. last follows the largest key or event time, so a final
// key at 1.2 and an event at 1.5 give 1.5 seconds unless the document sets a length.
std::shared_ptr<AnimationClip> ClipFromJson(const json& doc, const std::string& where,
                                            const std::string& defaultName) {
    if (!doc.is_object()) Fail(where, "a clip must be an object");
    CheckKeys(doc, where, {"name", "length", "loop", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = defaultName;
    if (auto* n = Field(doc, "name")) clip->name = String(*n, where + ".name");
    if (auto* l = Field(doc, "loop")) clip->loop = Bool(*l, where + ".loop");
    float last = 0;
    if (auto* cs = Field(doc, "curves")) {
        if (!cs->is_array()) Fail(where + ".curves", "expected an array");
        for (size_t i = 0; i < cs->size(); ++i) {
            clip->curves.push_back(
                ParseCurve((*cs)[i], where + ".curves[" + std::to_string(i) + "]"));
            last = std::max(last, clip->curves.back().keys.back().time);
        }
    }
    if (auto* es = Field(doc, "events")) {
        if (!es->is_array()) Fail(where + ".events", "expected an array");
        for (size_t i = 0; i < es->size(); ++i) {
            clip->events.push_back(
                ParseEvent((*es)[i], where + ".events[" + std::to_string(i) + "]"));
            last = std::max(last, clip->events.back().time);
        }
        // Unlike keys, events may be listed in any order. The sort must be stable so that events
        // at the same time keep the file's order, which is the order VisitEvents calls them in.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    clip->length = last;
    // An explicit length wins even when it differs from the content. With a last key at 1.5 and a
    // length of 2, a looping clip holds that key for half a second before it wraps.
    if (auto* l = Field(doc, "length")) {
        clip->length = Number(*l, where + ".length");
        if (clip->length < 0) Fail(where + ".length", "length must be >= 0");
    }
    return clip;
}

ConditionMode ParseMode(const std::string& m, const std::string& where) {
    if (m == "If") return ConditionMode::If;
    if (m == "IfNot") return ConditionMode::IfNot;
    if (m == "Greater") return ConditionMode::Greater;
    if (m == "Less") return ConditionMode::Less;
    if (m == "Equals") return ConditionMode::Equals;
    if (m == "NotEqual") return ConditionMode::NotEqual;
    Fail(where, "unknown mode '" + m + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
}

// Resolves state and parameter names to indices into c, so c must already hold all its states and
// parameters. The flag any selects the field set: an anyState entry has no 'from' but may set
// canTransitionToSelf.
AnimatorTransition ParseTransition(const json& t, const AnimatorController& c, bool any,
                                   const std::string& where) {
    if (!t.is_object()) Fail(where, "a transition must be an object");
    if (any)
        CheckKeys(
            t, where,
            {"to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
    else
        CheckKeys(t, where, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration"});
    AnimatorTransition tr;
    if (!t.contains("to")) Fail(where, "missing 'to'");
    const std::string to = String(t["to"], where + ".to");
    tr.to = c.FindState(to);
    if (tr.to < 0) Fail(where + ".to", "unknown state '" + to + "'");
    if (auto* v = Field(t, "hasExitTime")) tr.hasExitTime = Bool(*v, where + ".hasExitTime");
    if (auto* v = Field(t, "exitTime")) tr.exitTime = Number(*v, where + ".exitTime");
    if (auto* v = Field(t, "duration")) tr.duration = Number(*v, where + ".duration");
    if (auto* v = Field(t, "canTransitionToSelf"))
        tr.canTransitionToSelf = Bool(*v, where + ".canTransitionToSelf");
    if (tr.duration < 0) Fail(where + ".duration", "duration must be >= 0");
    if (tr.exitTime < 0) Fail(where + ".exitTime", "exitTime must be >= 0");
    if (auto* cs = Field(t, "conditions")) {
        if (!cs->is_array()) Fail(where + ".conditions", "expected an array");
        for (size_t i = 0; i < cs->size(); ++i) {
            const std::string cw = where + ".conditions[" + std::to_string(i) + "]";
            const json& cj = (*cs)[i];
            if (!cj.is_object()) Fail(cw, "a condition must be an object");
            CheckKeys(cj, cw, {"parameter", "mode", "threshold"});
            TransitionCondition cond;
            if (!cj.contains("parameter")) Fail(cw, "missing 'parameter'");
            const std::string pn = String(cj["parameter"], cw + ".parameter");
            cond.parameter = c.FindParameter(pn);
            if (cond.parameter < 0) Fail(cw + ".parameter", "unknown parameter '" + pn + "'");
            const auto type = c.parameters[size_t(cond.parameter)].type;
            const bool flag =
                type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            // The mode defaults to If, so a condition on a float or int has to name its mode; left
            // out, it fails the fit check below.
            cond.mode = cj.contains("mode")
                            ? ParseMode(String(cj["mode"], cw + ".mode"), cw + ".mode")
                            : ConditionMode::If;
            const bool flagMode =
                cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
            // Flags take only If and IfNot, numbers only the four comparisons. A bool with Greater
            // gives flag true and flagMode false and is refused.
            if (flag != flagMode)
                Fail(cw + ".mode", std::string("mode does not fit the ") +
                                       AnimatorParameterTypeName(type) + " parameter '" + pn + "'");
            if (!flagMode) {
                if (!cj.contains("threshold")) Fail(cw, "missing 'threshold'");
                cond.threshold = Number(cj["threshold"], cw + ".threshold");
            }
            tr.conditions.push_back(cond);
        }
    }
    // ConditionsHold is true for an empty list, so a transition with neither guard would be taken
    // on the first try.
    if (tr.conditions.empty() && !tr.hasExitTime)
        Fail(where, "a transition needs conditions or an exit time");
    return tr;
}

// Works in dependency order: parameters, then states, then the default state and the transitions,
// which look names up in the lists already filled. Two states can therefore point at each other
// whatever their order in the file.
std::shared_ptr<AnimatorController> ControllerFromJson(const json& doc, const std::string& where) {
    if (!doc.is_object()) Fail(where, "a controller must be an object");
    CheckKeys(doc, where,
              {"name", "parameters", "states", "defaultState", "clips", "transitions", "anyState"});
    auto c = std::make_shared<AnimatorController>();
    if (auto* n = Field(doc, "name")) c->name = String(*n, where + ".name");
    if (auto* ps = Field(doc, "parameters")) {
        if (!ps->is_array()) Fail(where + ".parameters", "expected an array");
        for (size_t i = 0; i < ps->size(); ++i) {
            const std::string pw = where + ".parameters[" + std::to_string(i) + "]";
            const json& p = (*ps)[i];
            if (!p.is_object()) Fail(pw, "a parameter must be an object");
            CheckKeys(p, pw, {"name", "type", "default"});
            AnimatorParameter param;
            if (!p.contains("name")) Fail(pw, "missing 'name'");
            param.name = String(p["name"], pw + ".name");
            if (c->FindParameter(param.name) >= 0)
                Fail(pw + ".name", "duplicate parameter '" + param.name + "'");
            const std::string type = p.contains("type") ? String(p["type"], pw + ".type") : "";
            if (type == "float")
                param.type = AnimatorParameterType::Float;
            else if (type == "int")
                param.type = AnimatorParameterType::Int;
            else if (type == "bool")
                param.type = AnimatorParameterType::Bool;
            else if (type == "trigger")
                param.type = AnimatorParameterType::Trigger;
            else
                Fail(pw + ".type", "type must be float, int, bool or trigger");
            // Every kind of value is stored as a float, flags as 1 or 0, so that ConditionsHold
            // can compare them all alike.
            if (auto* d = Field(p, "default")) {
                if (param.type == AnimatorParameterType::Bool ||
                    param.type == AnimatorParameterType::Trigger)
                    param.defaultValue = Bool(*d, pw + ".default") ? 1.f : 0.f;
                else if (param.type == AnimatorParameterType::Int) {
                    if (!d->is_number_integer()) Fail(pw + ".default", "expected an integer");
                    param.defaultValue = float(d->get<int>());
                } else {
                    param.defaultValue = Number(*d, pw + ".default");
                }
            }
            c->parameters.push_back(param);
        }
    }
    // Clips in this object are parsed only when a state names them, and once per such state, so
    // two states using one name get separate clip objects.
    const json* inlineClips = Field(doc, "clips");
    if (inlineClips && !inlineClips->is_object())
        Fail(where + ".clips", "expected an object of clips by name");
    const json* ss = Field(doc, "states");
    if (!ss || !ss->is_array() || ss->empty()) Fail(where, "'states' must be a non-empty array");
    for (size_t i = 0; i < ss->size(); ++i) {
        const std::string sw = where + ".states[" + std::to_string(i) + "]";
        const json& s = (*ss)[i];
        if (!s.is_object()) Fail(sw, "a state must be an object");
        CheckKeys(s, sw, {"name", "clip", "speed"});
        AnimatorState st;
        if (!s.contains("name")) Fail(sw, "missing 'name'");
        st.name = String(s["name"], sw + ".name");
        if (c->FindState(st.name) >= 0) Fail(sw + ".name", "duplicate state '" + st.name + "'");
        if (auto* sp = Field(s, "speed")) st.speed = Number(*sp, sw + ".speed");
        if (st.speed < 0) Fail(sw + ".speed", "speed must be >= 0");
        // A state may have no clip, by leaving the field out or setting it to null. A name is
        // looked up among the inline clips first, so an inline clip hides an asset of the same
        // name.
        if (auto* cl = Field(s, "clip"); cl && !cl->is_null()) {
            const std::string clipName = String(*cl, sw + ".clip");
            if (inlineClips && inlineClips->contains(clipName)) {
                st.clip =
                    ClipFromJson((*inlineClips)[clipName], where + ".clips." + clipName, clipName);
            } else {
                st.clip = AnimAssets::Clip(clipName);
                if (!st.clip) Fail(sw + ".clip", "clip '" + clipName + "' could not be loaded");
            }
        }
        c->states.push_back(std::move(st));
    }
    // Has to come after the states, because FindState searches them; without the field the
    // struct's initial index stays.
    if (auto* d = Field(doc, "defaultState")) {
        const std::string dn = String(*d, where + ".defaultState");
        c->defaultState = c->FindState(dn);
        if (c->defaultState < 0) Fail(where + ".defaultState", "unknown state '" + dn + "'");
    }
    if (auto* ts = Field(doc, "transitions")) {
        if (!ts->is_array()) Fail(where + ".transitions", "expected an array");
        for (size_t i = 0; i < ts->size(); ++i) {
            const std::string tw = where + ".transitions[" + std::to_string(i) + "]";
            const json& t = (*ts)[i];
            if (!t.is_object() || !t.contains("from")) Fail(tw, "missing 'from'");
            const std::string from = String(t["from"], tw + ".from");
            const int fi = c->FindState(from);
            if (fi < 0) Fail(tw + ".from", "unknown state '" + from + "'");
            // ParseTransition only reads the controller, so the reference to this state's list
            // stays valid. Entries keep the file's order, which is also their priority in
            // TryTransitions.
            c->states[size_t(fi)].transitions.push_back(ParseTransition(t, *c, false, tw));
        }
    }
    if (auto* as = Field(doc, "anyState")) {
        if (!as->is_array()) Fail(where + ".anyState", "expected an array");
        for (size_t i = 0; i < as->size(); ++i)
            c->anyState.push_back(ParseTransition((*as)[i], *c, true,
                                                  where + ".anyState[" + std::to_string(i) + "]"));
    }
    return c;
}

// Runs the parse and the build and turns their failures into a null result plus a message. A
// ParseError already names its place; a json exception, such as a syntax error, gets the origin
// put in front. Other exceptions pass through. error may be null, and is left untouched on
// success.
template <class F>
auto Guarded(const std::string& text, const std::string& origin, std::string* error, F&& build)
    -> decltype(build(json())) {
    try {
        return build(json::parse(text));
    } catch (const ParseError& e) {
        if (error) *error = e.text;
    } catch (const json::exception& e) {
        if (error) *error = origin + ": " + e.what();
    }
    return nullptr;
}

}  // namespace

// origin becomes the root of every place named in an error, as in origin.curves[0].keys[2].t.
std::shared_ptr<AnimationClip> ParseAnimationClip(const std::string& text,
                                                  const std::string& origin, std::string* error) {
    return Guarded(text, origin, error,
                   [&](const json& doc) { return ClipFromJson(doc, origin, ""); });
}

// Can load clip assets while it parses, since a state may name a clip that is not inline. One bad
// field rejects the whole controller: the result is null, not a partly filled object.
std::shared_ptr<AnimatorController> ParseAnimatorController(const std::string& text,
                                                            const std::string& origin,
                                                            std::string* error) {
    return Guarded(text, origin, error,
                   [&](const json& doc) { return ControllerFromJson(doc, origin); });
}

}  // namespace tf
