/*
 * Checks how ResourceManager reads a manifest into image, sound and font records: default
 * prefixes, attribute values, limits, and error texts with their line and file. The tests write
 * XML text into a test folder, read it, and look the records up by id; no image or sound is
 * loaded. A manager carries its first error, its records and its prefixes from one file to the
 * next, so a test that needs a fresh start builds another manager. Failing inputs that need no
 * more than a text comparison sit in a table run as a parameterized test, and ParseIntList is
 * called directly, without a file.
 */
#include "ResourceTestSupport.h"

#include <climits>

using Kolvi::ResourceManager;

namespace {

class ManifestTest : public ResourceFolderTest {
protected:
    RecordingHost mHost;
    // Holds the address of mHost and so must stay declared after it.
    ResourceManager mManager { &mHost };

    // Overwrites the same file on each call, which is why the expected errors name data/data.xml.
    // It returns the result instead of asserting it, since many tests expect false.
    bool Read(const std::string& text)
    {
        WriteText("data/data.xml", text);
        return mManager.ReadManifestFile("data/data.xml");
    }
};

TEST_F(ManifestTest, OnlyACommentHasNoRootTag)
{
    EXPECT_FALSE(Read("<!-- nothing here -->"));
    EXPECT_EQ(mManager.ErrorText(), "Expecting ResourceManifest tag on Line 1 in File 'data/data.xml'");

    // A second manager is needed because the first would go on reporting its own error, with the
    // other file name.
    ResourceManager empty(&mHost);
    WriteText("data/empty.xml", "");
    EXPECT_FALSE(empty.ReadManifestFile("data/empty.xml"));
    EXPECT_EQ(empty.ErrorText(), "Expecting ResourceManifest tag on Line 1 in File 'data/empty.xml'");
}

TEST_F(ManifestTest, MissingFileHasNoLineOrFile)
{
    EXPECT_FALSE(mManager.ReadManifestFile("data/x.xml"));
    EXPECT_TRUE(mManager.HasFailed());
    // The position suffix is missing because no file was opened and there is no line to name.
    EXPECT_EQ(mManager.ErrorText(), "Resource file not found: data/x.xml");
}

TEST_F(ManifestTest, DuplicateIdGivesTheLineOfTheSecond)
{
    // The two records are in different groups, so ids have to be unique across the whole manifest
    // and not just within a group.
    EXPECT_FALSE(Read("<?xml version=\"1.0\"?>\n"
                      "<ResourceManifest>\n"
                      "  <Resources id=\"Game\">\n"
                      "    <Image id=\"A\" path=\"a.png\"/>\n"
                      "  </Resources>\n"
                      "  <Resources id=\"Menu\">\n"
                      "    <Image id=\"A\" path=\"b.png\"/>\n"
                      "  </Resources>\n"
                      "</ResourceManifest>\n"));
    EXPECT_EQ(mManager.ErrorText(), "Resource already defined. on Line 7 in File 'data/data.xml'");
    // The first record is kept as it was.
    ASSERT_NE(mManager.FindImageRes("A"), nullptr);
    EXPECT_EQ(mManager.FindImageRes("A")->mPath, "a.png");
    EXPECT_EQ(mManager.FindImageRes("A")->mGroup, "Game");
}

TEST_F(ManifestTest, DuplicateIdInOneGroup)
{
    // Without an id attribute the id is the file name without its folder, so s/boom and t/boom
    // both become "boom" and collide.
    EXPECT_FALSE(Read("<ResourceManifest><Resources id=\"G\">\n"
                      "<Sound path=\"s/boom\"/>\n"
                      "<Sound path=\"t/boom\"/>\n"
                      "</Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.ErrorText(), "Resource already defined. on Line 3 in File 'data/data.xml'");
}

TEST_F(ManifestTest, TheSameIdMayNameAnImageASoundAndAFont)
{
    // Uniqueness is checked per kind: images, sounds and fonts are looked up separately, so X is
    // no duplicate here.
    EXPECT_TRUE(
        Read("<ResourceManifest><Resources id=\"G\">"
             "<Image id=\"X\" path=\"x.png\"/><Sound id=\"X\" path=\"x\"/><Font id=\"X\" path=\"x.txt\"/>"
             "</Resources></ResourceManifest>"));
    EXPECT_NE(mManager.FindImageRes("X"), nullptr);
    EXPECT_NE(mManager.FindSoundRes("X"), nullptr);
    EXPECT_NE(mManager.FindFontRes("X"), nullptr);
}

TEST_F(ManifestTest, SetDefaultsPrefixesPathsAndIds)
{
    // As XML, the second SetDefaults reads path="sounds\" and idprefix="SOUND_/", so it ends once
    // with each kind of slash. The third gives no path, so the font still gets the sounds folder.
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"Game\">\n"
                     "<SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
                     "<Image path=\"title.png\"/>\n"
                     "<Image path=\"!program\" id=\"SCREEN\"/>\n"
                     "<Image path=\"!blank\"/>\n"
                     "<Image path=\"logo.png\" alphaimage=\"logo_a.png\" alphagrid=\"grid.png\"/>\n"
                     "<SetDefaults path=\"sounds\\\" idprefix=\"SOUND_/\"/>\n"
                     "<Sound path=\"boom\"/>\n"
                     "<SetDefaults idprefix=\"FONT_\"/>\n"
                     "<Font path=\"fonts/big.txt\" image=\"fonts/big.png\" id=\"BIG\"/>\n"
                     "</Resources></ResourceManifest>"));

    auto* title = mManager.FindImageRes("IMAGE_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->mPath, "images/title.png");
    EXPECT_EQ(title->mGroup, "Game");
    EXPECT_FALSE(title->mProgramSupplied);

    auto* screen = mManager.FindImageRes("IMAGE_SCREEN");
    ASSERT_NE(screen, nullptr);
    // A path that begins with an exclamation mark takes no folder, or this would be
    // images/!program. The id prefix is still added.
    EXPECT_EQ(screen->mPath, "!program");
    EXPECT_TRUE(screen->mProgramSupplied);
    // With no id given, the path itself supplies it, mark included. The mark alone does not make
    // an image program-supplied; !program does.
    auto* blank = mManager.FindImageRes("IMAGE_!blank");
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->mProgramSupplied);

    auto* logo = mManager.FindImageRes("IMAGE_logo");
    ASSERT_NE(logo, nullptr);
    // Both alpha files get the default folder, unlike a font's image path further down.
    EXPECT_EQ(logo->mAlphaPath, "images/logo_a.png");
    EXPECT_EQ(logo->mAlphaGridPath, "images/grid.png");

    // One trailing separator is dropped from both prefixes.
    auto* boom = mManager.FindSoundRes("SOUND_boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->mPath, "sounds/boom");

    // An absent attribute keeps its prefix; the font image takes none.
    auto* big = mManager.FindFontRes("FONT_BIG");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->mPath, "sounds/fonts/big.txt");
    EXPECT_EQ(big->mImagePath, "fonts/big.png");
}

TEST_F(ManifestTest, PrefixesLastAcrossGroupsAndFiles)
{
    // The prefixes belong to the manager, not to the group or file that set them. Group B and the
    // second file set none, yet get both; "p/" loses its slash and is joined again, giving
    // p/y.png.
    EXPECT_TRUE(
        Read("<ResourceManifest><Resources id=\"A\"><SetDefaults path=\"p/\" idprefix=\"I_\"/>"
             "</Resources><Resources id=\"B\"><Image path=\"x.png\"/></Resources></ResourceManifest>"));
    WriteText("data/more.xml",
        "<ResourceManifest><Resources id=\"C\"><Image path=\"y.png\"/></Resources></ResourceManifest>");
    EXPECT_TRUE(mManager.ReadManifestFile("data/more.xml"));
    ASSERT_NE(mManager.FindImageRes("I_x"), nullptr);
    ASSERT_NE(mManager.FindImageRes("I_y"), nullptr);
    EXPECT_EQ(mManager.FindImageRes("I_y")->mPath, "p/y.png");
    EXPECT_EQ(mManager.FindImageRes("I_y")->mGroup, "C");
}

TEST_F(ManifestTest, AnEmptyDefaultPathMeansNoFolder)
{
    // An empty value differs from an absent one, which would keep "images". It also adds no
    // separator, so the path is x.png and not /x.png.
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"A\"><SetDefaults path=\"images\"/>"
                     "<SetDefaults path=\"\"/><Image path=\"x.png\"/></Resources></ResourceManifest>"));
    ASSERT_NE(mManager.FindImageRes("x"), nullptr);
    EXPECT_EQ(mManager.FindImageRes("x")->mPath, "x.png");
}

// One row of the error table: a manifest that must be refused and the complete text it must give.
// The pointers refer to string literals, which live as long as the program.
struct ErrorCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique and made of letters and
    // digits.
    const char* mName;
    const char* mManifest;
    const char* mError;
};

// ManifestTest is already a GoogleTest fixture, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ManifestErrorTest : public ManifestTest, public ::testing::WithParamInterface<ErrorCase> { };

// GoogleTest builds a new fixture for each row, so each starts with a manager that has no error
// yet.
TEST_P(ManifestErrorTest, GivesItsTextWithLineAndFile)
{
    EXPECT_FALSE(Read(GetParam().mManifest));
    EXPECT_TRUE(mManager.HasFailed());
    EXPECT_EQ(mManager.ErrorText(), GetParam().mError);
}

const ErrorCase kErrorCases[] = {
    { "TextInsideImage",
        "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\">oops</Image>\n</Resources>\n"
        "</ResourceManifest>",
        "Unexpected element found. on Line 3 in File 'data/data.xml'" },
    { "TextBetweenElements",
        "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n  stray   words \n"
        "<Image path=\"b.png\"/></Resources></ResourceManifest>",
        "Element Not Expected 'stray words' on Line 5 in File 'data/data.xml'" },
    { "TextBetweenGroups", "<ResourceManifest>\n<Resources id=\"G\"></Resources>\nloose\n</ResourceManifest>",
        "Element Not Expected 'loose' on Line 4 in File 'data/data.xml'" },
    { "WrongRoot", "<Resources id=\"G\"></Resources>",
        "Expecting ResourceManifest tag on Line 1 in File 'data/data.xml'" },
    { "UnknownSection", "<ResourceManifest>\n<Images id=\"G\"/></ResourceManifest>",
        "Invalid Section 'Images' on Line 2 in File 'data/data.xml'" },
    { "UnknownElement",
        "<ResourceManifest><Resources id=\"G\">\n\n<Music path=\"m\"/></Resources></ResourceManifest>",
        "Invalid Section 'Music' on Line 3 in File 'data/data.xml'" },
    { "GroupWithoutId", "<ResourceManifest><Resources></Resources></ResourceManifest>",
        "No id specified. on Line 1 in File 'data/data.xml'" },
    { "GroupWithEmptyId", "<ResourceManifest><Resources id=\"\"></Resources></ResourceManifest>",
        "No id specified. on Line 1 in File 'data/data.xml'" },
    { "NoPath", "<ResourceManifest><Resources id=\"G\"><Image id=\"A\"/></Resources></ResourceManifest>",
        "No path specified. on Line 1 in File 'data/data.xml'" },
    { "EmptyPath", "<ResourceManifest><Resources id=\"G\"><Font path=\"\"/></Resources></ResourceManifest>",
        "No path specified. on Line 1 in File 'data/data.xml'" },
    { "BadAnimation",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" anim=\"repeat\"/></Resources>"
        "</ResourceManifest>",
        "Invalid animation type. on Line 1 in File 'data/data.xml'" },
    { "GridWithoutRows",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" alphagrid=\"g.png\" "
        "rows=\"0\"/></Resources>"
        "</ResourceManifest>",
        "Invalid rows/cols. on Line 1 in File 'data/data.xml'" },
    { "GridWithNegativeCols",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" alphagrid=\"g.png\" cols=\"-2\"/>"
        "</Resources></ResourceManifest>",
        "Invalid rows/cols. on Line 1 in File 'data/data.xml'" },
    { "GridWithTextCols",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" alphagrid=\"g.png\" cols=\"x\"/>"
        "</Resources></ResourceManifest>",
        "Invalid rows/cols. on Line 1 in File 'data/data.xml'" },
    { "RowsBeyondAnyImage",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" rows=\"16385\" anim=\"pingpong\"/>"
        "</Resources></ResourceManifest>",
        "Invalid rows/cols. on Line 1 in File 'data/data.xml'" },
    { "ColsBeyondAnyImage",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" cols=\"2000000000\"/>"
        "</Resources></ResourceManifest>",
        "Invalid rows/cols. on Line 1 in File 'data/data.xml'" },
    { "ParserError", "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/></Sound>",
        "End 'Sound' Doesn't Match Start 'Resources' on Line 3 in File 'data/data.xml'" },
    { "ParserErrorBeforeRoot", "\n> <ResourceManifest/>",
        "Unexpected '>' on Line 2 in File 'data/data.xml'" },
};

// Names the tests after mName instead of their index, so a failure tells which row it was and rows
// can be moved without renaming tests.
INSTANTIATE_TEST_SUITE_P(Cases, ManifestErrorTest, ::testing::ValuesIn(kErrorCases),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.mName); });

TEST_F(ManifestTest, AWrongRootWithALongNameStillReadsTheGroups)
{
    // The root name is 1048576 characters long. Copying it again for each of the 2000 groups would
    // move about 2 GB, so the reading cost must not grow with the root's name. The root is also
    // left unclosed, which is accepted.
    std::string text = "<" + std::string(1 << 20, 'W') + ">\n";
    for (int i = 0; i < 2000; ++i)
        text += "<Resources id=\"G\"><Sound id=\"S" + std::to_string(i) + "\" path=\"s\"/></Resources>\n";
    EXPECT_FALSE(Read(text));
    EXPECT_EQ(mManager.ErrorText(), "Expecting ResourceManifest tag on Line 1 in File 'data/data.xml'");
    // The last record exists, so a wrong root is noted as the error but does not stop the reading.
    EXPECT_NE(mManager.FindSoundRes("S1999"), nullptr);
}

TEST_F(ManifestTest, PathsAndIdsLongerThanAnyFileNameAreRefused)
{
    // A long prefix or group id would otherwise be copied into every record.
    const std::string longest(ResourceManager::MAX_NAME_LENGTH, 'n');
    // One character over the limit.
    const std::string tooLong = longest + "x";
    struct Case {
        // A std::string, because the bodies are put together at run time from the long names; the
        // error texts are literals.
        std::string mBody;
        const char* mError;
    };
    const Case cases[] = {
        { "<SetDefaults path=\"" + tooLong + "\"/>\n<Image path=\"a.png\"/>", "Path too long. on Line 3" },
        { "<Image path=\"" + tooLong + "\"/>", "Path too long. on Line 2" },
        { "<Sound path=\"!" + longest + "\"/>", "Path too long. on Line 2" },
        { "<SetDefaults path=\"" + longest + "\"/>\n<Image path=\"a.png\"/>", "Path too long. on Line 3" },
        { "<SetDefaults path=\"p\"/><Image id=\"A\" path=\"a.png\" alphaimage=\"" + longest + "\"/>",
            "Path too long. on Line 2" },
        { "<SetDefaults path=\"p\"/><Image id=\"A\" path=\"a.png\" alphagrid=\"" + longest + "\"/>",
            "Path too long. on Line 2" },
        { "<SetDefaults idprefix=\"" + longest + "\"/>\n<Font path=\"f.txt\" id=\"x\"/>", "Id too long. on Line 3" },
        { "<Sound path=\"s\" id=\"" + tooLong + "\"/>", "Id too long. on Line 2" },
    };
    for (const Case& c : cases) {
        // A new manager for each case, since the first error would otherwise be repeated for the
        // rest.
        ResourceManager manager(&mHost);
        WriteText("data/long.xml", "<ResourceManifest><Resources id=\"G\">\n" + c.mBody + "</Resources></ResourceManifest>");
        EXPECT_FALSE(manager.ReadManifestFile("data/long.xml")) << c.mError;
        EXPECT_EQ(manager.ErrorText(), std::string(c.mError) + " in File 'data/long.xml'");
    }

    ResourceManager group(&mHost);
    // A group's id has the same limit as a record's, and the check holds even for a group without
    // records.
    WriteText("data/group.xml", "<ResourceManifest>\n<Resources id=\"" + tooLong + "\"></Resources></ResourceManifest>");
    EXPECT_FALSE(group.ReadManifestFile("data/group.xml"));
    EXPECT_EQ(group.ErrorText(), "Id too long. on Line 2 in File 'data/group.xml'");

    // At the limit everything is taken.
    ResourceManager fits(&mHost);
    // The lengths add up to exactly the limit. The image path is (limit - 2) + "/" + "a", and its
    // id is (limit - 1) + "I". The sound path is "!" and limit - 1 characters, and it fits only
    // because such a path takes no folder.
    WriteText("data/fits.xml", "<ResourceManifest><Resources id=\"" + longest + "\">"
        "<SetDefaults path=\"" + longest.substr(2) + "\" idprefix=\"" + longest.substr(1) + "\"/>"
        "<Image path=\"a\" id=\"I\"/><Sound path=\"!" + longest.substr(1) + "\" id=\"\"/></Resources></ResourceManifest>");
    EXPECT_TRUE(fits.ReadManifestFile("data/fits.xml")) << fits.ErrorText();
    ASSERT_NE(fits.FindImageRes(longest.substr(1) + "I"), nullptr);
    EXPECT_EQ(fits.FindImageRes(longest.substr(1) + "I")->mPath.size(), longest.size());
    // An id attribute that is present but empty counts as given: the id is the prefix alone and is
    // not taken from the path.
    EXPECT_NE(fits.FindSoundRes(longest.substr(1)), nullptr);
}

TEST_F(ManifestTest, RecordsBeyondTheLimitAreRefused)
{
    std::string text = "<ResourceManifest><Resources id=\"G\">\n";
    // Images, sounds and fonts take turns, so passing here and failing with one more shows that
    // the limit counts the three kinds together. The index in each path keeps the ids distinct.
    for (size_t i = 0; i < ResourceManager::MAX_RECORDS; ++i)
        text += (i % 3 == 0 ? "<Image path=\"i" : i % 3 == 1 ? "<Sound path=\"s" : "<Font path=\"f") + std::to_string(i)
            + "\"/>";
    EXPECT_TRUE(Read(text + "</Resources></ResourceManifest>")) << mManager.ErrorText();

    // The first manager is already full and holds these same ids, so the longer manifest needs an
    // empty one.
    ResourceManager more(&mHost);
    WriteText("data/more.xml", text + "\n<Sound path=\"one more\"/></Resources></ResourceManifest>");
    EXPECT_FALSE(more.ReadManifestFile("data/more.xml"));
    EXPECT_EQ(more.ErrorText(), "Too many resources. on Line 3 in File 'data/more.xml'");
    EXPECT_EQ(more.FindSoundRes("one more"), nullptr);
}

TEST_F(ManifestTest, OnlyTheFirstErrorIsKept)
{
    EXPECT_FALSE(
        Read("<ResourceManifest><Resources id=\"G\"><Image id=\"A\"/></Resources></ResourceManifest>"));
    // Wrong root, an error of its own with its own file name, neither of which may replace the
    // kept text.
    WriteText("data/more.xml", "<Foo/>");
    EXPECT_FALSE(mManager.ReadManifestFile("data/more.xml"));
    EXPECT_EQ(mManager.ErrorText(), "No path specified. on Line 1 in File 'data/data.xml'");
}

TEST_F(ManifestTest, AManifestMayEndWithoutItsClosingTags)
{
    // Both the group and the root are still open when the text ends. The record was stored as its
    // element was read, so it does not depend on the closing tags.
    EXPECT_TRUE(Read("<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n"));
    EXPECT_FALSE(mManager.HasFailed());
    EXPECT_NE(mManager.FindImageRes("a"), nullptr);
}

TEST_F(ManifestTest, InstructionsAndCommentsAreSkipped)
{
    // They are tried before the root, between root and group, and inside a group, since each level
    // could otherwise take them for an unexpected element.
    EXPECT_TRUE(Read("<?xml version=\"1.0\"?>\n<!-- c -->\n<ResourceManifest>\n<?pi x?>\n"
                     "<Resources id=\"G\"><!-- inside --><?pi?><Sound path=\"s\"/></Resources>"
                     "</ResourceManifest>\n"));
    EXPECT_NE(mManager.FindSoundRes("s"), nullptr);
}

TEST_F(ManifestTest, ImageAttributes)
{
    // Flags count by being present, so nopal="no" still turns the palette off. Numbers are read
    // from their leading part: "4x" gives 4 and " 5" gives 5.
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"G\">"
                     "<Image path=\"plain.png\"/>"
                     "<Image path=\"all.png\" nopal=\"no\" a4r4g4b4 a8r8g8b8 minsubdivide ddsurface nobits"
                     " alphacolor=\"ff00ff\" variant=\"Big\" rows=\"4x\" cols=\" 5\"/>"
                     "<Image path=\"hex.png\" alphacolor=\"0x12AB\" rows=\"z\"/>"
                     "<Image path=\"badhex.png\" alphacolor=\"zz\"/>"
                     "</Resources></ResourceManifest>"));
    auto* plain = mManager.FindImageRes("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->mPalettize);
    EXPECT_FALSE(plain->mTextureA4R4G4B4 || plain->mTextureA8R8G8B8 || plain->mMinSubdivide);
    EXPECT_FALSE(plain->mKeepSurface || plain->mPurge);
    // White is the default alpha colour, and it is also what remains when the attribute cannot be
    // read, as with badhex below.
    EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(plain->mRows, 1);
    EXPECT_EQ(plain->mCols, 1);
    EXPECT_EQ(plain->mAnimation.mKind, Kolvi::ANIM_NONE);
    EXPECT_TRUE(plain->mVariant.empty() && plain->mAlphaPath.empty() && plain->mAlphaGridPath.empty());

    auto* all = mManager.FindImageRes("all");
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(all->mPalettize);
    EXPECT_TRUE(all->mTextureA4R4G4B4 && all->mTextureA8R8G8B8 && all->mMinSubdivide);
    EXPECT_TRUE(all->mKeepSurface && all->mPurge);
    EXPECT_EQ(all->mAlphaColor, 0xFF00FFu);
    EXPECT_EQ(all->mVariant, "Big");
    EXPECT_EQ(all->mRows, 4);
    EXPECT_EQ(all->mCols, 5);

    EXPECT_EQ(mManager.FindImageRes("hex")->mAlphaColor, 0x12ABu);
    // Unreadable text gives 0 and not the default 1. That is accepted here because the record has
    // no alpha grid, the case in which 0 is refused.
    EXPECT_EQ(mManager.FindImageRes("hex")->mRows, 0);
    EXPECT_EQ(mManager.FindImageRes("badhex")->mAlphaColor, 0xFFFFFFu);
}

TEST_F(ManifestTest, NoBitsFollowsThe3DStateWhenRead)
{
    const char* manifest = "<ResourceManifest><Resources id=\"G\">"
                           "<Image path=\"a.png\" nobits3d /><Image path=\"b.png\" nobits2d />"
                           "</Resources></ResourceManifest>";
    EXPECT_TRUE(Read(manifest));
    // The host is not in 3D here, so nobits3d has no effect and nobits2d purges; with the 3D host
    // the two change places.
    EXPECT_FALSE(mManager.FindImageRes("a")->mPurge);
    EXPECT_TRUE(mManager.FindImageRes("b")->mPurge);

    RecordingHost host3D;
    // Has to be set before the manifest is read: the reader asks for the state once and stores the
    // outcome in mPurge.
    host3D.m3D = true;
    ResourceManager manager3D(&host3D);
    // Reads the file that Read wrote above, so the host's state is the one difference between the
    // two results.
    EXPECT_TRUE(manager3D.ReadManifestFile("data/data.xml"));
    EXPECT_TRUE(manager3D.FindImageRes("a")->mPurge);
    EXPECT_FALSE(manager3D.FindImageRes("b")->mPurge);
}

TEST_F(ManifestTest, RowsAndColsUpToTheLargestImageSideAreTaken)
{
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"G\">"
                     "<Image path=\"a.png\" rows=\"16384\" cols=\"16384\" anim=\"pingpong\"/>"
                     "</Resources></ResourceManifest>"));
    // The largest allowed count still works: ping-pong runs forward and back without repeating
    // either end, giving 32768 - 2 = 32766 frames.
    EXPECT_EQ(mManager.FindImageRes("a")->mAnimation.mFrameCount, 2 * 16384 - 2);
}

TEST_F(ManifestTest, Animations)
{
    // The animation names are matched without regard to case: "Once" and "PINGPONG" are both
    // accepted.
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"G\">"
                     "<Image path=\"loop.png\" rows=\"2\" cols=\"3\" anim=\"loop\" framedelay=\"4\"/>"
                     "<Image path=\"once.png\" anim=\"Once\" cols=\"3\" perframedelay=\"10,20,30\"/>"
                     "<Image path=\"map.png\" anim=\"PINGPONG\" framemap=\"\" cols=\"4\"/>"
                     "<Image path=\"ends.png\" anim=\"loop\" cols=\"3\" begindelay=\"7\" enddelay=\"9\"/>"
                     "<Image path=\"none.png\" anim=\"none\" framedelay=\"5\" cols=\"3\"/>"
                     "</Resources></ResourceManifest>"));

    const Kolvi::CelAnimation& loop = mManager.FindImageRes("loop")->mAnimation;
    EXPECT_EQ(loop.mKind, Kolvi::ANIM_LOOP);
    EXPECT_EQ(loop.mFrameCount, 3); // the larger of rows and cols, not their product
    EXPECT_EQ(loop.mDelay, 4);
    // Three frames of 4 each.
    EXPECT_EQ(loop.mTotalTime, 12);

    const Kolvi::CelAnimation& once = mManager.FindImageRes("once")->mAnimation;
    EXPECT_EQ(once.mKind, Kolvi::ANIM_ONCE);
    EXPECT_EQ(once.mDelays, (std::vector<int> { 10, 20, 30 }));

    // The ping-pong map is built by Compute; an empty list reads as {0}.
    const Kolvi::CelAnimation& map = mManager.FindImageRes("map")->mAnimation;
    EXPECT_EQ(map.mKind, Kolvi::ANIM_PINGPONG);
    // Four columns give 2 * 4 - 2 = 6 frames. The last and first frames are not doubled, so the
    // cycle can repeat without a pause at either end. The framemap attribute is overridden.
    EXPECT_EQ(map.mFrameMap, (std::vector<int> { 0, 1, 2, 3, 2, 1 }));

    const Kolvi::CelAnimation& ends = mManager.FindImageRes("ends")->mAnimation;
    // The begin and end delays replace the first and last entries; the frame between them keeps
    // the default delay of 1.
    EXPECT_EQ(ends.mDelays, (std::vector<int> { 7, 1, 9 }));

    // "none" reads no delay attributes.
    const Kolvi::CelAnimation& none = mManager.FindImageRes("none")->mAnimation;
    EXPECT_EQ(none.mKind, Kolvi::ANIM_NONE);
    EXPECT_EQ(none.mDelay, 1);
}

TEST_F(ManifestTest, AnEmptyFrameMapIsOneZero)
{
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"G\">"
                     "<Image path=\"m.png\" anim=\"loop\" framemap=\"\" cols=\"4\"/>"
                     "</Resources></ResourceManifest>"));
    const Kolvi::CelAnimation& map = mManager.FindImageRes("m")->mAnimation;
    EXPECT_EQ(map.mFrameMap, (std::vector<int> { 0 }));
    // The length of the map sets the frame count, so four columns still give one frame.
    EXPECT_EQ(map.mFrameCount, 1);
}

TEST_F(ManifestTest, AnInvalidAnimationKeepsTheRecord)
{
    // The record is stored before its animation is checked, so a exists in spite of the error.
    // Reading then stops, and b is not reached. A wrong root, by contrast, lets the reading go on.
    EXPECT_FALSE(Read("<ResourceManifest><Resources id=\"G\">"
                      "<Image path=\"a.png\" anim=\"repeat\"/><Image path=\"b.png\"/>"
                      "</Resources></ResourceManifest>"));
    EXPECT_NE(mManager.FindImageRes("a"), nullptr);
    EXPECT_EQ(mManager.FindImageRes("b"), nullptr);
}

TEST_F(ManifestTest, SoundAndFontAttributes)
{
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"G\">"
                     "<Sound path=\"plain\"/>"
                     "<Sound path=\"set\" volume=\"0.25\" pan=\"-300\"/>"
                     "<Sound path=\"bad\" volume=\"loud\" pan=\"left\"/>"
                     "<Font path=\"f.txt\" tags=\"Bold, Shadow\"/>"
                     "</Resources></ResourceManifest>"));
    // A volume of -1 marks one that was not set, and unreadable text such as "loud" leaves it so
    // instead of giving silence. These values have exact binary forms, so comparing doubles with
    // == is sound here.
    EXPECT_EQ(mManager.FindSoundRes("plain")->mVolume, -1.0);
    EXPECT_EQ(mManager.FindSoundRes("plain")->mPan, 0);
    // No sound has been loaded yet, so there is no id; the first loaded sound takes 0, which is
    // why -1 has to stand for none.
    EXPECT_EQ(mManager.FindSoundRes("plain")->mSoundId, -1);
    EXPECT_EQ(mManager.FindSoundRes("set")->mVolume, 0.25);
    EXPECT_EQ(mManager.FindSoundRes("set")->mPan, -300);
    EXPECT_EQ(mManager.FindSoundRes("bad")->mVolume, -1.0);
    EXPECT_EQ(mManager.FindSoundRes("bad")->mPan, 0);
    // The tags are kept as written, with comma and space, and are not split while reading.
    EXPECT_EQ(mManager.FindFontRes("f")->mTags, "Bold, Shadow");
    EXPECT_TRUE(mManager.FindFontRes("f")->mImagePath.empty());
}

struct IntListCase {
    const char* mText;
    std::vector<int> mValues;
};

TEST(ResourceParseIntList, ReadsLeadingNumbersBetweenCommas)
{
    // The number of values is one more than the number of commas, so an empty text gives one 0 and
    // "7," gives 7 and 0. Each piece is read from its leading number: "9y" gives 9 and "x" gives
    // 0. Numbers too large for an int stop at INT_MAX or INT_MIN instead of wrapping round.
    const IntListCase cases[] = {
        { "3,5,,7", { 3, 5, 0, 7 } },
        { "", { 0 } },
        { "10,20,30", { 10, 20, 30 } },
        { " -4, +2,x,9y", { -4, 2, 0, 9 } },
        { "7,", { 7, 0 } },
        { "99999999999,-99999999999", { INT_MAX, INT_MIN } },
    };
    for (const auto& c : cases) {
        // Starts with old values to show that the list is replaced and not appended to.
        std::vector<int> values { 42, 43 };
        ResourceManager::ParseIntList(c.mText, values);
        EXPECT_EQ(values, c.mValues) << c.mText;
    }
}

} // namespace
