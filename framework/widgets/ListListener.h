#pragma once

namespace Kolvi {

// What a list reports, keyed by its id. Lines are indices, -1 for none.
class ListListener {
public:
    virtual ~ListListener() = default;

    virtual void ListLineClicked(int /*id*/, int /*line*/, int /*clickCount*/) { }
    virtual void ListClosed(int /*id*/) { }
    virtual void ListHighlightMoved(int /*id*/, int /*oldLine*/, int /*newLine*/) { }
};

} // namespace Kolvi
