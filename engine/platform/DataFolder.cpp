/*
 * Finds the data folder, creates it, and reads, replaces and sets aside files in it, on top of
 * POSIX calls and the engine's own file helpers. The folder is either the one set for the process
 * or the default worked out from the environment at each request. Failures come back as false or
 * an empty optional, with a message when the caller passed a string for it. Cleaning up
 * temporaries relies on the process id in their names, so it belongs before the first write.
 */
#include "engine/platform/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "engine/core/FileWrite.h"
#include "engine/core/RegularFile.h"

namespace tf {
namespace {

// Guards g_path and g_pathSet together, since SetPath and Path may run on different threads.
std::mutex g_pathMutex;
std::string g_path;
bool g_pathSet = false;

// Reads errno, so it has to follow the failed call before anything else can change it.
std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". A trailing slash counts as a separator, so
// "a/b/" gives "a/b".
std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// What WriteFileAtomically names its temporaries: <path>.tmp-<process id>-<n>.
constexpr std::string_view kTemporaryMark = ".tmp-";

// The whole text must be a number: "12x" stops early, "-3" parses but is negative, and a value too
// large for long sets ec.
bool ParseNumber(std::string_view text, long& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && out >= 0;
}

// The process id in a name TemporaryName made ("player.dat.tmp-123-4"), or nothing.
std::optional<long> TemporaryOwner(std::string_view name) {
    // The last mark counts, as the file's own name may contain one too. In "player.dat.tmp-123-4"
    // it is at 10, the rest is "123-4" and the dash at 3 splits it into process 123 and number 4.
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const size_t dash = rest.find('-');
    long pid = 0, n = 0;
    // Process id 0 is refused because kill would take it as the caller's whole process group.
    if (dash == std::string_view::npos || !ParseNumber(rest.substr(0, dash), pid) ||
        !ParseNumber(rest.substr(dash + 1), n) || pid == 0)
        return std::nullopt;
    return pid;
}

bool ProcessIsGone(long pid) {
    // Signal 0 delivers nothing and only checks that the process exists. A failure with EPERM
    // means it exists under another user, so only ESRCH counts as gone.
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

std::string DataFolder::WhyNotADataFolder(const std::string& dir) {
    if (dir.empty()) return "the data folder is empty";
    if (dir[0] == '-')
        return "'" + dir + "' looks like a flag, not a folder (write ./" + dir +
               " for a folder of that name)";
    // Catches spellings such as "/tmp/.." without touching the disk; the device and inode
    // comparison below also catches a symbolic link to the root.
    const bool rootByName = std::filesystem::path(dir).lexically_normal() == "/";
    struct stat given {};
    struct stat root {};
    const bool rootByIdentity = stat(dir.c_str(), &given) == 0 && stat("/", &root) == 0 &&
                                given.st_dev == root.st_dev && given.st_ino == root.st_ino;
    if (rootByName || rootByIdentity)
        return "'" + dir + "' is the file-system root; give a folder of its own";
    return {};
}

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
    // Setting an empty path goes back to the default.
    g_pathSet = !g_path.empty();
}

std::string DataFolder::Path() {
    {
        // The lock covers only the copy of the set path; DefaultPath reads no shared state of this
        // file.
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
    // Parents come first: with only "/a" present, "/a/b/c" recurses to "/a/b", makes that, then
    // makes "c". The recursion ends at an existing folder, at "." or at "/".
    std::string parent = ParentOf(dir);
    if (parent != dir && parent != "." && parent != "/" && !EnsureDirectory(parent, error))
        return false;
    // EEXIST is accepted because another process may create the folder after the stat above, and
    // because for "a/b/" the recursion has just made "a/b".
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        SetError(error, ErrnoText("cannot create folder", dir));
        return false;
    }
    return true;
}

bool DataFolder::IsSafeName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    // Refuses two dots anywhere, so "a..b" is turned down as well.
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
    // A rename changes the folder's entries, not the file's data, so the folder itself needs an
    // fsync for the new name to survive a power loss.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool DataFolder::AtomicWriteFile(const std::string& path, std::string_view data,
                                 std::string* error) {
    return WriteFileAtomically(path, data, error);
}

bool DataFolder::ReadFile(const std::string& path, std::string& out, std::string* error,
                          size_t maxBytes) {
    std::string why;
    // The two groups differ only in wording: `why` is a cause after a colon in the first and
    // completes the sentence "... is" in the second.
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

namespace {

// `path`.corrupt-YYYYMMDD-HHMMSS, with -2, -3... when taken.
std::string AsideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + Timestamp();
    std::string target = base;
    // The first name has no number; if it is taken, "-2" is tried, then "-3", until one is free.
    for (int n = 2; DataFolder::FileExists(target); ++n) target = base + "-" + std::to_string(n);
    return target;
}

}  // namespace

bool DataFolder::CopyAside(const std::string& path, std::string* aside, std::string* error) {
    std::string bytes;
    // Allows up to 1 GiB, well above ReadFile's default of 64 MiB, so that a large file can still
    // be copied.
    if (!ReadFile(path, bytes, error, size_t(1) << 30)) return false;
    const std::string target = AsideName(path);
    if (!AtomicWriteFile(target, bytes, error)) return false;
    // Set only once the copy is written, so a failed call leaves the caller's string alone.
    if (aside) *aside = target;
    return true;
}

bool DataFolder::KeepAside(const std::string& path, std::string* aside, std::string* error) {
    const std::string target = AsideName(path);
    // Both names share a folder, so the rename stays within one file system and copies no data.
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        SetError(error,
                 "cannot move '" + path + "' aside to '" + target + "': " + std::strerror(errno));
        return false;
    }
    SyncDirectory(ParentOf(path));
    if (aside) *aside = target;
    return true;
}

int DataFolder::RemoveStaleTemporaries(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    const long self = long(getpid());
    int removed = 0;
    while (dirent* e = readdir(d)) {
        const std::optional<long> owner = TemporaryOwner(e->d_name);
        // Skips names that don't parse and those of other processes still running, which may be in
        // the middle of a write. This process's own id counts as left over.
        if (!owner || (*owner != self && !ProcessIsGone(*owner))) continue;
        const std::string path = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
        struct stat st {};
        // lstat doesn't follow links, so a symbolic link or folder with such a name is left in
        // place.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    closedir(d);
    // One flush after the loop covers all the removals.
    if (removed > 0) SyncDirectory(dir);
    return removed;
}

}  // namespace tf
