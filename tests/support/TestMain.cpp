#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never open a real screen or sound device: SDL runs on its
    // headless drivers unless the caller asked for something else.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
