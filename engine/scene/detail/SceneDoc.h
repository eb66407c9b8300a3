// Internal to the scene module: a parsed scene or template file and the shared value reader.
// Includes nlohmann/json, so only the scene module's reader, validator, builder and writer
// include it; public headers forward-declare Doc.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/TypeInfo.h"

namespace tf::scene_detail {

using Json = nlohmann::json;

// The outline of an object as far as validation needs it: names, component types, children.
struct Shape {
    std::string name;
    std::vector<std::string> components;
    std::vector<std::unique_ptr<Shape>> children;

    std::unique_ptr<Shape> Clone() const;
    // Has a component of type `typeName` or of a type derived from it.
    bool HasComponentOf(const std::string& typeName) const;
};

struct DeferredRef {  // a reference that only the main thread can check (persistent objects)
    std::string ref;
    std::string where;  // "file: /json/path"
};

struct AssetUse {
    std::string kind;
    std::string name;
    std::string where;
};

// Plain data: made on any thread, read-only afterwards.
struct Doc {
    std::string name;  // scene or template name
    std::string file;  // display path
    bool isTemplate = false;
    Json root;
    std::vector<std::string> errors;
    std::vector<std::string> instanceTemplates;  // templates instantiated by this file
    std::vector<std::string> templateRefs;       // templates named by fields
    std::vector<DeferredRef> persistentRefs;
    std::vector<AssetUse> assets;
    std::unique_ptr<Shape> rootShape;  // templates only

    bool ok() const { return errors.empty(); }
};

// A JSON pointer built lazily: each level is a node on the stack pointing at its parent, and
// the text is only made when an error needs it.
class JsonPath {
public:
    JsonPath() = default;
    JsonPath(const std::string& prefix) : m_prefix(&prefix) {}  // NOLINT: implicit on purpose
    JsonPath(const JsonPath& parent, const std::string& key) : m_parent(&parent), m_key(&key) {}
    JsonPath(const JsonPath& parent, const char* key) : m_parent(&parent), m_ckey(key) {}
    JsonPath(const JsonPath& parent, size_t index)
        : m_parent(&parent), m_index(index), m_isIndex(true) {}
    // A path keeps pointers to its parent and key: both must outlive it.
    JsonPath(JsonPath&&, const std::string&) = delete;
    JsonPath(JsonPath&&, const char*) = delete;
    JsonPath(JsonPath&&, size_t) = delete;
    JsonPath(const JsonPath&, std::string&&) = delete;
    JsonPath(std::string&&) = delete;
    std::string str() const;

private:
    const JsonPath* m_parent = nullptr;
    const std::string* m_prefix = nullptr;
    const std::string* m_key = nullptr;
    const char* m_ckey = nullptr;
    size_t m_index = 0;
    bool m_isIndex = false;
};

inline const JsonPath kRootPath;
// A short rendering of a value for messages.
std::string Describe(const Json& v);
const char* JsonKindName(const Json& v);

// A parsed reference: '#' id, '/' root path or '@' persistent object, then a path of names.
struct RefPath {
    char kind = 0;
    std::string head;
    std::string rest;  // "a/b" below the head, may be empty
};
bool ParseRef(const std::string& text, RefPath& out);

// Resolution of the things a value can name. The validator answers from shapes (dst-less
// reads); the builder from live objects.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    std::string file;
    std::vector<std::string>* errors = nullptr;
    bool building = false;  // values are written to their fields

    void Error(const JsonPath& path, const std::string& message) {
        if (!errors) return;
        std::string p = path.str();
        errors->push_back(file + ": " + (p.empty() ? "/" : p) + ": " + message);
    }

    // Resolves `ref` to the object, transform or component it names. Reports its own errors.
    virtual bool ResolveRef(const std::string& ref, RefKind kind, const char* componentType,
                            bool (*accepts)(Object*), const JsonPath& path, Object** out) = 0;
    virtual bool ResolveTemplate(const std::string& name, const JsonPath& path,
                                 GameObject** out) = 0;
    virtual bool ResolveAsset(const std::string& kind, const std::string& name,
                              const JsonPath& path, std::shared_ptr<void>* out) = 0;
};

constexpr int kMaxValueDepth = 32;
constexpr int kMaxObjectDepth = 64;

// Reads `v` as a value of type `t`; writes it to `dst` unless dst is null. False on error.
bool ReadValue(const Json& v, const FieldType& t, void* dst, ReadContext& ctx, const JsonPath& path,
               int depth = 0);
// Reads the keys of `obj` as fields of `type` (except those in `skip`).
bool ReadFields(const Json& obj, const TypeInfo& type, void* owner, ReadContext& ctx,
                const JsonPath& path, std::initializer_list<const char*> skip, int depth = 0);
// Reads {"position", "rotation", "scale"}; writes the local pose to `dst` unless null.
bool ReadTransform(const Json& v, Transform* dst, ReadContext& ctx, const JsonPath& path);

}  // namespace tf::scene_detail
