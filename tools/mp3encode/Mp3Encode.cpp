// kolvi-mp3encode [--no-header] <in.wav> <out.mp3>
//
// Encodes a PCM WAV file (1 or 2 channels, 8 or 16 bits) as constant bit
// rate MPEG audio with a gapless header stating its exact length; with
// --no-header the file is frames alone, as some encoders write it, and only
// its size tells how long it is. The output appears only when it is complete;
// any failure names the file and ends with status 1. For test data only: the
// game never links the encoder.

#include "../audiofiles/AudioFiles.h"

#include <lame/lame.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBitRate = 128;
constexpr int kQuality = 5;

[[noreturn]] void Fail(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "kolvi-mp3encode: %s: %s\n", file.c_str(), reason.c_str());
    std::exit(1);
}

std::vector<short> Samples16(const Kolvi::AudioFiles::PcmAudio& audio)
{
    const size_t count = audio.mBytes.size() / (audio.mBits / 8);
    std::vector<short> samples(count);
    for (size_t i = 0; i < count; ++i) {
        if (audio.mBits == 8)
            samples[i] = static_cast<short>((audio.mBytes[i] - 128) * 256);
        else
            samples[i] = static_cast<short>(audio.mBytes[2 * i] | (audio.mBytes[2 * i + 1] << 8));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    const bool header = !(argc == 4 && std::string(argv[1]) == "--no-header");
    if (argc != (header ? 3 : 4)) {
        std::fprintf(stderr, "usage: kolvi-mp3encode [--no-header] <in.wav> <out.mp3>\n");
        return 1;
    }
    const std::string input = argv[argc - 2];
    const std::string output = argv[argc - 1];
    Kolvi::AudioFiles::PcmAudio audio;
    std::string error;
    if (!Kolvi::AudioFiles::ReadWav(input, audio, error))
        Fail(input, error);
    if (audio.mChannels < 1 || audio.mChannels > 2 || (audio.mBits != 8 && audio.mBits != 16))
        Fail(input, "only 1 or 2 channels of 8 or 16 bits");

    lame_global_flags* lame = lame_init();
    if (lame == nullptr)
        Fail(output, "the encoder did not start");
    lame_set_in_samplerate(lame, static_cast<int>(audio.mRate));
    lame_set_out_samplerate(lame, static_cast<int>(audio.mRate));
    lame_set_num_channels(lame, audio.mChannels);
    lame_set_mode(lame, audio.mChannels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kBitRate);
    lame_set_quality(lame, kQuality);
    lame_set_bWriteVbrTag(lame, header ? 1 : 0);
    if (lame_init_params(lame) < 0)
        Fail(output, "the encoder refused the format");

    const std::vector<short> samples = Samples16(audio);
    const int frames = static_cast<int>(audio.Frames());
    std::vector<unsigned char> encoded(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int size = 0;
    if (audio.mChannels == 2)
        size = lame_encode_buffer_interleaved(
            lame, const_cast<short*>(samples.data()), frames, encoded.data(), static_cast<int>(encoded.size()));
    else
        size = lame_encode_buffer(lame, samples.data(), samples.data(), frames, encoded.data(),
            static_cast<int>(encoded.size()));
    if (size < 0)
        Fail(output, "encoding failed");
    const int flushed
        = lame_encode_flush(lame, encoded.data() + size, static_cast<int>(encoded.size()) - size);
    if (flushed < 0)
        Fail(output, "encoding failed");
    size += flushed;

    const std::string partial = output + ".part";
    FILE* file = std::fopen(partial.c_str(), "w+b");
    if (file == nullptr)
        Fail(output, "cannot be written");
    bool ok = std::fwrite(encoded.data(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    // The header frame at the start states the exact length.
    if (header)
        lame_mp3_tags_fid(lame, file);
    ok = std::fclose(file) == 0 && ok;
    lame_close(lame);
    if (!ok || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        Fail(output, "cannot be written");
    }
    return 0;
}
