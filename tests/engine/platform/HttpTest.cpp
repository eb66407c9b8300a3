/*
 * Runs GET requests against small servers on loopback addresses and checks how they end: with a
 * status and body, or with an error kind, a readable text and no body. Most tests are tables: a
 * row names an address or a server script and the expected end, and one client runs the rows in
 * turn. A test starts a request, then waits on the client, stepping the world too where there is
 * one, until isDone() or a cap on rounds, and only then reads the result. The fixture supplies a
 * world with an HttpSystem; the tests without it build their own client or world, because its
 * setup or its end is what they check.
 */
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
    // The low-speed window (1 s) must stay well below the total timeout (4 s): a stalled or
    // trickling transfer then ends as TooSlow. With a total under a second the same silence would
    // end as Timeout instead.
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
        // The zeroed sin_port is port 0, which asks the kernel for any free port; getsockname
        // below reads back which one it gave. Parallel test runs therefore don't fight over a
        // fixed number.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // accept is never called. Up to the backlog the kernel finishes the handshake by itself,
        // so the client's connect phase succeeds and the time runs out while it waits for an
        // answer.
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
    // The socket was bound but never put into listen, so once it is closed a connection to this
    // port is refused at once rather than left to time out. That gives the Connect error and not
    // Timeout.
    close(fd);
    return ntohs(a.sin_port);
}

struct HttpFixture : ::testing::Test {
    World world;
    // Initialised from `world`, so it has to be declared after it. The reference is to the system
    // the world holds and is good only as long as the world is.
    HttpSystem& http = world.AddSystem<HttpSystem>();

    // Frames until the request is done; each frame first waits for network activity (at most
    // 20 ms) so the loop does not spin. The frame cap only keeps a broken client from hanging.
    int StepUntilDone(const std::shared_ptr<HttpRequest>& req, int maxFrames = 1000) {
        int frames = 0;
        // A request that is already done costs no frame and returns 0. The cap of 1000 frames at
        // up to 20 ms each is about 20 s, far above the 4 s total of ShortLimits. Since the loop
        // can also end on the cap, callers assert isDone() before they read anything else.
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
        // Compared when the request completes, and in a TooLarge row that expects 200. The other
        // failing rows are judged by error kind and text alone.
        long status;
        HttpError error;
        std::string body;       // expected body when the request completes
        std::string errorPart;  // part of the error text
        // The default lets a row leave out its limits; only the picture row and the silent port
        // need their own.
        HttpLimits limits = ShortLimits();
    };
    HttpLimits quickTimeout = ShortLimits();
    // Half a second is shorter than the 1 s low-speed window. With the plain ShortLimits the
    // silent port would be given up as TooSlow before the total timeout could be seen.
    quickTimeout.totalTimeoutMs = 500;
    HttpLimits picture = ShortLimits();
    // The picture is 1024 * 1024 = 1048576 bytes, four times the 262144 that apply when
    // maxBodyBytes is left alone, so this row passes only with the larger limit.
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
        // An HTTP error status is still a completed exchange. The 404 and 500 rows have kind None,
        // an empty error text and their full body, and only ok() tells them apart from a 200.
        if (c.error == HttpError::None) {
            EXPECT_EQ(req->status(), c.status);
            EXPECT_EQ(req->body(), c.body);
            EXPECT_EQ(req->error(), "");
            EXPECT_EQ(req->ok(), c.status == 200);
        } else {
            EXPECT_FALSE(req->ok());
            EXPECT_FALSE(req->error().empty());
            // An empty errorPart is found at position 0 in any text, so the timeout and connect
            // rows only require that some text is there.
            EXPECT_NE(req->error().find(c.errorPart), std::string::npos) << req->error();
            EXPECT_TRUE(req->body().empty());  // nothing of a failed body is kept
        }
        // /endless is cut off in the middle of its body, after the status line came in, and that
        // status stays readable. /big expects the same error with status 0 and so skips this
        // check.
        if (c.status == 200 && c.error == HttpError::TooLarge) {
            EXPECT_EQ(req->status(), 200);
        }
    }
    // The count covers the whole table, so it holds only while a single row requests /loop.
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
    // No frame is stepped and no Wait is called in this loop. The refusal has to be complete when
    // Get returns, with the reason in the error and exactly one log line for each address.
    for (const auto& c : cases) {
        auto req = http.client().Get(c.url, ShortLimits());
        EXPECT_TRUE(req->isDone()) << c.url;  // decided before any frame ran
        EXPECT_EQ(req->errorKind(), HttpError::Refused) << c.url;
        EXPECT_NE(req->error().find(c.why), std::string::npos) << req->error();
        EXPECT_EQ(cap.CountContaining(std::string("HTTP GET ") + c.url + " refused"), 1);
    }
    EXPECT_EQ(http.client().activeCount(), 0u);
}

TEST_F(HttpFixture, ARefusedAddressCannotForgeALogLine) {
    LogCapture cap;
    auto req = http.client().Get("https://127.0.0.1/a\r\n[error] forged line", ShortLimits());
    EXPECT_EQ(req->errorKind(), HttpError::Refused);
    // The doubled backslashes make the expected text hold the visible characters \x0d\x0a: the log
    // shows the two control bytes spelled out, on one line.
    EXPECT_EQ(
        cap.CountContaining("HTTP GET https://127.0.0.1/a\\x0d\\x0a[error] forged line refused"),
        1);
    for (const auto& line : cap.Lines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }
}

TEST_F(HttpFixture, TlsWithoutATrustedCertificateIsRefused) {
    test::LoopbackServer plain;  // speaks plain http: the handshake cannot succeed
    test::SelfSignedTlsServer selfSigned;
    // The self-signed server works for a client that does not check: only trust is missing.
    httplib::SSLClient unchecked("127.0.0.1", selfSigned.port());
    // This control request proves that the server answers and that its counter moves. Without it,
    // the zero further hits checked at the end could just as well mean a server that was never up.
    unchecked.enable_server_certificate_verification(false);
    auto control = unchecked.Get("/ok");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->body, "hello");
    EXPECT_EQ(selfSigned.hits.load(), 1);

    // Two different failures must give the same kind: a peer that doesn't speak TLS at all, and a
    // complete TLS server whose certificate nobody vouches for.
    for (const std::string& url :
         {"https://127.0.0.1:" + std::to_string(plain.port()) + "/ok", selfSigned.Url("/ok")}) {
        SCOPED_TRACE(url);
        auto req = http.client().Get(url, ShortLimits());
        StepUntilDone(req);
        ASSERT_TRUE(req->isDone());
        EXPECT_EQ(req->errorKind(), HttpError::Tls) << req->error();
        EXPECT_TRUE(req->body().empty());
    }
    EXPECT_EQ(selfSigned.hits.load(), 1);  // no request went over the untrusted connection
    EXPECT_EQ(plain.okHits.load(), 0);
}

// Percent-encodes a redirect target for the ?to= parameter.
std::string Encoded(const std::string& s) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters for bytes of 0x80 and above. As a negative char they would be
    // outside what std::isalnum accepts, and the shift below would index before the start of kHex.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            // High half first, then the low half: '/' is 0x2F, so 2 and 15 give "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

TEST_F(HttpFixture, RedirectsWithoutOrWithARelativeLocation) {
    test::LoopbackServer server;
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string path;
        long status;
        HttpError error;
        std::string body;
        // Empty means finalUrl is not checked, as in the row whose redirect is refused.
        std::string finalPath;  // of finalUrl, on the same server
    } cases[] = {
        // A 3xx that says nowhere is a response like any other status: not ok, nothing followed.
        {"/nolocation", 302, HttpError::None, "moved, but not saying where", "/nolocation"},
        {"/redirect?to=", 302, HttpError::None, "", "/redirect?to="},
        // Relative targets resolve against the address that answered.
        {"/redirect?to=" + Encoded("dir/sibling"), 200, HttpError::None, "sibling", "/dir/sibling"},
        {"/redirect?to=" + Encoded("/dir/../ok"), 200, HttpError::None, "hello", "/ok"},
        {"/redirect?to=" + Encoded("//127.0.0.1:" + port + "/ok"), 200, HttpError::None, "hello",
         "/ok"},
        {"/redirect?to=" + Encoded("?again"), 302, HttpError::None, "", "/redirect?again"},
        {"/redirect?to=" + Encoded("gopher://127.0.0.1/"), 302, HttpError::BadRedirect, "", ""},
    };
    // The "?again" row shows relative resolution at its finest: the target keeps the path
    // /redirect and replaces the whole query. The second request thus carries no to= parameter,
    // and its 302 ends the chain as a plain response, like the rows without a location.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = http.client().Get(server.Url(c.path), ShortLimits());
        StepUntilDone(req);
        ASSERT_TRUE(req->isDone());
        EXPECT_EQ(req->errorKind(), c.error) << req->error();
        EXPECT_EQ(req->status(), c.status);
        EXPECT_EQ(req->body(), c.body);
        if (!c.finalPath.empty()) {
            EXPECT_EQ(req->finalUrl(), server.Url(c.finalPath));
        }
        EXPECT_EQ(req->ok(), c.status == 200 && c.error == HttpError::None);
    }
}

// 127.0.0.2 plays a public host; 127.0.0.1 is the local network it must not reach.
TEST(HttpRedirectRule, APublicHostCannotRedirectIntoTheLocalNetwork) {
    test::LoopbackServer local;                 // 127.0.0.1
    test::LoopbackServer outside("127.0.0.2");  // declared public below
    const std::string lp = std::to_string(local.port());
    HttpClientOptions options;
    options.publicAddresses = {"127.0.0.2"};
    HttpClient client(options);
    struct Case {
        std::string from;     // the first address
        std::string to;       // where it redirects to ("" for none: `from` is the address)
        std::string refusal;  // part of the error; empty when the redirect is followed
    } cases[] = {
        {outside.Url("/redirect"), local.Url("/ok"), "to 127.0.0.1, a loopback address"},
        // A name counts by the address it resolves to.
        {outside.Url("/redirect"), "http://localhost:" + lp + "/ok",
         "'localhost', which resolves to "},
        {outside.Url("/redirect"), "http://[::1]:" + lp + "/ok", "to ::1, a loopback address"},
        {outside.Url("/redirect"), "https://[::ffff:127.0.0.1]:" + lp + "/ok",
         "to ::ffff:127.0.0.1, a loopback address"},
        {outside.Url("/redirect"), "https://0.0.0.0:" + lp + "/ok",
         "to 0.0.0.0, an unspecified address"},
        {outside.Url("/redirect"), "https://10.255.255.1/config.xml",
         "to 10.255.255.1, a private address"},
        {outside.Url("/redirect"), "https://192.168.1.1/", "to 192.168.1.1, a private address"},
        {outside.Url("/redirect"), "https://[fd12::1]/", "to fd12::1, a private address"},
        {outside.Url("/redirect"), "https://169.254.169.254/latest",
         "to 169.254.169.254, a link-local address"},
        {outside.Url("/redirect"), "https://[fe80::1]/", "to fe80::1, a link-local address"},
        // Within the public host: followed.
        {outside.Url("/redirect"), "/ok", ""},
        // A public host in the middle of the chain closes the way back.
        {outside.Url("/redirect"),
         outside.Url("/redirect?to=" + Encoded("http://localhost:" + lp + "/ok")),
         "'localhost', which resolves to "},
        {local.Url("/redirect"), outside.Url("/redirect?to=" + Encoded(local.Url("/ok"))),
         "to 127.0.0.1, a loopback address"},
        // A request that starts in the local network may stay there, by address or by name.
        {local.Url("/redirect"), "http://localhost:" + lp + "/ok", ""},
        {local.Url("/redirect"), local.Url("/hop"), ""},
        {local.Url("/redirect"), outside.Url("/ok"), ""},
    };
    for (const auto& c : cases) {
        // A target that is itself a redirect gets encoded twice, and each hop takes one layer off.
        // The inner ':' is "%3A" after the first Encoded and "%253A" after this one, so the first
        // server hands on an address whose own to= is still encoded.
        const std::string url = c.from + "?to=" + Encoded(c.to);
        SCOPED_TRACE(url);
        // The counter runs on across rows, some of which do reach /ok on the local server, so a
        // refused row is compared with the count just before it.
        const int localHits = local.okHits.load();
        auto req = client.Get(url, ShortLimits());
        // There is no world here: Wait alone carries the transfer forward, for at most 1000 rounds
        // of 20 ms.
        for (int i = 0; i < 1000 && !req->isDone(); ++i) client.Wait(20);
        ASSERT_TRUE(req->isDone());
        if (c.refusal.empty()) {
            EXPECT_EQ(req->errorKind(), HttpError::None) << req->error();
            EXPECT_EQ(req->body(), "hello");
        } else {
            EXPECT_EQ(req->errorKind(), HttpError::BadRedirect) << req->error();
            EXPECT_NE(req->error().find(c.refusal), std::string::npos) << req->error();
            EXPECT_NE(req->error().find("from a public host"), std::string::npos);
            EXPECT_EQ(local.okHits.load(), localHits);  // never reached
            EXPECT_TRUE(req->body().empty());
        }
    }
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST(HttpRedirectRule, EveryLocalKindOfAddressIsTold) {
    struct Case {
        const char* address;
        AddressScope scope;
    } cases[] = {
        {"8.8.8.8", AddressScope::Public},
        {"1.1.1.1", AddressScope::Public},
        {"100.64.0.1", AddressScope::Public},
        {"172.15.255.255", AddressScope::Public},
        {"172.32.0.1", AddressScope::Public},
        {"192.167.1.1", AddressScope::Public},
        {"169.253.1.1", AddressScope::Public},
        {"11.0.0.1", AddressScope::Public},
        {"2001:4860:4860::8888", AddressScope::Public},
        {"[2606:4700::1111]", AddressScope::Public},
        {"::ffff:8.8.8.8", AddressScope::Public},
        {"::2", AddressScope::Public},
        {"fbff::1", AddressScope::Public},
        {"127.0.0.1", AddressScope::Loopback},
        {"127.255.255.254", AddressScope::Loopback},
        {"::1", AddressScope::Loopback},
        {"[::1]", AddressScope::Loopback},
        {"0:0:0:0:0:0:0:1", AddressScope::Loopback},
        {"::ffff:127.0.0.1", AddressScope::Loopback},
        {"10.0.0.1", AddressScope::Private},
        {"10.255.255.1", AddressScope::Private},
        {"172.16.0.1", AddressScope::Private},
        {"172.31.255.255", AddressScope::Private},
        {"192.168.0.1", AddressScope::Private},
        {"::ffff:192.168.1.1", AddressScope::Private},
        {"::FFFF:10.1.2.3", AddressScope::Private},
        {"fc00::1", AddressScope::Private},
        {"fd12:3456::1", AddressScope::Private},
        {"fec0::1", AddressScope::Private},
        {"169.254.0.1", AddressScope::LinkLocal},
        {"169.254.169.254", AddressScope::LinkLocal},
        {"fe80::1", AddressScope::LinkLocal},
        {"fe80::1%eth0", AddressScope::LinkLocal},
        {"febf::1", AddressScope::LinkLocal},
        {"::ffff:169.254.1.1", AddressScope::LinkLocal},
        {"0.0.0.0", AddressScope::Unspecified},
        {"0.1.2.3", AddressScope::Unspecified},
        {"::", AddressScope::Unspecified},
        {"::ffff:0.0.0.0", AddressScope::Unspecified},
        {"localhost", AddressScope::NotNumeric},
        {"example.com", AddressScope::NotNumeric},
        {"127.1", AddressScope::NotNumeric},
        {"2130706433", AddressScope::NotNumeric},
        {"10.0.0.256", AddressScope::NotNumeric},
        {"", AddressScope::NotNumeric},
    };
    // Comparing the names rather than the enum values makes a failure print which scope came out.
    for (const auto& c : cases)
        EXPECT_STREQ(AddressScopeName(ClassifyAddress(c.address)), AddressScopeName(c.scope))
            << c.address;
}

TEST_F(HttpFixture, HostileResponsesEndWithAnErrorOrTheAnnouncedBody) {
    using Connection = test::RawServer::Connection;
    struct Case {
        const char* name;
        // Runs on the server's side of the connection. Send returns false once it can't deliver,
        // which is how the endless scripts notice that the client has given up.
        test::RawServer::Script script;
        HttpError error;
        std::string body;       // when the request completes
        std::string errorPart;  // part of the error text otherwise
    };
    // Ends after the status line, without the blank line that closes the headers. A script that
    // never sends that blank line keeps the client in the header phase.
    const std::string head = "HTTP/1.1 200 OK\r\n";
    std::vector<Case> cases = {
        {"headers a byte at a time",
         [&](Connection& c) {
             // One byte every 250 ms is 4 bytes a second, far below the 100 that ShortLimits asks
             // for, so the low-speed rule ends it although data never stops coming.
             if (!c.Send(head + "X-Slow: ")) return;
             while (c.Send("x") && c.Pause(250)) {
             }
         },
         HttpError::TooSlow, "", "too slow"},
        {"one header line without end",
         [&](Connection& c) {
             // 4096 chunks of 16 KiB make 64 MiB at most. The bound ends the script even if a
             // client kept reading; the expected end is the client hanging up long before.
             const std::string chunk(16 * 1024, 'a');
             if (!c.Send(head + "X-Big: ")) return;
             for (int i = 0; i < 4096 && c.Send(chunk); ++i) {
             }
         },
         HttpError::TooLarge, "", "header"},
        {"header lines without end",
         [&](Connection& c) {
             // These are complete, short lines, unlike the case above, so a limit on the length of
             // one line would not stop them. The header section as a whole has to be bounded.
             std::string lines;
             for (int i = 0; i < 1024; ++i) lines += "X-More: " + std::to_string(i) + "\r\n";
             if (!c.Send(head)) return;
             for (int i = 0; i < 4096 && c.Send(lines); ++i) {
             }
         },
         HttpError::TooLarge, "", "header"},
        {"a body longer than its Content-Length",
         [&](Connection& c) {
             // The client stops at the announced 5 bytes: the body is "hello", the rest is
             // dropped, and the request still counts as a success.
             c.Send(head + "Content-Length: 5\r\n\r\nhello, and more that was never announced");
         },
         HttpError::None, "hello", ""},
        {"a body shorter than its Content-Length, then closed",
         [&](Connection& c) { c.Send(head + "Content-Length: 100\r\n\r\nhello"); },
         HttpError::Other, "", "95 bytes remaining"},
        {"a body shorter than its Content-Length, then silence",
         [&](Connection& c) {
             // The pause keeps the connection open past the client's limits. Returning here would
             // close it and repeat the previous case, which ends as Other because 100 - 5 = 95
             // bytes are missing.
             if (c.Send(head + "Content-Length: 100\r\n\r\nhello")) c.Pause(60000);
         },
         HttpError::TooSlow, "", "too slow"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so its connection count starts at zero and the check for
        // exactly 1 below also shows that a failed request is not tried again.
        test::RawServer server(c.script);
        auto req = http.client().Get(server.Url("/"), ShortLimits());
        StepUntilDone(req);
        ASSERT_TRUE(req->isDone());
        EXPECT_EQ(req->errorKind(), c.error)
            << HttpErrorName(req->errorKind()) << ": " << req->error();
        // Failing rows expect "", so this also checks that the 5 bytes which did arrive in the
        // short-body cases are not handed out.
        EXPECT_EQ(req->body(), c.body);
        if (c.error == HttpError::None) {
            EXPECT_TRUE(req->ok());
        } else {
            EXPECT_FALSE(req->ok());
            EXPECT_NE(req->error().find(c.errorPart), std::string::npos) << req->error();
        }
        EXPECT_EQ(server.connections(), 1);
    }
    EXPECT_EQ(http.client().activeCount(), 0u);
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
    // The whole name has to match, not a prefix: "127.0.0.1.evil" and "localhost.evil" are
    // ordinary names that could lead anywhere. An address needs four parts within 0..255, while
    // letter case and the brackets of an IPv6 literal make no difference.
    for (const auto& c : cases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}

class Fetcher : public Behaviour {
    TF_COMPONENT(Fetcher)
public:
    std::string url;
    // -1 means the routine has not got past its await. 0 would not do, since it is the status
    // expected of a request that got no response.
    long status = -1;
    std::string body;
    long frameDone = -1;

    // Start runs in the first world step after the component is added, so `url` has to be set
    // before that step.
    void Start() override { StartCoroutine(Fetch(url)); }
    // Taken by value so that the routine keeps its own copy across the suspension; a reference
    // parameter would depend on the caller's string still being there.
    Routine Fetch(std::string address) {
        auto req = HttpSystem::Get(address, ShortLimits());
        co_await WaitForHttp(req);
        // `req` lives in the suspended routine, which keeps the request readable here. The frame
        // number is written last, so a frameDone of 0 or more means status and body are already
        // set.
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
    // The request itself is local to the routine, so the loop watches frameDone. Wait only lets
    // the network move; it takes the world step to resume the routine.
    for (int i = 0; i < 1000 && f->frameDone < 0; ++i) {
        http.client().Wait(20);
        world.Step(0.02f);
    }
    EXPECT_EQ(f->status, 200);
    EXPECT_EQ(f->body, "hello");
}

TEST(HttpService, InLockstepAResponseArrivesAtTheNextFrameHoweverSlowTheServer) {
    // The server answers after a pause; a fixed-step run still sees the answer at one frame.
    test::RawServer slow([](test::RawServer::Connection& c) {
        // 300 ms is many frames' worth of real time, yet below the 1 s low-speed window and the 4
        // s total, so no limit cuts the answer short.
        if (c.Pause(300)) c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    });
    World world;
    world.SetLockstep(true);
    world.AddSystem<HttpSystem>();
    world.Step(0.02f);
    auto req = HttpSystem::Get(slow.Url("/"), ShortLimits());
    EXPECT_FALSE(req->isDone());
    // A single step with no Wait loop before it: in lockstep the step itself has to hold until the
    // request is done. Without lockstep it would normally return long before the 300 ms are over.
    world.Step(0.02f);
    ASSERT_TRUE(req->isDone());
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->body(), "hello");
}

TEST(HttpService, AWorldWithoutTheServiceFailsTheRequestAndSaysSo) {
    World world;
    LogCapture cap;
    // Get still returns a request, already done and not ok, so code that awaits or reads it needs
    // no separate path for a world without the system.
    auto req = HttpSystem::Get("http://127.0.0.1:1/");
    EXPECT_TRUE(req->isDone());
    EXPECT_FALSE(req->ok());
    EXPECT_TRUE(cap.Has("HTTP GET http://127.0.0.1:1/: no HTTP service in this world"));
}

TEST(HttpService, DestroyingTheClientCancelsOpenRequests) {
    SilentListener silent;
    // Declared outside the block so that the request outlives its client and can be read after the
    // client's destructor has run.
    std::shared_ptr<HttpRequest> req;
    {
        HttpClient client;
        req = client.Get("http://127.0.0.1:" + std::to_string(silent.port) + "/", ShortLimits());
        // One pump gets the transfer going. As the listener never answers, the request is certain
        // to be still open when the block ends, and Cancelled can only come from the client's
        // destruction.
        client.Pump();
        EXPECT_FALSE(req->isDone());
    }
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->errorKind(), HttpError::Cancelled);
}

}  // namespace
