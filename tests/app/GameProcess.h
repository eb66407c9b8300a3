// Runs the game's executable (TRIFORM_EXE, given by the test's build) as a child process, as a
// player or a script starts it: the null audio driver, output to a file, optionally pinned to
// one processor.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace triform::test {

inline void PinToCpu(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The first processor this process may run on.
inline int FirstAllowedCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) return c;
    return 0;
}

// A process that keeps `cpu` busy until killed (it only spins: safe after a fork).
inline pid_t StartBusyProcess(int cpu) {
    const pid_t pid = fork();
    if (pid == 0) {
        PinToCpu(cpu);
        volatile unsigned long n = 0;
        for (;;) {
            n = n + 1;
        }
    }
    return pid;
}

struct GameRun {
    std::vector<std::string> args;
    std::filesystem::path output;                 // stdout and stderr go here
    std::optional<std::filesystem::path> folder;  // working folder; default: this one's
    std::optional<int> cpu;                       // pinned to this processor
};

// The exit code, or -1 when the game did not exit normally.
inline int RunGame(const GameRun& run) {
    // Everything the child needs is made before the fork: it only calls async-signal-safe
    // functions until it execs.
    std::vector<char*> argv{const_cast<char*>(TRIFORM_EXE)};
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0) env.emplace_back(*e);
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string output = run.output.string();
    const std::string folder = run.folder ? run.folder->string() : std::string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (run.cpu) PinToCpu(*run.cpu);
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        execve(TRIFORM_EXE, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace triform::test
