#include "platform/system/headless/HeadlessPlatform.h"

#include "platform/Platform.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixProcess.h"
#include "platform/posix/PosixProgramSpawner.h"
#include "platform/posix/SocketPosix.h"
#include "platform/posix/XdgFolders.h"

namespace Kolvi {

namespace {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform()
    {
        mClock = std::make_unique<PosixClock>();
        mFiles = std::make_unique<PosixFiles>();
        mAtomicFileOps = &SystemAtomicFileOps();
        mSockets = &GetSystemSockets();
        mProcess = std::make_unique<PosixProcess>();
        mSpawner = std::make_unique<PosixProgramSpawner>();
        mUserFolders = std::make_unique<PosixUserFolders>();
    }
};

} // namespace

Platform& InstallHeadlessPlatform()
{
    // Never destroyed: files are still read and written while the program's
    // statics are being torn down at exit.
    static HeadlessPlatform* platform = new HeadlessPlatform;
    InstallPlatform(platform);
    return *platform;
}

} // namespace Kolvi
