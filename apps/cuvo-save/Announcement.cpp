#include "Announcement.h"

#include "cuvo/platform/DesktopApplication.h"
#include "cuvo/platform/DesktopNotifications.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/Url.h"

#include <system_error>

namespace cuvo::apps::Announcement {

namespace {

constexpr const char* importingSummary = "Importing the recipe…";
constexpr const char* failureSummary = "Couldn’t save the recipe";
constexpr const char* summaryStart = "Saved “";
constexpr const char* summaryEnd = "” to Recipes";
constexpr const char* openFolderLabel = "Open Folder";
// The notification's body clicked, and its button.
constexpr const char* defaultAction = "default";
constexpr const char* openAction = "open";
// The sheet's icon, installed in the icon theme.
constexpr const char* icon = "cuvo-share";
constexpr const char* folderType = "inode/directory";

void openFolder(const std::filesystem::path& folder) {
    const auto application = platform::DesktopApplication::defaultFor(folderType);
    const auto address = platform::Url::forFile(folder.string());
    if (!application || !address)
        return;
    platform::Process::Options options;
    options.arguments = application->commandFor(address->absoluteString());
    options.searchPath = true;
    options.grouping = platform::Process::Grouping::ownSession;
    try {
        platform::Process(options).leaveRunning();
    } catch (const std::system_error&) {
        // No file manager to start: the folder was named in the notification's text.
    }
}

// A notification in the sheet's icon, without actions.
platform::DesktopNotifications::Notification notification(std::string summary, std::string body) {
    platform::DesktopNotifications::Notification shown;
    shown.summary = std::move(summary);
    shown.body = std::move(body);
    shown.icon = icon;
    return shown;
}

} // namespace

void start(const std::filesystem::path& folder, const std::string& title) {
    if (!platform::DesktopNotifications::connect())
        return;
    platform::Process::Options options;
    options.arguments = {"/proc/self/exe", std::string(option), folder.string(), title};
    // Its own session: it outlives this program and whatever started it.
    options.grouping = platform::Process::Grouping::ownSession;
    try {
        platform::Process(options).leaveRunning();
    } catch (const std::system_error&) {
        // The recipe is saved and said so on standard output; the notification is a courtesy.
    }
}

int run(const std::filesystem::path& folder, const std::string& title) {
    auto notifications = platform::DesktopNotifications::connect();
    if (!notifications)
        return 1;
    auto saved = notification(summaryStart + title + summaryEnd, folder.string());
    saved.actions = {{defaultAction, openFolderLabel}, {openAction, openFolderLabel}};
    const auto id = notifications->show(saved);
    if (!id)
        return 1;
    const auto action =
        notifications->waitForAction(*id, std::chrono::steady_clock::now() + actionWait);
    if (action == defaultAction || action == openAction)
        openFolder(folder);
    return 0;
}

void failure(const std::string& sentence) {
    auto notifications = platform::DesktopNotifications::connect();
    if (!notifications)
        return;
    notifications->show(notification(failureSummary, sentence));
}

Importing::Importing(const std::string& address)
    : notifications_(platform::DesktopNotifications::connect()) {
    if (!notifications_)
        return;
    id_ = notifications_->show(notification(importingSummary, address));
}

Importing::~Importing() {
    if (notifications_ && id_)
        notifications_->close(*id_);
}

} // namespace cuvo::apps::Announcement
