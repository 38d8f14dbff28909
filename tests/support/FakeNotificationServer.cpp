#include "support/FakeNotificationServer.h"

#include "GLibPointer.h"
#include "GLibThreadDefault.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testing_support {

using cuvo::platform::GLibPointer;
using cuvo::platform::GLibThreadDefault;

namespace {

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
constexpr const char* interfaceName = "org.freedesktop.Notifications";
constexpr std::chrono::seconds startWait{20};

constexpr const char* introspection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg type="u" name="id" direction="in"/>
    </method>
    <method name="GetCapabilities">
      <arg type="as" name="capabilities" direction="out"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/>
      <arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
    <signal name="ActionInvoked">
      <arg type="u" name="id"/>
      <arg type="s" name="action_key"/>
    </signal>
  </interface>
</node>)";

std::string messageOf(GError* error) {
    GLibPointer<GError> owner(error);
    return error ? error->message : "unknown error";
}

} // namespace

struct FakeNotificationServer::State {
    Delivery delivery;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Notify> notifications;
    std::vector<std::string> senders; // of each notification
    std::vector<std::uint32_t> closeRequests;
    bool refusing = false;
    bool bodyMarkup = false;

    GLibPointer<GMainContext> context{g_main_context_new()};
    GLibPointer<GMainLoop> loop{g_main_loop_new(context.get(), FALSE)};
    GLibPointer<GDBusConnection> connection; // set before the server is ready, then kept
    std::thread thread;

    // Serves on the calling thread until the loop is quit; `ready` gets an error message, or
    // an empty one once the name is ours.
    void serve(const std::string& address, std::promise<std::string>& ready);

    void methodCall(const gchar* sender, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation);

    // Ends the loop through a source of its context, so that it ends even when it has not
    // begun to run yet, and waits for the thread.
    void stop() {
        GLibPointer<GSource> quit(g_idle_source_new());
        g_source_set_callback(
            quit.get(),
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop.get(), nullptr);
        g_source_attach(quit.get(), context.get());
        thread.join();
    }

    void emit(std::uint32_t id, const char* signal, GVariant* parameters) {
        std::string destination;
        {
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < notifications.size(); ++i)
                if (notifications[i].id == id)
                    destination = senders[i];
        }
        const bool toSender = delivery == Delivery::toSender && !destination.empty();
        g_dbus_connection_emit_signal(connection.get(), toSender ? destination.c_str() : nullptr,
                                      objectPath, interfaceName, signal, parameters, nullptr);
        g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
    }
};

void FakeNotificationServer::State::serve(const std::string& address,
                                          std::promise<std::string>& ready) {
    GLibThreadDefault scope(context.get());
    GError* error = nullptr;
    connection.reset(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!connection) {
        ready.set_value("cannot connect: " + messageOf(error));
        return;
    }
    GLibPointer<GDBusNodeInfo> node(g_dbus_node_info_new_for_xml(introspection, nullptr));
    const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
            static_cast<State*>(data)->methodCall(sender, method, parameters, invocation);
        },
        nullptr,
        nullptr,
        {}};
    const guint registration = g_dbus_connection_register_object(
        connection.get(), objectPath, node->interfaces[0], &vtable, this, nullptr, &error);
    if (registration == 0) {
        ready.set_value("cannot register the object: " + messageOf(error));
        return;
    }
    constexpr guint32 doNotQueue = 4;
    constexpr guint32 primaryOwner = 1;
    GLibPointer<GVariant> reply(g_dbus_connection_call_sync(
        connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", serviceName, doNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    guint32 result = 0;
    if (reply)
        g_variant_get(reply.get(), "(u)", &result);
    if (result != primaryOwner) {
        g_dbus_connection_unregister_object(connection.get(), registration);
        ready.set_value("cannot own " + std::string(serviceName) +
                        (reply ? std::string() : ": " + messageOf(error)));
        return;
    }
    ready.set_value("");
    g_main_loop_run(loop.get());
    g_dbus_connection_unregister_object(connection.get(), registration);
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    while (g_main_context_iteration(context.get(), FALSE)) {
    }
}

void FakeNotificationServer::State::methodCall(const gchar* sender, const gchar* method,
                                               GVariant* parameters,
                                               GDBusMethodInvocation* invocation) {
    const std::string_view name = method;
    if (name == "Notify") {
        Notify notify;
        const gchar *appName, *icon, *summary, *body;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &appName, &notify.replacesId, &icon,
                      &summary, &body, &actions, &hints, &notify.expireTimeout);
        notify.appName = appName;
        notify.icon = icon;
        notify.summary = summary;
        notify.body = body;
        const gchar *key, *label;
        while (g_variant_iter_next(actions, "&s", &key) &&
               g_variant_iter_next(actions, "&s", &label))
            notify.actions.emplace_back(key, label);
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        {
            std::lock_guard lock(mutex);
            if (refusing) {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.Notifications.Error.Refused",
                    "Notifications are turned off.");
                return;
            }
            notify.id = notify.replacesId != 0
                            ? notify.replacesId
                            : static_cast<std::uint32_t>(notifications.size() + 1);
            notifications.push_back(notify);
            senders.emplace_back(sender ? sender : "");
        }
        changed.notify_all();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notify.id));
    } else if (name == "CloseNotification") {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        {
            std::lock_guard lock(mutex);
            closeRequests.push_back(id);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        emit(id, "NotificationClosed", g_variant_new("(uu)", id, guint32{3}));
    } else if (name == "GetCapabilities") {
        bool markup = false;
        {
            std::lock_guard lock(mutex);
            markup = bodyMarkup;
        }
        const gchar* capabilities[] = {"actions", "body", markup ? "body-markup" : nullptr,
                                       nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "Test notifications", "Cuvo", "1.0", "1.2"));
    } else {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
    }
}

FakeNotificationServer::FakeNotificationServer(const std::string& address, Delivery delivery)
    : state_(std::make_unique<State>()) {
    state_->delivery = delivery;
    std::promise<std::string> ready;
    auto started = ready.get_future();
    state_->thread = std::thread([this, address, &ready] { state_->serve(address, ready); });
    std::string problem = "it did not start in time";
    if (started.wait_for(startWait) == std::future_status::ready)
        problem = started.get();
    if (!problem.empty()) {
        state_->stop();
        throw std::runtime_error("The test notification service failed: " + problem + ".");
    }
}

FakeNotificationServer::~FakeNotificationServer() {
    state_->stop();
}

std::vector<FakeNotificationServer::Notify> FakeNotificationServer::notifications() const {
    std::lock_guard lock(state_->mutex);
    return state_->notifications;
}

bool FakeNotificationServer::waitForNotifications(std::size_t count,
                                                  std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout,
                                    [&] { return state_->notifications.size() >= count; });
}

std::vector<std::uint32_t> FakeNotificationServer::closeRequests() const {
    std::lock_guard lock(state_->mutex);
    return state_->closeRequests;
}

void FakeNotificationServer::refuse(bool refusing) {
    std::lock_guard lock(state_->mutex);
    state_->refusing = refusing;
}

void FakeNotificationServer::readBodyMarkup(bool reading) {
    std::lock_guard lock(state_->mutex);
    state_->bodyMarkup = reading;
}

void FakeNotificationServer::emitActionInvoked(std::uint32_t id, const std::string& key) {
    state_->emit(id, "ActionInvoked", g_variant_new("(us)", id, key.c_str()));
}

void FakeNotificationServer::emitNotificationClosed(std::uint32_t id, std::uint32_t reason) {
    state_->emit(id, "NotificationClosed", g_variant_new("(uu)", id, reason));
}

} // namespace testing_support
