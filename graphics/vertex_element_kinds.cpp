/*
 * Describes each vertex element kind in a fixed table and derives strides and element offsets of
 * tightly packed vertices from it. StrideOfKinds checks the kind numbers; the other two functions
 * index the table directly, so their callers must pass numbers below kVertexElementKindCount.
 */
#include "graphics/vertex_element_kinds.h"

namespace graphengine {

using platform::gpu::ElementType;
using platform::gpu::ElementUsage;

namespace {
// The row index is the kind number, so rows must keep their places. A last column of 0 means the
// kind has no flexible-format bit.
constexpr VertexElementKind kKinds[kVertexElementKindCount] = {
    {16, ElementType::kFloat4, ElementUsage::kPositionT, 0, platform::gpu::kFvfXyzRhw},
    {12, ElementType::kFloat3, ElementUsage::kPosition, 0, platform::gpu::kFvfXyz},
    {12, ElementType::kFloat3, ElementUsage::kNormal, 0, platform::gpu::kFvfNormal},
    {12, ElementType::kFloat3, ElementUsage::kTangent, 0, 0},
    {4, ElementType::kColor, ElementUsage::kColor, 0, platform::gpu::kFvfDiffuse},
    {4, ElementType::kColor, ElementUsage::kColor, 1, 0},
    {8, ElementType::kFloat2, ElementUsage::kTexCoord, 0, platform::gpu::kFvfTex1},
    {8, ElementType::kFloat2, ElementUsage::kTexCoord, 1, 0},
    {8, ElementType::kFloat2, ElementUsage::kTexCoord, 2, 0},
    {4, ElementType::kUByte4, ElementUsage::kBlendIndices, 0, 0},
    {16, ElementType::kFloat4, ElementUsage::kBlendWeight, 0, 0},
};
}  // namespace

const VertexElementKind& GetVertexElementKind(std::uint32_t kind) {
    return kKinds[kind];
}

std::uint32_t StrideOfKinds(const std::vector<std::uint32_t>& kinds) {
    std::uint32_t stride = 0;
    for (std::uint32_t kind : kinds) {
        // One unknown kind voids the whole stride; an empty list gives 0 as well.
        if (kind >= kVertexElementKindCount)
            return 0;
        stride += static_cast<std::uint32_t>(kKinds[kind].bytes);
    }
    return stride;
}

std::vector<platform::gpu::VertexElement> ElementsOfKinds(const std::vector<std::uint32_t>& kinds) {
    std::vector<platform::gpu::VertexElement> elements;
    // Each element starts where the previous one ends: kinds 1, 4 and 6 get offsets 0, 12 and 16.
    int offset = 0;
    for (std::uint32_t kind : kinds) {
        const VertexElementKind& k = kKinds[kind];
        elements.push_back({offset, k.type, k.usage, k.usageIndex});
        offset += k.bytes;
    }
    return elements;
}

}  // namespace graphengine
