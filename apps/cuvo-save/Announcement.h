#pragma once

// Telling the desktop that a recipe was saved: a notification "Saved “Lemon Tart” to Recipes"
// whose action opens the recipe's folder. The action reaches the program that showed the
// notification, which must then still be listening; so the saving program hands the notification
// to a copy of itself that runs on alone and ends once the notification is gone.

#include <chrono>
#include <filesystem>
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

} // namespace cuvo::apps::Announcement
