#pragma once

namespace Kolvi {

class Graphics;

// The decorative vorns perched on a screen's wires. Vorns that leave their
// wire are handed to gLeavingVorns, which the flock drives after its own.
// This flock holds no vorns yet: it drives gLeavingVorns alone.
class VornFlock {
public:
    void Update(int tick);
    void Draw(Graphics* g, float dx);
    // Pops the first vorn under (x, y).
    void Click(int x, int y);
};

} // namespace Kolvi
