/*
 * Measures how fast the PNG, JPEG, GIF and TGA readers turn a file into an 800 x 600 image. The
 * first case to run creates the files through Files(), and the later ones share them. Each case
 * hands its reader and file extension to Decode, which reads the same path over and over, so
 * opening and reading the file is part of the time.
 */
#include "framework/imagefiles/ImageLib.h"
#include "tests/framework/imagefiles/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// A photo-like picture: a gradient with some noise, so that every format has
// realistic work to do.
std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> pixels = KolviFixtures::Gradient(WIDTH, HEIGHT);
    std::vector<uint8_t> noise = KolviFixtures::NoiseBytes(pixels.size(), 17, 8);
    // The factor puts the same noise on all three colour bytes: 5 adds 0x050505.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] += noise[i] * 0x010101u;
    return pixels;
}

// The four files, written once to a temporary folder.
class BenchFiles {
public:
    BenchFiles()
    {
        // The process id keeps two runs at the same time out of each other's folder.
        mDir = std::filesystem::temp_directory_path() / ("kolvi-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir);
        std::vector<uint32_t> pixels = Picture();
        Kolvi::ImageLib::Image image(WIDTH, HEIGHT);
        std::copy(pixels.begin(), pixels.end(), image.mPixels);
        Kolvi::ImageLib::WritePNG(Path("png"), &image);
        Kolvi::ImageLib::WriteJPEG(Path("jpg"), &image);
        Write(Path("tga"), KolviFixtures::MakeTGA(WIDTH, HEIGHT, pixels));

        KolviFixtures::GifRecipe gif;
        gif.mWidth = WIDTH;
        gif.mHeight = HEIGHT;
        // A GIF holds palette indices, so the picture becomes grey: entry i is the grey of level
        // i, and each pixel takes its green byte as index. For example 0x123456 gives index 0x34
        // and so the colour 0x343434.
        for (int i = 0; i < 256; ++i)
            gif.mColors.push_back(static_cast<uint32_t>(i) * 0x010101u);
        for (uint32_t p : pixels)
            gif.mIndices.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));
        Write(Path("gif"), KolviFixtures::MakeGIF(gif));
    }
    ~BenchFiles()
    {
        // With an error code remove_all reports a failed removal instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    std::string Path(const std::string& extension) const { return (mDir / ("bench." + extension)).string(); }

private:
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path mDir;
};

const BenchFiles& Files()
{
    // Built on the first call and destroyed at normal program exit, which removes the folder.
    static BenchFiles files;
    return files;
}

void Decode(
    benchmark::State& state, Kolvi::ImageLib::Image* (*read)(const std::string&), const char* extension)
{
    // Asking for the path before the loop also keeps the writing of the files out of the measured
    // time.
    std::string path = Files().Path(extension);
    for (auto _ : state) {
        // The reader's result is owned here and freed at the end of each pass, so freeing it is
        // timed too.
        std::unique_ptr<Kolvi::ImageLib::Image> image(read(path));
        if (!image) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image->mPixels);
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_DecodePNG(benchmark::State& state)
{
    Decode(state, Kolvi::ImageLib::ReadPNG, "png");
}
void BM_DecodeJPEG(benchmark::State& state)
{
    Decode(state, Kolvi::ImageLib::ReadJPEG, "jpg");
}
void BM_DecodeGIF(benchmark::State& state)
{
    Decode(state, Kolvi::ImageLib::ReadGIF, "gif");
}
void BM_DecodeTGA(benchmark::State& state)
{
    Decode(state, Kolvi::ImageLib::ReadTGA, "tga");
}

} // namespace

BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTGA)->Unit(benchmark::kMillisecond);
