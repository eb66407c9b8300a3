// Kill trials: a writer process writes and acknowledges each write on a pipe; it is killed with
// SIGKILL after a random number of acknowledgements (now and then at once, while it is still
// starting), and a check then looks at what it left in its folder. The writer is this test binary
// started afresh on one test (a fork of a test process that runs threads could inherit a held
// lock), with its folder, its first write number and its pipe in the environment. Several
// writer / killer pairs can run at once, each over a folder of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tf::test {

// What a writer child finds in its environment; nothing in a normal test run.
struct KillWriterArgs {
    std::string dir;
    int64_t first = 0;
    int acks = -1;  // the pipe each acknowledged write number goes to
};

inline std::optional<KillWriterArgs> KillWriterArgsFromEnv() {
    const char* dir = std::getenv("TRIFORM_KILL_WRITER_DIR");
    const char* first = std::getenv("TRIFORM_KILL_WRITER_FIRST");
    if (!dir || !first) return std::nullopt;
    return KillWriterArgs{dir, std::atoll(first), 3};
}

// One writer's acknowledgement; false (the writer should exit) when the killer is gone.
inline bool Acknowledge(const KillWriterArgs& a, int64_t n) {
    return write(a.acks, &n, sizeof n) == ssize_t(sizeof n);
}

struct KillTrialPlan {
    int trials = 40;
    int pairs = 1;
    uint32_t seed = 1;
    int maxAcks = 100;      // a kill comes after 1..maxAcks acknowledgements
    std::string childTest;  // the gtest name of the writer
};

// What one trial saw: every number the writer acknowledged, in order.
struct KillTrial {
    int pair = 0;
    int index = 0;
    std::string dir;
    int64_t first = 0;
    std::vector<int64_t> acked;
};

struct KillTrialResult {
    long long trials = 0;
    long long failures = 0;
    long long acks = 0;
    std::vector<std::string> firstFailures;  // the first few, for the test's message
};

// Runs the plan under `root`; `check` gets each trial after the kill and returns what is wrong
// ("" when nothing is). It is called from the pair's own thread, one trial at a time per pair.
inline KillTrialResult RunKillTrials(const KillTrialPlan& plan, const std::string& root,
                                     const std::function<std::string(const KillTrial&)>& check) {
    KillTrialResult result;
    std::mutex mutex;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto fail = [&](std::string what) {
        std::lock_guard lock(mutex);
        ++result.failures;
        if (result.firstFailures.size() < 5) result.firstFailures.push_back(std::move(what));
    };
    auto pair = [&](int p) {
        const std::string dir = root + "/pair" + std::to_string(p);
        std::filesystem::create_directories(dir);
        std::mt19937 rng(plan.seed + uint32_t(p) * 7919u);
        int64_t next = 0;
        const int mine = plan.trials / plan.pairs + (p < plan.trials % plan.pairs ? 1 : 0);
        for (int t = 0; t < mine; ++t) {
            KillTrial trial{p, t, dir, next, {}};
            const std::string where =
                "pair " + std::to_string(p) + " trial " + std::to_string(t) + ": ";
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) {
                fail(where + "no pipe");
                return;
            }
            if (fds[1] == 3) {  // a dup2 onto itself would keep it closed on exec
                const int moved = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
                close(fds[1]);
                fds[1] = moved;
            }
            std::vector<std::string> env;
            for (char** e = environ; *e; ++e) env.emplace_back(*e);
            env.push_back("TRIFORM_KILL_WRITER_DIR=" + dir);
            env.push_back("TRIFORM_KILL_WRITER_FIRST=" + std::to_string(next));
            std::vector<char*> envp;
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            std::string filter = "--gtest_filter=" + plan.childTest;
            std::string exe = self;
            char* argv[] = {exe.data(), filter.data(), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // clears close-on-exec
            pid_t pid = -1;
            const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
            posix_spawn_file_actions_destroy(&actions);
            close(fds[1]);
            if (rc != 0) {
                close(fds[0]);
                fail(where + "cannot start the writer");
                return;
            }
            const int killAfter = t % 8 == 0 ? 0 : 1 + int(rng() % uint32_t(plan.maxAcks));
            bool killed = false;
            if (killAfter == 0) {
                kill(pid, SIGKILL);
                killed = true;
            }
            int64_t n = 0;
            while (read(fds[0], &n, sizeof n) == ssize_t(sizeof n)) {
                trial.acked.push_back(n);
                if (!killed && int(trial.acked.size()) >= killAfter) {
                    kill(pid, SIGKILL);
                    killed = true;
                }
            }
            close(fds[0]);
            int status = 0;
            waitpid(pid, &status, 0);
            {
                std::lock_guard lock(mutex);
                ++result.trials;
                result.acks += (long long)trial.acked.size();
            }
            if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
                fail(where + "the writer ended on its own, status " + std::to_string(status));
                return;
            }
            if (std::string what = check(trial); !what.empty()) fail(where + what);
            // Past anything that may have been written without an acknowledgement.
            next = (trial.acked.empty() ? next : trial.acked.back() + 1) + 1;
        }
    };
    std::vector<std::thread> threads;
    for (int p = 0; p < plan.pairs; ++p) threads.emplace_back(pair, p);
    for (auto& t : threads) t.join();
    return result;
}

}  // namespace tf::test
