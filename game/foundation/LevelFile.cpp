/*
 * Turns a level file into a LevelData ready for play. LoadLevel reads the file into a buffer,
 * parses it into a local object, frees the buffer, mirrors the tracks and only then moves the
 * result to the caller, whose object stays untouched on failure. Parsing is sequential: each list
 * is sized by a count read before it, so the order of the reads is the file format. A failed read
 * stays noted in the reader, which is tested at a few points.
 */
#include "game/foundation/FileLayer.h"
#include "game/foundation/LevelCodec.h"
#include "game/foundation/LevelData.h"

#include <utility>

namespace Kolvi {

namespace {

// Reads count records into list; the count is checked against the bytes left
// first, so a damaged count allocates nothing.
template <typename T, typename Code>
bool ReadList(LevelReader& in, uint32_t count, size_t recordSize, std::vector<T>& list, Code code)
{
    if (!in.Holds(count, recordSize)) {
        in.Fail();
        return false;
    }
    list.resize(count);
    for (T& record : list)
        code(in, record);
    return in.IsGood();
}

bool ParseLevel(const uint8_t* data, size_t size, LevelData& level, bool keepExtraPoints)
{
    LevelReader in(data, size);
    in.I32(level.mHeaderA);
    in.I32(level.mHeaderB);
    for (LevelVariant& variant : level.mVariants) {
        CodeVariantRecord(in, variant);
        ReadList(
            in, variant.mDecorCount, kDecorEntrySize, variant.mDecor, CodeDecor<LevelReader, DecorEntry>);
        ReadList(in, variant.mSpotCount, kLevelSpotSize, variant.mSpots, CodeSpot<LevelReader, LevelSpot>);
        ReadList(
            in, variant.mEventCount, kLevelEventSize, variant.mEvents, CodeEvent<LevelReader, LevelEvent>);
    }
    if (!in.IsGood())
        return false;

    // The record score lies at the very end of the file, so a second reader fetches it and the
    // main one stays at the first track.
    LevelReader tail(data + size - kLevelRecordScoreSize, kLevelRecordScoreSize);
    tail.U32(level.mRecordScore);

    const uint32_t trackCount = level.mVariants[0].mTrackCount;
    // Each track takes at least a header, so a count the remaining bytes cannot hold is refused
    // before the tracks are allocated.
    if (!in.Holds(trackCount, kTrackHeaderSize))
        return false;
    level.mTracks.resize(trackCount);
    int index = 0;
    for (TrackData& track : level.mTracks) {
        CodeTrackHeader(in, track);
        track.mIndex = index++;
        track.mSpeed = static_cast<float>(track.mBaseSpeed) * 0.01f;
        ReadList(in, track.mPointCount, kTrackPointSize, track.mPoints, CodePoint<LevelReader, TrackPoint>);
        ReadList(in, track.mItemCount, kTrackItemSize, track.mItems, CodeItem<LevelReader, TrackItem>);
        ReadList(
            in, track.mMarkerCount, kTrackMarkerSize, track.mMarkers, CodeMarker<LevelReader, TrackMarker>);
        if (keepExtraPoints) {
            ReadList(in, track.mExtraPointCount, kTrackExtraPointSize, track.mExtraPoints,
                CodeExtraPoint<LevelReader, TrackExtraPoint>);
        } else {
            // Widened before multiplying, so a huge count cannot wrap round to a short skip.
            in.Skip(static_cast<uint64_t>(track.mExtraPointCount) * kTrackExtraPointSize);
        }
        in.Skip(track.mSkipCount);
        if (!in.IsGood())
            return false;
    }
    return true;
}

// Mode 1 flips x, 2 flips y and 3 both; other modes flip nothing, yet the end point still moves by
// (-75, -65). With width 800 and mode 1, an end x of 100 becomes 800 - 100 + 10 = 710, then 635;
// unflipped it becomes 25.
void MirrorTracks(LevelData& level, int32_t mode, int width, int height)
{
    const bool flipX = mode == 1 || mode == 3;
    const bool flipY = mode == 2 || mode == 3;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(static_cast<int64_t>(height) - 80);
    for (TrackData& track : level.mTracks) {
        for (TrackPoint& point : track.mPoints) {
            if (flipX)
                point.mX = w - point.mX;
            if (flipY)
                point.mY = h - point.mY;
        }
        if (flipX)
            track.mEndX = WrapToInt32(static_cast<int64_t>(width) - track.mEndX + 10);
        if (flipY)
            track.mEndY = WrapToInt32(static_cast<int64_t>(height) - track.mEndY - 70);
        // Mode 3 is left out: one swap for each of its two flips would give back the shape it
        // began with.
        if (mode == 1 || mode == 2) {
            for (TrackMarker& marker : track.mMarkers)
                marker.mShape = MirroredShapeCode(marker.mShape);
        }
        track.mEndX = WrapToInt32(static_cast<int64_t>(track.mEndX) - 75);
        track.mEndY = WrapToInt32(static_cast<int64_t>(track.mEndY) - 65);
    }
}

} // namespace

int32_t MirroredShapeCode(int32_t shape)
{
    switch (shape) {
    case 2:
        return 8;
    case 8:
        return 2;
    case 3:
        return 7;
    case 7:
        return 3;
    case 4:
        return 6;
    case 6:
        return 4;
    case 20:
        return 21;
    case 21:
        return 20;
    default:
        return shape;
    }
}

bool LoadLevel(
    const char* fileName, LevelData* level, int variant, int width, int height, bool keepExtraPoints)
{
    if (level == nullptr || variant < 0 || variant >= kLevelVariantCount)
        return false;
    FileBuffer file;
    SetFileName(file, fileName);
    if (!LoadFile(file, false))
        return false;
    LevelData parsed;
    const bool ok = ParseLevel(file.mData, static_cast<size_t>(file.mSize), parsed, keepExtraPoints);
    FreeFile(file);
    if (!ok)
        return false;
    // The mirror mode is the requested variant's, while the track count came from variant 0.
    MirrorTracks(parsed, parsed.mVariants[variant].mMirrorMode, width, height);
    *level = std::move(parsed);
    return true;
}

} // namespace Kolvi
