/*
 * Serves content files by relative path from a folder on disk or from a map in memory, behind the
 * same interface. Both sources apply the size cap that MaxBytesFor picks from the file extension,
 * and both word their errors with DisplayPath. Failures come back as false or an empty list with
 * no exception for a missing file or folder. Neither source changes after construction, so the
 * const methods need no lock.
 */
#include "engine/scene/ContentSource.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/RegularFile.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

class DirectorySource final : public ContentSource {
public:
    // Trailing slashes are cut so that DisplayPath joins with exactly one: "content//" becomes
    // "content". A lone "/" is kept, since it names the root folder.
    explicit DirectorySource(std::string root) : m_root(std::move(root)) {
        while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
    }

    bool Read(const std::string& rel, std::string& out, std::string& error) const override {
        std::string why;
        // The cap goes to the reader itself, and `why` brings back its reason for the messages
        // below.
        switch (ReadRegularFile((fs::path(m_root) / rel).string(), MaxBytesFor(rel), out, &why)) {
            case FileReadStatus::Ok:
                return true;
            case FileReadStatus::NotFound:
                error = DisplayPath(rel) + ": file not found";
                return false;
            case FileReadStatus::Unreadable:
                error = DisplayPath(rel) + ": cannot read file: " + why;
                return false;
            case FileReadStatus::NotRegular:
            case FileReadStatus::TooLarge:
                error = DisplayPath(rel) + ": " + why;
                return false;
        }
        return false;
    }

    bool Exists(const std::string& rel) const override {
        std::error_code ec;
        // The error_code overload makes an unreadable path count as absent instead of throwing.
        return fs::is_regular_file(fs::path(m_root) / rel, ec);
    }

    std::vector<std::string> List(const std::string& folder,
                                  const std::string& ext) const override {
        std::vector<std::string> out;
        std::error_code ec;
        // A folder that cannot be opened gives an empty list, and an error while stepping ends the
        // walk with the names found so far.
        for (fs::directory_iterator it(fs::path(m_root) / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string name = it->path().filename().string();
            // The name must be longer than the extension, so a file called just ".json" is
            // skipped. "Demo.json" has 9 characters and loses 5, giving "Demo".
            if (name.size() > ext.size() &&
                name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
                out.push_back(name.substr(0, name.size() - ext.size()));
        }
        // Directory iteration has no defined order; sorting makes the result repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string DisplayPath(const std::string& rel) const override { return m_root + "/" + rel; }

private:
    std::string m_root;
};

class MemorySource final : public ContentSource {
public:
    MemorySource(std::map<std::string, std::string> files, std::string root)
        : m_files(std::move(files)), m_root(std::move(root)) {}

    bool Read(const std::string& rel, std::string& out, std::string& error) const override {
        auto it = m_files.find(rel);
        if (it == m_files.end()) {
            error = DisplayPath(rel) + ": file not found";
            return false;
        }
        // Applying the same cap as on disk lets in-memory files exercise the size refusal too.
        if (it->second.size() > MaxBytesFor(rel)) {
            error =
                DisplayPath(rel) + ": larger than " + std::to_string(MaxBytesFor(rel)) + " bytes";
            return false;
        }
        out = it->second;
        return true;
    }
    bool Exists(const std::string& rel) const override { return m_files.count(rel) > 0; }
    std::vector<std::string> List(const std::string& folder,
                                  const std::string& ext) const override {
        std::vector<std::string> out;
        const std::string prefix = folder + "/";
        for (auto& [path, text] : m_files) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (path.rfind(prefix, 0) != 0) continue;
            std::string rest = path.substr(prefix.size());
            // A remaining slash means a deeper folder: for "scenes", the file "scenes/old/A.json"
            // leaves "old/A.json" and is skipped.
            if (rest.find('/') != std::string::npos || rest.size() <= ext.size()) continue;
            if (rest.compare(rest.size() - ext.size(), ext.size(), ext) == 0)
                out.push_back(rest.substr(0, rest.size() - ext.size()));
        }
        return out;
    }
    std::string DisplayPath(const std::string& rel) const override { return m_root + "/" + rel; }

private:
    std::map<std::string, std::string> m_files;
    std::string m_root;
};

}  // namespace

// The extension is compared exactly, case included; whatever is neither ".json" nor ".ttf" gets
// the 64 MiB cap.
size_t ContentSource::MaxBytesFor(const std::string& relPath) {
    const auto ext = fs::path(relPath).extension().string();
    if (ext == ".json") return kMaxTextBytes;
    if (ext == ".ttf") return kMaxFontBytes;
    return kMaxFileBytes;
}

std::shared_ptr<ContentSource> DirectoryContent(std::string root) {
    return std::make_shared<DirectorySource>(std::move(root));
}

std::shared_ptr<ContentSource> MemoryContent(std::map<std::string, std::string> files,
                                             std::string displayRoot) {
    return std::make_shared<MemorySource>(std::move(files), std::move(displayRoot));
}

}  // namespace tf
