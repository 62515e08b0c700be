#pragma once

#include <functional>
#include <string>

namespace KolviTest {

class Walk;

// One start of the program as a player meets it, from the company logo to
// the exit dialog's yes; null for an unknown name.
using WalkSegment = std::function<void(Walk&)>;
WalkSegment FindWalkSegment(const std::string& name);

} // namespace KolviTest
