#include "tools/datagen/Levels.h"

#include "framework/util/Random.h"
#include "game/foundation/DataWriters.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Texts.h"
#include "tools/datagen/Tracks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kolvi::Datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* ModeFolder(GameModeId mode)
{
    return mode == GameModeId::ADVENTURE ? "adventure" : mode == GameModeId::ARCADE ? "arcade" : "action";
}

int Pick(MersenneTwister& random, int count)
{
    return random.Next() % count;
}

float Uniform(MersenneTwister& random, float low, float high)
{
    return low + (high - low) * static_cast<float>(random.Next() / 2147483647.0);
}

void CopyText(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::strncpy(field, text.c_str(), size - 1);
}

// Tube units: the game draws n bodies for a length between n and n + 0.5 units.
constexpr int kTubeUnit[4] = { 46, 44, 45, 45 }; // codes 18 to 21

// Where the markers of a track go: dots by default, and on the straights
// either a straight piece (along the axes) or a tube, with a connector at
// every marker's start.
std::vector<TrackMarker> Markers(const TrackShape& shape, bool withPieces, MersenneTwister& random)
{
    std::vector<TrackMarker> markers;
    const int count = static_cast<int>(shape.mPoints.size());
    auto add = [&](float start, int shapeCode, uint32_t length) {
        TrackMarker m;
        m.mStart = start;
        m.mShape = shapeCode;
        m.mConnector = Pick(random, 8);
        m.mAlternate = Pick(random, 3) == 0 ? 1 : 0;
        m.mLength = length;
        markers.push_back(m);
    };
    auto dots = [&](int from, int to) {
        for (int k = from; k < to; k += 70 + Pick(random, 40))
            add(static_cast<float>(k), 0, 0);
    };
    int position = 0;
    int straights[2] = { 0, 0 }; // along the axes: horizontal, vertical
    for (const Straight& straight : shape.mStraights) {
        const int a = static_cast<int>(std::ceil(straight.mStart / kPointStep)) + 2;
        const int b = std::min(static_cast<int>(std::floor(straight.mEnd / kPointStep)) - 2, count - 4);
        if (!withPieces || b - a < 24 || a < position + 6 || a < static_cast<int>(EntryIndex(shape.mPoints)) + 10)
            continue;
        // Heading in 45-degree steps: 0 right, 2 down, 4 left, 6 up.
        const double h = std::fmod(std::fmod(straight.mHeading, 2 * kPi) + 2 * kPi, 2 * kPi);
        const int octant = static_cast<int>(std::lround(h / (kPi / 4))) % 8;
        const bool axis = octant % 2 == 0;
        const int tubeCode = axis ? (octant % 4 == 0 ? 19 : 18) : (octant == 1 || octant == 5 ? 21 : 20);
        const int unit = kTubeUnit[tubeCode - 18];
        // The bodies, their caps and the marked stretch (up to 12 points a
        // unit) all stay on the straight.
        const int units = std::min(((b - a) * 4 - 50) / unit, (b - a - 10) / 12);
        // Along the axes tubes and straight pieces take turns; diagonals get tubes.
        const bool tube = (!axis || straights[octant % 4 == 0 ? 0 : 1]++ % 2 == 1) && units >= 1;
        if (!tube && !axis)
            continue;
        dots(position, a);
        if (tube) {
            add(static_cast<float>(a), tubeCode, static_cast<uint32_t>(std::lround(unit * (units + 0.25))));
            position = a + 12 * units + 10;
        } else {
            add(static_cast<float>(a), octant % 4 == 0 ? 5 : 1, 0);
            position = b;
        }
    }
    dots(position, count - 2);
    if (markers.empty() || markers.front().mStart != 0.0f)
        markers.insert(markers.begin(), TrackMarker {});
    return markers;
}

TrackData Track(const TrackShape& shape, uint32_t baseSpeed, bool withPieces, MersenneTwister& random)
{
    TrackData track;
    track.mPoints = shape.mPoints;
    track.mMarkers = Markers(shape, withPieces, random);
    const uint32_t n = static_cast<uint32_t>(shape.mPoints.size());
    const uint32_t entry = static_cast<uint32_t>(EntryIndex(shape.mPoints));
    // Second threshold: the end of the fast entry; first: where the next
    // chain of an adventure track follows.
    track.mSecondMark = static_cast<float>(std::min(entry + 50, n / 2));
    track.mFirstMark = static_cast<float>(std::min(entry + 24, n / 3));
    track.mBaseSpeed = baseSpeed;
    // The file holds the last point plus (5, 5); the reader's shift by
    // (-75, -65) then puts the marker picture's point (70, 60) on the end.
    const TrackPoint& last = shape.mPoints.back();
    track.mEndX = static_cast<int32_t>(std::lround(last.mX)) + 5 - 75;
    track.mEndY = static_cast<int32_t>(std::lround(last.mY)) + 5 - 65;
    return track;
}

// The tracks as a variant with this mirroring mode shows them.
std::vector<std::vector<TrackPoint>> Shown(const std::vector<TrackData>& tracks, int mode)
{
    std::vector<std::vector<TrackPoint>> shown;
    for (const TrackData& track : tracks) {
        std::vector<TrackPoint>& points = shown.emplace_back();
        for (const TrackPoint& p : track.mPoints)
            points.push_back(Mirrored(p, mode));
    }
    return shown;
}

// A random place clear of the shown tracks, of the eye markers' pictures
// and of the places taken.
bool FreePlace(MersenneTwister& random, const std::vector<std::vector<TrackPoint>>& shown,
    std::vector<TrackPoint>& taken, float& x, float& y)
{
    for (int attempt = 0; attempt < 400; ++attempt) {
        x = std::round(Uniform(random, 100, 700));
        y = std::round(Uniform(random, 60, 440));
        bool free = IsClearOf(shown, x, y, kTrackClearance + 2);
        for (const std::vector<TrackPoint>& points : shown) {
            const TrackPoint& end = points.back();
            free = free && !(x > end.mX - 100 && x < end.mX + 90 && y > end.mY - 90 && y < end.mY + 60);
        }
        for (const TrackPoint& p : taken)
            free = free && std::hypot(p.mX - x, p.mY - y) >= 60.0f;
        if (free) {
            taken.push_back({ x, y });
            return true;
        }
    }
    return false;
}

void Flags(LevelVariant& v, GameModeId mode, int stage, int pass)
{
    static const int colours[8] = { 1, 2, 3, 4, 5, 6, 0, 7 };
    const int colourCount = 3 + (stage >= 2) + (stage >= 4) + (pass >= 3);
    for (int k = 0; k < colourCount; ++k)
        v.mColorFlags[colours[k]] = 1;
    // Kinds that act in the mode, in the order they come in. Kind 11 has no
    // meaning; the arcade adds its coin (kind 16) itself.
    static const int chainKinds[] = { 1, 2, 3, 7, 8, 4, 5, 6, 9, 10, 12, 13, 14, 15 };
    static const int arcadeKinds[] = { 1, 2, 3, 7, 8, 4, 5, 6, 10, 12, 13, 14 };
    const bool arcade = mode == GameModeId::ARCADE;
    const int available = arcade ? 12 : 14;
    const int kinds = std::min(available, 2 + 2 * (stage - 1) + pass);
    for (int k = 0; k < kinds; ++k)
        v.mBonusFlags[(arcade ? arcadeKinds[k] : chainKinds[k]) - 1] = 1;
}

void Decorations(LevelVariant& v, int stage, MersenneTwister& random)
{
    const int count = 2 + Pick(random, 3);
    for (int k = 0; k < count; ++k) {
        DecorEntry d;
        const int kind = 1 + Pick(random, 4);
        if (k == 0) { // far away, behind the hills
            CopyText(d.mImageKey, sizeof(d.mImageKey), "dekor_b" + std::to_string(1 + Pick(random, 3)));
            d.mX = Pick(random, 680);
            d.mY = 220 + Pick(random, 40);
            d.mBehind = 1;
        } else if (stage == 3) { // on the middle layer
            CopyText(d.mImageKey, sizeof(d.mImageKey), "dekor" + std::to_string(kind) + "_2");
            d.mX = Pick(random, 730);
            d.mY = 280 + Pick(random, 50);
        } else {
            CopyText(d.mImageKey, sizeof(d.mImageKey), "dekor" + std::to_string(kind) + "_1");
            d.mX = Pick(random, 720);
            d.mY = 480 + Pick(random, 50);
        }
        d.mMirrored = static_cast<uint8_t>(Pick(random, 2));
        v.mDecor.push_back(d);
    }
}

// Deflectors that send a shot on at angle a, as the ninja split computes a
// rocket's velocity from its angle.
void Spots(LevelVariant& v, const std::vector<std::vector<TrackPoint>>& shown, std::vector<TrackPoint>& taken,
    MersenneTwister& random)
{
    static const float angles[] = { -1.1f, -0.75f, -0.4f, 0.4f, 0.75f, 1.1f };
    const int count = 1 + Pick(random, 2);
    for (int k = 0; k < count; ++k) {
        float x, y;
        if (!FreePlace(random, shown, taken, x, y))
            return;
        LevelSpot s;
        s.mAngle = angles[Pick(random, 6)];
        s.mVelocityX = std::sin(s.mAngle) * -8.0f;
        s.mVelocityY = std::cos(s.mAngle) * -8.0f;
        s.mX = static_cast<int32_t>(x);
        s.mY = static_cast<int32_t>(y);
        v.mSpots.push_back(s);
    }
}

void Events(LevelVariant& v, int count, const std::vector<std::vector<TrackPoint>>& shown,
    std::vector<TrackPoint>& taken, MersenneTwister& random)
{
    for (int k = 0; k < count; ++k) {
        float x, y;
        if (!FreePlace(random, shown, taken, x, y))
            return;
        v.mEvents.push_back({ static_cast<int32_t>(x), static_cast<int32_t>(y) });
    }
}

int RoundTo100(double value)
{
    return static_cast<int>(std::lround(value / 100.0)) * 100;
}

} // namespace

std::string LevelPath(GameModeId mode, int file, int level)
{
    return std::string("data/levels/") + ModeFolder(mode) + "/level" + std::to_string(file) + "-"
        + std::to_string(level) + ".lev";
}

std::string MapPath(int page)
{
    return "data/levels/map" + std::to_string(page) + ".lev";
}

LevelData MakeLevel(GameModeId mode, int file, int level)
{
    LevelData data;
    // The tracks of a chain-mode level are the same in adventure and action.
    MersenneTwister shapes;
    shapes.Seed(static_cast<uint32_t>(0x7472 + file * 100 + level));
    const Design design = DesignOf(file, level);
    const std::vector<TrackShape> tracks = MakeTracks(mode == GameModeId::ARCADE ? Design::MEANDER : design, shapes);

    MersenneTwister random;
    random.Seed(static_cast<uint32_t>(0x6C76 + static_cast<int>(mode) * 10000 + file * 100 + level));
    const bool arcade = mode == GameModeId::ARCADE;
    const bool boxes = design == Design::SQUARE_SPIRAL || design == Design::OCTAGON_SPIRAL;
    const bool lanes = design == Design::MEANDER || design == Design::LANES || design == Design::TWIN_MEANDERS;
    const bool withPieces = !arcade && (boxes || (lanes && level % 2 == 0));
    // Speeds grow with the stage and the level: hundredths of a point per
    // tick on the tracks, of a pixel per tick for the arcade field's descent.
    const uint32_t speed = arcade ? static_cast<uint32_t>(10 + 2 * (file - 1) + level)
                                  : static_cast<uint32_t>(6 + 2 * (file - 1) + (level - 1) / 2);
    for (const TrackShape& shape : tracks)
        data.mTracks.push_back(Track(shape, speed, withPieces, random));

    const std::vector<TipItem>& tips = Tips();
    for (int pass = 0; pass < kPassCount; ++pass) {
        LevelVariant& v = data.mVariants[pass];
        const int stage = arcade ? file : StageOfVariant(file, pass);
        v.mTrackCount = static_cast<uint32_t>(data.mTracks.size());
        const double passFactor = 1.0 + 0.3 * pass;
        v.mScoreTarget = arcade ? RoundTo100((2000 + 300 * (level - 1) + 400 * (stage - 1)) * passFactor)
                                : RoundTo100((1500 + 350 * (level - 1) + 500 * (stage - 1)) * passFactor
                                      * (mode == GameModeId::ACTION ? 1.3 : 1.0));
        v.mRackSize = 3 + (level + pass + stage) % 4;
        v.mChainLength = arcade ? 9 + (level - 1) * 8 / 9
                                : mode == GameModeId::ADVENTURE ? std::min(60, 15 + 3 * (level - 1) + 3 * pass) : 40;
        v.mBonusInterval = arcade ? std::max(1, 6 - (stage - 1) - pass / 2)
                                  : 1300 - 60 * (stage - 1) - 30 * (level - 1) - 40 * pass;
        v.mMirrorMode = pass < 4 ? pass : (file + level) % 4;
        Flags(v, mode, stage, pass);
        CopyText(v.mNameKey, sizeof(v.mNameKey), LevelNameKey(stage, level, pass));
        CopyText(v.mTipKey, sizeof(v.mTipKey), tips[(file * 7 + level * 3 + pass) % tips.size()].mKey);
        Decorations(v, stage, random);
        if (arcade)
            continue;
        const std::vector<std::vector<TrackPoint>> shown = Shown(data.mTracks, v.mMirrorMode);
        std::vector<TrackPoint> taken;
        if (level % 3 == 2)
            Spots(v, shown, taken, random);
        Events(v, 2 + (level + pass) % 5, shown, taken, random);
    }
    return data;
}

LayoutRect MapStageSlot(int page, int stage)
{
    // Which slot each page puts the pieces "map1" to "map5" in.
    static const int slots[5][5] = { { 0, 1, 2, 3, 4 }, { 2, 3, 4, 0, 1 }, { 2, 1, 0, 3, 4 }, { 0, 4, 3, 2, 1 },
        { 2, 1, 0, 4, 3 } };
    const LayoutTable* shared = FindTable("game");
    for (int piece = 0; piece < 5; ++piece)
        if (slots[page][piece] == stage - 1) {
            const CatalogueEntry* entry = FindEntry(*shared, "map" + std::to_string(piece + 1));
            return entry != nullptr ? entry->mRect : LayoutRect {};
        }
    return {};
}

LevelData MakeMap(int page)
{
    LevelData data;
    // Ten markers a stage in two rows of the stage's slot: along the top
    // row, back along the lower one; every tenth (the big one) ends a row
    // far enough from the slot's left edge for its wider picture.
    std::vector<TrackPoint> markers;
    for (int stage = 1; stage <= kStageCount; ++stage) {
        const LayoutRect slot = MapStageSlot(page, stage);
        const int shift = (page * 3 + stage) % 5 - 2;
        for (int k = 0; k < 10; ++k) {
            const int column = k < 5 ? k : 9 - k;
            markers.push_back({ static_cast<float>(slot.mX + 24 + 24 * column + shift),
                static_cast<float>(slot.mY + (k < 5 ? 18 : 64) + shift) });
        }
    }
    // The track runs through the markers' centres, one point every 4 pixels.
    TrackData track;
    for (size_t k = 0; k + 1 < markers.size(); ++k) {
        const float ax = markers[k].mX + 8, ay = markers[k].mY + 8;
        const float bx = markers[k + 1].mX + 8, by = markers[k + 1].mY + 8;
        const float length = std::hypot(bx - ax, by - ay);
        const int steps = std::max(1, static_cast<int>(length / kPointStep));
        for (int i = 0; i < steps; ++i)
            track.mPoints.push_back({ ax + (bx - ax) * i / steps, ay + (by - ay) * i / steps });
    }
    track.mPoints.push_back({ markers.back().mX + 8, markers.back().mY + 8 });
    for (const TrackPoint& m : markers)
        track.mExtraPoints.push_back({ static_cast<int32_t>(m.mX), static_cast<int32_t>(m.mY) });
    track.mMarkers.push_back(TrackMarker {});
    track.mFirstMark = static_cast<float>(track.mPoints.size() / 3);
    track.mSecondMark = static_cast<float>(track.mPoints.size() / 2);
    track.mBaseSpeed = 5;
    track.mEndX = static_cast<int32_t>(std::lround(track.mPoints.back().mX)) + 5 - 75;
    track.mEndY = static_cast<int32_t>(std::lround(track.mPoints.back().mY)) + 5 - 65;
    data.mTracks.push_back(track);
    for (int pass = 0; pass < kPassCount; ++pass) {
        LevelVariant& v = data.mVariants[pass];
        v.mTrackCount = 1;
        v.mScoreTarget = 1000;
        v.mRackSize = 3;
        v.mChainLength = 15;
        v.mBonusInterval = 1000;
        v.mMirrorMode = 0;
        for (int c = 1; c <= 3; ++c)
            v.mColorFlags[c] = 1;
        CopyText(v.mNameKey, sizeof(v.mNameKey), LevelNameKey(1, 1, page));
        CopyText(v.mTipKey, sizeof(v.mTipKey), Tips().front().mKey);
    }
    return data;
}

std::vector<std::string> LevelFiles()
{
    std::vector<std::string> files;
    for (GameModeId mode : { GameModeId::ADVENTURE, GameModeId::ARCADE, GameModeId::ACTION })
        for (int file = 1; file <= kStageCount; ++file)
            for (int level = 1; level <= kLevelCount; ++level)
                files.push_back(LevelPath(mode, file, level));
    for (int page = 0; page < kPassCount; ++page)
        files.push_back(MapPath(page));
    return files;
}

bool WriteLevels(OutputTree& out)
{
    auto write = [&out](const std::string& path, const LevelData& data) {
        std::string bytes, error;
        if (!EncodeLevel(data, bytes, &error))
            return out.Fail(path + ": " + error);
        return out.WriteBytes(path, bytes);
    };
    for (GameModeId mode : { GameModeId::ADVENTURE, GameModeId::ARCADE, GameModeId::ACTION })
        for (int file = 1; file <= kStageCount; ++file)
            for (int level = 1; level <= kLevelCount; ++level) {
                const LevelData data = MakeLevel(mode, file, level);
                std::vector<std::vector<TrackPoint>> points;
                for (const TrackData& track : data.mTracks)
                    points.push_back(track.mPoints);
                const std::string problem = TracksProblem(points);
                if (!problem.empty())
                    return out.Fail(LevelPath(mode, file, level) + ": " + problem);
                if (!write(LevelPath(mode, file, level), data))
                    return false;
            }
    for (int page = 0; page < kPassCount; ++page)
        if (!write(MapPath(page), MakeMap(page)))
            return false;
    return true;
}

} // namespace Kolvi::Datagen
