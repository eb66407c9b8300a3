/*
 * Buffers output in memory and passes it to the kernel through POSIX calls, turning failures into
 * false plus a message. OutputFile collects bytes in Write, Flush drains them, and Sync and Close
 * both flush first. WriteFileAtomically chains these with RenameFile: open a temporary, write,
 * sync, close, rename, then sync the folder. InjectedError is consulted ahead of the real open,
 * write, fsync and rename calls, and reads one mutex-guarded fault shared by the whole process.
 */
#include "engine/core/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tf {
namespace {

// Write flushes once the buffer reaches 65536 bytes; at 65535 it stays in memory.
constexpr size_t kHandOverBytes = size_t(64) << 10;

std::mutex g_faultMutex;
std::optional<WriteFault> g_fault;

// The errno the hook injects for `step` on `path`, or 0.
int InjectedError(WriteStep step, const std::string& path) {
    std::lock_guard lock(g_faultMutex);
    if (!g_fault || g_fault->step != step) return 0;
    if (!g_fault->pathPart.empty() && path.find(g_fault->pathPart) == std::string::npos) return 0;
    return g_fault->error;
}

// Maps "a/b" to "a", "/b" to "/" and a bare "b" to ".", the current folder.
std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

const char* WriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::Open:
            return "open";
        case WriteStep::Write:
            return "write";
        case WriteStep::Flush:
            return "flush";
        case WriteStep::Rename:
            return "rename";
    }
    return "?";
}

void SetWriteFault(std::optional<WriteFault> fault) {
    std::lock_guard lock(g_faultMutex);
    g_fault = std::move(fault);
}

OutputFile::~OutputFile() {
    if (m_fd >= 0) {
        Flush();
        ::close(m_fd);
    }
}

bool OutputFile::Fail(const char* what, int err) {
    m_errno = err;
    m_error = std::string(what) + " '" + m_path + "': " + std::strerror(err);
    return false;
}

bool OutputFile::Open(const std::string& path, bool exclusive) {
    if (m_fd >= 0) Close();
    m_path = path;
    m_buffer.clear();
    m_error.clear();
    m_errno = 0;
    if (int e = InjectedError(WriteStep::Open, path)) return Fail("cannot create", e);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    m_fd = ::open(path.c_str(), flags, 0644);
    if (m_fd < 0) return Fail("cannot create", errno);
    return true;
}

bool OutputFile::Write(std::string_view data) {
    if (m_fd < 0) return Fail("cannot write", EBADF);
    m_buffer.append(data);
    return m_buffer.size() < kHandOverBytes || Flush();
}

bool OutputFile::Flush() {
    if (m_fd < 0) return m_buffer.empty() || Fail("cannot write", EBADF);
    size_t done = 0;
    bool ok = true;
    while (done < m_buffer.size()) {
        if (int e = InjectedError(WriteStep::Write, m_path)) {
            ok = Fail("cannot write", e);
            break;
        }
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            ok = Fail("cannot write", errno);
            break;
        }
        done += size_t(n);
    }
    // Drops just the accepted bytes: if 60 of 100 went out before a failure, the last 40 stay
    // buffered.
    m_buffer.erase(0, done);
    return ok;
}

bool OutputFile::Sync() {
    if (!Flush()) return false;
    if (int e = InjectedError(WriteStep::Flush, m_path)) return Fail("cannot flush", e);
    if (::fsync(m_fd) != 0) return Fail("cannot flush", errno);
    return true;
}

bool OutputFile::Close() {
    if (m_fd < 0) return true;
    bool ok = Flush();
    // The descriptor is closed even after a failed flush, but a close error is recorded just when
    // the flush succeeded, so the first reason survives.
    if (::close(m_fd) != 0 && ok) ok = Fail("cannot close", errno);
    m_fd = -1;
    return ok;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
    int e = InjectedError(WriteStep::Rename, to);
    if (!e && ::rename(from.c_str(), to.c_str()) != 0) e = errno;
    if (!e) return true;
    if (error) *error = "cannot replace '" + to + "': " + std::strerror(e);
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    // The process id tells processes apart and the counter tells calls within one apart, so
    // simultaneous writers of the same path use different temporaries.
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path + ".tmp-" + std::to_string(long(::getpid())) + "-" +
                                  std::to_string(counter.fetch_add(1));
    OutputFile f;
    auto fail = [&](const std::string& why) {
        // Copied before Close, because `why` may refer to f's own error string, which Close can
        // overwrite when it retries the flush.
        if (error) *error = why;
        f.Close();
        ::unlink(temporary.c_str());
        return false;
    };
    if (!f.Open(temporary, true)) {
        if (error) *error = f.error();
        return false;  // not made: nothing to remove (and the name may be another's)
    }
    if (!f.Write(data) || !f.Sync()) return fail(f.error());
    if (!f.Close()) return fail(f.error());
    std::string why;
    if (!RenameFile(temporary, path, &why)) return fail(why);
    // The folder's entry: without it a power loss may bring back the old file.
    const std::string dir = ParentOf(path);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int e = InjectedError(WriteStep::Flush, path);
    if (!e && (fd < 0 || ::fsync(fd) != 0)) e = errno;
    if (fd >= 0) ::close(fd);
    // The rename has already taken effect here, so false means the new content is in place but may
    // not survive a power loss.
    if (e) {
        if (error) *error = "cannot flush folder of '" + path + "': " + std::strerror(e);
        return false;
    }
    return true;
}

}  // namespace tf
