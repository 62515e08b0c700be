#pragma once

namespace Kolvi {

// Gives the application's developer keys the profiler and the modifiable
// values.
void InstallDeveloperTools();
void RemoveDeveloperTools();

} // namespace Kolvi
