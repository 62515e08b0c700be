#include <cstdio>

// The program's entry point. The game application grows here; for now the
// program only reports that the framework is being built.
int main()
{
    std::puts("Vorns: the game is not built yet.");
    return 0;
}
