#pragma once

// One owner for a value that GLib hands out: each kind is given back with its own function, so
// every path through the code that holds one releases it exactly once.

#include <gio/gio.h>
#include <memory>

namespace cuvo::platform {

// GObject instances (GAppInfo, GDBusConnection, GCancellable, …).
template <typename T> struct GLibRelease {
    void operator()(T* object) const { g_object_unref(object); }
};
template <> struct GLibRelease<gchar> {
    void operator()(gchar* text) const { g_free(text); }
};
template <> struct GLibRelease<gchar*> {
    void operator()(gchar** texts) const { g_strfreev(texts); }
};
template <> struct GLibRelease<GError> {
    void operator()(GError* error) const { g_error_free(error); }
};
template <> struct GLibRelease<GVariant> {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
template <> struct GLibRelease<GMainContext> {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
template <> struct GLibRelease<GMainLoop> {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
template <> struct GLibRelease<GSource> {
    // Detached from its context as well: a source that outlives its waiter must never fire.
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
template <> struct GLibRelease<GDBusNodeInfo> {
    void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};

template <typename T> using GLibPointer = std::unique_ptr<T, GLibRelease<T>>;

} // namespace cuvo::platform
