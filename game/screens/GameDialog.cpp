/*
 * Builds the common body of a modal dialog and keeps its buttons, which live in the widget manager
 * as separate widgets, tied to it. Attaching creates and adds them; resizing, reordering and
 * detaching then repeat for them what happens to the dialog, using the offsets, sizes and mAdded
 * flags kept in mButtons. A click plays the button sound and goes to Answer, which a derived
 * dialog supplies. The button places, labels and count have to be set before attaching, since that
 * is when they are read.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/DialogLoading.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"

// The frame shared by the game's dialogs.

namespace Kolvi {

namespace {

// Takes the host as an argument because the constructor needs the image while building its base
// class, before mHost has been set.
Image* SharedImageOf(const ScreenHost* host, const char* key)
{
    if (host == nullptr || host->mSharedLayout == nullptr || !IsLoadingComplete())
        return nullptr;
    return host->mSharedLayout->GetImage(key);
}

} // namespace

CGameDialog::CGameDialog(const std::string& header, const std::string& lines, ScreenHost* host, DialogId id)
    : Dialog(SharedImageOf(host, "dlg"), SharedImageOf(host, "dlg"), id, true, header, lines, "", 0)
    , mHost(host)
{
    SetInsets(24, 40, 24, 20, 10);
    SetHeaderFont(FONT_GENERAL_BLACK);
    SetLinesFont(FONT_STAT_TEXT);
    SetButtonFont(FONT_GENERAL);
    // Offsets from the dialog's corner: a dialog at (100, 50) has its yes button at (140, 205) and
    // its no button at (320, 205).
    mButtons[0].mX = 40;
    mButtons[0].mY = 155;
    mButtons[0].mLabelKey = "yes";
    mButtons[1].mX = 220;
    mButtons[1].mY = 155;
    mButtons[1].mLabelKey = "no";
}

CGameDialog::~CGameDialog()
{
    // Runs over the whole array; a button that was never created is null, and deleting null does
    // nothing.
    for (GameDialogButton& button : mButtons)
        delete button.mWidget;
}

void CGameDialog::SetInsets(int left, int top, int right, int bottom, int spaceAfterHeader)
{
    mContentInsets = Insets(left, top, right, bottom);
    mSpaceAfterHeader = spaceAfterHeader;
}

std::string CGameDialog::Text(const char* key) const
{
    if (mHost == nullptr || mHost->mEngineResource == nullptr)
        return std::string();
    const char* text = mHost->mEngineResource->GetText(key);
    return text != nullptr ? std::string(text) : std::string();
}

Image* CGameDialog::SharedImage(const char* key) const
{
    return SharedImageOf(mHost, key);
}

void CGameDialog::AttachedToManager(WidgetManager* manager)
{
    Dialog::AttachedToManager(manager);
    Image* sheet = SharedImage("btn_small");
    // Three equal cels side by side: normal, hover, pressed.
    const int celWidth = sheet != nullptr ? sheet->GetWidth() / 3 : 0;
    const int celHeight = sheet != nullptr ? sheet->GetHeight() : 0;
    // The second bound keeps a larger mButtonCount from running past the array.
    for (int i = 0; i < mButtonCount && i < kMaxButtons; ++i) {
        GameDialogButton& place = mButtons[i];
        // A dialog attached again reuses its widget, so the settings below are applied anew to the
        // same button.
        if (place.mWidget == nullptr)
            place.mWidget = new ButtonWidget(i, this);
        ButtonWidget* button = place.mWidget;
        button->SetFont(FONT_GENERAL);
        button->SetColor(0, Color(255, 255, 255, 215));
        button->SetColor(1, Color(255, 255, 255));
        button->SetColor(2, Color(245, 245, 245));
        button->mButtonImage = sheet;
        button->mDoFinger = true;
        button->mNormalRect = Rect(0, 0, celWidth, celHeight);
        button->mOverRect = Rect(celWidth, 0, celWidth, celHeight);
        button->mDownRect = Rect(2 * celWidth, 0, celWidth, celHeight);
        button->mLabel = Text(place.mLabelKey);
        // Kept for Resize, which has no sheet to measure.
        place.mWidth = celWidth;
        place.mHeight = celHeight;
        button->Resize(mX + place.mX, mY + place.mY, celWidth, celHeight);
        if (!place.mAdded) {
            manager->AddWidget(button);
            place.mAdded = true;
        }
    }
}

void CGameDialog::DetachedFromManager(WidgetManager* manager)
{
    Dialog::DetachedFromManager(manager);
    // Exactly the buttons attach added, whatever has changed since.
    for (GameDialogButton& place : mButtons) {
        if (place.mAdded && place.mWidget != nullptr)
            manager->RemoveWidget(place.mWidget);
        place.mAdded = false;
    }
}

void CGameDialog::OrderChanged()
{
    Dialog::OrderChanged();
    if (mWidgetManager == nullptr)
        return;
    // The buttons stay just in front of the dialog, in their order.
    Widget* reference = this;
    // Each button becomes the reference for the next, giving dialog, button 0, button 1 from back
    // to front.
    for (GameDialogButton& place : mButtons) {
        if (place.mAdded && place.mWidget != nullptr) {
            mWidgetManager->PlaceInFrontOf(place.mWidget, reference);
            reference = place.mWidget;
        }
    }
}

void CGameDialog::Resize(int x, int y, int width, int height)
{
    Dialog::Resize(x, y, width, height);
    for (GameDialogButton& place : mButtons) {
        if (place.mWidget != nullptr)
            place.mWidget->Resize(x + place.mX, y + place.mY, place.mWidth, place.mHeight);
    }
}

void CGameDialog::Update()
{
    // Tested before adding, so the veil goes 0, 4, ... 96, 100 in 25 updates; it stops exactly
    // there only because kVeilMax is a multiple of kVeilStep.
    if (mDimAlpha < kVeilMax)
        mDimAlpha += kVeilStep;
    Dialog::Update();
}

void CGameDialog::Draw(Graphics* g)
{
    // Drawn first, or the veil would darken the dialog too.
    DrawDialogVeil(g, mHost, mDimAlpha);
    Dialog::Draw(g);
}

void CGameDialog::ButtonReleased(int id)
{
    if (mHost != nullptr)
        mHost->Base().PlaySoundEffect(SOUND_BUTTON, false);
    if (id == 0 || id == 1)
        Answer(id);
}

void CGameDialog::Close()
{
    // Only while it is still the dialog open under its id: a newer one may
    // have taken the id.
    if (mHost != nullptr && mHost->Base().GetDialog(mId) == this)
        mHost->Base().CloseDialog(this);
}

} // namespace Kolvi
