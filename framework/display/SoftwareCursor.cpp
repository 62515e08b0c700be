/*
 * Keeps a mouse cursor picture on the display without redrawing the frame beneath it. In 2D the
 * background under the cursor is saved, the cursor drawn over it, and the background put back when
 * the cursor moves or goes; in 3D the picture is handed to the device as an overlay and just its
 * corner is moved. mCursorX and mCursorY hold the wanted position, while mCursorDrawnX and
 * mCursorDrawnY tell where the saved background belongs, so the two may differ between
 * presentations. Drawing and restoring take mCritSect, at times nested within one thread, so that
 * lock has to be re-entrant.
 */
#include "framework/display/DDInterface.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDSurface.h"

// The software cursor: a save-under scheme with two 64 x 64 areas. The old
// area holds the background under the cursor on the screen; the new area
// composes the cursor before it goes to the screen.

namespace Kolvi {

namespace {

// Turns a position and size into edges, with right and bottom exclusive: Rect(10, 20, 30, 40)
// becomes { 10, 20, 40, 60 }.
DDRect ToDDRect(const Rect& rect)
{
    return { rect.mX, rect.mY, rect.mX + rect.mWidth, rect.mY + rect.mHeight };
}

// Reversed edges count as empty too; SaveUnder can produce them when the box lies wholly off the
// screen.
bool IsEmpty(const DDRect& rect)
{
    return rect.mRight <= rect.mLeft || rect.mBottom <= rect.mTop;
}

// Blits with DDBLT_WAIT and an empty effects record; an empty rectangle
// fails like any other bad one.
bool Copy(DDSurface* dest, const DDRect& destRect, DDSurface* source, const DDRect& sourceRect)
{
    if (dest == nullptr || source == nullptr || IsEmpty(destRect) || IsEmpty(sourceRect))
        return false;
    DDBltFx fx;
    return !GfxFailed(dest->Blt(&destRect, source, &sourceRect, BLIT_WAIT, &fx));
}

} // namespace

// Centres the cursor box on (x, y) and cuts it to the client area, giving the same piece twice: as
// a place on the surface and as a place in a save area. With a box 64 wide and x = 10 the box
// starts at -22, so onSurface spans 0 to 42 and inArea spans 22 to 64.
void DDInterface::CutCursorBox(int x, int y, bool screenCoords, DDRect& onSurface, DDRect& inArea)
{
    const Rect box(x - mCursorWidth / 2, y - mCursorHeight / 2, mCursorWidth, mCursorHeight);
    const Rect cut = box.Intersection(Rect(0, 0, mWidth, mHeight));
    inArea = ToDDRect(Rect(cut.mX - box.mX, cut.mY - box.mY, cut.mWidth, cut.mHeight));
    onSurface = ToDDRect(cut);
    // The cut is made in client coordinates; on the primary surface the piece then shifts by the
    // client origin. inArea is relative to the box and stays as it is.
    if (screenCoords) {
        int originX = 0;
        int originY = 0;
        GetClientOrigin(originX, originY);
        onSurface = { onSurface.mLeft + originX, onSurface.mTop + originY, onSurface.mRight + originX,
            onSurface.mBottom + originY };
    }
}

// Copies the background into the area. Both rectangles may be narrowed here, so the caller's later
// blits use the same part that was saved.
bool DDInterface::SaveUnder(DDSurface* surface, DDSurface* area, DDRect& onSurface, DDRect& inArea)
{
    if (Copy(area, inArea, surface, onSurface))
        return true;
    // A window partly off the screen: keep to what the primary surface has.
    const DDRect screen { 0, 0, mPrimarySurface->GetWidth(), mPrimarySurface->GetHeight() };
    const int left = std::max(onSurface.mLeft, screen.mLeft);
    const int top = std::max(onSurface.mTop, screen.mTop);
    const int right = std::min(onSurface.mRight, screen.mRight);
    const int bottom = std::min(onSurface.mBottom, screen.mBottom);
    // Each edge moves by as much as its partner on the surface, which keeps both rectangles the
    // same size. With a primary surface 800 wide, 780 to 844 becomes 780 to 800, and 0 to 64 in
    // the area becomes 0 to 20.
    inArea = { inArea.mLeft + (left - onSurface.mLeft), inArea.mTop + (top - onSurface.mTop),
        inArea.mRight - (onSurface.mRight - right), inArea.mBottom - (onSurface.mBottom - bottom) };
    onSurface = { left, top, right, bottom };
    return Copy(area, inArea, surface, onSurface);
}

// mCursorImage is not tested here: both callers return early when it is null.
void DDInterface::DrawCursorImage(DDImage* image, int x, int y)
{
    Graphics g(image);
    g.DrawImage(mCursorImage, x, y);
}

// Nothing is drawn here; the new picture shows with the next draw, move or ShowCursorOverlay.
bool DDInterface::SetCursorImage(Image* image)
{
    ScopedLock lock(mCritSect);
    if (image == mCursorImage)
        return false;
    mCursorImage = image;
    return true;
}

void DDInterface::SetCursorPos(int x, int y)
{
    // Stored before the mInRedraw test and outside the lock, so a presentation in progress can
    // pick the position up and this call need not wait for it.
    mCursorX = x;
    mCursorY = y;
    if (mInRedraw)
        return; // the presentation draws the cursor at the newest position
    ScopedLock lock(mCritSect);
    if (mIs3D) {
        if (mDD != nullptr && mOverlayImage != nullptr) {
            int left = 0;
            int top = 0;
            OverlayCorner(x, y, left, top);
            mCursorDrawnX = x;
            mCursorDrawnY = y;
            mDD->MoveOverlay(left, top, true);
        }
        // In 3D the blit path below is not used, even when there is no overlay yet.
        return;
    }
    // A cursor on the screen has a saved background that must be put back as part of the move.
    // Otherwise nothing needs restoring, and the drawn position is set first because DrawCursorTo
    // reads it.
    if (mCursorOnScreen) {
        MoveCursorOnScreen(mPrimarySurface, true, x, y);
    } else {
        mCursorDrawnX = x;
        mCursorDrawnY = y;
        DrawCursorTo(mPrimarySurface, true);
    }
}

// Leaves the drawn position alone, since the saved background still belongs there.
void DDInterface::SetLatestCursorPos(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
}

int DDInterface::GetCursorDrawnX()
{
    return mCursorDrawnX;
}

int DDInterface::GetCursorDrawnY()
{
    return mCursorDrawnY;
}

// Draws at mCursorDrawnX and mCursorDrawnY, not at the latest position, so the caller sets those
// first.
void DDInterface::DrawCursorTo(DDSurface* surface, bool screenCoords)
{
    ScopedLock lock(mCritSect);
    if (mCursorImage == nullptr || mPrimarySurface == nullptr || surface == nullptr) {
        mCursorOnScreen = false;
        return;
    }
    const int x = mCursorDrawnX;
    const int y = mCursorDrawnY;
    DDRect onSurface;
    DDRect inArea;
    CutCursorBox(x, y, screenCoords, onSurface, inArea);
    // The flag records whether a background was saved. After a failed save RestoreCursorArea then
    // skips its blit instead of putting stale pixels on the surface.
    mCursorOnScreen = SaveUnder(surface, mOldCursorArea, onSurface, inArea);

    // Centres the picture in the box: an image 32 wide in a box of 64 starts at 16.
    const int offsetX = (mCursorWidth - mCursorImage->GetWidth()) / 2;
    const int offsetY = (mCursorHeight - mCursorImage->GetHeight()) / 2;
    if (surface == mDrawSurface && !mIs3D) {
        DrawCursorImage(mScreenImage, x - mCursorWidth / 2 + offsetX, y - mCursorHeight / 2 + offsetY);
    } else {
        // Background and cursor are put together off screen and reach the surface in one blit, so
        // it does not show a half-drawn state.
        Copy(mNewCursorArea, inArea, mOldCursorArea, inArea);
        DrawCursorImage(mNewCursorAreaImage, offsetX, offsetY);
        Copy(surface, onSurface, mNewCursorArea, inArea);
    }
}

// Gives the screen position of the picture's top left corner, placed so that its centre falls on
// (x, y). With a box of 64, an image 32 wide, x = 100 and origin 0, left is 100 - 32 + 16 = 84.
void DDInterface::OverlayCorner(int x, int y, int& left, int& top)
{
    int originX = 0;
    int originY = 0;
    GetClientOrigin(originX, originY);
    const int width = mCursorImage != nullptr ? mCursorImage->GetWidth() : 0;
    const int height = mCursorImage != nullptr ? mCursorImage->GetHeight() : 0;
    left = originX + x - mCursorWidth / 2 + (mCursorWidth - width) / 2;
    top = originY + y - mCursorHeight / 2 + (mCursorHeight - height) / 2;
}

void DDInterface::ShowCursorOverlay()
{
    ScopedLock lock(mCritSect);
    // The overlay has no saved background, so a later RestoreCursorArea must not blit one.
    mCursorOnScreen = false;
    if (mDD == nullptr)
        return;
    // A null cursor, an image that is not a MemoryImage and one without bits all end the same way:
    // the overlay is taken down.
    auto* image = dynamic_cast<MemoryImage*>(mCursorImage);
    const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr) {
        // mOverlayImage is null once the overlay was cleared, so the device is not told again on
        // later calls.
        if (mOverlayImage != nullptr)
            mDD->SetOverlay(nullptr, 0, 0, 0, 0);
        mOverlayImage = nullptr;
        return;
    }
    int left = 0;
    int top = 0;
    OverlayCorner(mCursorDrawnX, mCursorDrawnY, left, top);
    // A display device made since has no picture yet.
    if (image != mOverlayImage || image->mChangeCount != mOverlayChange || !mDD->HasOverlay()) {
        // The picture is sent again when the image or its change count differs, or the device
        // holds none; otherwise moving the corner is enough.
        mDD->SetOverlay(bits, image->GetWidth(), image->GetHeight(), left, top);
        mOverlayImage = image;
        mOverlayChange = image->mChangeCount;
    } else {
        mDD->MoveOverlay(left, top, false);
    }
}

// Works out the box again from the drawn position, which therefore must not change between the
// save and this call.
void DDInterface::RestoreCursorArea(DDSurface* surface, bool screenCoords)
{
    ScopedLock lock(mCritSect);
    if (mCursorOnScreen && mPrimarySurface != nullptr) {
        DDRect onSurface;
        DDRect inArea;
        CutCursorBox(mCursorDrawnX, mCursorDrawnY, screenCoords, onSurface, inArea);
        Copy(surface, onSurface, mOldCursorArea, inArea);
    }
    // Cleared in all cases, so a second call does not put the background back twice.
    mCursorOnScreen = false;
}

// Moves the cursor in an order that keeps the part shared by the old and new boxes from
// flickering: the blit that wipes the old cursor already carries the new one where the boxes
// overlap.
void DDInterface::MoveCursorOnScreen(DDSurface* surface, bool screenCoords, int x, int y)
{
    ScopedLock lock(mCritSect);
    if (mCursorImage == nullptr || mPrimarySurface == nullptr || surface == nullptr) {
        mCursorOnScreen = false;
        return;
    }
    const int dx = x - mCursorDrawnX;
    const int dy = y - mCursorDrawnY;
    DDRect oldOnSurface;
    DDRect oldInArea;
    CutCursorBox(mCursorDrawnX, mCursorDrawnY, screenCoords, oldOnSurface, oldInArea);
    DDRect newOnSurface;
    DDRect newInArea;
    CutCursorBox(x, y, screenCoords, newOnSurface, newInArea);

    // Read while the old cursor is still on the surface; its pixels are replaced from the old area
    // in the overlap step.
    SaveUnder(surface, mNewCursorArea, newOnSurface, newInArea);

    const int offsetX = (mCursorWidth - mCursorImage->GetWidth()) / 2;
    const int offsetY = (mCursorHeight - mCursorImage->GetHeight()) / 2;
    const Rect overlap
        = Rect(dx, dy, mCursorWidth, mCursorHeight).Intersection(Rect(0, 0, mCursorWidth, mCursorHeight));
    if (overlap.mWidth > 0 && overlap.mHeight > 0) {
        // The screen there still shows the old cursor: the true background
        // is in the old area.
        const DDRect inOld = ToDDRect(overlap);
        // The same pixels seen from the new box. For a move of dx = 10 with a box of 64, columns
        // 10 to 64 of the old area are columns 0 to 54 of the new one.
        const DDRect inNew { inOld.mLeft - dx, inOld.mTop - dy, inOld.mRight - dx, inOld.mBottom - dy };
        Copy(mNewCursorArea, inNew, mOldCursorArea, inOld);
        // Must follow the copy above, which needs the old area without a cursor in it.
        DrawCursorImage(mOldCursorAreaImage, offsetX + dx, offsetY + dy);
    }
    Copy(surface, oldOnSurface, mOldCursorArea, oldInArea);
    const DDRect whole { 0, 0, mCursorWidth, mCursorHeight };
    // The clean background of the new place becomes the old area before the cursor is drawn into
    // the new area. Swapped, the next move would restore a cursor instead of the background.
    Copy(mOldCursorArea, whole, mNewCursorArea, whole);
    DrawCursorImage(mNewCursorAreaImage, offsetX, offsetY);
    Copy(surface, newOnSurface, mNewCursorArea, newInArea);
    // Changed last, since the old box and the move distance are worked out from the earlier
    // position.
    mCursorDrawnX = x;
    mCursorDrawnY = y;
}

} // namespace Kolvi
