#include "engine3d/library/library_families.h"

namespace sealengine {

bool CallCameraFunction(int /*function*/, const LibraryCall& /*call*/) {
    // None of this family's numbers is served yet.
    return false;
}

}  // namespace sealengine
