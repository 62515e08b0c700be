/*
 * Checks the readers that turn WAV, AU and Ogg files into a format and PCM bytes, the encoder that
 * makes the tests' Ogg files, and the clean-up after a load that fails late. Most files are built
 * in memory by helpers, written into the rig's working folder and read back from there. Many of
 * the bad ones are good files with a single header field patched, so that a refusal can be traced
 * to that field.
 */
#include "SoundTestSupport.h"
#include "framework/sound/MusicDecoders.h"

using namespace Kolvi;
using namespace KolviTest;
using AudioFiles::DataChunk;
using AudioFiles::DepChunk;
using AudioFiles::FmtChunk;
using AudioFiles::RiffWave;
using AudioFiles::WavChunk;

namespace {

bool ReadWav(SoundRig& rig, const std::vector<uint8_t>& bytes, DecodedSound& sound)
{
    // Each call overwrites the same file, so a result never depends on an earlier one's bytes.
    rig.Write("t.wav", bytes);
    return ReadWavSound("t.wav", sound);
}

uint32_t Le32At(const std::vector<uint8_t>& bytes, size_t at)
{
    // The top byte is widened before its shift, since from 0x80 upwards it would not fit a signed
    // int. The caller must make sure that four bytes exist at the position.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // The low byte goes first: 0x7FFFFFFF is written as FF FF FF 7F. The vector is patched in
    // place and does not grow.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

TEST(WavReader, ReadsPcmOfEveryPlayableShape)
{
    SoundRig rig;
    for (int channels : { 1, 2 }) {
        for (int bits : { 8, 16 }) {
            const AudioFiles::PcmAudio audio = TestAudio::ToneAudio(440, 11025, 300, channels, bits, 9000);
            DecodedSound sound;
            ASSERT_TRUE(ReadWav(rig, AudioFiles::WavFile(audio), sound)) << channels << " " << bits;
            EXPECT_EQ(sound.mFormat.mChannels, channels);
            EXPECT_EQ(sound.mFormat.mBitsPerSample, bits);
            EXPECT_EQ(sound.mFormat.mSamplesPerSec, 11025u);
            // One frame takes channels * bits / 8 bytes, so 16-bit stereo gives 4.
            EXPECT_EQ(sound.mFormat.mBlockAlign, channels * bits / 8);
            // The reader hands over the PCM bytes exactly as they stand in the file, for 8 bits as
            // for 16.
            EXPECT_EQ(sound.mPcm, audio.mBytes);
        }
    }
}

TEST(WavReader, FormatRulesAndChunkWalk)
{
    SoundRig rig;
    const std::vector<uint8_t> pcm = { 1, 2, 3, 4 };
    DecodedSound sound;
    // Not PCM.
    EXPECT_FALSE(ReadWav(rig, RiffWave({ FmtChunk(2, 1, 22050, 16), DataChunk(pcm) }), sound));
    // No "fmt ": 16-bit mono 22,050 Hz.
    ASSERT_TRUE(ReadWav(rig, RiffWave({ DataChunk(pcm) }), sound));
    EXPECT_EQ(sound.mFormat.mChannels, 1);
    EXPECT_EQ(sound.mFormat.mBitsPerSample, 16);
    EXPECT_EQ(sound.mFormat.mSamplesPerSec, 22050u);
    // An odd chunk before "data" has no pad byte after it.
    ASSERT_TRUE(ReadWav(rig, RiffWave({ FmtChunk(1, 2, 8000, 8), { "LIST", { 7, 7, 7 } }, DataChunk(pcm) }), sound));
    // The "LIST" chunk has 3 bytes. A reader that skipped a pad byte after it would start one byte
    // into the "data" header and miss the chunk.
    EXPECT_EQ(sound.mPcm, pcm);
    EXPECT_EQ(sound.mFormat.mChannels, 2);
    // A "dep " behind "data" is never read, even when its source is missing.
    EXPECT_TRUE(ReadWav(rig, RiffWave({ DataChunk(pcm), DepChunk("gone.ogg", 12345) }), sound));
    // In front of "data" it must match.
    EXPECT_FALSE(ReadWav(rig, RiffWave({ DepChunk("gone.ogg", 12345), DataChunk(pcm) }), sound));
    // GetFileWriteTime leaves 0 for a missing file, which equals the time stored here, so this
    // chunk does not stop the load.
    EXPECT_TRUE(ReadWav(rig, RiffWave({ DepChunk("gone.ogg", 0), DataChunk(pcm) }), sound));
    // A "fmt " longer than 16 bytes is skipped past its end.
    WavChunk longFormat = FmtChunk(1, 1, 8000, 8);
    // The chunk now has 19 bytes. If the walk went on after the first 16, it would take the three
    // extra bytes for the start of the next chunk.
    longFormat.mBytes.insert(longFormat.mBytes.end(), { 0, 0, 9 });
    ASSERT_TRUE(ReadWav(rig, RiffWave({ longFormat, DataChunk(pcm) }), sound));
    EXPECT_EQ(sound.mFormat.mBitsPerSample, 8);
}

TEST(WavReader, BadHeadersFail)
{
    SoundRig rig;
    const std::vector<uint8_t> pcm = { 1, 2, 3, 4 };
    // The cases lie just outside what is accepted: 0 and 3 channels around 1 and 2, 12 and 24 bits
    // around 16, and rates of 99 and 100001.
    std::vector<std::vector<uint8_t>> files = {
        {},
        { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A' },
        RiffWave({}), // no "data"
        RiffWave({ FmtChunk(1, 0, 22050, 16), DataChunk(pcm) }),
        RiffWave({ FmtChunk(1, 3, 22050, 16), DataChunk(pcm) }),
        RiffWave({ FmtChunk(1, 1, 22050, 12), DataChunk(pcm) }),
        RiffWave({ FmtChunk(1, 1, 22050, 24), DataChunk(pcm) }),
        RiffWave({ FmtChunk(1, 1, 99, 16), DataChunk(pcm) }),
        RiffWave({ FmtChunk(1, 1, 100001, 16), DataChunk(pcm) }),
        RiffWave({ { "fmt ", { 1, 0, 1, 0 } }, DataChunk(pcm) }), // cut short
    };
    // A zero block align.
    std::vector<uint8_t> zeroAlign = RiffWave({ FmtChunk(1, 1, 22050, 16), DataChunk(pcm) });
    // The RIFF header takes 12 bytes and the chunk header 8, and the block align lies 12 bytes
    // into "fmt ". Its high byte is already 0, as the value was 2.
    zeroAlign[12 + 8 + 12] = 0;
    files.push_back(zeroAlign);
    // "data" claiming more than the file holds; and a chunk jumping past the end.
    std::vector<uint8_t> oversized = RiffWave({ FmtChunk(1, 1, 22050, 16), DataChunk(pcm) });
    // "data" is the last chunk and holds 4 bytes, so its size field starts 8 bytes before the end
    // of the file.
    PutLe32(oversized, oversized.size() - 8, 0xFFFFFFF0u);
    files.push_back(oversized);
    std::vector<uint8_t> runaway = RiffWave({ { "junk", { 1 } }, DataChunk(pcm) });
    // Position 16 is the size of the first chunk, after 12 bytes of RIFF header and the 4 of its
    // name.
    PutLe32(runaway, 16, 0x7FFFFFFFu);
    files.push_back(runaway);
    for (size_t i = 0; i < files.size(); ++i) {
        DecodedSound sound;
        EXPECT_FALSE(ReadWav(rig, files[i], sound)) << i;
        // A failed read must leave no samples behind, so that a caller cannot play half a file.
        EXPECT_TRUE(sound.mPcm.empty()) << i;
    }
    // Reading the field back shows that the patch landed where it was meant to.
    EXPECT_EQ(Le32At(oversized, oversized.size() - 8), 0xFFFFFFF0u);
}

TEST(AuReader, MuLawTableWithTheLoudestCodeMended)
{
    // Codes from 0x80 are positive, and the same code without its top bit is the negative twin:
    // 0x81 gives 30592 and 0x01 gives -30592. From 0x80 to 0x8F the steps are 1024, so 31616 - 15
    // * 1024 is 16256; the next code, 0x90, is 512 lower.
    const struct {
        uint8_t mCode;
        int16_t mSample;
    } cases[] = {
        { 0xFF, 0 },
        { 0x7F, 0 },
        { 0x81, 30592 },
        { 0x01, -30592 },
        { 0x8F, 16256 },
        { 0xF0, 120 },
        { 0xE0, 368 },
        { 0x90, 15744 },
        { 0x80, 31616 },
        { 0x00, -31616 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MuLawToLinear(c.mCode), c.mSample) << static_cast<int>(c.mCode);
    // Every code's magnitude falls as c rises within the sign, so the table is
    // one smooth curve with 0x80 at its loud end.
    for (int c = 129; c < 256; ++c)
        EXPECT_LT(MuLawToLinear(static_cast<uint8_t>(c)), MuLawToLinear(static_cast<uint8_t>(c - 1))) << c;
}

TEST(AuReader, EncodingsAndBadHeaders)
{
    SoundRig rig;
    DecodedSound sound;
    rig.Write("m.au", AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, { 0xFF, 0x81 }, 8));
    ASSERT_TRUE(ReadAuSound("m.au", sound));
    EXPECT_EQ(sound.mFormat.mBitsPerSample, 16);
    EXPECT_EQ(sound.mFormat.mSamplesPerSec, 8000u);
    // The samples are 0 and 30592, which is 0x7780, stored low byte first.
    EXPECT_EQ(sound.mPcm, (std::vector<uint8_t> { 0x00, 0x00, 0x80, 0x77 }));

    // Signed 8-bit: 0x00 is the middle, 0x80 the bottom.
    rig.Write("l.au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 11025, 2, { 0x00, 0x7F, 0x80, 0xFF }));
    ASSERT_TRUE(ReadAuSound("l.au", sound));
    EXPECT_EQ(sound.mFormat.mBitsPerSample, 8);
    EXPECT_EQ(sound.mFormat.mChannels, 2);
    // Adding 0x80 wraps within a byte: 0x80 becomes 0x00 and 0xFF becomes 0x7F.
    EXPECT_EQ(sound.mPcm, (std::vector<uint8_t> { 0x80, 0xFF, 0x00, 0x7F }));

    const std::vector<uint8_t> data = { 1, 2, 3, 4 };
    // Refused are 16-bit linear data, 0 or 3 channels, and a rate of 50.
    std::vector<std::vector<uint8_t>> bad = {
        AudioFiles::AuFile(AudioFiles::AU_LINEAR_16, 8000, 1, data),
        AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 0, data),
        AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 3, data),
        AudioFiles::AuFile(AudioFiles::AU_MULAW, 50, 1, data),
    };
    std::vector<uint8_t> truncated = AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, data);
    // An AU header needs 24 bytes, so this one ends before its last field.
    truncated.resize(20);
    bad.push_back(truncated);
    std::vector<uint8_t> oversized = AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, data);
    // AU numbers are stored high byte first, so byte 8 is the top of the size, which becomes at
    // least 0x7F000000.
    oversized[8] = 0x7F; // size far beyond the file
    bad.push_back(oversized);
    std::vector<uint8_t> farOffset = AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, data);
    // Byte 4 is the top of the data offset, which now points at least 0x10000000 bytes into a tiny
    // file.
    farOffset[4] = 0x10; // data offset past the end
    bad.push_back(farOffset);
    for (size_t i = 0; i < bad.size(); ++i) {
        rig.Write("bad.au", bad[i]);
        EXPECT_FALSE(ReadAuSound("bad.au", sound)) << i;
    }
}

TEST(OggReader, DecodesWholeStreamsToSixteenBits)
{
    SoundRig rig;
    for (int channels : { 1, 2 }) {
        ASSERT_TRUE(TestAudio::WriteOggTone("t.ogg", 500, 22050, 3000, channels));
        DecodedSound sound;
        ASSERT_TRUE(ReadOggSound("t.ogg", sound));
        EXPECT_EQ(sound.mFormat.mChannels, channels);
        EXPECT_EQ(sound.mFormat.mBitsPerSample, 16);
        EXPECT_EQ(sound.mFormat.mSamplesPerSec, 22050u);
        EXPECT_EQ(sound.mPcm.size(), 3000u * 2 * channels);
    }
    // Not Ogg, and an Ogg stream cut in half.
    DecodedSound sound;
    rig.Write("x.ogg", { 'n', 'o', 'p', 'e' });
    EXPECT_FALSE(ReadOggSound("x.ogg", sound));
    ASSERT_TRUE(TestAudio::WriteOggTone("t.ogg", 500, 22050, 20000, 1));
    std::vector<uint8_t> bytes = FileBytes("t.ogg");
    // The first half still begins like a proper Ogg file, so the reader must notice the missing
    // end and refuse the whole, not return the part it could decode.
    bytes.resize(bytes.size() / 2);
    rig.Write("cut.ogg", bytes);
    EXPECT_FALSE(ReadOggSound("cut.ogg", sound));
    EXPECT_FALSE(ReadOggSound("missing.ogg", sound));
}

TEST(OggReader, AChainedFileEndsBeforeItsFirstLinkOfAnotherFormat)
{
    SoundRig rig;
    using Link = TestAudio::OggLink;
    // The expected frames are the sum of the links before the first change of channels or rate. In
    // the last case 3000 + 2000 give 5000; the final link has the first format again but comes
    // after the change and does not count.
    const struct {
        const char* mWhat;
        std::vector<Link> mLinks;
        int mChannels;
        uint32_t mRate;
        uint32_t mFrames;
    } cases[] = {
        { "mono, then stereo", { { 500, 22050, 4000, 1 }, { 700, 22050, 8000, 2 } }, 1, 22050, 4000 },
        { "another rate", { { 500, 22050, 4000, 1 }, { 700, 44100, 8000, 1 } }, 1, 22050, 4000 },
        { "stereo, then mono", { { 500, 44100, 3000, 2 }, { 700, 44100, 8000, 1 } }, 2, 44100, 3000 },
        { "one format throughout", { { 500, 22050, 3000, 2 }, { 700, 22050, 5000, 2 } }, 2, 22050, 8000 },
        { "two alike, then a change and back",
            { { 500, 22050, 3000, 1 }, { 700, 22050, 2000, 1 }, { 900, 22050, 5000, 2 },
                { 500, 22050, 1000, 1 } },
            1, 22050, 5000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        ASSERT_TRUE(TestAudio::WriteChainedOgg("chain.ogg", c.mLinks));
        DecodedSound sound;
        ASSERT_TRUE(ReadOggSound("chain.ogg", sound));
        EXPECT_EQ(sound.mFormat.mChannels, c.mChannels);
        EXPECT_EQ(sound.mFormat.mSamplesPerSec, c.mRate);
        // A frame takes 2 bytes per channel, so 8000 stereo frames give 32000 bytes.
        EXPECT_EQ(sound.mPcm.size(), c.mFrames * 2u * static_cast<uint32_t>(c.mChannels));
        // The first link decodes as it would alone.
        const Link& first = c.mLinks[0];
        ASSERT_TRUE(
            TestAudio::WriteOggTone("alone.ogg", first.mHertz, first.mRate, first.mFrames, first.mChannels));
        DecodedSound alone;
        ASSERT_TRUE(ReadOggSound("alone.ogg", alone));
        // The length is checked first, because the comparison below reads as many bytes from the
        // chained sound as the lone one has.
        ASSERT_LE(alone.mPcm.size(), sound.mPcm.size());
        EXPECT_TRUE(std::equal(alone.mPcm.begin(), alone.mPcm.end(), sound.mPcm.begin()));

        // Streamed, the music ends at the same place, and plays again from
        // the start.
        auto decoder = OpenOggDecoder("chain.ogg");
        ASSERT_NE(decoder, nullptr);
        std::vector<int16_t> out(2 * 20000);
        for (int round = 0; round < 2; ++round) {
            int frames = 0;
            // A read may return fewer frames than asked for, so the counts are added up until a
            // read gives 0.
            for (int got = 0; (got = decoder->Read(out.data(), 1000, false)) > 0;)
                frames += got;
            EXPECT_EQ(frames, static_cast<int>(c.mFrames));
            // Reading on at the end keeps giving 0 and does not slip into the link of another
            // format.
            EXPECT_EQ(decoder->Read(out.data(), 1000, false), 0);
            // The second round must give the same count, which shows that going back to the start
            // also works after the end was reached.
            ASSERT_TRUE(decoder->Seek(0));
        }
    }
}

TEST(OggEncoder, IsDeterministicAndFailsWithoutLeavingOutput)
{
    SoundRig rig;
    ASSERT_TRUE(TestAudio::WriteWav("in.wav", TestAudio::ToneAudio(300, 22050, 5000, 2, 16, 8000)));
    ASSERT_TRUE(TestAudio::EncodeOgg("in.wav", "a.ogg"));
    ASSERT_TRUE(TestAudio::EncodeOgg("in.wav", "b.ogg"));
    // An Ogg stream carries a serial number, so equal bytes also mean that it is not picked at
    // random.
    EXPECT_EQ(FileBytes("a.ogg"), FileBytes("b.ogg"));
    rig.Write("bad.wav", { 'R', 'I', 'F', 'F' });
    EXPECT_EQ(TestAudio::RunOggEncoder("bad.wav", "c.ogg"), 1);
    EXPECT_EQ(TestAudio::RunOggEncoder("missing.wav", "c.ogg"), 1);
    // Neither the output nor the ".part" file may remain, or a later step could take it for a
    // finished sound.
    EXPECT_FALSE(std::filesystem::exists("c.ogg"));
    EXPECT_FALSE(std::filesystem::exists("c.ogg.part"));
}

TEST(SoundReaders, AFailureAfterTheBufferIsMadeLeavesTheIdEmpty)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    // The three calls fail in turn at making, locking and unlocking the buffer, so the load is
    // broken off at a different point each time.
    for (AudioCall call : { AUDIOCALL_CREATE_BUFFER, AUDIOCALL_LOCK, AUDIOCALL_UNLOCK }) {
        rig.Audio().GetFaults().Inject(call, AUDIO_ERR_OUT_OF_MEMORY, 0, 1);
        EXPECT_FALSE(rig.Manager().LoadSound(0, "a")) << call;
        EXPECT_EQ(rig.Manager().GetSoundBuffer(0), nullptr) << call;
        EXPECT_EQ(rig.Manager().GetSoundByteSize(0), 0u) << call;
    }
    // The injected faults are used up by now, and the same id and file load normally, so the
    // failures left nothing in the way.
    EXPECT_TRUE(rig.Manager().LoadSound(0, "a"));
}
