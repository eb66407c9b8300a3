#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/RegularFile.h"

namespace tf {
namespace {

std::mutex g_pathMutex;
std::string g_path;
bool g_pathSet = false;

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string DataFolder::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/triform";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/triform";
    return {};
}

void DataFolder::SetPath(std::string dir) {
    std::lock_guard lock(g_pathMutex);
    g_path = std::move(dir);
    g_pathSet = !g_path.empty();
}

std::string DataFolder::Path() {
    {
        std::lock_guard lock(g_pathMutex);
        if (g_pathSet) return g_path;
    }
    return DefaultPath();
}

bool DataFolder::EnsureDirectory(const std::string& dir, std::string* error) {
    if (dir.empty()) {
        SetError(error, "no data folder given");
        return false;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        SetError(error, "'" + dir + "' exists and is not a folder");
        return false;
    }
    std::string parent = ParentOf(dir);
    if (parent != dir && parent != "." && parent != "/" && !EnsureDirectory(parent, error))
        return false;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        SetError(error, ErrnoText("cannot create folder", dir));
        return false;
    }
    return true;
}

bool DataFolder::IsSafeName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::optional<std::string> DataFolder::SafeJoin(const std::string& dir, std::string_view name) {
    if (dir.empty() || !IsSafeName(name)) return std::nullopt;
    std::string out = dir;
    if (out.back() != '/') out += '/';
    out.append(name);
    return out;
}

bool DataFolder::SyncDirectory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool DataFolder::AtomicWriteFile(const std::string& path, std::string_view data,
                                 std::string* error) {
    static std::atomic<unsigned> counter{0};
    std::string tmp =
        path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot create", tmp));
        return false;
    }
    auto fail = [&](const std::string& what) {
        SetError(error, ErrnoText(what, tmp));
        close(fd);
        unlink(tmp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        done += size_t(n);
    }
    if (fsync(fd) != 0) return fail("cannot flush");
    if (close(fd) != 0) {
        SetError(error, ErrnoText("cannot close", tmp));
        unlink(tmp.c_str());
        return false;
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        SetError(error, ErrnoText("cannot replace", path));
        unlink(tmp.c_str());
        return false;
    }
    if (!SyncDirectory(ParentOf(path))) {
        SetError(error, ErrnoText("cannot flush folder of", path));
        return false;
    }
    return true;
}

bool DataFolder::ReadFile(const std::string& path, std::string& out, std::string* error,
                          size_t maxBytes) {
    std::string why;
    switch (ReadRegularFile(path, maxBytes, out, &why)) {
        case FileReadStatus::Ok:
            return true;
        case FileReadStatus::NotFound:
        case FileReadStatus::Unreadable:
            SetError(error, "cannot read '" + path + "': " + why);
            return false;
        case FileReadStatus::NotRegular:
        case FileReadStatus::TooLarge:
            SetError(error, "'" + path + "' is " + why);
            return false;
    }
    return false;
}

bool DataFolder::FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace tf
