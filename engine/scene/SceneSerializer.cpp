/*
 * Turns live objects into the JSON text of scenes and templates. A Writer first walks all objects
 * to be saved and decides which of them a path cannot name, then ObjectJson descends through the
 * hierarchy and writes components and field values by their registered types. Values equal to the
 * defaults are left out at object and component level, and references become text the loader can
 * resolve again. The walk must come first because a reference may point to an object that is
 * written later. Pretty lays out the finished tree, and the public functions at the end differ in
 * which roots they pass and how they wrap the result.
 */
#include "engine/scene/SceneSerializer.h"

#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Subtree.h"
#include "engine/core/World.h"
#include "engine/scene/TypeInfo.h"

namespace tf {
namespace {

using Out = nlohmann::ordered_json;

// The shortest text that reads back as the same float, so 0.1f saves as 0.1.
Out FloatJson(float f) {
    if (f == 0.0f) f = 0.0f;  // no "-0.0" in files
    char buf[32];
    // to_chars adds no terminator, hence the line below. Its short text is then parsed as a
    // double, because widening 0.1f directly would print as 0.10000000149011612.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return Out(std::strtod(buf, nullptr));
}

// Reads n floats in a row from v; callers pass the address of a vector's first component and rely
// on the rest following it.
Out Vec(const float* v, int n) {
    Out a = Out::array();
    for (int i = 0; i < n; ++i) a.push_back(FloatJson(v[i]));
    return a;
}

// Prefers Euler angles, which are easier to edit, and falls back to the four components when the
// rounded angles do not give the same rotation. The reader tells the two forms apart by their
// length.
Out QuatJson(const Quaternion& q) {
    Vector3 e = math::EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
        // Four decimals hide conversion noise, so 89.999995 is written as 90. Rounding can also
        // reach a full turn: 359.99997 becomes 360, which the next line brings back to 0.
        e[i] = float(std::round(double(e[i]) * 10000.0) / 10000.0);
        if (e[i] >= 360.0f) e[i] -= 360.0f;
    }
    Quaternion back = math::Euler(e);
    // The absolute value is needed because q and -q are the same rotation but have a dot product
    // of -1.
    if (std::fabs(glm::dot(back, q)) > 1.0f - 1e-7f) return Vec(&e[0], 3);
    float xyzw[4] = {q.x, q.y, q.z, q.w};
    return Vec(xyzw, 4);
}

// Writes the hex form only if it loses nothing. A channel of 0.5 rounds to 128, and 128/255 is not
// 0.5, so that colour is saved as a list of four numbers.
Out ColorJson(const Color& c) {
    const float ch[4] = {c.r, c.g, c.b, c.a};
    bool exact = true;
    int bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = int(std::lround(ch[i] * 255.0f));
        // Repeats the reader's own division, so equality here means the hex text loads back to the
        // same float.
        exact &= bytes[i] >= 0 && bytes[i] <= 255 && float(bytes[i]) / 255.0f == ch[i];
    }
    if (!exact) return Vec(ch, 4);
    char buf[16];
    if (bytes[3] == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return Out(buf);
}

// The path from the root down to g without the root's name: "/A/B" for Root/A/B, and an empty
// string for the root itself. Callers put the root's name in front.
std::string PathBelow(const GameObject& g) {
    std::string path;
    for (const Transform* t = g.transform(); t->parent(); t = t->parent())
        path = "/" + t->gameObject()->name + path;
    return path;
}

const GameObject* RootOf(const GameObject& g) {
    const Transform* t = g.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject();
}

// Holds what one save needs: the set of saved objects, the ids given out and the default
// instances. One Writer must cover all roots of a file, since references between them are only
// recognised through that set.
class Writer {
public:
    explicit Writer(std::vector<const GameObject*> roots) : m_roots(std::move(roots)) {
        int index = 0;
        for (const GameObject* r : m_roots)
            for (const GameObject* g : Subtree(*r)) {
                // Two siblings named "Enemy" share a path, and it resolves to the first, so the
                // second gets an id. The counter advances for objects without an id too, so ids
                // are unique in the file but have gaps. A root named "a/b" also gets one, because
                // its path is looked up as root "a".
                m_saved.insert(g);
                // A path names the first match, so objects whose path leads elsewhere get an id.
                if (Resolve(PathOf(*g)) != g)
                    m_ids[g] = std::string("o").append(std::to_string(index));
                ++index;
            }
    }

    // Builds one object and, through recursion, its children. Keys keep the order of insertion, so
    // the order of these statements is the order in the file.
    Out ObjectJson(const GameObject& g) {
        Out o = Out::object();
        o["name"] = g.name;
        if (auto it = m_ids.find(&g); it != m_ids.end()) o["id"] = it->second;
        if (g.tag != "Untagged") o["tag"] = g.tag;
        if (g.layer != 0) o["layer"] = g.layer;
        if (!g.activeSelf()) o["active"] = false;
        const Transform* t = g.transform();
        Out tr = Out::object();
        if (t->localPosition() != Vector3(0)) tr["position"] = Vec(&t->localPosition()[0], 3);
        // Compares with the identity through the absolute dot product, so its negated twin also
        // counts as no rotation.
        if (std::fabs(glm::dot(t->localRotation(), Quaternion(1, 0, 0, 0))) < 1.0f - 1e-7f)
            tr["rotation"] = QuatJson(t->localRotation());
        if (t->localScale() != Vector3(1)) tr["scale"] = Vec(&t->localScale()[0], 3);
        if (!tr.empty()) o["transform"] = std::move(tr);
        Out comps = Out::array();
        for (auto& c : g.components()) {
            // The transform is in the component list too, but it has already been written under
            // its own key.
            if (c.get() == t) continue;
            const TypeInfo* info = TypeRegistry::Find(c->GetTypeName());
            if (!info) {
                Log::Warning("save: component type '", c->GetTypeName(), "' on '", g.name,
                             "' is not registered; it is left out");
                continue;
            }
            comps.push_back(ComponentJson(*c, *info));
        }
        if (!comps.empty()) o["components"] = std::move(comps);
        Out children = Out::array();
        for (Transform* ch : t->children()) children.push_back(ObjectJson(*ch->gameObject()));
        if (!children.empty()) o["children"] = std::move(children);
        return o;
    }

private:
    Out ComponentJson(const tf::Component& c, const TypeInfo& info) {
        Out o = Out::object();
        o["type"] = info.name();
        if (auto* b = dynamic_cast<const Behaviour*>(&c); b && !b->enabled()) o["enabled"] = false;
        const tf::Component* def = Default(info);
        void* self = const_cast<tf::Component*>(&c);
        // Both values are converted to JSON and compared there, so one test works for all field
        // kinds. The comparison is per field: a list that differs from its default in one element
        // is written whole.
        for (const FieldInfo* f : info.AllFields()) {
            Out v = ValueJson(*f->type, f->address(self));
            if (def && v == ValueJson(*f->type, f->address(const_cast<tf::Component*>(def))))
                continue;
            o[f->name] = std::move(v);
        }
        return o;
    }

    // A fresh instance per type: fields equal to its defaults are left out of the file.
    const tf::Component* Default(const TypeInfo& info) {
        // The reference into the map lets the first request fill the slot and later ones reuse it.
        // If no instance can be created the result is null, and the component's fields are then
        // all written.
        auto& slot = m_defaults[info.name()];
        if (!slot) slot = info.Create();
        return slot.get();
    }

    // The counterpart of the reader's ReadValue. An empty template name, an empty asset name and a
    // null reference all come out as JSON null, which the reader takes as "clear". The pointer is
    // only read from.
    Out ValueJson(const FieldType& t, void* p) {
        switch (t.kind) {
            case FieldKind::Bool:
                return *static_cast<bool*>(p);
            case FieldKind::Int:
                return *static_cast<int*>(p);
            case FieldKind::Float:
                return FloatJson(*static_cast<float*>(p));
            case FieldKind::String:
                return *static_cast<std::string*>(p);
            case FieldKind::Enum: {
                int v = t.getInt(p);
                const EnumInfo* e = t.enumInfo();
                if (const std::string* n = e ? e->NameOf(v) : nullptr) return *n;
                return v;
            }
            case FieldKind::Vector2:
                return Vec(&(*static_cast<Vector2*>(p))[0], 2);
            case FieldKind::Vector3:
                return Vec(&(*static_cast<Vector3*>(p))[0], 3);
            case FieldKind::Quaternion:
                return QuatJson(*static_cast<Quaternion*>(p));
            case FieldKind::Color:
                return ColorJson(*static_cast<Color*>(p));
            case FieldKind::List: {
                Out a = Out::array();
                for (size_t i = 0, n = t.size(p); i < n; ++i)
                    a.push_back(ValueJson(*t.element, t.at(p, i)));
                return a;
            }
            case FieldKind::Record: {
                Out o = Out::object();
                // Fields of a record are all written, defaults included; only whole component
                // fields are compared and left out.
                for (const FieldInfo* f : t.record()->AllFields())
                    o[f->name] = ValueJson(*f->type, f->address(p));
                return o;
            }
            case FieldKind::Ref:
                return RefName(t.getRef(p));
            case FieldKind::Template: {
                auto* r = static_cast<TemplateRef*>(p);
                return r->name.empty() ? Out() : Out(r->name);
            }
            case FieldKind::Asset: {
                const std::string& n = t.assetName(p);
                return n.empty() ? Out() : Out(n);
            }
            case FieldKind::Event: {
                Out a = Out::array();
                for (const EventBinding& b : *t.bindings(p)) {
                    Out o = Out::object();
                    o["target"] = RefName(b.target.get());
                    o["component"] = b.component;
                    o["method"] = b.method;
                    switch (KindOf(b.argument)) {
                        case ArgKind::None:
                            break;
                        case ArgKind::Bool:
                            o["argument"] = std::get<bool>(b.argument);
                            break;
                        case ArgKind::Int:
                            o["argument"] = std::get<int>(b.argument);
                            break;
                        case ArgKind::Float:
                            o["argument"] = FloatJson(std::get<float>(b.argument));
                            break;
                        case ArgKind::String:
                            o["argument"] = std::get<std::string>(b.argument);
                            break;
                        case ArgKind::Object:
                            o["argument"] = RefName(std::get<Ref<tf::Object>>(b.argument).get());
                            break;
                    }
                    if (b.dynamic) o["dynamic"] = true;
                    a.push_back(std::move(o));
                }
                return a;
            }
        }
        return Out();
    }

    std::string PathOf(const GameObject& g) const { return "/" + RootOf(g)->name + PathBelow(g); }

    // Looks a path up among the saved roots: "/Root/A/B" splits into head "Root" and rest "A/B".
    // The first root with that name decides, and a later one of the same name is not tried, so
    // objects under it end up with ids.
    const GameObject* Resolve(const std::string& path) const {
        size_t slash = path.find('/', 1);
        std::string head =
            path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        for (const GameObject* r : m_roots)
            if (r->name == head) {
                if (slash == std::string::npos) return r;
                Transform* t = r->transform()->Find(path.substr(slash + 1));
                return t ? t->gameObject() : nullptr;
            }
        return nullptr;
    }

    // Gives the text for a reference: "#o2" for an object with an id, "/Root/Child" for one its
    // path can name, "@Root/Child" for a persistent object outside the save, otherwise null.
    Out RefName(tf::Object* target) {
        if (!target) return Out();
        const GameObject* g = dynamic_cast<GameObject*>(target);
        // A component is written as its game object. Which component was meant is known from the
        // field's type when the file is read.
        if (!g)
            if (auto* c = dynamic_cast<tf::Component*>(target)) g = c->gameObject();
        if (!g) return Out();
        // Tested before the persistent case, so a persistent object that is itself being saved is
        // referred to inside the file.
        if (m_saved.count(g)) {
            if (auto it = m_ids.find(g); it != m_ids.end()) return "#" + it->second;
            return PathOf(*g);
        }
        if (g->sceneHandle() == GameObject::kPersistentScene && !RootOf(*g)->isTemplate())
            return "@" + RootOf(*g)->name + PathBelow(*g);
        Log::Warning("save: a reference to '", g->name,
                     "' points outside the saved objects; saved as null");
        return Out();
    }

    std::vector<const GameObject*> m_roots;
    // All objects under the roots; a reference to one of these stays within the file.
    std::unordered_set<const GameObject*> m_saved;
    // Only the objects that their path does not lead to; the others are written without an id.
    std::unordered_map<const GameObject*, std::string> m_ids;
    std::map<std::string, std::unique_ptr<tf::Component>> m_defaults;
};

// Empty lists and objects count as scalars, so they print as [] and {} and do not force their
// parent onto several lines.
bool IsScalar(const Out& v) {
    return !v.is_structured() || v.empty();
}

// Indented like a hand-written file: short records and lists of numbers stay on one line.
void Pretty(const Out& v, int indent, std::string& out) {
    // The length is compared before spaces are added and without the key in front, so 96 is a
    // guide and a finished line can be somewhat longer.
    constexpr size_t kLine = 96;
    if (IsScalar(v)) {
        out += v.dump();
        return;
    }
    bool flat = true;
    // Looks one level down only. [0,1,2] can stay on one line, while an object that holds a
    // non-empty list is spread out.
    for (const auto& e : v) flat &= IsScalar(e);
    if (flat) {
        std::string one = v.dump(-1);
        if (one.size() + size_t(indent) <= kLine) {
            // dump(-1) writes no spaces; add them after separators for readability.
            std::string spaced;
            // Tracks whether the loop is inside a string, so commas and colons in text such as
            // "a,b" get no extra space. The escape flag keeps a \" from being taken for the end of
            // the string.
            bool inString = false, escaped = false;
            for (char c : one) {
                spaced += c;
                if (inString) {
                    if (escaped)
                        escaped = false;
                    else if (c == '\\')
                        escaped = true;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == ',' || c == ':') {
                    spaced += ' ';
                }
            }
            out += spaced;
            return;
        }
    }
    const std::string pad(size_t(indent + 2), ' ');
    const bool isObject = v.is_object();
    out += isObject ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out += pad;
        // The key goes through dump so that quotes and special characters in it are escaped.
        if (isObject) out += Out(it.key()).dump() + ": ";
        Pretty(*it, indent + 2, out);
        if (i + 1 < v.size()) out += ',';
        out += '\n';
    }
    out += std::string(size_t(indent), ' ') + (isObject ? "}" : "]");
}

std::string PrettyText(const Out& v) {
    std::string out;
    Pretty(v, 0, out);
    return out;
}

}  // namespace

// All roots share one Writer, so references between them are saved as paths or ids and not as
// null. The objects are wrapped in a document under "objects".
std::string SaveScene(const std::vector<GameObject*>& roots) {
    Writer w(std::vector<const GameObject*>(roots.begin(), roots.end()));
    Out objs = Out::array();
    for (GameObject* r : roots) objs.push_back(w.ObjectJson(*r));
    Out doc = Out::object();
    doc["objects"] = std::move(objs);
    return PrettyText(doc) + "\n";
}

// The root object itself is the document, without an "objects" list. References that leave this
// subtree are kept only if they lead to persistent objects.
std::string SaveTemplate(const GameObject& root) {
    Writer w({&root});
    return PrettyText(w.ObjectJson(root)) + "\n";
}

std::string DumpObject(const GameObject& object) {
    Writer w({&object});
    return PrettyText(w.ObjectJson(object));
}

// Keeps the order in which the world lists its roots, and SaveScene writes them in the order it is
// given.
std::vector<GameObject*> SceneRoots(const World& world, int sceneHandle) {
    std::vector<GameObject*> out;
    for (GameObject* g : world.RootObjects(false))
        if (g->sceneHandle() == sceneHandle) out.push_back(g);
    return out;
}

}  // namespace tf
