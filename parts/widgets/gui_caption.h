#pragma once

#include <functional>
#include <string>

namespace partsengine {

class CCharSpriteProperty;

// Pixel width of one character (one or two Shift-JIS bytes) in the current
// text style.
using TextWidthFunction = std::function<int(const std::string& character)>;

// The size of a widget caption: Shift-JIS bytes, 0x0A starting a new line,
// each character its text width plus the character spacing, lines a cell
// plus the line spacing apart; one character spacing and one line spacing
// are taken off at the end. A lead byte that ends the caption is measured
// alone. Without a width function the style becomes the sprite engine's
// current text style and the engine measures.
void MeasureCaption(const CCharSpriteProperty& style, const std::string& caption, int characterSpacing,
                    int lineSpacing, int& width, int& height, const TextWidthFunction& widthOf = nullptr);

// The caption's top-left corner for a grid position 1 to 9 (row by row from
// the top left, 3 pixels in from the edges); any other position is (0, 0).
void PlaceCaption(int position, int pictureWidth, int pictureHeight, int textWidth, int textHeight, int& x,
                  int& y);

// True for a byte that starts a two-byte Shift-JIS character.
inline bool IsCaptionLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

}  // namespace partsengine
