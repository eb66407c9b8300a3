// The scene document's helpers shared by the reader, validator, builder and writer: object
// outlines, JSON pointers for messages, short descriptions of values, and reference paths.
#include "engine/scene/detail/SceneDoc.h"

#include <cstring>
#include <iterator>

namespace tf::scene_detail {

// Children are owned by pointer, so they are cloned recursively and the copy shares no node with
// the original.
std::unique_ptr<Shape> Shape::Clone() const {
    auto s = std::make_unique<Shape>();
    s->name = name;
    s->components = components;
    for (auto& c : children) s->children.push_back(c->Clone());
    return s;
}

// The exact name is tried first, which also works for a type that is not registered; the registry
// then finds components derived from typeName.
bool Shape::HasComponentOf(const std::string& typeName) const {
    for (const std::string& c : components) {
        if (c == typeName) return true;
        if (const TypeInfo* t = TypeRegistry::Find(c); t && t->IsA(typeName)) return true;
    }
    return false;
}

namespace {

// Adds one JSON pointer step. '/' separates steps and '~' starts an escape, so both are replaced:
// the key a/b~c becomes /a~1b~0c.
void AppendEscaped(std::string& out, const char* key, size_t n) {
    out += '/';
    for (size_t i = 0; i < n; ++i) {
        if (key[i] == '~')
            out += "~0";
        else if (key[i] == '/')
            out += "~1";
        else
            out += key[i];
    }
}

}  // namespace

std::string JsonPath::str() const {
    // The links run from leaf to root, so they are collected here and written out in reverse. If a
    // chain is longer than the array, the outermost steps are dropped.
    const JsonPath* chain[kMaxValueDepth * 4 + kMaxObjectDepth * 4 + 16];
    size_t n = 0;
    for (const JsonPath* p = this; p && n < std::size(chain); p = p->m_parent) chain[n++] = p;
    std::string out;
    while (n--) {
        const JsonPath* p = chain[n];
        if (p->m_prefix)
            out += *p->m_prefix;
        else if (p->m_key)
            AppendEscaped(out, p->m_key->data(), p->m_key->size());
        else if (p->m_ckey)
            AppendEscaped(out, p->m_ckey, std::strlen(p->m_ckey));
        else if (p->m_isIndex)
            out.append(1, '/').append(std::to_string(p->m_index));
    }
    return out;
}

const char* JsonKindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "int";
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::string:
            return "string";
        case Json::value_t::array:
            return "list";
        case Json::value_t::object:
            return "object";
        default:
            return "value";
    }
}

std::string Describe(const Json& v) {
    if (v.is_array()) return v.empty() ? "[]" : "a list of " + std::to_string(v.size());
    if (v.is_object()) return "an object";
    // Invalid UTF-8 is replaced, as dump would otherwise throw while a message is being put
    // together.
    std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    // 37 characters plus the dots make 40, the longest text let through uncut.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Splits "#door/hinge/pin" into kind '#', head "door" and rest "hinge/pin". The search for the
// slash starts at 1 so that a leading '/' counts as the kind. When it returns false, out may be
// partly filled.
bool ParseRef(const std::string& text, RefPath& out) {
    if (text.size() < 2 || (text[0] != '#' && text[0] != '/' && text[0] != '@')) return false;
    out.kind = text[0];
    size_t slash = text.find('/', 1);
    out.head = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    out.rest = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    if (out.head.empty()) return false;
    if (slash != std::string::npos) {
        // No empty names inside the path.
        if (out.rest.empty() || out.rest.front() == '/' || out.rest.back() == '/' ||
            out.rest.find("//") != std::string::npos)
            return false;
    }
    return true;
}

}  // namespace tf::scene_detail
