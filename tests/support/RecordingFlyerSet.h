#pragma once

#include "game/foundation/FlyerSet.h"

#include <string>
#include <vector>

namespace KolviTest {

// A flyer set that only records what it is asked. Calls of several sets can
// go to one shared log, in the order they were made, each tagged with the
// set's name.
class RecordingFlyerSet : public Kolvi::FlyerSet {
public:
    struct Call {
        std::string mOp; // "Launch", "SpawnAt", "Update", "Drift", "Draw", "Hit", "SetSlotCount"
        int mA = 0; // speed, colour, tick or slot count
        int mB = 0; // x or direction
        int mC = 0; // y
        int mD = 0; // colour of a launch
        float mX = 0; // point, or dx of a draw
        float mY = 0;
        bool mInGame = false;
    };

    explicit RecordingFlyerSet(std::string name = "flyers", std::vector<std::string>* log = nullptr)
        : mName(std::move(name))
        , mLog(log)
    {
    }

    std::string mName;
    std::vector<std::string>* mLog;
    std::vector<Call> mCalls;
    int mElements = 0;
    int mSlots = 0;
    bool mHitResult = false;

    void Launch(int8_t speed, int32_t x, int32_t y, int32_t colour) override
    {
        Record({ "Launch", speed, x, y, colour });
    }
    void SpawnAt(const float point[2], int32_t colour, uint8_t direction) override
    {
        Call call { "SpawnAt", colour, direction };
        call.mX = point[0];
        call.mY = point[1];
        Record(call);
    }
    void Update(int32_t tick) override { Record({ "Update", tick }); }
    void Drift() override { Record({ "Drift" }); }
    void Draw(Kolvi::Graphics*, float dx) override
    {
        Call call { "Draw" };
        call.mX = dx;
        Record(call);
    }
    bool Hit(const float point[2], bool inGame) override
    {
        Call call { "Hit" };
        call.mX = point[0];
        call.mY = point[1];
        call.mInGame = inGame;
        Record(call);
        return mHitResult;
    }
    int32_t ElementCount() const override { return mElements; }
    int32_t SlotCount() const override { return mSlots; }
    void SetSlotCount(int32_t count) override
    {
        mSlots = count;
        Record({ "SetSlotCount", count });
    }

    int Count(const std::string& op) const
    {
        int count = 0;
        for (const Call& call : mCalls)
            count += call.mOp == op ? 1 : 0;
        return count;
    }

private:
    void Record(const Call& call)
    {
        mCalls.push_back(call);
        if (mLog != nullptr)
            mLog->push_back(mName + "." + call.mOp);
    }
};

} // namespace KolviTest
