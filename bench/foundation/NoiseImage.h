#pragma once

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Random.h"

#include <cstdint>
#include <memory>

namespace KolviBench {

// A width x height image of random colours under the alpha that alphaAt(x, y)
// gives (0 to 255).
template <typename AlphaAt>
std::unique_ptr<Kolvi::MemoryImage> NoiseImage(int width, int height, uint32_t seed, AlphaAt alphaAt)
{
    auto image = std::make_unique<Kolvi::MemoryImage>();
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    Kolvi::MersenneTwister random;
    random.Seed(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = alphaAt(x, y);
            bits[y * width + x] = (alpha << 24) | (static_cast<uint32_t>(random.Next()) & 0xFFFFFF);
        }
    }
    image->BitsChanged();
    return image;
}

} // namespace KolviBench
