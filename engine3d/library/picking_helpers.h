#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/groundwork/s3d.h"
#include "foundation/maths/vector_math.h"
#include "script_vm/vm_interface.h"

// Small writers shared by the picking and engine-state functions: script
// references that may be null, and float arrays filled point by point.
namespace sealengine {

// Three consecutive reference slots from `first` on receive x, y and z.
inline void WriteRefPoint(const CLibraryCall& call, int first, float x, float y, float z) {
    call.SetRefFloat(first, x);
    call.SetRefFloat(first + 1, y);
    call.SetRefFloat(first + 2, z);
}

// Empties the three arrays for an empty path; otherwise sizes each to the
// point count (x, y, z in turn) and stores the coordinates point by point.
// False when an array is missing or refuses a size or a store.
inline bool FillPointArrays(IVMArray* xs, IVMArray* ys, IVMArray* zs, const std::vector<S3D>& points) {
    IVMArray* const arrays[3] = {xs, ys, zs};
    for (IVMArray* array : arrays) {
        if (!array)
            return false;
    }
    if (points.empty()) {
        for (IVMArray* array : arrays)
            array->Free();
        return true;
    }
    const int count = static_cast<int>(points.size());
    for (IVMArray* array : arrays) {
        if (!array->Alloc(&count, 1))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const S3D& point = points[static_cast<std::size_t>(i)];
        if (!xs->SetFloat(i, point.x) || !ys->SetFloat(i, point.y) || !zs->SetFloat(i, point.z))
            return false;
    }
    return true;
}

}  // namespace sealengine
