// Reading the downloaded ad configuration safely: a size cap, a depth cap checked by an
// iterative walk (no recursion on attacker-chosen nesting), documents with a DTD, references to
// undeclared entities or more than one root refused (nothing is expanded or fetched), and
// comma lists split exactly as written.
#pragma once

#include <cstddef>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct ConfigXml {
    static constexpr size_t kMaxBytes = size_t(256) << 10;
    static constexpr int kMaxDepth = 32;

    // Parses `text`; null with `error` set when it is too large, not well-formed, carries a
    // DTD or an undeclared entity, or is too deep.
    static std::shared_ptr<pugi::xml_document> Parse(std::string_view text, std::string* error);
    // The deepest element nesting below `root` (root's own children are depth 1), walked
    // without recursion; stops counting once past `limit`.
    static int Depth(const pugi::xml_node& root, int limit);
    // Splits at every comma and nothing else: no trimming; "" gives one empty name.
    static std::vector<std::string> Split(std::string_view list);
};

}  // namespace game
