// Where scene, template and build-list files come from: a content directory on disk, or files
// held in memory (tests, fuzzing). Reads are const and safe from any thread. A directory serves
// regular files only: a FIFO or a device in its place is refused, never waited on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tf {

class ContentSource {
public:
    virtual ~ContentSource() = default;
    // Reads `relPath` ("scenes/Demo.json"); false with `error` set if it cannot.
    virtual bool Read(const std::string& relPath, std::string& out, std::string& error) const = 0;
    virtual bool Exists(const std::string& relPath) const = 0;
    // Base names (without `extension`) of the files directly in `folder`, sorted.
    virtual std::vector<std::string> List(const std::string& folder,
                                          const std::string& extension) const = 0;
    // How messages name the file: "content/scenes/Demo.json".
    virtual std::string DisplayPath(const std::string& relPath) const = 0;

    // Files larger than their kind's cap are refused rather than read: scene, template and
    // other JSON files 16 MiB, fonts 32 MiB, pictures, sounds and meshes 64 MiB.
    static constexpr size_t kMaxTextBytes = 16u << 20;
    static constexpr size_t kMaxFontBytes = 32u << 20;
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static size_t MaxBytesFor(const std::string& relPath);
};

std::shared_ptr<ContentSource> DirectoryContent(std::string root);
std::shared_ptr<ContentSource> MemoryContent(std::map<std::string, std::string> files,
                                             std::string displayRoot = "memory");

}  // namespace tf
