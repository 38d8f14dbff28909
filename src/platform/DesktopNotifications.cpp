#include "cuvo/platform/DesktopNotifications.h"

#include "GLibPointer.h"
#include "GLibThreadDefault.h"
#include "PollTimeout.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

namespace cuvo::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
constexpr const char* interfaceName = "org.freedesktop.Notifications";

// A bus that takes longer to accept us is as good as none: the caller goes on without it.
constexpr std::chrono::seconds connectWait{5};
// How long the service may take to answer a call.
constexpr int callTimeoutMs = 5000;
// How long dropping the connection waits for GIO to let go of it.
constexpr std::chrono::seconds releaseWait{1};

// The session bus's address as the environment gives it, or nothing.
std::optional<std::string> sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return std::nullopt;
    const auto socket = std::filesystem::path(runtime) / "bus";
    std::error_code error;
    if (!std::filesystem::is_socket(socket, error))
        return std::nullopt;
    GLibPointer<gchar> escaped(g_dbus_address_escape_value(socket.c_str()));
    return "unix:path=" + std::string(escaped.get());
}

// The address without its "autolaunch:" entries, which would start a bus of their own.
std::string withoutAutolaunch(const std::string& address) {
    std::string kept;
    for (const auto& entry : Text::split(address, ";")) {
        if (entry.empty() || entry.starts_with("autolaunch:"))
            continue;
        kept += (kept.empty() ? "" : ";") + entry;
    }
    return kept;
}

// Runs `context` until `done()` holds or `deadline` passes; whether `done()` held.
bool runUntil(GMainContext* context, const std::function<bool()>& done,
              Clock::time_point deadline) {
    while (g_main_context_iteration(context, FALSE)) {
    }
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        // Wakes the iteration at the deadline at the latest.
        GLibPointer<GSource> timer(g_timeout_source_new(static_cast<guint>(pollTimeout(deadline))));
        g_source_set_callback(
            timer.get(), [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timer.get(), context);
        g_main_context_iteration(context, TRUE);
    }
    return true;
}

} // namespace

struct DesktopNotifications::State {
    // What the service said about a notification: an action's key, or nothing when it closed.
    struct Outcome {
        std::uint32_t id;
        std::optional<std::string> action;
    };

    // Where the connection's signals are delivered: only while someone waits here.
    GLibPointer<GMainContext> context{g_main_context_new()};
    GLibPointer<GDBusConnection> connection;
    guint actionSubscription = 0;
    guint closedSubscription = 0;
    gulong busClosedHandler = 0;
    bool busClosed = false;
    std::optional<bool> bodyMarkup; // the service's capability, once asked
    // Notifications whose outcome is still to be asked for, and what came in for them.
    std::set<std::uint32_t> watched;
    std::deque<Outcome> outcomes;

    void record(std::uint32_t id, std::optional<std::string> action) {
        if (watched.contains(id))
            outcomes.push_back({id, std::move(action)});
    }

    ~State() {
        if (!connection)
            return;
        g_dbus_connection_signal_unsubscribe(connection.get(), actionSubscription);
        g_dbus_connection_signal_unsubscribe(connection.get(), closedSubscription);
        g_signal_handler_disconnect(connection.get(), busClosedHandler);
        // Signals already queued in the context hold the connection, and the connection holds
        // the context: let them run (they call nothing of ours now) until GIO has let go.
        GWeakRef released;
        g_weak_ref_init(&released, connection.get());
        connection.reset();
        const auto deadline = Clock::now() + releaseWait;
        runUntil(
            context.get(),
            [&] {
                GObject* alive = static_cast<GObject*>(g_weak_ref_get(&released));
                if (alive)
                    g_object_unref(alive);
                return alive == nullptr;
            },
            deadline);
        g_weak_ref_clear(&released);
    }
};

DesktopNotifications::DesktopNotifications(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
DesktopNotifications::~DesktopNotifications() = default;
DesktopNotifications::DesktopNotifications(DesktopNotifications&&) noexcept = default;
DesktopNotifications& DesktopNotifications::operator=(DesktopNotifications&&) noexcept = default;

std::optional<DesktopNotifications> DesktopNotifications::connect() {
    const auto address = sessionBusAddress();
    if (!address)
        return std::nullopt;
    return connect(*address);
}

std::optional<DesktopNotifications> DesktopNotifications::connect(const std::string& address) {
    const auto usable = withoutAutolaunch(address);
    if (usable.empty())
        return std::nullopt;
    auto state = std::make_unique<State>();
    // The connection delivers its signals, and the notice that it closed, to the context that
    // is the thread's default while it is made.
    GLibThreadDefault scope(state->context.get());

    struct Attempt {
        GAsyncResult* result = nullptr;
    } attempt;
    GLibPointer<GCancellable> cancellable(g_cancellable_new());
    g_dbus_connection_new_for_address(
        usable.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            static_cast<Attempt*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
        },
        &attempt);
    auto finished = [&] { return attempt.result != nullptr; };
    if (!runUntil(state->context.get(), finished, Clock::now() + connectWait)) {
        g_cancellable_cancel(cancellable.get());
        // The attempt always finishes, cancelled or not, and it writes to `attempt`.
        runUntil(state->context.get(), finished, Clock::time_point::max());
    }
    GLibPointer<GAsyncResult> result(attempt.result);
    state->connection.reset(g_dbus_connection_new_for_address_finish(result.get(), nullptr));
    if (!state->connection)
        return std::nullopt;

    auto onSignal = [](GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* signal, GVariant* parameters, gpointer data) {
        auto* state = static_cast<State*>(data);
        guint32 id = 0;
        if (std::string_view(signal) == "ActionInvoked" &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
            const gchar* key = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &key);
            state->record(id, std::string(key));
        } else if (std::string_view(signal) == "NotificationClosed" &&
                   g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            state->record(id, std::nullopt);
        }
    };
    for (auto [signal, subscription] :
         {std::pair{"ActionInvoked", &state->actionSubscription},
          std::pair{"NotificationClosed", &state->closedSubscription}})
        *subscription = g_dbus_connection_signal_subscribe(
            state->connection.get(), serviceName, interfaceName, signal, objectPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, onSignal, state.get(), nullptr);
    state->busClosedHandler =
        g_signal_connect(state->connection.get(), "closed",
                         G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
                             static_cast<State*>(data)->busClosed = true;
                         }),
                         state.get());
    return DesktopNotifications(std::move(state));
}

bool DesktopNotifications::rendersBodyMarkup() {
    if (!state_->bodyMarkup) {
        state_->bodyMarkup = false;
        GLibPointer<GVariant> reply(g_dbus_connection_call_sync(
            state_->connection.get(), serviceName, objectPath, interfaceName, "GetCapabilities",
            nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr,
            nullptr));
        if (reply) {
            GVariantIter* capabilities = nullptr;
            const gchar* capability = nullptr;
            g_variant_get(reply.get(), "(as)", &capabilities);
            while (g_variant_iter_loop(capabilities, "&s", &capability))
                if (std::string_view(capability) == "body-markup")
                    state_->bodyMarkup = true;
            g_variant_iter_free(capabilities);
        }
    }
    return *state_->bodyMarkup;
}

std::optional<std::uint32_t> DesktopNotifications::show(const Notification& notification) {
    // The body is plain text: a service that reads markup in it would take "&" or "<" in a
    // recipe's title or folder as the start of a tag.
    std::string body = Text::fromBytes(notification.body);
    if (rendersBodyMarkup()) {
        GLibPointer<gchar> escaped(g_markup_escape_text(body.c_str(), -1));
        body = escaped.get();
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& action : notification.actions) {
        g_variant_builder_add(&actions, "s", Text::fromBytes(action.key).c_str());
        g_variant_builder_add(&actions, "s", Text::fromBytes(action.label).c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    const auto timeout = std::clamp<std::chrono::milliseconds::rep>(
        notification.expireTimeout.count(), -1, std::numeric_limits<gint32>::max());
    GVariant* parameters = g_variant_new(
        "(susssasa{sv}i)", Text::fromBytes(notification.appName).c_str(), guint32{0},
        Text::fromBytes(notification.icon).c_str(), Text::fromBytes(notification.summary).c_str(),
        body.c_str(), &actions, &hints, static_cast<gint32>(timeout));
    GLibPointer<GVariant> reply(g_dbus_connection_call_sync(
        state_->connection.get(), serviceName, objectPath, interfaceName, "Notify", parameters,
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr));
    if (!reply)
        return std::nullopt;
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    state_->watched.insert(id);
    return id;
}

void DesktopNotifications::close(std::uint32_t id) {
    GLibPointer<GVariant> reply(g_dbus_connection_call_sync(
        state_->connection.get(), serviceName, objectPath, interfaceName, "CloseNotification",
        g_variant_new("(u)", guint32{id}), nullptr, G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr,
        nullptr));
}

std::optional<std::string>
DesktopNotifications::waitForAction(std::uint32_t id,
                                    std::chrono::steady_clock::time_point deadline) {
    auto& state = *state_;
    state.watched.insert(id);
    std::optional<State::Outcome> outcome;
    auto told = [&] {
        const auto found = std::ranges::find(state.outcomes, id, &State::Outcome::id);
        if (found != state.outcomes.end()) {
            outcome = *found;
            state.outcomes.erase(found);
        }
        return outcome || state.busClosed;
    };
    {
        GLibThreadDefault scope(state.context.get());
        runUntil(state.context.get(), told, deadline);
    }
    // Whatever comes later for it (the closing after an action) is of no use to anyone.
    state.watched.erase(id);
    std::erase_if(state.outcomes, [id](const State::Outcome& entry) { return entry.id == id; });
    return outcome ? outcome->action : std::nullopt;
}

} // namespace cuvo::platform
