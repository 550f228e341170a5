// The server connection against a scripted transport on the virtual clock:
// start-up order, heartbeat, the 16000 ms time-out, drop rules, reconnect
// back-off, network loss, and pause locking.
#include <gtest/gtest.h>

#include "identity/prefs/PrefKeys.h"
#include "server_link/Functions.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "tests/server_link/unit/LinkFixture.h"

namespace qv {
namespace {

using testing_link::kAddress;
using testing_link::LinkFixture;

// The ping doubles as a probe: each one that is handled puts exactly one kPong into the socket's
// sent list, so a test can tell from that list alone in which frame the receive queue was worked
// off.
const char* kPing = R"({"type":"heartbeatPing","data":{},"code":0})";
const char* kPong = R"({"type":"heartbeatPong","data":{}})";

TEST_F(LinkFixture, ConnectsToTheAccountUrlAndSendsTheStartUpRequestsInOrder) {
    // Set before the link opens, because the start-up list ends with registerFcmToken only if a
    // token is known by then.
    app->state<Global>().setCurrentFcmToken("tok-1");
    loadMain();
    ASSERT_EQ(sockets().size(), 1u) << "the first fixed step makes the attempt";
    EXPECT_EQ(socket().url, "ws://127.0.0.1:8787/websocket/" + kAddress);
    EXPECT_TRUE(connecting->activeSelf());
    EXPECT_GT(inboxClears, 0);
    frame();  // still connecting: no second attempt
    EXPECT_EQ(sockets().size(), 1u);

    socket().acceptConnect();
    frame();
    // The virtual clock moves only with the loop, so the time read just after the frame is still
    // the one that was written into sendTimeOffsetGap.
    const int64_t sentAt = app->clock().unixMs();
    const std::vector<std::string> expected = {
        R"({"type":"serverChecking","data":{}})",
        R"({"type":"checkUpdate","data":"0.1.0"})",
        R"({"type":"fetchAllMessageCountList","data":{}})",
        R"({"type":"fetchSendFailedMessageMap","data":{}})",
        R"({"type":"sendTimeOffsetGap","data":{"sendTimestamp":)" + std::to_string(sentAt) + "}}",
        R"({"type":"subscribeNoti","data":true})",
        R"({"type":"registerFcmToken","data":"tok-1"})",
    };
    // Comparing the whole vector fixes the order of the requests and also proves that nothing else
    // was sent.
    EXPECT_EQ(socket().sent, expected);
    EXPECT_TRUE(pushAlert->activeSelf());
    // The test body never writes this preference, so it is the start-up that leaves it On.
    EXPECT_EQ(app->prefs().GetInt(prefkeys::PushNotification), prefkeys::On);
    EXPECT_FALSE(connecting->activeSelf()) << "hidden at the first step that sees OPENED";
}

// Covers the two things that vary the start-up list: the stored push switch, which becomes the
// data of subscribeNoti, and a missing token, which replaces registerFcmToken by a call of
// initializeFCM.
TEST_F(LinkFixture, PushSwitchOffAndUnknownTokenShapeTheStartUp) {
    app->prefs().SetInt(prefkeys::PushNotification, prefkeys::Off);
    int initialised = 0;
    ServerCommunication::shared(*app).initializeFCM = [&] { ++initialised; };
    connect();
    // connect() cleared the frames; reconnect to look at them again.
    ServerCommunication::CloseSocket(*app);
    // Three steps bring a link up by hand: a frame makes the attempt, the server accepts it, and
    // the next frame sees it open and sends the start-up requests.
    frame();
    socket().acceptConnect();
    frame();
    // Seven requests with a token, as in the previous test, less registerFcmToken gives six, which
    // leaves subscribeNoti last at index 5.
    ASSERT_EQ(socket().sent.size(), 6u) << "no registerFcmToken without a token";
    EXPECT_EQ(socket().sent[5], R"({"type":"subscribeNoti","data":false})");
    // One call comes from the connection made inside connect() and one from the reconnection
    // above.
    EXPECT_EQ(initialised, 2) << "the push set-up is started at each connection without a token";
    EXPECT_EQ(app->prefs().GetInt(prefkeys::PushNotification), prefkeys::Off);
}

TEST_F(LinkFixture, FourteenListenersAreRegisteredAtStart) {
    loadMain();
    for (const char* topic :
         {"fetchAllMessageContentList", "fetchAllMessageCountList", "syncMessageList",
          "confirmMessage", "syncSendFailedMessageList", "fetchSendFailedMessageMap",
          "sendTimeOffsetGap", "heartbeatPing", "checkUpdate", "serverChecking", "broadcastUpdate",
          "registerSpam", "syncSpamUserList", "fetchSpamUserList"})
        EXPECT_EQ(link->listenerCount(topic), 1u) << topic;
    // A request that is only sent has no listener, so other tests can deliver "messaging" as a
    // topic nobody handles.
    EXPECT_EQ(link->listenerCount("messaging"), 0u);
    EXPECT_NE(link->networkRequestEventHandler, nullptr);
}

TEST_F(LinkFixture, HeartbeatsKeepTheConnectionAndAreAnswered) {
    connect();
    for (int i = 0; i < 6; ++i) {
        // Each wait of 10000 ms stays below the 16000 ms limit, but two of them together exceed
        // it. The link therefore survives the six rounds only if each ping restarts the timer.
        run(10000);
        deliver(kPing);
        frame();
    }
    EXPECT_EQ(sockets().size(), 1u) << "60 s of pings every 10 s: never closed";
    EXPECT_FALSE(socket().closeRequested);
    EXPECT_EQ(socket().sent, std::vector<std::string>(6, kPong));
}

TEST_F(LinkFixture, SilenceForMoreThan16000msClosesAndTheNextStepReconnects) {
    connect();
    const int64_t opened = now();  // the timer restarted at the start of this frame
    // Nothing has elapsed since the line above, so this runs the full 16000 ms and stops on the
    // limit itself; the comparison with the time-out is strict.
    run(16000 - (now() - opened));
    ASSERT_EQ(now() - opened, 16000);
    EXPECT_FALSE(socket().closeRequested) << "exactly 16000 ms is not more than the time-out";
    // Shown by hand so that the check below can see the time-out hide it.
    loading->setActive(true);
    frame();
    EXPECT_TRUE(socket().closeRequested);
    // 1000 is the WebSocket status code for a normal closure.
    EXPECT_EQ(socket().closeCode, 1000);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_EQ(client(), nullptr);
    // The step that closes the link only discards the client. Opening a new one is left to the
    // following step, so the two never happen in one.
    EXPECT_EQ(sockets().size(), 1u);
    frame();
    EXPECT_EQ(sockets().size(), 2u) << "a new attempt at the following step";
    EXPECT_TRUE(connecting->activeSelf());
}

// A half-open link: the user keeps sending every 10 s, the server says
// nothing. Only received frames prove the link alive.
TEST_F(LinkFixture, OnlyReceivedFramesRestartTheTimeOutNotSends) {
    int ended = 0;
    ServerCommunication::shared(*app).linkEnded = [&] { ++ended; };
    connect();
    // Keeps hold of the first socket, because after a reconnection the factory's last socket is a
    // different one.
    auto first = factory->inner.last();
    run(10000);
    // The topic has no listener, yet the frame still counts as a sign of life: the timer is
    // restarted by what is received, not by what is handled.
    deliver(R"({"type":"nobodyListens","data":{}})");
    const int64_t heard = now();
    // The loop body runs at 0 and at 10000 ms of silence, with two sends each time, which makes
    // the four frames counted below. The second wait crosses 16000 ms, so the loop ends at 20000
    // with the link already closed.
    while (now() - heard <= 16000) {
        EXPECT_FALSE(first->closeRequested) << now() - heard;
        ServerCommunication::SendRequest(*app, "messaging", Json::object());
        ServerCommunication::SendRequest(*app, "alivePing");
        run(10000);
    }
    EXPECT_TRUE(first->closeRequested);
    EXPECT_LE(now() - heard, 20000) << "closed at the first step past 16000 ms";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(first->sent.size(), 4u) << "two rounds of sends went out before the time-out";
}

TEST_F(LinkFixture, AHandshakeNeverAnsweredIsGivenUpAfter16000ms) {
    int ended = 0;
    ServerCommunication::shared(*app).linkEnded = [&] { ++ended; };
    loadMain();
    auto first = factory->inner.last();
    // With a body this request is kept until the link opens. Since the handshake never completes
    // it is never sent, and linkEnded is the only sign the sender gets.
    ServerCommunication::SendRequest(*app, "messaging", Json::object());  // queued
    // Stops 100 ms short of the limit; the next 200 ms carry the total to 16100 and past it.
    run(15900);
    EXPECT_EQ(client()->getState(), CustomState::CONNECTING);
    EXPECT_EQ(ended, 0);
    run(200);
    EXPECT_TRUE(first->closeRequested) << "the attempt is given up";
    EXPECT_EQ(ended, 1) << "what was handed over is known to be lost";
    EXPECT_TRUE(connecting->activeSelf());
    EXPECT_TRUE(app->log().contains("WebSocket connect time-out: no answer for 16000 ms"));
    // Longer than the longest back-off of about 2000 ms, so a second attempt must fall within it.
    run(3000);
    EXPECT_EQ(sockets().size(), 2u) << "a new attempt follows";
}

// A server that closes politely (a close frame or the end of the stream)
// ends the link at once; the usual reconnection runs at the next step.
TEST_F(LinkFixture, ACloseByTheServerEndsTheLinkAndReconnects) {
    int ended = 0;
    ServerCommunication::shared(*app).linkEnded = [&] { ++ended; };
    connect();
    deliver(kPing);
    frame();
    // Sent just before the server goes away. Whether it was processed can't be known here, which
    // is why the end of the link has to be reported through linkEnded.
    ServerCommunication::SendRequest(*app, "messaging", Json::object());
    socket().endByPeer();
    frame();
    EXPECT_EQ(client(), nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(connecting->activeSelf());
    frame();
    EXPECT_EQ(sockets().size(), 2u) << "a first failure is retried at once";
}

TEST_F(LinkFixture, AStalledLoopTimesOutBeforeTheQueuedFramesAreHandled) {
    connect();
    auto first = factory->inner.last();
    deliver(kPing);
    deliver(kPing);
    // Clock and loop are moved by the same amount, so the whole stall arrives as a single long
    // frame. The time-out is checked before the receive queue is worked off; in the other order
    // the waiting pings would restart the timer and hide the silence.
    app->virtualClock()->advance(17000);
    app->loop().frame(17000);
    EXPECT_TRUE(first->closeRequested);
    EXPECT_TRUE(first->sent.empty()) << "the queued pings were not handled";
}

TEST_F(LinkFixture, ATextThatIsNotJsonIsDroppedAndTheRestWaitsForTheNextStep) {
    connect();
    deliver("abc");
    deliver(kPing);
    // The malformed text ends the handling for this step but costs only itself: the ping stays in
    // the queue and is answered in the next frame.
    frame();
    EXPECT_TRUE(socket().sent.empty());
    frame();
    EXPECT_EQ(socket().sent, std::vector<std::string>{kPong});
}

TEST_F(LinkFixture, AFrameWithoutTypeRestartsTheTimerAndEndsThePump) {
    connect();
    run(15000);
    deliver(R"({"data":{}})");
    deliver(kPing);
    frame();
    EXPECT_TRUE(socket().sent.empty());
    // 15000 ms before and 15000 ms after make 30000 since the connection, so without a restart in
    // between the link would have been closed.
    run(15000);  // the typeless frame restarted the timer; the ping came a step later
    EXPECT_FALSE(socket().closeRequested);
    EXPECT_EQ(socket().sent, std::vector<std::string>{kPong});
}

TEST_F(LinkFixture, UnknownTopicsAreIgnoredWithinTheSameStep) {
    connect();
    // A well-formed frame without a listener does not stop the handling, unlike malformed text or
    // a frame without a type, so the ping behind it is answered in the same frame.
    deliver(R"({"type":"messaging","data":{},"code":0})");
    deliver(kPing);
    frame();
    EXPECT_EQ(socket().sent, std::vector<std::string>{kPong});
}

TEST_F(LinkFixture, AFailingListenerSkipsTheOthersAndEndsThePump) {
    connect();
    std::vector<std::string> calls;
    // Listeners of a topic run in the order they were added, so the one that throws has to be
    // registered first for the skipping of the second to show.
    link->On("x", [&](const Json&, const Json&) {
        calls.push_back("first");
        throw std::runtime_error("boom");
    });
    link->On("x", [&](const Json&, const Json&) { calls.push_back("second"); });
    deliver(R"({"type":"x"})");
    deliver(kPing);
    // The exception does not leave the frame. It drops the rest of this topic's listeners and
    // postpones the queue, and the ping is answered one frame later.
    frame();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_TRUE(socket().sent.empty());
    frame();
    EXPECT_EQ(socket().sent, std::vector<std::string>{kPong});
}

TEST_F(LinkFixture, ListenerRegistryOnAndOff) {
    loadMain();
    int runs = 0;
    // On() returns a reference to the listener, which is what Off() needs to remove that one
    // entry; Off() with the topic alone removes them all.
    auto ref = link->On("t", [&](const Json&, const Json&) { ++runs; });
    link->On("t", ref);  // the same listener twice runs twice
    EXPECT_EQ(link->listenerCount("t"), 2u);
    link->Off("t", ref);
    EXPECT_EQ(link->listenerCount("t"), 1u) << "only the first occurrence goes";
    link->Off("t");
    EXPECT_EQ(link->listenerCount("t"), 0u);
    // A topic that never had a listener is an error in both forms, so callers must not use Off()
    // as a harmless clean-up.
    EXPECT_THROW(link->Off("never"), std::out_of_range);
    EXPECT_THROW(link->Off("never", ref), std::out_of_range);
}

TEST_F(LinkFixture, RequestsWithoutBodyWaitForNothingWhileConnecting) {
    loadMain();
    ASSERT_EQ(client()->getState(), CustomState::CONNECTING);
    // Two rules apply before the link is open. A request without a body is dropped, since the
    // start-up sends this fetch anyway, while one with a body is queued and goes out as soon as
    // the connection is accepted.
    NetworkRequestEventHandler::fetchAllMessageCountList(*app);  // dropped
    NetworkRequestEventHandler::subscribeNoti(*app, false);      // queued
    socket().acceptConnect();
    ASSERT_FALSE(socket().sent.empty());
    // Checked before any frame has run: the queue is flushed by the acceptance itself and so gets
    // ahead of the start-up requests.
    EXPECT_EQ(socket().sent.front(), R"({"type":"subscribeNoti","data":false})");
    frame();
    // One queued frame and six start-up requests, as no token is set. Had the dropped fetch been
    // queued as well, there would be eight.
    EXPECT_EQ(sentTypes().size(), 7u) << "the queued frame, then the six start-up requests";
}

TEST_F(LinkFixture, NoClientNoFrameNoTimerChange) {
    loadMain();
    auto& s = ServerCommunication::shared(*app);
    // Lets the timer reach a value other than zero, so that a restart by either send would be
    // visible. 5000 ms is still well inside the handshake time-out.
    run(5000);
    // Takes only the client away and leaves the rest of the shared state, including the timer, in
    // place. Sends with and without a body must then both do nothing.
    s.client.reset();
    const int64_t before = s.websocketTimeoutTimer->getElapsedTime();
    ServerCommunication::SendRequest(*app, "alivePing");
    ServerCommunication::SendRequest(*app, "subscribeNoti", true);
    EXPECT_EQ(s.websocketTimeoutTimer->getElapsedTime(), before);
}

TEST_F(LinkFixture, RefusedAttemptsBackOffUpToEveryTwoSeconds) {
    factory->inner.autoRefuse = true;
    loadMain();
    // 20 s in fixed steps of 20 ms are 1000 steps. With waits that grow to about 2000 ms, only
    // some 8 to 16 of them may make an attempt.
    run(20000);
    const auto& t = factory->times;
    ASSERT_GE(t.size(), 8u);
    EXPECT_LE(t.size(), 16u) << "not one attempt per fixed step (that would be 1000)";
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
    // 40 ms are two fixed steps: one notices the refusal and the next tries again.
    EXPECT_LE(gaps[0], 40) << "the first retry goes at once";
    for (size_t i = 1; i < gaps.size(); ++i) {
        // Attempts happen only on fixed steps, so a gap may come out one 20 ms step shorter than
        // the one before without the back-off having shrunk.
        EXPECT_GE(gaps[i], gaps[i - 1] - 20) << i;
        EXPECT_LE(gaps[i], 2000 + 40) << i;
    }
    EXPECT_GE(gaps.back(), 2000);
    EXPECT_TRUE(connecting->activeSelf());
    EXPECT_TRUE(
        app->log().contains("WebSocket connect failed: Server crashed or Service Unavailable"));

    // The server is back: the next attempt connects, and once the link has
    // stayed up a dropped link is retried at once.
    factory->inner.autoRefuse = false;
    factory->inner.autoAccept = true;
    // Just over the longest gap of 2000 ms, so an attempt is certain to fall due within it.
    run(2100);
    ASSERT_EQ(client()->getState(), CustomState::OPENED);
    deliver(kPing);
    // Only a link that has been up this long resets the back-off. If it were cut earlier, the next
    // attempt could still have to wait and the check at the end would fail.
    run(ServerCommunication::kStableLinkMs);
    socket().failReceive();
    frame();  // sees CLOSED: discards the client
    // Counted after the closing step, so the one additional socket can only come from the frame
    // that follows.
    const size_t made = sockets().size();
    frame();
    EXPECT_EQ(sockets().size(), made + 1);
}

// A server whose every link dies right after its first answer was handled
// (as one whose next answer is too large): hearing a frame does not reset the
// back-off, only a link that stayed up does.
TEST_F(LinkFixture, ALinkThatDiesAfterEveryAnswerIsRetriedWithBackOff) {
    factory->inner.autoAccept = true;
    // The server answers from inside the send, so the reply to the first start-up request is
    // already queued while the remaining requests are still going out.
    factory->inner.onSent = [](FakeWebSocket& s, const std::string& text) {
        if (text.find("serverChecking") != std::string::npos)
            s.deliver(R"({"type":"serverChecking","data":false,"code":0})");
    };
    loadMain();
    for (int step = 0; step < 32000 / 20; ++step) {
        frame();
        auto c = client();
        // Its start-up requests went out and the answer was handled: now it dies.
        if (c && c->getState() == CustomState::OPENED && !socket().sent.empty() &&
            c->receiveQueue().empty())
            socket().failReceive();
    }
    // At one attempt per 2 s, 32 s hold about 16 links. The range of 12 to 24 leaves room for the
    // quicker first retries and for the short life of each link.
    EXPECT_LE(sockets().size(), 24u) << "not one link every few steps";
    EXPECT_GE(sockets().size(), 12u) << "but it keeps trying, every 2 s at most";
}

TEST_F(LinkFixture, AnAnswerOverTheFrameLimitIsReportedOnceAndNotAskedForAgain) {
    factory->inner.autoAccept = true;
    // The payload alone is as long as the frame limit, so with the JSON around it the frame is
    // certain to exceed it.
    factory->inner.onSent = [](FakeWebSocket& s, const std::string& text) {
        if (text.find("fetchSendFailedMessageMap") != std::string::npos)
            s.deliver("{\"type\":\"fetchSendFailedMessageMap\",\"data\":\"" +
                      std::string(WsClient::MAXREADSIZE, 'x') + "\"}");
    };
    loadMain();
    loading->setActive(true);  // the reading screen waits for a list
    frame();
    frame();
    EXPECT_TRUE(tooLarge->activeSelf());
    EXPECT_FALSE(loading->activeSelf()) << "no \"...\" forever";
    EXPECT_TRUE(
        app->log().contains("WebSocket: a frame over 1048576 bytes was refused; "
                            "not reconnecting until the user asks"));
    // With the ordinary back-off 60 s would bring around thirty attempts. A frame over the limit
    // has to stop them altogether, since the start-up would ask for the same answer on each new
    // link.
    run(60000);
    EXPECT_EQ(sockets().size(), 1u) << "no new link until the user asks";
    EXPECT_TRUE(tooLarge->activeSelf());

    link->retryAfterTooLarge();
    EXPECT_FALSE(tooLarge->activeSelf());
    // Removed before the next step, or the new link would receive the same oversized answer and be
    // stopped again.
    factory->inner.onSent = nullptr;
    frame();
    EXPECT_EQ(sockets().size(), 2u);
    EXPECT_EQ(client()->getState(), CustomState::OPENED);
}

// A server flooding 500 KB frames faster than the steps take them: each link
// ends at the receive cap as a failure, and the next ones back off.
TEST_F(LinkFixture, AFloodPastTheReceiveCapEndsTheLinkAndBacksOff) {
    factory->inner.autoAccept = true;
    // The loop ends when the client stops reading. Each frame has 512022 bytes and none is handled
    // while the callback runs, so 32 of them fit below 16777216 and the 33rd goes past it.
    factory->inner.onSent = [](FakeWebSocket& s, const std::string& text) {
        if (text.find("serverChecking") == std::string::npos) return;
        const std::string big = R"({"type":"x","data":")" + std::string(500 * 1024, 'x') + "\"}";
        while (s.reading) s.deliver(big);
    };
    loadMain();
    run(20000);
    EXPECT_TRUE(app->log().contains(
        "WebSocket: more than 16777216 bytes received and not yet handled; reconnecting"));
    EXPECT_GE(sockets().size(), 6u);
    EXPECT_LE(sockets().size(), 16u);
    // A single frame of 512022 bytes is below the 1048576 limit. The failure is therefore an
    // ordinary one with automatic retries, not the kind that waits for the user.
    EXPECT_FALSE(tooLarge->activeSelf());
}

TEST_F(LinkFixture, AReadErrorClosesAndReconnects) {
    connect();
    deliver(kPing);
    frame();
    // Breaks the link from the reading side. The next frame discards the client and shows the
    // popup, and the one after it opens the new link.
    socket().failReceive();
    frame();
    EXPECT_EQ(client(), nullptr);
    EXPECT_TRUE(connecting->activeSelf());
    frame();
    EXPECT_EQ(sockets().size(), 2u);
}

TEST_F(LinkFixture, LosingTheNetworkShowsItsPopupAndEmptiesTheInbox) {
    connect();
    auto& net = static_cast<SettableNetwork&>(*app->network);
    // Shown by hand, because a missing network must replace this popup with its own and not show
    // both.
    connecting->setActive(true);
    // Connecting has already cleared the inbox, so the count starts again here to isolate the
    // clearing caused by the loss.
    inboxClears = 0;
    net.up = false;
    frame();
    EXPECT_TRUE(networkFail->activeSelf());
    EXPECT_FALSE(connecting->activeSelf());
    EXPECT_EQ(inboxClears, 1);
    EXPECT_EQ(client(), nullptr);
    run(1000);
    EXPECT_EQ(sockets().size(), 1u) << "nothing is tried without a network";
    net.up = true;
    // One frame both hides the popup and makes the attempt; coming back from a lost network
    // involves no back-off wait.
    frame();
    EXPECT_FALSE(networkFail->activeSelf());
    EXPECT_EQ(sockets().size(), 2u);
}

TEST_F(LinkFixture, ServerStatusAndUpdateAnswersDriveThePopups) {
    connect();
    // Here true means that the server is not available, so the popup follows the value directly.
    deliver(R"({"type":"serverChecking","data":true,"code":0})");
    frame();
    EXPECT_TRUE(unavailable->activeSelf());
    deliver(R"({"type":"serverChecking","data":false,"code":0})");
    frame();
    EXPECT_FALSE(unavailable->activeSelf());
    deliver(R"({"type":"checkUpdate","data":false,"code":0})");
    frame();
    EXPECT_FALSE(update->activeSelf());
    // The text "True" counts like the boolean true, as isTrueText defines it.
    deliver(R"({"type":"checkUpdate","data":"True","code":0})");
    frame();
    EXPECT_TRUE(update->activeSelf());
    // Hidden again so that the broadcast, which carries no data at all, has to show it by itself.
    update->setActive(false);
    deliver(R"({"type":"broadcastUpdate"})");
    frame();
    EXPECT_TRUE(update->activeSelf());
}

// A push carries no content of its own into the lists; it only triggers the request that fetches
// them. All three are handled in one frame and the requests keep the order of arrival.
TEST_F(LinkFixture, PushesAskForTheMatchingFetch) {
    connect();
    deliver(R"({"type":"syncMessageList","data":{}})");
    deliver(R"({"type":"syncSendFailedMessageList","data":{}})");
    deliver(R"({"type":"syncSpamUserList","data":{}})");
    frame();
    EXPECT_EQ(socket().sent, (std::vector<std::string>{
                                 R"({"type":"fetchAllMessageCountList","data":{}})",
                                 R"({"type":"fetchSendFailedMessageMap","data":{}})",
                                 R"({"type":"fetchSpamUserList","data":{}})",
                             }));
}

TEST_F(LinkFixture, AnswersReachTheHandlersOfTheirScreens) {
    connect();
    std::vector<std::pair<Json, Json>> seen;
    // Installed after the listeners were registered, which works because the handler is looked up
    // when an answer arrives.
    link->handlers.registerSpam = [&](const Json& d, const Json& c) { seen.push_back({d, c}); };
    deliver(R"({"type":"registerSpam","data":{},"code":-4})");
    deliver(R"({"type":"fetchSpamUserList","data":"a,b"})");  // no handler installed: nothing
    frame();
    ASSERT_EQ(seen.size(), 1u);
    // The code reaches the handler unchanged as its second argument, negative values included.
    EXPECT_EQ(seen[0].second, -4);
}

TEST_F(LinkFixture, TheClockOffsetAnswerSetsBothOffsets) {
    connect();
    auto& g = app->state<Global>();
    // Until an answer has arrived the offset is the fixed default of 2000 ms.
    EXPECT_EQ(NetworkRequestEventHandler::transactionOffset(*app), 2000);
    struct Case {
        const char* data;
        int64_t stored;
    };
    // The cases share one stored value and depend on their order. "42" in quotes is accepted as an
    // integer; the text, the fraction and the object after it are refused and leave the 42 in
    // place.
    const Case cases[] = {{"1500", 1500},  {"-20000", -20000}, {"\"42\"", 42},
                          {"\"abc\"", 42}, {"1.5", 42},        {"{}", 42}};
    for (const auto& c : cases) {
        deliver(std::string(R"({"type":"sendTimeOffsetGap","data":)") + c.data + "}");
        frame();
        EXPECT_EQ(g.serverClientLatency, c.stored) << c.data;
    }
    deliver(R"({"type":"sendTimeOffsetGap","data":-20000})");
    frame();
    // Both offsets add 700 to the latency, here -20000 + 700 = -19300. The transaction offset
    // stops at -10000 while the wallet offset has no such floor.
    EXPECT_EQ(Functions::getTransactionTimestampOffset(g.serverClientLatency), -10000);
    EXPECT_EQ(Functions::getWalletTransactionTimestampOffset(g.serverClientLatency), -19300);
}

TEST_F(LinkFixture, PauseForgetsTheKeyClosesAndReturnsToTheStartScene) {
    connect();
    UnlockedIdentity::of(*app).MyPrivateKeyMemory = std::string(64, 'a');
    app->pause(true);
    // The key, the socket and the client are gone as soon as pause() returns. Only the scene
    // change waits for a frame, which matters because a paused application may not get another
    // one.
    EXPECT_TRUE(UnlockedIdentity::of(*app).MyPrivateKeyMemory.empty());
    EXPECT_TRUE(socket().closeRequested);
    EXPECT_EQ(client(), nullptr);
    frame();
    EXPECT_EQ(app->scenes().activeScene(), 0);
}

TEST_F(LinkFixture, NoLinkIsOpenedOnTheWayToTheStartScene) {
    connect();
    // After 15 s of life the back-off is reset. Without this a waiting retry, and not the pause,
    // could be the reason why no second socket appears.
    for (int i = 0; i < 3; ++i) {  // a link that has lived: reconnects come at once
        deliver(kPing);
        run(5000);
    }
    app->pause(true);
    frame();  // its fixed step comes before the scene change
    EXPECT_EQ(app->scenes().activeScene(), 0);
    EXPECT_EQ(sockets().size(), 1u);
    EXPECT_EQ(client(), nullptr) << "the server must see the paused phone gone";
}

TEST_F(LinkFixture, APauseForTheShareSheetKeepsKeyAndConnection) {
    connect();
    UnlockedIdentity::of(*app).MyPrivateKeyMemory = std::string(64, 'a');
    auto& s = ServerCommunication::shared(*app);
    // The flag exempts one pause from locking. The resume resets it, and the scene stays at 1 so
    // no PIN is asked for.
    s.is_shared_cliked = true;
    app->pause(true);
    EXPECT_EQ(UnlockedIdentity::of(*app).MyPrivateKeyMemory, std::string(64, 'a'));
    EXPECT_NE(client(), nullptr);
    app->pause(false);
    EXPECT_FALSE(s.is_shared_cliked);
    frame();
    EXPECT_EQ(app->scenes().activeScene(), 1);
    EXPECT_FALSE(socket().closeRequested);
}

TEST_F(LinkFixture, ResumeClearsNotificationsAndAsksForThePinAgain) {
    connect();
    int cleared = 0;
    ServerCommunication::shared(*app).clearNotification = [&] { ++cleared; };
    // A resume without the share flag locks even though no pause came before it in this test, so
    // the return to scene 0 does not depend on pause(true) having run.
    app->pause(false);
    EXPECT_EQ(cleared, 1);
    frame();
    EXPECT_EQ(app->scenes().activeScene(), 0);
}

TEST_F(LinkFixture, QuitLocksAndCloses) {
    connect();
    UnlockedIdentity::of(*app).MyPrivateKeyMemory = std::string(64, 'b');
    // Locks and closes just as a pause does; the scene still needs one more frame to change.
    app->quit();
    EXPECT_TRUE(UnlockedIdentity::of(*app).MyPrivateKeyMemory.empty());
    EXPECT_TRUE(socket().closeRequested);
    frame();
    EXPECT_EQ(app->scenes().activeScene(), 0);
}

TEST_F(LinkFixture, TheQuitControlAsksTheFrontEndToExit) {
    connect();
    UnlockedIdentity::of(*app).MyPrivateKeyMemory = std::string(64, 'b');
    // Sets exitRequested and leaves the actual exit to the owner of the application, but the key
    // and the client are already gone when it returns.
    link->quitApplication();
    EXPECT_TRUE(app->exitRequested);
    EXPECT_TRUE(UnlockedIdentity::of(*app).MyPrivateKeyMemory.empty());
    EXPECT_EQ(client(), nullptr);
}

TEST_F(LinkFixture, TheConnectionOutlivesASceneChangeAndIsNotOpenedTwice) {
    connect();
    auto before = client();
    // The client belongs to the state shared through ServerCommunication::shared and not to the
    // scene's component, so the new component has to adopt it.
    app->scenes().loadSceneNow(1);  // a new main scene with a fresh component
    frame();
    frame();
    EXPECT_EQ(client(), before);
    EXPECT_EQ(sockets().size(), 1u);
    deliver(kPing);
    frame();
    // Exactly one pong shows that the old component no longer handles frames beside the new one,
    // and that the start-up requests were not repeated on the surviving link.
    EXPECT_EQ(socket().sent, std::vector<std::string>{kPong});
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A frame that arrives between two fixed steps is handled in the next frame,
// and that frame is drawn even while idle frames are thinned to one in ten.
TEST_F(LinkFixture, AFrameIsHandledAndDrawnInTheFrameAfterItArrives) {
    connect();
    int drawn = 0;
    app->loop().draw = [&drawn] { ++drawn; };
    app->loop().frame(1);  // the fixed steps are in step again
    app->loop().renderFrameInterval = 10;
    // Frames of 1 ms are used from here so that the few that follow stay below the 20 ms of a
    // fixed step; the unchanged count is checked at the end.
    const uint64_t steps = app->loop().fixedStepsRun();
    // Runs at least three idle frames and goes on while the next frame number is a multiple of
    // ten. With 29 frames run the next would be 30, so one more is taken and the ping is handled
    // in frame 31, which the interval alone would not draw.
    for (int i = 0; i < 3 || (app->loop().framesRun() + 1) % 10 == 0; ++i) app->loop().frame(1);
    const int idle = drawn;  // and the next frame is not one the interval draws
    deliver(kPing);
    app->loop().frame(1);
    EXPECT_EQ(app->loop().fixedStepsRun(), steps);  // no fixed step came in between
    EXPECT_EQ(socket().sent, std::vector<std::string>{kPong});
    EXPECT_EQ(drawn, idle + 1);
}

}  // namespace
}  // namespace qv
