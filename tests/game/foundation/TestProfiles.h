#pragma once

#include "game/foundation/Profiles.h"

namespace KolviTest {

// The profile list as a test wants it: empty while the object lives until
// MakeCurrent, and empty again after.
class TestProfiles {
public:
    TestProfiles() { Clear(); }
    ~TestProfiles() { Clear(); }
    TestProfiles(const TestProfiles&) = delete;
    TestProfiles& operator=(const TestProfiles&) = delete;

    // Makes a copy of profile the only profile and the current one
    // (gCurrentProfile); the copy in the list.
    Kolvi::PlayerProfile& MakeCurrent(const Kolvi::PlayerProfile& profile = Kolvi::PlayerProfile())
    {
        Kolvi::gProfiles.assign(1, profile);
        Kolvi::gCurrentProfile = Kolvi::gProfiles.begin();
        return *Kolvi::gCurrentProfile;
    }

    static void Clear()
    {
        Kolvi::gProfiles.clear();
        Kolvi::gCurrentProfile = Kolvi::gProfiles.end();
    }
};

} // namespace KolviTest
