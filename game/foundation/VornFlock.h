#pragma once

#include "game/foundation/DataRecords.h"
#include "game/foundation/DecorVorn.h"

#include <vector>

namespace Kolvi {

class GameContext;
class Graphics;

// The decorative vorns perched on a screen's wires, in rows of left-to-right
// vorns. Vorns that leave their wire are handed to gLeavingVorns, which the
// flock drives after its own.
class VornFlock {
public:
    std::vector<std::vector<DecorVorn>> mRows;
    GameContext* mApp = nullptr; // plays the pop sounds; not owned, may be null

    // Vorns of random kinds and gaps along the rectangle's width, 40 px above
    // its y, into row (rows are appended until it exists).
    void FillRow(const LayoutRect& rect, int row);
    void FillMainMenuRows();
    // A row of cheering vorns, placed into the first row.
    void FillNextLevelRows(const LayoutRect& rect);
    void Update(int tick);
    void Draw(Graphics* g, float dx);
    // Pops the first vorn under (x, y).
    void Click(int x, int y);
    // Vorns under the mouse walk aside (or leave); a cheering row never does.
    void HoverTest(int x, int y);
    void ShooLeft(int index, int row);
    void ShooRight(int index, int row);

private:
    void PlaceRow(const LayoutRect& rect, std::vector<DecorVorn>& row, bool cheering);
    static void Leave(DecorVorn& vorn, int direction);
};

} // namespace Kolvi
