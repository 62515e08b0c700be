/*
 * Loads sounds and fonts through the resource manager and checks ids, error texts and what the
 * recording host was asked to do. A test writes its files into a fresh folder, reads a manifest,
 * then loads a group. Reading succeeds even where a named file is missing; the failure shows at
 * LoadGroup, through the error text and resource entries left empty.
 */
#include "ResourceTestSupport.h"

#include "framework/fonts/ImageFont.h"

using Kolvi::ImageFont;
using Kolvi::ResourceManager;

namespace {

// mHost stands before mManager, which is given its address, so the host is built first and
// destroyed last.
class SoundFontTest : public ResourceFolderTest {
protected:
    RecordingHost mHost;
    ResourceManager mManager { &mHost };

    void ReadGroup(const std::string& elements)
    {
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        WriteManifest("<Resources id=\"Game\">\n" + elements + "</Resources>\n");
        ASSERT_TRUE(mManager.ReadManifestFile("data/data.xml")) << mManager.ErrorText();
    }

    // A widths-file font: an image of glyphs side by side and its widths.
    void WriteWidthsFont(const std::string& stem)
    {
        WritePng(stem + ".png", 7, 5);
        WriteText(stem + ".txt", "2 4 A3 B4");
    }
};

TEST_F(SoundFontTest, VolumeAndPanReachTheSoundManagerOnlyWhenGiven)
{
    ReadGroup("<SetDefaults path=\"sounds\" idprefix=\"SOUND_\"/>"
              "<Sound path=\"a\" volume=\"0\" pan=\"0\"/>"
              "<Sound path=\"b\"/>"
              "<Sound path=\"c\" volume=\"0.5\" pan=\"-40\"/>");
    ASSERT_TRUE(mManager.LoadGroup("Game")) << mManager.ErrorText();
    // Volume 0 is passed on but pan 0 is not, so a logs a volume and no pan. b gives neither and
    // logs only its load.
    EXPECT_EQ(mHost.mLog,
        (std::vector<std::string> { "sound 0 sounds/a", "volume 0 0.000000", "sound 1 sounds/b",
            "sound 2 sounds/c", "volume 2 0.500000", "pan 2 -40" }));
    EXPECT_EQ(mManager.RequireSound("SOUND_a"), 0);
    EXPECT_EQ(mManager.RequireSound("SOUND_c"), 2);
}

TEST_F(SoundFontTest, ReloadingAGroupGivesNewSoundIds)
{
    ReadGroup("<Sound path=\"a\"/><Sound path=\"b\"/>");
    ASSERT_TRUE(mManager.LoadGroup("Game"));
    EXPECT_EQ(mManager.RequireSound("b"), 1);
    mManager.UnloadGroup("Game");
    EXPECT_EQ(mManager.FindSoundRes("a")->mSoundId, -1);
    EXPECT_THROW(mManager.RequireSound("a"), Kolvi::ResourceManagerException);
    ASSERT_TRUE(mManager.LoadGroup("Game"));
    // Ids are not reused after an unload: the first load took 0 and 1, so this one gives 2 and 3.
    EXPECT_EQ(mManager.RequireSound("a"), 2);
    EXPECT_EQ(mManager.RequireSound("b"), 3);
}

TEST_F(SoundFontTest, FailedSound)
{
    // The recorder answers false for names held in mMissing, so the name must be in before
    // LoadGroup.
    mHost.mSounds.mMissing.insert("sfx/none");
    ReadGroup("<Sound path=\"sfx/none\"/>");
    EXPECT_FALSE(mManager.LoadGroup("Game"));
    EXPECT_EQ(mManager.ErrorText(), "Failed to load sound: sfx/none");
    EXPECT_EQ(mManager.FindSoundRes("none")->mSoundId, -1);
}

TEST_F(SoundFontTest, SoundsLoadThroughThePlainHostsManager)
{
    WriteManifest("<Resources id=\"Game\"><Sound path=\"a\"/></Resources>");
    // Built without a host, so the fixture's recording host and its log take no part here.
    ResourceManager manager;
    ASSERT_TRUE(manager.ReadManifestFile("data/data.xml"));
    EXPECT_TRUE(manager.LoadGroup("Game"));
    EXPECT_EQ(manager.RequireSound("a"), 0);
}

TEST_F(SoundFontTest, ImageAndWidthsFontWithTags)
{
    WriteWidthsFont("fonts/small");
    // The default path is put before path but not before image, which names its folder itself.
    // Tags are split at commas, blanks, tabs and line ends, the empty piece in "x,,y" is dropped,
    // and each tag is upper-cased.
    ReadGroup("<SetDefaults path=\"fonts\" idprefix=\"FONT_\"/>"
              "<Font id=\"SMALL\" path=\"small.txt\" image=\"fonts/small.png\" tags=\"bold, "
              "shadow\tglow\r\nx,,y\"/>");
    ASSERT_TRUE(mManager.LoadGroup("Game")) << mManager.ErrorText();
    auto* font = dynamic_cast<ImageFont*>(mManager.RequireFont("FONT_SMALL"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->StringWidth("AB"), 7);
    EXPECT_EQ(font->mTags, (std::vector<std::string> { "BOLD", "SHADOW", "GLOW", "X", "Y" }));
    EXPECT_NE(mManager.FindFontRes("FONT_SMALL")->mFontImage, nullptr);
    EXPECT_EQ(mManager.FindFont("FONT_SMALL"), font);
}

TEST_F(SoundFontTest, DescriptorFont)
{
    WriteText("fonts/big.txt", "# a font\nSetDefaultPointSize 12;\nCreateLayer Main;\n");
    WriteText("fonts/bad.txt", "NoSuchCommand 1;\n");
    // Without an image attribute the path is read as a font descriptor, and the resource entry
    // holds no font image.
    ReadGroup("<Font path=\"fonts/big.txt\"/>");
    ASSERT_TRUE(mManager.LoadGroup("Game")) << mManager.ErrorText();
    auto* font = dynamic_cast<ImageFont*>(mManager.RequireFont("big"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetDefaultPointSize(), 12);
    EXPECT_EQ(mManager.FindFontRes("big")->mFontImage, nullptr);
}

struct FontFailure {
    // Becomes part of the test's name, so it must be unique and made of letters and digits. The
    // test also compares it with "BadDescriptor".
    const char* mName;
    const char* mElement;
    const char* mError;
};

class FontFailureTest : public SoundFontTest, public ::testing::WithParamInterface<FontFailure> { };

TEST_P(FontFailureTest, Reports)
{
    WriteWidthsFont("fonts/small");
    WriteText("fonts/bad.txt", "NoSuchCommand 1;\n");
    ReadGroup(GetParam().mElement);
    EXPECT_FALSE(mManager.LoadGroup("Game"));
    EXPECT_EQ(mManager.ErrorText(), GetParam().mError);
    // Ids that the current manifest lacks give null and are skipped. A new case needs the id of
    // its failing font in this list, or its entry goes unchecked.
    for (const char* id : { "small", "bad", "none", "FONT_A", "x" }) {
        if (auto* res = mManager.FindFontRes(id)) {
            EXPECT_EQ(res->mFont, nullptr);
            EXPECT_EQ(res->mFontImage, nullptr);
        }
    }
    // Descriptor errors go to the host's font host.
    EXPECT_EQ(mHost.mFonts.mErrors.size(), std::string(GetParam().mName) == "BadDescriptor" ? 1u : 0u);
}

// Fonts load in manifest order, so in the last case FONT_B is not there yet when FONT_A refers to
// it.
const FontFailure kFontFailures[] = {
    { "MissingDescriptor", "<Font path=\"fonts/none.txt\"/>", "Failed to load font: fonts/none.txt" },
    { "BadDescriptor", "<Font path=\"fonts/bad.txt\"/>", "Failed to load font: fonts/bad.txt" },
    { "MissingImage", "<Font path=\"fonts/small.txt\" image=\"fonts/none.png\"/>",
        "Failed to load image: fonts/none.png" },
    { "MissingWidths", "<Font id=\"x\" path=\"fonts/none.txt\" image=\"fonts/small.png\"/>",
        "Failed to load font: fonts/none.txt" },
    { "RefToALaterId",
        "<Font id=\"FONT_A\" path=\"!ref:FONT_B\"/><Font id=\"FONT_B\" path=\"fonts/small.txt\""
        " image=\"fonts/small.png\"/>",
        "Ref font not found: FONT_B" },
};

INSTANTIATE_TEST_SUITE_P(Cases, FontFailureTest, ::testing::ValuesIn(kFontFailures),
    [](const ::testing::TestParamInfo<FontFailure>& info) { return std::string(info.param.mName); });

TEST_F(SoundFontTest, RefToAnEarlierIdDuplicatesIt)
{
    WriteWidthsFont("fonts/small");
    ReadGroup("<Font id=\"FONT_A\" path=\"fonts/small.txt\" image=\"fonts/small.png\"/>"
              "<Font id=\"FONT_B\" path=\"!ref:FONT_A\" tags=\"outline\"/>");
    ASSERT_TRUE(mManager.LoadGroup("Game")) << mManager.ErrorText();
    auto* a = dynamic_cast<ImageFont*>(mManager.RequireFont("FONT_A"));
    auto* b = dynamic_cast<ImageFont*>(mManager.RequireFont("FONT_B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The two font objects share one font data but keep their own tags, so "outline" on FONT_B
    // does not reach FONT_A.
    EXPECT_EQ(a->mFontData, b->mFontData);
    EXPECT_TRUE(a->mTags.empty());
    EXPECT_EQ(b->mTags, (std::vector<std::string> { "OUTLINE" }));
    EXPECT_EQ(mManager.FindFontRes("FONT_B")->mFontImage, nullptr);
}

TEST_F(SoundFontTest, UnloadingAGroupReleasesItsResources)
{
    WriteWidthsFont("fonts/small");
    WritePng("a.png", 2, 2);
    WriteManifest("<Resources id=\"Game\"><Image path=\"a.png\"/><Sound path=\"s\"/>"
                  "<Font path=\"fonts/small.txt\" image=\"fonts/small.png\"/></Resources>"
                  "<Resources id=\"Menu\"><Sound path=\"m\"/></Resources>");
    ASSERT_TRUE(mManager.ReadManifestFile("data/data.xml"));
    // An empty name loads both groups. The ids show Menu's sound going first: m gets 0, s gets 1,
    // and s gets 2 after the reload.
    ASSERT_TRUE(mManager.LoadGroup(""));
    mManager.UnloadGroup("Game");
    EXPECT_EQ(mManager.FindImageRes("a")->mHandle.GetImage(), nullptr);
    EXPECT_EQ(mManager.FindSoundRes("s")->mSoundId, -1);
    EXPECT_EQ(mManager.FindFont("small"), nullptr);
    EXPECT_EQ(mManager.FindFontRes("small")->mFontImage, nullptr);
    EXPECT_EQ(mManager.RequireSound("m"), 0); // another group stays

    ASSERT_TRUE(mManager.LoadGroup("Game"));
    EXPECT_NE(mManager.RequireImage("a").GetImage(), nullptr);
    EXPECT_NE(mManager.FindFont("small"), nullptr);
    EXPECT_EQ(mManager.RequireSound("s"), 2);
}

} // namespace
