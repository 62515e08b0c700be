#include "game/foundation/VornFlock.h"

#include "game/foundation/FlyerSet.h"

namespace Kolvi {

void VornFlock::Update(int tick)
{
    if (gLeavingVorns != nullptr)
        gLeavingVorns->Update(tick);
}

void VornFlock::Draw(Graphics* g, float dx)
{
    if (gLeavingVorns != nullptr)
        gLeavingVorns->Draw(g, dx);
}

void VornFlock::Click(int, int) { }

} // namespace Kolvi
