// The one way the game writes files: an output file (buffered, flushed to the kernel and to the
// disk on request), a rename, and the atomic replace of a whole file built from them. Every step
// reports its failure with the file's name and the system's reason, and keeps what it could not
// write. A test hook makes a chosen step fail with a chosen errno for the paths it names, so the
// behaviour of every writer under a full disk, a read-only file system or a failing disk can be
// shown on any machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tf {

enum class WriteStep { Open, Write, Flush, Rename };

const char* WriteStepName(WriteStep step);

// Test hook: while set, `step` fails with `error` (an errno: ENOSPC, EROFS, EIO...) for every
// path that contains `pathPart` (every path when it is empty).
struct WriteFault {
    WriteStep step = WriteStep::Write;
    int error = 0;
    std::string pathPart;
};
void SetWriteFault(std::optional<WriteFault> fault);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // closes without flushing to the disk; what is buffered is handed over
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates `path` (or empties it; `exclusive`: fails when it exists).
    bool Open(const std::string& path, bool exclusive = false);
    // Adds to the buffer; hands it to the kernel once it is large. A failure keeps the bytes.
    bool Write(std::string_view data);
    // Hands the buffer to the kernel. On failure the bytes not taken stay in the buffer for the
    // next call, so nothing is lost once the fault clears.
    bool Flush();
    // Flush, then to the disk (fsync).
    bool Sync();
    // Flush, then close. False when anything buffered could not be written.
    bool Close();

    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }
    size_t pending() const { return m_buffer.size(); }
    // The last failure: what was being done, the path and the system's reason.
    const std::string& error() const { return m_error; }
    int lastErrno() const { return m_errno; }

private:
    bool Fail(const char* what, int err);

    int m_fd = -1;
    std::string m_path, m_buffer, m_error;
    int m_errno = 0;
};

// rename(2) through the hook; false with the reason in `error`.
bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);

// Writes a temporary file beside `path` (`path`.tmp-<process id>-<n>, the names
// DataFolder::RemoveStaleTemporaries clears after a kill), flushes it to the disk, renames it
// over `path` and flushes the folder: a crash, a power loss or a failure at any step leaves the
// old content or the new, never a mix, and a failure removes the temporary.
bool WriteFileAtomically(const std::string& path, std::string_view data,
                         std::string* error = nullptr);

}  // namespace tf
