#include "framework/graphics/MemoryImage.h"
#include "game/play/Chain.h"
#include "game/play/FlyingVorns.h"
#include "game/play/PlayGlobalTable.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Kolvi;

namespace {

// Gives a global of each kind a value other than the one it has.
struct Changer {
    CGame* mGame = nullptr; // a game pointer other than null
    Chain mOtherChain;
    FlyingVorns mOtherFlyers;

    Changer()
    {
        mOtherFlyers.mFlyers.push_back(Flyer { .mX = 5, .mState = FLYER_FLYING });
    }

    void Change(CGame*& game) { game = game == mGame ? nullptr : mGame; }
    void Change(int32_t& value) { ++value; }
    void Change(bool& value) { value = !value; }
    void Change(float& value) { value += 0.5f; }
    void Change(Piece& piece) { piece.mX += 1; }
    void Change(Chain*& chain) { chain = chain == &mOtherChain ? nullptr : &mOtherChain; }
    void Change(std::vector<std::vector<TrackPointAngle>>& tracks) { tracks.push_back({ TrackPointAngle() }); }
    void Change(std::vector<std::vector<std::pair<int32_t, int32_t>>>& tracks) { tracks.push_back({ { 1, 2 } }); }
    void Change(LevelData& level) { ++level.mRecordScore; }
    void Change(DrunkDrift& drift) { drift.mX += 1; }
    void Change(GameFlyerSet*& flyers) { flyers = flyers == &mOtherFlyers ? nullptr : &mOtherFlyers; }
};

// Whether a global holds its start value, in what Changer changes.
template <typename T>
bool IsStart(const T& value, const T& start)
{
    return value == start;
}
bool IsStart(const Piece& piece, const Piece& start)
{
    return piece.mX == start.mX;
}
template <typename T>
bool IsStart(const std::vector<T>& value, const std::vector<T>& start)
{
    return value.size() == start.size();
}
bool IsStart(const LevelData& level, const LevelData& start)
{
    return level.mRecordScore == start.mRecordScore;
}
bool IsStart(const DrunkDrift& drift, const DrunkDrift& start)
{
    return drift.mX == start.mX;
}

// Changes every entry away from its start value.
struct ChangeAll {
    Changer& mChanger;
    std::vector<std::string> mNames;

    template <typename T>
    void operator()(const char* name, T& global, const std::type_identity_t<T>&)
    {
        mChanger.Change(global);
        mNames.push_back(name);
    }
    template <typename T, size_t N>
    void operator()(const char* name, T (&global)[N], const std::type_identity_t<T>&)
    {
        for (T& element : global)
            mChanger.Change(element);
        mNames.push_back(name);
    }
    void operator()(const char* name, OwnedGlobal<Image> image)
    {
        delete image.mPointer;
        image.mPointer = new MemoryImage();
        mNames.push_back(name);
    }
    template <typename T>
    void operator()(const char* name, KeptGlobal<T> kept)
    {
        kept.mValue = static_cast<uint8_t>(kept.mValue + 1);
        mNames.push_back(name);
    }
};

// Lists the entries that do not hold their start value (kept ones: that do
// not hold what ChangeAll left).
struct FindUnreset {
    uint8_t mKeptAfterChange = 0;
    std::vector<std::string> mNotReset;

    template <typename T>
    void operator()(const char* name, T& global, const std::type_identity_t<T>& start)
    {
        if (!IsStart(global, start))
            mNotReset.push_back(name);
    }
    template <typename T, size_t N>
    void operator()(const char* name, T (&global)[N], const std::type_identity_t<T>& start)
    {
        if (!std::all_of(global, global + N, [&](const T& element) { return element == start; }))
            mNotReset.push_back(name);
    }
    void operator()(const char* name, OwnedGlobal<Image> image)
    {
        if (image.mPointer != nullptr)
            mNotReset.push_back(name);
    }
    void operator()(const char* name, KeptGlobal<std::atomic<uint8_t>> kept)
    {
        if (kept.mValue != mKeptAfterChange)
            mNotReset.push_back(name);
    }
};

// Changes one entry at a time and records those whose change leaves the
// digest as it was; puts each entry back after.
struct FindUndigested {
    PlaySession& mSession;
    Changer& mChanger;
    uint64_t mBase = 0;
    int mEntries = 0;
    std::vector<std::string> mUnseen;

    void Check(const char* name)
    {
        ++mEntries;
        if (mSession.Digest() == mBase)
            mUnseen.push_back(name);
    }
    template <typename T>
    void operator()(const char* name, T& global, const std::type_identity_t<T>&)
    {
        const T saved = global;
        mChanger.Change(global);
        Check(name);
        global = saved;
    }
    template <typename T, size_t N>
    void operator()(const char* name, T (&global)[N], const std::type_identity_t<T>&)
    {
        const T saved = global[N - 1];
        mChanger.Change(global[N - 1]);
        Check(name);
        global[N - 1] = saved;
    }
    void operator()(const char* name, OwnedGlobal<Image> image)
    {
        Image* saved = image.mPointer;
        MemoryImage other;
        image.mPointer = saved == nullptr ? &other : nullptr;
        Check(name);
        image.mPointer = saved;
    }
    template <typename T>
    void operator()(const char* name, KeptGlobal<T> kept)
    {
        const auto saved = kept.mValue.load();
        kept.mValue = static_cast<uint8_t>(saved + 1);
        Check(name);
        kept.mValue = saved;
    }
};

} // namespace

TEST(PlayGlobalTable, ResetGivesEveryEntryItsStartValueAndLeavesTheKeptOnes)
{
    ResetGameGlobals();
    const uint8_t decor = gDecorState;
    Changer changer;
    CGame* const someGame = reinterpret_cast<CGame*>(&changer); // only compared, never used
    changer.mGame = someGame;
    ChangeAll change { changer, {} };
    ForEachPlayGlobal(change);
    EXPECT_GT(change.mNames.size(), 30u);

    ResetGameGlobals();
    FindUnreset check;
    check.mKeptAfterChange = static_cast<uint8_t>(decor + 1);
    ForEachPlayGlobal(check);
    EXPECT_TRUE(check.mNotReset.empty()) << ::testing::PrintToString(check.mNotReset);
    gDecorState = decor;
}

TEST(PlayGlobalTable, ChangingAnyOneEntryChangesTheDigest)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 4, error)) << error;
    session.Run(300);
    Changer changer;
    changer.mGame = session.Game();
    FindUndigested check { session, changer, session.Digest(), 0, {} };
    ForEachPlayGlobal(check);
    EXPECT_GT(check.mEntries, 30);
    EXPECT_TRUE(check.mUnseen.empty()) << ::testing::PrintToString(check.mUnseen);
    EXPECT_EQ(session.Digest(), check.mBase); // every entry was put back
}
