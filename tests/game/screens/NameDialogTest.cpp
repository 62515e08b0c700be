/*
 * Drives the name dialog from typed characters to a stored profile, and the message shown when a
 * name is taken. Characters go through the widget manager to the focused field, either directly or
 * as SDL events translated into window messages and pumped through the window procedure. Return or
 * a button release then submits the name, and the tests read the result from the global profile
 * list, the current-profile iterator and the calls and sounds the test app records. The fixture
 * resets the profile list to a single "Bob" first, since those globals outlive a test. Whether the
 * player screen is up when the dialog opens decides if it gets one button or two.
 */
#include "support/game/DialogTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/HighScores.h"
#include "framework/widgets/ControlFonts.h"
#include "platform/Win32Codes.h"
#include "platform/sdl/windows/SdlTranslate.h"

#include <gtest/gtest.h>

#include <cstring>

// Naming a new profile and the message that the name is taken.

namespace {

using namespace Kolvi;
using namespace KolviTest;

using Calls = std::vector<std::string>;

std::string NameTextOfKey(DialogTestApp& app, const char* key)
{
    // A missing key gives an empty string, because building a std::string from a null pointer is
    // undefined.
    const char* text = app.mEngineResource->GetText(key);
    return text != nullptr ? text : "";
}

struct NameFixture : DialogFixture {
    NameFixture()
    {
        // Clearing the list invalidates gCurrentProfile, so the iterator is set again once Bob is
        // in, and the header count is brought in line with the list.
        gProfiles.clear();
        gProfiles.push_back(MakeProfile("Bob", 1));
        gCurrentProfile = gProfiles.begin();
        gProfileHeader.mCount = 1;
    }
    // A name dialog opened as the main menu or the player list opens it.
    CDialogName* Open()
    {
        auto* dialog = new CDialogName("head", "lines", &App());
        AddCentredDialog(App(), dialog, DIALOG_NAME);
        // Forgets what opening the dialog, or showing a screen before it, recorded, so tests see
        // only what their own input caused.
        App().mCalls.clear();
        App().mEffects.clear();
        return dialog;
    }
    void Type(const std::string& text)
    {
        // Characters go to whichever widget has the focus, not straight to the field, so this also
        // shows when the field is not taking input.
        for (char c : text)
            App().mWidgetManager->KeyChar(c);
    }
    void Return() { App().mWidgetManager->KeyDown(static_cast<int>(VK_RETURN)); }
    TestRow mPlayer;
    // Call this before Open to get the done and cancel pair; shown after Open, it leaves the
    // dialog with its single button.
    void ShowPlayerScreen()
    {
        InstallTestRow(App(), SCREEN_PLAYER, mPlayer);
        App().ShowScreen(SCREEN_PLAYER, 1, -1);
    }
};

TEST(NameDialog, TheFieldTakesNameCharactersUpToTen)
{
    NameFixture f;
    struct Case {
        std::string mTyped;
        std::string mKept;
    };
    // Refused characters are skipped and do not end the input: "a.b" gives "ab". The fourth case
    // types 12 allowed characters and keeps the first ten, so it ends at "<".
    std::vector<Case> cases = {
        { "a.b", "ab" },
        { "x & y", "x  y" },
        { " '\"", " '\"" },
        { "Zz09_!?,;<=>", "Zz09_!?,;<" },
        { "abcdefghijk", "abcdefghij" },
    };
    for (char refused : std::string("#$%&()*+-./:@\\^"))
        cases.push_back({ std::string(1, refused), "" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mTyped);
        // Each round opens another dialog under the same id without closing the last one, so the
        // new field must start empty and take the focus.
        CDialogName* dialog = f.Open();
        ASSERT_NE(dialog->mEdit, nullptr);
        EXPECT_EQ(f.App().mWidgetManager->mFocusWidget, dialog->mEdit);
        f.Type(c.mTyped);
        EXPECT_EQ(dialog->mEdit->mString, c.mKept);
    }
}

TEST(NameDialog, TheFilterRefusesFifteenCharactersAndTakesEveryOtherByte)
{
    NameFixture f;
    CDialogName* dialog = f.Open();
    const std::string refused = "#$%&()*+-./:@\\^";
    ASSERT_EQ(refused.size(), 15u);
    // Byte 0 is left out. Of the other 255 values 15 are refused, so 240 must pass, including
    // those above 127 that may be negative as a char.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        SCOPED_TRACE(byte);
        EXPECT_EQ(dialog->AcceptsChar(2, c), refused.find(c) == std::string::npos);
    }
    EXPECT_TRUE(dialog->AcceptsKey(2, 'A'));
    // The filter works on single characters only: "#" passes as a whole text although '#' is
    // refused as a character.
    EXPECT_TRUE(dialog->AcceptsText(2, "#"));
}

// Text typed on the keyboard: SDL's UTF-8 text events become the window's
// character messages, which reach the field as Windows-1252 bytes (here
// through a system font, which has a glyph for every byte).
TEST(NameDialog, TypedTextReachesTheFieldAsSingleBytes)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    CDialogName* dialog = f.Open();
    std::unique_ptr<Font> font(MakeControlFont(12, 0));
    ASSERT_GT(font->StringWidth("\xE9"), 0);
    dialog->mEdit->SetFont(font.get());

    SdlTranslateState state;
    // The translator is given the same window id that the events carry, so they count as meant for
    // the main window.
    state.mMainWindow = app.mHWnd->Id();
    std::vector<Message> messages;
    for (const char* typed : { "\xC3\xA9", "a", "\xE2\x82\xAC." }) {
        SDL_Event event {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = app.mHWnd->Id();
        // The event was zeroed and one byte is held back, so the text stays terminated even if it
        // fills the buffer.
        std::strncpy(event.text.text, typed, sizeof(event.text.text) - 1);
        ASSERT_TRUE(TranslateSdlEvent(event, state, messages));
    }
    FakeWindowSystem& windows = f.Platform().GetFakeWindows();
    for (const Message& message : messages)
        windows.Script(message);
    // What the main loop's pump does with them.
    Message message;
    while (windows.PeekMessage(message))
        app.MainWindowProc(message);
    app.ProcessQueuedMessages(false);
    // Seven UTF-8 bytes become three: é is E9, the euro sign is 80 in Windows-1252, and the dot is
    // dropped by the field's filter. The literal is split after \xE9 because the "a" would
    // otherwise be read as another hex digit.
    EXPECT_EQ(dialog->mEdit->mString, "\xE9" "a\x80");
}

// SDL events delivered as the program's pump delivers them: translated into
// window messages, queued by the window procedure, handled by the loop.
void DeliverSdlEvents(GameAppFixture& f, const std::vector<SDL_Event>& events)
{
    TestGameApp& app = *f.mApp;
    SdlTranslateState state;
    state.mMainWindow = app.mHWnd->Id();
    std::vector<Message> messages;
    // All events share one message list, which keeps their order: letters sent before Return are
    // in the field when Return submits it.
    for (const SDL_Event& event : events)
        TranslateSdlEvent(event, state, messages);
    FakeWindowSystem& windows = f.Platform().GetFakeWindows();
    for (const Message& message : messages)
        windows.Script(message);
    Message message;
    while (windows.PeekMessage(message))
        app.MainWindowProc(message);
    app.ProcessQueuedMessages(false);
}

SDL_Event TextEvent(const GameAppFixture& f, const char* utf8)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = f.mApp->mHWnd->Id();
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event KeyEvent(const GameAppFixture& f, bool down, SDL_Keycode key, SDL_Scancode scancode)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = f.mApp->mHWnd->Id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    return event;
}

// A first start: the main menu asks for a name, and the player types "Zoë"
// on the keyboard. SDL hands the letters over as UTF-8; they reach the
// field as Windows-1252 bytes, the generated font draws the "ë", and the
// player is created under the 3-byte name "Zo\xEB", which comes back whole
// from the profile file and the high-score table and is drawn with its
// accent.
TEST(NameDialog, AZoeTypedOnTheKeyboardIsCreatedAndKeepsHerName)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    f.Load();
    app.HideCompanyLogo();
    ASSERT_TRUE(gProfiles.empty());
    ASSERT_TRUE(app.ShowScreen(SCREEN_MAIN_MENU, SLIDE_LEFT, -1));
    CDialogName* dialog = nullptr;
    // The menu opens the dialog by itself some ticks after it is shown. The limit of 300 turns a
    // dialog that never comes into a failed assertion instead of an endless loop.
    for (int tick = 0; tick < 300 && dialog == nullptr; ++tick) {
        f.Tick();
        dialog = dynamic_cast<CDialogName*>(app.GetDialog(DIALOG_NAME));
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->mEdit, nullptr);

    DeliverSdlEvents(f,
        { TextEvent(f, "Z"), TextEvent(f, "o"), TextEvent(f, "\xC3\xAB"),
            KeyEvent(f, true, SDLK_RETURN, SDL_SCANCODE_RETURN), KeyEvent(f, false, SDLK_RETURN, SDL_SCANCODE_RETURN) });
    // The streamed text is evaluated only when the assertion fails, that is, while a name dialog
    // is still open, so the field is not read after a normal close.
    ASSERT_EQ(app.GetDialog(DIALOG_NAME), nullptr) << "the field holds \"" << dialog->mEdit->mString << "\"";
    ASSERT_EQ(gProfiles.size(), 1u);
    ASSERT_TRUE(HasCurrentProfile());
    EXPECT_STREQ(gCurrentProfile->mName, "Zo\xEB");

    // Drawn by the font the menus use: the "ë" has a glyph of its own.
    ASSERT_NE(FONT_GENERAL, nullptr);
    // A character without a width would leave both strings equally wide.
    EXPECT_GT(FONT_GENERAL->StringWidth("Zo\xEB"), FONT_GENERAL->StringWidth("Zo"));
    MemoryImage canvas;
    canvas.Create(40, 40);
    Graphics g(&canvas);
    FONT_GENERAL->DrawString(&g, 10, 30, "\xEB", Color::White, g.mClipRect);
    // Counts pixels whose top byte is above 128. More than 10 of them show that something was
    // drawn, without fixing the exact shape of the glyph.
    int ink = 0;
    for (int i = 0; i < 40 * 40; ++i)
        ink += (canvas.GetBits()[i] >> 24) > 128 ? 1 : 0;
    EXPECT_GT(ink, 10);

    // The high-score table and the profile file keep the bytes.
    gCurrentProfile->mScore[MODE_ADVENTURE] = 1234;
    // The returned place counts from 1, so first place is entry 0 of the table read below.
    EXPECT_EQ(AddHighScore(MODE_ADVENTURE), 1);
    f.Finish();
    // Emptied so that the name checked next can only come from LoadHighScores.
    gHighScores.clear();
    ASSERT_TRUE(LoadHighScores());
    ASSERT_FALSE(gHighScores[MODE_ADVENTURE].empty());
    EXPECT_STREQ(gHighScores[MODE_ADVENTURE][0].mName, "Zo\xEB");
    // Emptied for the same reason. This invalidates gCurrentProfile, which is not used again in
    // this test.
    gProfiles.clear();
    ASSERT_TRUE(LoadProfiles());
    ASSERT_EQ(gProfiles.size(), 1u);
    EXPECT_STREQ(gProfiles.front().mName, "Zo\xEB");
}

TEST(NameDialog, TheFieldStandsOnTheSharedNameField)
{
    NameFixture f;
    LayoutRect field;
    // A negative result would mean the layout has no such rectangle. Reading it here keeps the
    // test independent of the layout's own numbers.
    ASSERT_GE(f.App().mSharedLayout->GetRect(field, "name_field"), 0);
    CDialogName* dialog = f.Open();
    // 184 and 175 are the dialog's corner: a box of 431 by 249 centred in 800 by 600 starts at 369
    // / 2 and 351 / 2, rounded down. The field is 10 further right than the layout says.
    EXPECT_EQ(dialog->mEdit->GetRect(), Rect(184 + field.mX + 10, 175 + field.mY, field.mWidth, field.mHeight));
    EXPECT_EQ(dialog->mEdit->mId, 2);
    EXPECT_EQ(dialog->mEdit->mMaxChars, 10);
    // With the dialog at the origin the 184 and 175 drop out and only the 10 remains, so the field
    // must follow every resize.
    dialog->Resize(0, 0, 431, 249);
    EXPECT_EQ(dialog->mEdit->GetRect(), Rect(field.mX + 10, field.mY, field.mWidth, field.mHeight));
}

TEST(NameDialog, AnEmptyNameIsRefusedSilently)
{
    NameFixture f;
    CDialogName* dialog = f.Open();
    // Both ways of submitting are tried, the button and the Return key, and neither may close the
    // dialog or add a profile.
    dialog->ButtonReleased(0);
    f.Return();
    EXPECT_EQ(f.App().GetDialog(DIALOG_NAME), dialog);
    EXPECT_EQ(gProfiles.size(), 1u);
    EXPECT_TRUE(f.App().mCalls.empty());
}

TEST(NameDialog, ATakenNameOpensTheMessageAndKeepsTheText)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    CDialogName* dialog = f.Open();
    f.Type("Bob");
    dialog->ButtonReleased(0);
    auto* message = dynamic_cast<CDialogUniqName*>(app.GetDialog(DIALOG_MESSAGE));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->mDialogHeader, NameTextOfKey(app, "prof_tit_uniq"));
    EXPECT_EQ(message->mDialogLines, NameTextOfKey(app, "prof_uniq"));
    EXPECT_EQ(message->GetRect(), Rect(184, 175, 431, 249));
    EXPECT_EQ(message->mButtonCount, 1);
    ButtonWidget* ok = message->mButtons[0].mWidget;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->mX, 184 + 130);
    EXPECT_EQ(ok->mY, 175 + 155);
    EXPECT_EQ(ok->mLabel, NameTextOfKey(app, "ok"));
    EXPECT_EQ(message->mButtons[1].mWidget, nullptr);
    EXPECT_EQ(app.GetDialog(DIALOG_NAME), dialog);
    EXPECT_EQ(dialog->mEdit->mString, "Bob");
    EXPECT_EQ(gProfiles.size(), 1u);

    // The name dialog takes no input under the message...
    f.Type("x");
    f.Return();
    EXPECT_EQ(dialog->mEdit->mString, "Bob");
    f.Tick();
    ButtonWidget* done = dialog->mButtons[0].mWidget;
    f.Click(done->mX + 5, done->mY + 5);
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), message);

    // ...and takes it again after "ok", the text kept.
    f.Click(ok->mX + 5, ok->mY + 5);
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), nullptr);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, dialog->mEdit);
    // Three backspaces remove "Bob" again; this works only if the focus returned to the field.
    for (int i = 0; i < 3; ++i)
        app.mWidgetManager->KeyDown(static_cast<int>(VK_BACK));
    // Names are compared with case: "bob" is free although "Bob" exists, so this time the dialog
    // closes and a second profile is added.
    f.Type("bob");
    EXPECT_EQ(dialog->mEdit->mString, "bob");
    f.Return();
    EXPECT_EQ(app.GetDialog(DIALOG_NAME), nullptr);
    ASSERT_EQ(gProfiles.size(), 2u);
    EXPECT_STREQ(gCurrentProfile->mName, "bob");
}

TEST(NameDialog, ANewProfileIsCurrentWithTheOptionsAndVolumesInForce)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    // Set before the name is submitted, because the new profile copies the settings in force. 0.25
    // and 0.375 are exact in binary, so storing them as float loses nothing.
    gOptionFullscreen = 1;
    app.SetMusicVolume(0.25);
    app.SetSfxVolume(0.375);
    CDialogName* dialog = f.Open();
    f.Type("Ann");
    dialog->ButtonReleased(0);
    EXPECT_EQ(app.GetDialog(DIALOG_NAME), nullptr);
    ASSERT_EQ(gProfiles.size(), 2u);
    ASSERT_TRUE(HasCurrentProfile());
    // Taken only after the release, when the current profile has moved from Bob to the new entry.
    const PlayerProfile& p = *gCurrentProfile;
    EXPECT_STREQ(p.mName, "Ann");
    EXPECT_EQ(p.mFullscreen, 1);
    EXPECT_FLOAT_EQ(p.mMusicVolume, 0.25f);
    EXPECT_FLOAT_EQ(p.mSoundVolume, 0.375f);
    EXPECT_EQ(app.mCalls, Calls({ "RefreshPlayerList", "RefreshWelcome" }));
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_BUTTON }));
}

TEST(NameDialog, OpenedFromThePlayerListItHasDoneAndCancel)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    f.ShowPlayerScreen();
    CDialogName* dialog = f.Open();
    ButtonWidget* done = dialog->mButtons[0].mWidget;
    ButtonWidget* cancel = dialog->mButtons[1].mWidget;
    ASSERT_NE(done, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(done->mLabel, NameTextOfKey(app, "done"));
    EXPECT_EQ(cancel->mLabel, NameTextOfKey(app, "cancel"));
    EXPECT_EQ(done->mX, 184 + 40);
    EXPECT_EQ(cancel->mX, 184 + 220);
    EXPECT_TRUE(app.mWidgetManager->HasWidget(cancel));
    // A valid name is typed first, so the unchanged profile count shows that cancel discards it
    // and not that there was nothing to add.
    f.Type("Cid");
    f.Tick();
    f.Click(cancel->mX + 5, cancel->mY + 5);
    EXPECT_EQ(app.GetDialog(DIALOG_NAME), nullptr);
    EXPECT_EQ(gProfiles.size(), 1u);
    EXPECT_TRUE(app.mCalls.empty());
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_BUTTON }));
}

TEST(NameDialog, OpenedElsewhereItHasOneCentredOk)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    CDialogName* dialog = f.Open();
    ButtonWidget* ok = dialog->mButtons[0].mWidget;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->mLabel, NameTextOfKey(app, "ok"));
    EXPECT_EQ(ok->mX, 184 + 116);
    EXPECT_EQ(ok->mY, 175 + 155);
    EXPECT_EQ(dialog->mButtons[1].mWidget, nullptr);
    f.Type("Dee");
    f.Return();
    EXPECT_EQ(app.GetDialog(DIALOG_NAME), nullptr);
    EXPECT_STREQ(gCurrentProfile->mName, "Dee");
}

TEST(NameDialog, DetachRemovesExactlyTheButtonsAttachAdded)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    WidgetManager& manager = *app.mWidgetManager;
    // Player screen made while the dialog is open: nothing extra to remove.
    CDialogName* single = f.Open();
    // The dialog was opened without this screen and has no cancel button, so closing it must not
    // count on one just because the screen now exists.
    f.ShowPlayerScreen();
    // The pointers are noted while the dialog is open; afterwards HasWidget only has to look for
    // their addresses.
    ButtonWidget* ok = single->mButtons[0].mWidget;
    EditWidget* edit = single->mEdit;
    app.CloseDialog(DIALOG_NAME);
    EXPECT_FALSE(manager.HasWidget(ok));
    EXPECT_FALSE(manager.HasWidget(edit));
    f.Tick();

    // Player screen dropped while the dialog is open: cancel still goes.
    CDialogName* pair = f.Open();
    ButtonWidget* cancel = pair->mButtons[1].mWidget;
    ASSERT_TRUE(manager.HasWidget(cancel));
    // If the detach asked again whether the player screen exists, it would now leave the cancel
    // button behind in the manager.
    app.DropScreen(SCREEN_PLAYER);
    app.CloseDialog(DIALOG_NAME);
    EXPECT_FALSE(manager.HasWidget(cancel));
    EXPECT_FALSE(manager.HasWidget(pair->mButtons[0].mWidget));
}

TEST(NameDialog, ASecondMessageReplacesTheFirst)
{
    NameFixture f;
    DialogTestApp& app = f.App();
    auto* first = new CDialogUniqName("a", "b", &app);
    AddCentredDialog(app, first, DIALOG_MESSAGE);
    // Noted before the second message takes over the id, to check that the first one's button
    // leaves along with it.
    ButtonWidget* firstOk = first->mButtons[0].mWidget;
    auto* second = new CDialogUniqName("c", "d", &app);
    AddCentredDialog(app, second, DIALOG_MESSAGE);
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), second);
    EXPECT_FALSE(app.mWidgetManager->HasWidget(first));
    EXPECT_FALSE(app.mWidgetManager->HasWidget(firstOk));
    f.Tick();
    // The message has one button, with id 0. Any other id, such as 1 here, must leave it open.
    second->ButtonReleased(1);
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), second);
    second->ButtonReleased(0);
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), nullptr);
}

} // namespace
