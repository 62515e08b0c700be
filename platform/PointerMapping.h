#pragma once

// Mouse positions over a window onto the picture shown scaled in it.

#include "platform/PlatformPoint.h"

namespace Kolvi {

// How positions in a window's client area map onto the picture shown in it
// when the picture is scaled into part of the area (full screen: scaled to
// fit, with bars beside it). Whatever shows the picture sets it on the
// window; the window system maps every mouse position it reports for the
// window with it.
struct PointerMapping {
    // The picture's size; 0 x 0: client positions are picture positions.
    int mPictureWidth = 0;
    int mPictureHeight = 0;
    // The client rectangle the picture is scaled into.
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    // Client positions are picture positions, outside the picture as well.
    bool IsIdentity() const;
    // The picture pixel shown at a client pixel: the one whose centre is
    // nearest the client pixel's centre. A position beside the picture (on
    // a bar) gives the nearest pixel of the picture's edge.
    PlatformPoint ToPicture(PlatformPoint client) const;
    bool operator==(const PointerMapping&) const = default;
};

// The source pixel that place pixel `place` shows, of `count` place pixels
// spread over `source` source pixels: the one whose centre is nearest the
// place pixel's centre, (2 place + 1) x source / (2 count); place is taken
// into [0, count) first. Whatever scales a picture picks its pixels so.
int SpreadSource(int place, int source, int count);

} // namespace Kolvi
