// File systems mounted for one test: a small tmpfs (a disk that fills up) and a read-only view
// of a folder. Mounting needs the right to (root in a container); where it is missing, `error()`
// says why and the test skips. The mounts are made in a mount namespace of the test's own when
// the process may make one, so a test that dies leaves nothing mounted.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace tf::test {

class Mount {
public:
    // A tmpfs of `bytes` at the (new or empty) folder `at`.
    static Mount Tmpfs(const std::string& at, size_t bytes) {
        Mount m(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
            m.m_error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        else
            m.m_mounted = true;
        return m;
    }
    // `folder` seen read-only at `at`.
    static Mount ReadOnlyView(const std::string& folder, const std::string& at) {
        Mount m(at);
        if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m.m_error = std::string("cannot bind a folder: ") + std::strerror(errno);
            return m;
        }
        m.m_mounted = true;
        if (::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            m.m_error = std::string("cannot make a view read-only: ") + std::strerror(errno);
        return m;
    }

    Mount(Mount&& o) noexcept : m_at(o.m_at), m_error(o.m_error), m_mounted(o.m_mounted) {
        o.m_mounted = false;
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() {
        if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    explicit Mount(std::string at) : m_at(std::move(at)) {
        std::error_code ec;
        std::filesystem::create_directories(m_at, ec);
        PrivateNamespace();
    }
    static void PrivateNamespace() {
        static const bool done = [] {
            if (::unshare(CLONE_NEWNS) != 0) return false;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        (void)done;
    }

    std::string m_at;
    std::string m_error;
    bool m_mounted = false;
};

// Writes zeros to `path` until the file system holding it is full.
inline bool FillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const char zeros[4096] = {};
    for (;;) {
        if (::write(fd, zeros, sizeof zeros) < 0) break;
    }
    const bool full = errno == ENOSPC;
    // Fill the last partial block too.
    while (::write(fd, zeros, 1) == 1) {
    }
    ::close(fd);
    return full;
}

}  // namespace tf::test
