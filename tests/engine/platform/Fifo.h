// A FIFO with a writer thread that sends `text` once, as soon as someone opens it for reading,
// then closes it. Code that wrongly reads a FIFO as a file gets `text` and the end of the file
// instead of blocking for ever, so a test of "FIFOs are refused" fails rather than hangs on such
// code.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace tf::test {

class Fifo {
public:
    Fifo(std::string path, std::string text) : m_path(std::move(path)), m_text(std::move(text)) {
        std::signal(SIGPIPE, SIG_IGN);  // the reader may close before the text is written
        if (mkfifo(m_path.c_str(), 0644) != 0) std::abort();
        m_writer = std::thread([this] {
            // Non-blocking open fails until a reader has the FIFO open (or waits to).
            while (!m_stop.load()) {
                const int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    sched_yield();
                    continue;
                }
                [[maybe_unused]] const ssize_t n = write(fd, m_text.data(), m_text.size());
                close(fd);
                return;
            }
        });
    }
    ~Fifo() {
        m_stop.store(true);
        m_writer.join();
        unlink(m_path.c_str());
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

private:
    std::string m_path, m_text;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

}  // namespace tf::test
