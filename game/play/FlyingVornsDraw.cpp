#include "game/play/FlyingVorns.h"

namespace Kolvi {

// The flyers are drawn with the game screen's drawing; until it is in they
// fly unseen.
void FlyingVorns::Draw(Graphics*, float) { }

} // namespace Kolvi
