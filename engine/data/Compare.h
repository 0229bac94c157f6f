#pragma once
// Data equality of object trees through the field registry: names, tags, layers, active flags,
// local transforms, component types, enabled flags and every registered field. References are
// compared by position: a reference inside tree A equals one inside tree B when they point at
// corresponding objects or components; references leaving the trees (templates, assets, other
// scenes) must point at the same target. Tests and content tools use it for "load, write, load
// gives equal data".

#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine::data {

// The first difference between the forests `a` and `b`, as "<path>: <what>", or "" when equal.
// Transform values are compared to within `tolerance` (Euler angles in files round them).
std::string first_difference(const std::vector<Object*>& a, const std::vector<Object*>& b, float tolerance = 1e-4f);
std::string first_difference(const World& a, const World& b, float tolerance = 1e-4f);

}  // namespace engine::data
