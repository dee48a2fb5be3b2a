/*
 * Stacks the children of a layout box in columns or rows and works out the size they take up.
 * Update calls Arrange for modes 1 and 2; Arrange collects the children, measures the box over
 * them and writes origin mode and position into each child's model. GetWidth and GetHeight go
 * through Measure, which makes its own collection on every call. All of this shares m_children, so
 * MeasureCollected must directly follow a CollectChildren that returned true.
 */
#include "parts/part_tree/int_range.h"
#include "parts/widgets/gui_layout_box_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/drawing/origin_pos_mode.h"

namespace partsengine {

namespace {

bool LeftColumn(int m) {
    return m == 1 || m == 4 || m == 7;
}
bool RightColumn(int m) {
    return m == 3 || m == 6 || m == 9;
}
bool TopRow(int m) {
    return m == 1 || m == 2 || m == 3;
}
bool BottomRow(int m) {
    return m == 7 || m == 8 || m == 9;
}
// The origin-grid shifts, taken in 64 bits: a measured size may be INT_MIN
// (negative margins), whose negation has no int.
std::int64_t GridShift(int cell, int size) {
    // Cell 0 keeps the edge, cell 1 goes back by half with the fraction dropped (size 101 gives
    // -50), and cell 2 goes back by the full size.
    return cell == 1 ? -(std::int64_t{size} / 2) : cell == 2 ? -std::int64_t{size} : 0;
}
std::int64_t OffsetX(int m, int w) {
    // Modes 1 to 9 count a 3 x 3 grid row by row: the remainder gives the column, the quotient in
    // OffsetY the row. Mode 6 is column 2, row 1, so it shifts by the full width and half the
    // height. A mode outside the grid shifts nothing.
    return m < 1 || m > 9 ? 0 : GridShift((m - 1) % 3, w);
}
std::int64_t OffsetY(int m, int h) {
    return m < 1 || m > 9 ? 0 : GridShift((m - 1) / 3, h);
}
int RoundUp(double size) {
    // NaN has to go first: clamp would let it through, and converting it to int is undefined.
    if (std::isnan(size))
        return 0;
    // The clamp is done in double because casting a value outside the int range is undefined. A
    // size of 10.2 becomes 11.
    return static_cast<int>(std::clamp(std::ceil(size), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

// The reference count starts at 1, so whoever creates the view holds the first reference and gives
// it back with Release.
CGUILayoutBoxView::CGUILayoutBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController*)
    : m_part(part), m_list(list) {
    m_layoutModel.SetUpdateObserver(this);
}

CGUILayoutBoxView::~CGUILayoutBoxView() {
    m_layoutModel.SetUpdateObserver(nullptr);
    m_subject.Clear();
}

void CGUILayoutBoxView::Register() {
    CGUIViewFactory::Register(kViewLayoutBox, [](CGUIComponent* part, CGUIComponentList* list,
                                                 CGUIController* controller) -> CGUIView* {
        return new CGUILayoutBoxView(part, list, controller);
    });
}

CGUILayoutBoxView* GetLayoutBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUILayoutBoxView*>(part->MakeLayoutBoxView()) : nullptr;
}

void CGUILayoutBoxView::Release() {
    // The object deletes itself with the last reference, so a caller must not touch the view after
    // giving up its own.
    if (--m_refs == 0)
        delete this;
}

void CGUILayoutBoxView::OnUpdate() {
    // Nothing is built: the arrangement is made anew every frame.
    m_pending = m_deferred;
}

void CGUILayoutBoxView::BeginUpdate() {
    m_deferred = true;
    m_pending = false;
}

void CGUILayoutBoxView::EndUpdate() {
    // Cleared before OnUpdate runs, because OnUpdate copies this flag into m_pending; the other
    // order would leave the update pending. It is a flag and not a counter, so one EndUpdate ends
    // the deferral however many BeginUpdate calls came before.
    m_deferred = false;
    if (m_pending)
        OnUpdate();
}

// ---- Measuring -----------------------------------------------------------------

bool CGUILayoutBoxView::CollectChildren(bool widths, bool heights) {
    // Asking a child's view for its size can lead back to this box. The inner call must stop here,
    // before the clear below, or it would empty the list the outer call is still filling; the
    // inner Measure then answers 0.
    if (m_measuring)
        return false;
    m_children.clear();
    if (!m_part || !m_list)
        return false;
    m_measuring = true;
    std::vector<SChild>& out = m_children;
    // A copy of the numbers: looking a child's parent up may reorder the list.
    const std::vector<std::int32_t>& children = m_part->GetModel().m_children;
    m_childNumbers.assign(children.begin(), children.end());
    const std::int32_t self = m_part->GetNumber();
    for (std::int32_t number : m_childNumbers) {
        if (number < 1 || number == self)
            continue;
        CGUIComponent* child = m_list->FindListed(number);
        // Only parts whose parent this box is: a damaged image may list others.
        if (!child || child->GetModel().m_parent != self)
            continue;
        const std::int32_t* margin = child->GetModel().m_margin;
        CGUIView* view = child->GetView();
        SChild entry{child, 0, 0};
        // The sum is taken in 64 bits so that large margins cannot overflow an int. Margins 5 and
        // 3 around a view 100 wide give 108; a child without a view counts with its margins alone,
        // and a side not asked for stays 0.
        if (widths)
            entry.m_width = std::int64_t{margin[2]} + (view ? view->GetWidth(1) : 0) + margin[3];
        if (heights)
            entry.m_height = std::int64_t{margin[0]} + (view ? view->GetHeight(1) : 0) + margin[1];
        out.push_back(entry);
    }
    // Reached on every pass because the loop has no return. An early exit added there would have
    // to reset this flag, or the box would measure as 0 from then on.
    m_measuring = false;
    return true;
}

double CGUILayoutBoxView::Measure(bool width) {
    const CGUILayoutBoxModel& m = m_layoutModel;
    const int mode = m.GetMode();
    if (mode < 0 || mode > 2 || !m_part)
        return 0;
    const bool wrap = m.GetWrap();
    // With wrapping, the breaks depend on the stacked side, so the other side needs it too: the
    // width of wrapped columns (mode 1) cannot be known without the children's heights.
    const bool needWidths = width || (mode == 2 && wrap);
    const bool needHeights = !width || (mode == 1 && wrap);
    if (!CollectChildren(needWidths, needHeights))
        return 0;
    return MeasureCollected(width);
}

double CGUILayoutBoxView::MeasureCollected(bool width) const {
    const CGUILayoutBoxModel& m = m_layoutModel;
    const int mode = m.GetMode();
    const bool wrap = m.GetWrap();
    const std::int64_t length = m.GetWrapLength();
    // The side along which the children are stacked (mode 1: heights).
    const bool stackedSide = (mode == 1) != width;
    const std::vector<SChild>& children = m_children;
    const double margins = width ? static_cast<double>(m.GetMargin(CGUILayoutBoxModel::kLeft)) +
                                       m.GetMargin(CGUILayoutBoxModel::kRight)
                                 : static_cast<double>(m.GetMargin(CGUILayoutBoxModel::kTop)) +
                                       m.GetMargin(CGUILayoutBoxModel::kBottom);
    if (mode == 0) {
        const double start = width ? m_part->GetTotalX() : m_part->GetTotalY();
        // The range starts at the box's own position, which therefore always counts: a box at 100
        // with one child at 150, 30 wide, spans 80 before margins. Both ends of a child are
        // compared because negative margins can put its end before its start.
        double lo = start, hi = start;
        for (const SChild& c : children) {
            const double at = width ? c.m_part->GetTotalX() : c.m_part->GetTotalY();
            const double end = at + static_cast<double>(width ? c.m_width : c.m_height);
            lo = std::min({lo, at, end});
            hi = std::max({hi, at, end});
        }
        return hi - lo + margins;
    }
    // Along the stack: the running length wraps; across it: the widest child
    // of the current line, the finished lines summed (or their longest).
    std::int64_t along = 0, across = 0, finishedAcross = 0, longest = 0;
    for (const SChild& c : children) {
        const std::int64_t step = mode == 1 ? c.m_height : c.m_width;
        const std::int64_t thickness = mode == 1 ? c.m_width : c.m_height;
        // With length 200 and three children of 80, the third would reach 240, so the line closes
        // at 160 and a new one starts. A first child longer than the length closes an empty line,
        // which adds nothing.
        if (wrap && along + step > length) {
            finishedAcross += across;
            longest = std::max(longest, along);
            across = 0;
            along = 0;
        }
        across = std::max(across, thickness);
        along += step;
    }
    // The last line was never closed by a wrap, so it is compared with the longest here, and its
    // thickness is added below.
    if (stackedSide)
        return static_cast<double>(std::max(along, longest)) + margins;
    return static_cast<double>(finishedAcross + across) + margins;
}

int CGUILayoutBoxView::GetWidth(int) {
    return RoundUp(Measure(true));
}

int CGUILayoutBoxView::GetHeight(int) {
    return RoundUp(Measure(false));
}

// The shift depends on the size, so asking for the position measures the children as well. Origin
// mode 2 with a width of 100 moves the edge back by 50.
int CGUILayoutBoxView::GetLeft(int) {
    if (!m_part)
        return 0;
    return ClampToInt(PlacedEdge(m_part->GetTotalX(), 0) + OffsetX(m_part->GetModel().m_originMode, GetWidth(1)));
}

int CGUILayoutBoxView::GetTop(int) {
    if (!m_part)
        return 0;
    return ClampToInt(PlacedEdge(m_part->GetTotalY(), 0) + OffsetY(m_part->GetModel().m_originMode, GetHeight(1)));
}

// ---- Arranging -----------------------------------------------------------------

void CGUILayoutBoxView::Arrange(int mode) {
    const CGUILayoutBoxModel& m = m_layoutModel;
    // One collection serves the box's own size and the children's places.
    if (!CollectChildren(true, true))
        return;
    const std::vector<SChild>& children = m_children;
    const int W = RoundUp(MeasureCollected(true));
    const int H = RoundUp(MeasureCollected(false));
    const int c = m.GetAlignment();
    const int d = m_part->GetModel().m_originMode;
    const bool wrap = m.GetWrap();
    const std::int64_t length = m.GetWrapLength();
    // Relative to the box's origin point: the first term finds the box's left edge, the second
    // goes on to the anchor, and the margin then leads inwards. With W 100, origin mode 1, anchor
    // 3 and a right margin of 10 this gives 0 + 100 - 10 = 90.
    const std::int64_t startX = OffsetX(d, W) - OffsetX(c, W) +
                                (LeftColumn(c) ? m.GetMargin(CGUILayoutBoxModel::kLeft)
                                               : -std::int64_t{m.GetMargin(CGUILayoutBoxModel::kRight)});
    const std::int64_t startY = OffsetY(d, H) - OffsetY(c, H) +
                                (TopRow(c) ? m.GetMargin(CGUILayoutBoxModel::kTop)
                                           : -std::int64_t{m.GetMargin(CGUILayoutBoxModel::kBottom)});
    // Right anchors grow leftwards and bottom anchors upwards; the middle ones run forwards like
    // left and top.
    const std::int64_t xdir = RightColumn(c) ? -1 : 1;
    const std::int64_t ydir = BottomRow(c) ? -1 : 1;
    std::int64_t x = startX, y = startY;
    // The largest cross size of the current column (row).
    std::int64_t thickest = 0;
    for (const SChild& child : children) {
        CGUIModel& model = child.m_part->GetModel();
        // With the anchor as its origin mode, a child is placed by the same point as the box: for
        // anchor 9, x and y are its bottom right corner. The changed flag is set only on a
        // difference, here and for the position, so a layout at rest marks no child.
        if (model.m_originMode != c) {
            model.m_originMode = c;
            model.m_changed = true;
        }
        if (mode == 1) {
            // The distance from the start is compared without its sign, since y falls for bottom
            // anchors: from -160 a child of 80 reaches -240, which exceeds 200. For sizes of 0 or
            // more this breaks where MeasureCollected does; a change to one test needs the same
            // change in the other.
            if (wrap && std::llabs(child.m_height * ydir + y - startY) > length) {
                x += thickest * xdir;
                thickest = 0;
                y = startY;
            }
        } else {
            if (wrap && std::llabs(child.m_width * xdir + x - startX) > length) {
                y += thickest * ydir;
                thickest = 0;
                x = startX;
            }
        }
        const std::int32_t* margin = model.m_margin;
        // The child is moved in by its margin on the anchored side, while the running position
        // advances by the full outer size. With a left margin of 5 and an outer width of 108, a
        // child at x 0 lands on 5 and the next one in the row starts from 108.
        const std::int64_t dx = LeftColumn(c) ? margin[2] : RightColumn(c) ? -std::int64_t{margin[3]} : 0;
        const std::int64_t dy = TopRow(c) ? margin[0] : BottomRow(c) ? -std::int64_t{margin[1]} : 0;
        const auto fx = static_cast<float>(x + dx);
        const auto fy = static_cast<float>(y + dy);
        if (model.m_x != fx || model.m_y != fy) {
            model.m_x = fx;
            model.m_y = fy;
            model.m_changed = true;
        }
        if (mode == 1) {
            y += child.m_height * ydir;
            thickest = std::max(thickest, child.m_width);
        } else {
            x += child.m_width * xdir;
            thickest = std::max(thickest, child.m_height);
        }
    }
}

void CGUILayoutBoxView::Update(int, bool, bool conditionSwitch) {
    if (!m_part)
        return;
    const int mode = m_layoutModel.GetMode();
    // In other modes, or when neither condition holds, the children keep the positions they have.
    if ((mode == 1 || mode == 2) && (m_part->IsTotalShown(conditionSwitch) || m_part->IsAlphaClipperInTree()))
        Arrange(mode);
    // Sent once in the view's life, after the first arrangement if there was one, so observers
    // find the children already placed.
    if (!m_firstUpdateSent) {
        m_firstUpdateSent = true;
        m_subject.Notify(&IEventObserver::OnFirstUpdate);
    }
}

// ---- Image ---------------------------------------------------------------------

bool CGUILayoutBoxView::Save(fileimage::CFileImageMaker& writer) {
    // Only the settings are stored; sizes and places are worked out again from the children.
    m_layoutModel.Save(writer);
    return true;
}

bool CGUILayoutBoxView::Load(fileimage::CFileImageAnalyser& reader, bool) {
    m_layoutModel.SetUpdateObserver(nullptr);
    const bool loaded = m_layoutModel.Load(reader);
    m_layoutModel.SetUpdateObserver(this);
    return loaded;
}

}  // namespace partsengine
