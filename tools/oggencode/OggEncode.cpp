// kolvi-oggencode <in.wav>... <out.ogg>
//
// Encodes a PCM WAV file (1 or 2 channels, 8 or 16 bits) as Ogg Vorbis. More
// input files make a chained stream: one logical stream after the other, each
// in its own format. The stream serial numbers are fixed (the first file's,
// then one more for each further file), so the same input gives the same
// bytes. The output appears only when it is complete; any failure names the
// file and ends with status 1.

#include "../audiofiles/AudioFiles.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kStreamSerial = 0x4B6F6C76;
constexpr float kQuality = 0.4f;
// Audio is handed over in pieces of this many frames, with the finished pages drained after each,
// so the library's analysis buffer stays small however long the input is.
constexpr int kFramesPerWrite = 1024;

[[noreturn]] void Fail(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "kolvi-oggencode: %s: %s\n", file.c_str(), reason.c_str());
    std::exit(1);
}

// Scales one sample to the range from -1 up to just below 1. The index counts single samples
// across the interleaved channels, not frames. An 8-bit 0 gives -1, 128 gives 0 and 255 gives
// about 0.992.
float SampleAt(const Kolvi::AudioFiles::PcmAudio& audio, size_t index)
{
    if (audio.mBits == 8)
        return (static_cast<int>(audio.mBytes[index]) - 128) / 128.0f;
    // The bytes are little-endian, and the cast restores the sign: 00 C0 joins to 0xC000, which
    // becomes -16384 and so -0.5.
    const auto sample = static_cast<int16_t>(audio.mBytes[2 * index] | (audio.mBytes[2 * index + 1] << 8));
    return sample / 32768.0f;
}

// Holds one logical stream. Start must succeed before Write, and Write is called once, because it
// also ends the stream; Bytes is complete only after that.
class Encoder {
public:
    Encoder() { vorbis_info_init(&mInfo); }
    ~Encoder()
    {
        // Only the info exists from construction on. The other four states are set up in Start
        // after the format is accepted, so clearing them after a refusal would touch uninitialised
        // memory. The info goes last because the analysis state refers to it.
        if (mStarted) {
            ogg_stream_clear(&mStream);
            vorbis_block_clear(&mBlock);
            vorbis_dsp_clear(&mDsp);
            vorbis_comment_clear(&mComment);
        }
        vorbis_info_clear(&mInfo);
    }

    bool Start(int channels, long rate, int serial)
    {
        if (vorbis_encode_init_vbr(&mInfo, channels, rate, kQuality) != 0)
            return false;
        vorbis_comment_init(&mComment);
        vorbis_comment_add_tag(&mComment, "ENCODER", "kolvi-oggencode");
        vorbis_analysis_init(&mDsp, &mInfo);
        vorbis_block_init(&mDsp, &mBlock);
        ogg_stream_init(&mStream, serial);
        mStarted = true;
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&mDsp, &mComment, &header, &comments, &codebooks);
        ogg_stream_packetin(&mStream, &header);
        ogg_stream_packetin(&mStream, &comments);
        ogg_stream_packetin(&mStream, &codebooks);
        ogg_page page;
        // A flush forces out pages that are not yet full. Vorbis needs this after the three header
        // packets, so that the audio begins on a fresh page.
        while (ogg_stream_flush(&mStream, &page) != 0)
            Keep(page);
        return true;
    }

    void Write(const Kolvi::AudioFiles::PcmAudio& audio)
    {
        const size_t frames = audio.Frames();
        // The last piece takes what remains: 2500 frames go in as 1024, 1024 and 452.
        for (size_t first = 0; first < frames; first += kFramesPerWrite) {
            const int count = static_cast<int>(std::min<size_t>(kFramesPerWrite, frames - first));
            float** buffer = vorbis_analysis_buffer(&mDsp, count);
            for (int i = 0; i < count; ++i) {
                // The library wants one array per channel while the input is interleaved: in
                // stereo, frame 5 of channel 1 comes from sample 11.
                for (int c = 0; c < audio.mChannels; ++c)
                    buffer[c][i] = SampleAt(audio, (first + static_cast<size_t>(i)) * audio.mChannels + c);
            }
            vorbis_analysis_wrote(&mDsp, count);
            Drain();
        }
        // A count of zero tells the library that the input has ended. It then marks the final
        // packet, which Drain relies on to flush the last page. Empty audio comes straight here.
        vorbis_analysis_wrote(&mDsp, 0);
        Drain();
    }

    const std::vector<unsigned char>& Bytes() const { return mBytes; }

private:
    // The page points into memory the stream reuses, so its bytes are copied before the next
    // libogg call.
    void Keep(const ogg_page& page)
    {
        mBytes.insert(mBytes.end(), page.header, page.header + page.header_len);
        mBytes.insert(mBytes.end(), page.body, page.body + page.body_len);
    }

    // Moves whatever the encoder has ready from blocks to packets to pages. It must run after each
    // vorbis_analysis_wrote; samples too few for a block wait in the library for the next call.
    void Drain()
    {
        while (vorbis_analysis_blockout(&mDsp, &mBlock) == 1) {
            // No packet is taken here, since the bitrate layer below hands them out.
            vorbis_analysis(&mBlock, nullptr);
            vorbis_bitrate_addblock(&mBlock);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&mDsp, &packet) != 0) {
                ogg_stream_packetin(&mStream, &packet);
                ogg_page page;
                // Only pages that are full enough come out here; the remaining packets stay in the
                // stream until more follow or it ends.
                while (ogg_stream_pageout(&mStream, &page) != 0)
                    Keep(page);
            }
        }
        ogg_page page;
        // Set once the final packet has gone in. Without this flush, the packets of the last,
        // partly filled page would be lost.
        if (mStream.e_o_s != 0) {
            while (ogg_stream_flush(&mStream, &page) != 0)
                Keep(page);
        }
    }

    vorbis_info mInfo;
    vorbis_comment mComment;
    vorbis_dsp_state mDsp;
    vorbis_block mBlock;
    ogg_stream_state mStream;
    bool mStarted = false;
    std::vector<unsigned char> mBytes;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kolvi-oggencode <in.wav>... <out.ogg>\n");
        return 1;
    }
    const std::string output = argv[argc - 1];
    std::vector<unsigned char> bytes;
    for (int i = 1; i < argc - 1; ++i) {
        const std::string input = argv[i];
        Kolvi::AudioFiles::PcmAudio audio;
        std::string error;
        if (!Kolvi::AudioFiles::ReadWav(input, audio, error))
            Fail(input, error);
        // A fresh encoder for each input lets formats differ along the chain. The serial grows
        // with the argument's place, so the third file gets the base plus 2 and no two links share
        // one.
        Encoder encoder;
        if (!encoder.Start(audio.mChannels, static_cast<long>(audio.mRate), kStreamSerial + i - 1))
            Fail(input, "the encoder refuses its format");
        encoder.Write(audio);
        bytes.insert(bytes.end(), encoder.Bytes().begin(), encoder.Bytes().end());
    }

    // Written beside the output and renamed only when complete.
    const std::string partial = output + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        Fail(output, "cannot be created");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first, as buffered bytes may fail to reach the disk only then, and it
    // happens even after a short write. The rename is tried only when both went well.
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        Fail(output, "cannot be written");
    }
    return 0;
}
