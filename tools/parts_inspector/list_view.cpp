/*
 * Draws caption strips and row lists into back buffers and builds the text rows of the part tree.
 * Both Draw methods first work out the look of each caption or row, compare it with the record of
 * the last paint and touch the buffer only when something differs; Resize drops that record. A
 * row's last byte is a marker that picks the text colour, and BuildTreeRows ends its rows with one
 * too.
 */
#include "tools/parts_inspector/list_view.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace dpparts {

namespace {

constexpr std::uint32_t kHeaderSelected = 0xF0F0F0;
constexpr std::uint32_t kHeaderHover = 0xDCDCDC;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreyText = 0xC8C8C8;
constexpr std::uint32_t kMarked = 0xFF6464;

void MakeFont(win32only::CFont& font) {
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 16;
    font.m_weight = 400;
    font.Create();
}

}  // namespace

// Writes the bytes in the order blue, green, red, alpha, with alpha fixed at 255, so 0xFF6464 is
// stored as 64, 64, FF, FF. The end x1 is exclusive: a run from -5 to 10 on a surface 8 pixels
// wide fills pixels 0 to 7.
void FillRow(win32only::CDIBSurface& surface, int y, int x0, int x1, std::uint32_t rgb) {
    if (!surface.IsCreated() || y < 0 || y >= surface.GetHeight())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface.GetWidth());
    for (int x = x0; x < x1; ++x) {
        std::uint8_t* pixel = surface.GetPixelAddress(x, y);
        if (!pixel)
            return;
        pixel[0] = static_cast<std::uint8_t>(rgb & 0xFF);
        pixel[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
        pixel[2] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
        pixel[3] = 255;
    }
}

CListHeader::CListHeader() { MakeFont(m_font); }

void CListHeader::AddItem(const std::string& caption) {
    if (caption.find_first_not_of(' ') == std::string::npos)
        return;
    CListHeaderParts item;
    item.m_caption = caption;
    m_items.push_back(item);
}

void CListHeader::SetItemShown(const std::string& caption, bool shown) {
    for (CListHeaderParts& item : m_items) {
        if (item.m_caption == caption)
            item.m_shown = shown;
    }
}

bool CListHeader::Resize(platform::WindowHandle window, int width, int height) {
    // Dropped even when Create fails, so the next Draw that has a buffer paints the strip in full.
    m_drawnValid = false;
    return m_buffer.Create(window, width, height);
}

bool CListHeader::Draw(int scrollX, bool hoverAllowed, int mouseX, int mouseY) {
    if (!m_buffer.IsCreated())
        return false;
    // One byte takes half the font size: at size 16 a caption of 5 bytes is 40 pixels wide.
    // HitTest must use the same layout, or clicks would miss the captions as drawn.
    const int cell = m_font.m_size / 2;
    const int height = m_buffer.GetHeight();
    const int y = (height - m_textHeight) >> 1;
    // Every caption's place and colours; a strip that would come out the
    // same as the one in the buffer is not painted again.
    std::vector<DrawnCaption> drawn;
    drawn.reserve(m_items.size());
    int x = m_leftMargin;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const CListHeaderParts& item = m_items[i];
        if (!item.m_shown)
            continue;
        const int width = static_cast<int>(item.m_caption.size()) * cell;
        std::uint32_t background = m_background;
        std::uint32_t text = kWhite;
        if (static_cast<int>(i) == m_selected) {
            background = kHeaderSelected;
            text = kBlack;
        }
        // Both ends are exclusive. A 40-pixel caption at x 44 with scrollX 10 is hovered for
        // mouseX 35 to 73. Hovering replaces only the background, so a selected caption keeps its
        // black text.
        if (hoverAllowed && mouseY < height && x < scrollX + mouseX && scrollX + mouseX < x + width)
            background = kHeaderHover;
        drawn.push_back({item.m_caption, x - scrollX, text, background});
        x += width;
    }
    // The colours and the text height are public fields that can change without a call, so their
    // effects are compared along with the captions.
    if (m_drawnValid && drawn == m_drawn && y == m_drawnY && m_background == m_drawnBackground &&
        m_lineColour == m_drawnLine)
        return false;
    m_buffer.FillColor(static_cast<std::uint8_t>(m_background >> 16), static_cast<std::uint8_t>(m_background >> 8),
                       static_cast<std::uint8_t>(m_background));
    for (const DrawnCaption& caption : drawn)
        m_font.TextOutCells(m_buffer, caption.x, y, caption.text, caption.colour, caption.background);
    FillRow(m_buffer, height - 1, 0, m_buffer.GetWidth(), m_lineColour);
    m_drawn = std::move(drawn);
    m_drawnY = y;
    m_drawnBackground = m_background;
    m_drawnLine = m_lineColour;
    m_drawnValid = true;
    return true;
}

// Walks the captions with the same widths and skips as Draw. The index counts hidden captions as
// well: with item 0 hidden, a hit on the first visible caption gives 1. A miss leaves m_selected
// as it was.
int CListHeader::HitTest(int scrollX, int mouseX, int mouseY) {
    const int cell = m_font.m_size / 2;
    int x = m_leftMargin;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].m_shown)
            continue;
        const int width = static_cast<int>(m_items[i].m_caption.size()) * cell;
        if (mouseY < m_buffer.GetHeight() && x < scrollX + mouseX && scrollX + mouseX < x + width) {
            m_selected = static_cast<int>(i);
            return m_selected;
        }
        x += width;
    }
    return -1;
}

// A minus sign works by wrap-around: "-5" is read as an unsigned value whose low 32 bits cast back
// to -5. Rows from BuildTreeRows begin with " - ", where a blank follows the sign, so they parse
// as 0 and need the `numbers` list in Draw.
std::int32_t ParseRowNumber(const std::string& row) {
    const std::string head = row.substr(0, 12);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoul(head.c_str(), nullptr, 10)));
}

CListToView::CListToView() { MakeFont(m_font); }

bool CListToView::Resize(platform::WindowHandle window, int width, int height) {
    // A new buffer holds nothing yet: the next draw paints every row.
    m_drawn.clear();
    m_drawnValid = false;
    return m_buffer.Create(window, width, height);
}

// Click and hover are worked out while the colours are chosen, before the buffer is looked at, so
// selection and result are right even when nothing is painted. The caller sets m_clickY before
// passing `click`.
std::string CListToView::Draw(const std::vector<std::string>& rows, int scrollX, int mouseY, bool click,
                              const std::vector<std::int32_t>* numbers) {
    std::string result;
    const int rowHeight = std::max(m_font.m_size, 1);
    const int x = m_margin - scrollX;
    // Unsigned, so that a y above the margin gives no row.
    const std::uint32_t hoverRow = static_cast<std::uint32_t>(mouseY - m_margin) / static_cast<std::uint32_t>(rowHeight);
    // With margin 4 and 16-pixel rows, y 20 gives row 1, while y 3 wraps round to row 268435455,
    // far past the end of a list.
    const std::uint32_t clickedRow =
        static_cast<std::uint32_t>(m_clickY - m_margin) / static_cast<std::uint32_t>(rowHeight);
    std::vector<DrawnRow> drawn;
    drawn.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& row = rows[i];
        // A `numbers` list shorter than the rows is allowed; the rows beyond its end fall back to
        // their text.
        const std::int32_t number =
            numbers && i < numbers->size() ? (*numbers)[i] : ParseRowNumber(row);
        std::uint32_t background = kWhite;
        if (number == m_selectedNumber)
            background = m_selectedColour;
        if (click && i == clickedRow) {
            result = row.empty() ? std::string() : row.substr(0, row.size() - 1);
            m_selectedNumber = number;
            background = m_selectedColour;
            m_pickedNumber = number;
        }
        // Backgrounds are set in rising priority: selected or clicked, then hover, then marked.
        // The picked number follows the pointer and is left alone when the pointer is over no row.
        if (i == hoverRow) {
            m_pickedNumber = number;
            background = m_hoverColour;
        }
        if (std::find(m_markedNumbers.begin(), m_markedNumbers.end(), number) != m_markedNumbers.end())
            background = kMarked;
        const bool grey = !row.empty() && row.back() == '0';
        drawn.push_back({row, grey ? kGreyText : kBlack, background});
    }
    // Reset before the early returns, so Painted speaks of this call and not of an earlier one.
    m_painted = false;
    if (!m_buffer.IsCreated())
        return result;
    // The buffer already shows these rows in these colours at this offset:
    // nothing to paint again.
    if (m_drawnValid && x == m_drawnX && m_margin == m_drawnMargin && rowHeight == m_drawnRowHeight &&
        drawn == m_drawn)
        return result;
    m_buffer.FillColor(255, 255, 255);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // There is no vertical offset: the first row passed is drawn at the margin, so what a
        // scrolled list shows depends on the rows the caller hands in.
        const int y = m_margin + static_cast<int>(i) * rowHeight;
        if (y >= m_buffer.GetHeight())
            continue;
        std::string shown = drawn[i].text;
        if (!shown.empty())
            shown.back() = ' ';
        m_font.TextOutCells(m_buffer, x, y, shown, drawn[i].colour, drawn[i].background);
    }
    // Recorded only after the paint, so the record matches what the buffer shows.
    m_drawn = std::move(drawn);
    m_drawnX = x;
    m_drawnMargin = m_margin;
    m_drawnRowHeight = rowHeight;
    m_drawnValid = true;
    m_painted = true;
    return result;
}

// Makes a node for each number, links each node to its parent by comparing all pairs, then walks
// down from the nodes without a parent. A part whose parent is not listed gets no row, and neither
// do its descendants. Parents that form a cycle have no top, so the walk never enters them.
std::vector<std::string> BuildTreeRows(const std::vector<std::int32_t>& numbers,
                                       const std::function<std::int32_t(std::int32_t)>& parentOf,
                                       std::size_t* longest) {
    struct Node {
        std::int32_t number = 0;
        std::int32_t parent = 0;
        std::vector<std::size_t> children;
    };
    std::vector<Node> nodes(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        nodes[i].number = numbers[i];
        nodes[i].parent = numbers[i] >= 1 ? parentOf(numbers[i]) : 0;
    }
    for (std::size_t a = 0; a < nodes.size(); ++a) {
        if (nodes[a].parent < 1)
            continue;  // a number below 1 is nobody's parent
        for (std::size_t b = 0; b < nodes.size(); ++b) {
            if (nodes[b].number == nodes[a].parent)
                nodes[b].children.push_back(a);
        }
    }
    std::vector<std::string> rows;
    std::size_t width = 0;
    // Depth first without recursion, so a deep tree cannot exhaust the stack.
    struct Frame {
        std::size_t node;
        std::string prefix;
    };
    for (std::size_t top = 0; top < nodes.size(); ++top) {
        if (nodes[top].parent != 0 || nodes[top].number < 1)
            continue;
        std::vector<Frame> stack{{top, std::string()}};
        while (!stack.empty()) {
            Frame frame = std::move(stack.back());
            stack.pop_back();
            // Each level adds 13 bytes, 3 for the dash and 10 for the number: a top part's row is
            // 14 bytes with its marker, its child's 27.
            const std::string path = frame.prefix + " - " + common::FormatString("%10d", nodes[frame.node].number);
            rows.push_back(path + "1");
            width = std::max(width, rows.back().size());
            const auto& children = nodes[frame.node].children;
            // Pushed in reverse because the stack gives back the last one first: children 2 and 3
            // go in as 3, 2, so part 2 and its whole subtree come out before part 3.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back({*child, path});
        }
    }
    if (longest)
        *longest = width;
    return rows;
}

}  // namespace dpparts
