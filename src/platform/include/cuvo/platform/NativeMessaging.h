#pragma once

// The framing browsers use to talk to a native-messaging host: each message is UTF-8 JSON preceded
// by its length as a 32-bit unsigned integer in the machine's byte order.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::platform {

namespace NativeMessaging {

// Pages can be large, but a message beyond this is refused unread.
inline constexpr std::uint32_t maximumMessageSize = 64u * 1024u * 1024u;

class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one message from `fd`. Throws ProtocolError when the stream ends inside the length or the
// message, or when the length is over `maximumSize` (the message is then left unread).
std::string readMessage(int fd, std::uint32_t maximumSize = maximumMessageSize);

// Writes one message to `fd`. Throws ProtocolError when it cannot be written whole.
void writeMessage(int fd, std::string_view message);

} // namespace NativeMessaging

} // namespace cuvo::platform
