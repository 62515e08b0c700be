// Writes a small seed corpus for each reader into <folder>/<reader>/.

#include "FileFixtures.h"
#include "ImageFixtures.h"
#include "audiofiles/AudioFiles.h"
#include "framework/app/DemoFileFormat.h"
#include "framework/diagnostics/CrashWindowInputs.h"
#include "framework/imagefiles/ImageLib.h"
#include "game/foundation/GameIds.h"
#include "game/play/Game.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"
#include "platform/Message.h"
#include "platform/Settings.h"
#include "platform/Win32Codes.h"
#include "platform/posix/SettingsFile.h"
#include "platform/system/headless/HeadlessPlatform.h"
#include "testaudio/TestAudio.h"
#include "testaudio/TrackedModules.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/Cursors.h"
#include "tools/datagen/MainFiles.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps zero bytes and line ends as they are given, and a file of the same name is
// replaced whole. The folder must exist already, since a file stream creates none.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Seeds of the game file fuzzer: the first byte chooses the reader (its value
// mod 5) and the reader's options (its value div 5).
void WriteGameFileSeeds(const std::filesystem::path& folder)
{
    using namespace KolviFixtures;
    // Puts the choice byte in front of the file's own bytes. A choice of 6, for instance, is
    // reader 1 with option value 1, since 6 mod 5 is 1 and 6 div 5 is 1.
    auto seed = [&](const char* name, uint8_t choice, const std::string& bytes) {
        WriteBytes(folder / name, std::string(1, static_cast<char>(choice)) + bytes);
    };

    LevelRecipe level;
    level.mVariants[0] = { 5000, 0, 4, "level_name", "tip", 2, 1, 2 };
    level.mVariants[1] = { 6000, 1, 5, "mirrored", "tip", 1, 0, 1 };
    // Two tracks of 24 points each, both running from x = 100 to x = 192 in steps of 4 (100 + 4 *
    // 23), the first at y = 80 and the second at y = 120. All else in them is the same.
    for (int t = 0; t < 2; ++t) {
        TrackRecipe track;
        for (int i = 0; i < 24; ++i)
            track.mPoints.push_back(
                { 100.0f + 4.0f * static_cast<float>(i), 80.0f + static_cast<float>(t * 40) });
        track.mItems = 1;
        track.mMarkers = { { 0.0f, 2, 1, 0, 16 }, { 10.5f, 20, 3, 1, 0 } };
        track.mExtraPoints = { { 120, 300 }, { 160, 310 } };
        track.mSkip = 6;
        track.mEndX = 180;
        track.mEndY = 90;
        track.mFirstMark = 4.0f;
        track.mSecondMark = 18.0f;
        track.mBaseSpeed = 25;
        level.mTracks.push_back(track);
    }
    level.mRecordScore = 12345;
    seed("level.bin", 0, MakeLevel(level));
    // 35 mod 5 is 0, the level reader again, and 35 div 5 is 7, its option value. The bytes after
    // the choice are those of level.bin, so only the options differ.
    seed("level-mirrored-extra.bin", 5 * 7, MakeLevel(level));
    seed("datafile.bin", 1, MakeDataFile(800, 600, "Vorns", "Deluxe", "Software\\Kolvi\\", "t"));
    // The same reader as datafile.bin, as 6 mod 5 is 1, but with option value 1 in place of 0.
    seed("texts.bin", 6, MakeTextTable({ { "razdel", "." }, { "play", "Play" }, { "quit", "Quit" } }));
    seed("layout.bin", 2,
        MakeLayoutTable({ { "stolb_left", 1, 0, 40, 0, 600, "images/pole.png", 0, 0 },
            { "btn_small", 2, 10, 90, 20, 30, "images/btn.png", 3, 5 } }));
    seed("profiles.bin", 3,
        MakeProfileFile(2, "Bob", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2) }));
    // The second of the three score lists is left empty between two that hold entries, so a list
    // of no scores is read with another still to follow.
    seed("scores.bin", 4, MakeScoreFile({ { { "Ann", 500 }, { "Bob", 300 } }, {}, { { "Cy", 70 } } }));
}

} // namespace

// Seeds of the demo fuzzer: a file with markers and a stream holding every
// kind of event, and the same file cut short.
void WriteDemoSeeds(const std::filesystem::path& folder)
{
    using namespace Kolvi;
    // The update counter is moved by hand between the calls below, to 40, 41 and 90, and is set
    // before the events that belong to each value.
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    recorder.mRecording = true;
    recorder.RecordDisplayMode(true, 100);
    update = 40;
    recorder.RecordMessage({ 0, WM_KEYDOWN, 0x41, 0 }, true, false);
    recorder.RecordMessage({ 0, WM_CHAR, 'a', 0 }, true, false);
    // Two moves in a row: the first to a point with a negative y, the second to one far from it,
    // so both a signed coordinate and a long step are recorded.
    recorder.RecordMessage({ 0, WM_MOUSEMOVE, 0, MakeLParam(3, -2) }, true, false);
    recorder.RecordMessage({ 0, WM_MOUSEMOVE, 0, MakeLParam(300, 200) }, true, false);
    update = 41;
    recorder.RecordMessage({ 0, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(300, 200) }, true, false);
    // The wheel's turn sits in the high word of the low 32 bits. Going through uint16_t first
    // makes -240 into 0xFF10, and the shift gives 0xFF100000; widened straight to 64 bits, the
    // sign would fill the upper half as well.
    recorder.RecordMessage({ 0, WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(-240)) << 16, 0 }, true, false);
    // One read that succeeds with a value and one that fails with an empty one, so the stream
    // holds both outcomes.
    recorder.RecordRegistryRead(true, MakeStringSetting("value"));
    recorder.RecordRegistryRead(false, SettingValue());
    recorder.RecordRegistryWrite(true);
    recorder.RecordFileRead(true, { 1, 2, 3 });
    std::string text = "clip";
    recorder.SyncString(text);
    update = 90;
    recorder.WriteCommand(DemoLoadingDone);
    recorder.RecordMessage({ 0, WM_CLOSE, 0, 0 }, true, false);
    // The length of 90 agrees with the last value of the update counter and with the marker "End";
    // "Boss" at 50 falls in the gap between the events at 41 and those at 90.
    const std::vector<uint8_t> file = BuildDemoFile(7, "", { { "Boss", 50 }, { "End", 90 } }, 90, recorder.mBuffer);
    WriteBytes(folder / "whole.dmo", std::string(file.begin(), file.end()));
    // The last nine bytes are dropped and the rest is left as it was, so the file starts out just
    // like whole.dmo and then stops early.
    WriteBytes(
        folder / "cut.dmo", std::string(file.begin(), file.begin() + static_cast<long>(file.size()) - 9));
}

// Seeds of the symbol-map fuzzer: a map with symbols (one named by an address
// it resolves itself) and a line block, then a zero byte and a report; and
// the map alone.
void WriteMapFileSeeds(const std::filesystem::path& folder)
{
    // Made here because main's list of folders doesn't name this one, and WriteBytes needs it to
    // exist.
    std::filesystem::create_directories(folder);
    const std::string map
        = " 0001:00000010       _Foo       00401010 f   foo.obj\n"
          " 0001:00000040       ?Bar@@YAXXZ 00401040 f   foo.obj\n"
          " 0002:00000000       Loop0002:00000000 00402000 f   foo.obj\n"
          "Line numbers for foo.obj(c:\\src\\foo.src) segment .text\n\n"
          "    12 0001:00000010    13 0001:00000014    14 0001:00000018    15 0001:0000001c\n";
    WriteBytes(folder / "map.txt", map);
    // The zero byte is added as a counted string, because a zero inside a plain literal would end
    // the text there and lose the report.
    WriteBytes(folder / "map-report.txt",
        map + std::string(1, '\0') + "Logical Address: 0001:00000019\r\n0 0 0002:00000004 vorns\r\n");
}

// Seeds of the crash-window fuzzer: the files of a hand-over in the order of
// their names, each ended by a zero byte.
void WriteCrashWindowSeeds(const std::filesystem::path& folder)
{
    // As for the symbol maps, main doesn't create this folder.
    std::filesystem::create_directories(folder);
    Kolvi::CrashWindowInputs inputs;
    inputs.mTitle = "Exception at 0001:00000019";
    inputs.mReport = "Exception: Access Violation\r\nLogical Address: _Foo+0x9\r\n";
    inputs.mClipboardText = "Exception: Access Violation\r\nLogical Address: 0001:00000019\r\n";
    inputs.mReportHost = "reports.example";
    inputs.mHasApp = true;
    inputs.mProductName = "Vorns";
    inputs.mProductVersion = "0.1.0";
    // The second field has an empty name and an empty value, so the hand-over also carries a pair
    // with nothing in it.
    inputs.mFields = { { "level", "2:5" }, { "", "" } };
    inputs.mDemoFile = "crash.dmo";
    inputs.mUploadDemo = true;
    // A folder for the time being: the inputs are written there as separate files, joined into one
    // seed, and the folder is removed before the seed is written.
    const std::filesystem::path handOver = folder / "hand-over";
    std::filesystem::create_directories(handOver);
    if (!Kolvi::WriteCrashWindowInputs(handOver.string(), inputs))
        std::abort();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(handOver))
        files.push_back(entry.path());
    // A directory iterator gives its entries in no set order. Sorting fixes each file's place in
    // the seed, which matters because the pieces carry no names and are told apart by position
    // alone.
    std::sort(files.begin(), files.end());
    std::string seed;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole file is read. An
        // empty file still adds its zero byte and so keeps its place; without it, the pieces after
        // it would move up by one.
        seed += std::string(std::istreambuf_iterator<char>(in), {}) + '\0';
    }
    // Removed with all it holds, so that the corpus folder keeps the joined seed and not the loose
    // files as inputs of their own.
    std::filesystem::remove_all(handOver);
    WriteBytes(folder / "hand-over.bin", seed);
}

// Seeds of the saved-game fuzzer: real saves of each mode's fixture level
// early in a game and after some play.
void WriteSavedGameSeeds(const std::filesystem::path& folder)
{
    using namespace Kolvi;
    // The leading numbers, 10 to 902, lie between the two update counts saved below: the save at 1
    // comes before any of the script, the one at 1200 after both clicks.
    std::vector<ScriptEvent> script;
    std::string error;
    if (!ParseScript("10 move 300 200\n300 down 300 200 1\n302 up 300 200 1\n900 down 500 150 1\n"
                     "902 up 500 150 1\n",
            script, error))
        std::abort();
    for (int mode : { MODE_ADVENTURE, MODE_ARCADE, MODE_ACTION }) {
        // Declared inside the loop, so one mode's session is destroyed before the next mode's is
        // made.
        PlaySession session;
        if (!session.Start(MakeFixtureLevel(mode), mode, 3, error))
            std::abort();
        session.SetScript(script);
        for (int32_t updates : { 1, 1200 }) {
            // Run takes a number of further updates, not a count to reach, hence the subtraction:
            // with 1 update done, reaching 1200 takes 1199 more.
            session.Run(updates - session.Updates());
            const std::string name = "mode" + std::to_string(mode) + "-" + std::to_string(updates) + ".sav";
            // The payload comes without the four letters that begin a saved-game file. The fuzzer
            // turns away an input that lacks them, so they are added here.
            WriteBytes(folder / name, "VORN" + session.Game()->SavePayload());
        }
    }
}

// Seeds of the module fuzzer: the same two-order tune in each format.
void WriteModuleSeeds(const std::filesystem::path& folder)
{
    namespace TestAudio = Kolvi::TestAudio;
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        WriteBytes(folder / name, std::string(bytes.begin(), bytes.end()));
    };
    // MOD notes are given as periods and those of the other formats as note numbers. Halving 428
    // to 214 raises the pitch an octave, as do the 12 semitones from 60 to 72.
    write("tune.mod", TestAudio::ModuleFile({ 428, 214 }));
    write("tune.xm", TestAudio::TrackedModuleFile(TestAudio::MODULE_XM, { 60, 72 }));
    write("tune.s3m", TestAudio::TrackedModuleFile(TestAudio::MODULE_S3M, { 60, 72 }));
    write("tune.it", TestAudio::TrackedModuleFile(TestAudio::MODULE_IT, { 60, 72 }));
}

// Seeds of the settings fuzzer: a file of every kind of value under nested
// keys, as the store writes it, and one with damaged lines.
void WriteSettingsSeeds(const std::filesystem::path& folder)
{
    using namespace Kolvi;
    SettingsTree tree;
    tree[""]["Volume"] = MakeDwordSetting(85);
    // The name holds an equals sign and brackets, which the text form uses for its own structure;
    // the value holds a percent sign, a line end and a byte beyond ASCII. The space after \xEB
    // also ends the hex escape, which would otherwise take in any hex digit that followed.
    tree[""]["Name=odd[1]"] = MakeStringSetting("Zo\xEB 100% \r\n");
    tree["Test3D"]["RuntimeError"] = MakeStringSetting("none");
    tree["Profiles\\Ann"]["Data"] = SettingValue { REG_BINARY, { 0, 1, 0xFE, 0xFF } };
    tree["Profiles\\Ann"]["Odd"] = SettingValue { 7, { 1, 2, 3, 4 } };
    const std::string text = SerializeSettings(tree);
    WriteBytes(folder / "settings.ini", text);
    // The damage follows the good text, so the reader meets it with values already taken: an
    // unclosed key, a line without an equals sign, a number too big for 32 bits, a bad hex digit,
    // an escape cut short, an empty key and a hex value without bytes.
    WriteBytes(folder / "damaged.ini",
        text + "[open\nnovalue\nX=dword:99999999999\nY=hex(3):0g\nZ=sz:%4\n[]\nW=hex(1):\n");
}

// Seeds of the single-instance socket fuzzer, one byte an action (0 opens,
// 1 writes the counted bytes that follow, 2 shuts the writing side, 3
// closes): a knock that says something and goes, and more knocks at once
// than the listener's backlog, closed out of order.
void WriteInstanceSeeds(const std::filesystem::path& folder)
{
    // The length is passed because the first zero byte would otherwise end the string. It must
    // match the literal: open, write, count 5, the five letters, shut and close make 10 bytes.
    WriteBytes(folder / "talk.bin", std::string("\x00\x01\x05raise\x02\x03", 10));
    // Six opens come first, then a close, a write of two bytes, another close, one more open and a
    // shut: 14 bytes in all.
    WriteBytes(folder / "crowd.bin", std::string("\x00\x00\x00\x00\x00\x00\x03\x01\x02hi\x03\x00\x02", 14));
}

// Seeds of the HTTP response fuzzer: a first byte for the size of the
// pieces, then a counted, a chunked, a closing and a refused response.
void WriteHttpSeeds(const std::filesystem::path& folder)
{
    WriteBytes(folder / "counted.txt", std::string(1, '\x07') + "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nthanks");
    // The chunks of 4 and 2 bytes join to "thanks", the same body that the counted response
    // announces as 6 bytes. The second chunk's size line carries an extension, ";x", and the chunk
    // of size 0 ends the body.
    WriteBytes(folder / "chunked.txt",
        std::string(1, '\x02')
            + "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nthan\r\n2;x\r\nks\r\n0\r\n\r\n");
    // With neither a length nor chunks, only the end of the connection shows where this body
    // stops.
    WriteBytes(folder / "close.txt", std::string(1, '\x30') + "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nto the close");
    WriteBytes(folder / "missing.txt", std::string(1, '\x01') + "HTTP/1.1 404 Not Found\r\n\r\n");
}

// Seeds of the cursor fuzzer: the game's own arrow, and a small cursor and
// icon with see-through pixels, all as the data generator writes them.
void WriteCursorSeeds(const std::filesystem::path& folder)
{
    using namespace Kolvi::Datagen;
    WriteBytes(folder / "arrow.cur", CursorFileBytes(CursorPicture(0), kCursorHotX, kCursorHotY));
    Canvas small(5, 3);
    // Fills the upper two of the three rows. In the last row only the pixel at (4, 2) is set, with
    // an alpha of 128, about half.
    small.FillRect(0, 0, 5, 2, Rgb(200, 40, 10));
    small.Set(4, 2, Argb(128, 0, 0, 255));
    const std::string cursor = CursorFileBytes(small, 6, 1); // the hot spot off the picture
    WriteBytes(folder / "small.cur", cursor);
    std::string icon = cursor;
    // Icon and cursor files share one layout, and the type word at byte 2 is 1 for an icon and 2
    // for a cursor. The hot spot's two words stay in place, where an icon keeps its planes and
    // bits per pixel, so they read there as 6 and 1.
    icon[2] = 1; // the directory's type: an icon
    WriteBytes(folder / "small.ico", icon);
}

// Seeds of the Ogg stream fuzzer: a mono tone, and a chained file whose
// second link changes the rate and the channels.
void WriteOggStreamSeeds(const std::filesystem::path& folder)
{
    namespace TestAudio = Kolvi::TestAudio;
    if (!TestAudio::WriteOggTone((folder / "tone.ogg").string(), 440.0, 8000, 1200, 1)
        || !TestAudio::WriteChainedOgg(
            (folder / "chained.ogg").string(), { { 440.0, 8000, 600, 1 }, { 660.0, 11025, 600, 2 } }))
        std::abort();
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // The crash-window inputs and the saved games are written through the
    // platform's files axis.
    Kolvi::InstallHeadlessPlatform();
    // Absolute: the play sessions of the saved-game seeds change the working folder.
    std::filesystem::path root = std::filesystem::absolute(argv[1]);
    // WriteBytes creates no folders, so a new reader needs its name in this list unless its own
    // function makes the folder, as those for the symbol maps and the crash window do.
    for (const char* reader : { "tga", "gif", "png", "jpeg", "fontdesc", "widths", "xml", "manifest", "sound",
             "mp3", "oggstream", "wavstream", "module", "gamefiles", "demo", "savedgame", "settings", "http",
             "cursor", "url", "instance" })
        std::filesystem::create_directories(root / reader);

    // Fifteen pixels, one made fully clear and the next a half-clear red, so alpha is tested at
    // more than its full value. The PNG seed below uses the same pixels.
    std::vector<uint32_t> small = KolviFixtures::Gradient(5, 3);
    small[1] = 0x00000000;
    small[2] = 0x80FF0000;
    WriteBytes(root / "tga" / "small.tga", KolviFixtures::MakeTGA(5, 3, small));
    WriteBytes(root / "tga" / "one.tga", KolviFixtures::MakeTGA(1, 1, { 0xFF123456 }));

    KolviFixtures::GifRecipe gif;
    gif.mWidth = 6;
    gif.mHeight = 5;
    gif.mColors = { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF };
    gif.mMinCodeSize = 2;
    // One index for each of the 6 * 5 pixels, kept below 4 to fit the four colours, which a code
    // size of 2 bits can name.
    gif.mIndices = KolviFixtures::NoiseBytes(30, 3, 4);
    WriteBytes(root / "gif" / "plain.gif", KolviFixtures::MakeGIF(gif));
    // The same picture again: the recipe is changed in place, so the size, colours and indices
    // carry over.
    gif.mInterlaced = true;
    gif.mTransparentIndex = 2;
    gif.mLocalTable = true;
    gif.mCommentBefore = true;
    WriteBytes(root / "gif" / "interlaced.gif", KolviFixtures::MakeGIF(gif));
    KolviFixtures::GifRecipe big;
    big.mWidth = 64;
    big.mHeight = 64;
    for (int i = 0; i < 256; ++i)
        big.mColors.push_back(static_cast<uint32_t>(i) * 0x010101u);
    // Noise hardly compresses, so nearly each of the 4096 pixels adds an entry to the LZW table,
    // which is full at 4096 codes of twelve bits. The late clear keeps the decoder going with a
    // full table.
    big.mIndices = KolviFixtures::NoiseBytes(64 * 64, 5, 256);
    big.mDeferredClear = true;
    WriteBytes(root / "gif" / "fulltable.gif", KolviFixtures::MakeGIF(big));

    Kolvi::ImageLib::Image image(5, 3);
    std::copy(small.begin(), small.end(), image.mPixels);
    Kolvi::ImageLib::WritePNG((root / "png" / "rgba.png").string(), &image);
    // At 2 bits a pixel, a row of four fits in one byte: 0x1B is 00 01 10 11, indices 0 to 3 in
    // order, and 0xE4 is the same row backwards.
    KolviFixtures::PngRecipe palette { 4, 2, PNG_COLOR_TYPE_PALETTE, 2, true, { { 0x1B }, { 0xE4 } },
        { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF }, { 0, 128 } };
    KolviFixtures::WriteRawPNG((root / "png" / "palette.png").string(), palette);
    // Two pixels of grey and alpha at 16 bits each take 2 * 2 * 2 = 8 bytes, the length of the
    // single row.
    KolviFixtures::PngRecipe grey16 { 2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false,
        { { 1, 2, 3, 4, 5, 6, 7, 8 } }, {}, {} };
    KolviFixtures::WriteRawPNG((root / "png" / "grey16.png").string(), grey16);

    Kolvi::ImageLib::Image photo(16, 16);
    std::vector<uint32_t> gradient = KolviFixtures::Gradient(16, 16);
    std::copy(gradient.begin(), gradient.end(), photo.mPixels);
    Kolvi::ImageLib::WriteJPEG((root / "jpeg" / "rgb.jpg").string(), &photo);
    // Grey takes one byte a pixel, 8 * 8 = 64; CMYK below takes four, hence 256.
    KolviFixtures::WriteGreyJPEG(
        (root / "jpeg" / "grey.jpg").string(), 8, 8, KolviFixtures::NoiseBytes(64, 9, 256));
    KolviFixtures::WriteCMYKJPEG(
        (root / "jpeg" / "cmyk.jpg").string(), 8, 8, KolviFixtures::NoiseBytes(256, 11, 256));
    // The lists go by position, so their lengths agree: four characters, four rectangles and four
    // widths. The rectangles lie side by side, from 0 to 10, 18, 22 and 26. The quote character
    // appears twice, once escaped and once inside double quotes.
    WriteBytes(root / "fontdesc" / "layers.txt",
        "# two layers\n"
        "SetDefaultPointSize 12; Define Chars ('A' 'b' '\\'' \"'\");\n"
        "CreateLayer Main; LayerSetImage Main 'sheet.png'; LayerSetAscent Main 20;\n"
        "LayerSetImageMap Main Chars ((0 0 10 20) (10 0 8 20) (18 0 4 10) (22 0 4 10));\n"
        "LayerSetCharWidths Main Chars (10 8 4 4); LayerSetCharOffsets Main ('A') ((1 -2));\n"
        "LayerSetKerningPairs Main ('Ab') (-2); LayerSetSpacing Main 1; LayerSetPointSize Main 16;\n"
        "CreateLayerFrom Shadow Main; LayerSetBaseOrder Shadow -1; LayerSetOffset Shadow (2, 2);\n"
        "LayerSetColorMult Shadow (0 0 0 0.5); LayerRequireTags Shadow ('shadow'); LayerPointRange Shadow 8 "
        "-1;\n"
        "CreateHorzSpanRectList Spans (0 20 0 12) (5 6 7); SetCharMap ('a') ('A'); LayerSetDrawMode Main "
        "1;\n");
    WriteBytes(
        root / "fontdesc" / "error.txt", "CreateLayer Main;\nLayerSetImageMap Main ('A') ((60 0 10 10));");
    // Blank width and ascent, then glyphs side by side on the 64 pixels of
    // the fuzzer's image: the last one runs off it.
    WriteBytes(root / "widths" / "letters.txt", "4 8\na 10\nB 20\n\xE9 7\n");
    // The glyphs start at 0, 30 and 60, so the third would end at 90, past the image's 64 pixels.
    // Those of letters.txt end at 10 + 20 + 7 = 37.
    WriteBytes(root / "widths" / "wide.txt", "3 12 x 30 y 30 z 30");

    const std::string manifest = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n"
                                 "  <!-- the game's images -->\n"
                                 "  <Resources id=\"Game\">\n"
                                 "    <SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
                                 "    <Image id=\"GUN\" path=\"gun.png\" alphaimage=\"gun_.png\" nopal a8r8g8b8 />\n"
                                 "    <Image path=\"!program\" id=\"SCREEN\"/>\n"
                                 "    <Image path=\"vorn\" rows=\"2\" cols=\"3\" anim=\"pingpong\" framedelay=\"4\" "
                                 "begindelay=\"10\" enddelay=\"5\" perframedelay=\"1,2,,3\" framemap=\"0,1\" "
                                 "alphagrid=\"grid.png\" alphacolor=\"ff00ff\" variant=\"x\" nobits3d ddsurface/>\n"
                                 "    <Sound id=\"POP\" path=\"sounds/pop\" volume=\"0.5\" pan=\"-200\"/>\n"
                                 "    <Font id=\"MAIN\" path=\"fonts/main.txt\" tags=\"bold, shadow\"/>\n"
                                 "    <Font id=\"COPY\" path=\"!ref:MAIN\"/>\n"
                                 "  </Resources>\n"
                                 "  <Resources id=\"Loading\"><Sound path=\"a&amp;b\" /></Resources>\n"
                                 "</ResourceManifest>\n";
    WriteBytes(root / "manifest" / "game.xml", manifest);
    WriteBytes(root / "xml" / "game.xml", manifest);
    // Loose forms on purpose: a value without quotes, an attribute without a value, spaces around
    // an equals sign, an entity with an unknown name, and an end tag that matches no open element.
    WriteBytes(root / "xml" / "forms.xml",
        "<?pi data?><a b=1 c d = \"x y\" e=\"p=q\">  two   words \"kept  \" &lt;&amp;&foo;&nbsp;</a>\r\n"
        "<x/><y /><z k=\"v\"/><!DOCTYPE t><!-- c --></b>");

    namespace Audio = Kolvi::AudioFiles;
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    // A further chunk stands between the format and the data, so the data can't be taken to follow
    // the format at once. Six bytes of 16-bit mono are three samples.
    WriteBytes(root / "sound" / "mono.wav",
        text(Audio::RiffWave({ Audio::FmtChunk(1, 1, 22050, 16), Audio::DepChunk("a.ogg", 0),
            Audio::DataChunk({ 1, 2, 3, 4, 5, 6 }) })));
    WriteBytes(root / "sound" / "stereo8.wav", text(Audio::WavFile({ 2, 8000, 8, { 0x80, 0x10, 0xF0, 0x7F } })));
    WriteBytes(root / "sound" / "mulaw.au", text(Audio::AuFile(Audio::AU_MULAW, 8000, 1, { 0xFF, 0x81, 0x01 }, 4)));
    // Linear 8-bit samples are signed in AU files, so 0x7F is the highest and 0x80 the lowest,
    // whereas the 8-bit WAV above has its middle at 0x80.
    WriteBytes(root / "sound" / "linear.au", text(Audio::AuFile(Audio::AU_LINEAR_8, 11025, 2, { 0, 0x7F, 0x80, 1 })));
    // The source of the MP3 seeds, which the fuzz script encodes.
    std::vector<uint8_t> tone(2 * 4000);
    // A square wave in 16-bit little-endian samples: i / 2 is the sample, and an odd i its high
    // byte. 25 samples of 0x2000 (8192) are followed by 25 of 0xE000 (-8192), and 22050 / 50 gives
    // 441 Hz.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<uint8_t>((i / 2) % 50 < 25 ? (i % 2 ? 0x20 : 0) : (i % 2 ? 0xE0 : 0));
    WriteBytes(root / "mp3" / "tone.wav", text(Audio::WavFile({ 1, 22050, 16, tone })));
    WriteBytes(root / "wavstream" / "stereo16.wav",
        text(Audio::WavFile(Kolvi::TestAudio::ToneAudio(440.0, 8000, 300, 2, 16, 12000))));
    WriteBytes(root / "wavstream" / "mono8.wav",
        text(Audio::WavFile(Kolvi::TestAudio::ToneAudio(440.0, 8000, 300, 1, 8, 12000))));
    WriteOggStreamSeeds(root / "oggstream");
    WriteModuleSeeds(root / "module");
    WriteSettingsSeeds(root / "settings");
    WriteHttpSeeds(root / "http");
    WriteInstanceSeeds(root / "instance");
    WriteCursorSeeds(root / "cursor");
    for (const std::string& name : Kolvi::Datagen::UrlFileNames())
        WriteBytes(root / "url" / name, Kolvi::Datagen::UrlFileText(name));
    // A key in lower case with spaces around it and no section above, then a second address under
    // a section the reader has no name for in common with it.
    WriteBytes(root / "url" / "plain.url", "  url = http://example.org/a?b#c \n[x]\nURL=https://second\n");
    WriteGameFileSeeds(root / "gamefiles");
    WriteDemoSeeds(root / "demo");
    WriteSavedGameSeeds(root / "savedgame");
    WriteMapFileSeeds(root / "mapfile");
    WriteCrashWindowSeeds(root / "crashwindow");
    return 0;
}
