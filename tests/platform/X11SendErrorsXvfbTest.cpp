#include "platform/posix/PosixClock.h"
#include "platform/sdl/windows/SdlWindowSystem.h"
#include "support/XvfbRun.h"
#include "support/x11/XRawConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// SDL wakes its event wait with a message sent, over a connection of its
// own, to a window that the main thread may destroy at the same moment; the
// X server can answer that message with a BadWindow error, which Xlib's
// default handler turns into the end of the program with status 1. Once the
// window system has started its video, such an error is dropped, while the
// video runs and after it has stopped (SDL reads its connections' last
// errors as it closes them); any other X error ends the program at once,
// without the exit handlers and static destructors exit() would run. This
// program runs again on a virtual X server of its own, where a helper makes
// the errors on a connection of its own; skipped where Xvfb is missing.

namespace {

using namespace Kolvi;

const char kSendHelper[] = "KOLVI_SEND_ERRORS_XVFB_HELPER";
const char kMapHelper[] = "KOLVI_MAP_ERRORS_XVFB_HELPER";

// Status 0 when the program outlives both errors.
int RunSendHelper()
{
    std::unique_ptr<KolviTest::XRawConnection> kept;
    {
        PosixClock clock;
        SdlWindowSystem windows(clock);
        if (!windows.StartVideo())
            return 10;
        kept = std::make_unique<KolviTest::XRawConnection>();
        if (!kept->IsOpen())
            return 11;
        kept->SendToGoneWindow();
        kept->Sync();
        // Its error is read only once the video has stopped.
        kept->SendToGoneWindow();
        kept->Flush();
    }
    kept->Sync();
    return 0;
}

// Any other error ends the program with status 1 at the error, without
// running what exit() runs (an exit handler of its own would make it 7).
int RunMapHelper()
{
    std::atexit([]() { _exit(7); });
    PosixClock clock;
    SdlWindowSystem windows(clock);
    if (!windows.StartVideo())
        return 10;
    KolviTest::XRawConnection connection;
    if (!connection.IsOpen())
        return 11;
    connection.MapGoneWindow();
    connection.Sync();
    return 0;
}

// Run before the tests: the helper modes never reach them.
const KolviTest::HelperMode gSendHelperMode(kSendHelper, RunSendHelper);
const KolviTest::HelperMode gMapHelperMode(kMapHelper, RunMapHelper);

} // namespace

TEST(X11SendErrorsXvfb, AMessageToAWindowThatIsGoneDoesNotEndTheProgram)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kSendHelper, "640x480x24"), 0);
}

TEST(X11SendErrorsXvfb, AnyOtherErrorEndsTheProgramWithStatusOneAndNoExitHandler)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    // Ended by Xlib in the middle of its work, the helper leaves its windows
    // and SDL's allocations: not leaks the leak checker should count.
    KolviTest::HelperOptions options;
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.mEnvironment = { "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string())
        + "detect_leaks=0" };
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kMapHelper, "640x480x24", options), 1);
}
