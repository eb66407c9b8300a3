// Reading field values from scene data. The same code validates (no destination) and builds
// (destination given), so what the check accepts is exactly what the loader writes.
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/scene/detail/SceneDoc.h"

namespace tf::scene_detail {
namespace {

// Takes whole JSON numbers that fit an int. The parser keeps non-negative integers as unsigned and
// negative ones as signed, so both forms are checked against int's range: 2147483648 is refused
// rather than wrapped. A number written with a fraction, even 3.0, is a float to the parser and is
// refused. The helper stays silent on failure, which leaves the wording of the error to the
// caller.
bool ReadInt(const Json& v, int* out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int>::max())) return false;
        *out = int(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    *out = int(i);
    return true;
}

// Accepts integers as well as fractions, so 3 is a valid float. The range check comes before the
// cast because 1e39 is a finite double but does not fit a float.
bool ReadFloat(const Json& v, float* out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    *out = float(d);
    return true;
}

// The length must match exactly. When an element fails, earlier slots of out are already
// overwritten, so callers pass a local buffer and use it only on success.
bool ReadFloats(const Json& v, size_t n, float* out) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!ReadFloat(v[i], &out[i])) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a hex string or a list of 3 or 4 numbers, with alpha 1 when it is not given. List channels
// are not limited to 0..1, so colours brighter than 1 can be stored that way.
bool ReadColor(const Json& v, Color* out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float ch[4] = {1, 1, 1, 1};
        // The loop bound picks the channel count from the length: 7 characters give i = 0..2 and 9
        // give i = 0..3. "#FF8000" becomes 255/255, 128/255, 0/255 with alpha left at 1.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            ch[i] = float(hi * 16 + lo) / 255.0f;
        }
        *out = Color{ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    float ch[4] = {1, 1, 1, 1};
    if (!ReadFloats(v, v.size(), ch)) return false;
    *out = Color{ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// The number of elements chooses the meaning: three are Euler angles, four are x, y, z, w. A list
// of four fails the first ReadFloats on its size alone, before anything is written to f.
bool ReadQuaternion(const Json& v, Quaternion* out) {
    float f[4];
    if (ReadFloats(v, 3, f)) {
        *out = math::Euler(Vector3(f[0], f[1], f[2]));
        return true;
    }
    if (ReadFloats(v, 4, f)) {
        // The constructor takes w first while the file stores it last, hence f[3] in front.
        Quaternion q(f[3], f[0], f[1], f[2]);
        float len = glm::length(q);
        // A quaternion of nearly zero length names no rotation and cannot be normalised. Other
        // lengths are scaled to 1, so [0, 0, 0, 2] loads as the identity.
        if (!(len > 1e-6f)) return false;
        *out = q / len;
        return true;
    }
    return false;
}

std::string Expected(const std::string& what, const Json& v) {
    return "expected " + what + ", got " + Describe(v);
}

// Reads the listeners of an event field. The list is collected in a local vector and moved into
// dst only when no binding had an error, so a failed read leaves the old bindings in place. A bad
// binding does not stop the loop, so one pass reports errors from the whole list.
bool ReadBindings(const Json& v, const FieldType& t, void* dst, ReadContext& ctx,
                  const JsonPath& path) {
    if (!v.is_array()) {
        ctx.Error(path, Expected("list of bindings", v));
        return false;
    }
    std::vector<EventBinding> out;
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& b = v[i];
        const JsonPath bp(path, i);
        if (!b.is_object()) {
            ctx.Error(bp, Expected("binding {target, component, method, argument}", b));
            ok = false;
            continue;
        }
        // Covers the shape of this one binding, while ok covers the whole list. The type and
        // method lookups below need valid strings, so a malformed binding is skipped before them.
        bool bok = true;
        for (auto it = b.begin(); it != b.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
                it.key() != "argument" && it.key() != "dynamic") {
                ctx.Error(
                    JsonPath(bp, it.key()),
                    "unknown key (a binding has target, component, method, argument, dynamic)");
                bok = false;
            }
        auto str = [&](const char* key, std::string* s) {
            auto it = b.find(key);
            if (it == b.end() || !it->is_string()) {
                ctx.Error(JsonPath(bp, key),
                          it == b.end() ? std::string("missing") : Expected("string", *it));
                return false;
            }
            *s = it->get<std::string>();
            return true;
        };
        EventBinding eb;
        std::string target;
        // The &= does not short-circuit, so a binding that lacks both target and method gets both
        // errors in one pass.
        bok &= str("target", &target);
        bok &= str("component", &eb.component);
        bok &= str("method", &eb.method);
        if (auto d = b.find("dynamic"); d != b.end()) {
            if (!d->is_boolean()) {
                ctx.Error(JsonPath(bp, "dynamic"), Expected("bool", *d));
                bok = false;
            } else {
                eb.dynamic = d->get<bool>();
            }
        }
        if (!bok) {
            ok = false;
            continue;
        }
        const TypeInfo* type = TypeRegistry::Find(eb.component);
        if (!type) {
            ctx.Error(JsonPath(bp, "component"), "unknown component type '" + eb.component + "'");
            ok = false;
            continue;
        }
        // The method's registered argument kind, m->arg, decides below which JSON value is
        // acceptable, so this lookup must come before the argument is read.
        const MethodInfo* m = MethodRegistry::Find(eb.component, eb.method);
        if (!m) {
            ctx.Error(JsonPath(bp, "method"),
                      "unknown method '" + eb.method + "' of " + eb.component);
            ok = false;
            continue;
        }
        Object* targetObj = nullptr;
        // The target is resolved as the named component, so the lookup can check for that
        // component and not just for the object. The binding itself then keeps only the game
        // object, next to the component's name.
        if (!ctx.ResolveRef(target, RefKind::Component, type->name().c_str(), nullptr,
                            JsonPath(bp, "target"), &targetObj)) {
            ok = false;
            continue;
        }
        // The resolved pointer is used only when objects are being built; a validation pass leaves
        // eb.target alone. The resolver may succeed with a null target, which is stored as null.
        if (ctx.building)
            eb.target = targetObj ? static_cast<Component*>(targetObj)->gameObject() : nullptr;
        const Json* arg = b.contains("argument") ? &b["argument"] : nullptr;
        const JsonPath ap(bp, "argument");
        // A dynamic binding passes on what the event carries, so its method must take that same
        // kind, and an "argument" key is an error even when its value is null.
        if (eb.dynamic) {
            if (arg) {
                ctx.Error(ap, "a dynamic binding takes the event's own argument");
                ok = false;
            } else if (m->arg != t.eventArg) {
                ctx.Error(JsonPath(bp, "dynamic"),
                          std::string("method ") + eb.method + " takes " + ArgKindName(m->arg) +
                              ", the event carries " + ArgKindName(t.eventArg));
                ok = false;
            }
        } else if (m->arg == ArgKind::None) {
            // An explicit null counts as no argument here, so only a real value is refused.
            if (arg && !arg->is_null()) {
                ctx.Error(ap, "method " + eb.method + " takes no argument");
                ok = false;
            }
        } else if (!arg) {
            ctx.Error(ap, std::string("missing (method ") + eb.method + " takes " +
                              ArgKindName(m->arg) + ")");
            ok = false;
        } else {
            int i = 0;
            float f = 0;
            // The value must match the method's kind without conversion between kinds, except that
            // a whole number is fine for Float. A mismatch is reported at the argument's own path.
            switch (m->arg) {
                case ArgKind::Bool:
                    if (arg->is_boolean())
                        eb.argument = arg->get<bool>();
                    else
                        ctx.Error(ap, Expected("bool", *arg)), ok = false;
                    break;
                case ArgKind::Int:
                    if (ReadInt(*arg, &i))
                        eb.argument = i;
                    else
                        ctx.Error(ap, Expected("int", *arg)), ok = false;
                    break;
                case ArgKind::Float:
                    if (ReadFloat(*arg, &f))
                        eb.argument = f;
                    else
                        ctx.Error(ap, Expected("number", *arg)), ok = false;
                    break;
                case ArgKind::String:
                    if (arg->is_string())
                        eb.argument = arg->get<std::string>();
                    else
                        ctx.Error(ap, Expected("string", *arg)), ok = false;
                    break;
                case ArgKind::Object: {
                    // Null is a valid object argument and leaves eb.argument as it was
                    // constructed. A missing key is different: the branch above has already
                    // refused it.
                    if (arg->is_null()) break;
                    if (!arg->is_string()) {
                        ctx.Error(ap, Expected("reference", *arg));
                        ok = false;
                        break;
                    }
                    Object* o = nullptr;
                    if (ctx.ResolveRef(arg->get<std::string>(), RefKind::GameObject, nullptr,
                                       nullptr, ap, &o))
                        eb.argument = Ref<Object>(o);
                    else
                        ok = false;
                    break;
                }
                case ArgKind::None:
                    break;
            }
        }
        // A binding with a bad argument still lands here, which does no harm because the whole
        // vector is dropped when ok is false.
        out.push_back(std::move(eb));
    }
    if (ok && dst) *t.bindings(dst) = std::move(out);
    return ok;
}

}  // namespace

// Checks v against the field type t and, if dst is given, writes it there; dst must then point to
// storage of exactly that type. With dst null the same checks run and nothing is stored. Lists and
// records recurse through here with the path extended, so an error names the precise element.
bool ReadValue(const Json& v, const FieldType& t, void* dst, ReadContext& ctx, const JsonPath& path,
               int depth) {
    // Lists and records can nest as deeply as the data says, so the recursion is bounded here.
    // Entering a list element or a record's fields adds one level.
    if (depth > kMaxValueDepth) {
        ctx.Error(path, "value nested too deep");
        return false;
    }
    // Bool, Int, Float and String leave the switch with break on a mismatch and share the error at
    // the bottom. The other kinds report their own message and return, so one mistake is not
    // reported twice.
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) break;
            if (dst) *static_cast<bool*>(dst) = v.get<bool>();
            return true;
        case FieldKind::Int: {
            int i;
            if (!ReadInt(v, &i)) break;
            if (dst) *static_cast<int*>(dst) = i;
            return true;
        }
        case FieldKind::Float: {
            float f;
            if (!ReadFloat(v, &f)) break;
            if (dst) *static_cast<float*>(dst) = f;
            return true;
        }
        case FieldKind::String:
            if (!v.is_string()) break;
            if (dst) *static_cast<std::string*>(dst) = v.get<std::string>();
            return true;
        case FieldKind::Enum: {
            const EnumInfo* info = t.enumInfo();
            if (!info) {
                ctx.Error(path, "enumeration type is not registered");
                return false;
            }
            // An enumerator may be given by name or by number. A number must belong to a
            // registered enumerator, so with values 0, 1 and 2 a 7 is an error and is not stored.
            int value = 0;
            if (v.is_string()) {
                if (!info->ValueOf(v.get<std::string>(), &value)) {
                    ctx.Error(path, "unknown enumerator " + Describe(v) + " of " + info->name +
                                        " (one of " + info->Names() + ")");
                    return false;
                }
            } else if (ReadInt(v, &value)) {
                if (!info->NameOf(value)) {
                    ctx.Error(path, "no enumerator of " + info->name + " has the value " +
                                        std::to_string(value));
                    return false;
                }
            } else {
                ctx.Error(path, Expected(info->name + " enumerator", v));
                return false;
            }
            if (dst) t.setInt(dst, value);
            return true;
        }
        case FieldKind::Vector2: {
            float f[2];
            if (!ReadFloats(v, 2, f)) {
                ctx.Error(path, Expected("[x, y]", v));
                return false;
            }
            if (dst) *static_cast<Vector2*>(dst) = Vector2(f[0], f[1]);
            return true;
        }
        case FieldKind::Vector3: {
            float f[3];
            if (!ReadFloats(v, 3, f)) {
                ctx.Error(path, Expected("[x, y, z]", v));
                return false;
            }
            if (dst) *static_cast<Vector3*>(dst) = Vector3(f[0], f[1], f[2]);
            return true;
        }
        case FieldKind::Quaternion: {
            Quaternion q;
            if (!ReadQuaternion(v, &q)) {
                ctx.Error(path, Expected("Euler angles [x, y, z] or quaternion [x, y, z, w]", v));
                return false;
            }
            if (dst) *static_cast<Quaternion*>(dst) = q;
            return true;
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadColor(v, &c)) {
                ctx.Error(path, Expected("colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]", v));
                return false;
            }
            if (dst) *static_cast<Color*>(dst) = c;
            return true;
        }
        case FieldKind::List: {
            if (!v.is_array()) {
                ctx.Error(path, Expected("list", v));
                return false;
            }
            bool ok = true;
            // The list is sized before the loop because elements are read in place through t.at.
            // Without a destination there is nothing to address, so elements are only checked.
            // Unlike event bindings, a failure part-way leaves the elements already read in the
            // list.
            if (dst) t.resize(dst, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                ok &= ReadValue(v[i], *t.element, dst ? t.at(dst, i) : nullptr, ctx,
                                JsonPath(path, i), depth + 1);
            return ok;
        }
        case FieldKind::Record: {
            if (!v.is_object()) {
                ctx.Error(path, Expected("object", v));
                return false;
            }
            return ReadFields(v, *t.record(), dst, ctx, path, {}, depth + 1);
        }
        case FieldKind::Ref: {
            // Null clears the reference. Other values must be strings, and the resolver is given
            // the wanted kind, component type and accepted types, so it can judge the target as
            // well as find it.
            if (v.is_null()) {
                if (dst) t.setRef(dst, nullptr);
                return true;
            }
            if (!v.is_string()) {
                ctx.Error(path,
                          Expected("reference \"#id\", \"/Root/Child\" or \"@Persistent\"", v));
                return false;
            }
            Object* o = nullptr;
            if (!ctx.ResolveRef(v.get<std::string>(), t.refKind, t.componentType, t.accepts, path,
                                &o))
                return false;
            if (dst) t.setRef(dst, o);
            return true;
        }
        case FieldKind::Template: {
            // Null in a validation pass, which is why the writes below test ref and not dst.
            auto* ref = static_cast<TemplateRef*>(dst);
            if (v.is_null()) {
                if (ref) *ref = TemplateRef{};
                return true;
            }
            // An empty name is refused because null is the way to say "no template".
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                ctx.Error(path, Expected("template name", v));
                return false;
            }
            GameObject* g = nullptr;
            if (!ctx.ResolveTemplate(v.get<std::string>(), path, &g)) return false;
            // The name is kept beside the resolved object because the serializer writes the name
            // back, not the object.
            if (ref) {
                ref->name = v.get<std::string>();
                ref->object = g;
            }
            return true;
        }
        case FieldKind::Asset: {
            if (v.is_null()) {
                if (dst) t.setAsset(dst, std::string(), nullptr);
                return true;
            }
            // Follows the template rule: null clears the asset, an empty name is an error. The
            // name is stored together with the loaded asset so that a save can write it again.
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                ctx.Error(path, Expected(std::string(t.assetKind) + " name", v));
                return false;
            }
            std::shared_ptr<void> asset;
            if (!ctx.ResolveAsset(t.assetKind, v.get<std::string>(), path, &asset)) return false;
            if (dst) t.setAsset(dst, v.get<std::string>(), std::move(asset));
            return true;
        }
        case FieldKind::Event:
            return ReadBindings(v, t, dst, ctx, path);
    }
    // Reached by the simple kinds that left the switch with break; t.name says what was expected.
    ctx.Error(path, Expected(t.name, v));
    return false;
}

// Walks the keys that are in the data, not the fields of the type. A field without a key is never
// touched and keeps the value the object was constructed with, which is what lets the serializer
// leave out defaults. An unknown key is an error, so a misspelt field does not pass unnoticed.
bool ReadFields(const Json& obj, const TypeInfo& type, void* owner, ReadContext& ctx,
                const JsonPath& path, std::initializer_list<const char*> skip, int depth) {
    bool ok = true;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        bool skipped = false;
        // Keys in skip belong to the caller, which handles them itself; without this they would be
        // reported as unknown fields.
        for (const char* s : skip) skipped |= key == s;
        if (skipped) continue;
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            ctx.Error(JsonPath(path, key), "unknown field '" + key + "' of " + type.name());
            ok = false;
            continue;
        }
        // The address is computed only when there is an owner, so validation needs no instance.
        // Depth goes on unchanged because the caller has already counted this level.
        ok &= ReadValue(*it, *f->type, owner ? f->address(owner) : nullptr, ctx,
                        JsonPath(path, key), depth);
    }
    return ok;
}

// Values are read into locals and applied through the transform's setters, not written into its
// fields. Parts that are absent keep their current values, and a valid part is applied even when
// another one fails.
bool ReadTransform(const Json& v, Transform* dst, ReadContext& ctx, const JsonPath& path) {
    if (!v.is_object()) {
        ctx.Error(path, Expected("{position, rotation, scale}", v));
        return false;
    }
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const JsonPath p(path, it.key());
        if (it.key() == "position") {
            Vector3 pos;
            if (!ReadValue(*it, FieldTypeOf<Vector3>(), &pos, ctx, p))
                ok = false;
            else if (dst)
                dst->SetLocalPosition(pos);
        } else if (it.key() == "rotation") {
            Quaternion q;
            if (!ReadValue(*it, FieldTypeOf<Quaternion>(), &q, ctx, p))
                ok = false;
            else if (dst)
                dst->SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vector3 s;
            float u;
            // A single number means uniform scale: 2 becomes (2, 2, 2). ReadFloat reports nothing
            // on failure, so trying it first leaves no stray error when the value turns out to be
            // a list.
            if (ReadFloat(*it, &u)) {
                if (dst) dst->SetLocalScale(Vector3(u));
            } else if (!ReadValue(*it, FieldTypeOf<Vector3>(), &s, ctx, p)) {
                ok = false;
            } else if (dst) {
                dst->SetLocalScale(s);
            }
        } else {
            ctx.Error(p, "unknown key (a transform has position, rotation, scale)");
            ok = false;
        }
    }
    return ok;
}

}  // namespace tf::scene_detail
