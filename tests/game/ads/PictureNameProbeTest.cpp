// Hostile picture addresses from a downloaded configuration, through the pop-up's real download
// and cache: whatever the last path segment says (parent steps, backslashes, absolute paths,
// percent-encoded slashes, NUL bytes, line breaks, dot names, overlong names, look-alike
// characters), nothing is written outside the cache folder; each picture lands in the cache
// under a safe name or is refused with a log line. The data folder's parent is walked before
// and after every case. One summary line.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <thread>

#include "engine/render/PngFile.h"
#include "game/ads/PromoCache.h"
#include "tests/ProbeSummary.h"
#include "tests/game/ads/AdServerFixture.h"
#include "tests/game/ads/PictureBytes.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Answers every GET with the same small PNG, whatever the path.
class AnyPathPictureServer {
public:
    AnyPathPictureServer() {
        const std::string png = GreyPng(4, 4);
        m_server.Get(".*", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections wait in the queue until the loop runs.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~AnyPathPictureServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/promo/"; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

struct Entry {
    bool folder = false;
    uintmax_t size = 0;
    fs::file_time_type written;
};

// Every entry below `root` (links not followed) with its size and change time.
std::map<std::string, Entry> Walk(const fs::path& root) {
    std::map<std::string, Entry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != end(it);
         it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        Entry e;
        e.folder = fs::is_directory(st);
        e.size = fs::is_regular_file(st) ? it->file_size(ec) : 0;
        e.written = it->last_write_time(ec);
        entries[it->path().string()] = e;
    }
    return entries;
}

class PictureNameProbe : public AdServerFixture {};

TEST_F(PictureNameProbe, HostileNamesNeverWriteOutsideTheCache) {
    struct Case {
        std::string name;   // what follows the picture folder's address
        std::string saved;  // the cached file's name; empty: refused
    };
    const std::string longName = std::string(300, 'a') + ".png";
    const Case cases[] = {
        {"plain.png", "plain.png"},
        {"../x.png", "x.png"},
        {"../../../../../../tmp/evil.png", "evil.png"},
        {"..\\..\\evil.png", "promo_0.png"},
        {"a/../../b.png", "b.png"},
        {"/etc/passwd", "passwd"},
        {"%2e%2e%2f%2e%2e%2fevil.png", "promo_0.png"},
        {"..%2F..%2Fevil.png", "promo_0.png"},
        {"%252e%252e%252fevil.png", "promo_0.png"},
        {std::string("evil\0.png", 9), "promo_0.png"},
        {"evil\n.png", ""},
        {"evil\r\nX-Injected: 1", ""},
        {".", "promo_0.png"},
        {"..", "promo_0.png"},
        {"", "promo_0.png"},
        {".hidden.png", "promo_0.png"},
        {longName, "promo_0.png"},
        {"\xe2\x80\xa5\xe2\x88\x95"
         "evil.png",
         "promo_0.png"},  // two-dot leader, slash
        {"\xef\xbc\x8e\xef\xbc\x8e\xef\xbc\x8f"
         "evil.png",
         "promo_0.png"},  // full-width
        {"pic.png?name=../../evil.png", "evil.png"},
        {"pic.png#/../../evil.png", "evil.png"},
        {"CON", "CON"},
    };
    AnyPathPictureServer server;
    const fs::path parent = fs::path(tf::DataFolder::Path()).parent_path();
    const fs::path cache = fs::weakly_canonical(PromoCache::Folder());
    int failures = 0;
    for (const Case& c : cases) {
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());  // position 0 not cached yet
        log.Clear();
        const auto before = Walk(parent);
        tf::GameObject* holder = tf::GameObject::Create("Promo");
        auto* promo = holder->AddComponent<Promo_Image>();
        world.Step(0.02f);
        promo->PromoLinks({"market://details?id=a"}, {server.Base() + c.name});
        const bool ended = StepUntil([promo] { return !promo->isDownloading(); });
        std::string why;
        if (!ended) why += "the download never ended; ";
        for (const auto& [path, entry] : Walk(parent)) {
            const auto was = before.find(path);
            // A folder that was there changes with its entries, which are looked at themselves.
            if (was != before.end() && (entry.folder || (was->second.size == entry.size &&
                                                         was->second.written == entry.written)))
                continue;
            const fs::path p = fs::weakly_canonical(path);
            if (p != cache && p.parent_path() != cache) why += "wrote " + path + "; ";
        }
        const std::string saved = tf::PlayerPrefs::GetString("ImageName_0");
        if (saved != c.saved) why += "saved as '" + saved + "', not '" + c.saved + "'; ";
        if (!saved.empty()) {
            std::string error;
            if (!PromoCache::IsSafeName(saved))
                why += "an unsafe name was stored; ";
            else if (!tf::PngFile::Load(PromoCache::Folder() + "/" + saved, &error))
                why += "the cached picture does not load: " + error + "; ";
        } else if (log.CountContaining("refused") == 0) {
            why += "refused without a log line; ";
        }
        EXPECT_EQ(why, "") << "name '" << c.name << "'";
        failures += !why.empty();
        tf::Destroy(holder);
        world.Step(0.02f);
    }
    tf::test::PrintProbeSummary("promotion pictures: hostile names", long(std::size(cases)),
                                failures);
}

}  // namespace
}  // namespace game::test
