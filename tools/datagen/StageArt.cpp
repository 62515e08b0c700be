/*
 * Paints the images of every stage folder and hands them to the output tree. WriteStageArt walks
 * the stages and the table from StageImages, and PaintStageImage turns each entry into a canvas
 * after StageImageSize has settled its dimensions. The entry's name alone selects the painter:
 * layers, poles and palms go to the landscape painters, while tubes, connectors, danger line
 * pieces and track pieces are drawn here. Names are matched by prefix, by substring or by a
 * trailing digit, so renaming a table entry can change what is drawn as well as where it is
 * stored.
 */
#include "tools/datagen/StageArt.h"

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Painting.h"
#include "tools/datagen/StageLandscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kolvi::Datagen {

namespace {

// The pieces of a track, drawn along the rail 18 pixels below the vorns'
// centres; the alternative set is a second colour.
void TrackPiece(Canvas& c, int s, const char* name)
{
    // An underscore marks the alternative set: "part1_3" gets the stage's accent mixed 30 percent
    // towards white, while "part3" keeps the brown that is the same in each stage.
    const bool alt = std::strchr(name, '_') != nullptr && std::strcmp(name, "ballss") != 0;
    const uint32_t colour = alt ? Mix(StageAccent(s), Rgb(255, 255, 255), 0.3f) : Rgb(110, 80, 50);
    const float w = static_cast<float>(c.mWidth), h = static_cast<float>(c.mHeight);
    if (std::strncmp(name, "ballss", 6) == 0) {
        c.Disc(w / 2, h / 2, 4.5f, Shade(colour, 0.6f));
        c.Disc(w / 2, h / 2, 3.5f, colour);
    } else if (name[0] == 'v') {
        // The dark shape goes down first and shows as an outline. The inner one is narrower but
        // just as long, so on a 10-pixel-wide piece the outline is 1.5 pixels at each side and
        // absent at the ends, where the next piece joins on.
        c.RoundRect(1, 0, w - 2, h, 3, Shade(colour, 0.6f));
        c.RoundRect(2.5f, 0, w - 5, h, 2, colour);
    } else if (name[0] == 'h') {
        c.RoundRect(0, 1, w, h - 2, 3, Shade(colour, 0.6f));
        c.RoundRect(0, 2.5f, w, h - 5, 2, colour);
    } else {
        c.Disc(w / 2, h / 2, 5.0f, Shade(colour, 0.6f));
        c.Disc(w / 2, h / 2, 4.0f, colour);
    }
}

// Glass tubes over the chains: bodies, inner and outer end caps.
void Tube(Canvas& c, int s, const char* name)
{
    const uint32_t glass = Argb(90, 200, 235, 255);
    const uint32_t rim = WithAlpha(Mix(StageAccent(s), Rgb(80, 90, 110), 0.5f), 220);
    const float w = static_cast<float>(c.mWidth), h = static_cast<float>(c.mHeight);
    // These tests read the table's naming scheme: "_c" occurs only in the tube bodies, and a name
    // with neither "vertical" nor "horizontal" is a diagonal tube.
    const bool body = std::strstr(name, "_c") != nullptr;
    const bool vertical = std::strstr(name, "vertical") != nullptr;
    const bool horizontal = std::strstr(name, "horizontal") != nullptr;
    if (body) {
        if (vertical) {
            // The glass starts 2 pixels in from each side and the 4-pixel rims follow, so they
            // overlap it by 2 pixels and leave no gap between.
            c.FillRect(2, 0, c.mWidth - 4, c.mHeight, glass);
            c.FillRect(0, 0, 4, c.mHeight, rim);
            c.FillRect(c.mWidth - 4, 0, 4, c.mHeight, rim);
        } else if (horizontal) {
            c.FillRect(0, 2, c.mWidth, c.mHeight - 4, glass);
            c.FillRect(0, 0, c.mWidth, 4, rim);
            c.FillRect(0, c.mHeight - 4, c.mWidth, 4, rim);
        } else { // a diagonal band
            // A "_45" tube climbs from the lower left to the upper right corner, and a "_135" tube
            // falls from the upper left to the lower right. At 64 pixels wide the band is 44.8
            // thick.
            const bool rising = std::strstr(name, "_45") != nullptr;
            const float y0 = rising ? h : 0, y1 = rising ? 0 : h;
            c.Line(0, y0, w, y1, w * 0.7f, glass);
            c.Line(0, y0, w, y1, 3, rim);
        }
        return;
    }
    // A cap: a ring across the tube, brighter for the outer one.
    const bool outer = std::strstr(name, "tt") != nullptr || std::strstr(name, "bt") != nullptr
        || std::strstr(name, "lt") != nullptr || std::strstr(name, "rt") != nullptr;
    const uint32_t colour = outer ? rim : WithAlpha(rim, 150);
    if (vertical)
        c.RoundRect(0, h * 0.3f, w, h * 0.4f, 4, colour);
    else if (horizontal)
        c.RoundRect(w * 0.3f, 0, w * 0.4f, h, 4, colour);
    else
        c.Ellipse(w / 2, h / 2, w * 0.45f, h * 0.45f, colour);
}

// Returns a pointer into name itself, so the result lives only as long as name does. A name
// without the prefix comes back whole: "el/h" gives "h", "warning" stays "warning".
const char* Without(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strncmp(name, prefix, n) == 0 ? name + n : name;
}

} // namespace

// The table is built on the first call and shared by reference afterwards. A new entry needs a
// name that PaintStageImage recognises, since an unknown one is painted as a track piece.
const std::vector<StageImage>& StageImages()
{
    static const std::vector<StageImage> images = {
        { "layer0", 800, 600, true },
        { "layer1", 400, 300, true },
        { "layer2", 400, 135, true },
        { "stolb/stolb0", 101, 600, true },
        { "stolb/stolb1", 101, 600, true },
        { "stolb/stolb2", 101, 600, true },
        { "stolb/stolb3", 101, 600, true },
        { "stolb/stolb4", 101, 600, true },
        { "el/ballss", 10, 10, true },
        { "el/ballss_1", 10, 10, true },
        { "el/h", 21, 10, true },
        { "el/h_1", 21, 10, true },
        { "el/v", 10, 20, true },
        { "el/v_1", 10, 20, true },
        { "el/part1", 12, 12, true },
        { "el/part1_1", 12, 12, true },
        { "el/part2", 12, 12, true },
        { "el/part1_2", 12, 12, true },
        { "el/part3", 12, 12, true },
        { "el/part1_3", 12, 12, true },
        { "el/part4", 12, 12, true },
        { "el/part1_4", 12, 12, true },
        { "el/part5", 12, 12, true },
        { "el/part1_5", 12, 12, true },
        { "el/part6", 12, 12, true },
        { "el/part1_6", 12, 12, true },
        { "el/tube_horizontal_c", 43, 60, true },
        { "el/tube_horizontal_l", 20, 60, true },
        { "el/tube_horizontal_lt", 20, 60, true },
        { "el/tube_horizontal_r", 20, 60, true },
        { "el/tube_horizontal_rt", 20, 60, true },
        { "el/tube_vertical_c", 46, 45, true },
        { "el/tube_vertical_t", 46, 20, true },
        { "el/tube_vertical_tt", 46, 20, true },
        { "el/tube_vertical_b", 46, 20, true },
        { "el/tube_vertical_bt", 46, 20, true },
        { "el/tube_45_c", 64, 64, true },
        { "el/tube_45_t", 40, 40, true },
        { "el/tube_45_tt", 40, 40, true },
        { "el/tube_45_b", 40, 40, true },
        { "el/tube_45_bt", 40, 40, true },
        { "el/tube_135_c", 64, 64, true },
        { "el/tube_135_t", 40, 40, true },
        { "el/tube_135_tt", 40, 40, true },
        { "el/tube_135_b", 40, 40, true },
        { "el/tube_135_bt", 40, 40, true },
        { "el/connector1", 10, 11, true },
        { "el/connector2", 10, 11, true },
        { "el/connector3", 10, 11, true },
        { "el/connector4", 10, 11, true },
        { "el/connector5", 10, 11, true },
        { "el/connector6", 10, 11, true },
        { "el/connector7", 10, 11, true },
        { "el/connector8", 10, 11, true },
        { "warning", 24, 24, true },
        { "deadline", 32, 8, true },
        { "deadline_connector", 20, 12, true },
        { "palm_leaf", 100, 80, false },
        { "palm_leafs_back", 340, 80, false },
        { "palm_leafs_front", 320, 80, false },
        { "palm_shadow", 300, 40, false },
    };
    return images;
}

// Adds no extension: stage 2 and "el/h" give "data/images/layer/stage2/el/h".
std::string StageImagePath(int stage, const char* name)
{
    return "data/images/layer/stage" + std::to_string(stage) + "/" + name;
}

// Other images keep the size in the table. The two special heights make the layer end at the
// bottom of the 600-pixel sky: 274 + 326 and 310 + 290 both give 600.
StageImage StageImageSize(int stage, const StageImage& image)
{
    StageImage sized = image;
    if (std::strcmp(image.mName, "layer1") == 0 && stage == 1)
        sized.mHeight = 326;
    if (std::strcmp(image.mName, "layer1") == 0 && stage == 3) {
        sized.mWidth = 800;
        sized.mHeight = 290;
    }
    return sized;
}

Canvas PaintStageImage(int stage, const StageImage& image)
{
    const StageImage sized = StageImageSize(stage, image);
    const int w = sized.mWidth, h = sized.mHeight;
    const char* name = image.mName;
    if (std::strcmp(name, "layer0") == 0)
        return PaintSky(stage, w, h);
    if (std::strcmp(name, "layer1") == 0)
        return PaintMiddle(stage, w, h);
    if (std::strcmp(name, "layer2") == 0)
        return PaintFront(stage, w, h);
    // The last character is the pass, so "stolb/stolb3" is pass 3. Only one digit is read.
    if (std::strncmp(name, "stolb/", 6) == 0)
        return PaintPole(stage, name[std::strlen(name) - 1] - '0', w, h);
    if (std::strncmp(name, "palm", 4) == 0)
        return PaintPalm(stage, name, w, h);
    Canvas c(w, h);
    const char* element = Without(name, "el/");
    if (std::strncmp(element, "tube", 4) == 0) {
        Tube(c, stage, element);
    } else if (std::strncmp(element, "connector", 9) == 0) {
        // k runs from 0 to 7 for "connector1" to "connector8". The first seven take piece colours
        // 1 to 7; the eighth wraps to colour 1 for its rim and gets a white centre, which tells it
        // apart from the first.
        const int k = element[9] - '1';
        c.Disc(5, 5.5f, 4.8f, Shade(PieceColor(1 + k % 7), 0.6f));
        c.Disc(5, 5.5f, 3.2f, k == 7 ? Rgb(255, 255, 255) : PieceColor(1 + k % 7));
    } else if (std::strcmp(name, "warning") == 0) {
        // The warning sign and the danger line pieces use fixed coordinates that fit their table
        // sizes, so a new size there needs new coordinates here.
        c.Triangle(12, 1, 1, 23, 23, 23, Rgb(230, 50, 30));
        c.Triangle(12, 5, 4.5f, 21, 19.5f, 21, Rgb(255, 220, 60));
        c.FillRect(11, 9, 2, 7, Rgb(20, 20, 20));
        c.FillRect(11, 17, 2, 2, Rgb(20, 20, 20));
    } else if (std::strcmp(name, "deadline") == 0) {
        c.FillRect(0, 2, 32, 4, Rgb(200, 30, 30));
        c.FillRect(4, 3, 10, 2, Rgb(255, 180, 60));
    } else if (std::strcmp(name, "deadline_connector") == 0) {
        c.RoundRect(0, 0, 20, 12, 4, Rgb(120, 30, 30));
        c.RoundRect(3, 3, 14, 6, 2, Rgb(220, 60, 40));
    } else {
        // Everything left over is a track piece, passed without "el/" because TrackPiece looks at
        // the first letter.
        TrackPiece(c, stage, element);
    }
    return c;
}

// Stops at the first image that can't be written and returns false. Optional images are painted
// and written like the required ones, as mRequired is not consulted here.
bool WriteStageArt(OutputTree& out)
{
    for (int stage = 0; stage < kStageCount; ++stage)
        for (const StageImage& image : StageImages())
            if (!out.WritePng(StageImagePath(stage, image.mName), PaintStageImage(stage, image)))
                return false;
    return true;
}

} // namespace Kolvi::Datagen
