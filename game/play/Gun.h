#pragma once

#include "game/foundation/TickTimer.h"
#include "game/play/Vorn.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

class ByteReader;
class ByteWriter;
class CGame;
class Graphics;

// The launcher at the bottom of the game screen: the loaded piece (index 0)
// and the rack slots 1 to mPieceCount - 1. It lays itself out on, fires
// into and sounds through the game screen that owns it; it takes play input
// only while that game is playing (CGame::IsPlaying), and its colours come
// from the running game's lists (ColourSupply.h).
class Gun {
public:
    TickTimer mCooldown;
    std::vector<Piece> mPieces;
    int32_t mX = 0; // left edge of the body
    int32_t mY = 0; // top of the body
    int32_t mPivotX = 21;
    int32_t mPivotY = 50;
    int32_t mDragMode = 0; // 0 idle, 2 following the mouse, 3 sliding
    uint32_t mSelectedSlot = 0;
    uint32_t mTargetSlot = 0; // 0: none
    int32_t mGripX = 0;
    int32_t mGripY = 0;
    uint32_t mPieceCount = 0;
    float mAngle = 0; // 0 straight up, positive towards the left
    int32_t mFireFrame = 0;
    uint32_t mFramePeriod = 0;
    int32_t mDragOffset = 0;
    bool mDropPending = false;

    explicit Gun(CGame& game);
    ~Gun();
    Gun(const Gun&) = delete;
    Gun& operator=(const Gun&) = delete;

    void Init(int32_t rackSize);
    void AddRackPiece();
    void LayoutRack();
    uint32_t SlotAtX(int32_t x) const;
    int32_t SlotUnderMouse() const;
    void SelectNearestSlot();
    void AimAtMouse();
    void Update();
    void MouseDown(int32_t button);
    void MouseUp(int32_t button);
    void Fire();
    void SwapLoaded();
    // Redraws a plain loaded or selected piece whose colour left the field.
    void ValidateColors();
    // The body, the loaded piece, the rack with its tiles and the carriage.
    void Draw(Graphics& g) const;

    // The saved-game block: 69 bytes, then the pieces as whole-piece records.
    int32_t SavedSize() const;
    void Write(ByteWriter& out) const;
    // From a checked block of size bytes.
    void Read(ByteReader& in, uint32_t size);

private:
    void PlaceLoadedPiece();
    void SetX(int32_t x);

    CGame& mGame;
};

} // namespace Kolvi
