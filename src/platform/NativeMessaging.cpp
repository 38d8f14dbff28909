#include "cuvo/platform/NativeMessaging.h"

#include "Pipe.h"
#include "cuvo/platform/SystemError.h"

#include <cerrno>
#include <unistd.h>

namespace cuvo::platform {

namespace NativeMessaging {
namespace {

// Reads exactly `size` bytes unless the stream ends first; gives the number of bytes read.
std::size_t readFully(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ProtocolError("Couldn’t read the message: " + SystemError::message(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void writeFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // The browser may have gone: that is an error to report, not the end of the program.
        const ssize_t n = Pipe::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ProtocolError("Couldn’t write the answer: " + SystemError::message(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::string readMessage(int fd, std::uint32_t maximumSize) {
    std::uint32_t length = 0;
    const std::size_t got = readFully(fd, reinterpret_cast<char*>(&length), sizeof length);
    if (got == 0)
        throw ProtocolError("No message arrived.");
    if (got < sizeof length)
        throw ProtocolError("The message's length was cut short.");
    if (length > maximumSize)
        throw ProtocolError("The message is larger than " + std::to_string(maximumSize) +
                            " bytes.");
    std::string message(length, '\0');
    if (readFully(fd, message.data(), length) < length)
        throw ProtocolError("The message was cut short.");
    return message;
}

void writeMessage(int fd, std::string_view message) {
    if (message.size() > UINT32_MAX)
        throw ProtocolError("The answer is too large.");
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(reinterpret_cast<const char*>(&length), sizeof length);
    frame.append(message);
    writeFully(fd, frame.data(), frame.size());
}

} // namespace NativeMessaging

} // namespace cuvo::platform
