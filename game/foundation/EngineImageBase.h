#pragma once

#include "game/foundation/DataRecords.h"

#include <array>
#include <cstdint>

namespace Kolvi {

class CEngineResource;
class GameContext;
class Graphics;
class Image;
class MemoryImage;
class Widget;

// The named image layout of one screen: a copy of one layout table and the
// image of every entry. Entries are looked up by key (the first entry with
// the key wins); an image is shared by every entry with the same path.
// Images are released only by ReleaseImages (or ReleaseImage): owners call it
// before deleting the layout.
class CEngineImageBase {
public:
    std::array<MemoryImage*, kMaxLayoutEntries> mImages {}; // null: no image, or it failed
    std::array<LayoutEntry, kMaxLayoutEntries> mEntries {}; // in table order
    std::array<int32_t, kMaxLayoutEntries> mFrames {}; // current cel
    std::array<int32_t, kMaxLayoutEntries> mSteps {}; // +1 or -1, back-and-forth direction
    std::array<bool, kMaxLayoutEntries> mVisible {};
    int32_t mCount = 0;
    CEngineResource* mResource; // not owned
    GameContext* mApp; // loads the images; not owned

    CEngineImageBase(CEngineResource* resource, GameContext* app);
    virtual ~CEngineImageBase() = default;
    CEngineImageBase(const CEngineImageBase&) = delete;
    CEngineImageBase& operator=(const CEngineImageBase&) = delete;

    // Forgets the previous content (release it first) and loads the table
    // with its images. False when an image failed; every entry is tried. A
    // missing table gives an empty layout and true: see TableLoaded.
    bool LoadLayout(const char* tableName);
    // Whether the last LoadLayout read its table.
    bool TableLoaded() const { return mTableLoaded; }

    // The index of the first entry with exactly this key; -1 when none (an
    // empty key matches nothing).
    int32_t FindKey(const char* key) const;
    Image* GetImage(const char* key) const;
    // out = the entry's rectangle and the result its height; -1 (out
    // untouched) when the key is missing.
    int32_t GetRect(LayoutRect& out, const char* key) const;
    // 0 when the key is missing.
    int32_t GetFramePeriod(const char* key) const;
    // The entry's index, or -1 (nothing changed).
    int32_t SetVisible(const char* key, bool visible);

    // Every visible entry that has an image, at its rectangle moved by (dx, dy).
    void DrawAll(Graphics* g, int dx, int dy);
    // Steps the animated, visible entries whose frame period divides the
    // owner's update count.
    void Animate(const Widget* owner);
    void AnimateAt(int updateCount);

    // Another entry with the same image path: with earlierOnly the first one
    // before index, otherwise the first one anywhere but index; -1 when none.
    int32_t FindImageName(const char* path, int index, bool earlierOnly) const;
    // Loads (or shares) one entry's image; false when it failed, or when the
    // entry already holds one.
    bool LoadEntryImage(int index);
    // Deletes the entry's image unless an earlier entry shares it; the entry
    // is then without image.
    void ReleaseImage(int index);
    // Releases every image, then clears the entries (mCount stays).
    void ReleaseImages();

private:
    bool mTableLoaded = false;

    bool IsEntry(int index) const { return index >= 0 && index < mCount; }
    void ReportMissingImage(int index) const;
};

} // namespace Kolvi
