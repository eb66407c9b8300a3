// Uploads: batches in the documented body every 10 s of real time, deleted only after a 2xx
// answer, tried again after 2, 4, 8 ... 64 s on a refusal or without a connection; nothing leaves
// before consent, nothing older than 30 days leaves at all, and only https (or loopback) is used.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/AppEvents.h"
#include "tests/engine/kits/AnalyticsFixture.h"

namespace tf::test {
namespace {

// RunTo moves the client's upload clock, while the wall member is a separate clock that supplies
// the ts of an event. The test checks both sides of each 10 s mark, so an upload that comes early
// fails as surely as one that never comes.
TEST_F(AnalyticsTest, EventsGoOutEvery10SecondsInTheDocumentedBody) {
    AnalyticsClient& c = Make();
    ASSERT_TRUE(c.LogEvent("level_start", {{"level_name", std::string("Level1")}}));
    // Half a second short of the first mark, so zero requests here shows that the event waits
    // instead of going out when it is logged.
    RunTo(9.5);
    EXPECT_EQ(collector->requests(), 0u);
    RunTo(10);
    ASSERT_EQ(collector->requests(), 1u);
    ASSERT_EQ(collector->Bodies().size(), 1u);
    EXPECT_EQ(collector->Bodies()[0],
              R"({"events":[{"name":"level_start","params":{"level_name":"Level1"},)"
              R"("ts":1766543210.5}]})");
    EXPECT_EQ(c.queue().count(), 0u);
    EXPECT_TRUE(log.Has("analytics: delivered 1 events"));
    // Nothing to send: no request; the next event goes at the next 10 s mark.
    RunTo(20);
    EXPECT_EQ(collector->requests(), 1u);
    // The wall clock jumps by 12 s, yet the second request still comes at 30 on the RunTo clock
    // and not before. Upload times therefore do not follow the wall clock.
    wall += 12;
    c.LogEvent("level_fail", {{"level_name", std::string("Career1")}, {"Score", int64_t(5)}});
    c.LogEvent("game_start");
    RunTo(29.5);
    EXPECT_EQ(collector->requests(), 1u);
    RunTo(30);
    ASSERT_EQ(collector->requests(), 2u);
    // Lines() gathers the accepted events of both requests: index 0 is level_start from the first
    // upload, and 1 and 2 are the pair just sent, in the order they were logged.
    const auto lines = collector->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "level_fail");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["name"], "game_start");
}

// The sizes are pinned as well as the names, so a field added to the body or to an event fails
// here even if the documented ones are still present.
TEST_F(AnalyticsTest, EventsCarryNothingButNameParametersAndTime) {
    AnalyticsClient& c = Make();
    c.LogEvent("game_start");
    c.SetCurrentScreen("main");
    RunTo(10);
    ASSERT_EQ(collector->Bodies().size(), 1u);
    const auto body = nlohmann::json::parse(collector->Bodies()[0]);
    ASSERT_EQ(body.size(), 1u);  // "events" only: no device, user or session
    ASSERT_EQ(body["events"].size(), 2u);
    for (const auto& e : body["events"]) {
        EXPECT_EQ(e.size(), 3u) << e.dump();
        EXPECT_TRUE(e.contains("name") && e.contains("params") && e.contains("ts")) << e.dump();
    }
    EXPECT_EQ(body["events"][0]["params"].size(), 0u);
    EXPECT_EQ(body["events"][1]["name"], "screen_view");
    // The nested braces make nlohmann build an object with the one key screen_name, not an array,
    // so the comparison also rejects extra parameters.
    EXPECT_EQ(body["events"][1]["params"], nlohmann::json({{"screen_name", "main"}}));
}

// With at most 100 events to a batch, 250 events need three requests of 100, 100 and 50. Only the
// first goes at the 10 s mark, and the other two do not wait for the next mark.
TEST_F(AnalyticsTest, ALongQueueGoesOutInBatchesOneAfterAnother) {
    AnalyticsClientOptions o = Options(collector->Url());
    o.maxBatchEvents = 100;
    AnalyticsClient& c = Make(o);
    for (int i = 0; i < 250; ++i) c.LogEvent("tick", {{"n", int64_t(i)}});
    RunTo(10);  // the first batch; the rest follow at the next ticks
    EXPECT_EQ(collector->requests(), 1u);
    RunTo(11);
    EXPECT_EQ(collector->requests(), 3u);
    EXPECT_EQ(c.queue().count(), 0u);
    const auto lines = collector->Lines();
    ASSERT_EQ(lines.size(), 250u);
    // Compares each position with the counter logged for it, so a batch sent twice, skipped or out
    // of order shows up at its first wrong index.
    for (int i = 0; i < 250; ++i) EXPECT_EQ(nlohmann::json::parse(lines[i])["params"]["n"], i);
}

// ExpectBackoff runs the client through its refusals. The delays 2, 4, 8, 16, 32 and 64 belong to
// the first six, so eight requests also cover the stretch where the delay stays at 64 s.
TEST_F(AnalyticsTest, A500IsTriedAgainWithGrowingDelaysAndKeepsTheEvents) {
    collector->SetStatus(500);
    AnalyticsClient& c = Make();
    c.LogEvent("game_start");
    c.LogEvent("level_start", {{"level_name", std::string("Level0")}});
    ExpectBackoff(c, "analytics: 2 events not delivered (status 500); next try in 64 s");
    EXPECT_EQ(collector->requests(), 8u);
    // The collector counted the refused requests but kept none of their events, which is why two
    // lines after the recovery prove a single delivery.
    EXPECT_TRUE(collector->Lines().empty());
    // Accepted at last: delivered once, and back to the 10 s rhythm.
    collector->SetStatus(200);
    // Runs to the time the client itself has planned, so this step holds wherever ExpectBackoff
    // left the clock.
    RunTo(c.nextUploadAt());
    EXPECT_EQ(c.queue().count(), 0u);
    EXPECT_EQ(collector->Lines().size(), 2u);
    EXPECT_EQ(c.consecutiveFailures(), 0);
    EXPECT_EQ(c.nextUploadAt(), now + 10);
}

// Nothing listens on the port, so the attempt fails before there is any status to report. The
// expected log text stops after "connect: " because the reason that follows is not part of the
// check.
TEST_F(AnalyticsTest, NoConnectionIsTriedAgainWithGrowingDelaysAndKeepsTheEvents) {
    AnalyticsClient& c =
        Make(Options("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/collect"));
    c.LogEvent("game_start");
    c.LogEvent("level_start", {{"level_name", std::string("Level0")}});
    ExpectBackoff(c, "analytics: 2 events not delivered (connect: ");
}

// A redirect counts as a failure like the client and server errors do: only a success answer may
// remove events from the queue.
TEST_F(AnalyticsTest, OtherAnswersThanSuccessKeepTheEvents) {
    for (int status : {301, 400, 404, 503}) {
        SCOPED_TRACE(status);
        collector->SetStatus(status);
        // Each pass makes a new client, and the clock goes back to 0 so that RunTo(10) brings that
        // client to its first upload mark.
        now = 0;
        AnalyticsClient& c = Make();
        c.LogEvent("game_start");
        RunTo(10);
        // Exactly one event on each pass, so the queue of the previous client is not carried over
        // into the next.
        EXPECT_EQ(c.queue().count(), 1u);
        EXPECT_EQ(c.consecutiveFailures(), 1);
    }
    EXPECT_TRUE(collector->Lines().empty());
}

TEST_F(AnalyticsTest, NothingLeavesBeforeConsentAndWaitingEventsGoOnceGiven) {
    consent = false;
    AnalyticsClient& c = Make();
    c.LogEvent("game_start");
    c.LogEvent("level_start", {{"level_name", std::string("Level0")}});
    RunTo(120);
    // Asking for an early upload does not get round the missing consent: the next second still
    // brings no request.
    c.FlushSoon();
    RunTo(121);
    EXPECT_EQ(collector->requests(), 0u);
    EXPECT_EQ(c.queue().count(), 2u);
    // Only the flag changes and the client is not told, so it has to ask for consent again at
    // upload time instead of keeping an earlier answer.
    consent = true;
    RunTo(131);  // the next 10 s mark after the last look
    EXPECT_EQ(collector->Lines().size(), 2u);
    EXPECT_EQ(c.queue().count(), 0u);
}

TEST_F(AnalyticsTest, WithoutAConsentAnswerNothingLeaves) {
    // The client is built directly and SetConsent is never called on it. Having no answer must
    // count the same as a refusal.
    client = std::make_unique<AnalyticsClient>(Options(collector->Url()));
    client->Tick(now);
    client->LogEvent("game_start");
    RunTo(60);
    EXPECT_EQ(collector->requests(), 0u);
    EXPECT_EQ(client->queue().count(), 1u);
}

TEST_F(AnalyticsTest, EventsOlderThan30DaysAreDroppedUnsent) {
    consent = false;
    AnalyticsClient& c = Make();
    c.LogEvent("game_start");  // day 0
    wall += 20 * 86400.0;
    c.LogEvent("level_start", {{"level_name", std::string("Level0")}});  // day 20
    // The limit is 30 * 86400 = 2592000 s. The first event is now 2592001 s old and is dropped,
    // while the second is 864001 s old and stays.
    wall += 10 * 86400.0 + 1;  // day 30 and a second: the first is too old
    // Consent is still false here, so old events are removed at an upload mark even when nothing
    // may be sent.
    RunTo(10);
    EXPECT_EQ(c.queue().count(), 1u);
    EXPECT_TRUE(log.Has("analytics: dropped 1 events older than 2592000 s unsent"));
    consent = true;
    RunTo(20);
    ASSERT_EQ(collector->Lines().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(collector->Lines()[0])["name"], "level_start");
}

TEST_F(AnalyticsTest, OnlyHttpsOrLoopbackEndpointsAreUsed) {
    // The host belongs to a range reserved for documentation, and the refusal is logged on
    // creation, before any event exists.
    AnalyticsClient& c = Make(Options("http://192.0.2.7/collect"));
    EXPECT_TRUE(
        log.Has("analytics: endpoint 'http://192.0.2.7/collect' refused: cleartext http to "
                "'192.0.2.7' is not allowed (use https); events stay in the queue"));
    c.LogEvent("game_start");
    RunTo(30);
    EXPECT_EQ(c.queue().count(), 1u);
    EXPECT_EQ(c.consecutiveFailures(), 0);  // never tried
}

TEST_F(AnalyticsTest, APauseAsksForAnUploadAtOnce) {
    World world;
    world.SetLockstep(true);
    AnalyticsClientOptions o = Options(collector->Url());
    AnalyticsSystem& s = AnalyticsSystem::Install(world, o);
    s.client().SetConsent([] { return true; });
    world.Step(0.5f);
    s.client().LogEvent("game_start");
    world.Step(0.5f);
    EXPECT_EQ(collector->requests(), 0u);
    // Only 1 s of frames has passed, far from the 10 s mark, so the upload on the next step can
    // only come from the pause. Losing focus is checked the same way below.
    AppEvents::onPauseRequested.Raise(PauseReason::FocusLost);
    world.Step(0.5f);
    EXPECT_EQ(collector->Lines().size(), 1u);
    s.client().LogEvent("level_start", {{"level_name", std::string("Level0")}});
    AppEvents::onFocusChanged.Raise(false);
    world.Step(0.5f);
    EXPECT_EQ(collector->Lines().size(), 2u);
}

TEST_F(AnalyticsTest, TheWorldsClientTriesOnceMoreAsTheWorldEnds) {
    {
        World world;
        world.SetLockstep(true);
        AnalyticsSystem& s = AnalyticsSystem::Install(world, Options(collector->Url()));
        s.client().SetConsent([] { return true; });
        world.Step(0.1f);
        s.client().LogEvent("game_start");
        world.Step(0.1f);
        EXPECT_EQ(collector->requests(), 0u);
    }
    // The inner scope has destroyed the world after only 0.2 s of frames, so this one event was
    // sent during the teardown.
    EXPECT_EQ(collector->Lines().size(), 1u);
}

TEST_F(AnalyticsTest, TheWorldsClientUploadsOn10SecondsOfItsFrames) {
    World world;
    world.SetLockstep(true);
    AnalyticsSystem& s = AnalyticsSystem::Install(world, Options(collector->Url()));
    s.client().SetConsent([] { return true; });
    world.Step(0.1f);
    s.client().LogEvent("game_start");
    for (int i = 0; i < 98; ++i) world.Step(0.1f);  // 9.9 s
    EXPECT_EQ(collector->requests(), 0u);
    world.Step(0.1f);
    // Two steps carry the total from 9.9 s to 10.1 s, so rounding in the sum of 0.1f steps cannot
    // leave the client just short of the mark.
    world.Step(0.1f);
    EXPECT_EQ(collector->Lines().size(), 1u);
}

}  // namespace
}  // namespace tf::test
