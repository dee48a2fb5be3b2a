#pragma once

#include <cstddef>
#include <vector>

namespace sealengine {

class CPolyMesh;

// The model keys of a ".opr" property text applied to a model's meshes, in
// their current order. Parses the text; a syntax error applies nothing. An
// unknown key is reported and a malformed known key silently stops; what was
// applied before the stop stays. True when every definition applied.
bool ApplyModelProperties(const char* text, std::size_t length, const std::vector<CPolyMesh*>& meshes);

}  // namespace sealengine
