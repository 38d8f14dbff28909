#pragma once

// Where the sheet's window can be shown, found before Qt starts: Qt ends the process when the
// display it was given cannot be opened or its platform plugin is missing, so the sheet checks
// first and falls back to the terminal instead.

#include <string>
#include <variant>

namespace WindowPlatform {

// A display that opens: the Qt platform to start the window on ("wayland", "xcb", or the entry
// of QT_QPA_PLATFORM that was chosen).
struct Usable {
    std::string platform;
};

// No window: `reason` says why in a phrase ("couldn't open the display :55"); it is empty when
// no display was named at all.
struct Unusable {
    std::string reason;
};

// Reads DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM. Wayland comes first when it is named and
// works, then X. Platforms without a display of their own (offscreen, vnc) are taken on trust
// when QT_QPA_PLATFORM names them and a display is named.
std::variant<Usable, Unusable> find();

} // namespace WindowPlatform
