// The figure of one reliability probe, one line: probe, trials, failures. Every probe prints it
// to standard output; when TRIFORM_PROBE_SUMMARY names a file the line is appended there too, so
// that scripts/long-run can print one table of every probe at the end of its run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tf::test {

inline void PrintProbeSummary(const std::string& probe, long long trials, long long failures) {
    std::printf("probe %-48s trials %5lld failures %lld\n", probe.c_str(), trials, failures);
    std::fflush(stdout);
    if (const char* path = std::getenv("TRIFORM_PROBE_SUMMARY"); path && *path) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\t%lld\t%lld\n", probe.c_str(), trials, failures);
            std::fclose(f);
        }
    }
}

}  // namespace tf::test
