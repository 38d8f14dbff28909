#pragma once

// Telling the desktop that a recipe was saved: a notification "Saved “Lemon Tart” to Recipes"
// whose action opens the recipe's folder. The action reaches the program that showed the
// notification, which must then still be listening; so the saving program hands the notification
// to a copy of itself that runs on alone and ends once the notification is gone.

#include "cuvo/platform/DesktopNotifications.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace cuvo::apps::Announcement {

// The option that makes cuvo-save the announcer: "--announce FOLDER TITLE".
inline constexpr std::string_view option = "--announce";
// How long the announcer waits for the user to pick the action.
inline constexpr std::chrono::minutes actionWait{10};

// Starts the announcer for `folder` and returns at once. Does nothing without a session bus.
void start(const std::filesystem::path& folder, const std::string& title);

// The announcer itself: shows the notification and opens the folder when its action is picked.
// Returns the exit status.
int run(const std::filesystem::path& folder, const std::string& title);

// Shows that the recipe could not be saved, with `sentence` saying why: the desktop's view of a
// failure when nobody reads standard error (a browser or the sheet started us). Does nothing
// without a session bus.
void failure(const std::string& sentence);

// A notification that a page is being imported, for as long as the object lives: the desktop's
// view of the progress when nobody reads standard error (a browser or the sheet started us).
// Nothing is shown without a session bus.
class Importing {
public:
    explicit Importing(const std::string& address);
    ~Importing();
    Importing(const Importing&) = delete;
    Importing& operator=(const Importing&) = delete;

private:
    std::optional<platform::DesktopNotifications> notifications_;
    std::optional<std::uint32_t> id_;
};

} // namespace cuvo::apps::Announcement
