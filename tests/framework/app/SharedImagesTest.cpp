#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

TEST(HSLToRGB, GivesTheDocumentedColours)
{
    struct Case {
        int mHue, mSaturation, mLightness;
        uint32_t mColor;
    };
    for (const Case& c : { Case { 0, 255, 127, 0xFFFE0000u }, Case { 0, 255, 128, 0xFFFF0101u },
             Case { 0, 0, 200, 0xFFC8C8C8u }, Case { 170, 0, 200, 0xFFC8C8C8u },
             Case { 255, 0, 0, 0xFF000000u },
             // Sextants 1 to 5 at full saturation and half lightness; 85 and 255
             // overshoot their falling channel, which stops at 0.
             Case { 43, 255, 128, 0xFFF9FF01u }, Case { 85, 255, 128, 0xFF00FF01u },
             Case { 128, 255, 128, 0xFF01FFFFu }, Case { 171, 255, 128, 0xFF0601FFu },
             Case { 213, 255, 128, 0xFFFF01FFu }, Case { 255, 255, 128, 0xFFFF0103u } }) {
        EXPECT_EQ(KolviAppBase::HSLToRGB(c.mHue, c.mSaturation, c.mLightness), c.mColor)
            << c.mHue << " " << c.mSaturation << " " << c.mLightness;
    }
}
