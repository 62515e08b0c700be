#pragma once

#include "framework/diagnostics/HTTPTransfer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeNameResolver.h"
#include "platform/posix/SocketPosix.h"

namespace KolviTest {

// Real loopback sockets with a table of names, and a clock that moves only
// when a test moves it.
struct HTTPTestRig {
    Kolvi::FakeClock mClock { 1000 };
    Kolvi::FakeNameResolver mResolver;
    Kolvi::PosixSockets mSockets { mResolver };

    void Attach(Kolvi::HTTPTransfer& transfer)
    {
        transfer.SetSockets(&mSockets);
        transfer.SetClock(&mClock);
    }
};

} // namespace KolviTest
