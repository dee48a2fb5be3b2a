/*
 * Shows a scrolling column of text rows built from child parts: a scroll bar, a background, two
 * highlight strips and one text part per visible row. Rebuild turns the model's settings into
 * child parts, pictures and bar ranges; Update runs per frame and places everything. The bar
 * decides what is scrolled into view: its position is the index of the first visible item, and
 * Update copies it back into the model. Update and OnClick both turn a screen point into an item
 * through RowAt. The view holds the item parts itself, observes them, and has to unhook and
 * release each one it drops.
 */
#include "parts/widgets/gui_list_box_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_plain_cg.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

namespace {

constexpr int kLeftButton = 1;

// Sums are formed in 64 bits and pinned here, so an extreme setting ends at INT_MIN or INT_MAX
// instead of wrapping round.
int CapToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A side of zero or less, or one above kMaxSide, gets no picture; BuildHighlight then builds its
// sprite from an empty step list.
bool Buildable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= CGUIPlainCG::kMaxSide && height <= CGUIPlainCG::kMaxSide;
}

// Gives null both for a missing part and for a view of another type, so callers need to test one
// pointer only.
CGUIPartsView* PartsView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIPartsView*>(part->MakePartsView()) : nullptr;
}

}  // namespace

// The model holder is the first base, so m_listBoxModel is already constructed when CGUIOwnerView
// receives it. The four hover slots belong to the fixed inner parts; Rebuild appends one more for
// each item part.
CGUIListBoxView::CGUIListBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
    : CGUIOwnerView(kViewListBox, part, list, controller, m_listBoxModel) {
    ResizeHoverSlots(4);
    Construct(4);
}

// The view stops observing each part before giving up its hold, so a part that lives on elsewhere
// cannot notify a destroyed view.
CGUIListBoxView::~CGUIListBoxView() {
    for (CGUIComponent* item : m_itemParts) {
        item->RemoveObserver(this);
        item->Release();
    }
    m_itemParts.clear();
}

void CGUIListBoxView::Register() {
    CGUIViewFactory::Register(kViewListBox, [](CGUIComponent* part, CGUIComponentList* list,
                                               CGUIController* controller) -> CGUIView* {
        return new CGUIListBoxView(part, list, controller);
    });
}

CGUIListBoxView* GetListBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIListBoxView*>(part->MakeListBoxView()) : nullptr;
}

CGUIScrollbarView* CGUIListBoxView::GetScrollbar() {
    return GetVScrollbarView(GetSubPart(kScrollbar));
}

// The row counts visible rows from the top of the list, not items; a row out of range gives null.
CGUIComponent* CGUIListBoxView::GetItemPart(int row) const {
    return row >= 0 && row < GetItemPartCount() ? m_itemParts[static_cast<std::size_t>(row)] : nullptr;
}

// The result indexes m_hover: inner parts use their own index 0 to 3 and item rows follow, so the
// third row is slot 6. An unknown sender gives -1.
int CGUIListBoxView::FindHoverSlot(IEventSender* sender) const {
    const int sub = FindSubPart(sender);
    if (sub >= 0)
        return sub;
    for (std::size_t row = 0; row < m_itemParts.size(); ++row)
        if (m_itemParts[row]->GetSender() == sender)
            return 4 + static_cast<int>(row);
    return -1;
}

// Counts whole rows only, and no more than there are items: height 100 with item height 30 gives 3
// rows, or 2 when the list holds two items.
int CGUIListBoxView::Rows() const {
    const CGUIListBoxModel& m = m_listBoxModel;
    // The item height is at least 1; a negative height has no rows.
    const int fit = m.GetHeight() / std::max(m.GetItemHeight(), 1);
    return std::max(std::min(fit, m.GetItemCount()), 0);
}

// m_seenSelected is left alone on purpose: the next shown Update sees the stored selection differ
// from it and scrolls the item into view.
void CGUIListBoxView::SetSelect(int index) {
    m_listBoxModel.SetSelect(index);
    GetSubject().NotifyItemSelected(index);
}

// The bar has to move as well, because Update takes the first item from the bar and writes it over
// the model's top item. An index given to the model alone would be lost at the next shown frame.
void CGUIListBoxView::SetTopItem(int index) {
    if (CGUIScrollbarView* bar = GetScrollbar())
        bar->GetModel().SetPos(index);
    m_listBoxModel.SetTopItem(index);
}

// ---- Pictures ------------------------------------------------------------------

void CGUIListBoxView::Rebuild() {
    const CGUIListBoxModel& m = m_listBoxModel;
    const int rows = Rows();
    CCharSpriteProperty rowStyle = m.GetTextProperty();
    // Changes the font size by the difference between the room in a row and the present cell. With
    // item height 30, text offset 2, cell size 24 and font size 20, the room is 26, so the font
    // size becomes 22.
    rowStyle.m_fontSize = CapToInt(std::int64_t{rowStyle.m_fontSize} + m.GetItemHeight() -
                                   2 * std::int64_t{m.GetTextOffsetY()} - m.GetTextProperty().GetCellSize());

    // One item part per visible row.
    while (GetItemPartCount() < rows) {
        // The number is taken before the part is added, so row 0 gets 5 and row 1 gets 6. Adding
        // and dropping at the end only keeps numbers and rows in step.
        auto* item = new CGUIComponent(kFirstItemNumber + GetItemPartCount(), m_list, m_controller, m_part);
        item->AddObserver(this);
        if (CGUIPartsView* view = PartsView(item)) {
            view->GetModel().SetInputOn(true);
            view->GetModel().SetClickReport(false);
        }
        m_itemParts.push_back(item);
        // m_hover grows and shrinks together with m_itemParts, which keeps slot 4 + row true for
        // FindHoverSlot. A new slot starts at -1, the value GetState reads as not hovered.
        m_hover.push_back(-1);
    }
    while (GetItemPartCount() > rows) {
        CGUIComponent* item = m_itemParts.back();
        // The part leaves both lists before it is released, so no released pointer stays in
        // m_itemParts.
        m_itemParts.pop_back();
        m_hover.pop_back();
        item->RemoveObserver(this);
        item->Release();
    }
    // The text is clipped short of the scroll bar's strip and to the row height less the offset
    // above and below. If either size comes out negative, the clip set earlier stays.
    const std::int64_t clipWidth = std::int64_t{m.GetWidth()} - kScrollbarWidth;
    const std::int64_t clipHeight = std::int64_t{m.GetItemHeight()} - 2 * std::int64_t{m.GetTextOffsetY()};
    for (CGUIComponent* item : m_itemParts) {
        CGUIView* view = item->GetView();
        CLLParts* slots = view ? view->GetLLParts() : nullptr;
        CTextSprite* text = slots ? slots->GetTextSprite(1) : nullptr;
        if (!text)
            continue;
        text->SetCharSpriteProperty(rowStyle);
        if (clipWidth >= 0 && clipHeight >= 0 && clipWidth <= INT_MAX && clipHeight <= INT_MAX)
            text->SetClipRect(0, 0, static_cast<int>(clipWidth), static_cast<int>(clipHeight));
    }

    BuildHighlight(kSelection, 255, 100, 100, m_builtSelection);
    BuildHighlight(kHover, 255, 200, 200, m_builtHover);
    if (CGUIPartsView* hover = PartsView(GetSubPart(kHover)))
        hover->GetModel().SetInputOn(true);

    if (CGUIScrollbarView* bar = GetScrollbar()) {
        CGUIScrollbarModel& sb = bar->GetModel();
        bar->BeginUpdate();
        // The bar counts in items, not pixels: the rows are its visible part and the item count
        // its total. Update and RowAt rely on this when they use its position as an item index.
        sb.SetVisible(rows);
        sb.SetSize(kScrollbarWidth, m.GetHeight());
        sb.SetFirstButtonLength(16);
        sb.SetSecondButtonLength(16);
        sb.SetTotal(m.GetItemCount());
        bar->EndUpdate();
    }
    BuildBackground();
}

// Paints one plain strip, and only when its size changes. The key holds the size last painted, so
// a list 200 wide with item height 30 gives "184x30", and a Rebuild for some other setting leaves
// the picture as it is.
void CGUIListBoxView::BuildHighlight(int index, int r, int g, int b, std::string& built) {
    CGUIPartsView* view = PartsView(GetSubPart(index));
    if (!view)
        return;
    view->GetModel().SetDraggable(false);
    view->GetModel().SetClickReport(false);
    const CGUIListBoxModel& m = m_listBoxModel;
    const std::int64_t width = std::int64_t{m.GetWidth()} - kScrollbarWidth;
    const std::int64_t height = m.GetItemHeight();
    const std::string key = std::to_string(width) + "x" + std::to_string(height);
    CLLParts* slots = view->GetLLParts();
    if (key == built || !slots)
        return;
    built = key;
    CConstructionSprite* sprite = slots->GetConstructionSprite(1);
    if (!sprite)
        return;
    // The steps of the former size have to go first, or the new ones would be added behind them.
    sprite->ClearSteps();
    if (Buildable(width, height)) {
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        sprite->AddCreateStep(w, h);
        sprite->AddFillWithAlphaStep(0, 0, w, h, r, g, b, 200);
    }
    sprite->Build();
}

void CGUIListBoxView::BuildBackground() {
    CGUIPartsView* view = PartsView(GetSubPart(kBackground));
    if (!view)
        return;
    view->GetModel().SetDraggable(false);
    view->GetModel().SetClickReport(false);
    const CGUIListBoxModel& m = m_listBoxModel;
    // The background ends where the scroll bar's strip begins, the same width the highlights use.
    BuildFieldPicture(*view, m.GetBackgroundCGName(), std::int64_t{m.GetWidth()} - kScrollbarWidth, m.GetHeight(),
                      255, m_builtBackground);
}

bool CGUIListBoxView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_listBoxModel.Save(writer);
    return true;
}

bool CGUIListBoxView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    // The result is held until the selection has been recorded, so that happens after a failed
    // read too.
    const bool loaded = m_listBoxModel.Load(reader);
    // The loaded selection counts as seen: loading does not scroll to it.
    m_seenSelected = m_listBoxModel.GetSelect();
    return loaded;
}

bool CGUIListBoxView::Load(fileimage::CFileImageAnalyser& reader, bool fresh) {
    if (!CGUIOwnerView::Load(reader, fresh))
        return false;
    // The bar moves last, once its range fits the loaded items; before that the loaded top item
    // could be clamped to the old range.
    if (CGUIScrollbarView* bar = GetScrollbar())
        bar->GetModel().SetPos(m_listBoxModel.GetTopItem());
    return true;
}

// ---- The frame -----------------------------------------------------------------

int CGUIListBoxView::RowAt(std::int64_t x, std::int64_t y, std::int64_t right) const {
    // Turns a point into an item index: the distance below the top in rows, plus the first visible
    // item, with the fraction dropped. With top 100, item height 20 and first item 5, y 145 gives
    // 2.25 + 5, so item 7. The result is not compared with the item count here; both callers do
    // that.
    const CGUIListBoxModel& m = m_listBoxModel;
    // The casts only let this const method call getters that are not const.
    const std::int64_t left = const_cast<CGUIListBoxView*>(this)->GetLeft(1);
    const std::int64_t top = const_cast<CGUIListBoxView*>(this)->GetTop(1);
    // At least 1, since it is the divisor below.
    const std::int64_t itemHeight = std::max(m.GetItemHeight(), 1);
    if (x < left || x > right || y < top || y > top + GetItemPartCount() * itemHeight)
        return -1;
    CGUIScrollbarView* bar = const_cast<CGUIListBoxView*>(this)->GetScrollbar();
    const int first = bar ? bar->GetModel().GetPos() : 0;
    const double index = static_cast<double>(static_cast<float>(y - top) / static_cast<float>(itemHeight)) + first;
    return CapToInt(static_cast<std::int64_t>(index));
}

// Hover and focus are settled first, then the children are placed, and only then updated, so each
// child works with this frame's place.
void CGUIListBoxView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part)
        return;
    const bool under = UpdateHover();
    if (!under)
        m_hovered = -1;
    // HasFocus leaves the item parts out, so they are asked here; a list whose focus lies on a row
    // still counts as focused.
    bool focused = HasFocus();
    for (CGUIComponent* item : m_itemParts)
        focused = focused || (item->GetView() && item->GetView()->HasFocus());
    UpdateFocus(focused);

    SAttributes attributes;
    ReadAttributes(attributes, conditionSwitch);
    if (!attributes.m_shown) {
        // Everything is hidden, but the children still get their Update below. The model's top
        // item is not touched in such a frame.
        for (int index = 0; index < 4; ++index)
            HideSubPart(GetSubPart(index));
        for (CGUIComponent* item : m_itemParts)
            HideSubPart(item);
    } else {
        CGUIListBoxModel& m = m_listBoxModel;
        const std::int64_t left = GetLeft(1);
        const std::int64_t top = GetTop(1);
        CGUIScrollbarView* bar = GetScrollbar();
        const int first = bar ? bar->GetModel().GetPos() : 0;
        const int rows = Rows();
        const std::int64_t itemHeight = m.GetItemHeight();
        const std::int64_t stripLeft = left + m.GetWidth() - kScrollbarWidth;

        if (under) {
            int x = 0, y = 0;
            if (!GetHostInput().GetCursorPos(x, y))
                x = y = 0;
            const int row = RowAt(x, y, stripLeft);
            // A point outside the rows clears the hover, while an index past the last item leaves
            // the previous hover standing.
            if (row < 0)
                m_hovered = -1;
            else if (row < m.GetItemCount())
                m_hovered = row;
        }
        // Works in 64 bits until the final float. With top 100, first item 5 and item height 20,
        // item 7 lies at 140.
        auto rowTop = [&](int index) { return static_cast<float>(top + (std::int64_t{index} - first) * itemHeight); };
        // With first item 5 and three rows, items 5 to 7 are visible; the highlight of an item
        // scrolled away is hidden, not drawn outside the list.
        auto visible = [&](int index) { return index >= first && std::int64_t{index} < std::int64_t{first} + rows; };
        const int selected = m.GetSelect();
        PlaceSubPart(GetSubPart(kSelection), visible(selected), static_cast<float>(left), rowTop(selected),
                     attributes, 0);
        PlaceSubPart(GetSubPart(kHover), visible(m_hovered), static_cast<float>(left), rowTop(m_hovered),
                     attributes, 1);
        PlaceSubPart(GetSubPart(kScrollbar), true, static_cast<float>(stripLeft), static_cast<float>(top),
                     attributes, -1);
        PlaceSubPart(GetSubPart(kBackground), true, static_cast<float>(left), static_cast<float>(top), attributes,
                     0);

        // A new selection is scrolled into view.
        if (selected != m_seenSelected) {
            if (bar) {
                // Scrolls by the least that shows the item. With first item 5 and three rows,
                // selecting 3 moves the bar to 3, and selecting 10 moves it to 8, which shows 8 to
                // 10.
                if (selected < first)
                    bar->GetModel().SetPos(selected);
                else if (std::int64_t{selected} >= std::int64_t{first} + rows)
                    bar->GetModel().SetPos(std::int64_t{selected} - rows + 1);
            }
            // Recorded even without a bar, so one change of selection asks for one scroll and the
            // user can scroll away from it afterwards.
            m_seenSelected = selected;
        }
        if (m.GetItemCount() > 0) {
            // The row parts keep their places and scrolling changes their texts: with first item
            // 5, row 0 shows item 5. GetItem is not called for an empty list.
            for (int row = 0; row < GetItemPartCount(); ++row) {
                CGUIView* view = m_itemParts[static_cast<std::size_t>(row)]->GetView();
                CLLParts* slots = view ? view->GetLLParts() : nullptr;
                if (CTextSprite* text = slots ? slots->GetTextSprite(1) : nullptr)
                    text->SetText(m.GetItem(CapToInt(std::int64_t{first} + row)));
            }
        }
        for (int row = 0; row < GetItemPartCount(); ++row)
            PlaceSubPart(m_itemParts[static_cast<std::size_t>(row)], true,
                         static_cast<float>(left + m.GetTextOffsetX()),
                         static_cast<float>(top + row * itemHeight + m.GetTextOffsetY()), attributes, 1);
        // Uses the position this frame was drawn with, so a scroll made above reaches the model at
        // the next shown frame.
        if (first != m.GetTopItem())
            m.SetTopItem(first);
    }
    for (int index : {kScrollbar, kBackground, kSelection, kHover})
        if (CGUIComponent* sub = GetSubPart(index))
            sub->Update(elapsed, fast, conditionSwitch);
    for (CGUIComponent* item : m_itemParts)
        item->Update(elapsed, fast, conditionSwitch);
    SendFirstUpdate();
}

// The item parts live in this class's own list, so their changed marks are cleared here, on the
// component as well as on its view.
void CGUIListBoxView::ClearChanged() {
    CGUIOwnerView::ClearChanged();
    for (CGUIComponent* item : m_itemParts) {
        item->GetModel().m_changed = false;
        if (CGUIView* view = item->GetView())
            view->ClearChanged();
    }
}

bool CGUIListBoxView::HasFocus() {
    // The item parts are not asked.
    for (int index : {kScrollbar, kBackground, kSelection, kHover}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HasFocus())
            return true;
    }
    return false;
}

// The background takes the focus for the whole list; it is one of the parts HasFocus asks.
void CGUIListBoxView::SetFocus() {
    CGUIComponent* sub = GetSubPart(kBackground);
    if (sub && sub->GetView())
        sub->GetView()->SetFocus();
}

// 2 while any inner part or row has a hover time running, otherwise 1.
int CGUIListBoxView::GetState() {
    for (std::int32_t time : m_hover)
        if (time != -1)
            return 2;
    return 1;
}

void CGUIListBoxView::CollectControllers(std::vector<CPartsController*>& out) {
    // The texts above the highlights.
    for (int index : {kBackground, kSelection, kHover, kScrollbar})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->CollectControllers(out);
    for (CGUIComponent* item : m_itemParts)
        if (TakesPart(item))
            item->GetView()->CollectControllers(out);
}

// Runs through the parts in the same order as CollectControllers, handing one depth from part to
// part. Change the two orders together.
void CGUIListBoxView::AssignZ(std::int32_t& depth) {
    for (int index : {kBackground, kSelection, kHover, kScrollbar})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->AssignZ(depth);
    for (CGUIComponent* item : m_itemParts)
        if (TakesPart(item))
            item->GetView()->AssignZ(depth);
}

// The rows and highlights are not asked: the background and the bar between them span the list's
// width.
bool CGUIListBoxView::HitTest(int x, int y, int state) {
    for (int index : {kBackground, kScrollbar}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HitTest(x, y, state))
            return true;
    }
    return false;
}

// ---- Input ---------------------------------------------------------------------

void CGUIListBoxView::OnWheel(IEventSender* sender, int forward, int backward) {
    // Three items a notch, forward toward item 0.
    if (CGUIScrollbarView* bar = GetScrollbar()) {
        // One notch backward from position 4 gives 7, one forward gives 1. The bar clamps what
        // falls outside its range.
        const std::int64_t notches = std::int64_t{backward} - forward;
        bar->GetModel().SetPos(std::int64_t{bar->GetModel().GetPos()} + 3 * notches);
    }
    CGUIOwnerView::OnWheel(sender, forward, backward);
}

void CGUIListBoxView::OnClick(IEventSender* sender, int x, int y, int button) {
    if (button == kLeftButton) {
        CGUIScrollbarView* bar = GetScrollbar();
        // Rows end where the bar begins: with left 100, width 200 and a bar 16 wide, the limit is
        // 284, and a click further right gives -1 from RowAt.
        const std::int64_t right = std::int64_t{GetLeft(1)} + m_listBoxModel.GetWidth() - (bar ? bar->GetWidth(1) : 0);
        const int index = RowAt(x, y, right);
        // Also an item already selected is told again.
        if (index >= 0 && index < m_listBoxModel.GetItemCount()) {
            m_listBoxModel.SetSelect(index);
            GetSubject().NotifyItemSelected(index);
        }
    }
    // The base handler gets the click whatever the button or place, after any selection has been
    // told.
    CGUIOwnerView::OnClick(sender, x, y, button);
}

}  // namespace partsengine
