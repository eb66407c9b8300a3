// Files of a preference store's folder, as the damage and fault tests look at them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tf::test {

inline std::string BytesOf(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The damaged store files kept aside in `dir` ("prefs.sqlite.corrupt-<time>"), without the log
// and index files kept beside them.
inline std::vector<std::filesystem::path> AsideFiles(const std::string& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

}  // namespace tf::test
