/*
 * Turns what the inner parts report into events of the whole widget, and hands the widget's own
 * display state down to them. The mouse handlers store times per slot as events arrive;
 * UpdateHover, a step of the frame, then combines them with m_accumulated and notifies the
 * observers. OnUpdate runs the derived class's Rebuild at once, or leaves it to EndUpdate while a
 * BeginUpdate is open. ReadAttributes fills the SAttributes that PlaceSubPart copies to an inner
 * part, so it has to run first.
 */
#include "parts/widgets/gui_owner_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

// Brackets do not nest: the flags are plain booleans, so the first EndUpdate ends the deferral.
// However many requests arrive in between, EndUpdate runs one rebuild.
void CGUIOwnerView::BeginUpdate() {
    m_deferredRefresh = true;
    m_pendingRefresh = false;
}

void CGUIOwnerView::EndUpdate() {
    m_deferredRefresh = false;
    if (m_pendingRefresh)
        OnUpdate();
}

// The request is recorded before the deferral test, since EndUpdate looks at that flag to decide
// whether a rebuild is due.
void CGUIOwnerView::OnUpdate() {
    m_pendingRefresh = true;
    if (m_deferredRefresh)
        return;
    m_pendingRefresh = false;
    Rebuild();
    ++m_rebuilds;
}

int CGUIOwnerView::GetState() {
    std::int32_t largest = -1;
    for (std::int32_t time : m_hover)
        largest = std::max(largest, time);
    return largest >= 1 ? 2 : 1;
}

void CGUIOwnerView::OnMouseOver(IEventSender* sender, int, int, int hoverTime) {
    // FindHoverSlot is virtual and may number more senders than m_hover has slots, hence the upper
    // bound check.
    const int slot = FindHoverSlot(sender);
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_hover.size())
        m_hover[static_cast<std::size_t>(slot)] = hoverTime;
}

void CGUIOwnerView::OnMouseLeave(IEventSender* sender, int, int) {
    const int slot = FindHoverSlot(sender);
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_hover.size())
        return;
    std::int32_t& time = m_hover[static_cast<std::size_t>(slot)];
    // A repeated leave finds -1 and adds nothing; without the test the marker itself would be
    // summed as a time.
    if (time != -1) {
        // The time spent over the inner part stays in the widget's sum.
        m_accumulated = std::max<std::int64_t>(m_accumulated, 0) + time;
        m_accumulated = std::min<std::int64_t>(m_accumulated, INT_MAX);
    }
    time = -1;
}

// m_accumulated is -1 while the cursor is outside, otherwise the time from inner parts already
// left. Example: one part is left at 300 and the next reports 20, so observers get 320. Moving
// between parts sends no leave if the new one has reported before this runs.
bool CGUIOwnerView::UpdateHover() {
    bool under = false;
    std::int64_t sum = 0;
    for (std::int32_t time : m_hover) {
        if (time != -1) {
            under = true;
            sum += time;
        }
    }
    int x = 0, y = 0;
    if (!GetHostInput().GetCursorPos(x, y))
        x = y = 0;
    if (!under) {
        if (m_accumulated != -1) {
            m_accumulated = -1;
            GetSubject().Notify(&IEventObserver::OnMouseLeave, x, y);
        }
        return false;
    }
    if (m_accumulated == -1) {
        m_accumulated = 0;
        GetSubject().Notify(&IEventObserver::OnMouseEnter, x, y);
    }
    const std::int64_t total = std::clamp<std::int64_t>(m_accumulated + sum, INT_MIN, INT_MAX);
    GetSubject().Notify(&IEventObserver::OnMouseOver, x, y, static_cast<int>(total));
    return true;
}

void CGUIOwnerView::UpdateFocus(bool focused) {
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (focused)
        GetSubject().Notify(&IEventObserver::OnFocusIn);
    else
        GetSubject().Notify(&IEventObserver::OnFocusOut);
}

void CGUIOwnerView::SendFirstUpdate() {
    if (m_firstSent)
        return;
    // Set before notifying, so a handler that leads back here cannot send the event twice.
    m_firstSent = true;
    GetSubject().Notify(&IEventObserver::OnFirstUpdate);
}

void CGUIOwnerView::ReadAttributes(SAttributes& out, bool conditionSwitch) {
    CGUIComponent::CShownTotals totals;
    m_part->GetShownTotals(conditionSwitch, totals);
    out.m_shown = totals.m_shown;
    // A hidden widget leaves the remaining fields as they were; PlaceSubPart does not read them
    // when told to hide.
    if (!out.m_shown)
        return;
    out.m_clipper = totals.m_alphaClipper;
    for (int c = 0; c < 3; ++c) {
        out.m_add[c] = totals.m_add[c];
        out.m_multiply[c] = totals.m_multiply[c];
    }
    out.m_alpha = std::clamp<std::int32_t>(totals.m_totals.m_alpha, 0, 255);
}

void CGUIOwnerView::HideSubPart(CGUIComponent* sub) {
    if (sub && sub->GetModel().m_show) {
        sub->GetModel().m_show = false;
        sub->GetModel().m_changed = true;
    }
}

void CGUIOwnerView::PlaceSubPart(CGUIComponent* sub, bool shown, float x, float y, const SAttributes& attributes,
                                 int input) {
    if (!sub)
        return;
    if (!shown) {
        HideSubPart(sub);
        return;
    }
    CGUIModel& from = m_part->GetModel();
    CGUIModel& to = sub->GetModel();
    // Writes on a difference only, so an unchanged layout does not mark the inner part as changed
    // every frame.
    auto store = [&to](auto& field, auto value) {
        if (field != value) {
            field = value;
            to.m_changed = true;
        }
    };
    // Sizes and offsets from an image may place a part beyond the int range,
    // where its own widget frame could not take its position back as an int.
    constexpr float kFar = 2147483520.0f;  // the largest float below 2^31
    store(to.m_show, true);
    // NaN passes through clamp and never equals itself, so it is replaced by 0 first; otherwise
    // store would see a change each time.
    store(to.m_x, std::isnan(x) ? 0.0f : std::clamp(x, -kFar, kFar));
    store(to.m_y, std::isnan(y) ? 0.0f : std::clamp(y, -kFar, kFar));
    store(to.m_conditionalShow, from.m_conditionalShow);
    sub->SetAlphaClipper(attributes.m_clipper);
    sub->SetAlpha(attributes.m_alpha);
    to.SetAddColor(attributes.m_add[0], attributes.m_add[1], attributes.m_add[2]);
    to.SetMultiplyColor(attributes.m_multiply[0], attributes.m_multiply[1], attributes.m_multiply[2]);
    store(to.m_drawFilter, from.m_drawFilter);
    store(to.m_smoothing, from.m_smoothing);
    store(to.m_textureFlag, from.m_textureFlag);
    store(to.m_speedFactor, from.m_speedFactor);
    if (input >= 0)
        if (auto* view = dynamic_cast<CGUIPartsView*>(sub->GetView()))
            view->GetModel().SetInputOn(input == 1);
}

bool CGUIOwnerView::TakesPart(CGUIComponent* sub) {
    return sub && sub->GetView() && sub->GetModel().m_show && sub->GetModel().m_alpha != 0;
}

void CGUIOwnerView::BuildFieldPicture(CGUIPartsView& view, const std::string& cgName, std::int64_t width,
                                      std::int64_t height, int shade, std::string& built) {
    CLLParts* slots = view.GetLLParts();
    if (!slots)
        return;
    const bool picture = !cgName.empty() && cgmanager::ExistsCG(cgName);
    // The "cg " prefix keeps a CG named "120x40" apart from a plain field of that size. Existence
    // is tested on each call, so a CG that becomes available later changes the key and is built.
    const std::string key = picture ? "cg " + cgName : std::to_string(width) + "x" + std::to_string(height);
    if (key == built)
        return;
    built = key;
    CConstructionSprite* sprite = slots->GetConstructionSprite(1);
    if (!sprite)
        return;
    // Old steps go first, so a side out of range leaves the sprite with none instead of the
    // previous picture.
    sprite->ClearSteps();
    if (picture) {
        sprite->AddCreateFromCGStep(cgName);
    } else if (width > 0 && height > 0 && width <= CGUIPlainCG::kMaxSide && height <= CGUIPlainCG::kMaxSide) {
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        sprite->AddCreatePixelOnlyStep(w, h);
        sprite->AddFillStep(0, 0, w, h, shade, shade, shade);
    }
    sprite->Build();
}

}  // namespace partsengine
