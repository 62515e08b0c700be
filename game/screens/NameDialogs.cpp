/*
 * Asks for a new profile's name, creates the profile and gives it the settings in force, or
 * reports that the name is taken. Characters are filtered as they are typed, Enter in the field is
 * turned into a press of button 0, and Answer does the work. The edit field is a widget of its own
 * beside the dialog, so moving, raising and detaching the dialog each have to be carried over to
 * it.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"

#include <algorithm>
#include <cstring>

// Naming a new profile, and the message that the name is taken.

namespace Kolvi {

namespace {

// Where the single button of a name dialog without a player list stands.
constexpr int kSingleButtonX = 116;
// The field's text starts this far into the field image.
constexpr int kEditIndent = 10;

} // namespace

CDialogName::CDialogName(const std::string& header, const std::string& lines, ScreenHost* host)
    : CGameDialog(header, lines, host, DIALOG_NAME)
{
    SetInsets(24, 40, 24, 20, 3);
    mButtons[1].mLabelKey = "cancel";
}

// The field is made on the first attach, leaves the manager on detach and is freed only here.
CDialogName::~CDialogName()
{
    delete mEdit;
}

bool CDialogName::IsNameChar(char c)
{
    static constexpr char kRefused[] = "#$%&()*+-./:@\\^";
    // Anything outside the list passes, including letters, digits and spaces.
    return c == '\0' ? false : std::strchr(kRefused, c) == nullptr;
}

void CDialogName::AttachedToManager(WidgetManager* manager)
{
    // Decided once here and kept: detach removes what was added, whatever
    // screens have come or gone meanwhile.
    const bool fromPlayerList = mHost->GetScreen(SCREEN_PLAYER) != nullptr;
    mButtonCount = fromPlayerList ? 2 : 1;
    mButtons[0].mLabelKey = fromPlayerList ? "done" : "ok";
    mButtons[0].mX = fromPlayerList ? 40 : kSingleButtonX;
    // The button count, labels and position above are set before this call because the base class
    // works from them when it attaches.
    CGameDialog::AttachedToManager(manager);

    LayoutRect field;
    // Without a loaded layout the rectangle keeps its default values.
    if (mHost->mSharedLayout != nullptr && IsLoadingComplete())
        mHost->mSharedLayout->GetRect(field, "name_field");
    mFieldX = field.mX;
    mFieldY = field.mY;
    mFieldWidth = field.mWidth;
    mFieldHeight = field.mHeight;

    // A second attach uses the same field again, so text typed earlier is kept.
    if (mEdit == nullptr) {
        mEdit = new EditWidget(kEditId, this);
        mEdit->SetFont(FONT_GENERAL);
        mEdit->mMaxChars = kMaxNameChars;
    }
    PlaceEdit();
    if (!mEditAdded) {
        manager->AddWidget(mEdit);
        mEditAdded = true;
    }
    // Comes after the field has been added, so that typing goes straight into it.
    manager->SetFocus(mEdit);
}

void CDialogName::DetachedFromManager(WidgetManager* manager)
{
    CGameDialog::DetachedFromManager(manager);
    if (mEditAdded && mEdit != nullptr)
        manager->RemoveWidget(mEdit);
    mEditAdded = false;
}

void CDialogName::OrderChanged()
{
    CGameDialog::OrderChanged();
    // Raising the dialog alone would cover the field, so the field is put back in front of it.
    if (mWidgetManager != nullptr && mEditAdded && mEdit != nullptr)
        mWidgetManager->PlaceInFrontOf(mEdit, this);
}

void CDialogName::PlaceEdit()
{
    // The field rectangle is relative to the dialog, but the widget is placed in the window: a
    // dialog at 200 with a field at 30 puts the text at 200 + 30 + 10 = 240.
    if (mEdit != nullptr)
        mEdit->Resize(mX + mFieldX + kEditIndent, mY + mFieldY, mFieldWidth, mFieldHeight);
}

void CDialogName::Resize(int x, int y, int width, int height)
{
    CGameDialog::Resize(x, y, width, height);
    PlaceEdit();
}

void CDialogName::Draw(Graphics* g)
{
    CGameDialog::Draw(g);
    // Drawn relative to the dialog, so mX and mY are not added here.
    if (Image* image = SharedImage("name_field"))
        g->DrawImage(image, mFieldX, mFieldY);
}

bool CDialogName::AcceptsChar(int, char c)
{
    return IsNameChar(c);
}

void CDialogName::EditTextEntered(int, const std::string& text)
{
    if (!text.empty())
        ButtonReleased(0);
}

void CDialogName::Answer(int id)
{
    if (id == 1) {
        Close();
        return;
    }
    const std::string text = mEdit != nullptr ? mEdit->mString : std::string();
    // An empty name leaves the dialog open.
    if (text.empty())
        return;
    // The field holds at most 10 bytes; the buffer keeps a terminator.
    std::memset(mNameBuffer, 0, sizeof(mNameBuffer));
    std::memcpy(mNameBuffer, text.data(), std::min(text.size(), sizeof(mNameBuffer) - 1));

    ProfileList::iterator existing;
    // This dialog stays open behind the message, so the player can change the name and try again.
    if (FindProfile(mNameBuffer, existing)) {
        auto* message = new CDialogUniqName(Text("prof_tit_uniq"), Text("prof_uniq"), mHost);
        AddCentredDialog(*mHost, message, DIALOG_MESSAGE);
        return;
    }
    // The lines below write through gCurrentProfile and rely on a successful creation having made
    // the new profile current.
    if (!CreateProfile(mNameBuffer))
        return;
    // The options and volumes in force, not the defaults of a new profile.
    gCurrentProfile->mFullscreen = gOptionFullscreen;
    gCurrentProfile->mMusicVolume = static_cast<float>(mHost->Base().GetMusicVolume());
    gCurrentProfile->mSoundVolume = static_cast<float>(mHost->Base().GetSfxVolume());
    mHost->RefreshPlayerList();
    mHost->RefreshWelcome();
    Close();
}

CDialogUniqName::CDialogUniqName(const std::string& header, const std::string& lines, ScreenHost* host)
    : CGameDialog(header, lines, host, DIALOG_MESSAGE)
{
    SetInsets(30, 40, 30, 20, 10);
    mButtonCount = 1;
    mButtons[0].mX = 130;
    mButtons[0].mLabelKey = "ok";
}

void CDialogUniqName::Answer(int id)
{
    if (id == 0)
        Close();
}

} // namespace Kolvi
