/*
 * Paints contact sheets of the generated data set and an HTML page that shows them, for checking
 * the art by eye. WriteGallery sends each sheet through one OutputTree, which also holds the
 * failure state reported at the end. Catalogue and stage sheets are painted straight from the art
 * code. The font sheets instead need real files, so a data set of fonts alone is generated in a
 * subfolder, loaded through ImageFont and removed again.
 */
#include "tools/datagen/Gallery.h"

#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tools/datagen/ArtFamily.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Painting.h"
#include "tools/datagen/Sheets.h"
#include "tools/datagen/StageArt.h"
#include "tools/datagen/Texts.h"

#include <cstring>
#include <filesystem>

namespace Kolvi::Datagen {

namespace {

// Paints the picture anew on each call, so callers keep the result while they draw it repeatedly.
// An unknown name gives a default Canvas.
Canvas FindStageImage(int stage, const char* name)
{
    for (const StageImage& image : StageImages())
        if (std::strcmp(image.mName, name) == 0)
            return PaintStageImage(stage, image);
    return Canvas();
}

// The landscape as a screen shows it: the sky, the middle layer at y 300 (274
// for the lake, 310 once for the beach), the front layer at y 465, a pole at
// each side.
Canvas Landscape(int stage)
{
    Canvas screen = FindStageImage(stage, "layer0");
    const Canvas middle = FindStageImage(stage, "layer1");
    const int middleY = stage == 1 ? 274 : stage == 3 ? 310 : 300;
    // The step is the layer's own width, which must be above 0 for the loop to end.
    for (int x = 0; x < kScreenWidth; x += middle.mWidth)
        screen.Draw(middle, x, middleY);
    const Canvas front = FindStageImage(stage, "layer2");
    for (int x = 0; x < kScreenWidth; x += front.mWidth)
        screen.Draw(front, x, 465);
    // The pole's name carries the stage number, such as stolb/stolb2 for stage 2.
    const Canvas pole = FindStageImage(stage, ("stolb/stolb" + std::to_string(stage)).c_str());
    screen.Draw(pole, -30, 0);
    screen.Draw(pole, 730, 0);
    return screen;
}

// A piece of every shape drawn along a run of its steps from the points the
// track gives (the 36 x 36 box's corner), at the offsets the game screen
// draws track sprites and tube bodies with.
Canvas TrackSheet(int stage)
{
    Canvas sheet(800, 600);
    sheet.Fill(Rgb(70, 90, 80));
    // Each position is worked out from the start and only then cut to whole pixels, so fractional
    // steps don't drift: el/part1 starts at x 73 and goes on to 75, 78 and 80.
    auto run = [&](const char* name, float x, float y, float dx, float dy, int count, float ox, float oy) {
        const Canvas sprite = FindStageImage(stage, name);
        for (int k = 0; k < count; ++k)
            sheet.Draw(sprite, static_cast<int>(x + k * dx + ox), static_cast<int>(y + k * dy + oy));
    };
    run("el/ballss", 20, 20, 6, 0, 12, 13, 31);
    run("el/v", 20, 80, 0, 16, 10, 13, 31);
    run("el/h", 60, 80, 16, 0, 10, 13, 31);
    const struct {
        const char* mName;
        float mDx, mDy;
    } diagonals[] = { { "el/part1", 2.5f, -6 }, { "el/part2", 4.5f, -4.5f }, { "el/part3", 6, -2.5f },
        { "el/part4", 6, 2.5f }, { "el/part5", 4.5f, 4.5f }, { "el/part6", 2.5f, 6 } };
    int column = 0;
    for (const auto& d : diagonals) {
        // Rising runs start low and falling ones high, so both stay in one band: 11 steps of -6
        // lead from 300 to 234, 11 steps of 6 from 160 to 226.
        const float y = d.mDy < 0 ? 300.0f : 160.0f;
        run(d.mName, 60.0f + column * 60, y, d.mDx, d.mDy, 12, 13, 31);
        ++column;
    }
    run("el/tube_vertical_c", 460, 20, 0, 45, 4, -5, 13);
    run("el/tube_horizontal_c", 480, 260, 43, 0, 6, 13, 0);
    run("el/tube_45_c", 420, 520, 31.5f, -31.5f, 4, -13, -13);
    run("el/tube_135_c", 560, 340, 31.5f, 31.5f, 4, -13, -13);
    for (int k = 1; k <= 8; ++k)
        run(("el/connector" + std::to_string(k)).c_str(), 20.0f + k * 20, 560, 0, 0, 1, 13, 13);
    run("warning", 220, 540, 0, 0, 1, 0, 0);
    run("deadline", 260, 550, 32, 0, 4, 0, 0);
    return sheet;
}

// Every text of the game's table in one font, as many as the sheet holds.
Canvas FontSheet(const std::string& tree, const FontStyle& style)
{
    Canvas sheet(1000, 1400);
    sheet.Fill(Rgb(90, 110, 140));
    // A widths-file font has no descriptor for ImageFont to read, so only the plain background
    // comes back.
    if (style.mWidthsFile)
        return sheet;
    FontHost host;
    ImageFont font(&host, tree + "/" + FontPath(style));
    if (!font.IsLoaded())
        return sheet;
    MemoryImage image;
    // The image has the sheet's exact size, so one index serves both pixel arrays in the copies
    // below.
    image.Create(sheet.mWidth, sheet.mHeight);
    uint32_t* bits = image.GetBits();
    for (size_t i = 0; i < sheet.mPixels.size(); ++i)
        bits[i] = sheet.mPixels[i];
    Graphics g(&image);
    const int line = font.GetHeight() + 4;
    int y = line;
    for (const TextEntry& entry : TextTable()) {
        if (y > sheet.mHeight)
            break;
        font.DrawString(&g, 8, y, entry.mText, Color::White, g.mClipRect);
        y += line;
    }
    bits = image.GetBits();
    // Alpha is forced to full, so the saved sheet shows the text on its background whatever alpha
    // the drawing left.
    for (size_t i = 0; i < sheet.mPixels.size(); ++i)
        sheet.mPixels[i] = bits[i] | 0xFF000000u;
    return sheet;
}

} // namespace

bool WriteGallery(const std::string& folder, std::string* error)
{
    OutputTree out(folder);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Vorns data set</title>\n"
                       "<style>body{background:#333;color:#eee;font-family:sans-serif}img{max-width:100%}</style>"
                       "</head><body>\n<h1>Vorns data set</h1>\n";
    // The page gets a section only when its picture was written, so it never points to a sheet
    // that failed. The title goes into the markup unescaped and must hold no HTML special
    // characters.
    auto add = [&](const std::string& name, const std::string& title, const Canvas& sheet) {
        if (out.WritePng(name, sheet))
            html += "<h2>" + title + "</h2>\n<p><img src=\"" + name + ".png\" alt=\"" + title + "\"></p>\n";
    };
    // Vorn strips whole, the other families a few cels each.
    std::vector<const CatalogueEntry*> vorns, play, screens;
    // The first match decides the group, and a path that matches no folder goes to the screens.
    for (const CatalogueEntry* entry : CatalogueImages()) {
        const std::string path = entry->mPath;
        if (path.find("/vorns/") != std::string::npos)
            vorns.push_back(entry);
        else if (path.find("/kinds/") != std::string::npos || path.find("/effects/") != std::string::npos
            || path.find("/gun/") != std::string::npos || path.find("/play/") != std::string::npos
            || path.find("/water/") != std::string::npos || path.find("/cursors/") != std::string::npos)
            play.push_back(entry);
        else
            screens.push_back(entry);
    }
    add("vorns", "Vorns, every cel", FamilyGallery(vorns, 40, 1600, 3000));
    add("play", "Play objects", FamilyGallery(play, 10, 1600, 2000));
    add("screens", "Screens and interface", FamilyGallery(screens, 3, 1600, 3200));
    // Stages count from 0 here, as the art folders do, not from 1 as in StageOfVariant.
    for (int stage = 0; stage < kStageCount; ++stage) {
        const std::string s = std::to_string(stage);
        add("landscape" + s, "Stage " + s + ": landscape", Landscape(stage));
        add("stage" + s, "Stage " + s + ": layers, poles, palms and track art", StageGallery(stage));
        add("track" + s, "Stage " + s + ": a track of every shape", TrackSheet(stage));
    }
    // The fonts as the game loads them, from a data set of fonts alone.
    const std::string tree = folder + "/fonts-tree";
    std::string fontError;
    // The sheets must be drawn before the tree is removed, since FontSheet loads each font from
    // it.
    if (Generate(tree, FAMILY_FONTS, &fontError)) {
        for (const FontStyle& style : FontStyles())
            if (!style.mWidthsFile)
                add(std::string("font_") + style.mName, std::string("Font ") + style.mId, FontSheet(tree, style));
        std::error_code ignored;
        // With an error code the removal doesn't throw on a file system error, and leftover files
        // don't fail the gallery.
        std::filesystem::remove_all(tree, ignored);
    } else {
        // The page is still written without font sheets, but the failure recorded here makes the
        // result false.
        out.Fail(fontError);
    }
    html += "</body></html>\n";
    out.WriteBytes("index.html", html);
    // The error text is optional: a caller that passes null gets only the result.
    if (out.Failed() && error != nullptr)
        *error = out.Error();
    return !out.Failed();
}

} // namespace Kolvi::Datagen
