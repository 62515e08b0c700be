#pragma once

// Keeping SDL's start from launching a session bus of its own.

#include <string>

namespace Kolvi {

// While it lives, a machine without a session bus makes D-Bus connections
// fail at once instead of starting a bus of their own.
//
// SDL connects to the desktop's session bus when its first subsystem starts
// (for input methods and screen-saver inhibition). Where no bus runs and no
// address is set, libdbus launches one (dbus-launch --autolaunch): a fork
// and exec at every start, for a fresh bus that offers neither service.
// SDL does not try again after a failed connection.
class SessionBusAutolaunchGuard {
public:
    SessionBusAutolaunchGuard();
    ~SessionBusAutolaunchGuard();
    SessionBusAutolaunchGuard(const SessionBusAutolaunchGuard&) = delete;
    SessionBusAutolaunchGuard& operator=(const SessionBusAutolaunchGuard&) = delete;

    bool Active() const { return mActive; }

private:
    bool mActive = false;
};

// The address the guard sets, or empty when a bus can be found without
// launching one: an address is set, or the user's bus socket exists.
// Arguments: DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR (null when unset),
// and whether the socket "<runtime dir>/bus" exists.
std::string NoAutolaunchAddress(const char* sessionAddress, const char* runtimeDir, bool userBusExists);

} // namespace Kolvi
