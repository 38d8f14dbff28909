#pragma once

// What cuvo-import tells the user on standard error about a failure: one plain sentence, and,
// where the transport gave one, its own text on a line of its own for whoever looks into it.
//
//     cuvo-import: Couldn’t connect to the server.
//     cuvo-import: (Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server)

#include <exception>
#include <string_view>

namespace cuvo::apps::Diagnostics {

// `sentence`, then `detail` in parentheses when there is one.
void say(std::string_view sentence, std::string_view detail = {});

// The error's message, with the detail of a transfer's error.
void failure(const std::exception& error);

} // namespace cuvo::apps::Diagnostics
