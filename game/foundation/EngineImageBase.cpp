/*
 * Loads a named layout table and keeps an image, frame and visibility flag for each entry. Screens
 * reach entries by key, switch them on with SetVisible, and call Animate and DrawAll as they run.
 * Entries naming the same image file share one object that belongs to the first of them, and
 * loading and releasing both depend on that order.
 */
#include "game/foundation/EngineImageBase.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ImageCels.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Kolvi {

CEngineImageBase::CEngineImageBase(CEngineResource* resource, GameContext* app)
    : mResource(resource)
    , mApp(app)
{
    // Back-and-forth animation relies on each step being 1 or -1.
    mSteps.fill(1);
}

// Pointers are cleared without deleting, so a second load needs ReleaseImages first. A table that
// cannot be read returns true with no entries; mTableLoaded tells the difference. Entries start
// hidden.
bool CEngineImageBase::LoadLayout(const char* tableName)
{
    mImages.fill(nullptr);
    mEntries.fill(LayoutEntry());
    mFrames.fill(0);
    mVisible.fill(false);
    mSteps.fill(1);
    mCount = 0;
    mTableLoaded = false;

    // The entries are copied while the resource's lock is held: the shared
    // layout loads on the loading thread while screens load theirs.
    std::vector<LayoutEntry> entries;
    if (mResource != nullptr && tableName != nullptr && mResource->LoadLayoutTable(tableName, entries)) {
        mTableLoaded = true;
        // Entries beyond kMaxLayoutEntries are dropped.
        mCount = static_cast<int32_t>(std::min<size_t>(entries.size(), kMaxLayoutEntries));
        std::copy_n(entries.begin(), mCount, mEntries.begin());
    }

    bool ok = true;
    // The load stands left of && so that one failure does not skip the entries after it.
    for (int i = 0; i < mCount; ++i)
        ok = LoadEntryImage(i) && ok;
    return ok;
}

// With duplicate keys the first entry wins. An empty key finds nothing, so unnamed entries cannot
// be reached this way.
int32_t CEngineImageBase::FindKey(const char* key) const
{
    if (key == nullptr || key[0] == 0)
        return -1;
    for (int i = 0; i < mCount; ++i)
        if (std::strcmp(mEntries[i].mKey, key) == 0)
            return i;
    return -1;
}

Image* CEngineImageBase::GetImage(const char* key) const
{
    const int i = FindKey(key);
    return i < 0 ? nullptr : mImages[i];
}

// The height doubles as the success value; on -1 the caller's rectangle is left untouched.
int32_t CEngineImageBase::GetRect(LayoutRect& out, const char* key) const
{
    const int i = FindKey(key);
    if (i < 0)
        return -1;
    out = mEntries[i].mRect;
    return out.mHeight;
}

int32_t CEngineImageBase::GetFramePeriod(const char* key) const
{
    const int i = FindKey(key);
    return i < 0 ? 0 : mEntries[i].mFramePeriod;
}

int32_t CEngineImageBase::SetVisible(const char* key, bool visible)
{
    const int i = FindKey(key);
    if (i >= 0)
        mVisible[i] = visible;
    return i;
}

// Later entries are painted over earlier ones.
void CEngineImageBase::DrawAll(Graphics* g, int dx, int dy)
{
    for (int i = 0; i < mCount; ++i) {
        if (mImages[i] == nullptr || !mVisible[i])
            continue;
        const LayoutRect& r = mEntries[i].mRect;
        g->DrawImageCel(mImages[i], r.mX + dx, r.mY + dy, mFrames[i]);
    }
}

void CEngineImageBase::Animate(const Widget* owner)
{
    AnimateAt(owner->mUpdateCount);
}

void CEngineImageBase::AnimateAt(int updateCount)
{
    // Unsigned, so a count that has wrapped to negative still gives a usable remainder.
    const uint32_t n = static_cast<uint32_t>(updateCount);
    for (int i = 0; i < mCount; ++i) {
        LayoutEntry& entry = mEntries[i];
        const uint32_t period = static_cast<uint32_t>(entry.mFramePeriod);
        // A period of 0 never advances.
        if (mImages[i] == nullptr || entry.mAnimMode == LAYOUT_ANIM_STILL || !mVisible[i] || period == 0
            || n % period != 0)
            continue;
        // The frames are the cel rows of the entry's strip: 0 to last.
        const int last = CelRowCount(mImages[i]) - 1;
        int32_t& frame = mFrames[i];
        switch (entry.mAnimMode) {
        case LAYOUT_ANIM_LOOP:
            frame = frame < last ? frame + 1 : 0;
            break;
        case LAYOUT_ANIM_ONCE:
            frame = std::clamp(frame + 1, 0, last);
            // Changes the stored entry: it rests on its last frame and does not play again while
            // the mode stays still.
            if (frame == last)
                entry.mAnimMode = LAYOUT_ANIM_STILL;
            break;
        case LAYOUT_ANIM_BACK_AND_FORTH:
            if (last == 0) {
                frame = 0;
                break;
            }
            // The direction turns before the step, so end frames are not repeated: three rows play
            // 0, 1, 2, 1, 0.
            if (frame >= last && mSteps[i] == 1)
                mSteps[i] = -1;
            if (frame <= 0 && mSteps[i] == -1)
                mSteps[i] = 1;
            frame = std::clamp(frame + mSteps[i], 0, last);
            break;
        default:
            break;
        }
    }
}

// With earlierOnly the search stops before index, which is how an entry learns whether it owns its
// image.
int32_t CEngineImageBase::FindImageName(const char* path, int index, bool earlierOnly) const
{
    if (path == nullptr)
        return -1;
    const int end = earlierOnly ? std::min(index, mCount) : mCount;
    for (int j = 0; j < end; ++j)
        if (j != index && std::strcmp(mEntries[j].mImagePath, path) == 0)
            return j;
    return -1;
}

bool CEngineImageBase::LoadEntryImage(int index)
{
    if (!IsEntry(index))
        return false;
    const LayoutEntry& entry = mEntries[index];
    // An entry without a picture is valid and counts as loaded.
    if (entry.mImagePath[0] == 0)
        return true;
    if (mImages[index] != nullptr)
        return false;

    MemoryImage*& image = mImages[index];
    const int earlier = FindImageName(entry.mImagePath, index, true);
    const bool shared = earlier >= 0;
    if (shared) {
        // An earlier entry whose image failed has been reported already: this
        // one simply stays without image.
        image = mImages[earlier];
        if (image == nullptr)
            return false;
    } else {
        image = mApp != nullptr ? mApp->LoadImageFile(entry.mImagePath, true) : nullptr;
        if (image == nullptr) {
            ReportMissingImage(index);
            return false;
        }
    }

    // An animated entry's strip has one cel row per frame; a frame count
    // below 1 leaves the rows as loaded.
    if (entry.mAnimMode != LAYOUT_ANIM_STILL && entry.mFrameCount >= 1)
        image->mRows = entry.mFrameCount;
    // A shared image was palettized when it was loaded.
    if (!shared)
        image->Palettize();
    return true;
}

void CEngineImageBase::ReportMissingImage(int index) const
{
    const LayoutEntry& entry = mEntries[index];
    char text[160];
    std::snprintf(text, sizeof(text), "%s - resource\n%d ID - %s - not found", entry.mKey, index, entry.mImagePath);
    GetPlatform().GetMessageBoxes().Show(text, "Error", MB_OK, nullptr);
}

// Deletes only for the first entry with this path; later sharers just drop their pointer. An owner
// should therefore be released only together with its sharers.
void CEngineImageBase::ReleaseImage(int index)
{
    if (!IsEntry(index))
        return;
    if (mImages[index] != nullptr && FindImageName(mEntries[index].mImagePath, index, true) < 0)
        delete mImages[index];
    mImages[index] = nullptr;
}

void CEngineImageBase::ReleaseImages()
{
    for (int i = 0; i < mCount; ++i)
        ReleaseImage(i);
    // Cleared after the loop, because ReleaseImage still compares the paths of earlier entries.
    mEntries.fill(LayoutEntry());
}

} // namespace Kolvi
