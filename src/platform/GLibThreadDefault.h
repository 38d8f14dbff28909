#pragma once

// A GLib main context made the calling thread's default for a scope.

#include <glib.h>

namespace cuvo::platform {

// Makes `context` the calling thread's default for the scope: GIO delivers the replies and
// signals of what is started meanwhile there, and nowhere else.
class GLibThreadDefault {
public:
    explicit GLibThreadDefault(GMainContext* context) : context_(context) {
        g_main_context_push_thread_default(context_);
    }
    ~GLibThreadDefault() { g_main_context_pop_thread_default(context_); }
    GLibThreadDefault(const GLibThreadDefault&) = delete;
    GLibThreadDefault& operator=(const GLibThreadDefault&) = delete;

private:
    GMainContext* context_;
};

} // namespace cuvo::platform
