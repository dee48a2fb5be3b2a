#pragma once

#include <cstdint>

// Row kernels of the accelerated paths: n pixels from d (and s), four at a
// time in 16-byte registers where the processor has SSE2, the rest one by
// one. Each computes the same formula as the plain table path of CGraph
// (products a × b / 255 rounded down), so the two paths agree byte for byte;
// the colour kernels keep the destination's alpha byte.
namespace graph::rows {

void BlendByRate(std::uint8_t* d, const std::uint8_t* s, int n, int rate);
void AddSaturate(std::uint8_t* d, const std::uint8_t* s, int n);
void BlendBySourceAlpha(std::uint8_t* d, const std::uint8_t* s, int n);
// d + (((s − d) × (a >> 1)) >> 7) on all four bytes: the blend into a
// destination whose alpha carries no data.
void BlendBySourceHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n);
void BlendColourBySourceAlpha(std::uint8_t* d, const std::uint8_t* s, int n, int b, int g, int r);
void Multiply(std::uint8_t* d, const std::uint8_t* s, int n);
void BlendColourByRate(std::uint8_t* d, int n, int b, int g, int r, int rate);
// The bytes of keep (a mask of one pixel as 0xAARRGGBB) from d, the others
// from s (Merge) or from value (MergeValue).
void Merge(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep);
void MergeValue(std::uint8_t* d, int n, std::uint32_t keep, std::uint32_t value);
void Fill(std::uint8_t* d, int n, std::uint32_t value);

}  // namespace graph::rows
