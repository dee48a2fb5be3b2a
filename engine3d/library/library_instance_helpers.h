#pragma once

#include <cstdint>

#include "engine3d/library/library_families.h"

// Small pieces the instance and drawing-parameter families share.
namespace sealengine {

// A script variable named by a ref slot; a null reference receives nothing.
inline void WriteRef(float* ref, float value) {
    if (ref)
        *ref = value;
}

inline void WriteRef(std::int32_t* ref, std::int32_t value) {
    if (ref)
        *ref = value;
}

// The instance named by the first two slots (plug-in, instance).
inline CInstance* CalledInstance(const LibraryCall& call) {
    return InstanceAt(call.Int(0), call.Int(1));
}

}  // namespace sealengine
