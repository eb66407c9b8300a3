/*
 * Holds the process's current content source behind a mutex, with a counter that tells caches when
 * it was replaced. SetDirectory and Set both go through Install, which swaps source and folder and
 * raises the counter under one lock.
 */
#include "engine/scene/ContentRoot.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace tf {
namespace {

struct Root {
    std::mutex mutex;
    std::shared_ptr<ContentSource> source;
    std::string dir;  // the folder of `source`, empty for any other source
    std::atomic<uint64_t> generation{0};
};

Root& R() {
    static Root r;
    return r;
}

std::string DefaultDir() {
    const char* env = std::getenv("TRIFORM_CONTENT");
    // A variable that is set but empty counts as unset.
    return env && *env ? env : "content";
}

// Installs `source` (from `dir`, or any other source when `dir` is empty).
void Install(std::shared_ptr<ContentSource> source, std::string dir) {
    Root& r = R();
    std::lock_guard lock(r.mutex);
    r.source = std::move(source);
    r.dir = std::move(dir);
    r.generation.fetch_add(1);
}

}  // namespace

void ContentRoot::SetDirectory(const std::string& dir) {
    {
        // This lock must end before Install, which takes the same non-recursive mutex.
        std::lock_guard lock(R().mutex);
        if (R().source && !R().dir.empty() && R().dir == dir) return;
    }
    Install(DirectoryContent(dir), dir);
}

void ContentRoot::Set(std::shared_ptr<ContentSource> source) {
    if (!source) {
        const std::string dir = DefaultDir();
        Install(DirectoryContent(dir), dir);
        return;
    }
    Install(std::move(source), "");
}

std::shared_ptr<ContentSource> ContentRoot::Get() {
    Root& r = R();
    std::lock_guard lock(r.mutex);
    if (!r.source) {
        // Filling in the default on first use does not raise the generation.
        r.dir = DefaultDir();
        r.source = DirectoryContent(r.dir);
    }
    return r.source;
}

uint64_t ContentRoot::Generation() {
    return R().generation.load();
}

}  // namespace tf
