// Indexed meshes in a small text format, one record per line:
//   tfmesh 1                 first line, format version
//   v x y z                  position
//   n x y z                  normal (none, or one per position)
//   t u v                    texture coordinate (none, or one per position)
//   c r g b a                vertex colour 0..1 (none, or one per position)
//   f a b c                  triangle, 0-based position indices, clockwise seen from outside
//   # ...                    comment
// A mesh without normals is flat-shaded on load.
#pragma once

#include <optional>
#include <string>

#include "engine/render/Mesh.h"

namespace tf {

class MeshFile {
public:
    // `origin` names the text in error messages ("file:line: what").
    static MeshPtr Parse(const std::string& text, const std::string& origin, std::string* error);
    static MeshPtr Load(const std::string& path, std::string* error);
    static std::string Format(const Mesh& mesh);
    static bool Save(const Mesh& mesh, const std::string& path, std::string* error);

    static constexpr size_t kMaxVertices = 1u << 20;
};

}  // namespace tf
