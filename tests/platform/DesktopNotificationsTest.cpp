// Notifications through the session bus: a private dbus-daemon with a test notification service
// on it.

#include "cuvo/platform/DesktopNotifications.h"

#include "DesktopProbe.h"
#include "support/FakeNotificationServer.h"
#include "support/SessionBus.h"
#include "support/TemporaryDesktop.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace cuvo;
using namespace std::chrono_literals;
using platform::DesktopNotifications;
using testing_support::FakeNotificationServer;
using testing_support::SessionBus;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

DesktopNotifications::Notification saved() {
    DesktopNotifications::Notification notification;
    notification.summary = "Saved to Cuvo";
    notification.body = "Grandma’s Plum Cake & more";
    notification.icon = "cuvo";
    notification.actions = {{"open", "Open in Cuvo"}, {"undo", "Undo"}};
    notification.expireTimeout = 8000ms;
    return notification;
}

TEST(DesktopNotifications, NotificationReachesTheService) {
    SessionBus bus;
    FakeNotificationServer server(bus.address());
    auto notifications = DesktopNotifications::connect(bus.address());
    ASSERT_TRUE(notifications);
    const auto id = notifications->show(saved());
    ASSERT_TRUE(id);
    const auto shown = server.notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, *id);
    EXPECT_EQ(shown[0].appName, "Cuvo");
    EXPECT_EQ(shown[0].replacesId, 0u);
    EXPECT_EQ(shown[0].summary, "Saved to Cuvo");
    EXPECT_EQ(shown[0].body, "Grandma’s Plum Cake & more");
    EXPECT_EQ(shown[0].icon, "cuvo");
    EXPECT_EQ(shown[0].actions, (std::vector<std::pair<std::string, std::string>>{
                                    {"open", "Open in Cuvo"}, {"undo", "Undo"}}));
    EXPECT_EQ(shown[0].expireTimeout, 8000);

    auto plain = DesktopNotifications::Notification{};
    plain.summary = "No actions";
    const auto second = notifications->show(plain);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *id);
    EXPECT_EQ(server.notifications().at(1).expireTimeout, -1) << "the server's default";
    EXPECT_TRUE(server.notifications().at(1).actions.empty());
}

TEST(DesktopNotifications, TheBodyStaysPlainTextWhereTheServiceReadsMarkup) {
    SessionBus bus;
    FakeNotificationServer server(bus.address());
    server.readBodyMarkup();
    auto notifications = DesktopNotifications::connect(bus.address());
    ASSERT_TRUE(notifications);
    auto notification = saved();
    notification.body = "/recipes/Fish & Chips <b>(2)</b>";
    ASSERT_TRUE(notifications->show(notification));
    EXPECT_EQ(server.notifications().at(0).body,
              "/recipes/Fish &amp; Chips &lt;b&gt;(2)&lt;/b&gt;");
}

TEST(DesktopNotifications, NothingShownWithoutAWillingService) {
    SessionBus bus;
    {
        auto notifications = DesktopNotifications::connect(bus.address());
        ASSERT_TRUE(notifications);
        EXPECT_EQ(notifications->show(saved()), std::nullopt) << "no service on the bus";
    }
    FakeNotificationServer server(bus.address());
    server.refuse();
    auto notifications = DesktopNotifications::connect(bus.address());
    ASSERT_TRUE(notifications);
    EXPECT_EQ(notifications->show(saved()), std::nullopt) << "the service refuses";
}

TEST(DesktopNotifications, WaitForActionTellsWhatTheUserDid) {
    enum class Answer { action, closed, none };
    const struct Case {
        const char* name;
        FakeNotificationServer::Delivery delivery;
        Answer answer;
        bool answeredBeforeTheWait; // between show() and waitForAction()
        std::optional<std::string> expected;
    } cases[] = {
        {"an action, broadcast", FakeNotificationServer::Delivery::broadcast, Answer::action, false,
         "open"},
        {"an action, sent to us alone", FakeNotificationServer::Delivery::toSender, Answer::action,
         false, "open"},
        {"an action before the wait began", FakeNotificationServer::Delivery::broadcast,
         Answer::action, true, "open"},
        {"closed", FakeNotificationServer::Delivery::broadcast, Answer::closed, false,
         std::nullopt},
        {"closed, sent to us alone, before the wait", FakeNotificationServer::Delivery::toSender,
         Answer::closed, true, std::nullopt},
        {"no answer until the deadline", FakeNotificationServer::Delivery::broadcast, Answer::none,
         false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionBus bus;
        FakeNotificationServer server(bus.address(), c.delivery);
        auto notifications = DesktopNotifications::connect(bus.address());
        ASSERT_TRUE(notifications);
        const auto id = notifications->show(saved());
        ASSERT_TRUE(id);
        auto answer = [&] {
            if (c.answer == Answer::action)
                server.emitActionInvoked(*id, "open");
            if (c.answer != Answer::none)
                server.emitNotificationClosed(*id, 2);
        };
        std::jthread later;
        if (c.answeredBeforeTheWait)
            answer();
        else
            later = std::jthread([&] {
                std::this_thread::sleep_for(200ms);
                answer();
            });
        const auto deadline = Clock::now() + (c.answer == Answer::none ? 1s : 20s);
        EXPECT_EQ(notifications->waitForAction(*id, deadline), c.expected);
        if (c.answer == Answer::none) {
            EXPECT_GE(Clock::now(), deadline);
        }
    }
}

TEST(DesktopNotifications, AnswersForTwoNotificationsStayApart) {
    SessionBus bus;
    FakeNotificationServer server(bus.address());
    auto notifications = DesktopNotifications::connect(bus.address());
    ASSERT_TRUE(notifications);
    const auto first = notifications->show(saved());
    const auto second = notifications->show(saved());
    ASSERT_TRUE(first && second);
    server.emitActionInvoked(*second, "undo");
    server.emitNotificationClosed(*second, 2);
    server.emitNotificationClosed(*first, 1);
    const auto deadline = Clock::now() + 20s;
    EXPECT_EQ(notifications->waitForAction(*first, deadline), std::nullopt);
    EXPECT_EQ(notifications->waitForAction(*second, deadline), "undo");
    EXPECT_EQ(notifications->waitForAction(*second, Clock::now() + 300ms), std::nullopt)
        << "an answer is told once";
}

TEST(DesktopNotifications, WaitEndsWhenTheBusGoes) {
    std::optional<SessionBus> bus(std::in_place);
    std::optional<FakeNotificationServer> server(std::in_place, bus->address());
    auto notifications = DesktopNotifications::connect(bus->address());
    ASSERT_TRUE(notifications);
    const auto id = notifications->show(saved());
    ASSERT_TRUE(id);
    std::jthread ending([&] {
        std::this_thread::sleep_for(200ms);
        server.reset();
        bus.reset();
    });
    const auto deadline = Clock::now() + 60s;
    EXPECT_EQ(notifications->waitForAction(*id, deadline), std::nullopt);
    EXPECT_LT(Clock::now(), deadline - 30s) << "not the deadline: the end of the bus";
}

TEST(DesktopNotifications, ConnectFindsTheSessionBusOrNone) {
    // Run in a process of its own with an environment made for each case; a dbus-launch of ours
    // first on PATH tells whether anything tried to start a bus.
    SessionBus bus;
    testing_support::TemporaryDesktop folder; // a runtime folder without a bus, and the PATH
    folder.script("bin/dbus-launch", "touch launched\nexit 1\n");
    const auto noBusFolder = folder.folder() / "runtime";
    std::filesystem::create_directories(noBusFolder);

    const struct Case {
        const char* name;
        std::optional<std::string> address; // DBUS_SESSION_BUS_ADDRESS; nothing: unset
        std::filesystem::path runtime;      // XDG_RUNTIME_DIR
        std::string expected;
    } cases[] = {
        {"no address and no bus socket", std::nullopt, noBusFolder, "none"},
        {"an address that would start a bus", "autolaunch:", noBusFolder, "none"},
        {"an address where nothing listens", "unix:path=" + (noBusFolder / "gone").string(),
         noBusFolder, "none"},
        {"the address", bus.address(), noBusFolder, "connected"},
        {"the socket in the runtime folder", std::nullopt, bus.folder(), "connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.folder() / "launched");
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text = *entry;
            if (!text.starts_with("DBUS_SESSION_BUS_ADDRESS=") &&
                !text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("PATH=") &&
                !text.starts_with("DISPLAY="))
                environment.emplace_back(text);
        }
        if (c.address)
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + *c.address);
        environment.push_back("XDG_RUNTIME_DIR=" + c.runtime.string());
        environment.push_back("PATH=" + (folder.folder() / "bin").string() + ":/usr/bin:/bin");
        environment.push_back("DISPLAY=:99"); // X11 autolaunch would need one
        const auto run = platform_testing::runDesktopProbe({"notifications"}, environment);
        EXPECT_EQ(run.output, c.expected) << run.errors;
        EXPECT_LT(run.elapsed, 3s) << "no waiting for a bus that is not there";
        EXPECT_FALSE(std::filesystem::exists(folder.folder() / "launched"));
    }
}

} // namespace
