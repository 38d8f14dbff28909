#include "cuvo/platform/ChromiumBrowser.h"

#include "BrowserProfile.h"
#include "HostLookup.h"
#include "JsonEngine.h"
#include "Pipe.h"
#include "PollTimeout.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/UniqueFd.h"
#include "cuvo/platform/Url.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cuvo::platform {

using Message = nlohmann::json;
using Clock = ChromiumBrowser::Clock;

namespace {

// Flags for a quiet, private browser on a machine that may have no network at all: without the
// "disable" flags Chromium keeps trying to reach its update and sync services.
const char* const browserFlags[] = {
    "--headless",
    "--disable-gpu",
    "--disable-dev-shm-usage",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--disable-extensions",
    "--disable-default-apps",
    "--disable-breakpad",
    "--password-store=basic",
    "--mute-audio",
    "--hide-scrollbars",
    "--no-startup-window", // the session opens its own page; a default tab costs a renderer
    "--remote-debugging-pipe",
    // Pages' scripts are interpreted, never compiled to machine code: most exploits of the
    // JavaScript engine need its compiler. Rendering a recipe page takes no longer.
    "--js-flags=--jitless",
};

// How often a wait looks at the thread's cancellation flag.
constexpr auto cancellationCheckInterval = std::chrono::milliseconds(50);
// How often a wait looks for the answers of host lookups while requests wait for them.
constexpr auto hostLookupCheckInterval = std::chrono::milliseconds(5);
// How Chromium words a request that is refused for its address, and one whose host has no
// address (Fetch.failRequest's reasons).
constexpr const char* addressRefusedReason = "AddressUnreachable";
constexpr const char* notResolvedReason = "NameNotResolved";
// Chromium's words for a page refused for its address.
constexpr const char* addressRefusedError = "net::ERR_ADDRESS_UNREACHABLE";
// A protocol message larger than this (a runaway document) ends the session.
constexpr std::size_t maximumMessageSize = 256u << 20;
// Chromium shows its own error page at addresses of this scheme.
constexpr std::string_view errorPageScheme = "chrome-error:";
// How long a new navigation waits for the blank document that follows a failure: a browser too
// busy for that gets the new navigation all the same.
constexpr auto blankDocumentLimit = std::chrono::seconds(5);

// Where Debian installs the browser: the binary, then its launcher script.
const char* const browserLocations[] = {"/usr/lib/chromium/chromium", "/usr/bin/chromium"};

std::string browserExecutable(const ChromiumBrowser::Options& options) {
    if (!options.executable.empty())
        return options.executable;
    for (const char* location : browserLocations)
        if (::access(location, X_OK) == 0)
            return location;
    return browserLocations[std::size(browserLocations) - 1];
}

// Who the browser runs as: nothing for this process's user, unless that is root, whom Chromium's
// sandbox refuses. Then the unprivileged user, or no browser at all.
std::optional<Process::Identity> browserUser(const ChromiumBrowser::Options& options) {
    if (::geteuid() != 0)
        return std::nullopt;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(1024);
    int error = 0;
    while ((error = ::getpwnam_r(options.unprivilegedUser.c_str(), &entry, buffer.data(),
                                 buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || found->pw_uid == 0 || found->pw_gid == 0)
        throw NoUnprivilegedBrowser();
    return Process::Identity{found->pw_uid, found->pw_gid};
}

// This process's environment, with every variable that tells where to keep temporary files,
// settings, caches, data and crash reports naming a folder in the profile instead: nothing of
// the browser's lands in the user's home or the system's temporary folder, or outlives it.
std::vector<std::string> browserEnvironment(const BrowserProfile& profile) {
    const std::filesystem::path home = profile.homeFolder();
    const std::pair<std::string_view, std::filesystem::path> folders[] = {
        {"TMPDIR", profile.temporaryFolder()},
        {"HOME", home}, // NSS's certificate store (~/.pki), dot folders of libraries
        {"XDG_CONFIG_HOME", home / ".config"}, // settings (dconf)
        {"XDG_CACHE_HOME", home / ".cache"},   // font and settings caches
        {"XDG_DATA_HOME", home / ".local" / "share"},
        {"XDG_STATE_HOME", home / ".local" / "state"},
        // Chromium's own: its crash reports folder, made even with the reporter turned off.
        {"CHROME_CONFIG_HOME", home / ".config"},
        {"BREAKPAD_DUMP_LOCATION", home / "crashes"},
    };
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        if (std::none_of(std::begin(folders), std::end(folders),
                         [name](const auto& folder) { return folder.first == name; }))
            entries.emplace_back(text);
    }
    for (const auto& [name, folder] : folders)
        entries.push_back(std::string(name) + "=" + folder.string());
    return entries;
}

std::string stringMember(const Message& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return found->get<std::string>();
}

} // namespace

struct ChromiumBrowser::Session {
    std::optional<BrowserProfile> profile;
    std::optional<Process> browser;
    UniqueFd toBrowser;
    UniqueFd fromBrowser;

    std::string inbox;
    std::size_t inboxScanned = 0;
    bool browserQuit = false;
    int nextId = 1;
    std::unordered_set<int> awaited;
    std::unordered_map<int, Message> replies;

    std::string sessionId;
    std::string mainFrameId;

    // The page's state, kept from the browser's events.
    bool loading = false;
    bool navigating = false;        // a navigation of ours has been started
    bool navigationStarted = false; // the main frame started loading since then
    int navigateCommand = -1;
    bool navigateAnswered = false;
    bool navigationFailed = false;
    std::string navigationError; // Chromium's reason once navigationFailed; may be empty
    int blankCommand = -1;       // loading the blank document after a failure
    std::optional<std::string> committedUrl;
    std::optional<int> documentStatus;

    // Refusing addresses on the user's own network (Options::refuseLocalNetwork).
    bool refusesLocalNetwork = false;
    NetworkAddress::Rule localNetworkRule;
    Clock::duration hostLookupLimit{};
    std::optional<std::string> refusedAddress; // the main frame's refusal since navigate()
    // What a host (with its port) was found to be, kept for the session.
    struct Verdict {
        enum class Kind { allowed, refused, unresolved } kind = Kind::allowed;
        std::string address; // the local address, when refused
    };
    std::map<std::string, Verdict> verdicts;
    // Requests that wait for their host's lookup.
    struct PausedRequest {
        std::string id;
        bool mainDocument = false; // the main frame's document
    };
    struct HostCheck {
        std::string host;
        int port = 0;
        Clock::time_point since;
        std::optional<HostLookup> lookup; // nothing while it could not be started yet
        std::vector<PausedRequest> requests;
    };
    std::map<std::string, HostCheck> hostChecks;

    ~Session() { shutDown(); }

    void launch(const Options& options);
    void openPage(const Options& options, Clock::time_point deadline);
    // Holds every request of the browser for judging (Options::refuseLocalNetwork).
    void guardLocalNetwork(const Options& options, Clock::time_point deadline);
    void shutDown() noexcept;

    int send(const std::string& method, Message params, bool withSession, bool awaitReply);
    // send() for commands issued while handling the browser's messages: a browser that has
    // quit is noticed by the next wait instead.
    int sendQuietly(const std::string& method, Message params, bool withSession = true);
    Message command(const std::string& method, Message params, bool withSession,
                    Clock::time_point deadline);
    std::optional<Message> reply(int id, Clock::time_point deadline);
    void pump(Clock::time_point deadline);
    void readMessages();
    void dispatch(Message message);
    void handleEvent(const std::string& method, const Message& params);
    void navigationDidFail(const std::string& reason);
    // Local-network refusals.
    bool isLocal(const sockaddr& address) const;
    void requestPaused(const Message& params);
    void settleHostChecks();
    void decide(const PausedRequest& request, const Verdict& verdict);
    void checkRemoteAddress(const Message& response);
    void refusePage(const std::string& address);
    // Waits until the blank document that follows a failure is back; whether it is.
    bool awaitBlankDocument(Clock::time_point deadline);
};

void ChromiumBrowser::Session::launch(const Options& options) {
    const std::optional<Process::Identity> user = browserUser(options);
    profile.emplace(user);

    const std::string executable = browserExecutable(options);
    Process::Options child;
    child.arguments = {executable};
    for (const char* flag : browserFlags)
        child.arguments.emplace_back(flag);
    child.arguments.push_back("--window-size=" + std::to_string(options.width) + "," +
                              std::to_string(options.height));
    child.arguments.push_back("--user-data-dir=" + profile->path().string());
    child.endsWithStarter = true; // never outlive the importer
    child.environment = browserEnvironment(*profile);
    child.runAs = user;
    // Entered as that user: a temporary folder it cannot reach fails here, not in the browser.
    child.workingDirectory = profile->path();

    try {
        Pipe commands = Pipe::open();
        Pipe events = Pipe::open();
        // The browser reads commands from fd 3 and writes its answers and events to fd 4.
        child.descriptors = {{3, commands.readEnd.get()}, {4, events.writeEnd.get()}};
        browser.emplace(child);
        toBrowser = std::move(commands.writeEnd);
        fromBrowser = std::move(events.readEnd);
    } catch (const Process::ExecFailure& failure) {
        throw BrowserError("Chromium could not be started (" + executable + ": " +
                           SystemError::message(failure.code().value()) + ").");
    } catch (const Process::SetupFailure& failure) {
        using Step = Process::SetupFailure::Step;
        if (user && (failure.step() == Step::identity || failure.step() == Step::workingDirectory))
            throw NoUnprivilegedBrowser();
        throw BrowserError(
            "Chromium could not be started: " + SystemError::message(failure.code().value()) + ".");
    } catch (const std::system_error& failure) {
        throw BrowserError(
            "Chromium could not be started: " + SystemError::message(failure.code().value()) + ".");
    }

    ::fcntl(toBrowser.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(fromBrowser.get(), F_SETFL, O_NONBLOCK);
}

void ChromiumBrowser::Session::openPage(const Options& options, Clock::time_point deadline) {
    Message contextParams = {{"disposeOnDetach", true}};
    // Through a proxy a response's address would be the proxy's: refusing the user's own network
    // goes without one.
    if (options.refuseLocalNetwork)
        contextParams["proxyServer"] = "direct://";
    const Message context =
        command("Target.createBrowserContext", std::move(contextParams), false, deadline);
    const std::string contextId = stringMember(context, "browserContextId");
    // Nothing a page starts may land in the user's download folder.
    send("Browser.setDownloadBehavior", {{"behavior", "deny"}, {"browserContextId", contextId}},
         false, false);
    const Message target = command("Target.createTarget",
                                   {{"url", "about:blank"},
                                    {"browserContextId", contextId},
                                    {"width", options.width},
                                    {"height", options.height}},
                                   false, deadline);
    mainFrameId = stringMember(target, "targetId");
    const Message attached = command(
        "Target.attachToTarget", {{"targetId", mainFrameId}, {"flatten", true}}, false, deadline);
    sessionId = stringMember(attached, "sessionId");
    if (contextId.empty() || mainFrameId.empty() || sessionId.empty())
        throw BrowserError("Chromium did not open a page.");
    send("Emulation.setDeviceMetricsOverride",
         {{"width", options.width},
          {"height", options.height},
          {"deviceScaleFactor", 1},
          {"mobile", false}},
         true, false);
    // The main document's HTTP status comes only with the network events. Commands of a
    // session run in order, so the page's answer below also tells that this one was done.
    send("Network.enable", Message::object(), true, false);
    command("Page.enable", Message::object(), true, deadline);
}

int ChromiumBrowser::Session::send(const std::string& method, Message params, bool withSession,
                                   bool awaitReply) {
    if (browserQuit)
        throw BrowserError("Chromium quit unexpectedly.");
    const int id = nextId++;
    Message message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (withSession)
        message["sessionId"] = sessionId;
    std::string text = message.dump(-1, ' ', false, Message::error_handler_t::replace);
    text.push_back('\0');
    if (awaitReply)
        awaited.insert(id);

    // Commands are small and the browser reads them promptly; a browser that stops reading for
    // this long is taken as hung.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n =
            Pipe::write(toBrowser.get(), text.data() + written, text.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd ready{toBrowser.get(), POLLOUT, 0};
            if (::poll(&ready, 1, pollTimeout(deadline)) == 0 && Clock::now() >= deadline)
                throw BrowserError("Chromium stopped reading its commands.");
            continue;
        }
        browserQuit = true;
        throw BrowserError("Chromium quit unexpectedly.");
    }
    return id;
}

int ChromiumBrowser::Session::sendQuietly(const std::string& method, Message params,
                                          bool withSession) {
    try {
        return send(method, std::move(params), withSession, false);
    } catch (const BrowserError&) {
        browserQuit = true;
        return -1;
    }
}

Message ChromiumBrowser::Session::command(const std::string& method, Message params,
                                          bool withSession, Clock::time_point deadline) {
    const int id = send(method, std::move(params), withSession, true);
    auto answer = reply(id, deadline);
    if (!answer)
        throw BrowserError("Chromium did not answer in time (" + method + ").");
    if (answer->contains("error"))
        throw BrowserError("Chromium refused " + method + ": " +
                           stringMember((*answer)["error"], "message"));
    return (*answer)["result"];
}

std::optional<Message> ChromiumBrowser::Session::reply(int id, Clock::time_point deadline) {
    for (;;) {
        if (auto found = replies.find(id); found != replies.end()) {
            Message answer = std::move(found->second);
            replies.erase(found);
            awaited.erase(id);
            return answer;
        }
        if (browserQuit)
            throw BrowserError("Chromium quit unexpectedly.");
        if (Clock::now() >= deadline) {
            awaited.erase(id); // a late answer is dropped
            return std::nullopt;
        }
        pump(deadline);
    }
}

void ChromiumBrowser::Session::pump(Clock::time_point deadline) {
    Cancellation::throwIfRequested();
    // The cancellation flag cannot wake poll(): it is looked at between short slices; so are the
    // answers of host lookups that requests wait for.
    const auto interval = hostChecks.empty() ? cancellationCheckInterval : hostLookupCheckInterval;
    const int slice = std::min(pollTimeout(deadline), static_cast<int>(interval.count()));
    pollfd ready{fromBrowser.get(), POLLIN, 0};
    const int count = ::poll(&ready, 1, slice);
    if (count < 0) {
        if (errno == EINTR)
            return;
        throw BrowserError("Chromium could not be read: " + SystemError::message(errno) + ".");
    }
    Cancellation::throwIfRequested();
    if (ready.revents != 0)
        readMessages();
    if (!hostChecks.empty())
        settleHostChecks();
}

void ChromiumBrowser::Session::readMessages() {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fromBrowser.get(), chunk, sizeof chunk);
        if (n > 0) {
            inbox.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && errno != EAGAIN))
            browserQuit = true;
        break;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = inbox.find('\0', std::max(start, inboxScanned));
        if (end == std::string::npos)
            break;
        const std::size_t messageStart = start;
        start = end + 1;
        inboxScanned = start;
        Message message =
            Message::parse(inbox.begin() + static_cast<std::ptrdiff_t>(messageStart),
                           inbox.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (!message.is_discarded())
            dispatch(std::move(message));
    }
    inbox.erase(0, start);
    inboxScanned = inbox.size();
    if (inbox.size() > maximumMessageSize)
        throw BrowserError("Chromium sent a message that is too large.");
}

void ChromiumBrowser::Session::dispatch(Message message) {
    if (!message.is_object())
        return;
    if (const auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
        const int number = id->get<int>();
        if (number == navigateCommand) {
            navigateAnswered = true;
            const Message result = message.value("result", Message::object());
            if (const std::string errorText = stringMember(result, "errorText");
                !errorText.empty()) {
                navigationDidFail(errorText);
                navigationError = errorText; // also when the error page was seen first
            } else if (message.contains("error")) {
                navigationDidFail(stringMember(message["error"], "message"));
            }
        }
        if (number == blankCommand)
            blankCommand = -1;
        if (awaited.contains(number))
            replies[number] = std::move(message);
        return;
    }
    const std::string method = stringMember(message, "method");
    const std::string session = stringMember(message, "sessionId");
    const Message params = message.value("params", Message::object());
    if (session == sessionId) {
        handleEvent(method, params);
    } else if (method == "Fetch.requestPaused" && session.empty()) {
        requestPaused(params);
    } else if (method == "Target.detachedFromTarget" &&
               stringMember(params, "sessionId") == sessionId) {
        loading = false; // the page is gone; evaluations fail from now on
    }
}

void ChromiumBrowser::Session::handleEvent(const std::string& method, const Message& params) {
    const bool mainFrame = stringMember(params, "frameId") == mainFrameId;
    if (method == "Page.frameStartedLoading") {
        if (mainFrame && navigating && !navigationFailed) {
            loading = true;
            navigationStarted = true;
        }
    } else if (method == "Page.frameStoppedLoading") {
        // A stop that precedes any sign of our navigation belongs to the initial blank page.
        if (mainFrame && navigating && (navigationStarted || navigateAnswered))
            loading = false;
    } else if (method == "Page.frameNavigated") {
        const Message frame = params.value("frame", Message::object());
        if (frame.contains("parentId"))
            return;
        const std::string url = stringMember(frame, "url");
        if (url.starts_with(errorPageScheme) || frame.contains("unreachableUrl"))
            navigationDidFail({}); // the answer to the navigation says why
        else if (navigating && !navigationFailed)
            committedUrl = url;
    } else if (method == "Page.navigatedWithinDocument") {
        if (mainFrame && navigating && !navigationFailed)
            committedUrl = stringMember(params, "url");
    } else if (method == "Network.requestWillBeSent") {
        if (refusesLocalNetwork && params.contains("redirectResponse"))
            checkRemoteAddress(params["redirectResponse"]);
    } else if (method == "Network.responseReceived") {
        if (refusesLocalNetwork)
            checkRemoteAddress(params.value("response", Message::object()));
        if (mainFrame && navigating && !navigationFailed &&
            stringMember(params, "type") == "Document") {
            const Message response = params.value("response", Message::object());
            if (const auto status = response.find("status");
                status != response.end() && status->is_number())
                documentStatus = status->get<int>();
        }
    } else if (method == "Page.javascriptDialogOpening") {
        // An off-screen view has nobody to answer dialogs: they are dismissed at once instead
        // of blocking the page's scripts.
        sendQuietly("Page.handleJavaScriptDialog", {{"accept", false}});
    } else if (method == "Inspector.targetCrashed" || method == "Inspector.detached") {
        loading = false;
    }
}

// Chromium commits an error page of its own when a navigation fails; an off-screen view keeps
// its previous, blank document instead. Loading about:blank gives the page that document back.
void ChromiumBrowser::Session::navigationDidFail(const std::string& reason) {
    if (navigationFailed)
        return;
    navigationFailed = true;
    navigationError = reason;
    loading = false;
    committedUrl.reset();
    blankCommand = sendQuietly("Page.navigate", {{"url", "about:blank"}});
}

void ChromiumBrowser::Session::guardLocalNetwork(const Options& options,
                                                 Clock::time_point deadline) {
    refusesLocalNetwork = true;
    localNetworkRule = options.localNetworkRule;
    hostLookupLimit = options.hostLookupLimit;
    // On the browser's own session, every request of every page, frame and worker is held
    // (Fetch.requestPaused without a session), before it is sent.
    const Message everyRequest = {{"urlPattern", "*"}};
    command("Fetch.enable", {{"patterns", Message::array({everyRequest})}}, false, deadline);
}

bool ChromiumBrowser::Session::isLocal(const sockaddr& address) const {
    return NetworkAddress::isRefused(localNetworkRule, address);
}

void ChromiumBrowser::Session::requestPaused(const Message& params) {
    PausedRequest request;
    request.id = stringMember(params, "requestId");
    if (request.id.empty())
        return;
    request.mainDocument = stringMember(params, "resourceType") == "Document" &&
                           stringMember(params, "frameId") == mainFrameId;
    const std::optional<Url> url =
        Url::parse(stringMember(params.value("request", Message::object()), "url"));
    if (!url || !url->isWebAddress()) {
        // data:, blob: and the like reach no address.
        decide(request, {});
        return;
    }
    const std::string host = url->host();
    const int port = url->port();
    const std::string key = host + " " + std::to_string(port);
    if (const auto known = verdicts.find(key); known != verdicts.end()) {
        decide(request, known->second);
        return;
    }
    auto [check, added] = hostChecks.try_emplace(key);
    if (added) {
        check->second.host = host;
        check->second.port = port;
        check->second.since = Clock::now();
    }
    check->second.requests.push_back(std::move(request));
    settleHostChecks();
}

void ChromiumBrowser::Session::settleHostChecks() {
    const auto now = Clock::now();
    for (auto check = hostChecks.begin(); check != hostChecks.end();) {
        HostCheck& pending = check->second;
        if (!pending.lookup)
            pending.lookup = HostLookup::start(pending.host, pending.port);
        const HostLookup::Outcome outcome =
            pending.lookup ? pending.lookup->outcome() : HostLookup::Outcome::pending;
        if (outcome == HostLookup::Outcome::pending && now - pending.since < hostLookupLimit) {
            ++check;
            continue;
        }
        // A host without addresses, or without an answer in time, is not let through: the
        // browser's own lookup might find what this one did not.
        Verdict verdict{Verdict::Kind::unresolved, {}};
        if (outcome == HostLookup::Outcome::found) {
            verdict.kind = Verdict::Kind::allowed;
            for (const sockaddr_storage& address : pending.lookup->addresses())
                if (isLocal(reinterpret_cast<const sockaddr&>(address))) {
                    verdict = {Verdict::Kind::refused,
                               NetworkAddress::text(reinterpret_cast<const sockaddr&>(address))};
                    break;
                }
        }
        verdicts[check->first] = verdict;
        const std::vector<PausedRequest> requests = std::move(pending.requests);
        check = hostChecks.erase(check);
        for (const PausedRequest& request : requests)
            decide(request, verdict);
    }
}

void ChromiumBrowser::Session::decide(const PausedRequest& request, const Verdict& verdict) {
    switch (verdict.kind) {
    case Verdict::Kind::allowed:
        sendQuietly("Fetch.continueRequest", {{"requestId", request.id}}, false);
        break;
    case Verdict::Kind::refused:
        sendQuietly("Fetch.failRequest",
                    {{"requestId", request.id}, {"errorReason", addressRefusedReason}}, false);
        if (request.mainDocument)
            refusePage(verdict.address);
        break;
    case Verdict::Kind::unresolved:
        sendQuietly("Fetch.failRequest",
                    {{"requestId", request.id}, {"errorReason", notResolvedReason}}, false);
        break;
    }
}

// The browser looks a host up again itself, and may be answered differently (DNS rebinding): the
// address that a response really came from is judged too.
void ChromiumBrowser::Session::checkRemoteAddress(const Message& response) {
    const std::string remote = stringMember(response, "remoteIPAddress");
    if (remote.empty())
        return; // from a cache, a service worker, a data: address
    int port = 0;
    if (const auto found = response.find("remotePort");
        found != response.end() && found->is_number_integer())
        port = found->get<int>();
    const std::optional<sockaddr_storage> address = NetworkAddress::numeric(remote, port);
    if (!address) {
        refusePage(remote);
        return;
    }
    const sockaddr& judged = reinterpret_cast<const sockaddr&>(*address);
    if (isLocal(judged))
        refusePage(NetworkAddress::text(judged));
}

void ChromiumBrowser::Session::refusePage(const std::string& address) {
    if (!navigating || navigationFailed)
        return; // a page that has failed already is blank
    refusedAddress = address;
    navigationDidFail(addressRefusedError);
}

bool ChromiumBrowser::Session::awaitBlankDocument(Clock::time_point deadline) {
    while (blankCommand >= 0) {
        if (Clock::now() >= deadline)
            return false;
        pump(deadline);
        if (browserQuit)
            throw BrowserError("Chromium quit unexpectedly.");
    }
    return true;
}

void ChromiumBrowser::Session::shutDown() noexcept {
    toBrowser.reset(); // the browser takes the closed pipe as the end of the session
    // Renderers, helpers, a hung browser: the whole process group goes.
    if (browser)
        browser->end();
    fromBrowser.reset();
    profile.reset();
}

ChromiumBrowser::ChromiumBrowser(Options options) : session_(std::make_unique<Session>()) {
    Session& s = *session_;
    Cancellation::throwIfRequested();
    const auto deadline = Clock::now() + options.startLimit;
    s.launch(options);
    s.openPage(options, deadline);
    if (options.refuseLocalNetwork)
        s.guardLocalNetwork(options, deadline);
}

ChromiumBrowser::~ChromiumBrowser() = default;

void ChromiumBrowser::navigate(const std::string& url) {
    Session& s = *session_;
    // The blank document after a failure is asked for by a navigation of its own, which would
    // race this one (and its events be taken for this one's).
    s.awaitBlankDocument(Clock::now() + blankDocumentLimit);
    s.navigating = true;
    s.navigationStarted = false;
    s.navigateAnswered = false;
    s.navigationFailed = false;
    s.navigationError.clear();
    s.committedUrl.reset();
    s.documentStatus.reset();
    s.refusedAddress.reset();
    s.loading = true;
    s.navigateCommand = s.send("Page.navigate", {{"url", url}}, true, false);
}

bool ChromiumBrowser::isLoading() const {
    return session_->loading;
}

std::optional<std::string> ChromiumBrowser::currentUrl() const {
    return session_->committedUrl;
}

std::optional<std::string> ChromiumBrowser::navigationError() const {
    // Chromium's error page may come before the answer to the navigation, which says why.
    if (!session_->navigationFailed || !session_->navigateAnswered)
        return std::nullopt;
    return session_->navigationError;
}

std::optional<std::string> ChromiumBrowser::refusedAddress() const {
    return session_->refusedAddress;
}

std::optional<int> ChromiumBrowser::documentStatus() const {
    return session_->documentStatus;
}

std::optional<JsonValue> ChromiumBrowser::evaluate(const std::string& script,
                                                   Clock::time_point deadline) {
    Session& s = *session_;
    // After a failed navigation, wait for the blank document to be back first.
    if (!s.awaitBlankDocument(deadline))
        return std::nullopt;
    const int id =
        s.send("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}}, true, true);
    const auto answer = s.reply(id, deadline);
    if (!answer || answer->contains("error"))
        return std::nullopt;
    const Message result = answer->value("result", Message::object());
    if (result.contains("exceptionDetails"))
        return std::nullopt;
    const Message remote = result.value("result", Message::object());
    if (!remote.is_object() || !remote.contains("value"))
        return std::nullopt;
    // Built as the JSON reader builds values, with its bound on nesting, without writing the
    // value out as text and reading it back.
    return Json::fromEngine(remote["value"]);
}

void ChromiumBrowser::stopLoading() {
    Session& s = *session_;
    if (s.browserQuit)
        return;
    try {
        s.send("Page.stopLoading", Message::object(), true, false);
    } catch (const BrowserError&) {
        // A browser that no longer listens has stopped loading too.
    }
}

void ChromiumBrowser::waitUntil(Clock::time_point until) {
    waitUntil(until, [] { return false; });
}

bool ChromiumBrowser::waitUntil(Clock::time_point until, const std::function<bool()>& done) {
    Session& s = *session_;
    for (;;) {
        if (s.browserQuit)
            throw BrowserError("Chromium quit unexpectedly.");
        if (done())
            return true;
        if (Clock::now() >= until)
            return false;
        s.pump(until);
    }
}

int ChromiumBrowser::processGroup() const {
    return session_->browser ? session_->browser->id() : -1;
}

std::filesystem::path ChromiumBrowser::profileDirectory() const {
    return session_->profile ? session_->profile->path() : std::filesystem::path();
}

} // namespace cuvo::platform
