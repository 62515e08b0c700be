/*
 * Shows only that platform/Platform.h compiles and the test program links.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

TEST(PlatformSmoke, Builds) { SUCCEED(); }
