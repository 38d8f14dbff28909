#include "cuvo/platform/SystemError.h"

#include <system_error>

namespace cuvo::platform {

namespace SystemError {

std::string message(int error) {
    // The generic category gives strerror's text without strerror's shared buffer.
    return std::generic_category().message(error);
}

} // namespace SystemError

} // namespace cuvo::platform
