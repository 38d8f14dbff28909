#pragma once

// The user's own folder for the live state of running programs (receipts, locks): nobody else
// may create, read or replace what is in it, and it is gone at the end of the session.

#include <filesystem>
#include <optional>

namespace cuvo::platform::RuntimeFolder {

// `base`/cuvo, created with mode 0700 when missing. Nothing when it cannot be made, or when what
// is there is not a folder of this user that only this user can enter (another user, a
// symbolic link, group or world access): such a folder cannot be trusted.
std::optional<std::filesystem::path> within(const std::filesystem::path& base);

// within($XDG_RUNTIME_DIR) when that variable names an absolute folder; else a folder of this
// user in the system's temporary folder (cuvo-UID), checked the same way.
std::optional<std::filesystem::path> path();

} // namespace cuvo::platform::RuntimeFolder
