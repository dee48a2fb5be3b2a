#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "platform/handles.h"

namespace dpparts {

// One caption of a list header.
class CListHeaderParts {
public:
    virtual ~CListHeaderParts() = default;

    std::string m_caption = "None";
    bool m_shown = true;
};

// A strip of captions drawn into its own back buffer, left to right with
// each byte half the font size wide. Hidden captions take no room but keep
// their index.
class CListHeader {
public:
    CListHeader();
    virtual ~CListHeader() = default;

    // A caption of blanks only adds nothing.
    void AddItem(const std::string& caption);
    // Every caption equal to `caption` gets the shown value.
    void SetItemShown(const std::string& caption, bool shown);
    bool Resize(platform::WindowHandle window, int width, int height);
    // False when the buffer already showed the strip as it would be drawn.
    bool Draw(int scrollX, bool hoverAllowed, int mouseX, int mouseY);
    // The index of the shown caption under the point (which becomes the
    // selected one), or -1. A point on a boundary between two captions hits
    // neither.
    int HitTest(int scrollX, int mouseX, int mouseY);

    std::vector<CListHeaderParts> m_items;
    std::uint32_t m_background = 0xFFFFFF;  // 0xRRGGBB
    std::uint32_t m_lineColour = 0xFFFFFF;
    win32only::CDIBSurface m_buffer;
    int m_textHeight = 0;
    int m_leftMargin = 0;
    win32only::CFont m_font;
    int m_selected = 0;

private:
    struct DrawnCaption {
        std::string text;
        int x;
        std::uint32_t colour;
        std::uint32_t background;
        bool operator==(const DrawnCaption&) const = default;
    };
    std::vector<DrawnCaption> m_drawn;
    int m_drawnY = 0;
    std::uint32_t m_drawnBackground = 0;
    std::uint32_t m_drawnLine = 0;
    bool m_drawnValid = false;
};

// The number at the start of a row's text: its first 12 bytes read as a
// decimal number (leading blanks and a sign allowed); 0 without digits.
std::int32_t ParseRowNumber(const std::string& row);

// A list of text rows drawn into a back buffer, with a selected, a hover
// and marked rows; a row whose last byte is "0" is drawn grey. The last
// byte is a marker and drawn as a blank.
class CListToView {
public:
    CListToView();
    virtual ~CListToView() = default;

    bool Resize(platform::WindowHandle window, int width, int height);
    // Draws the rows and answers the text (without marker) of the row
    // clicked when `click` is set, else "". Rows are known by `numbers`
    // when given (one per row), else by the number their text starts with.
    std::string Draw(const std::vector<std::string>& rows, int scrollX, int mouseY, bool click,
                     const std::vector<std::int32_t>* numbers = nullptr);
    // Whether the last Draw painted the buffer (false when it already
    // showed the rows as they would be drawn).
    bool Painted() const { return m_painted; }

    win32only::CDIBSurface m_buffer;
    win32only::CFont m_font;
    int m_margin = 0;
    std::int32_t m_selectedNumber = 0;
    std::int32_t m_pickedNumber = 0;
    int m_clickY = 0;
    std::vector<std::int32_t> m_markedNumbers;
    std::uint32_t m_selectedColour = 0xFFC8C8;  // 0xRRGGBB
    std::uint32_t m_hoverColour = 0xFFE6E6;

private:
    // What the buffer shows since the last paint: a draw that would paint
    // the same rows the same way at the same offset leaves the buffer alone.
    struct DrawnRow {
        std::string text;
        std::uint32_t colour;
        std::uint32_t background;
        bool operator==(const DrawnRow&) const = default;
    };
    std::vector<DrawnRow> m_drawn;
    int m_drawnX = 0;
    int m_drawnMargin = 0;
    int m_drawnRowHeight = 0;
    bool m_drawnValid = false;
    bool m_painted = false;
};

// Fills a horizontal run of pixels in 0xRRGGBB, clipped to the surface.
void FillRow(win32only::CDIBSurface& surface, int y, int x0, int x1, std::uint32_t rgb);

// The rows of the part tree for a list of part numbers: each listed part
// whose parent is not a listed part starts a tree when it has no parent at
// all; children follow their parents depth first. Every row spells the
// numbers on its path as " - " and "%10d" each, then the marker "1".
// `parentOf` gives a number's parent (0 for none).
// A number below 1 makes no node. `longest` receives the longest row's
// length.
std::vector<std::string> BuildTreeRows(const std::vector<std::int32_t>& numbers,
                                       const std::function<std::int32_t(std::int32_t)>& parentOf,
                                       std::size_t* longest = nullptr);

}  // namespace dpparts
