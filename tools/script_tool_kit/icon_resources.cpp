/*
 * Draws the tools' icons in code, as 16 x 16 pictures built from boxes and diamonds.
 * LoadIconPicture starts each one fully transparent and lays shapes over each other, so the order
 * of the calls within a case decides which colour stays visible. SetWindowIconResource draws into
 * a temporary buffer and passes it on to the window.
 */
#include "tools/script_tool_kit/icon_resources.h"

#include <cstdlib>

#include "platform/window/window.h"

namespace dpanalysis {
namespace {

// Colours are 0xAARRGGBB words, which lie in memory as B, G, R, A on a little-endian machine. The
// top byte must be FF for a pixel to be opaque.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A 16 x 16 picture under construction; alpha 0 wherever nothing is drawn.
class CIconPicture {
public:
    // Keeps a reference, so the caller's vector must outlive this object. Its earlier content is
    // replaced by 256 transparent pixels.
    explicit CIconPicture(std::vector<std::uint32_t>& pixels) : m_pixels(pixels) {
        m_pixels.assign(kIconSize * kIconSize, 0);
    }
    // Points outside the picture are dropped, so the shapes built on this need no clipping of
    // their own.
    void Set(int x, int y, std::uint32_t colour) {
        if (x >= 0 && x < kIconSize && y >= 0 && y < kIconSize)
            m_pixels[static_cast<std::size_t>(y * kIconSize + x)] = colour;
    }
    // Fills [x0, x1) x [y0, y1).
    void Box(int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, colour);
    }
    // A framed box: `frame` on its edges, `fill` inside.
    void Framed(int x0, int y0, int x1, int y1, std::uint32_t frame, std::uint32_t fill) {
        Box(x0, y0, x1, y1, frame);
        Box(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
    }
    // Colours the pixels at most 4 steps from (8, 8), counted along rows and columns: one pixel in
    // row 4, nine in row 8, one in row 12.
    void Diamond(std::uint32_t colour) {
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x)
                if (std::abs(x - 8) + std::abs(y - 8) <= 4)
                    Set(x, y, colour);
    }

private:
    std::vector<std::uint32_t>& m_pixels;
};

}  // namespace

bool LoadIconPicture(int id, std::vector<std::uint32_t>& pixels) {
    CIconPicture icon(pixels);
    switch (id) {
        case kIconClass:  // a framed box with a bar on top
            icon.Box(2, 3, 14, 13, kBlack);
            // The two fills leave black showing in rows 3, 5 and 12, so row 5 divides the blue bar
            // in row 4 from the body in rows 6 to 11.
            icon.Box(3, 6, 13, 12, 0xFFFFE080u);
            icon.Box(3, 4, 13, 5, 0xFF2040C0u);
            break;
        case kIconStruct:
            icon.Box(4, 4, 12, 12, 0xFF808080u);
            break;
        case kIconMember:
            icon.Box(4, 4, 12, 12, 0xFFA0A0A0u);
            break;
        case kIconConstructor:
            icon.Diamond(0xFF00A000u);
            break;
        case kIconDestructor:
            icon.Diamond(0xFFC00000u);
            break;
        case kIconFolder:
            // Only row 4 of this box stays visible as the folder's tab, since the body drawn next
            // begins at row 5.
            icon.Box(1, 4, 7, 6, 0xFFC0A000u);
            icon.Box(1, 5, 15, 13, 0xFFC0A000u);
            icon.Box(2, 6, 14, 12, 0xFFFFE060u);
            break;
        case kIconFunction:
            icon.Diamond(0xFF8000C0u);
            break;
        case kIconHashFunction:
            icon.Diamond(0xFFE08000u);
            break;
        case kIconGlobal:
            icon.Box(4, 4, 12, 12, 0xFF4080C0u);
            break;
        case kIconLocal:
            icon.Box(4, 4, 12, 12, 0xFF40A080u);
            break;
        case kIconDebugger:  // a red bug on a white page
            icon.Framed(1, 0, 15, 16, kBlack, kWhite);
            icon.Box(5, 4, 11, 12, 0xFFC00000u);
            // Three pairs of legs, two pixels long, on both sides of the body's columns 5 to 10.
            for (int y : {5, 8, 11}) {
                icon.Set(3, y, kBlack), icon.Set(4, y, kBlack);
                icon.Set(11, y, kBlack), icon.Set(12, y, kBlack);
            }
            break;
        case kIconVariableViewer:  // a table of names and values
            icon.Framed(0, 1, 16, 15, kBlack, kWhite);
            icon.Box(1, 2, 15, 5, 0xFF2040C0u);
            for (int y : {7, 10, 13})
                icon.Box(2, y, 6, y + 1, 0xFF0000C0u), icon.Box(8, y, 14, y + 1, kBlack);
            icon.Box(7, 5, 8, 14, 0xFF808080u);
            break;
        case kIconLogViewer:  // a page of lines
            icon.Framed(2, 0, 14, 16, kBlack, kWhite);
            // Lines fall on rows 3, 6, 9 and 12. The odd rows are 8 pixels long and the even ones
            // 6, which gives the page a ragged right edge.
            for (int y = 3; y < 14; y += 3)
                icon.Box(4, y, y % 2 ? 12 : 10, y + 1, 0xFF404040u);
            break;
        default:
            // The constructor above has already filled the vector with 256 pixels, so it is
            // emptied here.
            pixels.clear();
            return false;
    }
    return true;
}

bool SetWindowIconResource(platform::WindowHandle window, int id) {
    std::vector<std::uint32_t> pixels;
    // The && stops at an unknown id, so the window is then left untouched.
    return LoadIconPicture(id, pixels) &&
           platform::window::SetWindowIcon(window, pixels.data(), kIconSize, kIconSize);
}

}  // namespace dpanalysis
