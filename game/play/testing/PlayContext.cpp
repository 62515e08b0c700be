/*
 * Plays the part of the application for a game run without a window: requests for sound, music,
 * screens and dialogs become lines of text in one log, in the order they come, so two runs can be
 * compared by their logs. The constructor makes the texts, images and layers and hangs them into
 * the base class's plain pointers; the destructor takes these out again, because this class owns
 * what they point at. Painting is a separate step, needed only when frames are drawn. The profile
 * is not held here but lives in the global list.
 */
#include "game/play/testing/PlayContext.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

    // Pairs of key and text, copied into the text table by the constructor. "level_name" is the
    // name key that MakeFixtureLevel writes into its levels.
    const char* const kTexts[][2] = {
        { "stage", "Stage" },
        { "pause", "Pause" },
        { "combo_game", "Combo" },
        { "chain_game", "Chain" },
        { "bonus_score", "Bonus" },
        { "try_again", "Try again" },
        { "last_life", "Last life" },
        { "lost_live", "Life lost" },
        { "game_over", "Game over" },
        { "level_up", "Level up" },
        { "congra", "Well done" },
        { "you_erned", "You earned" },
        { "excelent_result", "Excellent" },
        { "level_name", "The first level" },
    };

    std::string Number(double v)
    {
        // Nine significant digits are enough to tell any two floats apart, and %g drops trailing
        // zeros, so 0.5 is logged as "0.5".
        char text[32];
        std::snprintf(text, sizeof(text), "%.9g", v);
        return text;
    }

} // namespace

PlayContext::PlayContext()
{
    mTexts = std::make_unique<CEngineResource>("");
    for (const auto& pair : kTexts) {
        TextEntry entry;
        std::strncpy(entry.mKey, pair[0], sizeof(entry.mKey) - 1);
        std::strncpy(entry.mText, pair[1], sizeof(entry.mText) - 1);
        mTexts->mTexts.push_back(entry);
    }
    // The base class gets a plain pointer; mTexts keeps the ownership.
    mEngineResource = mTexts.get();
    // The builder sets this context's mSharedLayout to its own layout, which the destructor must
    // undo.
    mImages = std::make_unique<LayoutBuilder>(this);
    mImages->AddPlayImages();
    for (MemoryImage* layer : { &mLayer1, &mLayer2 }) {
        layer->mWidth = 800;
        layer->mHeight = 600;
    }
    mTrackLayer1 = &mLayer1;
    mTrackLayer2 = &mLayer2;
    mDeadline.mWidth = 40;
    mDeadline.mHeight = 20;
    for (int kind = 0; kind < 18; ++kind) {
        // Kinds 1 and 9 come out 24 x 30, kinds 5 and 13 come out 30 x 24, the others 24 x 24.
        const bool vertical = kind == 1 || kind == 9;
        const bool horizontal = kind == 5 || kind == 13;
        mTrackPieces[kind].mWidth = horizontal ? 30 : 24;
        mTrackPieces[kind].mHeight = vertical ? 30 : 24;
    }
}

Image* PlayContext::GetTrackPieceImage(int kind)
{
    return kind >= 0 && kind < 18 ? &mTrackPieces[kind] : nullptr;
}

PlayContext::~PlayContext()
{
    // Members of this class are destroyed before the base class's destructor runs. Clearing the
    // inherited pointers here, over every stage slot, means the base finds none that lead to
    // images, texts or a layout already gone.
    for (int stage = 0; stage < kStageSlots; ++stage) {
        for (auto& row : mTubeImages[stage]) {
            for (Image*& part : row)
                part = nullptr;
        }
        for (Image*& connector : mConnectorImages[stage])
            connector = nullptr;
        mWarningImages[stage] = mDeadlineConnectorImages[stage] = nullptr;
    }
    mSharedLayout = nullptr;
    mEngineResource = nullptr;
    mTrackLayer1 = mTrackLayer2 = nullptr;
}

void PlayContext::PlaySoundEffect(int id)
{
    mLog.push_back("sound " + std::to_string(id));
}

void PlayContext::StopMusic(int songId)
{
    mLog.push_back("music stop " + std::to_string(songId));
}

void PlayContext::FadeInMusic(int songId, int offset, double speed, bool loop)
{
    // Song 3 from offset 0 at speed 0.5, looping, is logged as "music fade in 3 0 0.5 loop".
    mLog.push_back("music fade in " + std::to_string(songId) + " " + std::to_string(offset) + " " + Number(speed)
        + (loop ? " loop" : " once"));
}

void PlayContext::ChangeScreen(int slide, ScreenId screen, ScreenId next, int extra)
{
    mLog.push_back("screen " + std::to_string(slide) + " " + std::to_string(screen) + " " + std::to_string(next)
        + " " + std::to_string(extra));
}

void PlayContext::StartLandscapePan(int pages, int slide)
{
    mLog.push_back("pan " + std::to_string(pages) + " " + std::to_string(slide));
}

void PlayContext::OpenAddScoreDialog(
    const AddScoreDialogTexts& texts, int row, int x, int y, int width, int height, DialogId id)
{
    // The row is logged after position and size, not in parameter order, and each text stands in
    // quotes so that an empty one still shows.
    mLog.push_back("dialog " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " "
        + std::to_string(width) + "x" + std::to_string(height) + " row " + std::to_string(row) + " \""
        + texts.mGreeting + "\" \"" + texts.mCaption + "\" \"" + texts.mScore + "\" \"" + texts.mVerdict + "\"");
}

namespace {

    // A pattern of its own per image: a disc of the image's colour on a
    // half-transparent square, so that blends and positions both show.
    void Paint(MemoryImage& image, uint32_t seed)
    {
        if (image.mWidth <= 0 || image.mHeight <= 0)
            return;
        uint32_t* bits = image.GetBits();
        // The large odd multiplier spreads neighbouring seeds over the 32 bits, and the alpha byte
        // is then forced to full. Seed 1 gives 0xff3779b1.
        const uint32_t colour = (seed * 2654435761u) | 0xff000000u;
        const int cw = image.GetCelWidth();
        const int ch = image.GetCelHeight();
        for (int y = 0; y < image.mHeight; ++y) {
            for (int x = 0; x < image.mWidth; ++x) {
                // Positions are taken within the cel, so every cel gets its own disc, and doubled
                // so that the centre needs no halves: in a 36 wide cel, x = 0 gives -36 and x = 18
                // gives 0. Against cw * ch = 1296 this makes a disc of radius 18.
                const int dx = 2 * (cw > 0 ? x % cw : x) - cw;
                const int dy = 2 * (ch > 0 ? y % ch : y) - ch;
                const bool inside = dx * dx + dy * dy < cw * ch;
                // Outside the disc the alpha is 0x60 and the top bit of each colour channel is
                // flipped, so the square contrasts with the disc: seed 1 gives 0x60b7f931.
                bits[y * image.mWidth + x] = inside ? colour : (0x60000000u | (colour & 0x00ffffffu)) ^ 0x00808080u;
            }
        }
        image.BitsChanged();
    }

} // namespace

void PlayContext::AddDrawingArt()
{
    // Must come before the painting loop below, which goes over the whole layout, play images
    // included.
    mImages->AddDrawingImages();
    const auto make = [this](int width, int height) {
        auto image = std::make_unique<MemoryImage>();
        image->mWidth = width;
        image->mHeight = height;
        // The vector holds owning pointers, so the plain pointer returned stays good when the
        // vector grows.
        mStageArt.push_back(std::move(image));
        return mStageArt.back().get();
    };
    // Only the slot of the stage set at this moment is filled; mStage must have its value before
    // the call.
    const int stage = mStage;
    for (int row = 0; row < kTubeRows; ++row) {
        // Row 0 is 44 x 30, row 1 is 30 x 46 and further rows are 30 x 30.
        for (int part = 0; part < kTubeParts; ++part)
            mTubeImages[stage][row][part] = make(row == 0 ? 44 : 30, row == 1 ? 46 : 30);
    }
    for (int kind = 0; kind < kConnectorKinds; ++kind)
        mConnectorImages[stage][kind] = make(20, 20);
    mWarningImages[stage] = make(24, 24);
    mDeadlineConnectorImages[stage] = make(16, 28);
    uint32_t seed = 1;
    for (int i = 0; i < mImages->mLayout.mCount; ++i) {
        // Empty slots are passed over and use up no seed.
        if (MemoryImage* image = mImages->mLayout.mImages[static_cast<size_t>(i)])
            Paint(*image, seed++);
    }
    for (auto& image : mStageArt)
        Paint(*image, seed++);
    Paint(mDeadline, seed++);
    for (MemoryImage& piece : mTrackPieces)
        Paint(piece, seed++);
}

PlayerProfile& PlayContext::Profile()
{
    // An existing current profile is returned as it is. Otherwise the list is emptied, which ends
    // the old iterator, so the current one is set only after the new profile is in.
    if (!HasCurrentProfile()) {
        gProfiles.clear();
        gProfiles.emplace_back();
        gCurrentProfile = gProfiles.begin();
        std::strncpy(gCurrentProfile->mName, "Tester", sizeof(gCurrentProfile->mName) - 1);
    }
    return *gCurrentProfile;
}

void NumberGameSounds()
{
    int32_t* sounds[] = { &SOUND_BACK_TR, &SOUND_BLACK_KAPUT, &SOUND_BOMB, &SOUND_BOMB_TR, &SOUND_BRULIK,
        &SOUND_BUTTON, &SOUND_CBOMB_TR, &SOUND_CICI, &SOUND_CLOSE_MUND, &SOUND_DBOMB, &SOUND_DBOMB_TR,
        &SOUND_DEFEAT, &SOUND_FENIX, &SOUND_FENIX_TR, &SOUND_FULL_BAR, &SOUND_GUIDE_TR, &SOUND_GUN_MOVE,
        &SOUND_INTER_0, &SOUND_INTER_1, &SOUND_INTER_2, &SOUND_NINJA, &SOUND_NINJA_TR, &SOUND_NON_SL,
        &SOUND_OPEN_MUND, &SOUND_OUT_SCREEN, &SOUND_PAUSE_TR, &SOUND_RAINBOW, &SOUND_RAINBOW_TR,
        &SOUND_RECOLOR_FENIX, &SOUND_RECOLOR_FENIX_TR, &SOUND_ROCKETB_TR, &SOUND_ROCKET_TR, &SOUND_SHOT,
        &SOUND_SL0_0, &SOUND_SL0_1, &SOUND_SL0_2, &SOUND_SL1, &SOUND_SL2, &SOUND_SL3, &SOUND_SL4, &SOUND_SLIDE,
        &SOUND_SLOW_TR, &SOUND_START, &SOUND_STOLB_0, &SOUND_STOLB_1, &SOUND_STOLB_2, &SOUND_SWAP,
        &SOUND_TRIPLE_ROCK_TR, &SOUND_UP_TR, &SOUND_WARNING, &SOUND_WIN, &SOUND_START_GAME };
    // Numbers follow the list above: SOUND_BACK_TR is 1, SOUND_BLACK_KAPUT is 2. An entry put in
    // the middle shifts all later numbers, and with them the "sound n" lines of logs already kept.
    int32_t id = 1;
    for (int32_t* sound : sounds)
        *sound = id++;
}

} // namespace Kolvi
