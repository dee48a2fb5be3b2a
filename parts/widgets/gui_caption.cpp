/*
 * Measures a caption in pixels and finds where its top-left corner goes on a picture.
 * MeasureCaption walks the bytes once, summing widths per line and keeping the widest.
 * PlaceCaption takes such a size and picks a grid cell. Both calculate in long long and narrow to
 * int through Clamp at the end.
 */
#include "parts/widgets/gui_caption.h"

#include <algorithm>
#include <climits>

#include "parts/sprites/char_sprite_property.h"
#include "parts/drawing/sprite_engine_wrapper.h"

namespace partsengine {

namespace {

int Clamp(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void MeasureCaption(const CCharSpriteProperty& style, const std::string& caption, int characterSpacing,
                    int lineSpacing, int& width, int& height, const TextWidthFunction& widthOf) {
    CSpriteEngineWrapper engine;
    if (!widthOf)
        style.ApplyToSpriteEngine();
    // Spacings come from scripts: the sums are kept wide and clamped.
    const long long cell = style.GetCellSize();
    long long line = 0;
    long long wide = 0;
    long long high = cell;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const auto byte = static_cast<unsigned char>(caption[i]);
        if (byte == 0x0A) {
            high += cell + lineSpacing;
            wide = std::max(wide, line);
            line = 0;
            continue;
        }
        std::size_t length = 1;
        // The second byte is taken whatever its value, so a 0x0A straight after a lead byte
        // belongs to the character and starts no line.
        if (IsCaptionLeadByte(byte) && i + 1 < caption.size())
            length = 2;
        const std::string character = caption.substr(i, length);
        i += length - 1;
        const int characterWidth = widthOf ? widthOf(character) : engine.GetTextWidth(character);
        line += static_cast<long long>(characterWidth) + characterSpacing;
    }
    // Two 8-pixel characters with spacing 2 add up to 20 and end as 18; an empty caption gives
    // minus the spacing.
    wide = std::max(wide, line) - characterSpacing;
    // With cell 16 and spacing 4, one line gives 12 and two give 32.
    high -= lineSpacing;
    width = Clamp(wide);
    height = Clamp(high);
}

void PlaceCaption(int position, int pictureWidth, int pictureHeight, int textWidth, int textHeight, int& x,
                  int& y) {
    // The 6 is the 3-pixel margin on both sides: picture 100 and text 40 leave 54, so the middle
    // column starts at 27 + 3 = 30. Text too large for the picture makes this negative.
    const long long freeWidth = static_cast<long long>(pictureWidth) - textWidth - 6;
    const long long freeHeight = static_cast<long long>(pictureHeight) - textHeight - 6;
    if (position < 1 || position > 9) {
        x = y = 0;
        return;
    }
    // Position 6 gives column 2 and row 1, the right end of the middle row.
    const int column = (position - 1) % 3;
    const int row = (position - 1) / 3;
    x = Clamp((column == 0 ? 0 : column == 1 ? freeWidth / 2 : freeWidth) + 3);
    y = Clamp((row == 0 ? 0 : row == 1 ? freeHeight / 2 : freeHeight) + 3);
}

}  // namespace partsengine
