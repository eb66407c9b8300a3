// Building live objects from validated scene and template documents. Creation runs in passes:
// objects and components first (so references can point forward), then field values, then
// activation root by root, so every Awake sees its fields and the whole scene.
#include "engine/scene/detail/SceneBuilder.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/detail/SceneDoc.h"

namespace tf::scene_detail {
namespace {

// The newline keeps the two parts apart: kind "ab" with name "c" and kind "a" with name "bc" give
// different keys. Prepare stores assets under this key and ResolveAsset looks them up by it.
std::string AssetKey(const std::string& kind, const std::string& name) {
    return kind + '\n' + name;
}

// Name and scene handle must both match, so an ordinary scene object with the same name is passed
// over. If two persistent roots share a name, the first in the world's order wins; null if there
// is none.
GameObject* FindPersistent(const std::string& head) {
    for (GameObject* g : World::Current().RootObjects(false))
        if (g->name == head && g->sceneHandle() == GameObject::kPersistentScene) return g;
    return nullptr;
}

// Serves one document: BuildScene and TemplateLibrary::Load each make a local one and call Scene
// or Template once. Create fills m_nodes, m_ids and m_roots; ApplyFields then hands this object to
// ReadFields as the context, and the Resolve overrides rely on those tables being complete. The
// document and the Prepared are held by reference and must outlive it.
class Builder final : public ReadContext {
public:
    Builder(const Doc& doc, TemplateLibrary& templates, const Prepared& prepared, bool isTemplate)
        : m_doc(doc), m_templates(templates), m_prepared(prepared), m_isTemplate(isTemplate) {
        // The inherited error pointer aims at this object's own m_errors, so a copied Builder
        // would still write into the one it was copied from.
        file = doc.file;
        errors = &m_errors;
        building = true;
    }

    std::vector<GameObject*> Scene() {
        const Json& objs = m_doc.root["objects"];
        const JsonPath objsPath(kRootPath, "objects");
        for (size_t i = 0; i < objs.size(); ++i) Create(objs[i], nullptr, JsonPath(objsPath, i));
        ApplyFields();
        // Activation, root by root: Awake and OnEnable depth-first in hierarchy order.
        for (size_t i = 0; i < m_roots.size(); ++i)
            if (m_rootActive[i]) m_roots[i]->SetActive(true);
        // Errors from the field pass do not undo the build: they are logged and the roots are
        // returned all the same.
        ReportErrors();
        return m_roots;
    }

    // The callback runs between the two passes, so TemplateLibrary::Load can publish the root
    // before any field is read. A field that names the template being built then resolves to this
    // root instead of null.
    GameObject* Template(const std::function<void(GameObject*)>& onCreated) {
        GameObject* root = Create(m_doc.root, nullptr, kRootPath);
        onCreated(root);
        ApplyFields();
        ReportErrors();
        return root;
    }

    // The prefix picks the starting object and the rest is a path down from it: "#door/hinge"
    // takes the object with id door, then its descendant hinge. Ids from inside an instanced
    // template are not in m_ids, so those objects are reached by path from the instance. On
    // failure an error is recorded and *out is left untouched.
    bool ResolveRef(const std::string& ref, RefKind kind, const char* componentType,
                    bool (*accepts)(Object*), const JsonPath& path, Object** out) override {
        RefPath rp;
        GameObject* g = nullptr;
        if (ParseRef(ref, rp)) {
            if (rp.kind == '#') {
                if (auto it = m_ids.find(rp.head); it != m_ids.end()) g = it->second;
            } else if (rp.kind == '/') {
                // Roots are in file order, so the earlier one wins when two share a name.
                for (GameObject* r : m_roots)
                    if (r->name == rp.head) {
                        g = r;
                        break;
                    }
            } else {
                g = FindPersistent(rp.head);
            }
            if (g && !rp.rest.empty()) {
                Transform* t = g->transform()->Find(rp.rest);
                g = t ? t->gameObject() : nullptr;
            }
        }
        if (!g) {
            Error(path, "dangling reference \"" + ref + "\"");
            return false;
        }
        switch (kind) {
            case RefKind::GameObject:
                *out = g;
                return true;
            case RefKind::Transform:
                *out = g->transform();
                return true;
            case RefKind::Component:
                for (auto& c : g->components()) {
                    // A registered type matches if it is componentType or derives from it; a type
                    // the registry does not know has to match by exact name. The first component
                    // that passes this and the accepts test is taken.
                    if (componentType) {
                        const TypeInfo* t = TypeRegistry::Find(c->GetTypeName());
                        if (!(t ? t->IsA(componentType)
                                : componentType == std::string(c->GetTypeName())))
                            continue;
                    }
                    if (accepts && !accepts(c.get())) continue;
                    // With neither a type name nor a predicate there is nothing to match on, so
                    // the reference ends in the error below instead of picking an arbitrary
                    // component.
                    if (!componentType && !accepts) continue;
                    *out = c.get();
                    return true;
                }
                Error(path, "\"" + ref + "\" has no component " +
                                (componentType ? componentType : "of the field's type"));
                return false;
        }
        return false;
    }

    bool ResolveTemplate(const std::string& name, const JsonPath& path, GameObject** out) override {
        // Lets templates refer to each other. If A has a field naming B and B one naming A, B is
        // built while A is still being prepared; B's field gets null here and counts as resolved,
        // where a plain failure would report an error.
        if (m_templates.IsLoading(name)) {
            *out = m_templates.Loaded(name);  // null until its root exists: resolved on first use
            return true;
        }
        std::vector<std::string> errs;
        *out = m_templates.Load(name, errs);
        for (auto& e : errs) Error(path, e);
        return *out != nullptr;
    }

    bool ResolveAsset(const std::string& kind, const std::string& name, const JsonPath& path,
                      std::shared_ptr<void>* out) override {
        // Nothing is loaded at this point: Prepare has fetched the assets the document lists, and
        // a miss means the field asks for one outside that list.
        auto it = m_prepared.assets.find(AssetKey(kind, name));
        if (it == m_prepared.assets.end()) {
            Error(path, kind + " '" + name + "' was not prepared");
            return false;
        }
        *out = it->second;
        return true;
    }

private:
    // What the field pass needs to come back to an object. The JSON pointer reaches into the
    // document. The path is kept as text because a JsonPath links to its parents by pointer, and
    // those are locals of Create that are gone by then.
    struct Node {
        const Json* json;
        GameObject* go;
        bool instance;
        std::vector<Component*> components;
        std::string path;
    };

    // Makes one object and, for a plain one, its children, recursively. An instance takes its
    // hierarchy from the template, so its "components" and "children" entries are left for
    // Overrides. Fields are not read here, since a reference may name an object further down the
    // file.
    GameObject* Create(const Json& o, Transform* parent, const JsonPath& path) {
        World& world = World::Current();
        GameObject* go = nullptr;
        bool active = true;
        if (auto t = o.find("template"); t != o.end()) {
            std::vector<std::string> errs;
            GameObject* tpl = m_templates.Load(t->get<std::string>(), errs);
            for (auto& e : errs) Error(path, e);
            if (!tpl) {
                tpl = world.CreateObject(t->get<std::string>(), true);  // keeps passes aligned
                Destroy(tpl);
            }
            // The template is shared by all its instances, so its flag is put back after the copy.
            // The saved value is also the default for the instance: a template that is inactive
            // gives inactive instances unless the file sets "active".
            const bool was = tpl->activeSelf();
            // The copy starts inactive so that nothing wakes before its overrides are in.
            tpl->SetActive(false);
            go = parent ? world.Instantiate(*tpl, parent, false) : world.Instantiate(*tpl);
            tpl->SetActive(was);
            go->name = o.value("name", tpl->name);
            active = o.value("active", was);
            m_nodes.push_back({&o, go, true, {}, path.str()});
        } else {
            go = m_isTemplate ? world.CreateObject(o.value("name", "GameObject"), true)
                              : GameObject::Create(o.value("name", "GameObject"));
            active = o.value("active", true);
            // An inactive root holds back everything beneath it, so components can be attached and
            // children can set their own flags without waking. Scene switches the root on after
            // the field pass.
            if (!parent && !m_isTemplate) go->SetActive(false);
            if (parent) go->transform()->SetParent(parent, false);
            m_nodes.push_back({&o, go, false, {}, path.str()});
            const size_t node = m_nodes.size() - 1;
            if (auto comps = o.find("components"); comps != o.end())
                for (const Json& c : *comps) {
                    const TypeInfo* info = TypeRegistry::Find(c["type"].get<std::string>());
                    std::unique_ptr<Component> comp = info ? info->Create() : nullptr;
                    if (!comp) {
                        // The null holds the place of a component that could not be created.
                        // ApplyFields pairs this vector with the JSON list by index, so if entry 1
                        // of 3 were dropped, entry 2 would be read into the wrong component.
                        m_nodes[node].components.push_back(nullptr);
                        continue;
                    }
                    // Set before attaching, so a disabled behaviour is never on its object in the
                    // enabled state. Components that are not Behaviours ignore the key.
                    if (auto e = c.find("enabled"); e != c.end())
                        if (auto* b = dynamic_cast<Behaviour*>(comp.get()))
                            b->SetEnabled(e->get<bool>());
                    m_nodes[node].components.push_back(go->AttachComponent(std::move(comp)));
                }
            const JsonPath childrenPath(path, "children");
            if (auto ch = o.find("children"); ch != o.end())
                for (size_t i = 0; i < ch->size(); ++i)
                    Create((*ch)[i], go->transform(), JsonPath(childrenPath, i));
        }
        // Applies to instances too, where the id stands for the root of the copy. A repeated id
        // would overwrite the earlier entry.
        if (auto id = o.find("id"); id != o.end()) m_ids[id->get<std::string>()] = go;
        ApplyPlain(o, go, path);
        if (!parent) {
            m_roots.push_back(go);
            // Stays parallel to m_roots: both grow together here, and Scene reads them by the same
            // index.
            m_rootActive.push_back(active);
            if (m_isTemplate) go->SetActive(active);
        } else {
            go->SetActive(active);
        }
        return go;
    }

    // tag, layer, transform: values that need no other object.
    void ApplyPlain(const Json& o, GameObject* go, const JsonPath& path) {
        if (auto n = o.find("tag"); n != o.end()) go->tag = n->get<std::string>();
        if (auto n = o.find("layer"); n != o.end()) go->layer = n->get<int>();
        if (auto n = o.find("transform"); n != o.end())
            ReadTransform(*n, go->transform(), *this, JsonPath(path, "transform"));
    }

    // Runs over m_nodes in creation order, parents before children. By now every object of the
    // document exists, so object 0 can refer to object 5.
    void ApplyFields() {
        for (Node& n : m_nodes) {
            if (n.instance) {
                Overrides(*n.json, n.go, n.path);
                continue;
            }
            auto comps = n.json->find("components");
            if (comps == n.json->end()) continue;
            for (size_t i = 0; i < n.components.size(); ++i) {
                Component* c = n.components[i];
                if (!c) continue;
                const TypeInfo* info = TypeRegistry::Find(c->GetTypeName());
                // Each level is a named local because a JsonPath points to its parent, which has
                // to live as long as the path built on it.
                const JsonPath base(n.path), compsPath(base, "components");
                ReadFields((*comps)[i], *info, c, *this, JsonPath(compsPath, i),
                           {"type", "enabled"});
            }
        }
    }

    // An instance keys its components by type name and its children by path, unlike the lists of a
    // plain object. Each child entry may carry the same two keys, hence the recursion. Names the
    // copy does not have are skipped. The tag, layer, transform and active flag of the instance
    // root itself were applied in Create.
    void Overrides(const Json& o, GameObject* go, const JsonPath& path) {
        if (auto comps = o.find("components"); comps != o.end())
            for (auto it = comps->begin(); it != comps->end(); ++it) {
                Component* c = go->GetComponentByTypeName(it.key());
                const TypeInfo* info = TypeRegistry::Find(it.key());
                if (!c || !info) continue;
                if (auto e = it->find("enabled"); e != it->end())
                    if (auto* b = dynamic_cast<Behaviour*>(c)) b->SetEnabled(e->get<bool>());
                const JsonPath compsPath(path, "components");
                ReadFields(*it, *info, c, *this, JsonPath(compsPath, it.key()), {"enabled"});
            }
        if (auto ch = o.find("children"); ch != o.end())
            for (auto it = ch->begin(); it != ch->end(); ++it) {
                Transform* t = go->transform()->Find(it.key());
                if (!t) continue;
                const JsonPath childrenPath(path, "children");
                const JsonPath cp(childrenPath, it.key());
                ApplyPlain(*it, t->gameObject(), cp);
                if (auto a = it->find("active"); a != it->end())
                    t->gameObject()->SetActive(a->get<bool>());
                Overrides(*it, t->gameObject(), cp);
            }
    }

    void ReportErrors() {
        // Validation should have caught these; they mean a reference target vanished meanwhile.
        for (auto& e : m_errors) Log::Error(e);
    }

    const Doc& m_doc;
    TemplateLibrary& m_templates;
    const Prepared& m_prepared;
    bool m_isTemplate;
    std::vector<std::string> m_errors;
    std::vector<Node> m_nodes;
    std::unordered_map<std::string, GameObject*> m_ids;
    std::vector<GameObject*> m_roots;
    std::vector<bool> m_rootActive;
};

}  // namespace

// These accessors serve code that handles a Doc without including its definition, such as
// SceneManager and SceneCheck.
const std::vector<std::string>& DocErrors(const Doc& doc) {
    return doc.errors;
}
const std::string& DocFile(const Doc& doc) {
    return doc.file;
}
const std::string& DocName(const Doc& doc) {
    return doc.name;
}

// Does all the loading that can fail before any object of the document is made, so a caller can
// give up with nothing to undo. It carries on after a failure to collect every problem, and
// compares error counts so that entries already in the list do not make it fail.
bool Prepare(const Doc& doc, TemplateLibrary& templates, Prepared& out,
             std::vector<std::string>& errors) {
    const size_t before = errors.size();
    // An instance needs a root to copy, so a template still being prepared fails here: Load
    // returns null for it. The loop below accepts that case, since a mere reference can be filled
    // in later.
    for (const std::string& name : doc.instanceTemplates)
        if (!templates.Load(name, errors))
            errors.push_back(doc.file + ": template '" + name + "' cannot be loaded");
    for (const std::string& name : doc.templateRefs)
        if (!templates.IsLoading(name) && !templates.Load(name, errors))
            errors.push_back(doc.file + ": template '" + name + "' cannot be loaded");
    for (const DeferredRef& r : doc.persistentRefs) {
        RefPath rp;
        ParseRef(r.ref, rp);
        GameObject* g = FindPersistent(rp.head);
        // The path is walked only to see whether it leads anywhere; g then serves as a found or
        // not found flag.
        if (g && !rp.rest.empty()) g = g->transform()->Find(rp.rest) ? g : nullptr;
        if (!g)
            errors.push_back(r.where + ": dangling reference \"" + r.ref +
                             "\": no persistent object there");
    }
    for (const AssetUse& a : doc.assets) {
        const std::string key = AssetKey(a.kind, a.name);
        // Each asset is loaded once per document. A failed one is not stored, so every further use
        // tries again and reports its own place in the file.
        if (out.assets.count(key)) continue;
        std::string error;
        std::shared_ptr<void> asset = AssetRegistry::Load(a.kind, a.name, error);
        if (!asset)
            errors.push_back(a.where + ": " + error);
        else
            out.assets[key] = std::move(asset);
    }
    return errors.size() == before;
}

// Expects that Prepare succeeded for this same document and filled the Prepared passed in. The
// caller sets the world's active scene handle beforehand.
std::vector<GameObject*> BuildScene(const Doc& doc, TemplateLibrary& templates,
                                    const Prepared& prepared) {
    Builder b(doc, templates, prepared, false);
    return b.Scene();
}

}  // namespace tf::scene_detail

namespace tf {

// Never starts a build. Null can mean unknown, destroyed, or in progress with no root yet;
// IsLoading tells the last case apart.
GameObject* TemplateLibrary::Loaded(const std::string& name) const {
    if (auto it = m_loading.find(name); it != m_loading.end()) return it->second.get();
    if (auto it = m_cache.find(name); it != m_cache.end()) return it->second.get();
    return nullptr;
}

// Returns the one shared object for a name, building it on first use. Prepare and the Builder call
// back into this method for nested templates, so it has to cope with being entered again. Failures
// are not cached, and a later call tries again. Null for a template in progress comes without an
// entry in errors.
GameObject* TemplateLibrary::Load(const std::string& name, std::vector<std::string>& errors) {
    if (auto it = m_cache.find(name); it != m_cache.end()) {
        if (GameObject* g = it->second.get()) return g;
        m_cache.erase(it);  // destroyed by someone: build it again
    }
    if (auto it = m_loading.find(name); it != m_loading.end()) return it->second.get();
    auto doc = m_store->Template(name);
    if (!doc->ok()) {
        errors.insert(errors.end(), doc->errors.begin(), doc->errors.end());
        return nullptr;
    }
    // The empty entry marks the name as in progress before Prepare can recurse, so a circle of
    // templates ends at the lookup above instead of recursing without end. Each way out from here
    // erases it.
    m_loading[name] = Ref<GameObject>();
    scene_detail::Prepared prepared;
    if (!scene_detail::Prepare(*doc, *this, prepared, errors)) {
        m_loading.erase(name);
        return nullptr;
    }
    scene_detail::Builder b(*doc, *this, prepared, true);
    GameObject* root = b.Template([&](GameObject* r) { m_loading[name] = r; });
    m_loading.erase(name);
    // Template roots have to survive scene switches, since the cache hands out the same object to
    // later scenes.
    World::Current().DontDestroyOnLoad(root);
    m_cache[name] = root;
    return root;
}

}  // namespace tf
