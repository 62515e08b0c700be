/*
 * Times three text operations of an image font: drawing a line, measuring it and drawing a wrapped
 * paragraph. Each benchmark builds a TextSetup, which writes a generated descriptor to a temporary
 * file and loads the font from it, with an in-memory sheet as the glyph image. That work comes
 * before the timed loop. The argument, 1 or 3, is the number of font layers.
 */
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/StringUtil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Serves one in-memory glyph sheet under any name.
class SheetHost : public Kolvi::FontHost {
public:
    Kolvi::SharedImage mSheet;

    SheetHost()
    {
        auto* image = new Kolvi::MemoryImage();
        std::vector<uint32_t> pixels(960 * 24);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (i % 7 < 4) ? 0xFFFFFFFFu : 0x80FFFFFFu;
        image->SetBits(pixels.data(), 960, 24);
        mSheet.mImage = image;
    }
    ~SheetHost() override { delete mSheet.mImage; }
    Kolvi::ImageHandle AcquireSharedImage(const std::string&, const std::string&, bool* isNew) override
    {
        if (isNew != nullptr)
            *isNew = false;
        return Kolvi::ImageHandle(&mSheet);
    }
};

// 96 printable characters, 10 pixels apart on the sheet; layers copied from
// the first with an offset each (outline, shadow).
std::string Descriptor(int layers)
{
    std::string chars;
    std::string rects;
    std::string widths;
    for (int c = 32; c < 127; ++c) {
        const char ch = static_cast<char>(c);
        // The quote goes inside double quotes and the backslash is doubled, since either would
        // break the plain single-quoted form.
        if (ch == '\'')
            chars += "\"'\" ";
        else if (ch == '\\')
            chars += "'\\\\' ";
        else
            chars.append(1, '\'').append(1, ch).append("' ");
        // The last character, 126, gets the cell from x 940 to 950, inside the 960 pixel sheet.
        // Widths run from 8 to 10, so none exceeds its cell.
        rects += Kolvi::FormatString("(%d 0 10 24) ", (c - 32) * 10);
        widths += Kolvi::FormatString("%d ", 8 + c % 3);
    }
    std::string text = "SetDefaultPointSize 16; Define Chars (" + chars + ");"
        + "CreateLayer Main; LayerSetImage Main 'sheet.png'; LayerSetAscent Main 18;"
        + "LayerSetImageMap Main Chars (" + rects + ");" + "LayerSetCharWidths Main Chars (" + widths + ");"
        + "LayerSetKerningPairs Main ('AV' 'To') (-2 -1);";
    // Main counts as the first layer: 3 layers add Layer1 at (1 1) with order -1 and Layer2 at (2
    // 2) with order -2.
    for (int i = 1; i < layers; ++i) {
        text += Kolvi::FormatString("CreateLayerFrom Layer%d Main; LayerSetOffset Layer%d (%d %d);"
                                    "LayerSetBaseOrder Layer%d -%d;",
            i, i, i, i, i, i);
    }
    return text;
}

struct TextSetup {
    // Declared before mFont and so destroyed after it, because the font is given a pointer to this
    // host.
    SheetHost mHost;
    Kolvi::MemoryImage mScreen;
    std::unique_ptr<Kolvi::ImageFont> mFont;

    explicit TextSetup(int layers)
    {
        mScreen.Create(800, 600);
        mScreen.GetBits();
        const auto path
            = std::filesystem::temp_directory_path() / ("kolvi_bench_font" + std::to_string(layers) + ".txt");
        // The unnamed stream closes at the end of this statement, so the descriptor is flushed
        // before the font opens the file.
        std::ofstream(path) << Descriptor(layers);
        mFont = std::make_unique<Kolvi::ImageFont>(&mHost, path.string());
        std::filesystem::remove(path);
    }
};

// Contains AV and To, the descriptor's two kerning pairs.
const std::string kLine = "The quick brown fox jumps over AV To 1234";

void BM_DrawStringEx(benchmark::State& state)
{
    TextSetup setup(static_cast<int>(state.range(0)));
    if (!setup.mFont->IsLoaded()) {
        state.SkipWithError("font did not load");
        return;
    }
    Kolvi::Graphics g(&setup.mScreen);
    int width = 0;
    for (auto _ : state) {
        setup.mFont->DrawStringEx(&g, 10, 100, kLine, Kolvi::Color::White, g.mClipRect, nullptr, &width);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}

void BM_StringWidth(benchmark::State& state)
{
    TextSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.mFont->StringWidth(kLine));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}

void BM_WrappedParagraph(benchmark::State& state)
{
    TextSetup setup(1);
    std::string paragraph;
    // The sentence has 70 characters, so eight are appended; cutting to 500 leaves seven and
    // "Chains of ", which ends just before a colour code, not inside one.
    while (paragraph.size() < 500)
        paragraph += "Chains of ^FFCC00^vorns^FFFFFF^ roll along the track towards the eye. ";
    paragraph.resize(500);
    Kolvi::Graphics g(&setup.mScreen);
    g.SetFont(setup.mFont.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(g.DrawWrappedText(Kolvi::Rect(20, 20, 360, 0), paragraph, -1, 0, nullptr));
    state.SetItemsProcessed(state.iterations() * 500);
}

} // namespace

BENCHMARK(BM_DrawStringEx)->Arg(1)->Arg(3);
BENCHMARK(BM_StringWidth)->Arg(1)->Arg(3);
BENCHMARK(BM_WrappedParagraph);
