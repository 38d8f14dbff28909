#pragma once

// The session's notification service (org.freedesktop.Notifications on the session bus).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cuvo::platform {

// One connection to the session bus, for one thread at a time.
class DesktopNotifications {
public:
    struct Action {
        std::string key;
        std::string label;
    };
    struct Notification {
        std::string appName = "Cuvo";
        std::string summary;
        std::string body; // plain text, escaped for services that read markup in it
        std::string icon; // an icon name or a file's path; may be empty
        std::vector<Action> actions;
        std::chrono::milliseconds expireTimeout{-1}; // -1: the server's default
    };

    // A connection to the session bus: DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when
    // that socket exists. Nothing when there is no session bus or it cannot be reached in a few
    // seconds. No bus is ever started for it (no "autolaunch:", no dbus-launch).
    static std::optional<DesktopNotifications> connect();
    // The same with the bus at `address` (a D-Bus address, "unix:path=/run/user/1000/bus").
    static std::optional<DesktopNotifications> connect(const std::string& address);

    ~DesktopNotifications();
    DesktopNotifications(DesktopNotifications&&) noexcept;
    DesktopNotifications& operator=(DesktopNotifications&&) noexcept;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows the notification; its id. Nothing when the service is missing or refuses.
    std::optional<std::uint32_t> show(const Notification& notification);
    // Takes notification `id` away, if it is still shown.
    void close(std::uint32_t id);

    // Waits until the user invokes one of the actions of notification `id` (its key), the
    // notification closes (nothing) or `deadline` passes (nothing). What the service said about
    // the notification since show() is not lost: it waits here until asked for. The signals are
    // delivered to a GLib main context of this object's own, the thread's default only while it
    // waits here; nothing of the process's (the global default context) is used.
    std::optional<std::string> waitForAction(std::uint32_t id,
                                             std::chrono::steady_clock::time_point deadline);

private:
    struct State;
    explicit DesktopNotifications(std::unique_ptr<State> state);
    bool rendersBodyMarkup();
    std::unique_ptr<State> state_;
};

} // namespace cuvo::platform
