/*
 * Makes a DDAdapter whose factory ignores the window and returns a new RecordingDDScreen for each
 * screen, then fills in fixed monitor and driver details.
 */
#include "platform/fake/FakeDDAdapter.h"

#include "platform/gfx/RecordingDDScreen.h"

namespace Kolvi {

std::unique_ptr<DDAdapter> CreateFakeDDAdapter(WindowSystem* windows)
{
    auto adapter = std::make_unique<DDAdapter>(
        [](Window*) -> std::unique_ptr<DDScreen> { return std::make_unique<RecordingDDScreen>(); }, windows);
    adapter->GetConfig().mMonitorFrequency = 60;
    adapter->GetConfig().mIdentifier.mDriver = "fake.drv";
    adapter->GetConfig().mIdentifier.mDescription = "Fake Display Adapter";
    return adapter;
}

} // namespace Kolvi
