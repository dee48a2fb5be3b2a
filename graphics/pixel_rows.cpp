/*
 * Blends, merges and fills single rows of 4-byte pixels, with the alpha in byte 3. Each operation
 * runs a vector loop over whole groups of pixels where the build allows it, and a scalar loop then
 * continues from the same index i to finish the row, or does all of it without SSE2. Both loops
 * have to give identical bytes, or the last pixels of a row would differ visibly from the rest.
 * Merge, MergeValue and Fill first try a wider AVX2 loop chosen at run time. A count of 0 or below
 * touches nothing.
 */
#include "graphics/pixel_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
// Defined by architecture and not by compiler flags: the AVX2 functions carry their own target
// attribute, and HasAvx2 decides at run time whether they are called.
#define VELTORUN_HAVE_AVX2_PATHS 1
#endif

namespace graph::rows {
namespace {

// Rounds down for the non-negative products used here, which is what Div255x8 does in the vector
// loops.
inline int Div255(int x) {
    return x / 255;
}

#if defined(__SSE2__)
// floor(x / 255) for x in 0..65025: x × 0x8081 >> 23 is exact over that range.
inline __m128i Div255x8(__m128i x) {
    // The multiplication has to be the unsigned one, as 0x8081 is negative when read as a signed
    // word. For x = 254 the high half is 127, and 127 >> 7 = 0; for x = 255 it is 128, giving 1.
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m128i AlphaMask() {
    return _mm_set1_epi32(static_cast<int>(0xFF000000u));
}

// Colour bytes from result, alpha byte from the original destination.
inline __m128i KeepAlpha(__m128i original, __m128i result) {
    const __m128i mask = AlphaMask();
    // The andnot clears the alpha byte of result, so the blends may leave any value in their alpha
    // lanes.
    return _mm_or_si128(_mm_and_si128(original, mask), _mm_andnot_si128(mask, result));
}

// Each pixel's alpha word copied into its four words.
inline __m128i BroadcastAlpha(__m128i words) {
    // A register holds two pixels of four words each, with alpha in word 3. The first shuffle
    // handles the low pixel, the second the high one, and each leaves the other half alone.
    words = _mm_shufflelo_epi16(words, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(words, _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i Load(const std::uint8_t* p) {
    // Unaligned access, because a row may start at any pixel of a surface.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

}  // namespace

// The rate has to be within 0..255. The two products are divided separately, and their sum cannot
// pass 255. For rate 128, s = 200 and d = 100 this gives 100 + 49 = 149, whereas one division of
// the whole sum would give 150; the scalar loop must therefore keep both divisions.
void BlendByRate(std::uint8_t* d, const std::uint8_t* s, int n, int rate) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i r = _mm_set1_epi16(static_cast<short>(rate));
    const __m128i ir = _mm_set1_epi16(static_cast<short>(255 - rate));
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4), sv = Load(s + i * 4);
        // Bytes are widened to words to make room for the products: lo holds pixels 0 and 1, hi
        // holds pixels 2 and 3.
        const __m128i lo = _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), r)),
                                         Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ir)));
        const __m128i hi = _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), r)),
                                         Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ir)));
        Store(d + i * 4, KeepAlpha(dv, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            d[i * 4 + c] =
                static_cast<std::uint8_t>(Div255(rate * s[i * 4 + c]) + Div255((255 - rate) * d[i * 4 + c]));
}

void AddSaturate(std::uint8_t* d, const std::uint8_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4);
        // The byte-wise addition stops at 255 by itself, as the scalar loop does by hand: 200 +
        // 100 gives 255. The alpha bytes are added too, but KeepAlpha discards that sum.
        Store(d + i * 4, KeepAlpha(dv, _mm_adds_epu8(dv, Load(s + i * 4))));
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const int sum = d[i * 4 + c] + s[i * 4 + c];
            d[i * 4 + c] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
        }
}

// d + ((a × (s − d)) >> 8) = ((256 − a) × d + a × s) >> 8, which stays within
// 16 unsigned bits.
void BlendBySourceAlpha(std::uint8_t* d, const std::uint8_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The weights add up to 256, so the largest sum is 256 × 255 = 65280 and the logical shift
    // reads it correctly as unsigned. Alpha 0 leaves d unchanged, but alpha 255 still gives d a
    // weight of 1: s = 255 over d = 0 yields 65025 >> 8 = 254.
    const __m128i full = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4), sv = Load(s + i * 4);
        const __m128i sl = _mm_unpacklo_epi8(sv, zero), sh = _mm_unpackhi_epi8(sv, zero);
        const __m128i al = BroadcastAlpha(sl), ah = BroadcastAlpha(sh);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, al), _mm_unpacklo_epi8(dv, zero)),
                          _mm_mullo_epi16(al, sl)),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, ah), _mm_unpackhi_epi8(dv, zero)),
                          _mm_mullo_epi16(ah, sh)),
            8);
        Store(d + i * 4, KeepAlpha(dv, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i) {
        const int a = s[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            d[i * 4 + c] = static_cast<std::uint8_t>(((256 - a) * d[i * 4 + c] + a * s[i * 4 + c]) >> 8);
    }
}

// d + (((s − d) × h) >> 7) = ((128 − h) × d + h × s) >> 7 with h = a >> 1.
void BlendBySourceHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The weights add up to 128 and h is at most 127, so even a full alpha does not replace d
    // entirely: s = 255 over d = 0 gives 32385 >> 7 = 253.
    const __m128i full = _mm_set1_epi16(128);
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4), sv = Load(s + i * 4);
        const __m128i sl = _mm_unpacklo_epi8(sv, zero), sh = _mm_unpackhi_epi8(sv, zero);
        const __m128i hl = _mm_srli_epi16(BroadcastAlpha(sl), 1), hh = _mm_srli_epi16(BroadcastAlpha(sh), 1);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, hl), _mm_unpacklo_epi8(dv, zero)),
                          _mm_mullo_epi16(hl, sl)),
            7);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, hh), _mm_unpackhi_epi8(dv, zero)),
                          _mm_mullo_epi16(hh, sh)),
            7);
        // Stored without KeepAlpha, so the fourth byte is blended like the colours; the scalar
        // loop runs over four bytes to match.
        Store(d + i * 4, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const int h = s[i * 4 + 3] >> 1;
        for (int c = 0; c < 4; ++c)
            d[i * 4 + c] = static_cast<std::uint8_t>(((128 - h) * d[i * 4 + c] + h * s[i * 4 + c]) >> 7);
    }
}

// d × (255 − a) / 255 + c × a / 255 already gives d for a = 0 and c for a = 255.
void BlendColourBySourceAlpha(std::uint8_t* d, const std::uint8_t* s, int n, int b, int g, int r) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi16(255);
    // Two copies of the colour, one for each pixel in a register of words. The zero sits in the
    // alpha lane, whose result is discarded.
    const __m128i colour =
        _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), 0,
                       static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), 0);
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4), sv = Load(s + i * 4);
        const __m128i al = BroadcastAlpha(_mm_unpacklo_epi8(sv, zero));
        const __m128i ah = BroadcastAlpha(_mm_unpackhi_epi8(sv, zero));
        const __m128i lo =
            _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_sub_epi16(all, al), _mm_unpacklo_epi8(dv, zero))),
                          Div255x8(_mm_mullo_epi16(colour, al)));
        const __m128i hi =
            _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_sub_epi16(all, ah), _mm_unpackhi_epi8(dv, zero))),
                          Div255x8(_mm_mullo_epi16(colour, ah)));
        Store(d + i * 4, KeepAlpha(dv, _mm_packus_epi16(lo, hi)));
    }
#endif
    const int c[3] = {b, g, r};
    for (; i < n; ++i) {
        const int a = s[i * 4 + 3];
        for (int k = 0; k < 3; ++k)
            d[i * 4 + k] = static_cast<std::uint8_t>(Div255((255 - a) * d[i * 4 + k]) + Div255(c[k] * a));
    }
}

// 255 in s leaves d unchanged and 0 clears it; 128 × 128 = 16384 gives 64. The largest product,
// 65025, is just within the range of Div255x8.
void Multiply(std::uint8_t* d, const std::uint8_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4), sv = Load(s + i * 4);
        const __m128i lo =
            Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero)));
        const __m128i hi =
            Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero)));
        Store(d + i * 4, KeepAlpha(dv, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            d[i * 4 + c] = static_cast<std::uint8_t>(Div255(d[i * 4 + c] * s[i * 4 + c]));
}

void BlendColourByRate(std::uint8_t* d, int n, int b, int g, int r, int rate) {
    // The colour's share is the same for all pixels, so it is divided once before the loops.
    // Rounding it apart from d's share gives the same result as BlendByRate with a source of that
    // single colour.
    const int part[3] = {Div255(rate * b), Div255(rate * g), Div255(rate * r)};
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ir = _mm_set1_epi16(static_cast<short>(255 - rate));
    const __m128i add = _mm_setr_epi16(static_cast<short>(part[0]), static_cast<short>(part[1]),
                                       static_cast<short>(part[2]), 0, static_cast<short>(part[0]),
                                       static_cast<short>(part[1]), static_cast<short>(part[2]), 0);
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i * 4);
        const __m128i lo = _mm_add_epi16(add, Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ir)));
        const __m128i hi = _mm_add_epi16(add, Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ir)));
        Store(d + i * 4, KeepAlpha(dv, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            d[i * 4 + c] = static_cast<std::uint8_t>(part[c] + Div255((255 - rate) * d[i * 4 + c]));
}

#if defined(VELTORUN_HAVE_AVX2_PATHS)
namespace {

// The plain copies are bound by load and store width: where the processor has
// 32-byte registers they match a library memcpy only by using them too.
bool HasAvx2() {
    // The processor is asked on the first call only; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Call only when HasAvx2 is true, as the instructions do not exist on other processors. Returns
// the number of pixels done, a multiple of 16, from which the caller continues.
__attribute__((target("avx2"))) int MergeAvx2(std::uint8_t* d, const std::uint8_t* s, int n,
                                              std::uint32_t keep) {
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(keep));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        auto* dp = reinterpret_cast<__m256i*>(d + i * 4);
        auto* sp = reinterpret_cast<const __m256i*>(s + i * 4);
        const __m256i d0 = _mm256_loadu_si256(dp), d1 = _mm256_loadu_si256(dp + 1);
        const __m256i s0 = _mm256_loadu_si256(sp), s1 = _mm256_loadu_si256(sp + 1);
        // Bits set in keep come from d, the others from s.
        _mm256_storeu_si256(dp, _mm256_or_si256(_mm256_and_si256(d0, mask), _mm256_andnot_si256(mask, s0)));
        _mm256_storeu_si256(dp + 1,
                            _mm256_or_si256(_mm256_and_si256(d1, mask), _mm256_andnot_si256(mask, s1)));
    }
    return i;
}

__attribute__((target("avx2"))) int MergeValueAvx2(std::uint8_t* d, int n, std::uint32_t keep,
                                                   std::uint32_t value) {
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(keep));
    // The kept bits are removed from the value once, up front. Otherwise the OR below would mix
    // them into the bits preserved from d.
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(value & ~keep));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        auto* dp = reinterpret_cast<__m256i*>(d + i * 4);
        _mm256_storeu_si256(dp, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(dp), mask), fill));
        _mm256_storeu_si256(dp + 1,
                            _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(dp + 1), mask), fill));
    }
    return i;
}

__attribute__((target("avx2"))) int FillAvx2(std::uint8_t* d, int n, std::uint32_t value) {
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(value));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        auto* dp = reinterpret_cast<__m256i*>(d + i * 4);
        // Nothing of the old pixels survives, so unlike the merges this loop does not load them.
        _mm256_storeu_si256(dp, fill);
        _mm256_storeu_si256(dp + 1, fill);
    }
    return i;
}

}  // namespace
#endif

// The mask selects what stays: keep = 0xFF000000 copies the colour and leaves alpha, 0x00FFFFFF
// copies alpha alone, and 0 copies whole pixels. For n = 45 with AVX2 the first loop does 32
// pixels, the SSE2 loop 8 and the scalar loop the last 5.
void Merge(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
    int i = 0;
#if defined(VELTORUN_HAVE_AVX2_PATHS)
    if (HasAvx2())
        i = MergeAvx2(d, s, n, keep);
#endif
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
    for (; i + 8 <= n; i += 8) {
        const __m128i d0 = Load(d + i * 4), d1 = Load(d + i * 4 + 16);
        const __m128i s0 = Load(s + i * 4), s1 = Load(s + i * 4 + 16);
        Store(d + i * 4, _mm_or_si128(_mm_and_si128(d0, mask), _mm_andnot_si128(mask, s0)));
        Store(d + i * 4 + 16, _mm_or_si128(_mm_and_si128(d1, mask), _mm_andnot_si128(mask, s1)));
    }
#endif
    for (; i < n; ++i) {
        std::uint32_t dv, sv;
        // Copying through memcpy reads a pixel as one 32-bit value without assuming that the row
        // is aligned for it.
        std::memcpy(&dv, d + i * 4, 4);
        std::memcpy(&sv, s + i * 4, 4);
        dv = (dv & keep) | (sv & ~keep);
        std::memcpy(d + i * 4, &dv, 4);
    }
}

// With keep = 0xFF000000, the value 0xFF102030 turns the pixel 0x80AABBCC into 0x80102030: the
// value's own alpha is ignored.
void MergeValue(std::uint8_t* d, int n, std::uint32_t keep, std::uint32_t value) {
    int i = 0;
#if defined(VELTORUN_HAVE_AVX2_PATHS)
    if (HasAvx2())
        i = MergeValueAvx2(d, n, keep, value);
#endif
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i fill = _mm_set1_epi32(static_cast<int>(value & ~keep));
    for (; i + 8 <= n; i += 8) {
        Store(d + i * 4, _mm_or_si128(_mm_and_si128(Load(d + i * 4), mask), fill));
        Store(d + i * 4 + 16, _mm_or_si128(_mm_and_si128(Load(d + i * 4 + 16), mask), fill));
    }
#endif
    for (; i < n; ++i) {
        std::uint32_t dv;
        std::memcpy(&dv, d + i * 4, 4);
        dv = (dv & keep) | (value & ~keep);
        std::memcpy(d + i * 4, &dv, 4);
    }
}

void Fill(std::uint8_t* d, int n, std::uint32_t value) {
    int i = 0;
#if defined(VELTORUN_HAVE_AVX2_PATHS)
    if (HasAvx2())
        i = FillAvx2(d, n, value);
#endif
#if defined(__SSE2__)
    const __m128i fill = _mm_set1_epi32(static_cast<int>(value));
    // Continues in steps of 4 after the AVX2 loop: for n = 23 that loop fills 16 pixels, this one
    // 4 and the scalar loop 3.
    for (; i + 4 <= n; i += 4)
        Store(d + i * 4, fill);
#endif
    for (; i < n; ++i)
        std::memcpy(d + i * 4, &value, 4);
}

}  // namespace graph::rows
