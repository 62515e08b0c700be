/*
 * Checks the cache of decoded sounds. A sound decoded from an .au or .ogg file is also written as
 * a WAV file under "cached/", with a "dep " chunk that holds the source's name and modification
 * time. Later loads take the cache while that time matches and decode the source again once it
 * differs. The tests set file times by hand, so that a change of content and a change of time can
 * be told apart.
 */
#include "SoundTestSupport.h"

using namespace Kolvi;
using namespace KolviTest;

namespace {

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t count)
{
    // A range past the end gives an empty result, so a file that is too short fails the comparison
    // instead of being read out of bounds.
    if (at + count > bytes.size())
        return {};
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
        bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(SoundCache, TheCacheFileOfADecodedSoundByteForByte)
{
    SoundRig rig;
    // Four mu-law bytes decode to four 16-bit samples, which makes the 8 data bytes counted below.
    rig.Write("snd/a.au", AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, { 0xFF, 0x81, 0x01, 0xF0 }));
    SetModificationTime("snd/a.au", 1000000000);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "snd/a"));
    const std::vector<uint8_t> cache = FileBytes("cached/snd/a.wav");
    // The fixed 62 bytes are 12 of RIFF header, 24 of "fmt ", 8 of "dep " header, 2 of name
    // length, 8 of file time and 8 of "data" header.
    ASSERT_EQ(cache.size(), 78u); // 62 + n + D, n = 8, D = 8
    EXPECT_EQ(Slice(cache, 0, 4), Text("RIFF"));
    EXPECT_EQ(Slice(cache, 4, 4), (std::vector<uint8_t> { 0x2C, 0, 0, 0 }));
    EXPECT_EQ(Slice(cache, 8, 8), Text("WAVEfmt "));
    EXPECT_EQ(Slice(cache, 16, 8), (std::vector<uint8_t> { 16, 0, 0, 0, 1, 0, 1, 0 }));
    EXPECT_EQ(Slice(cache, 24, 4), (std::vector<uint8_t> { 0x40, 0x1F, 0, 0 }));
    // 0x3E80 is 16000 bytes a second: 8000 frames of 2 bytes.
    EXPECT_EQ(Slice(cache, 28, 4), (std::vector<uint8_t> { 0x80, 0x3E, 0, 0 }));
    EXPECT_EQ(Slice(cache, 32, 4), (std::vector<uint8_t> { 0x02, 0, 0x10, 0 }));
    EXPECT_EQ(Slice(cache, 36, 4), Text("dep "));
    // 0x12 is 18: 2 bytes of name length, 8 of name and 8 of time.
    EXPECT_EQ(Slice(cache, 40, 4), (std::vector<uint8_t> { 0x12, 0, 0, 0 }));
    EXPECT_EQ(Slice(cache, 44, 2), (std::vector<uint8_t> { 8, 0 }));
    EXPECT_EQ(Slice(cache, 46, 8), Text("snd/a.au"));
    // The time is stored low byte first: 1000000000 seconds times 10000000, plus
    // 116444736000000000, is 0x01C138D144FF8000.
    EXPECT_EQ(Slice(cache, 54, 8), (std::vector<uint8_t> { 0x00, 0x80, 0xFF, 0x44, 0xD1, 0x38, 0xC1, 0x01 }));
    EXPECT_EQ(Slice(cache, 62, 8), (std::vector<uint8_t> { 'd', 'a', 't', 'a', 8, 0, 0, 0 }));
    // The samples are 0, 30592, -30592 and 120, low byte first; 30592 is 0x7780 and so appears as
    // 80 77.
    EXPECT_EQ(Slice(cache, 70, 8), (std::vector<uint8_t> { 0x00, 0x00, 0x80, 0x77, 0x80, 0x88, 0x78, 0x00 }));
    EXPECT_EQ(PcmOf(rig.Manager(), 0), Slice(cache, 70, 8));
}

TEST(SoundCache, FileTimesAreWindowsTimesOfTheModificationTime)
{
    SoundRig rig;
    rig.Write("f", { 1 });
    SetModificationTime("f", 0);
    uint64_t time = 0;
    ASSERT_TRUE(GetFileWriteTime("f", &time));
    // Windows counts steps of 100 ns from 1601, and this is the count at the start of 1970.
    EXPECT_EQ(time, 116444736000000000ull);
    EXPECT_FALSE(GetFileWriteTime("missing", &time));
    // A failure also clears the result, which still held the time of "f".
    EXPECT_EQ(time, 0u);
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(GetFileWriteTime("folder", &time));
}

TEST(SoundCache, TheCacheServesUntilTheSourceGetsANewTime)
{
    SoundRig rig;
    rig.Write("snd/b.au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 8000, 1, { 0x10, 0x20 }));
    SetModificationTime("snd/b.au", 1500000000);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "snd/b"));
    // Signed 8-bit samples become unsigned by adding 0x80, so 0x10 turns into 0x90.
    EXPECT_EQ(PcmOf(rig.Manager(), 0), (std::vector<uint8_t> { 0x90, 0xA0 }));

    // New bytes, same time: the cache answers.
    rig.Write("snd/b.au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 8000, 1, { 0x30, 0x40 }));
    SetModificationTime("snd/b.au", 1500000000);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "snd/b"));
    // Decoding the new bytes would have given B0 C0; the old values prove that the source was not
    // read again.
    EXPECT_EQ(PcmOf(rig.Manager(), 0), (std::vector<uint8_t> { 0x90, 0xA0 }));

    // A new time: decoded again, and the cache rewritten.
    SetModificationTime("snd/b.au", 1500000001);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "snd/b"));
    EXPECT_EQ(PcmOf(rig.Manager(), 0), (std::vector<uint8_t> { 0xB0, 0xC0 }));
    std::filesystem::remove("snd/b.au");
    EXPECT_FALSE(rig.Manager().LoadSound(0, "snd/b")); // the cache alone, its source gone: out of date
    // The failed load also empties the id, which held a playable sound until then.
    EXPECT_EQ(rig.Manager().GetSoundBuffer(0), nullptr);
}

TEST(SoundCache, OggSourcesAreCachedAndRefreshedAlike)
{
    SoundRig rig;
    std::filesystem::create_directories("data/sound");
    ASSERT_TRUE(TestAudio::WriteOggTone("data/sound/x.ogg", 440, 22050, 4000, 2));
    SetModificationTime("data/sound/x.ogg", 1600000000);
    ASSERT_TRUE(rig.Manager().LoadSound(3, "data/sound/x"));
    // The folders of a manifest path are made level by level.
    ASSERT_TRUE(std::filesystem::exists("cached/data/sound/x.wav"));
    const std::vector<uint8_t> first = PcmOf(rig.Manager(), 3);
    // 4000 frames of two channels with 2 bytes each are 16000 bytes.
    EXPECT_EQ(first.size(), 4000u * 4);
    EXPECT_EQ(FormatOf(rig.Manager(), 3).mChannels, 2);

    ASSERT_TRUE(TestAudio::WriteOggTone("data/sound/x.ogg", 880, 22050, 2000, 1));
    SetModificationTime("data/sound/x.ogg", 1600000000);
    ASSERT_TRUE(rig.Manager().LoadSound(3, "data/sound/x"));
    // The file now holds a shorter mono tone at another pitch, but its time is unchanged, so the
    // cached stereo sound comes back.
    EXPECT_EQ(PcmOf(rig.Manager(), 3), first);

    SetModificationTime("data/sound/x.ogg", 1600000002);
    ASSERT_TRUE(rig.Manager().LoadSound(3, "data/sound/x"));
    EXPECT_EQ(PcmOf(rig.Manager(), 3).size(), 2000u * 2);
    const std::vector<uint8_t> cache = FileBytes("cached/data/sound/x.wav");
    EXPECT_EQ(Slice(cache, 46, 16), Text("data/sound/x.ogg"));
    // The source name has 16 characters, and 2000 mono frames take 4000 bytes.
    EXPECT_EQ(cache.size(), 62u + 16 + 4000);
}

TEST(SoundCache, AWavFileWinsOverOggAndIsNeverCached)
{
    SoundRig rig;
    rig.WriteTone("n.wav", 1, 8);
    ASSERT_TRUE(TestAudio::WriteOggTone("n.ogg", 440, 22050, 1000, 1));
    ASSERT_TRUE(rig.Manager().LoadSound(0, "n"));
    // The depth tells which file was read: the WAV has 8 bits, while an Ogg file decodes to 16.
    EXPECT_EQ(FormatOf(rig.Manager(), 0).mBitsPerSample, 8);
    EXPECT_FALSE(std::filesystem::exists("cached/n.wav"));
}

TEST(SoundCache, OnlyRelativeNamesGetACache)
{
    EXPECT_EQ(SoundCacheFileName("snd/a"), "cached/snd/a.wav");
    EXPECT_EQ(SoundCacheFileName("snd\\a"), "cached/snd\\a.wav");
    EXPECT_EQ(SoundCacheFileName("abc"), "cached/abc.wav");
    // Refused are names under three characters, names that start with a slash of either kind,
    // names with a drive colon, and names with a ".." step anywhere.
    for (const char* name : { "ab", "/abs/a", "\\abs\\a", "c:snd", "d:\\a", "../a", "snd/../../a", "a/..\\b" })
        EXPECT_EQ(SoundCacheFileName(name), "") << name;

    SoundRig rig;
    const std::string absolute = std::filesystem::current_path().string() + "/s";
    rig.Write("s.au", AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, { 1, 2 }));
    rig.Write("c:s.au", AudioFiles::AuFile(AudioFiles::AU_MULAW, 8000, 1, { 1, 2 }));
    // All three sounds load normally; a name without a cache loses nothing else.
    ASSERT_TRUE(rig.Manager().LoadSound(0, absolute));
    std::string backslashed = absolute;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    ASSERT_TRUE(rig.Manager().LoadSound(1, backslashed));
    ASSERT_TRUE(rig.Manager().LoadSound(2, "c:s"));
    EXPECT_FALSE(std::filesystem::exists("cached"));
}

TEST(SoundCache, ADepNameOver255BytesNeverMatches)
{
    SoundRig rig;
    // 4 + 150 + 1 + 142 characters make 297, and the extension brings it to 300. The name is split
    // over a folder and a file because common file systems limit one part to 255 bytes.
    const std::string longName = "snd/" + std::string(150, 'n') + "/" + std::string(142, 'n');
    rig.Write(longName + ".au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 8000, 1, { 0x01 }));
    ASSERT_TRUE(rig.Manager().LoadSound(0, longName));
    const std::string cache = "cached/" + longName + ".wav";
    ASSERT_TRUE(std::filesystem::exists(cache));
    // 300 is 1 * 256 + 44, stored low byte first, so the full length is written even though such a
    // name never matches.
    EXPECT_EQ(Slice(FileBytes(cache), 44, 2), (std::vector<uint8_t> { 44, 1 })); // 300 with ".au"
    // Every load decodes again: changed bytes show at once.
    rig.Write(longName + ".au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 8000, 1, { 0x02 }));
    ASSERT_TRUE(rig.Manager().LoadSound(0, longName));
    EXPECT_EQ(PcmOf(rig.Manager(), 0), (std::vector<uint8_t> { 0x82 }));
}

TEST(SoundCache, MpegFilesAreNotReadWithoutTheirDecoder)
{
    for (bool mp3 : { false, true }) {
        SoundRig rig(true, mp3);
        EXPECT_EQ(rig.Manager().GetMp3ThroughFMod(), mp3);
        rig.Write("mpeg.mp3", { 0xFF, 0xFB, 0x90, 0x00 });
        EXPECT_FALSE(rig.Manager().LoadSound(0, "mpeg"));
        EXPECT_FALSE(rig.Manager().LoadMp3Sound(0, "mpeg.mp3"));
        rig.Write("mpeg.au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 8000, 1, { 0x01 }));
        ASSERT_TRUE(rig.Manager().LoadSound(0, "mpeg"));
        // The .au file was decoded although the .mp3 file of the same name lies beside it, and the
        // cache names the .au as its source.
        EXPECT_EQ(Slice(FileBytes("cached/mpeg.wav"), 46, 7), Text("mpeg.au"));
    }
}

TEST(SoundCache, AnUnwritableCacheCostsNothingButTheCache)
{
    SoundRig rig;
    rig.Write("cached", { 0 }); // a file where the folder should be
    rig.Write("quiet.au", AudioFiles::AuFile(AudioFiles::AU_LINEAR_8, 8000, 1, { 0x01 }));
    // The sound is decoded and playable even though its cache file cannot be made.
    ASSERT_TRUE(rig.Manager().LoadSound(0, "quiet"));
    EXPECT_EQ(PcmOf(rig.Manager(), 0), (std::vector<uint8_t> { 0x81 }));
    EXPECT_FALSE(rig.Manager().WriteWavCache(0, "cached/quiet.wav", "quiet.au"));
    EXPECT_FALSE(rig.Manager().WriteWavCache(0, "", "quiet.au"));
    // Ids end at 255, so this fails whatever the file name is.
    EXPECT_FALSE(rig.Manager().WriteWavCache(256, "x.wav", "quiet.au"));
}
