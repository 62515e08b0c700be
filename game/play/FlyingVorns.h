#pragma once

#include "game/play/GameFlyerSet.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

class ByteReader;
class ByteWriter;
class GameContext;

enum FlyerState : int32_t {
    FLYER_FREE = 0, // an empty slot or a hit flyer: skipped everywhere
    FLYER_FLYING = 1,
    FLYER_RELEASED = 2, // a released grid piece tumbling
    FLYER_TAKING_OFF = 3, // a decorative vorn lifting off its wire
    FLYER_LEAVING = 4, // it then flies off horizontally
};

// One flying vorn; also the 40-byte record of the saved block.
struct Flyer {
    float mX = 0;
    float mY = 0;
    float mVelX = 0; // its sign is the flight direction
    float mVelY = 0;
    float mClimb = 0; // the vertical speed a flying vorn settles to
    int32_t mState = FLYER_FREE;
    int32_t mFrame = 0; // cel row of its image
    int32_t mFramePeriod = 0; // ticks per frame while flying or leaving
    int32_t mColour = 0; // piece colour 0-7
    uint8_t mSizeClass = 0; // 1 small, 2 and 3 normal
};

constexpr int32_t kFlyerRecordSize = 40;
constexpr int32_t kFlyerBlockHeader = 16;

// One flyer's saved record, as the saved block holds it.
void WriteFlyerRecord(ByteWriter& out, const Flyer& flyer);
void ReadFlyerRecord(ByteReader& in, Flyer& flyer);

// A set of flying vorns: the menu flyers, the decorative vorns leaving their
// wires and the game's released grid pieces.
class FlyingVorns : public GameFlyerSet {
public:
    std::vector<Flyer> mFlyers; // in the order added
    float mSpawnX = 0;
    float mSpawnY = 0;
    int32_t mSpawnColour = 0;
    int32_t mSlotCount = 0; // 0: appended and removed; else fixed slots
    int32_t mSavedSize = 0; // as SavedSize last computed it
    // Plays the hit sounds; null plays none.
    GameContext* mSounds = nullptr;

    void Launch(int8_t speed, int32_t x, int32_t y, int32_t colour) override;
    void Spawn(int8_t speed);
    void SpawnAt(const float point[2], int32_t colour, uint8_t direction) override;
    void AddReleased(Piece* const* pieces, int32_t count) override;
    void Update(int32_t tick) override;
    void Drift() override;
    void Draw(Graphics* g, float dx) override;
    bool Hit(const float point[2], bool inGame) override;
    int32_t ElementCount() const override { return static_cast<int32_t>(mFlyers.size()); }
    int32_t SlotCount() const override { return mSlotCount; }
    void SetSlotCount(int32_t count) override { mSlotCount = count; }
    void Clear() override { mFlyers.clear(); }
    int32_t SavedSize() override;
    void Write(uint8_t* out) override;
    // Whole records only; a block shorter than its header changes nothing.
    void Read(const uint8_t* in, uint32_t size) override;

private:
    void PlaySound(int32_t id);
};

// The program's three sets: the menu flyers, the decorative vorns leaving
// their wires and the game's released grid pieces. The application makes
// them before any screen exists and deletes them at exit; while they live,
// gMenuFlyers, gLeavingVorns and gGameFlyers point at them.
class ProgramFlyers {
public:
    // Hit sounds play through sounds.
    explicit ProgramFlyers(GameContext* sounds);
    ~ProgramFlyers();
    ProgramFlyers(const ProgramFlyers&) = delete;
    ProgramFlyers& operator=(const ProgramFlyers&) = delete;

    FlyingVorns mMenu;
    FlyingVorns mLeaving;
    FlyingVorns mGame;
};

} // namespace Kolvi
