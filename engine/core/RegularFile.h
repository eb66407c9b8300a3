// Whole-file reads that cannot hang or balloon: only regular files are read (a FIFO, a device or
// a socket in place of a data or content file is refused instead of blocking the start), and a
// file over the caller's cap is refused before its bytes are read.
#pragma once

#include <cstddef>
#include <string>

namespace tf {

enum class FileReadStatus { Ok, NotFound, Unreadable, NotRegular, TooLarge };

// Reads `path` into `out` (untouched on failure). On failure `why` says what went wrong without
// naming the file ("no such file or directory", "a FIFO, not a regular file", "larger than 4096
// bytes").
FileReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out,
                               std::string* why = nullptr);

}  // namespace tf
