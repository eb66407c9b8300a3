#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/platform/Http.h"
#include "tests/engine/platform/LoopbackServer.h"

using namespace tf;

namespace {

// Short bounds so every failure case ends within a couple of seconds.
HttpLimits ShortLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 2000;
    l.totalTimeoutMs = 4000;
    l.lowSpeedBytesPerSecond = 100;
    l.lowSpeedSeconds = 1;
    return l;
}

// A loopback port that takes connections (the kernel completes them) and never answers.
struct SilentListener {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentListener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 8);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentListener() { close(fd); }
};

// A loopback port where nothing listens.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

struct HttpFixture : ::testing::Test {
    World world;
    HttpSystem& http = world.AddSystem<HttpSystem>();

    // Frames until the request is done; each frame first waits for network activity (at most
    // 20 ms) so the loop does not spin. The frame cap only keeps a broken client from hanging.
    int StepUntilDone(const std::shared_ptr<HttpRequest>& req, int maxFrames = 1000) {
        int frames = 0;
        while (!req->isDone() && frames < maxFrames) {
            http.client().Wait(20);
            world.Step(0.02f);
            ++frames;
        }
        return frames;
    }
};

TEST_F(HttpFixture, EachServerBehaviourEndsWithItsStatusOrError) {
    test::LoopbackServer server;
    SilentListener silent;
    struct Case {
        std::string url;
        long status;
        HttpError error;
        std::string body;       // expected body when the request completes
        std::string errorPart;  // part of the error text
        HttpLimits limits = ShortLimits();
    };
    HttpLimits quickTimeout = ShortLimits();
    quickTimeout.totalTimeoutMs = 500;
    HttpLimits picture = ShortLimits();
    picture.maxBodyBytes = HttpLimits::kPictureBytes;
    std::vector<Case> cases = {
        {server.Url("/ok"), 200, HttpError::None, "hello", ""},
        {server.Url("/missing"), 404, HttpError::None, "not here", ""},
        {server.Url("/broken"), 500, HttpError::None, "oops", ""},
        {server.Url("/hop"), 200, HttpError::None, "hello", ""},
        {server.Url("/picture"), 200, HttpError::None, std::string(1024 * 1024, 'p'), "", picture},
        {server.Url("/big"), 0, HttpError::TooLarge, "", "larger than 262144 bytes"},
        {server.Url("/endless"), 200, HttpError::TooLarge, "", "larger than 262144 bytes"},
        {server.Url("/trickle"), 200, HttpError::TooSlow, "", "too slow"},
        {server.Url("/loop"), 302, HttpError::TooManyRedirects, "", "more than 3 redirects"},
        {server.Url("/tofile"), 302, HttpError::BadRedirect, "", "scheme 'file' is not allowed"},
        {"http://127.0.0.1:" + std::to_string(silent.port) + "/", 0, HttpError::Timeout, "", "",
         quickTimeout},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 0, HttpError::Connect, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto req = http.client().Get(c.url, c.limits);
        StepUntilDone(req);
        ASSERT_TRUE(req->isDone());
        EXPECT_EQ(req->errorKind(), c.error)
            << HttpErrorName(req->errorKind()) << ": " << req->error();
        if (c.error == HttpError::None) {
            EXPECT_EQ(req->status(), c.status);
            EXPECT_EQ(req->body(), c.body);
            EXPECT_EQ(req->error(), "");
            EXPECT_EQ(req->ok(), c.status == 200);
        } else {
            EXPECT_FALSE(req->ok());
            EXPECT_FALSE(req->error().empty());
            EXPECT_NE(req->error().find(c.errorPart), std::string::npos) << req->error();
            EXPECT_TRUE(req->body().empty());  // nothing of a failed body is kept
        }
        if (c.status == 200 && c.error == HttpError::TooLarge) {
            EXPECT_EQ(req->status(), 200);
        }
    }
    EXPECT_EQ(server.loopHits.load(), 4);  // the first request and exactly three redirects
    EXPECT_EQ(http.client().activeCount(), 0u);
}

TEST_F(HttpFixture, AddressesOutsideThePolicyAreRefusedWithoutConnecting) {
    LogCapture cap;
    struct Case {
        const char* url;
        const char* why;
    } cases[] = {
        {"file:///etc/passwd", "scheme 'file' is not allowed"},
        {"ftp://127.0.0.1/x", "scheme 'ftp' is not allowed"},
        {"http://example.invalid/config.xml", "cleartext http to 'example.invalid'"},
        {"http://10.0.0.1/", "cleartext http to '10.0.0.1'"},
        {"not an address", "malformed address"},
    };
    for (const auto& c : cases) {
        auto req = http.client().Get(c.url, ShortLimits());
        EXPECT_TRUE(req->isDone()) << c.url;  // decided before any frame ran
        EXPECT_EQ(req->errorKind(), HttpError::Refused) << c.url;
        EXPECT_NE(req->error().find(c.why), std::string::npos) << req->error();
        EXPECT_EQ(cap.CountContaining(std::string("HTTP GET ") + c.url + " refused"), 1);
    }
    EXPECT_EQ(http.client().activeCount(), 0u);
}

TEST_F(HttpFixture, TlsWithoutAValidCertificateFails) {
    test::LoopbackServer server;  // speaks plain http: the handshake cannot succeed
    auto req = http.client().Get("https://127.0.0.1:" + std::to_string(server.port()) + "/ok",
                                 ShortLimits());
    StepUntilDone(req);
    ASSERT_TRUE(req->isDone());
    EXPECT_EQ(req->errorKind(), HttpError::Tls) << req->error();
}

TEST(LoopbackHost, OnlyLoopbackNamesAndAddresses) {
    struct Case {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},
        {"LOCALHOST", true},
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"::1", true},
        {"[::1]", true},
        {"128.0.0.1", false},
        {"127.0.0.256", false},
        {"127.0.0", false},
        {"127.0.0.1.evil", false},
        {"localhost.evil", false},
        {"10.0.0.1", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}

class Fetcher : public Behaviour {
    TF_COMPONENT(Fetcher)
public:
    std::string url;
    long status = -1;
    std::string body;
    long frameDone = -1;

    void Start() override { StartCoroutine(Fetch(url)); }
    Routine Fetch(std::string address) {
        auto req = HttpSystem::Get(address, ShortLimits());
        co_await WaitForHttp(req);
        status = req->status();
        body = req->body();
        frameDone = Time::frameCount();
    }
};

TEST_F(HttpFixture, ATimedRoutineAwaitsCompletion) {
    test::LoopbackServer server;
    auto* f = GameObject::Create("fetcher")->AddComponent<Fetcher>();
    f->url = server.Url("/ok");
    world.Step(0.02f);  // Start: the request is on its way
    EXPECT_EQ(f->status, -1);
    for (int i = 0; i < 1000 && f->frameDone < 0; ++i) {
        http.client().Wait(20);
        world.Step(0.02f);
    }
    EXPECT_EQ(f->status, 200);
    EXPECT_EQ(f->body, "hello");
}

TEST(HttpService, AWorldWithoutTheServiceFailsTheRequestAndSaysSo) {
    World world;
    LogCapture cap;
    auto req = HttpSystem::Get("http://127.0.0.1:1/");
    EXPECT_TRUE(req->isDone());
    EXPECT_FALSE(req->ok());
    EXPECT_TRUE(cap.Has("HTTP GET http://127.0.0.1:1/: no HTTP service in this world"));
}

TEST(HttpService, DestroyingTheClientCancelsOpenRequests) {
    SilentListener silent;
    std::shared_ptr<HttpRequest> req;
    {
        HttpClient client;
        req = client.Get("http://127.0.0.1:" + std::to_string(silent.port) + "/", ShortLimits());
        client.Pump();
        EXPECT_FALSE(req->isDone());
    }
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->errorKind(), HttpError::Cancelled);
}

}  // namespace
