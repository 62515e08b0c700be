#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Kolvi {

// A dialog's button: its face is a nine-patch of the component image (or one
// of four cels of it), and a pressed button moves its label by the
// translation. Without a component image it draws as a plain button.
class DialogButton : public ButtonWidget {
public:
    Image* mComponentImage; // not owned
    int mTranslateX = 1;
    int mTranslateY = 1;
    // The label offsets of this look (the plain look keeps its own).
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;

    DialogButton(Image* componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* g) override;
};

} // namespace Kolvi
