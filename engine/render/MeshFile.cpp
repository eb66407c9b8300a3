/*
 * Converts meshes to and from line-based text. Parse handles one record per line and stops at the
 * first bad one with a null result and a message; checks that span several arrays wait until the
 * text has been read. Load passes a whole file to Parse and names the result, and Save writes what
 * Format produces.
 */
#include "engine/render/MeshFile.h"

#include <fstream>
#include <sstream>

namespace tf {
namespace {

// Returns false so that a bool function can report and return in one expression; callers may pass
// a null error.
bool Fail(std::string* error, const std::string& msg) {
    if (error) *error = msg;
    return false;
}

}  // namespace

MeshPtr MeshFile::Parse(const std::string& text, const std::string& origin, std::string* error) {
    auto mesh = std::make_shared<Mesh>();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = false;
    // Captures by reference, so a message carries the line number current when it is built.
    auto where = [&] { return origin + ":" + std::to_string(lineNo) + ": "; };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        // Blank lines and comments are skipped before the header check, so they may precede the
        // header.
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (!header) {
            int version = 0;
            if (tag != "tfmesh" || !(ls >> version)) {
                Fail(error, where() + "expected 'tfmesh 1' header");
                return nullptr;
            }
            if (version != 1) {
                Fail(error, where() + "unsupported mesh format version " + std::to_string(version));
                return nullptr;
            }
            header = true;
            continue;
        }
        auto readFloats = [&](float* out, int n) {
            for (int i = 0; i < n; ++i)
                if (!(ls >> out[i])) return false;
            std::string extra;
            // Anything left on the line is an error too: 'v 1 2 3 4' is refused.
            return !(ls >> extra);
        };
        float f[4];
        if (tag == "v" || tag == "n") {
            if (!readFloats(f, 3)) {
                Fail(error, where() + "'" + tag + "' needs three numbers");
                return nullptr;
            }
            auto& dst = tag == "v" ? mesh->positions : mesh->normals;
            // Positions and normals are limited separately, each to 1048576 entries.
            if (dst.size() >= kMaxVertices) {
                Fail(error,
                     where() + "too many vertices (limit " + std::to_string(kMaxVertices) + ")");
                return nullptr;
            }
            dst.emplace_back(f[0], f[1], f[2]);
        } else if (tag == "t") {
            if (!readFloats(f, 2)) {
                Fail(error, where() + "'t' needs two numbers");
                return nullptr;
            }
            mesh->uvs.emplace_back(f[0], f[1]);
        } else if (tag == "c") {
            if (!readFloats(f, 4)) {
                Fail(error, where() + "'c' needs four numbers");
                return nullptr;
            }
            mesh->colors.push_back({f[0], f[1], f[2], f[3]});
        } else if (tag == "f") {
            long idx[3];
            // Only the sign is checked here. Faces may come before the vertices they use, so the
            // upper range is left to Validate.
            for (long& v : idx)
                if (!(ls >> v) || v < 0) {
                    Fail(error, where() + "'f' needs three indices >= 0");
                    return nullptr;
                }
            if (mesh->indices.size() >= kMaxVertices * 3) {
                Fail(error, where() + "too many triangles");
                return nullptr;
            }
            for (long v : idx) mesh->indices.push_back(uint32_t(v));
        } else {
            Fail(error, where() + "unknown record '" + tag + "'");
            return nullptr;
        }
    }
    // Text with nothing but blanks and comments ends up here.
    if (!header) {
        Fail(error, origin + ": empty mesh file (no 'tfmesh 1' header)");
        return nullptr;
    }
    // Must run before flat shading, which looks up positions by index without checking them.
    if (std::string why = mesh->Validate(); !why.empty()) {
        Fail(error, origin + ": " + why);
        return nullptr;
    }
    if (mesh->normals.empty()) mesh->MakeFlatShaded();
    // The records went straight into the arrays, so a mesh that brought its own normals has no
    // bounds until this call.
    mesh->MarkChanged();
    return mesh;
}

MeshPtr MeshFile::Load(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        Fail(error, path + ": cannot open mesh file");
        return nullptr;
    }
    std::ostringstream s;
    s << f.rdbuf();
    MeshPtr m = Parse(s.str(), path, error);
    if (m) {
        // The name keeps its extension: 'props/rock.txt' gives 'rock.txt', and a path without a
        // slash is used whole.
        auto slash = path.find_last_of('/');
        m->name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    return m;
}

std::string MeshFile::Format(const Mesh& m) {
    std::ostringstream o;
    o << "tfmesh 1\n";
    // Written as a comment, so Parse skips it and the name does not survive a round trip through
    // text.
    if (!m.name.empty()) o << "# " << m.name << "\n";
    // The stream's default precision is six significant digits, so 0.123456789 is written as
    // 0.123457 and reloads slightly changed.
    for (auto& p : m.positions) o << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    for (auto& n : m.normals) o << "n " << n.x << ' ' << n.y << ' ' << n.z << '\n';
    for (auto& t : m.uvs) o << "t " << t.x << ' ' << t.y << '\n';
    for (auto& c : m.colors) o << "c " << c.r << ' ' << c.g << ' ' << c.b << ' ' << c.a << '\n';
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        o << "f " << m.indices[i] << ' ' << m.indices[i + 1] << ' ' << m.indices[i + 2] << '\n';
    return o.str();
}

bool MeshFile::Save(const Mesh& mesh, const std::string& path, std::string* error) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return Fail(error, path + ": cannot write mesh file");
    f << Format(mesh);
    return f.good() || Fail(error, path + ": write failed");
}

}  // namespace tf
