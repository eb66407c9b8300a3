#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tf {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

FileReadStatus Fail(FileReadStatus status, std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return status;
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

FileReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out,
                               std::string* why) {
    // Non-blocking, so that opening a FIFO without a writer returns at once; the type is
    // checked on the open descriptor, so a file swapped after a check cannot slip through.
    const Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        return Fail(
            err == ENOENT || err == ENOTDIR ? FileReadStatus::NotFound : FileReadStatus::Unreadable,
            why, std::strerror(err));
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0)
        return Fail(FileReadStatus::Unreadable, why, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Fail(FileReadStatus::NotRegular, why,
                    std::string(KindOf(st.st_mode)) + ", not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes)
        return Fail(FileReadStatus::TooLarge, why, tooLarge);

    // Files under /proc report a size of 0, and a file may grow while read: the cap also holds
    // for what is actually read.
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(FileReadStatus::Unreadable, why, std::strerror(errno));
        }
        if (n == 0) break;
        if (data.size() + size_t(n) > maxBytes)
            return Fail(FileReadStatus::TooLarge, why, tooLarge);
        data.append(buf, size_t(n));
    }
    out = std::move(data);
    return FileReadStatus::Ok;
}

}  // namespace tf
