// Which application the desktop names for a type, and the command that opens a link with it.

#include "cuvo/platform/DesktopApplication.h"

#include "DesktopProbe.h"
#include "support/TemporaryDesktop.h"

#include <gtest/gtest.h>

using namespace cuvo;
using platform::DesktopApplication;
using platform_testing::probeFields;
using platform_testing::runDesktopProbe;
using testing_support::TemporaryDesktop;

namespace {

// A link that a shell, a form decoder or a field-code reader would change.
const std::string trickyLink = "cuvo://import?url=https%3A%2F%2Fa.example%2Fr%3Fx%3D1%26y%3D%272%27"
                               "%20%24HOME%3B%7C%60id%60&note=50%25 \"quoted\" $HOME; %u";

DesktopApplication application(std::vector<std::string> exec) {
    DesktopApplication app;
    app.id = "cuvo-save.desktop";
    app.name = "Cuvo Save";
    app.exec = std::move(exec);
    app.icon = "cuvo";
    app.file = "/usr/share/applications/cuvo-save.desktop";
    return app;
}

TEST(DesktopApplication, CommandExpandsTheFieldCodesIntoWholeArguments) {
    using Words = std::vector<std::string>;
    const struct Case {
        const char* name;
        Words exec;
        std::string target;
        Words expected;
        bool withIcon = true;
    } cases[] = {
        {"%u is the link, one argument whatever it holds",
         {"cuvo-save", "%u"},
         trickyLink,
         {"cuvo-save", trickyLink}},
        {"%U the same", {"cuvo-save", "%U"}, trickyLink, {"cuvo-save", trickyLink}},
        {"inside a longer word",
         {"cuvo-save", "--link=%u"},
         "cuvo://draft?json=e30",
         {"cuvo-save", "--link=cuvo://draft?json=e30"}},
        {"%f of a file URI is its local path",
         {"viewer", "%f"},
         "file:///tmp/a%20b%C3%A9.pdf",
         {"viewer", "/tmp/a bé.pdf"}},
        {"%F the same, from localhost",
         {"viewer", "%F"},
         "file://localhost/tmp/a.pdf",
         {"viewer", "/tmp/a.pdf"}},
        {"%f of a file on another machine is the URI",
         {"viewer", "%f"},
         "file://elsewhere/tmp/a.pdf",
         {"viewer", "file://elsewhere/tmp/a.pdf"}},
        {"%f of another link is the link",
         {"viewer", "%f"},
         "cuvo://import?url=x",
         {"viewer", "cuvo://import?url=x"}},
        {"a local path: %f the path, %u its URI",
         {"viewer", "%f", "%u"},
         "/tmp/x y.pdf",
         {"viewer", "/tmp/x y.pdf", "file:///tmp/x%20y.pdf"}},
        {"%i is two arguments",
         {"cuvo-save", "%i", "%u"},
         "cuvo://x",
         {"cuvo-save", "--icon", "cuvo", "cuvo://x"}},
        {"%i without an icon is none",
         {"cuvo-save", "%i", "%u"},
         "cuvo://x",
         {"cuvo-save", "cuvo://x"},
         false},
        {"%c the name, %k the entry's file",
         {"cuvo-save", "--title", "%c", "%k"},
         "cuvo://x",
         {"cuvo-save", "--title", "Cuvo Save", "/usr/share/applications/cuvo-save.desktop"}},
        {"%% is a percent sign",
         {"cuvo-save", "--zoom=100%%", "%%", "%u"},
         "cuvo://x",
         {"cuvo-save", "--zoom=100%", "%", "cuvo://x"}},
        {"a lone percent sign at the end stays",
         {"cuvo-save", "50%"},
         "cuvo://x",
         {"cuvo-save", "50%"}},
        {"deprecated and unknown codes go, and a word of nothing but them",
         {"cuvo-save", "%d", "%D", "%n", "%N", "%v", "%m", "%z", "-x%d", "%u"},
         "cuvo://x",
         {"cuvo-save", "-x", "cuvo://x"}},
        {"without a code for the link nothing is appended",
         {"cuvo-save", "--new-window"},
         "cuvo://x",
         {"cuvo-save", "--new-window"}},
        {"a code in the link is not read",
         {"cuvo-save", "%u", "%c"},
         "cuvo://x?a=%c%u",
         {"cuvo-save", "cuvo://x?a=%c%u", "Cuvo Save"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = application(c.exec);
        if (!c.withIcon)
            app.icon.reset();
        EXPECT_EQ(app.commandFor(c.target), c.expected);
    }
}

TEST(DesktopApplication, DefaultForATypeFollowsTheDesktopSettings) {
    // Each configuration runs in a process that starts with it: GIO reads the XDG folders once.
    struct Case {
        const char* name;
        std::function<void(const TemporaryDesktop&)> configure;
        std::optional<std::string> expectedId;
    };
    const std::string type = "x-scheme-handler/cuvo";
    auto install = [&](const TemporaryDesktop& desktop, const std::string& id,
                       const std::string& mimeTypes) {
        const auto program = desktop.script(id + ".sh", "exit 0\n");
        desktop.installApplication(id, "Name=" + id + "\nExec=" + program.string() +
                                           " %u\nMimeType=" + mimeTypes + "\n");
        desktop.indexApplications();
    };
    const Case cases[] = {
        {"nothing installed", [](const TemporaryDesktop&) {}, std::nullopt},
        {"an entry that lists the type, not indexed",
         [&](const TemporaryDesktop& desktop) {
             desktop.installApplication("unindexed.desktop",
                                        "Name=Unindexed\nExec=/bin/true %u\nMimeType=" + type +
                                            ";\n");
         },
         std::nullopt},
        {"an installed entry that lists the type (in the index)",
         [&](const TemporaryDesktop& desktop) { install(desktop, "lister.desktop", type + ";"); },
         "lister.desktop"},
        {"an entry for another type only",
         [&](const TemporaryDesktop& desktop) {
             install(desktop, "pdf.desktop", "application/pdf;");
         },
         std::nullopt},
        {"the default in mimeapps.list over another that lists it",
         [&](const TemporaryDesktop& desktop) {
             install(desktop, "a-lister.desktop", type + ";");
             install(desktop, "chosen.desktop", type + ";");
             desktop.setDefault(type, "chosen.desktop");
         },
         "chosen.desktop"},
        {"a default whose entry is missing is passed over",
         [&](const TemporaryDesktop& desktop) {
             install(desktop, "lister.desktop", type + ";");
             desktop.setDefault(type, "gone.desktop");
         },
         "lister.desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDesktop desktop;
        c.configure(desktop);
        const auto run = runDesktopProbe({"handler", "cuvo"}, desktop.environment());
        EXPECT_EQ(run.errors, "");
        if (c.expectedId) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.output, *c.expectedId);
        } else {
            EXPECT_EQ(run.status, 3) << run.output;
        }
    }
}

TEST(DesktopApplication, DefaultReadsTheEntryAndSplitsItsExecLine) {
    TemporaryDesktop desktop;
    const auto program = desktop.script("with space/cuvo save", "exit 0\n");
    // The key file's own escape (\s) first, then the double quoting of Exec.
    const auto file = desktop.installApplication(
        "cuvo-save.desktop",
        "Name=Cuvo Save\nIcon=cuvo-icon\nExec=\"" + program.string() +
            "\" --title \"Plum \\\\\"cake\\\\\" \\\\$5\"\\s--x=a;b %U\nNoDisplay=true\n"
            "MimeType=x-scheme-handler/cuvo;\n");
    desktop.setDefault("x-scheme-handler/cuvo", "cuvo-save.desktop");

    const auto run = runDesktopProbe({"default", "x-scheme-handler/cuvo"}, desktop.environment());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(probeFields(run.output),
              (std::vector<std::string>{"cuvo-save.desktop", "Cuvo Save", "cuvo-icon",
                                        file.string(), program.string(), "--title",
                                        "Plum \"cake\" $5", "--x=a;b", "%U"}));
}

} // namespace
