/*
 * Paints the pictures by which a person judges the generated data: table layouts over the
 * landscape, galleries of cels, and levels with their tracks drawn in. WriteContactSheets drives
 * it all, handing each finished Canvas to one OutputTree and reading the outcome from that tree at
 * the end. The galleries share the Gallery class, which keeps a cursor and wraps pictures into
 * rows, so the order of Add calls is the order on the sheet. ContactSheet and LevelSheet each keep
 * their own landscape, painted once and copied for every sheet.
 */
#include "tools/datagen/Sheets.h"

#include "tools/datagen/Catalogue.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Levels.h"
#include "tools/datagen/Tracks.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Painting.h"
#include "tools/datagen/StageArt.h"
#include "tools/datagen/Typeface.h"

#include <cstring>

namespace Kolvi::Datagen {

namespace {

// The frame lies wholly inside the rectangle, hence the - 1 on the far edges: x 10 and w 5 paint
// columns 10 and 14.
void Outline(Canvas& c, int x, int y, int w, int h, uint32_t colour)
{
    c.FillRect(x, y, w, 1, colour);
    c.FillRect(x, y + h - 1, w, 1, colour);
    c.FillRect(x, y, 1, h, colour);
    c.FillRect(x + w - 1, y, 1, h, colour);
}

// The landscape as the first stage draws it: layer 0, layer 1 tiles at y 300,
// layer 2 tiles at y 465.
Canvas Landscape()
{
    Canvas screen(kScreenWidth, kScreenHeight);
    for (const StageImage& image : StageImages()) {
        // A y of -1 marks an image that is neither of the tiled layers; such images are skipped,
        // except layer0, which is drawn once at the origin. Layers cover one another in the order
        // StageImages lists them.
        const int y = std::strcmp(image.mName, "layer1") == 0 ? 300 : std::strcmp(image.mName, "layer2") == 0 ? 465 : -1;
        if (std::strcmp(image.mName, "layer0") == 0)
            screen.Draw(PaintStageImage(0, image), 0, 0);
        else if (y >= 0) {
            const Canvas tile = PaintStageImage(0, image);
            for (int x = 0; x < kScreenWidth; x += tile.mWidth)
                screen.Draw(tile, x, y);
        }
    }
    return screen;
}

// Copies cel (column, row) of an image.
Canvas CelOf(const Canvas& image, int width, int height, int column, int row)
{
    Canvas cel(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cel.Set(x, y, image.At(column * width + x, row * height + y));
    return cel;
}

// Pictures laid out in rows, up to six cels of each, labelled.
class Gallery {
public:
    Gallery(int width, int height, int maxCels = 6)
        : mSheet(width, height)
        , mMaxCels(maxCels)
        , mFace(false, 10)
    {
        mSheet.Fill(Rgb(60, 80, 100));
    }

    void Add(const std::string& label, const Canvas& image, int celWidth, int celHeight, int columns, int rows)
    {
        // Counts cels, not columns: a picture of 4 columns and 3 rows shows 6 of its 12 cels under
        // the default limit. The minimum width of 90 leaves room for the label over narrow
        // pictures.
        const int shown = std::min(columns * rows, mMaxCels);
        const int width = std::max(shown * (celWidth + 2), 90);
        // Wraps only when something already stands in the row, so a picture wider than the sheet
        // does not leave an empty row behind. With six cels of 100 the width is 612: on a sheet of
        // 1600 pictures start at 4 and 624, and the third, which would end at 1856, wraps.
        if (mX + width > mSheet.mWidth && mX > 4) {
            mX = 4;
            // The 16 covers the 12 pixels kept for the label above the cels and a gap of 4 below
            // them; the row is as high as its tallest cel.
            mY += mRowHeight + 16;
            mRowHeight = 0;
        }
        // Cels are taken row by row but laid out in one line: with 4 columns, cel 5 is column 1 of
        // row 1.
        for (int k = 0; k < shown; ++k)
            mSheet.Draw(CelOf(image, celWidth, celHeight, k % columns, k / columns), mX + k * (celWidth + 2), mY + 12);
        mFace.Draw(mSheet, mX, mY + 9, label, Rgb(255, 255, 255));
        mX += width + 8;
        mRowHeight = std::max(mRowHeight, celHeight);
    }

    Canvas mSheet;

private:
    int mMaxCels;
    Typeface mFace;
    int mX = 4;
    int mY = 4;
    int mRowHeight = 0;
};

} // namespace

Canvas ImageGallery(const LayoutTable& table)
{
    Gallery gallery(1600, 2400);
    // Entries without an image, and those with cels higher than 300, are left out, which keeps the
    // rows low.
    for (const CatalogueEntry& entry : table.mEntries)
        if (entry.HasImage() && entry.CelHeight() <= 300)
            gallery.Add(entry.mKey, PaintImage(entry), entry.CelWidth(), entry.CelHeight(), entry.mCelColumns,
                entry.CelRows());
    return gallery.mSheet;
}

Canvas FamilyGallery(const std::vector<const CatalogueEntry*>& entries, int maxCels, int width, int height)
{
    Gallery gallery(width, height, maxCels);
    for (const CatalogueEntry* entry : entries)
        gallery.Add(entry->mKey, PaintImage(*entry), entry->CelWidth(), entry->CelHeight(), entry->mCelColumns,
            entry->CelRows());
    return gallery.mSheet;
}

Canvas StageGallery(int stage)
{
    Gallery gallery(1600, 2400);
    for (const StageImage& image : StageImages()) {
        // The size depends on the stage, so it is asked for anew instead of taken from the list's
        // own image; the whole picture counts as a single cel.
        const StageImage sized = StageImageSize(stage, image);
        gallery.Add(image.mName, PaintStageImage(stage, image), sized.mWidth, sized.mHeight, 1, 1);
    }
    return gallery.mSheet;
}

Canvas LevelSheet(const LevelData& level, int variant)
{
    static const Canvas landscape = Landscape();
    Canvas sheet = landscape;
    sheet.FillRect(0, 0, sheet.mWidth, sheet.mHeight, Argb(140, 0, 0, 0));
    const LevelVariant& v = level.mVariants[variant];
    const int mode = v.mMirrorMode;
    Outline(sheet, kTrackLeft, kTrackTop, kTrackRight - kTrackLeft, kTrackBottom - kTrackTop, Rgb(120, 120, 120));
    for (const TrackData& track : level.mTracks) {
        // Marked by the shape of the marker whose stretch holds the point.
        size_t marker = 0;
        for (size_t i = 0; i < track.mPoints.size(); ++i) {
            // The markers must be in order of their start, since the index only moves forward.
            // With starts 0, 40 and 90, points 0 to 39 take the first marker and point 40 the
            // second. Of markers that share a start the last one wins.
            while (marker + 1 < track.mMarkers.size() && track.mMarkers[marker + 1].mStart <= i)
                ++marker;
            const int shape = track.mMarkers.empty() ? 0 : track.mMarkers[marker].mShape;
            const uint32_t colour = shape == 0 ? Rgb(240, 240, 240) : shape >= 18 ? Rgb(80, 200, 255) : Rgb(255, 200, 60);
            const TrackPoint p = Mirrored(track.mPoints[i], mode);
            sheet.Disc(p.mX, p.mY, shape == 0 ? 1.5f : 2.5f, colour);
        }
        for (const TrackMarker& m : track.mMarkers) {
            // The start is used directly as an index, so it must name an existing point of the
            // track.
            const TrackPoint p = Mirrored(track.mPoints[static_cast<size_t>(m.mStart)], mode);
            sheet.Ring(p.mX, p.mY, 5, 1.5f, Rgb(255, 80, 80));
        }
        // The eye marker's picture where the reader puts it.
        int ex = track.mEndX + 75, ey = track.mEndY + 65;
        // Modes 1 and 3 flip across, modes 2 and 3 flip up and down, and the extra 10 and 70 are
        // applied after the flip. On a screen 800 wide, an mEndX of 100 gives ex 175, then 635, so
        // the frame starts at 560.
        if (mode == 1 || mode == 3)
            ex = kScreenWidth - ex + 10;
        if (mode == 2 || mode == 3)
            ey = kScreenHeight - ey - 70;
        Outline(sheet, ex - 75, ey - 65, 130, 90, Rgb(255, 120, 200));
        for (float threshold : { track.mFirstMark, track.mSecondMark }) {
            // The marks are fractional positions counted in points; the cast drops the fraction,
            // so 120.7 marks point 120.
            const TrackPoint p = Mirrored(track.mPoints[static_cast<size_t>(threshold)], mode);
            sheet.Disc(p.mX, p.mY, 5, Rgb(120, 255, 120));
        }
    }
    // Deflectors and coins belong to the variant and are drawn at their stored places, without the
    // mirroring the tracks get. The line shows the direction, three times the velocity long.
    for (const LevelSpot& spot : v.mSpots) {
        sheet.Disc(static_cast<float>(spot.mX), static_cast<float>(spot.mY), 12, Rgb(80, 80, 120));
        sheet.Line(static_cast<float>(spot.mX), static_cast<float>(spot.mY), spot.mX + spot.mVelocityX * 3,
            spot.mY + spot.mVelocityY * 3, 2, Rgb(255, 255, 120));
    }
    for (const LevelEvent& event : v.mEvents)
        sheet.Disc(static_cast<float>(event.mX), static_cast<float>(event.mY), 10, Rgb(255, 210, 50));
    return sheet;
}

Canvas ContactSheet(const LayoutTable& table)
{
    static const Canvas landscape = Landscape();
    Canvas sheet = landscape;
    sheet.FillRect(0, 0, sheet.mWidth, sheet.mHeight, Argb(90, 0, 0, 0));
    Typeface face(false, 10);
    for (const CatalogueEntry& entry : table.mEntries) {
        const LayoutRect& r = entry.mRect;
        if (entry.HasImage()) {
            const Canvas image = PaintImage(entry);
            Canvas first(entry.CelWidth(), entry.CelHeight());
            for (int y = 0; y < first.mHeight; ++y)
                for (int x = 0; x < first.mWidth; ++x)
                    first.Set(x, y, image.At(x, y));
            sheet.Draw(first, r.mX, r.mY);
        }
        const uint32_t colour = entry.HasImage() ? Rgb(255, 220, 60) : Rgb(90, 230, 255);
        // A rectangle without a size still gets a frame of 2 by 2, so its place can be seen.
        // Yellow stands for entries with an image, light blue for those without.
        Outline(sheet, r.mX, r.mY, std::max(r.mWidth, 2), std::max(r.mHeight, 2), colour);
        face.Draw(sheet, r.mX + 2, r.mY + 10, entry.mKey, colour);
    }
    return sheet;
}

bool WriteContactSheets(const std::string& folder, std::string* error)
{
    OutputTree out(folder);
    for (const LayoutTable& table : Catalogue())
        if (!out.WritePng(std::string("sheet_") + table.mName, ContactSheet(table)))
            break;
    out.WritePng("gallery_game", ImageGallery(*FindTable("game")));
    for (int stage = 0; stage < kStageCount; ++stage)
        out.WritePng("gallery_stage" + std::to_string(stage), StageGallery(stage));
    for (int file = 1; file <= kStageCount; ++file)
        for (int level = 1; level <= kLevelCount; ++level)
            out.WritePng("level" + std::to_string(file) + "-" + std::to_string(level),
                LevelSheet(MakeLevel(GameModeId::ADVENTURE, file, level), (file + level) % kPassCount));
    for (int page = 0; page < kPassCount; ++page)
        out.WritePng("map" + std::to_string(page), LevelSheet(MakeMap(page), 0));
    if (out.Failed() && error != nullptr)
        *error = out.Error();
    return !out.Failed();
}

} // namespace Kolvi::Datagen
