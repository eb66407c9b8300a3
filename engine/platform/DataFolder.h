// The player's persistent data folder (preference store, caches, player record) and the file
// helpers that keep writes inside it and whole: names from outside input never leave the folder,
// and a replaced file is either the old or the new content, never a torn mix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tf {

class DataFolder {
public:
    // $XDG_DATA_HOME/triform when that is an absolute path, else $HOME/.local/share/triform;
    // empty when neither variable gives a usable folder.
    static std::string DefaultPath();

    // The process-wide folder: set from --data-dir, else DefaultPath().
    static void SetPath(std::string dir);
    static std::string Path();

    // Why `dir` cannot be a data folder as given on a command line: empty, looks like a flag
    // (a folder named "-x" is given as "./-x"), or the file-system root. Empty when it can.
    static std::string WhyNotADataFolder(const std::string& dir);

    // Creates `dir` and its missing parents.
    static bool EnsureDirectory(const std::string& dir, std::string* error = nullptr);

    // A plain file name: not empty, no '/', '\\' or NUL, no "..", not ".".
    static bool IsSafeName(std::string_view name);
    // `dir` + "/" + `name` when `name` is safe, else nothing.
    static std::optional<std::string> SafeJoin(const std::string& dir, std::string_view name);

    // Writes a temporary file beside `path`, flushes it to the disk, renames it over `path` and
    // flushes the folder, so a crash or power loss leaves the old or the new content; every
    // step goes through the write seam of engine/core/FileWrite.h.
    static bool AtomicWriteFile(const std::string& path, std::string_view data,
                                std::string* error = nullptr);
    // Whole file into `out`; fails on anything but a regular file (a FIFO would block for ever)
    // and on files larger than `maxBytes`.
    static bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr,
                         size_t maxBytes = size_t(64) << 20);
    static bool FileExists(const std::string& path);
    static bool SyncDirectory(const std::string& dir);

    // Renames a damaged file to `path`.corrupt-YYYYMMDD-HHMMSS (with -2, -3... when taken) and
    // flushes the folder, so it is kept for support instead of being overwritten.
    static bool KeepAside(const std::string& path, std::string* aside,
                          std::string* error = nullptr);
    // Copies `path` to the name KeepAside would give it, leaving the file in place: for a file
    // still in use whose damaged parts are being dropped.
    static bool CopyAside(const std::string& path, std::string* aside,
                          std::string* error = nullptr);

    // Removes the temporaries AtomicWriteFile leaves in `dir` when its process is killed
    // mid-write: those of processes that are gone, and those named after this process (left by
    // an earlier process with the same id; this one has written nothing yet). Call at start,
    // before the first write. The number removed.
    static int RemoveStaleTemporaries(const std::string& dir);
};

}  // namespace tf
