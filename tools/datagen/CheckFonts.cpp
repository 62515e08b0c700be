/*
 * Tests that the game's texts can be drawn in their fonts and fit the room they have. TextPlaces
 * builds a list of places, with texts from the data file and sizes from the layout tables or fixed
 * numbers, and CheckFonts measures the texts in the loaded fonts. Texts that stand one under the
 * other are then drawn on a canvas and compared by their rows of ink, which widths and heights
 * alone cannot settle. Last, the fonts without a widths file are tested for the characters a
 * player's name may hold. The fonts are borrowed from the caller and must stay loaded during the
 * check.
 */
#include "tools/datagen/Check.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/EngineResource.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Fonts.h"
#include "tools/datagen/Texts.h"

#include <cstdio>
#include <utility>

namespace Kolvi::Datagen {

namespace {

// Chooses the measure in CheckFonts: LINE takes the font's string width, WRAPPED tests only the
// height that results from wrapping, and LETTERS adds up single character widths with their gaps.
enum class Fit {
    LINE, // one line within the width
    WRAPPED, // word-wrapped within the width and the height
    LETTERS, // one line of letters 4 pixels apart, within the width
};

// Where texts are drawn, in which font and how much room they have.
struct TextPlace {
    // Used only in the problem messages, to tell the reader which screen or key is meant.
    std::string mWhere;
    // These are alternatives for the same spot: each is measured on its own against the same room.
    std::vector<std::string> mTexts;
    std::string mFont;
    int mWidth;
    // Read for WRAPPED places only; the one-line fits leave it at 0.
    int mHeight = 0;
    // A further value, -2, stands for the height of FONT_STAT_TEXT less 4 and is resolved in
    // CheckFonts, because the fonts are not at hand while the list is built.
    int mLineSpacing = -1; // -1: the font's own
    Fit mFit = Fit::LINE;
};

// The widest forms of the numbers and names the screens show.
const char* const kLongName = "Maximilian"; // a profile name holds at most 10 characters
// The largest signed 32-bit value with its separators, so a score of that type needs no more
// digits.
const char* const kLongScore = "2,147,483,647";

// Collects the places while TextPlaces runs and looks up their texts and sizes. It keeps a
// reference to the text table, which must outlive it.
class Places {
public:
    explicit Places(const CEngineResource& texts)
        : mTexts(texts)
    {
    }

    // A key without a text gives an empty string, so callers need no null test. The glyph loop
    // then has no bytes to look at, and this class reports nothing itself.
    std::string Text(const char* key) const
    {
        const char* text = mTexts.GetText(key);
        return text != nullptr ? text : std::string();
    }

    // An unknown table or key gives 0. A text with a positive width is then reported as too wide
    // for its place, so a lost layout entry does not pass silently; the caption loop in TextPlaces
    // uses the same 0 to leave out keys a table does not have.
    int Width(const char* table, const char* key) const
    {
        const LayoutTable* t = FindTable(table);
        const CatalogueEntry* e = t != nullptr ? FindEntry(*t, key) : nullptr;
        return e != nullptr ? e->mRect.mWidth : 0;
    }
    int Height(const char* table, const char* key) const
    {
        const LayoutTable* t = FindTable(table);
        const CatalogueEntry* e = t != nullptr ? FindEntry(*t, key) : nullptr;
        return e != nullptr ? e->mRect.mHeight : 0;
    }
    // A button's width: one cel of its shared image.
    int Cel(const char* image) const
    {
        // The table must exist, since its pointer is used directly; an image without an entry
        // gives 0.
        const CatalogueEntry* e = FindEntry(*FindTable("game"), image);
        return e != nullptr ? e->CelWidth() : 0;
    }

    // Makes one place per key and puts the key into its name, so a message tells which text is too
    // long.
    void Keys(const std::string& where, std::initializer_list<const char*> keys, const char* font, int width)
    {
        for (const char* key : keys)
            mAll.push_back({ where + " " + key, { Text(key) }, font, width });
    }
    // Puts the texts into one place with a common name; the message tells them apart by quoting
    // the text.
    void Line(const std::string& where, std::vector<std::string> texts, const char* font, int width)
    {
        mAll.push_back({ where, std::move(texts), font, width });
    }
    void Wrapped(const std::string& where, std::vector<std::string> texts, const char* font, int width, int height,
        int spacing = -1)
    {
        // The values follow the order of TextPlace's fields, so a field added or moved there must
        // be followed in the helpers and in the two direct insertions in TextPlaces.
        mAll.push_back({ where, std::move(texts), font, width, height, spacing, Fit::WRAPPED });
    }

    std::vector<TextPlace> mAll;

private:
    const CEngineResource& mTexts;
};

// Lists the places screen by screen. Widths come from the layout tables where an entry gives the
// room, so a changed rectangle is tested without a change here; the plain numbers have no such
// source and must be kept in step with the drawing code by hand.
std::vector<TextPlace> TextPlaces(const CEngineResource& texts)
{
    Places p(texts);
    std::vector<std::string> levelNames, tipTexts;
    // Only the key is used: the text comes from the data file under test, not from the generator's
    // own list.
    for (const auto& [key, name] : LevelNames())
        levelNames.push_back(p.Text(key.c_str()));
    for (const TipItem& tip : Tips())
        tipTexts.push_back(p.Text(tip.mKey));
    const std::string stage = p.Text("stage");
    char line[64];
    // The second number has two digits to give the long form: if the stage text were \"Stage\",
    // this would be \"Stage 5-10\", and \"Stage 5 - 10\" below. Text beyond 63 bytes would be cut
    // by the buffer.
    std::snprintf(line, sizeof(line), "%s %d-%d", stage.c_str(), 5, 10);
    const std::string stageTitle = line; // game screen, map, banner
    std::snprintf(line, sizeof(line), "%s %d - %d", stage.c_str(), 5, 10);
    const std::string stageLine = line; // continue screen

    // Button labels: one cel of the button's image.
    const int small = p.Cel("btn_small"), medium = p.Cel("btn_medium"), big = p.Cel("btn_big_diff");
    p.Keys("button", { "options", "highscore", "help", "exit", "more_games", "subscribe", "tell_a_frend" },
        "FONT_GENERAL", medium);
    // A third of the entry's width counts as room, as for the menu button of the game screen
    // below; create_pl has its entry's full width.
    p.Keys("button", { "start" }, "FONT_GENERAL", p.Width("main", "start_adv") / 3);
    p.Keys("button", { "beginner", "advanced", "expert", "cont_sav", "start_new" }, "FONT_GENERAL", big);
    p.Keys("button", { "back", "ok", "credits", "resume", "help", "quit_game", "start", "menu", "continue", "clear",
               "done", "delete", "cancel", "yes", "no" },
        "FONT_GENERAL", small);
    p.Keys("button", { "create_pl" }, "FONT_GENERAL", p.Width("player", "create_pl"));
    p.Keys("game screen button", { "menu" }, "FONT_GENERAL", p.Width("game_st", "menu") / 3);
    p.Line("welcome line", { p.Text("welcome") + " " + kLongName }, "FONT_GENERAL", 500);
    p.Keys("pause", { "pause" }, "FONT_GENERAL", kScreenWidth);
    // The name gets 8 pixels less than the list is wide.
    p.Line("player list", { kLongName }, "FONT_GENERAL", p.Width("player", "pl_list") - 8);

    // Titles and captions in black.
    p.Keys("title", { "cont_tit" }, "FONT_GENERAL_BLACK", p.Width("contin", "cont_tit"));
    p.Keys("title", { "skill_tit" }, "FONT_GENERAL_BLACK", p.Width("skill", "skill_tit"));
    p.Keys("title", { "next_lev_tit" }, "FONT_GENERAL_BLACK", p.Width("nextlev", "next_lev_tit"));
    p.Keys("title", { "credit_tit" }, "FONT_GENERAL_BLACK", p.Width("credits", "credit_tit"));
    // The titles share one rectangle, so the longest of them decides whether it is wide enough.
    p.Keys("title", { "how_play", "adventure", "arcade", "actions" }, "FONT_GENERAL_BLACK", p.Width("help", "mode_tit"));
    p.Keys("title", { "adventure", "arcade", "actions" }, "FONT_GENERAL_BLACK", p.Width("score", "mode_tit"));
    p.Keys("caption", { "player_sel" }, "FONT_GENERAL_BLACK", p.Width("player", "player_sel"));
    for (const char* table : { "options", "gmenu" })
        for (const char* key : { "options", "game_m_tit", "disp_mode", "custom_cursor", "accelerator", "music", "sound" })
            if (p.Width(table, key) > 0)
                p.Keys(std::string("caption in ") + table, { key }, "FONT_GENERAL_BLACK", p.Width(table, key));
    p.Line("game screen stage", { stageTitle }, "FONT_GENERAL_BLACK", p.Width("game_st", "stage"));

    // Dialogs: 431 wide, the header in one line, the lines wrapped above the
    // buttons (or above the name field).
    p.Keys("dialog header", { "exit_from_game", "quit_tit", "clear_scores", "del_tit", "new_game", "map_tit_dlg",
               "create_pl_tit", "prof_tit_uniq", "loading" },
        "FONT_GENERAL_BLACK", 431 - 48);
    for (const char* key : { "exit_dlg", "quit_text", "clear_quest", "map_dlg_text" })
        p.Wrapped(std::string("dialog lines ") + key, { p.Text(key) }, "FONT_STAT_TEXT", 431 - 48, 80, 20);
    // These have 371 pixels to wrap in, 12 less than the 383 of the group above, so a text moved
    // between the groups may wrap differently.
    for (const char* key : { "new_game_start", "del_text_profile", "prof_uniq" })
        p.Wrapped(std::string("dialog lines ") + key, { p.Text(key) }, "FONT_STAT_TEXT", 431 - 60, 80, 20);
    p.Wrapped("dialog lines enter_name", { p.Text("enter_name") }, "FONT_STAT_TEXT", 431 - 48, 40, 20);
    p.Wrapped("dialog lines wait", { p.Text("wait") }, "FONT_GENERAL_BLACK", 431 - 48, 60, 20);
    p.Line("score dialog greeting", { p.Text("congra") + ", " + kLongName, p.Text("you_erned") }, "FONT_STAT_WHITE", 431);
    p.Line("score dialog score", { kLongScore, p.Text("excelent_result") }, "FONT_STAT_YELOW", 431);

    // The continue screen.
    p.Keys("continue", { "want_cont", "score_text" }, "FONT_STAT_YELOW", p.Width("contin", "want_cont"));
    p.Line("continue stage", { stageLine }, "FONT_STAT_WHITE", p.Width("contin", "stage_text"));
    p.Line("continue level name", levelNames, "FONT_STAT_YELOW", p.Width("contin", "name_text"));
    p.Line("continue difficulty",
        { p.Text("diff_text") + " " + p.Text("beginner"), p.Text("diff_text") + " " + p.Text("advanced"),
            p.Text("diff_text") + " " + p.Text("expert") },
        "FONT_STAT_WHITE", p.Width("contin", "diff_text"));
    p.Line("continue score", { kLongScore }, "FONT_STAT_SCORES_BIG", p.Width("contin", "score_numb"));

    // The map.
    p.Line("map title", { stageTitle }, "FONT_STAT_WHITE", p.Width("map", "map_tit"));
    p.Line("map level name", levelNames, "FONT_STAT_YELOW", p.Width("map", "map_tit"));

    // Help: lines 12 pixels apart.
    for (const char* key : { "help_txt_1", "help_txt_1_2", "help_txt_1_3" })
        p.Wrapped(std::string("help ") + key, { p.Text(key) }, "FONT_TUTORIAL", p.Width("help", "help_txt_1"),
            p.Height("help", "help_txt_1"), 12);
    // Each of these has its own rectangle, while the three texts above are tested one by one
    // against that of help_txt_1.
    for (const char* key : { "help_txt_2", "help_txt_3", "help_txt_4", "help_txt_5" })
        p.Wrapped(std::string("help ") + key, { p.Text(key) }, "FONT_TUTORIAL", p.Width("help", key),
            p.Height("help", key), 12);
    p.Wrapped("help dont_show", { p.Text("dont_show") }, "FONT_STAT_WHITE", p.Width("help", "dont_show"),
        p.Height("help", "dont_show"));

    // Credits.
    for (const char* key : { "devel_by", "music_by", "devel_on", "sound_by", "copyright" })
        p.Wrapped(std::string("credits ") + key, { p.Text(key) }, "FONT_STAT_TEXT", p.Width("credits", key),
            p.Height("credits", key));

    // Level statistics.
    p.Keys("statistics label", { "shots", "max_chain", "max_dropped", "combo", "coins", "lost_shot", "gems" },
        "FONT_STAT_TEXT", p.Width("nextlev", "shots"));
    p.Keys("statistics", { "overal_scores" }, "FONT_STAT_TEXT", p.Width("nextlev", "overal_scores"));
    p.Keys("statistics", { "lev_score" }, "FONT_STAT_WHITE", p.Width("nextlev", "lev_score"));
    // Tested here for width only; whether the total covers the label above it is left to
    // CheckStacked.
    p.Line("statistics total", { kLongScore }, "FONT_STAT_SCORES_BIG", p.Width("nextlev", "lev_score"));
    p.Line("statistics value", { "99999" }, "FONT_STAT_YELOW", 100);
    p.Line("statistics level name", levelNames, "FONT_STAT_YELOW", p.Width("nextlev", "stage_name"));
    p.Line("statistics record", { p.Text("new_record"), p.Text("old_record") + std::string(" ") + kLongScore },
        "FONT_STAT_YELOW", p.Width("nextlev", "new_record"));
    p.Keys("statistics", { "tip" }, "FONT_STAT_WHITE", p.Width("nextlev", "tip"));

    // High scores.
    p.Line("score place", { "10." }, "FONT_STAT_YELOW", p.Width("score", "numb"));
    p.Line("score", { kLongScore }, "FONT_STAT_YELOW", p.Width("score", "scores"));
    p.Line("score name", { kLongName, p.Text("names") }, "FONT_STAT_WHITE", p.Width("score", "names"));
    p.Line("score name", { kLongName }, "FONT_STAT_YELOW", p.Width("score", "names"));

    // The game screen: score, lives, coins, pop-ups, banner.
    p.Line("game score", { kLongScore }, "FONT_NUMBER_SMALL", p.Width("game_st", "scores"));
    p.Line("game lives", { "99" }, "FONT_NUMBER_SMALL", p.Width("game_st", "lives"));
    p.Line("game coins", { "19" }, "FONT_NUMBER_SMALL", p.Width("game_st", "gold"));
    p.Line("pop-up", { "10000", p.Text("combo_game") + " 10", p.Text("chain_game") + " x 10", p.Text("bonus_score") },
        "FONT_MINI_SCORE", 150);
    p.Line("banner title", { stageTitle, p.Text("try_again"), p.Text("game_over"), p.Text("level_up") }, "FONT_STAGE",
        kScreenWidth);
    std::vector<std::string> bannerTexts = levelNames;
    for (const char* key : { "last_life", "lost_live", "congra" })
        bannerTexts.push_back(p.Text(key));
    p.Line("banner text", bannerTexts, "FONT_STAGE_NAME", kScreenWidth);

    // The stage complete screen: letters 4 pixels apart.
    std::vector<std::string> lines;
    for (const char* key : { "congra", "stage_complete", "you_are_now", "the_winner", "prol0", "prol1", "prol2",
             "prol3", "prol4" })
        lines.push_back(p.Text(key));
    // Added directly because the helpers offer no LETTERS fit; the height and the spacing are not
    // read for it.
    p.mAll.push_back({ "stage complete line", lines, "FONT_STAGE", kScreenWidth, 0, -1, Fit::LETTERS });

    // Tips, wrapped with the statistics text's height less 4 between lines.
    p.mAll.push_back({ "tip text", tipTexts, "FONT_STAT_WHITE", p.Width("nextlev", "tips_rect"),
        p.Height("nextlev", "tips_rect"), -2, Fit::WRAPPED });
    return p.mAll;
}

// The first and the last row of ink of a text drawn with its baseline at
// y; (y, y - 1) for a text without ink.
std::pair<int, int> InkRows(Font& font, const std::string& text, int y)
{
    // Ink outside the canvas is not seen, so callers must choose a baseline that leaves room above
    // and below for the font.
    constexpr int kWidth = 800, kHeight = 200;
    MemoryImage canvas;
    canvas.Create(kWidth, kHeight);
    Graphics g(&canvas);
    font.DrawString(&g, 10, y, text, Color::White, g.mClipRect);
    const uint32_t* bits = canvas.GetBits();
    // A first row of -1 means that no ink has been found yet.
    int first = -1, last = -2;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            if ((bits[row * kWidth + x] >> 24) != 0) {
                if (first < 0)
                    first = row;
                last = row;
                // One inked pixel settles the row, so the scan goes on with the next row; last
                // keeps the lowest one found.
                break;
            }
    // The empty result ends before it begins: with the baseline at 60 it is (60, 59), so ink that
    // starts at row 60 below it does not count as an overlap.
    return first < 0 ? std::make_pair(y, y - 1) : std::make_pair(first, last);
}

// Two texts a screen draws one under the other: each into a rectangle as
// word-wrapped text (its first baseline at the top + ascent - ascent
// padding), at a height from the upper's top.
struct Stacked {
    std::string mWhere;
    std::string mUpperText, mUpperFont;
    std::string mLowerText, mLowerFont;
    int mLowerTop; // from the upper rectangle's top; -1: a quarter of the lower font's height
    int mBelow; // where the next thing begins, from the upper rectangle's top; 0: nothing
};

// Compares the rows really painted instead of the font heights, since the rectangles may overlap
// while the letters stay clear. The two texts are drawn on separate canvases with the same origin,
// so their row numbers can be compared directly.
void CheckStacked(const LoadedFonts& fonts, const Stacked& s, CheckReport& report)
{
    const auto upper = fonts.find(s.mUpperFont), lower = fonts.find(s.mLowerFont);
    if (upper == fonts.end() || lower == fonts.end() || upper->second == nullptr || lower->second == nullptr)
        return; // reported with the places
    Font& up = *upper->second;
    Font& down = *lower->second;
    // Leaves rows free for ink that rises above the rectangle; it is taken off again in the
    // messages.
    constexpr int kTop = 40; // the upper rectangle's top on the canvas
    // With a lower font 36 high and mLowerTop at -1, the lower rectangle begins at 40 + 36 / 4 =
    // 49.
    const int lowerTop = kTop + (s.mLowerTop >= 0 ? s.mLowerTop : down.GetHeight() / 4);
    // With an ascent of 30 and a padding of 4 the baseline is at 40 + 30 - 4 = 66.
    const auto a = InkRows(up, s.mUpperText, kTop + up.GetAscent() - up.GetAscentPadding());
    const auto b = InkRows(down, s.mLowerText, lowerTop + down.GetAscent() - down.GetAscentPadding());
    // The last row of the upper text must lie above the first of the lower one: 70 and 71 pass, 70
    // and 70 are reported.
    if (a.second >= b.first)
        report.Problem(s.mWhere + ": \"" + s.mLowerText + "\" in " + s.mLowerFont + " covers \"" + s.mUpperText
            + "\" in " + s.mUpperFont + " (rows " + std::to_string(b.first - kTop) + " and "
            + std::to_string(a.second - kTop) + " from the top)");
    // With mBelow at 60 the next thing begins at canvas row 100, so ink ending at 99 passes and
    // ink at 100 is reported as row 60. Zero or a negative distance turns this test off.
    if (s.mBelow > 0 && b.second >= kTop + s.mBelow)
        report.Problem(s.mWhere + ": \"" + s.mLowerText + "\" in " + s.mLowerFont + " reaches row "
            + std::to_string(b.second - kTop) + ", where the next thing begins at " + std::to_string(s.mBelow));
}

} // namespace

// Runs three passes over the same fonts: texts in their places, stacked texts, and the characters
// of names. A font missing from a place is reported in the first pass, and the later passes skip
// missing fonts quietly.
void CheckFonts(const LoadedFonts& fonts, CheckReport& report)
{
    CEngineResource texts(kDataFile);
    int checked = 0;
    for (const TextPlace& place : TextPlaces(texts)) {
        const auto found = fonts.find(place.mFont);
        if (found == fonts.end() || found->second == nullptr) {
            report.Problem(place.mWhere + ": the font " + place.mFont + " is not loaded");
            continue;
        }
        Font* font = found->second;
        int spacing = place.mLineSpacing;
        // A height of 20 gives a spacing of 16. Without that font the spacing falls back to the
        // drawing font's own.
        if (spacing == -2) { // the statistics text's height less 4
            const auto text = fonts.find("FONT_STAT_TEXT");
            spacing = text != fonts.end() && text->second != nullptr ? text->second->GetHeight() - 4 : -1;
        }
        for (const std::string& text : place.mTexts) {
            // Counts texts, not places, and so includes those that turn out to have problems.
            ++checked;
            for (char c : text)
                if (font->CharWidth(c) <= 0) {
                    // The cast keeps bytes above 127 positive: 0xE9 is shown as 233, not as -23
                    // where char is signed.
                    report.Problem(place.mWhere + ": " + place.mFont + " has no glyph for byte "
                        + std::to_string(static_cast<unsigned char>(c)) + " of \"" + text + "\"");
                    // One missing glyph per text is enough to report; the size is still measured
                    // afterwards.
                    break;
                }
            if (place.mFit == Fit::WRAPPED) {
                // Has no image to draw on and serves only to measure with the font set.
                Graphics g;
                g.SetFont(font);
                const int height = g.GetWrappedTextHeight(place.mWidth, text, spacing);
                if (height > place.mHeight)
                    report.Problem(place.mWhere + ": \"" + text + "\" needs " + std::to_string(height) + " of "
                        + std::to_string(place.mHeight) + " pixels in " + place.mFont);
                // The width is not tested for wrapped text, because it already went into the
                // wrapping.
                continue;
            }
            // For LETTERS the gap after the last letter counts too: three letters 10 wide give 3 *
            // (10 + 4) = 42. A width equal to the room passes.
            int width = place.mFit == Fit::LETTERS ? 0 : font->StringWidth(text);
            if (place.mFit == Fit::LETTERS)
                for (char c : text)
                    width += font->CharWidth(c) + 4;
            if (width > place.mWidth)
                report.Problem(place.mWhere + ": \"" + text + "\" is " + std::to_string(width) + " of "
                    + std::to_string(place.mWidth) + " pixels wide in " + place.mFont);
        }
    }
    report.Checked("texts in their places", checked);

    // Texts drawn one under the other stand clear of each other: on the
    // statistics screen the total a quarter of its line below the top of the
    // "Level score" label's own rectangle, above the first statistic; on the
    // continue screen the score under its caption, above the buttons.
    const LayoutTable* nextLevel = FindTable("nextlev");
    const LayoutTable* continueScreen = FindTable("contin");
    // Gives an entry's top on the screen, or 0 if it is unknown. The stacks need distances from
    // the upper text's top, so two results are subtracted: tops of 250 and 210 give 40.
    auto top = [](const LayoutTable* table, const char* key) {
        const CatalogueEntry* e = table != nullptr ? FindEntry(*table, key) : nullptr;
        return e != nullptr ? e->mRect.mY : 0;
    };
    // A missing text becomes an empty one, which has no ink and therefore covers nothing.
    const std::vector<Stacked> stacks = {
        { "statistics total", texts.GetText("lev_score") != nullptr ? texts.GetText("lev_score") : "",
            "FONT_STAT_WHITE", kLongScore, "FONT_STAT_SCORES_BIG", -1,
            top(nextLevel, "shots") - top(nextLevel, "lev_score") },
        { "continue score", texts.GetText("score_text") != nullptr ? texts.GetText("score_text") : "",
            "FONT_STAT_YELOW", kLongScore, "FONT_STAT_SCORES_BIG",
            top(continueScreen, "score_numb") - top(continueScreen, "score_text"),
            top(continueScreen, "cont_sav") - top(continueScreen, "score_text") },
    };
    for (const Stacked& stack : stacks)
        CheckStacked(fonts, stack, report);

    // Names are typed by players: every descriptor font draws every
    // character a name may hold, and the field refuses a character its font
    // gives no width.
    int fontsChecked = 0;
    for (const FontStyle& style : FontStyles()) {
        const auto found = fonts.find(style.mId);
        // Styles with a widths file are left out on purpose of this pass. A font that is not
        // loaded is not counted either, so the number in the summary is that of the fonts really
        // tested.
        if (style.mWidthsFile || found == fonts.end() || found->second == nullptr)
            continue;
        ++fontsChecked;
        // Gathers the codes of the missing characters, so a font gives one problem however many it
        // lacks.
        std::string missing;
        // Held as unsigned so that the code in the message is 0 to 255; CharWidth gets it back as
        // a char.
        for (unsigned char c : NameCharacters())
            if (found->second->CharWidth(static_cast<char>(c)) <= 0)
                missing.append(" ").append(std::to_string(c));
        if (!missing.empty())
            report.Problem(std::string(style.mId) + ": no glyph for the name characters" + missing);
    }
    report.Checked("fonts with every name character", fontsChecked);
}

} // namespace Kolvi::Datagen
