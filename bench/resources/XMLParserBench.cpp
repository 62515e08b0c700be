#include "framework/resources/XMLParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A manifest of about 1 MB: groups of Image, Sound and Font elements.
std::string MakeManifest()
{
    std::string text = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n";
    for (int group = 0; text.size() < 1000000; ++group) {
        text += "  <Resources id=\"Group" + std::to_string(group) + "\">\n";
        text += "    <SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n";
        for (int i = 0; i < 40; ++i) {
            std::string n = std::to_string(i);
            text += "    <Image id=\"PIECE_" + n + "\" path=\"pieces/piece_" + n
                + "\" rows=\"4\" cols=\"8\" "
                  "anim=\"loop\" framedelay=\"5\" />\n";
            text += "    <Sound id=\"SOUND_" + n + "\" path=\"sounds/effect_" + n + "\" volume=\"0.8\"/>\n";
            if (i % 8 == 0)
                text += "    <!-- fonts for this block -->\n    <Font id=\"FONT_" + n
                    + "\" path=\"fonts/font_" + n + ".txt\" tags=\"bold &amp; outlined\"/>\n";
        }
        text += "  </Resources>\n";
    }
    text += "</ResourceManifest>\n";
    return text;
}

// Hostile shapes of about `bytes` bytes: elements nested as deep as the
// parser takes them, each level holding a few empty elements, or a root with
// a name of a tenth of the file followed by small items.
std::string MakeDeepFile(size_t bytes)
{
    std::string text;
    for (size_t depth = 0; text.size() < bytes / 2 && depth + 1 < Kolvi::XMLParser::MAX_DEPTH; ++depth)
        text += "<level><i/>";
    while (text.size() < bytes)
        text += "<i/><i a=\"1\"/>";
    return text;
}

std::string MakeLongRootFile(size_t bytes)
{
    std::string text(bytes / 10 + 1, 'W');
    text[0] = '<';
    text += '>';
    while (text.size() < bytes)
        text += "<Resources id=\"G\"><Sound path=\"s\"/></Resources>";
    return text;
}

void ParseText(benchmark::State& state, const std::string& text)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / ("kolvi-bench-" + std::to_string(getpid()) + ".xml"))
              .string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    int64_t items = 0;
    for (auto _ : state) {
        Kolvi::XMLParser parser;
        if (!parser.Open(path)) {
            state.SkipWithError("cannot open the generated manifest");
            break;
        }
        Kolvi::XMLItem item;
        while (parser.ReadNext(item))
            ++items;
        if (parser.HasFailed()) {
            state.SkipWithError(parser.ErrorText().c_str());
            break;
        }
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

} // namespace

static void BM_XMLParseManifest(benchmark::State& state)
{
    ParseText(state, MakeManifest());
}
BENCHMARK(BM_XMLParseManifest)->Unit(benchmark::kMillisecond);

// Time per byte stays flat as the file grows: every item carries its path
// without copying it.
static void BM_XMLParseDeepNesting(benchmark::State& state)
{
    ParseText(state, MakeDeepFile(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_XMLParseDeepNesting)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

static void BM_XMLParseLongRootName(benchmark::State& state)
{
    ParseText(state, MakeLongRootFile(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_XMLParseLongRootName)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
