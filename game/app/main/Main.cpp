#include "game/app/RunGame.h"

// The program's entry point: the game runs from its own folder on the
// system's back end.

int main()
{
    Kolvi::RunGameOptions options;
    return Kolvi::RunGame(options);
}
