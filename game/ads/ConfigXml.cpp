#include "game/ads/ConfigXml.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace game {
namespace {

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// The offset of the first '&' outside comments, CDATA and processing instructions that is not
// one of the five predefined entities or a character reference, or npos. The parser leaves
// such a reference as written ("&x;"), so a value built from entities would be read as its
// reference text.
size_t UndeclaredReference(std::string_view text) {
    static constexpr std::string_view kSkipped[][2] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            for (const auto& [open, close] : kSkipped)
                if (StartsWith(text, i, open)) {
                    const size_t end = text.find(close, i + open.size());
                    if (end == std::string_view::npos) return std::string_view::npos;
                    i = end + close.size() - 1;
                    break;
                }
            continue;
        }
        if (text[i] != '&') continue;
        bool known = false;
        for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
            known = known || StartsWith(text, i + 1, name);
        if (!known && StartsWith(text, i + 1, "#")) {
            const bool hex = StartsWith(text, i + 2, "x");
            size_t j = i + (hex ? 3 : 2);
            const size_t first = j;
            while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                           : std::isdigit(static_cast<unsigned char>(text[j]))))
                ++j;
            known = j > first && j < text.size() && text[j] == ';';
        }
        if (!known) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::shared_ptr<pugi::xml_document> ConfigXml::Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (text.size() > kMaxBytes)
        return fail("configuration too large: " + std::to_string(text.size()) + " bytes");
    auto doc = std::make_shared<pugi::xml_document>();
    // Plain elements and attributes: processing instructions skipped, no entities beyond the
    // five predefined ones and character references. A document type declaration is kept as a
    // node only so that it can be refused: the parser would skip its entities unexpanded.
    const unsigned options =
        pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol | pugi::parse_doctype;
    const pugi::xml_parse_result r =
        doc->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r)
        return fail(std::string("XML: ") + r.description() + " at offset " +
                    std::to_string(r.offset));
    int roots = 0;
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            return fail("XML: a document type declaration is not accepted");
        roots += n.type() == pugi::node_element;
    }
    if (roots == 0) return fail("XML: no root element");
    if (roots > 1) return fail("XML: more than one root element");
    if (const size_t at = UndeclaredReference(text); at != std::string_view::npos)
        return fail("XML: reference to an undeclared entity at offset " + std::to_string(at));
    if (Depth(*doc, kMaxDepth) > kMaxDepth)
        return fail("XML: nested deeper than " + std::to_string(kMaxDepth) + " elements");
    return doc;
}

int ConfigXml::Depth(const pugi::xml_node& root, int limit) {
    int deepest = 0, depth = 0;
    pugi::xml_node n = root.first_child();
    while (n && depth >= 0) {
        if (n.type() == pugi::node_element) {
            deepest = std::max(deepest, depth + 1);
            if (deepest > limit) return deepest;
            if (n.first_child()) {
                n = n.first_child();
                ++depth;
                continue;
            }
        }
        // Next sibling, or climb until an ancestor has one.
        while (n && !n.next_sibling() && depth > 0) {
            n = n.parent();
            --depth;
        }
        if (!n) break;
        if (depth == 0 && !n.next_sibling()) break;
        n = n.next_sibling();
    }
    return deepest;
}

std::vector<std::string> ConfigXml::Split(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            out.emplace_back(list.substr(start));
            return out;
        }
        out.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace game
