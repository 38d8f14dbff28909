#pragma once

// A notification service for tests: owns org.freedesktop.Notifications on a bus (its own thread
// and GLib main context), records what it is asked to show, and emits the user's answers when
// the test says so.
//
//     testing_support::SessionBus bus;
//     testing_support::FakeNotificationServer server(bus.address());
//     ... show a notification through the bus ...
//     ASSERT_TRUE(server.waitForNotifications(1));
//     server.emitActionInvoked(server.notifications()[0].id, "open");

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class FakeNotificationServer {
public:
    // How its signals travel: to everyone on the bus who listens (as some services do), or only
    // to the program that showed the notification (as others do).
    enum class Delivery { broadcast, toSender };

    struct Notify {
        std::uint32_t id = 0;
        std::string appName;
        std::uint32_t replacesId = 0;
        std::string icon;
        std::string summary;
        std::string body;
        std::vector<std::pair<std::string, std::string>> actions; // key, label
        std::int32_t expireTimeout = 0;
    };

    // Connects to the bus at `address` and owns the name; throws std::runtime_error when it
    // cannot.
    explicit FakeNotificationServer(const std::string& address,
                                    Delivery delivery = Delivery::broadcast);
    ~FakeNotificationServer();
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

    // The Notify calls so far, in order.
    std::vector<Notify> notifications() const;
    // Waits until `count` Notify calls have come; whether they did within `timeout`.
    bool waitForNotifications(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // The ids that CloseNotification was called with.
    std::vector<std::uint32_t> closeRequests() const;

    // From now on Notify answers with an error instead of showing anything.
    void refuse(bool refusing = true);
    // From now on it says it reads markup in a notification's body ("body-markup").
    void readBodyMarkup(bool reading = true);

    // The user chose an action of notification `id`.
    void emitActionInvoked(std::uint32_t id, const std::string& key);
    // Notification `id` went (1 expired, 2 dismissed by the user, 3 closed by a call).
    void emitNotificationClosed(std::uint32_t id, std::uint32_t reason = 2);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace testing_support
