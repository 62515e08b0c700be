#pragma once

// Builders of the game's files byte by byte, written apart from the game's own
// writers so that a reader test and a writer cannot share a mistake. The fuzz
// seeds are made with them too.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KolviFixtures {

// Little-endian bytes, appended field by field.
class Bytes {
public:
    Bytes& U8(uint8_t value);
    Bytes& U32(uint32_t value);
    Bytes& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    Bytes& F32(float value);
    // The text, then zero bytes up to width (the text is cut to width).
    Bytes& Text(const std::string& text, size_t width);
    Bytes& Raw(const std::string& bytes);
    Bytes& Zeros(size_t count) { return Raw(std::string(count, '\0')); }
    const std::string& Str() const { return mBytes; }
    size_t Size() const { return mBytes.size(); }

private:
    std::string mBytes;
};

// Overwrites four bytes at offset with a little-endian word.
void PatchU32(std::string& bytes, size_t offset, uint32_t value);

std::string MakeDataFile(int32_t width, int32_t height, const std::string& name, const std::string& subtitle,
    const std::string& keyPrefix, const std::string& textTable);
std::string MakeTextTable(const std::vector<std::pair<std::string, std::string>>& entries);

struct LayoutRecipe {
    std::string mKey;
    int32_t mAnimMode = 1;
    int32_t mX = 0, mWidth = 0, mY = 0, mHeight = 0;
    std::string mImagePath;
    int32_t mFrameCount = 0;
    int32_t mFramePeriod = 0;
};
std::string MakeLayoutEntry(const LayoutRecipe& entry);
std::string MakeLayoutTable(const std::vector<LayoutRecipe>& entries);

struct MarkerRecipe {
    float mStart = 0;
    int32_t mShape = 0;
    int32_t mConnector = 0;
    int32_t mAlternate = 0;
    uint32_t mLength = 0;
};

struct TrackRecipe {
    std::vector<std::pair<float, float>> mPoints;
    uint32_t mItems = 0; // items of 12 bytes 0x11 each
    std::vector<MarkerRecipe> mMarkers;
    std::vector<std::pair<int32_t, int32_t>> mExtraPoints;
    uint32_t mSkip = 0; // skipped bytes of 0xEE each
    int32_t mEndX = 0, mEndY = 0;
    float mFirstMark = 0, mSecondMark = 0;
    uint32_t mBaseSpeed = 0;
};

struct VariantRecipe {
    int32_t mScoreTarget = 0;
    int32_t mMirrorMode = 0;
    int32_t mRackSize = 0;
    std::string mNameKey;
    std::string mTipKey;
    uint32_t mDecor = 0; // decorations "decor<i>" at (i, 2i)
    uint32_t mSpots = 0; // spots with velocity (i, -i), centre (10i, 20i), angle 0.5i
    uint32_t mEvents = 0; // events at (100 + i, 200 + i)
};

struct LevelRecipe {
    int32_t mHeaderA = 7, mHeaderB = 9;
    VariantRecipe mVariants[5];
    std::vector<TrackRecipe> mTracks;
    std::string mBeforeScore; // bytes between the last track and the score
    uint32_t mRecordScore = 0;
};
std::string MakeLevel(const LevelRecipe& level);

// A profile record named name with each int field distinct and the padding
// bytes set, so that a lost or moved field shows.
std::string MakeProfileRecord(const std::string& name, int seed);
std::string MakeProfileFile(
    int32_t count, const std::string& currentName, const std::vector<std::string>& records);

std::string MakeScoreFile(const std::vector<std::vector<std::pair<std::string, int32_t>>>& tables);

} // namespace KolviFixtures
