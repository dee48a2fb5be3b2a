#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/gpu_device.h"

namespace graphengine {

// The vertex element kinds 0 to 10: what each holds and how the device reads it.
struct VertexElementKind {
    int bytes;
    platform::gpu::ElementType type;
    platform::gpu::ElementUsage usage;
    int usageIndex;
    std::uint32_t fvfBit;  // 0: only a declaration can describe it
};

inline constexpr int kVertexElementKindCount = 11;
const VertexElementKind& GetVertexElementKind(std::uint32_t kind);

// Stride of a kind list; 0 when a kind is above 10 (the list is invalid).
std::uint32_t StrideOfKinds(const std::vector<std::uint32_t>& kinds);
// The declaration elements of a valid list, at running offsets.
std::vector<platform::gpu::VertexElement> ElementsOfKinds(const std::vector<std::uint32_t>& kinds);

}  // namespace graphengine
