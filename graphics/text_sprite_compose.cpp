/*
 * Turns 4 x 4 samples a pixel of one character into a 32-bit picture with text and edge colours,
 * and holds the size arithmetic for it. The margins and cell size decide how large the coverage
 * and the dilated buffers must be; those are filled before Compose runs. Compose lays flat colour
 * first and leaves the shape to the alpha, which Downsample averages from bytes of 0 or 255, while
 * DownsampleBits does the same from packed bits. Each averaging has an SSE2 path and a plain one,
 * and the two must give identical alphas.
 */
#include "graphics/text_sprite_compose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/contracts/surface_size.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace chipmunk::textsprite {
namespace {

// The ranges are the Shift-JIS lead bytes. 0xA0 to 0xDF, where the half-width katakana lie, and
// 0xF0 upwards count as single bytes and so get the narrow cell.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// Rounds a width up to whole pixels, from 0 to the character size: at size 24, 1.2 gives 2 and
// 30.5 gives 24.
int ClampedCeil(float width, int size) {
    // Written as a negated test so that NaN ends here too, along with zero and negative widths.
    if (!(width > 0.0f))
        return 0;
    const double up = std::ceil(static_cast<double>(width));
    // Compared as doubles before the cast, since a huge or infinite width does not fit an int. A
    // negative size gives 0.
    return up >= size ? std::max(size, 0) : static_cast<int>(up);
}

}  // namespace

// Only the first byte decides: a lead byte takes the full size, anything else half of it rounded
// up, so size 25 gives 13.
int CellWidth(std::string_view text, int size) {
    if (text.empty())
        return 0;
    // 64-bit: a size from a script may be the largest int.
    return IsLeadByte(static_cast<unsigned char>(text[0])) ? size
                                                           : static_cast<int>((std::int64_t{size} + 1) / 2);
}

int CellHeight(std::string_view text, int size) {
    return text.empty() ? 0 : size;
}

// Two bytes join with the first one high: 0x82 0xA0 gives 0x82A0. Empty text and text of three
// bytes or more give 0. The casts keep bytes from 0x80 up from turning negative where char is
// signed.
int CharacterCode(std::string_view text) {
    if (text.size() == 1)
        return static_cast<unsigned char>(text[0]);
    if (text.size() == 2)
        return static_cast<unsigned char>(text[0]) * 256 + static_cast<unsigned char>(text[1]);
    return 0;
}

// The margin is the larger of the two widths, not their sum, so Compose has to shift the bold
// glyph inwards when the edge is wider.
Margins ComputeMargins(const CTextSpriteProperty& property) {
    Margins m;
    m.bold = ClampedCeil(property.m_boldWidth, property.m_size);
    m.edge = ClampedCeil(property.m_edgeWidth, property.m_size);
    m.margin = std::max(m.bold, m.edge);
    return m;
}

// Swaps the held pair for a new one, changing the caller's pointers through the references. Null
// is accepted on either side, so passing two nulls just lets go of what is held.
void HoldServices(ISurfaceFactory*& heldFactory, IGraph*& heldGraph, ISurfaceFactory* factory,
                  IGraph* graph) {
    // The new references are taken before the old ones are dropped: when the same object is passed
    // again, releasing first could destroy it while it is still wanted.
    if (factory)
        factory->AddRef();
    if (graph)
        graph->AddRef();
    if (heldFactory)
        heldFactory->Release();
    if (heldGraph)
        heldGraph->Release();
    heldFactory = factory;
    heldGraph = graph;
}

// Tests the size in samples, not pixels: a cell 24 wide with a margin of 2 asks for (24 + 4) x 4 =
// 112 columns.
bool FitsSizeRule(std::int64_t width, std::int64_t height, std::int64_t margin) {
    const std::int64_t w = (width + 2 * margin) * kScale;
    const std::int64_t h = (height + 2 * margin) * kScale;
    // The products are 64-bit and checked here because the casts below would otherwise cut a large
    // size down to a wrong one that might pass.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return false;
    surfacefactory::SurfaceSize size;
    return surfacefactory::ComputeSurfaceSize(static_cast<int>(w), static_cast<int>(h), size);
}

// Readies a cleared area of width x height samples, keeping the present storage when it is large
// enough. The used size can therefore be smaller than the surface, and readers must go by
// UsedWidth and UsedHeight. A negative size fails and leaves the used size as it was.
bool CCoverageBitmap::Size(int width, int height) {
    if (width < 0 || height < 0)
        return false;
    if (width > 0 && height > 0 &&
        (!m_made || m_surface.GetWidth() < width || m_surface.GetHeight() < height)) {
        // A bitmap of exactly this size replaces the old one, with the spare
        // row below that the drawing may touch.
        if (!m_surface.Create(width, height + 1))
            return false;
        m_made = true;
    } else if ((width > 0 || height > 0) && !m_made) {
        // With one side 0 there is nothing to draw, but a first call still makes a small surface,
        // at least 1 x 2, so that the bitmap has storage.
        if (!m_surface.Create(std::max(width, 1), std::max(height, 1) + 1))
            return false;
        m_made = true;
    }
    m_usedWidth = width;
    m_usedHeight = height;
    // Only the used area is wiped; samples of an earlier, larger character may remain outside it.
    m_surface.Clear(width, height);
    return true;
}

void CCoverageBitmap::Reset() {
    // Release gives up the storage and AddRef restores the one reference an embedded surface
    // keeps. Without a created surface there is nothing to give up, so the pair is skipped.
    if (m_made) {
        m_surface.Release();
        m_surface.AddRef();
    }
    m_made = false;
    m_usedWidth = 0;
    m_usedHeight = 0;
}

namespace {

// The alpha of n set samples out of 16.
inline std::uint8_t Level(unsigned n) {
    // 16 samples give 4080 >> 4 = 255, 8 give 127 and 1 gives 15. This equals summing n bytes of
    // 255 and shifting, so bits and bytes yield the same alpha.
    return static_cast<std::uint8_t>((255u * n) >> kShift);
}

#if defined(__SSE2__) && defined(__x86_64__)
// Sixteen alphas, in order, into the alpha of sixteen 32-bit pixels, their
// colour kept.
inline void WriteSixteenLevels(__m128i levels, std::uint8_t* pixels) {
    const __m128i zero = _mm_setzero_si128();
    // Each level to the top byte of its pixel.
    const __m128i first = _mm_unpacklo_epi8(zero, levels);
    const __m128i second = _mm_unpackhi_epi8(zero, levels);
    // Interleaving with zeros below, first by bytes and then by words, moves a level to bits 24 to
    // 31, which is the fourth byte in memory.
    const __m128i alphas[4] = {_mm_unpacklo_epi16(zero, first), _mm_unpackhi_epi16(zero, first),
                               _mm_unpacklo_epi16(zero, second), _mm_unpackhi_epi16(zero, second)};
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (int i = 0; i < 4; ++i) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + 16 * i);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), colour), alphas[i]));
    }
}

// Sixteen pixels' counts of set samples, in order, as their alpha.
inline void WriteSixteenAlphas(__m128i counts, std::uint8_t* pixels) {
    const __m128i zero = _mm_setzero_si128();
    // 255 n >> 4 as (256 n - n) >> 4, sixteen bits a count.
    __m128i low = _mm_unpacklo_epi8(counts, zero);
    __m128i high = _mm_unpackhi_epi8(counts, zero);
    // The largest count, 16, makes 4096 - 16 = 4080, well inside sixteen bits, and comes out as
    // 255, the same as Level gives.
    low = _mm_srli_epi16(_mm_sub_epi16(_mm_slli_epi16(low, 8), low), kShift);
    high = _mm_srli_epi16(_mm_sub_epi16(_mm_slli_epi16(high, 8), high), kShift);
    WriteSixteenLevels(_mm_packus_epi16(low, high), pixels);
}

// The 4 x 4 averages of sixteen pixels: 64 columns from `column` of the
// `count` sample rows (up to four; the missing ones count as 0).
inline void AverageSixteen(const std::uint8_t* const* rows, int count, int column, std::uint8_t* pixels) {
    // The caller must ensure that 64 bytes from `column` can be read in each given row and that 64
    // bytes of pixels can be written.
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    __m128i fours[4];
    for (int c = 0; c < 4; ++c) {
        // Sixteen columns summed down the rows, then in pairs, then in fours.
        __m128i low = zero, high = zero;
        for (int j = 0; j < count; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + column + 16 * c));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        // Multiplying by one and adding neighbours sums pairs of columns. Four rows of 255 make
        // 1020 a column, 2040 a pair and 4080 a pixel, so the signed packing never saturates.
        const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(low, ones), _mm_madd_epi16(high, ones));
        fours[c] = _mm_madd_epi16(pairs, ones);
    }
    const __m128i first = _mm_srli_epi16(_mm_packs_epi32(fours[0], fours[1]), kShift);
    const __m128i second = _mm_srli_epi16(_mm_packs_epi32(fours[2], fours[3]), kShift);
    WriteSixteenLevels(_mm_packus_epi16(first, second), pixels);
}
#endif

}  // namespace

// Writes only the alpha of `out`; its colour stays as the caller filled it. Samples missing to the
// right, below or altogether count as 0, so pixels beyond them become transparent rather than
// keeping an old alpha.
void Downsample(CSurface8bpp& samples, int width, int height, ISurface* out) {
    const int ow = out->GetWidth();
    const int oh = out->GetHeight();
    const bool hasSamples = samples.GetPixelAddress(0, 0) != nullptr;
    // Only the columns under the output are read.
    const int used = hasSamples ? std::clamp(width, 0, kScale * std::max(ow, 0)) : 0;
    // Per output row, the column sums of its sample rows, then groups of four.
    thread_local std::vector<std::uint16_t> sums;
    thread_local std::vector<std::uint8_t> values;
    // The row buffers persist per thread to spare an allocation for each character; their old
    // contents are overwritten before being read.
    sums.resize(static_cast<std::size_t>(used));
    values.resize(static_cast<std::size_t>(std::max(ow, 0)));
    std::uint16_t* sum = sums.data();
    std::uint8_t* value = values.data();
    for (int y = 0; y < oh; ++y) {
        // Pixels done sixteen at a time, while their 64 columns are all read.
        int start = 0;
#if defined(__SSE2__) && defined(__x86_64__)
        // The wide path needs alpha inside the pixel and pixels four bytes apart. The width test
        // comes first because the spacing is measured on pixel 1.
        if (ow > 1 && out->GetAlphaAddress(0, y) == nullptr &&
            out->GetPixelAddress(1, y) - out->GetPixelAddress(0, y) == 4) {
            const std::uint8_t* rows[kScale] = {};
            int count = 0;
            // At the bottom fewer than four rows may be left: with a height of 10, output row 2
            // gets only sample rows 8 and 9.
            while (count < kScale && kScale * y + count < height && used > 0) {
                rows[count] = samples.Row(kScale * y + count);
                ++count;
            }
            std::uint8_t* pixels = out->GetPixelAddress(0, y);
            for (; kScale * start + 64 <= used && start + 16 <= ow; start += 16)
                AverageSixteen(rows, count, kScale * start, pixels + 4 * static_cast<std::ptrdiff_t>(start));
        }
#endif
        const int from = kScale * start;
        for (int j = 0; j < kScale; ++j) {
            const int sy = kScale * y + j;
            // Sums still hold the previous output row, so they are zeroed when not even the first
            // sample row exists. If a later one is missing, stopping is enough: the rows added so
            // far stand and the rest count as 0.
            if (sy >= height || used == 0) {
                if (j == 0)
                    std::fill(sum + std::min(from, used), sum + used, std::uint16_t{0});
                break;
            }
            const std::uint8_t* row = samples.Row(sy);
            // The first row is assigned, not added, which saves clearing the sums.
            if (j == 0) {
                for (int i = from; i < used; ++i)
                    sum[i] = row[i];
            } else {
                for (int i = from; i < used; ++i)
                    sum[i] = static_cast<std::uint16_t>(sum[i] + row[i]);
            }
        }
        static_assert(kScale == 4, "four samples a pixel in a row");
        const int whole = used / kScale;
        for (int x = start; x < whole; ++x) {
            const std::uint16_t* four = sum + kScale * x;
            value[x] = static_cast<std::uint8_t>((four[0] + four[1] + four[2] + four[3]) >> kShift);
        }
        // Pixels only partly over the samples, or wholly past them. With 10 columns used, pixel 2
        // sums columns 8 and 9 but is still divided by 16, and pixel 3 gets 0.
        for (int x = std::max(start, whole); x < ow; ++x) {
            unsigned total = 0;
            for (int i = kScale * x; i < std::min(kScale * x + kScale, used); ++i)
                total += sum[i];
            value[x] = static_cast<std::uint8_t>(total >> kShift);
        }
        if (ow <= 0)
            continue;
        if (out->GetAlphaAddress(0, y) != nullptr) {
            for (int x = start; x < ow; ++x)
                *out->GetAlphaAddress(x, y) = value[x];
            continue;
        }
        // Pixels of a row lie evenly spaced, alpha the fourth byte.
        std::uint8_t* alpha = out->GetPixelAddress(0, y) + 3;
        // A picture one pixel wide has no neighbour to measure; the 4 is then only multiplied by x
        // = 0.
        const std::ptrdiff_t step = ow > 1 ? out->GetPixelAddress(1, y) - (alpha - 3) : 4;
        for (int x = start; x < ow; ++x)
            alpha[x * step] = value[x];
    }
}

// Takes rows of packed bits, the top bit of a byte leftmost, and counts set bits instead of adding
// bytes. Rows are read in whole eight-byte words, so every row, the last included, needs 8 bytes
// readable for each word, even where the mask drops some of them.
void DownsampleBits(const std::uint8_t* rows, int pitch, int width, int height, ISurface* out) {
    static_assert(kScale == 4 && kShift == 4, "4 x 4 samples a pixel");
    const int ow = out->GetWidth();
    const int oh = out->GetHeight();
    if (ow <= 0)
        return;
    // Only the columns under the output and below the width are counted.
    const int counted = std::clamp(std::min(width, kScale * ow), 0, 8 * pitch);
    const int words = (counted + 63) / 64;
    // The last word's counted columns: whole bytes, then the top bits of one.
    const int tail = counted - 64 * (words - 1);
    // For 20 columns left, two whole bytes and the top four bits of the third stay: 0xF0FFFF, as
    // the first byte lies lowest in the word. A full word is handled apart because a shift by 64
    // is undefined.
    const std::uint64_t lastMask =
        tail >= 64 ? ~std::uint64_t{0}
                   : ((std::uint64_t{1} << (8 * (tail / 8))) - 1) |
                         (std::uint64_t{(0xFF00u >> (tail % 8)) & 0xFFu} << (8 * (tail / 8)));
    thread_local std::vector<std::uint8_t> values;
    values.resize(static_cast<std::size_t>(std::max(ow, 16 * words)));
    std::uint8_t* value = values.data();
    for (int y = 0; y < oh; ++y) {
        // Straight into the pixels' alpha when they lie evenly spaced (the
        // alpha the fourth byte), else through a row of values.
        const bool plane = out->GetAlphaAddress(0, y) != nullptr;
        // With a separate alpha plane the row is gathered in `value` at step 1 and copied out at
        // the end.
        std::uint8_t* alpha = plane ? value : out->GetPixelAddress(0, y) + 3;
        const std::ptrdiff_t step = plane ? 1 : ow > 1 ? out->GetPixelAddress(1, y) - (alpha - 3) : 4;
        int x = 0;
        for (int w = 0; w < words && x < ow; ++w) {
            // Per eight bytes, the set bits of each group of four columns (one
            // output pixel), summed over the pixel's sample rows: a byte's
            // first four columns (its top half) are an even pixel, its last
            // four the odd one after it.
#if defined(__SSE2__) && defined(__x86_64__)
            // Two words at once while 32 pixels remain.
            if (!plane && step == 4 && w + 1 < words && x + 32 <= ow) {
                // The lower word is never the last one here, so it is kept whole; only the upper
                // one may need the mask.
                const __m128i last = _mm_set_epi64x(static_cast<long long>(w + 1 == words - 1 ? lastMask : ~0ull), -1);
                __m128i even2 = _mm_setzero_si128(), odd2 = _mm_setzero_si128();
                for (int j = 0; j < kScale; ++j) {
                    const int sy = kScale * y + j;
                    if (sy >= height)
                        break;
                    __m128i v = _mm_and_si128(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                            rows + static_cast<std::ptrdiff_t>(sy) * pitch + 8 * w)),
                        last);
                    // Counts bits in pairs, then in fours, within each byte. 0xF1 becomes 0xA1 and
                    // then 0x41: four set for the even pixel, one for the odd. Bits shifted in
                    // from the next byte are masked off.
                    v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi64(v, 1), _mm_set1_epi8(0x55)));
                    v = _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x33)),
                                     _mm_and_si128(_mm_srli_epi64(v, 2), _mm_set1_epi8(0x33)));
                    even2 = _mm_add_epi8(even2, _mm_and_si128(_mm_srli_epi64(v, 4), _mm_set1_epi8(0x0F)));
                    odd2 = _mm_add_epi8(odd2, _mm_and_si128(v, _mm_set1_epi8(0x0F)));
                }
                std::uint8_t* pixels = alpha - 3 + 4 * static_cast<std::ptrdiff_t>(x);
                // Interleaving even and odd counts restores the pixels' left-to-right order; each
                // call fills 16 pixels, or 64 bytes.
                WriteSixteenAlphas(_mm_unpacklo_epi8(even2, odd2), pixels);
                WriteSixteenAlphas(_mm_unpackhi_epi8(even2, odd2), pixels + 64);
                x += 32;
                // Together with the loop's own step this passes both words, keeping x at 16 pixels
                // a word.
                ++w;
                continue;
            }
#endif
            std::uint64_t even = 0, odd = 0;
            for (int j = 0; j < kScale; ++j) {
                const int sy = kScale * y + j;
                if (sy >= height)
                    break;
                std::uint64_t v = 0;
                std::memcpy(&v, rows + static_cast<std::ptrdiff_t>(sy) * pitch + 8 * w, sizeof v);
                if (w == words - 1)
                    v &= lastMask;
                v -= (v >> 1) & 0x5555555555555555u;
                v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
                // Four rows add at most 4 each, so a byte reaches 16 at most and never carries
                // into its neighbour.
                even += (v >> 4) & 0x0F0F0F0F0F0F0F0Fu;
                odd += v & 0x0F0F0F0F0F0F0F0Fu;
            }
#if defined(__SSE2__) && defined(__x86_64__)
            if (!plane && step == 4 && x + 16 <= ow) {
                WriteSixteenAlphas(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(even)),
                                                     _mm_cvtsi64_si128(static_cast<long long>(odd))),
                                   alpha - 3 + 4 * static_cast<std::ptrdiff_t>(x));
                x += 16;
                continue;
            }
#endif
            // Pixel k takes byte k / 2 of its half: k = 5 reads byte 2 of the odd counts. The test
            // on x cuts the last word at the picture's edge.
            for (int k = 0; k < 16 && x < ow; ++k, ++x)
                alpha[x * step] = Level(static_cast<unsigned>((((k & 1) ? odd : even) >> (8 * (k >> 1))) & 0xFF));
        }
        // Pixels past the counted words get alpha 0 explicitly, since `out` may hold anything
        // there.
        for (; x < ow; ++x)
            alpha[x * step] = 0;
        if (plane) {
            for (int i = 0; i < ow; ++i)
                *out->GetAlphaAddress(i, y) = value[i];
        }
    }
}

// Needs the coverage filled and, where bold or edge is at least 1, the matching buffer already
// dilated. False means that the glyph surface could not be made; `out` then already holds the edge
// colour fill.
bool Compose(IGraph* graph, ISurfaceFactory* factory, ISurface* out, const CTextSpriteProperty& property,
             int bold, int edge, int margin, CTextBoldBuf& boldBuffer, CTextBoldBuf& edgeBuffer,
             CCoverageBitmap& coverage) {
    const std::uint32_t text = property.m_textColor;
    const int width = out->GetWidth();
    const int height = out->GetHeight();
    auto downsampleGlyph = [&](ISurface* target) {
        if (bold >= 1)
            Downsample(boldBuffer.Samples(), boldBuffer.Width(), boldBuffer.Height(), target);
        else
            Downsample(coverage.Samples(), coverage.UsedWidth(), coverage.UsedHeight(), target);
    };
    // The whole picture takes the text colour and the glyph becomes its alpha, so soft borders
    // carry no foreign colour.
    if (edge < 1 || edge <= bold) {
        // No edge, or one the bold width hides.
        graph->FillRect(out, 0, 0, width, height, CTextSpriteProperty::Red(text),
                        CTextSpriteProperty::Green(text), CTextSpriteProperty::Blue(text), 0);
        downsampleGlyph(out);
        return true;
    }
    const std::uint32_t edgeColor = property.m_edgeColor;
    graph->FillRect(out, 0, 0, width, height, CTextSpriteProperty::Red(edgeColor),
                    CTextSpriteProperty::Green(edgeColor), CTextSpriteProperty::Blue(edgeColor), 0);
    const int gw = bold >= 1 ? boldBuffer.Width() / kScale : coverage.UsedWidth() / kScale;
    const int gh = bold >= 1 ? boldBuffer.Height() / kScale : coverage.UsedHeight() / kScale;
    // The glyph serves only as a mask: its colour is never filled, as the blend is handed the text
    // colour separately.
    ISurface* glyph = factory->CreateColourAlpha(gw, gh, 32);
    if (!glyph)
        return false;
    downsampleGlyph(glyph);
    // The bold buffer is taken to carry `bold` pixels of margin of its own. With bold 2 and margin
    // 5 it goes to 3, which puts the cell at 5, just where plain coverage lands with bold 0.
    const int at = margin - std::max(bold, 0);
    graph->BlendColourBySourceAlpha(out, at, at, glyph, 0, 0, gw, gh, CTextSpriteProperty::Red(text),
                                    CTextSpriteProperty::Green(text), CTextSpriteProperty::Blue(text));
    glyph->Release();
    // This must come last: it sets the alpha of every pixel from the edge shape, replacing the
    // fill's and whatever the blend left, while the mixed colours stay.
    Downsample(edgeBuffer.Samples(), edgeBuffer.Width(), edgeBuffer.Height(), out);
    return true;
}

}  // namespace chipmunk::textsprite
