#include "game/ads/ConfigXml.h"

#include <algorithm>
#include <utility>

namespace game {

std::shared_ptr<pugi::xml_document> ConfigXml::Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (text.size() > kMaxBytes)
        return fail("configuration too large: " + std::to_string(text.size()) + " bytes");
    auto doc = std::make_shared<pugi::xml_document>();
    // Plain elements and attributes: no DOCTYPE, processing instructions or entity expansion
    // beyond the five predefined ones.
    const unsigned options = pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;
    const pugi::xml_parse_result r =
        doc->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r)
        return fail(std::string("XML: ") + r.description() + " at offset " +
                    std::to_string(r.offset));
    if (!doc->document_element()) return fail("XML: no root element");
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
