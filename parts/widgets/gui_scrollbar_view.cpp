/*
 * Runs a scroll bar, horizontal or vertical, out of four sub parts: two arrow buttons, a bar and
 * the track it lies on. Rebuild measures the bar from the model and sets up the sub parts'
 * pictures; Update then places the sub parts from the lengths and the rate, and reports a changed
 * position or rate to the observers. Input on the sub parts comes back through the OnKey methods,
 * which move the model's position or rate, so a drag or an arrow step is reported by a later
 * Update while the bar is shown. m_barLength links the two halves: Rebuild sets it, and both
 * placing and dragging read it.
 */
#include "parts/widgets/gui_scrollbar_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "foundation/text/sjis_literal.h"
#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

constexpr int kLeftButton = 1;
constexpr int kWidgetGrey = 200;

// Sums of model lengths are taken in 64 bits, since the model stores lengths unchecked; this
// brings them back to int without wrapping.
int CapToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

bool Exists(const std::string& name) {
    return !name.empty() && cgmanager::ExistsCG(name);
}

// A picture side the construction steps can make.
bool Buildable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= CGUIPlainCG::kMaxSide && height <= CGUIPlainCG::kMaxSide;
}

// Rebuild and BuildArrow rely on this order: normal, hover, pressed and disabled for the first
// arrow at 0 to 3, then the same for the second at 4 to 7.
std::array<CGUIPlainCG, 8> MakeArrowLooks(bool vertical) {
    using P = CGUIPlainCG;
    const int c = kWidgetGrey;
    if (vertical)
        return {P(P::BuildUpArrowNormal, c, c, c),   P(P::BuildUpArrowHover, c, c, c),
                P(P::BuildUpArrowPressed, c, c, c),  P(P::BuildUpArrowDisabled, c, c, c),
                P(P::BuildDownArrowNormal, c, c, c), P(P::BuildDownArrowHover, c, c, c),
                P(P::BuildDownArrowPressed, c, c, c), P(P::BuildDownArrowDisabled, c, c, c)};
    return {P(P::BuildLeftArrowNormal, c, c, c),   P(P::BuildLeftArrowHover, c, c, c),
            P(P::BuildLeftArrowPressed, c, c, c),  P(P::BuildLeftArrowDisabled, c, c, c),
            P(P::BuildRightArrowNormal, c, c, c),  P(P::BuildRightArrowHover, c, c, c),
            P(P::BuildRightArrowPressed, c, c, c), P(P::BuildRightArrowDisabled, c, c, c)};
}

}  // namespace

// The model comes from a base class, because a plain member would be constructed only after
// CGUIOwnerView had been given it. The 4s match the sub parts that Update walks by index.
CGUIScrollbarView::CGUIScrollbarView(bool vertical, CGUIComponent* part, CGUIComponentList* list,
                                     CGUIController* controller)
    : CGUIScrollbarModelHolder(vertical),
      CGUIOwnerView(vertical ? kViewVScrollbar : kViewHScrollbar, part, list, controller, m_scrollbarModel),
      m_vertical(vertical),
      m_looks(MakeArrowLooks(vertical)) {
    ResizeHoverSlots(4);
    Construct(4);
}

void CGUIHScrollbarView::Register() {
    CGUIViewFactory::Register(kViewHScrollbar, [](CGUIComponent* part, CGUIComponentList* list,
                                                  CGUIController* controller) -> CGUIView* {
        return new CGUIHScrollbarView(part, list, controller);
    });
}

void CGUIVScrollbarView::Register() {
    CGUIViewFactory::Register(kViewVScrollbar, [](CGUIComponent* part, CGUIComponentList* list,
                                                  CGUIController* controller) -> CGUIView* {
        return new CGUIVScrollbarView(part, list, controller);
    });
}

void CGUIScrollbarView::RegisterBoth() {
    CGUIHScrollbarView::Register();
    CGUIVScrollbarView::Register();
}

// Null comes back for a null part, and also when the view the part makes is not a scroll bar.
CGUIScrollbarView* GetVScrollbarView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIScrollbarView*>(part->MakeVScrollbarView()) : nullptr;
}

CGUIScrollbarView* GetHScrollbarView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIScrollbarView*>(part->MakeHScrollbarView()) : nullptr;
}

// ---- Measures ------------------------------------------------------------------

int CGUIScrollbarView::Length() const {
    return m_vertical ? m_scrollbarModel.GetHeight() : m_scrollbarModel.GetWidth();
}

// Stays in 64 bits and unclamped: arrows longer than the bar make it negative, and negative arrow
// lengths make it longer than the whole bar, so callers must expect both. By default it is 256 -
// 24 - 24 = 208.
std::int64_t CGUIScrollbarView::TrackLength() const {
    const CGUIScrollbarModel& m = m_scrollbarModel;
    return std::int64_t{Length()} - m.GetFirstButtonLength() - m.GetSecondButtonLength();
}

int CGUIScrollbarView::GetWidth(int) {
    const CGUIScrollbarModel& m = m_scrollbarModel;
    if (m_vertical)
        return m.GetWidth();
    // The arrows and the bar count even before KeepMinimumSize has grown the model: a width of 60
    // with arrows of 24 each and a bar of 52 gives 100.
    return CapToInt(std::max<std::int64_t>(
        m.GetWidth(), std::int64_t{m.GetFirstButtonLength()} + m.GetSecondButtonLength() + m_barLength));
}

int CGUIScrollbarView::GetHeight(int) {
    const CGUIScrollbarModel& m = m_scrollbarModel;
    if (!m_vertical)
        return m.GetHeight();
    return CapToInt(std::max<std::int64_t>(
        m.GetHeight(), std::int64_t{m.GetFirstButtonLength()} + m.GetSecondButtonLength() + m_barLength));
}

// Grows the length when needed but does not shrink it. WidenTo and HeightenTo do not notify; with
// SetSize, a growth inside Rebuild would be announced as a change while Rebuild is still running.
void CGUIScrollbarView::KeepMinimumSize() {
    const CGUIScrollbarModel& m = m_scrollbarModel;
    const std::int64_t sum = std::int64_t{m.GetFirstButtonLength()} + m.GetSecondButtonLength() + m_barLength;
    if (Length() >= sum)
        return;
    const int length = CapToInt(sum);
    if (m_vertical)
        m_scrollbarModel.HeightenTo(length);
    else
        m_scrollbarModel.WidenTo(length);
}

// ---- Pictures ------------------------------------------------------------------

void CGUIScrollbarView::Rebuild() {
    // The bar is measured before anything is built, because KeepMinimumSize may lengthen the model
    // and the track picture is sized from the result.
    const CGUIScrollbarModel& m = m_scrollbarModel;
    const int range = m.GetRange();
    const std::string barNormal = m.GetBarCGName() + common::SJ("／通常");
    const bool barPicture = range >= 1 && Exists(barNormal);
    // A widened bar measures its bar again; the second pass changes nothing more.
    for (int pass = 0; pass < 2; ++pass) {
        if (range < 1) {
            // With nothing to scroll the bar takes no room, and Update does not show it.
            m_barLength = 0;
        } else if (barPicture) {
            CSpriteEngineWrapper engine;
            // A bar picture keeps its own size along the axis, whatever share of the total is
            // visible.
            m_barLength = m_vertical ? engine.GetCGHeight(barNormal) : engine.GetCGWidth(barNormal);
        } else if (m.GetTotal() <= 0) {
            // A range of 1 or more with a total of 0 or below comes from a negative visible
            // amount; the share below has no meaning then, and a total of 0 would be a divisor.
            m_barLength = kMinimumBarLength;
        } else {
            // In double and within the track (and the int range) before it
            // becomes an int: negative arrow lengths make a track longer than
            // any int.
            const double track =
                static_cast<double>(std::clamp<std::int64_t>(TrackLength(), 0, INT_MAX));
            // The bar takes the visible share of the track: 25 of 100 on a track of 208 gives 52.
            // A negative visible amount is clamped to 0, and a share below kMinimumBarLength is
            // raised to it even when the track is shorter, which KeepMinimumSize then makes room
            // for.
            const double length = track / m.GetTotal() * m.GetVisible();
            m_barLength = std::max(static_cast<int>(std::clamp(length, 0.0, track)), kMinimumBarLength);
        }
        KeepMinimumSize();
    }

    BuildArrow(kFirstButton, m.GetFirstButtonLength(), m.GetFirstButtonCGName(), 0);
    BuildArrow(kSecondButton, m.GetSecondButtonLength(), m.GetSecondButtonCGName(), 4);

    CGUIComponent* bar = GetSubPart(kBar);
    if (auto* view = bar ? dynamic_cast<CGUIPartsView*>(bar->MakePartsView()) : nullptr) {
        view->GetModel().SetClickReport(false);
        if (view->GetModel().GetSound(2) != m.GetCursorOnSound())
            view->SetStateSound(2, m.GetCursorOnSound());
        // Without a length there is nothing to draw, and the sprites keep their last pictures.
        if (m_barLength > 0)
            BuildBar(*view);
    }
    CGUIComponent* background = GetSubPart(kBackground);
    if (auto* view = background ? dynamic_cast<CGUIPartsView*>(background->MakePartsView()) : nullptr) {
        view->GetModel().SetClickReport(false);
        BuildBackground(*view);
    }
}

// Sets up one arrow button through its model. The setters run between BeginUpdate and EndUpdate as
// one batch, so a return added between them would leave the batch open.
void CGUIScrollbarView::BuildArrow(int index, int length, const std::string& name, int firstLook) {
    CGUIComponent* sub = GetSubPart(index);
    auto* button = sub ? dynamic_cast<CGUIButtonView*>(sub->MakeButtonView()) : nullptr;
    if (!button)
        return;
    const CGUIScrollbarModel& m = m_scrollbarModel;
    CGUIButtonModel& model = button->GetModel();
    button->BeginUpdate();
    // A length of 0 leaves the button's size as it was; Update does not show that arrow.
    if (length != 0) {
        if (m_vertical)
            model.SetSize(m.GetWidth(), length);
        else
            model.SetSize(length, m.GetHeight());
    }
    model.SetCursorSound(m.GetCursorOnSound());
    model.SetClickSound(m.GetPressSound());
    model.SetDraggable(false);
    // A bar that cannot scroll shows disabled arrows.
    model.SetEnabled(m.GetRange() > 0);
    model.SetCGName(name);
    // The looks are passed by address, so m_looks must stay in place for as long as the button
    // uses them. It holds 8 and the second arrow starts at 4, so kLookCount may be at most 4.
    for (int slot = 0; slot < CGUIButtonModel::kLookCount; ++slot)
        model.SetLook(slot, &m_looks[static_cast<std::size_t>(firstLook + slot)]);
    button->EndUpdate();
}

// Skips the work when the built pictures still match. The key holds the size and, for each state,
// the picture name or a dash, such as "24 52 - - -" for a vertical bar drawn without pictures.
// Anything new that affects the look has to go into the key, or a change to it would not be
// redrawn.
void CGUIScrollbarView::BuildBar(CGUIPartsView& view) {
    CLLParts* slots = view.GetLLParts();
    if (!slots)
        return;
    const CGUIScrollbarModel& m = m_scrollbarModel;
    const char* suffixes[3] = {"／通常", "／オン", "／ダウン"};
    // Fill, then the gradient's start and end, per state.
    const int greys[3][3] = {{160, 140, 160}, {180, 160, 180}, {140, 120, 140}};
    const int width = m_vertical ? m.GetWidth() : m_barLength;
    const int height = m_vertical ? m_barLength : m.GetHeight();
    std::string key = std::to_string(width) + " " + std::to_string(height);
    std::string names[3];
    bool exists[3];
    for (int i = 0; i < 3; ++i) {
        names[i] = m.GetBarCGName() + common::SJ(suffixes[i]);
        exists[i] = Exists(names[i]);
        key += exists[i] ? " " + names[i] : " -";
    }
    if (key == m_builtBar)
        return;
    m_builtBar = key;
    for (int i = 0; i < 3; ++i) {
        // States count from 1, so suffix 0 and grey row 0 belong to state 1.
        CConstructionSprite* sprite = slots->GetConstructionSprite(i + 1);
        if (!sprite)
            continue;
        // Old steps go first, or the new ones would be added after them. With no picture and a
        // size that Buildable turns down, the sprite is built with no steps.
        sprite->ClearSteps();
        if (exists[i]) {
            sprite->AddCreateFromCGStep(names[i]);
        } else if (Buildable(width, height)) {
            const int* g = greys[i];
            sprite->AddCreatePixelOnlyStep(width, height);
            sprite->AddBlendFillStep(0, 0, width, height, g[0], g[0], g[0], 255);
            sprite->AddGradientStep(0, 0, width, height, g[1], g[1], g[1], g[2], g[2], g[2]);
        }
        sprite->Build();
    }
}

void CGUIScrollbarView::BuildBackground(CGUIPartsView& view) {
    const CGUIScrollbarModel& m = m_scrollbarModel;
    // The track picture covers the space between the arrows, not the whole bar: 24 by 208 for the
    // default vertical bar. A changed arrow length therefore changes its size as well.
    const std::int64_t track = TrackLength();
    BuildFieldPicture(view, m.GetBackgroundCGName(), m_vertical ? m.GetWidth() : track,
                      m_vertical ? track : m.GetHeight(), kWidgetGrey, m_builtBackground);
}

bool CGUIScrollbarView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_scrollbarModel.Save(writer);
    return true;
}

bool CGUIScrollbarView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    return m_scrollbarModel.Load(reader);
}

// ---- The frame -----------------------------------------------------------------

void CGUIScrollbarView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part)
        return;
    UpdateHover();
    UpdateFocus(HasFocus());
    SAttributes attributes;
    ReadAttributes(attributes, conditionSwitch);
    // Hidden sub parts are still updated below, but no scroll is reported; a change made meanwhile
    // is reported at the first Update that shows the bar again.
    if (!attributes.m_shown) {
        for (int index = 0; index < 4; ++index)
            HideSubPart(GetSubPart(index));
    } else {
        // The length may have been set below what the arrows and the bar need since the last
        // Rebuild. Growing it changes the track, on which the bar length and the track picture
        // depend, so the pictures are built again.
        const std::int64_t before = Length();
        KeepMinimumSize();
        if (Length() != before)
            Rebuild();
        const CGUIScrollbarModel& m = m_scrollbarModel;
        const int range = m.GetRange();
        const int first = m.GetFirstButtonLength();
        const int second = m.GetSecondButtonLength();
        // A loaded rate may be anything: the offset stays inside the int range.
        const float free = static_cast<float>(TrackLength()) - static_cast<float>(m_barLength);
        // The bar travels over the track less its own length: track 208, bar 52 and rate 0.5 give
        // 78, so after a first arrow of 24 it stands 102 from the start. With a rate in 0..1, a
        // bar longer than the track gives a negative product, which is clamped to 0; a NaN or
        // infinite product also becomes 0.
        const double product = static_cast<double>(free * m.GetRate());
        const std::int64_t offset =
            std::isfinite(product) ? static_cast<std::int64_t>(std::clamp(product, 0.0, 2147483647.0)) : 0;
        const std::int64_t x0 = GetLeft(1);
        const std::int64_t y0 = GetTop(1);
        // Turns a distance along the bar into a point; the other axis keeps the bar's own edge.
        auto at = [&](std::int64_t along) {
            return m_vertical ? std::pair{static_cast<float>(x0), static_cast<float>(y0 + along)}
                              : std::pair{static_cast<float>(x0 + along), static_cast<float>(y0)};
        };
        const auto firstAt = at(0);
        const auto secondAt = at(std::int64_t{Length()} - second);
        const auto barAt = at(std::int64_t{first} + offset);
        const auto backgroundAt = at(first);
        // The bar and the track keep their input off: hit and hovered, they
        // pass the mouse buttons on but make no click.
        PlaceSubPart(GetSubPart(kFirstButton), first != 0, firstAt.first, firstAt.second, attributes, -1);
        PlaceSubPart(GetSubPart(kSecondButton), second != 0, secondAt.first, secondAt.second, attributes, -1);
        PlaceSubPart(GetSubPart(kBar), range != 0, barAt.first, barAt.second, attributes, 0);
        PlaceSubPart(GetSubPart(kBackground), true, backgroundAt.first, backgroundAt.second, attributes, 0);
        // The reported values are stored before Notify, so an observer that causes another Update
        // does not get the same change twice. Several changes between two frames become one
        // report, and a change of the rate alone is reported with the position unchanged.
        if (m.GetPos() != m_reportedPos || m.GetRate() != m_reportedRate) {
            m_reportedPos = m.GetPos();
            m_reportedRate = m.GetRate();
            GetSubject().Notify(&IEventObserver::OnScroll, m_reportedPos, range);
        }
    }
    // Runs after placing, so that the sub parts work with this frame's positions.
    for (int index : {kFirstButton, kSecondButton, kBar, kBackground})
        if (CGUIComponent* sub = GetSubPart(index))
            sub->Update(elapsed, fast, conditionSwitch);
    SendFirstUpdate();
}

bool CGUIScrollbarView::HasFocus() {
    for (int index : {kFirstButton, kSecondButton, kBar, kBackground}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HasFocus())
            return true;
    }
    return false;
}

// The track takes the focus because Update places it whatever the range is, while the bar and the
// arrows can be left out. HasFocus accepts any of the four, so focus held by an arrow counts as
// well.
void CGUIScrollbarView::SetFocus() {
    CGUIComponent* sub = GetSubPart(kBackground);
    if (sub && sub->GetView())
        sub->GetView()->SetFocus();
}

void CGUIScrollbarView::CollectControllers(std::vector<CPartsController*>& out) {
    for (int index : {kBackground, kFirstButton, kSecondButton, kBar})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->CollectControllers(out);
}

// The depth goes by reference from view to view, the track first and the bar last.
// CollectControllers uses the same order; keep the two alike.
void CGUIScrollbarView::AssignZ(std::int32_t& depth) {
    for (int index : {kBackground, kFirstButton, kSecondButton, kBar})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->AssignZ(depth);
}

bool CGUIScrollbarView::HitTest(int x, int y, int state) {
    // The bar lies on the track.
    for (int index : {kBackground, kFirstButton, kSecondButton}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HitTest(x, y, state))
            return true;
    }
    return false;
}

// ---- Input ---------------------------------------------------------------------

int CGUIScrollbarView::CursorAlong() const {
    // Without a cursor position both are set back to 0, in case the failed call wrote to one of
    // them.
    int x = 0, y = 0;
    if (!GetHostInput().GetCursorPos(x, y))
        x = y = 0;
    return m_vertical ? y : x;
}

// A left press on the bar or the track starts a drag by noting the cursor and the rate, from which
// OnKeyPressing works out the later rates. The arrows are left to OnKeyRepeat, and a bar that
// cannot scroll starts no drag.
void CGUIScrollbarView::OnKeyDown(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyDown(sender, key);
    const int index = FindSubPart(sender);
    CGUIScrollbarModel& m = m_scrollbarModel;
    if (key != kLeftButton || !IsBarOrBackground(index) || m.GetRange() <= 0)
        return;
    CGUIComponent* bar = GetSubPart(kBar);
    if (bar && bar->GetView()) {
        // State 3 is the one BuildBar gives the last suffix and the darkest greys. The lock goes
        // on after the change of state, for a press on the track too, and OnKeyUp takes it off.
        bar->GetView()->SetState(3);
        bar->GetModel().m_stateLocked = true;
    }
    m_pressCoordinate = CursorAlong();
    // A press on the track centres the bar under the cursor. Without free
    // track the bar cannot move, and the rate stays.
    const std::int64_t free = TrackLength() - m_barLength;
    if (index == kBackground && free > 0) {
        const CGUIModel& track = GetSubPart(kBackground)->GetModel();
        const float left = m_vertical ? static_cast<float>(track.m_shakeY) + track.m_y
                                      : static_cast<float>(track.m_shakeX) + track.m_x;
        // With the track starting at 24, a bar of 52 and 156 free, a press at 128 gives (128 - 24
        // - 26) / 156 = 0.5. A press within half a bar of either end falls outside 0..1, and
        // SetRate clamps it.
        m.SetRate((static_cast<float>(m_pressCoordinate) - left - static_cast<float>(m_barLength / 2)) /
                  static_cast<float>(free));
    }
    // Read after the jump, so that the drag goes on from where the bar now stands.
    m_pressRate = m.GetRate();
}

void CGUIScrollbarView::OnKeyPressing(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyPressing(sender, key);
    CGUIScrollbarModel& m = m_scrollbarModel;
    const std::int64_t free = TrackLength() - m_barLength;
    if (key != kLeftButton || !IsBarOrBackground(FindSubPart(sender)) || m.GetRange() <= 0 || free <= 0)
        return;
    // The drag follows the cursor also past the bar.
    const std::int64_t moved = std::int64_t{CursorAlong()} - m_pressCoordinate;
    // Counted from the press and not from the last call, so rounding does not add up, and a cursor
    // that ran past the end picks the bar up again at the same point. Moving 39 with 156 free adds
    // 0.25 to the rate at the press.
    m.SetRate(static_cast<float>(moved) / static_cast<float>(free) + m_pressRate);
}

// Moves the position by one step for an arrow and does nothing more for the bar or the track. The
// sum is taken in 64 bits so it cannot overflow, and SetPos clamps it: from 73 in a range of 75, a
// step of 5 ends at 75.
void CGUIScrollbarView::OnKeyRepeat(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyRepeat(sender, key);
    if (key != kLeftButton)
        return;
    CGUIScrollbarModel& m = m_scrollbarModel;
    const int index = FindSubPart(sender);
    if (index == kFirstButton)
        m.SetPos(std::int64_t{m.GetPos()} - m.GetStep());
    else if (index == kSecondButton)
        m.SetPos(std::int64_t{m.GetPos()} + m.GetStep());
}

// The range is not tested here, unlike in OnKeyDown: it may have dropped to 0 during the drag, and
// the bar's state would then stay locked.
void CGUIScrollbarView::OnKeyUp(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyUp(sender, key);
    if (key != kLeftButton || !IsBarOrBackground(FindSubPart(sender)))
        return;
    if (CGUIComponent* bar = GetSubPart(kBar))
        bar->GetModel().m_stateLocked = false;
}

}  // namespace partsengine
