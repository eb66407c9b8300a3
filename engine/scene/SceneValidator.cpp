// Validation of scene and template files: parses the text and checks every object, template
// instance, component and field against the registered types, recording what only the main
// thread can check (persistent references) and the assets and templates the file names.
// Nothing here touches the world, so it runs on the loader's worker thread as well as in the
// scene check.
#include "engine/scene/detail/SceneValidator.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/scene/ContentStore.h"

namespace tf::scene_detail {
namespace {

// The two key lists are only quoted in error messages. Outline and Overrides spell the accepted
// keys out in their own tests, so a new key has to be added in both places.
constexpr const char* kObjectKeys = "name, id, tag, layer, active, transform, components, children";
constexpr const char* kInstanceKeys =
    "template, name, id, tag, layer, active, transform, components, children";

// Json::parse is told to throw, so malformed text becomes one entry in doc.errors and a false
// result, and doc.root is not assigned.
bool ParseJson(const std::string& text, Doc& doc) {
    try {
        doc.root = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const Json::exception& e) {  // parse errors, and number overflow (out_of_range)
        std::string what = e.what();
        // The library's messages begin with a tag such as "[json.exception.parse_error.101] ". The
        // rfind at position 0 tests for that prefix, and only the text after the first "] " is
        // kept; a message of another form stays whole.
        if (auto p = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && p != std::string::npos)
            what = what.substr(p + 2);
        doc.errors.push_back(doc.file + ": malformed JSON: " + what);
        return false;
    }
}

// Checks one Doc in two passes. Outline and Instance walk the JSON and build a tree of Shapes
// (name, components, children), noting ids in m_ids and the JSON still to be read in m_pending.
// CheckFields then reads the component fields with this object as the ReadContext, so a reference
// may name an object that comes later in the file. Errors are collected and the walk goes on where
// it can. Use a Validator for one call of Scene or Template, because both add to the same lists.
class Validator final : public ReadContext {
public:
    Validator(ContentStore& store, Doc& doc, std::vector<std::string> chain)
        : m_store(store), m_doc(doc), m_chain(std::move(chain)) {
        // file and errors belong to ReadContext. errors points into doc, and m_store and m_doc are
        // references, so store and doc have to outlive the Validator.
        file = doc.file;
        errors = &doc.errors;
    }

    void Scene() {
        const Json& r = m_doc.root;
        if (!r.is_object()) {
            Error(kRootPath, "expected an object {\"objects\": [...]}, got " + Describe(r));
            return;
        }
        // An unknown key is reported without ending the check; only a missing or mistyped objects
        // list does that.
        for (auto it = r.begin(); it != r.end(); ++it)
            if (it.key() != "objects")
                Error(JsonPath(kRootPath, it.key()), "unknown key (a scene has objects)");
        auto objs = r.find("objects");
        if (objs == r.end()) {
            Error(JsonPath(kRootPath, "objects"), "missing");
            return;
        }
        if (!objs->is_array()) {
            Error(JsonPath(kRootPath, "objects"), "expected list, got " + Describe(*objs));
            return;
        }
        const JsonPath objsPath(kRootPath, "objects");
        // A root that fails yields null and is left out while the others are still checked, so a
        // position in m_roots can differ from the index in the file. Error paths use the file's
        // index.
        for (size_t i = 0; i < objs->size(); ++i)
            if (auto s = Outline((*objs)[i], JsonPath(objsPath, i), 0))
                m_roots.push_back(std::move(s));
        CheckFields();
    }

    void Template() {
        const Json& r = m_doc.root;
        if (r.is_object() && r.contains("template")) {
            Error(JsonPath(kRootPath, "template"),
                  "a template file holds a plain object, not a template instance");
            return;
        }
        auto s = Outline(r, kRootPath, 0);
        // m_ids and m_pending already point into this tree. Moving the unique_ptr to rootShape
        // keeps those addresses valid, while the clone in m_roots serves to match the root name of
        // a "/Root" reference. If Outline failed, rootShape is not set, which Instance tests for
        // before it clones.
        if (s) {
            m_roots.push_back(s->Clone());
            m_doc.rootShape = std::move(s);
            // Paths inside a template start at its root object.
            m_templateRoot = m_roots.front().get();
        }
        CheckFields();
    }

private:
    // Work left for CheckFields. json points into m_doc.root and shape into a tree owned
    // elsewhere, so neither may be changed or freed between the passes. instance tells the two
    // forms of components apart: a list of typed entries, or an object keyed by type name.
    struct Pending {
        const Json* json;
        Shape* shape;
        std::string path;
        bool instance;
    };

    // Returns null when the object itself cannot be used. Each null return comes before a pointer
    // to its shape has been stored in m_ids or m_pending, so a dropped object leaves nothing
    // dangling; keep that order when adding checks. depth is 0 at the root of a file, and a depth
    // equal to kMaxObjectDepth is still accepted. Nesting inside a template is not added, because
    // Template walks that file from 0 again.
    std::unique_ptr<Shape> Outline(const Json& o, const JsonPath& path, int depth) {
        if (depth > kMaxObjectDepth) {
            Error(path, "objects nested too deep");
            return nullptr;
        }
        if (!o.is_object()) {
            Error(path, "expected object, got " + Describe(o));
            return nullptr;
        }
        if (o.contains("template")) return Instance(o, path, depth);
        auto shape = std::make_unique<Shape>();
        // The name of an object that gives none, so "/GameObject" can reach an unnamed root. It
        // has to be set before CommonKeys, which overwrites it.
        shape->name = "GameObject";
        CommonKeys(o, path, *shape, false);
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& k = it.key();
            const JsonPath p(path, k);
            if (k == "components") {
                if (!it->is_array()) {
                    Error(p, "expected list of components, got " + Describe(*it));
                    continue;
                }
                for (size_t i = 0; i < it->size(); ++i) {
                    const Json& c = (*it)[i];
                    const JsonPath cp(p, i);
                    if (!c.is_object()) {
                        Error(cp, "expected object {\"type\": ...}, got " + Describe(c));
                        continue;
                    }
                    auto t = c.find("type");
                    if (t == c.end() || !t->is_string()) {
                        Error(JsonPath(cp, "type"),
                              t == c.end() ? "missing" : "expected string, got " + Describe(*t));
                        continue;
                    }
                    const std::string& type = t->get_ref<const std::string&>();
                    if (type == "Transform") {
                        Error(JsonPath(cp, "type"),
                              "the transform is given by the object's \"transform\" key");
                        continue;
                    }
                    const TypeInfo* info = TypeRegistry::Find(type);
                    if (!info) {
                        Error(JsonPath(cp, "type"), "unknown component type '" + type + "'");
                        continue;
                    }
                    if (!info->canCreate()) {
                        Error(JsonPath(cp, "type"), "component type '" + type + "' is abstract");
                        continue;
                    }
                    // Only a type that passed the checks above is listed, so overrides and
                    // references are later tested against components that can be created.
                    shape->components.push_back(type);
                }
            } else if (k == "children") {
                if (!it->is_array()) {
                    Error(p, "expected list of objects, got " + Describe(*it));
                    continue;
                }
                for (size_t i = 0; i < it->size(); ++i)
                    if (auto c = Outline((*it)[i], JsonPath(p, i), depth + 1))
                        shape->children.push_back(std::move(c));
            } else if (k != "name" && k != "id" && k != "tag" && k != "layer" && k != "active" &&
                       k != "transform") {
                Error(p, std::string("unknown key (an object has ") + kObjectKeys + ")");
            }
        }
        // Added after the children, so CheckFields visits a child before its parent.
        m_pending.push_back({&o, shape.get(), path.str(), false});
        return shape;
    }

    // Copies the checked shape of the template and applies this file's keys to the copy. The shape
    // in the template's Doc must stay untouched, since CommonKeys may rename the copy and other
    // instances start from the same original. On failure the instance is missing from the tree, so
    // references to it may be reported as dangling too.
    std::unique_ptr<Shape> Instance(const Json& o, const JsonPath& path, int depth) {
        const Json& t = o["template"];
        if (!t.is_string() || t.get_ref<const std::string&>().empty()) {
            Error(JsonPath(path, "template"), "expected template name, got " + Describe(t));
            return nullptr;
        }
        const std::string name = t.get<std::string>();
        // m_chain holds the templates being checked, outermost first. With A and B in it, an
        // instance of A gives "template cycle: A -> B -> A". The test has to precede
        // m_store.Template, which would otherwise be asked for a template still under check.
        if (std::find(m_chain.begin(), m_chain.end(), name) != m_chain.end()) {
            std::string cycle;
            for (auto& c : m_chain) cycle += c + " -> ";
            Error(JsonPath(path, "template"), "template cycle: " + cycle + name);
            return nullptr;
        }
        if (!m_store.source().Exists("templates/" + name + ".json")) {
            Error(JsonPath(path, "template"), "unknown template '" + name + "'");
            return nullptr;
        }
        // A copy is extended, so a second instance of the same template beside this one does not
        // find the name in m_chain and is not taken for a cycle.
        auto chain = m_chain;
        chain.push_back(name);
        auto tdoc = m_store.Template(name, chain);
        if (!tdoc->ok() || !tdoc->rootShape) {
            Error(JsonPath(path, "template"),
                  "template '" + name +
                      "' is invalid: " + (tdoc->errors.empty() ? "" : tdoc->errors.front()));
            return nullptr;
        }
        // A name is kept once, in order of first use, however many instances the file has.
        if (std::find(m_doc.instanceTemplates.begin(), m_doc.instanceTemplates.end(), name) ==
            m_doc.instanceTemplates.end())
            m_doc.instanceTemplates.push_back(name);
        auto shape = tdoc->rootShape->Clone();
        // Naming comes first, so messages from Overrides show the instance's own name.
        CommonKeys(o, path, *shape, true);
        Overrides(o, path, *shape, true, depth);
        return shape;
    }

    // name, id, tag, layer, active, transform: the same for objects and instances.
    void CommonKeys(const Json& o, const JsonPath& path, Shape& shape, bool instance) {
        // This is the name that paths match: a root instance of a template called "Crate" with the
        // name "Box" is found as "/Box".
        if (auto n = o.find("name"); n != o.end()) {
            if (n->is_string())
                shape.name = n->get<std::string>();
            else
                Error(JsonPath(path, "name"), "expected string, got " + Describe(*n));
        }
        if (auto n = o.find("id"); n != o.end()) {
            // Ids are unique within one file; emplace keeps the first object and the later one is
            // reported. m_ids is filled only here, so "#id" does not reach ids written inside an
            // instanced template. A '/' is refused because it separates the steps of a path, which
            // can follow the id in a reference.
            if (!n->is_string() || n->get_ref<const std::string&>().empty()) {
                Error(JsonPath(path, "id"), "expected string, got " + Describe(*n));
            } else if (n->get_ref<const std::string&>().find('/') != std::string::npos) {
                Error(JsonPath(path, "id"), "an id cannot contain '/'");
            } else if (!m_ids.emplace(n->get<std::string>(), &shape).second) {
                Error(JsonPath(path, "id"), "duplicate id '" + n->get<std::string>() + "'");
            }
        }
        OverrideKeys(o, path);
        (void)instance;
    }

    // tag, layer, active, transform.
    void OverrideKeys(const Json& o, const JsonPath& path) {
        if (auto n = o.find("tag"); n != o.end() && !n->is_string())
            Error(JsonPath(path, "tag"), "expected string, got " + Describe(*n));
        // Only whole numbers count: 31 passes, while 32, -1 and 3.0 fail. An unsigned value too
        // large for int64_t turns negative in the conversion and fails as well.
        if (auto n = o.find("layer"); n != o.end())
            if (!n->is_number_integer() || n->get<int64_t>() < 0 || n->get<int64_t>() > 31)
                Error(JsonPath(path, "layer"), "expected int 0..31, got " + Describe(*n));
        if (auto n = o.find("active"); n != o.end() && !n->is_boolean())
            Error(JsonPath(path, "active"), "expected bool, got " + Describe(*n));
        if (auto n = o.find("transform"); n != o.end())
            ReadTransform(*n, nullptr, *this, JsonPath(path, "transform"));
    }

    // components {Type: {fields}} and children {"path": {overrides}} of a template instance.
    void Overrides(const Json& o, const JsonPath& path, Shape& shape, bool top, int depth) {
        // depth continues from the instance's own depth and grows by one per level of child
        // overrides, so nested objects and overrides share one limit.
        if (depth > kMaxObjectDepth) {
            Error(path, "overrides nested too deep");
            return;
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& k = it.key();
            const JsonPath p(path, k);
            if (k == "components") {
                if (!it->is_object()) {
                    Error(p, "expected object {\"Type\": {fields}}, got " + Describe(*it));
                    continue;
                }
                for (auto c = it->begin(); c != it->end(); ++c) {
                    const JsonPath cp(p, c.key());
                    // An override can change a component the template has but cannot add one.
                    if (std::find(shape.components.begin(), shape.components.end(), c.key()) ==
                        shape.components.end()) {
                        Error(cp, "the template's object '" + shape.name + "' has no component " +
                                      c.key());
                    } else if (!c->is_object()) {
                        Error(cp, "expected object of fields, got " + Describe(*c));
                    }
                }
            } else if (k == "children") {
                if (!it->is_object()) {
                    Error(p, "expected object {\"Child/Path\": {overrides}}, got " + Describe(*it));
                    continue;
                }
                for (auto c = it->begin(); c != it->end(); ++c) {
                    const JsonPath cp(p, c.key());
                    // The key may span several levels, such as "Body/Wheel", and is followed from
                    // the object being overridden, not from the template's root.
                    Shape* child = Descend(&shape, c.key());
                    if (!child) {
                        Error(cp, "the template's object '" + shape.name + "' has no child '" +
                                      c.key() + "'");
                        continue;
                    }
                    if (!c->is_object()) {
                        Error(cp, "expected object of overrides, got " + Describe(*c));
                        continue;
                    }
                    for (auto kk = c->begin(); kk != c->end(); ++kk)
                        if (kk.key() != "active" && kk.key() != "tag" && kk.key() != "layer" &&
                            kk.key() != "transform" && kk.key() != "components" &&
                            kk.key() != "children")
                            Error(JsonPath(cp, kk.key()),
                                  "unknown key (a child override has active, tag, "
                                  "layer, transform, components, children)");
                    // OverrideKeys is used instead of CommonKeys because a child override can
                    // neither rename the child nor give it an id.
                    OverrideKeys(*c, cp);
                    // top is false because the loop above has already tested the keys, against a
                    // shorter list without template, name and id.
                    Overrides(*c, cp, *child, false, depth + 1);
                }
            } else if (top && k != "template" && k != "name" && k != "id" && k != "tag" &&
                       k != "layer" && k != "active" && k != "transform") {
                Error(p,
                      std::string("unknown key (a template instance has ") + kInstanceKeys + ")");
            }
        }
        // In a nested call the shape is a child inside the instance's clone, so its fields are
        // checked against that child's components.
        m_pending.push_back({&o, &shape, path.str(), true});
    }

    // Follows child names one step at a time, taking the first child that matches, and returns
    // null once a step fails. For "A/B" the slash is at 1, giving the part "A" and start 2; no
    // further slash is found, so "B" is the last part. Empty parts are not skipped: "A/" ends with
    // start equal to the size, and the <= lets a last step look for a child with an empty name.
    static Shape* Descend(Shape* s, const std::string& rest) {
        size_t start = 0;
        while (s && start <= rest.size()) {
            size_t slash = rest.find('/', start);
            std::string part =
                rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Shape* next = nullptr;
            for (auto& c : s->children)
                if (c->name == part) {
                    next = c.get();
                    break;
                }
            s = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return s;
    }

    // Second pass, once every object of the file is known: component fields and overrides.
    void CheckFields() {
        for (const Pending& p : m_pending) {
            auto comps = p.json->find("components");
            if (comps == p.json->end()) continue;
            const JsonPath base(p.path), cp(base, "components");
            // A components value of the wrong JSON type matches neither branch; the first pass has
            // reported it.
            if (!p.instance && comps->is_array()) {
                for (size_t i = 0; i < comps->size(); ++i) {
                    const Json& c = (*comps)[i];
                    // Outline has already reported entries that fail these tests, so they are
                    // passed over silently here.
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                    const TypeInfo* info = TypeRegistry::Find(c["type"].get<std::string>());
                    if (!info || !info->canCreate()) continue;
                    CheckComponent(c, *info, JsonPath(cp, i), {"type", "enabled"});
                }
            } else if (p.instance && comps->is_object()) {
                for (auto c = comps->begin(); c != comps->end(); ++c) {
                    const TypeInfo* info = TypeRegistry::Find(c.key());
                    if (!info || !c->is_object()) continue;
                    // Overrides has already reported a component the template's object lacks.
                    if (std::find(p.shape->components.begin(), p.shape->components.end(),
                                  c.key()) == p.shape->components.end())
                        continue;
                    CheckComponent(*c, *info, JsonPath(cp, c.key()), {"enabled"});
                }
            }
        }
    }

    // Serves both forms of components. enabled is checked here and named in skip, so that
    // ReadFields does not take it for a field. List entries skip "type" as well, while an override
    // has its type as the key.
    void CheckComponent(const Json& c, const TypeInfo& info, const JsonPath& path,
                        std::initializer_list<const char*> skip) {
        if (auto e = c.find("enabled"); e != c.end()) {
            if (!info.isBehaviour())
                Error(JsonPath(path, "enabled"), info.name() + " has no enabled flag");
            else if (!e->is_boolean())
                Error(JsonPath(path, "enabled"), "expected bool, got " + Describe(*e));
        }
        // There is no component to fill, hence the null; *this supplies the Resolve methods below.
        ReadFields(c, info, nullptr, *this, path, skip);
    }

public:
    // Answers whether a reference can be resolved and leaves the output pointer untouched. It
    // needs m_ids and m_roots complete, so it must not run during the first pass.
    bool ResolveRef(const std::string& ref, RefKind kind, const char* componentType,
                    bool (*)(Object*), const JsonPath& path, Object**) override {
        RefPath rp;
        if (!ParseRef(ref, rp)) {
            Error(path, "bad reference \"" + ref +
                            "\" (use \"#id\", \"/Root/Child\" or \"@Persistent\")");
            return false;
        }
        // The target is not part of this file, so the reference is recorded with its place and
        // accepted; true means only that it is well formed.
        if (rp.kind == '@') {
            m_doc.persistentRefs.push_back({ref, file + ": " + path.str()});
            return true;
        }
        Shape* s = nullptr;
        if (rp.kind == '#') {
            auto it = m_ids.find(rp.head);
            if (it == m_ids.end()) {
                Error(path, "dangling reference \"" + ref + "\": no object with id '" + rp.head +
                                "' in this file");
                return false;
            }
            s = it->second;
        } else {
            // If several roots share a name, the first one in the file is taken.
            for (auto& r : m_roots)
                if (r->name == rp.head) {
                    s = r.get();
                    break;
                }
            if (!s) {
                Error(path, "dangling reference \"" + ref + "\": no root object '" + rp.head +
                                "' in this file");
                return false;
            }
            // The match was made on the clone. Switching to rootShape makes path references lead
            // to the same Shapes as m_ids.
            if (m_templateRoot && s == m_roots.front().get()) s = m_doc.rootShape.get();
        }
        // The remaining path works after an id as well as after a root name: "#door/Handle" starts
        // at the object with the id door.
        if (!rp.rest.empty()) {
            s = Descend(s, rp.rest);
            if (!s) {
                Error(path, "dangling reference \"" + ref + "\": no object at that path");
                return false;
            }
        }
        // The shape of an instance includes its template's components, so those satisfy the
        // reference too.
        if (kind == RefKind::Component && componentType && !s->HasComponentOf(componentType)) {
            Error(path, "\"" + ref + "\" has no component " + componentType);
            return false;
        }
        return true;
    }

    // Checks that the file exists and notes the name once, without opening the template. m_chain
    // plays no part, so a template may have a field that names itself, whereas an instance of
    // itself is a cycle.
    bool ResolveTemplate(const std::string& name, const JsonPath& path, GameObject**) override {
        if (!m_store.source().Exists("templates/" + name + ".json")) {
            Error(path, "unknown template '" + name + "'");
            return false;
        }
        if (std::find(m_doc.templateRefs.begin(), m_doc.templateRefs.end(), name) ==
            m_doc.templateRefs.end())
            m_doc.templateRefs.push_back(name);
        return true;
    }

    bool ResolveAsset(const std::string& kind, const std::string& name, const JsonPath& path,
                      std::shared_ptr<void>*) override {
        if (!AssetRegistry::HasKind(kind)) {
            Error(path, "no loader registered for asset kind '" + kind + "'");
            return false;
        }
        if (!AssetRegistry::MayExist(kind, name)) {
            Error(path, "unknown " + kind + " '" + name + "'");
            return false;
        }
        // Unlike templateRefs, this list gets an entry for every use, so that each keeps its own
        // place in the file.
        m_doc.assets.push_back({kind, name, file + ": " + path.str()});
        return true;
    }

private:
    ContentStore& m_store;
    Doc& m_doc;
    std::vector<std::string> m_chain;
    // Does not own the Shapes, which live in m_roots or, for a template, in m_doc.rootShape.
    std::unordered_map<std::string, Shape*> m_ids;
    std::vector<std::unique_ptr<Shape>> m_roots;
    // Set only by Template; ResolveRef uses it to tell a template from a scene.
    Shape* m_templateRoot = nullptr;
    std::vector<Pending> m_pending;
};

}  // namespace

// Failures are told through the Doc's errors, not by a null result. A null text means there is
// nothing to parse, and readError becomes the only error. After a parse failure the Validator is
// not run, as there is no tree to walk. chain is what Instance tests for cycles and extends for
// nested templates.
std::shared_ptr<Doc> MakeDoc(ContentStore& store, const std::string& name, const std::string& file,
                             const std::string* text, const std::string& readError, bool isTemplate,
                             const std::vector<std::string>& chain) {
    auto doc = std::make_shared<Doc>();
    doc->name = name;
    doc->file = file;
    doc->isTemplate = isTemplate;
    if (!text) {
        doc->errors.push_back(readError);
        return doc;
    }
    if (!ParseJson(*text, *doc)) return doc;
    Validator v(store, *doc, chain);
    if (isTemplate)
        v.Template();
    else
        v.Scene();
    return doc;
}

}  // namespace tf::scene_detail
