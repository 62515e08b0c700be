#pragma once

#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditListener.h"
#include "game/foundation/GameIds.h"

#include <array>
#include <string>

namespace Kolvi {

class ButtonWidget;
class EditWidget;
class Graphics;
class Image;
class ScreenHost;
class WidgetManager;

// One of a game dialog's own buttons: where it stands relative to the
// dialog's top-left corner, its size (one cel of "btn_small", known at
// attach) and the widget, which exists from the first attach on.
struct GameDialogButton {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    const char* mLabelKey = ""; // its label in the text table
    ButtonWidget* mWidget = nullptr; // owned
    bool mAdded = false; // in the widget manager now
};

// The frame every game dialog shares: 431 x 249 on the shared "dlg" image,
// modal, a header and word-wrapped lines, a black veil over the whole window
// that rises by 4 to 100, and one or two buttons of its own that stand in the
// widget manager beside it (in front of it, not its children). Every button
// plays SOUND_BUTTON first; ids 0 and 1 then give the dialog's answer.
class CGameDialog : public Dialog {
public:
    static constexpr int kMaxButtons = 2;
    static constexpr int kVeilStep = 4;
    static constexpr int kVeilMax = 100;

    // Black veil alpha, 0 to 100.
    int mDimAlpha = 0;
    // The buttons attach creates: the first mButtonCount of mButtons.
    std::array<GameDialogButton, kMaxButtons> mButtons;
    int mButtonCount = 2;

    CGameDialog(const std::string& header, const std::string& lines, ScreenHost* host, DialogId id);
    ~CGameDialog() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void OrderChanged() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    void ButtonReleased(int id) override;

protected:
    ScreenHost* mHost; // not owned

    // The answer to button id 0 or 1, after the button's sound.
    virtual void Answer(int id) = 0;
    // Removes this dialog; it is deleted once the running update has ended.
    void Close();
    // The text of key in the text table; empty without one.
    std::string Text(const char* key) const;
    // The image of key in the shared layout; null until loading is complete.
    Image* SharedImage(const char* key) const;
    void SetInsets(int left, int top, int right, int bottom, int spaceAfterHeader);
};

// Quit the program: yes shuts it down, no closes.
class CDialogExit : public CGameDialog {
public:
    CDialogExit(const std::string& header, const std::string& lines, ScreenHost* host);

protected:
    void Answer(int id) override;
};

// Leave the running game: yes saves it and goes back to the main menu.
class CDialogQuit : public CGameDialog {
public:
    CDialogQuit(const std::string& header, const std::string& lines, ScreenHost* host);

protected:
    void Answer(int id) override;
};

// Empty the high-score table of one mode.
class CDialogClearScore : public CGameDialog {
public:
    int mMode;

    CDialogClearScore(const std::string& header, const std::string& lines, ScreenHost* host, int mode);

protected:
    void Answer(int id) override;
};

// Delete the current player profile.
class CDialogDelete : public CGameDialog {
public:
    CDialogDelete(const std::string& header, const std::string& lines, ScreenHost* host);

protected:
    void Answer(int id) override;
};

// Give up the saved game of the mode and start the mode anew.
class CDialogDelScore : public CGameDialog {
public:
    int mMode;

    CDialogDelScore(const std::string& header, const std::string& lines, ScreenHost* host, int mode);

protected:
    void Answer(int id) override;
};

// Restart the mode at a level chosen on the map. levelNumber counts from 0
// over the mode's stages, 10 levels a stage.
class CDialogMap : public CGameDialog {
public:
    int mLevelNumber;
    int mPass;
    int mMode;

    CDialogMap(const std::string& header, const std::string& lines, ScreenHost* host, int levelNumber, int pass,
        int mode);

protected:
    void Answer(int id) override;
};

// The name of a new profile. Opened from the player list it has "done" and
// "cancel"; opened elsewhere a single centred "ok". Which of the two it is
// is decided when it is attached and kept until it is detached.
class CDialogName : public CGameDialog, public EditListener {
public:
    static constexpr int kEditId = 2;
    static constexpr int kMaxNameChars = 10;

    EditWidget* mEdit = nullptr; // owned; null until attached
    bool mEditAdded = false;
    char mNameBuffer[12] = {};

    CDialogName(const std::string& header, const std::string& lines, ScreenHost* host);
    ~CDialogName() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void OrderChanged() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;

    void EditTextEntered(int id, const std::string& text) override;
    bool AcceptsChar(int id, char c) override;

    // Whether a name may hold the character.
    static bool IsNameChar(char c);

protected:
    void Answer(int id) override;

private:
    // The field's rectangle relative to the dialog.
    int mFieldX = 0;
    int mFieldY = 0;
    int mFieldWidth = 0;
    int mFieldHeight = 0;

    void PlaceEdit();
};

// A profile of that name exists already: one "ok" that closes.
class CDialogUniqName : public CGameDialog {
public:
    CDialogUniqName(const std::string& header, const std::string& lines, ScreenHost* host);

protected:
    void Answer(int id) override;
};

// The game is over and its score entered the table: a greeting, a caption,
// the score and a verdict, and "done", which opens the high-score screen
// with the new entry's row (0-based) marked.
class CDialogAddScore : public CGameDialog {
public:
    std::string mTexts[4]; // greeting, caption, score, verdict
    int mRow;

    CDialogAddScore(const std::string& greeting, const std::string& caption, const std::string& score,
        const std::string& verdict, ScreenHost* host, int row);

    void Draw(Graphics* g) override;

protected:
    void Answer(int id) override;
};

} // namespace Kolvi
