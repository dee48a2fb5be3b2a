#pragma once

namespace sealengine {

// A plain point or offset of three floats: positions of instances, billboard
// corners and the points of a ground path.
struct S3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace sealengine
