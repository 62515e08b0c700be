/*
 * Builds the game's data files in memory and writes them to disk. Each Encode function first
 * checks its whole input, and only then replaces the contents of bytes, so a refusal leaves the
 * caller's string as it was. The matching Save function encodes into a local string and passes it
 * to ReplaceFile only on success. Checks report through Refuse, which stores the reason and
 * returns false, and the first failed check ends the work. Levels take two extra steps:
 * VariantRecord and TrackHeader build fixed-size records whose counts come from the lists, so
 * counts and written entries agree.
 */
#include "game/foundation/DataWriters.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/FileLayer.h"
#include "game/foundation/FixedText.h"
#include "game/foundation/LevelCodec.h"
#include "platform/AtomicFile.h"

#include <cmath>
#include <cstdint>

namespace Kolvi {

namespace {

bool Refuse(std::string* error, const std::string& reason)
{
    // The message is optional, but the result is false either way, so callers can return this call
    // directly or chain it after ||.
    if (error != nullptr)
        *error = reason;
    return false;
}

// A text field must keep its terminator.
template <size_t N> bool CheckText(const char (&field)[N], const char* what, std::string* error)
{
    if (IsFixedTextTerminated(field, N))
        return true;
    // The text is built with an explicit length because the field has no terminator to stop at.
    // One byte is reserved for that terminator, so a 21-byte key is reported as limited to 20
    // characters.
    return Refuse(error,
        std::string(what) + " \"" + std::string(field, N) + "\" is longer than " + std::to_string(N - 1)
            + " characters");
}

bool CheckFinite(float value, const char* what, std::string* error)
{
    // Both infinities and NaN are refused; the right side runs only for them and supplies the
    // false result.
    return std::isfinite(value) || Refuse(error, std::string(what) + " is not a finite number");
}

bool Save(const std::string& path, const std::string& bytes, std::string* error)
{
    return ReplaceFile(path, bytes) || Refuse(error, "cannot write \"" + path + "\"");
}

// The stored record of a variant: its own fields, counts from its lists.
LevelVariant VariantRecord(const LevelVariant& variant, uint32_t trackCount)
{
    // The lists stay empty in this copy, since only the fixed-size part is written from it;
    // EncodeLevel writes the entries from the original variant.
    LevelVariant record;
    record.mScoreTarget = variant.mScoreTarget;
    record.mTrackCount = trackCount;
    record.mRackSize = variant.mRackSize;
    record.mChainLength = variant.mChainLength;
    record.mBonusInterval = variant.mBonusInterval;
    record.mMirrorMode = variant.mMirrorMode;
    record.mDecorCount = static_cast<uint32_t>(variant.mDecor.size());
    record.mSpotCount = static_cast<uint32_t>(variant.mSpots.size());
    record.mEventCount = static_cast<uint32_t>(variant.mEvents.size());
    std::copy(std::begin(variant.mColorFlags), std::end(variant.mColorFlags), record.mColorFlags);
    std::copy(std::begin(variant.mBonusFlags), std::end(variant.mBonusFlags), record.mBonusFlags);
    std::copy(std::begin(variant.mNameKey), std::end(variant.mNameKey), record.mNameKey);
    std::copy(std::begin(variant.mTipKey), std::end(variant.mTipKey), record.mTipKey);
    return record;
}

// The stored header of a track: counts from its lists, the end marker before
// the reader's shift.
TrackData TrackHeader(const TrackData& track)
{
    TrackData header;
    header.mPointCount = static_cast<uint32_t>(track.mPoints.size());
    header.mItemCount = static_cast<uint32_t>(track.mItems.size());
    header.mMarkerCount = static_cast<uint32_t>(track.mMarkers.size());
    header.mExtraPointCount = static_cast<uint32_t>(track.mExtraPoints.size());
    header.mSkipCount = track.mSkipCount;
    // The reader subtracts 75 and 65, so an end of (100, 200) is stored as (175, 265). The sum is
    // formed in 64 bits because an end near the top of the 32-bit range would overflow a 32-bit
    // addition.
    header.mEndX = WrapToInt32(static_cast<int64_t>(track.mEndX) + 75);
    header.mEndY = WrapToInt32(static_cast<int64_t>(track.mEndY) + 65);
    header.mFirstMark = track.mFirstMark;
    header.mSecondMark = track.mSecondMark;
    header.mBaseSpeed = track.mBaseSpeed;
    return header;
}

bool CheckLevel(const LevelData& level, std::string* error)
{
    // Adds up the file size in step with the checks, starting with the two parts that occur once:
    // the header and the closing record score. A new field or list in EncodeLevel has to be
    // counted here too.
    uint64_t size = kLevelHeaderSize + kLevelRecordScoreSize;
    for (const LevelVariant& variant : level.mVariants) {
        if (!CheckText(variant.mNameKey, "level name key", error)
            || !CheckText(variant.mTipKey, "level tip key", error))
            return false;
        for (const DecorEntry& decor : variant.mDecor) {
            if (!CheckText(decor.mImageKey, "decoration image key", error))
                return false;
        }
        for (const LevelSpot& spot : variant.mSpots) {
            if (!CheckFinite(spot.mVelocityX, "spot velocity", error)
                || !CheckFinite(spot.mVelocityY, "spot velocity", error)
                || !CheckFinite(spot.mAngle, "spot angle", error))
                return false;
        }
        size += kLevelVariantSize + variant.mDecor.size() * kDecorEntrySize
            + variant.mSpots.size() * kLevelSpotSize + variant.mEvents.size() * kLevelEventSize;
    }
    for (const TrackData& track : level.mTracks) {
        if (!CheckFinite(track.mFirstMark, "track threshold", error)
            || !CheckFinite(track.mSecondMark, "track threshold", error))
            return false;
        for (const TrackPoint& point : track.mPoints) {
            if (!CheckFinite(point.mX, "track point", error) || !CheckFinite(point.mY, "track point", error))
                return false;
        }
        for (const TrackMarker& marker : track.mMarkers) {
            if (!CheckFinite(marker.mStart, "track marker start", error))
                return false;
        }
        // Skipped bytes are counted one for one. This total is tested before anything is written,
        // so a huge skip count is refused before EncodeLevel would append that many zeros.
        size += kTrackHeaderSize + track.mPoints.size() * kTrackPointSize
            + track.mItems.size() * kTrackItemSize + track.mMarkers.size() * kTrackMarkerSize
            + track.mExtraPoints.size() * kTrackExtraPointSize + track.mSkipCount;
    }
    if (size > INT32_MAX)
        return Refuse(error, "level file would be larger than 2 GB");
    return true;
}

} // namespace

bool EncodeDataFile(const DataFileHeader& header, std::string& bytes, std::string* error)
{
    if (!CheckText(header.mProductName, "product name", error)
        || !CheckText(header.mSubtitle, "subtitle", error)
        || !CheckText(header.mKeyPrefix, "settings-key prefix", error)
        || !CheckText(header.mTextTableName, "text table name", error))
        return false;
    // The explicit size copies every byte of the array, where a plain string assignment would stop
    // at a zero byte.
    bytes.assign(kFileMagic, sizeof(kFileMagic));
    EncodeDataFileHeader(header, bytes);
    return true;
}

bool SaveDataFile(const std::string& path, const DataFileHeader& header, std::string* error)
{
    std::string bytes;
    // The && keeps the order: the file is touched only after encoding has succeeded.
    return EncodeDataFile(header, bytes, error) && Save(path, bytes, error);
}

bool EncodeTextTable(const std::vector<TextEntry>& entries, std::string& bytes, std::string* error)
{
    // Dividing avoids a product that could overflow. With 150 bytes per entry the limit is
    // (2147483647 - 8) / 150 = 14316557 entries, which also means the count below fits its signed
    // 32-bit field.
    if (entries.size() > (INT32_MAX - 8) / kTextEntrySize)
        return Refuse(error, "too many text entries");
    for (const TextEntry& entry : entries) {
        if (!CheckText(entry.mKey, "text key", error) || !CheckText(entry.mText, "text", error))
            return false;
    }
    bytes.assign(kFileMagic, sizeof(kFileMagic));
    ByteWriter(bytes).I32(static_cast<int32_t>(entries.size()));
    for (const TextEntry& entry : entries)
        EncodeTextEntry(entry, bytes);
    return true;
}

bool SaveTextTable(const std::string& path, const std::vector<TextEntry>& entries, std::string* error)
{
    std::string bytes;
    return EncodeTextTable(entries, bytes, error) && Save(path, bytes, error);
}

bool EncodeLayoutTable(const std::vector<LayoutEntry>& entries, std::string& bytes, std::string* error)
{
    // Exactly 401 entries still pass; 402 are refused.
    if (entries.size() > static_cast<size_t>(kMaxLayoutEntries))
        return Refuse(error,
            std::to_string(entries.size()) + " layout entries; a layout holds "
                + std::to_string(kMaxLayoutEntries));
    for (const LayoutEntry& entry : entries) {
        if (!CheckText(entry.mKey, "layout key", error) || !CheckText(entry.mImagePath, "image path", error))
            return false;
    }
    bytes.assign(kFileMagic, sizeof(kFileMagic));
    // Unlike the text table, no entry count is stored; the entries follow the magic directly.
    for (const LayoutEntry& entry : entries)
        EncodeLayoutEntry(entry, bytes);
    return true;
}

bool SaveLayoutTable(const std::string& path, const std::vector<LayoutEntry>& entries, std::string* error)
{
    std::string bytes;
    return EncodeLayoutTable(entries, bytes, error) && Save(path, bytes, error);
}

bool EncodeLevel(const LevelData& level, std::string& bytes, std::string* error)
{
    if (!CheckLevel(level, error))
        return false;
    bytes.clear();
    ByteWriter w(bytes);
    w.I32(level.mHeaderA);
    w.I32(level.mHeaderB);
    for (int v = 0; v < kLevelVariantCount; ++v) {
        const LevelVariant& variant = level.mVariants[v];
        // For variant 0 the count is the real number of tracks: with two tracks in mTracks, 2 is
        // written even if its mTrackCount says 5.
        const LevelVariant record = VariantRecord(
            variant, v == 0 ? static_cast<uint32_t>(level.mTracks.size()) : variant.mTrackCount);
        CodeVariantRecord(w, record);
        // The lists follow their record at once, in the order decorations, spots, events. They
        // carry no separators, so the counts in the record are what tells where each one ends.
        for (const DecorEntry& decor : variant.mDecor)
            CodeDecor(w, decor);
        for (const LevelSpot& spot : variant.mSpots)
            CodeSpot(w, spot);
        for (const LevelEvent& event : variant.mEvents)
            CodeEvent(w, event);
    }
    // The tracks come after all five variants, not inside variant 0, although that variant's
    // record holds their count.
    for (const TrackData& track : level.mTracks) {
        const TrackData header = TrackHeader(track);
        CodeTrackHeader(w, header);
        for (const TrackPoint& point : track.mPoints)
            CodePoint(w, point);
        for (const TrackItem& item : track.mItems)
            CodeItem(w, item);
        for (const TrackMarker& marker : track.mMarkers)
            CodeMarker(w, marker);
        for (const TrackExtraPoint& extra : track.mExtraPoints)
            CodeExtraPoint(w, extra);
        // Only the length of the skipped block is kept, not its contents: a count of 12 gives 12
        // zero bytes, so that the next track starts at the right place.
        w.Zeros(track.mSkipCount);
    }
    w.U32(level.mRecordScore);
    return true;
}

bool SaveLevel(const std::string& path, const LevelData& level, std::string* error)
{
    std::string bytes;
    return EncodeLevel(level, bytes, error) && Save(path, bytes, error);
}

} // namespace Kolvi
