#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/contracts/surface_interface.h"
#include "graphics/graph_interface.h"
#include "graphics/surface_8bpp.h"
#include "graphics/text_bold_buf.h"
#include "graphics/text_sprite_property.h"

// What the text creator and the dash creator share: the character cell, the
// coverage bitmap, the 4 x 4 downsampling and the composition of text colour,
// bold and edge into a surface.
namespace chipmunk::textsprite {

inline constexpr int kScale = 4;  // samples a pixel in each direction
inline constexpr int kShift = 4;  // sum of 16 samples >> 4

// The cell of a one-character Shift-JIS text at `size`: full width for a lead
// byte, half width otherwise, 0 x 0 for an empty text.
int CellWidth(std::string_view text, int size);
int CellHeight(std::string_view text, int size);
// The byte, or lead × 256 + trail, or 0 for any other length.
int CharacterCode(std::string_view text);

// Bold and edge widths as whole pixels clamped to [0, size] (a negative or NaN
// width is no bold), and the margin they need.
struct Margins {
    int bold = 0;
    int edge = 0;
    int margin = 0;
};
Margins ComputeMargins(const CTextSpriteProperty& property);

// True when a surface of (w + 2m) x (h + 2m) pixels and its 4 x 4 samples fit
// the size rule of surfaces; computed in 64 bits.
bool FitsSizeRule(std::int64_t width, std::int64_t height, std::int64_t margin);

// The coverage bitmap: 8-bit samples, replaced by an exact one when a request
// is wider or higher than what it holds.
class CCoverageBitmap {
public:
    // Sizes to (w, h) and clears that area; false when it cannot be made.
    bool Size(int width, int height);
    void Reset();
    CSurface8bpp& Samples() { return m_surface; }
    int UsedWidth() const { return m_usedWidth; }
    int UsedHeight() const { return m_usedHeight; }

private:
    CSurface8bpp m_surface;
    bool m_made = false;
    int m_usedWidth = 0;
    int m_usedHeight = 0;
};

// Writes the 4 x 4 averages of the w x h samples into the alpha of `out`;
// samples outside w x h count as 0.
void Downsample(CSurface8bpp& samples, int width, int height, ISurface* out);
// Downsample of samples that are 0 or 255 held as bits (rows `pitch` bytes
// apart, eight columns a byte with the first in the top bit, each row read in
// whole 64-bit words): the same alpha. Bits at or past the width count as 0.
void DownsampleBits(const std::uint8_t* rows, int pitch, int width, int height, ISurface* out);

// Makes (factory, graph) the held pair: references on the new pair are taken
// before the old ones go, so handing the same pair again keeps it alive.
// Null for both lets go of them.
void HoldServices(ISurfaceFactory*& heldFactory, IGraph*& heldGraph, ISurfaceFactory* factory, IGraph* graph);

// Colours, bold and edge into `out`; false when a scratch surface cannot be
// made.
bool Compose(IGraph* graph, ISurfaceFactory* factory, ISurface* out, const CTextSpriteProperty& property,
             int bold, int edge, int margin, CTextBoldBuf& boldBuffer, CTextBoldBuf& edgeBuffer,
             CCoverageBitmap& coverage);

}  // namespace chipmunk::textsprite
