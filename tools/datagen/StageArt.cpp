#include "tools/datagen/StageArt.h"

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

// Per stage: sky top, sky bottom, far land, near land, ground, accent.
struct StageColours {
    uint32_t mSkyTop, mSkyBottom, mFar, mNear, mGround, mAccent;
};
const StageColours kColours[kStageCount] = {
    { Rgb(90, 160, 235), Rgb(200, 230, 250), Rgb(120, 180, 120), Rgb(80, 160, 60), Rgb(70, 130, 40), Rgb(230, 200, 60) },
    { Rgb(110, 170, 230), Rgb(215, 235, 245), Rgb(110, 150, 150), Rgb(60, 130, 190), Rgb(90, 140, 70), Rgb(200, 230, 255) },
    { Rgb(70, 120, 170), Rgb(170, 200, 190), Rgb(50, 100, 70), Rgb(40, 90, 50), Rgb(60, 80, 40), Rgb(150, 110, 60) },
    { Rgb(60, 170, 230), Rgb(230, 240, 220), Rgb(90, 170, 140), Rgb(40, 190, 190), Rgb(220, 200, 140), Rgb(255, 140, 90) },
    { Rgb(120, 150, 200), Rgb(225, 230, 240), Rgb(150, 150, 165), Rgb(110, 115, 130), Rgb(100, 110, 90), Rgb(240, 245, 250) },
};

// A seamless wave with the given period: the layers 1 and 2 are tiles 400
// pixels wide.
float Wave(float x, float period, int harmonics, float seed)
{
    float y = 0;
    for (int k = 1; k <= harmonics; ++k)
        y += std::sin(2 * kPi * k * x / period + seed * k) / k;
    return y;
}

// Fills below a wavy edge.
void Ground(Canvas& c, float base, float amplitude, float period, float seed, uint32_t top, uint32_t bottom)
{
    for (int x = 0; x < c.mWidth; ++x) {
        const float edge = base + amplitude * Wave(static_cast<float>(x), period, 3, seed);
        for (int y = std::max(0, static_cast<int>(edge)); y < c.mHeight; ++y) {
            const float t = c.mHeight > edge ? (y - edge) / (c.mHeight - edge) : 0.0f;
            c.Blend(x, y, Mix(top, bottom, t), std::min(1.0f, y + 1.0f - edge));
        }
    }
}

Canvas Layer0(int s, int w, int h)
{
    const StageColours& k = kColours[s];
    Canvas c(w, h);
    // The water stages show their water through the lower part.
    const int horizon = s == 1 ? 280 : s == 3 ? 314 : h;
    c.VerticalGradient(0, 0, w, std::min(horizon, h), k.mSkyTop, k.mSkyBottom);
    c.Disc(620, 90, 36, WithAlpha(k.mAccent, 230)); // the sun (or moon)
    for (int i = 0; i < 5; ++i)
        c.Ellipse(90.0f + i * 160, 60.0f + (i % 3) * 25, 50, 14, Argb(170, 255, 255, 255));
    Canvas far(w, std::min(horizon, h));
    Ground(far, (s == 1 || s == 3 ? horizon - 40.0f : 230.0f), s == 4 ? 60.0f : 18.0f, 800, 0.7f + s, k.mFar,
        Shade(k.mFar, 0.8f));
    c.Draw(far, 0, 0);
    if (horizon >= h) {
        Canvas low(w, h);
        Ground(low, 360, 10, 800, 2.1f + s, k.mGround, Shade(k.mGround, 0.7f));
        c.Draw(low, 0, 0);
    }
    return c;
}

Canvas Layer1(int s, int w, int h)
{
    const StageColours& k = kColours[s];
    Canvas c(w, h);
    if (s == 1 || s == 3) { // water, opaque, with ripples
        c.VerticalGradient(0, 0, w, h, Shade(k.mNear, 1.2f), Shade(k.mNear, 0.6f));
        for (int y = 12; y < h; y += 18)
            for (int x = (y * 7) % 60; x < w; x += 80)
                c.Line(static_cast<float>(x), static_cast<float>(y), x + 30.0f, static_cast<float>(y), 1.5f,
                    Argb(90, 255, 255, 255));
        return c;
    }
    Ground(c, 70, 30, 400, 1.3f + s, k.mNear, Shade(k.mNear, 0.7f));
    if (s == 2) // forest: rows of trees on the hills
        for (int x = 10; x < w; x += 40)
            c.Triangle(x + 15.0f, 40.0f + 20 * Wave(x, 400, 1, 0.4f), x - 5.0f, 120.0f, x + 35.0f, 120.0f, Rgb(30, 70, 40));
    return c;
}

Canvas Layer2(int s, int w, int h)
{
    const StageColours& k = kColours[s];
    Canvas c(w, h);
    Ground(c, 40, 14, 400, 0.3f + s * 1.7f, k.mGround, Shade(k.mGround, 0.6f));
    for (int x = 8; x < w; x += 25) // tufts
        c.Line(static_cast<float>(x), 44.0f + 14 * Wave(x, 400, 3, 0.3f + s * 1.7f), x + 4.0f,
            32.0f + 14 * Wave(x, 400, 3, 0.3f + s * 1.7f), 2, Shade(k.mGround, 1.3f));
    return c;
}

// A pole per pass, its post between x 25 and 75, rings counting the pass.
Canvas Pole(int s, int pass, int w, int h)
{
    Canvas c(w, h);
    const uint32_t wood = Mix(Rgb(140, 95, 50), kColours[s].mAccent, 0.15f * pass);
    c.RoundRect(25, 30, 50, static_cast<float>(h - 30), 10, Shade(wood, 0.7f));
    c.RoundRect(29, 30, 42, static_cast<float>(h - 30), 8, wood);
    for (int i = 0; i <= pass; ++i)
        c.FillRect(25, 60 + i * 14, 50, 6, Shade(wood, 0.5f));
    c.Ball(50, 28, 22, Mix(wood, Rgb(255, 255, 255), 0.2f));
    return c;
}

// The pieces of a track, drawn along the rail 18 pixels below the vorns'
// centres; the alternative set is a second colour.
void TrackPiece(Canvas& c, int s, const char* name)
{
    const bool alt = std::strchr(name, '_') != nullptr && std::strcmp(name, "ballss") != 0;
    const uint32_t colour = alt ? Mix(kColours[s].mAccent, Rgb(255, 255, 255), 0.3f) : Rgb(110, 80, 50);
    const float w = static_cast<float>(c.mWidth), h = static_cast<float>(c.mHeight);
    if (std::strncmp(name, "ballss", 6) == 0) {
        c.Disc(w / 2, h / 2, 4.5f, Shade(colour, 0.6f));
        c.Disc(w / 2, h / 2, 3.5f, colour);
    } else if (name[0] == 'v') {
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
    const uint32_t rim = WithAlpha(Mix(kColours[s].mAccent, Rgb(80, 90, 110), 0.5f), 220);
    const float w = static_cast<float>(c.mWidth), h = static_cast<float>(c.mHeight);
    const bool body = std::strstr(name, "_c") != nullptr;
    const bool vertical = std::strstr(name, "vertical") != nullptr;
    const bool horizontal = std::strstr(name, "horizontal") != nullptr;
    if (body) {
        if (vertical) {
            c.FillRect(2, 0, c.mWidth - 4, c.mHeight, glass);
            c.FillRect(0, 0, 4, c.mHeight, rim);
            c.FillRect(c.mWidth - 4, 0, 4, c.mHeight, rim);
        } else if (horizontal) {
            c.FillRect(0, 2, c.mWidth, c.mHeight - 4, glass);
            c.FillRect(0, 0, c.mWidth, 4, rim);
            c.FillRect(0, c.mHeight - 4, c.mWidth, 4, rim);
        } else { // a diagonal band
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

Canvas Palm(int s, const char* name, int w, int h)
{
    Canvas c(w, h);
    const uint32_t leaf = Mix(Rgb(40, 140, 50), kColours[s].mNear, 0.3f);
    if (std::strcmp(name, "palm_shadow") == 0) {
        c.Ellipse(w / 2.0f, h / 2.0f, w * 0.45f, h * 0.35f, Argb(90, 0, 0, 0));
        return c;
    }
    const int fronds = std::strcmp(name, "palm_leaf") == 0 ? 2 : 5;
    for (int k = 0; k < fronds; ++k) {
        const float x = w * (k + 0.5f) / fronds;
        c.Line(w / 2.0f, h * 0.5f, x, h * (0.25f + 0.5f * (k % 2)), 9, std::strcmp(name, "palm_leafs_back") == 0
                ? Shade(leaf, 0.7f) : leaf);
    }
    return c;
}

const char* Without(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strncmp(name, prefix, n) == 0 ? name + n : name;
}

} // namespace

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

std::string StageImagePath(int stage, const char* name)
{
    return "data/images/layer/stage" + std::to_string(stage) + "/" + name;
}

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
        return Layer0(stage, w, h);
    if (std::strcmp(name, "layer1") == 0)
        return Layer1(stage, w, h);
    if (std::strcmp(name, "layer2") == 0)
        return Layer2(stage, w, h);
    if (std::strncmp(name, "stolb/", 6) == 0)
        return Pole(stage, name[std::strlen(name) - 1] - '0', w, h);
    if (std::strncmp(name, "palm", 4) == 0)
        return Palm(stage, name, w, h);
    Canvas c(w, h);
    const char* element = Without(name, "el/");
    if (std::strncmp(element, "tube", 4) == 0) {
        Tube(c, stage, element);
    } else if (std::strncmp(element, "connector", 9) == 0) {
        const int k = element[9] - '1';
        c.Disc(5, 5.5f, 4.8f, Shade(PieceColor(1 + k % 7), 0.6f));
        c.Disc(5, 5.5f, 3.2f, k == 7 ? Rgb(255, 255, 255) : PieceColor(1 + k % 7));
    } else if (std::strcmp(name, "warning") == 0) {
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
        TrackPiece(c, stage, element);
    }
    return c;
}

bool WriteStageArt(OutputTree& out)
{
    for (int stage = 0; stage < kStageCount; ++stage)
        for (const StageImage& image : StageImages())
            if (!out.WritePng(StageImagePath(stage, image.mName), PaintStageImage(stage, image)))
                return false;
    return true;
}

} // namespace Kolvi::Datagen
