#pragma once

#include "framework/resources/ResourceHost.h"
#include "game/foundation/GameContext.h"

namespace Kolvi::Datagen {

// The game's context for a check: images come from the framework's image
// loader, as the application loads them; everything else answers as an
// application without screens.
class LoaderContext : public GameContext {
public:
    MemoryImage* LoadImageFile(const std::string& path, bool commitBits) override
    {
        return mHost.LoadImageFile(path, commitBits);
    }

private:
    PlainResourceHost mHost;
};

} // namespace Kolvi::Datagen
