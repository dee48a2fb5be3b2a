/*
 * Shows a check box as two inner parts, box and label, and merges their mouse, key and focus
 * events into those of one widget. Rebuild turns the model into box faces, a label picture and the
 * overall size. The hover handlers record times per inner part, and Update turns these into enter,
 * over and leave events, then reports focus and hands on sounds. Key handlers act at once, a left
 * release going through SetCheck. IsSettled and OnlyReports judge from the same records whether
 * Update has work, so a new step in Update needs a matching condition there.
 */
#include "parts/part_tree/int_range.h"
#include "parts/widgets/gui_check_box_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_caption.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

namespace {

// Zero-based indices for GetSubPart and FindSubPart, also used to pick the hover field in the
// mouse handlers.
constexpr int kBox = 0;
constexpr int kLabel = 1;

bool CGExists(const std::string& name) {
    return !name.empty() && cgmanager::ExistsCG(name);
}

// Rounded up and kept inside the int range (positions come from scripts).
long long CeilToWide(float value) {
    // Only NaN differs from itself. It has to be caught here, because clamping would let it
    // through and its conversion to an integer is undefined.
    if (!(value == value))
        return 0;
    return static_cast<long long>(std::clamp<double>(std::ceil(static_cast<double>(value)), INT_MIN, INT_MAX));
}

void ReadCursor(int& x, int& y) {
    if (!GetHostInput().GetCursorPos(x, y))
        x = y = 0;
}

}  // namespace

// The model lives in CGUICheckBoxModelHolder, the first base class, so it is already constructed
// when CGUICompositeView receives it. Swapping the two bases would hand over an unconstructed
// model.
CGUICheckBoxView::CGUICheckBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
    : CGUICompositeView(kViewCheckBox, part, list, controller, m_checkBoxModel) {
    m_checkListeners.SetSender(&m_checkSender);
    UseIdleShortcuts();
    Construct(2);
}

void CGUICheckBoxView::Register() {
    CGUIViewFactory::Register(kViewCheckBox, [](CGUIComponent* part, CGUIComponentList* list,
                                                CGUIController* controller) -> CGUIView* {
        return new CGUICheckBoxView(part, list, controller);
    });
}

// The old state is kept in a local because a check listener may call SetCheck again from inside
// the notification. If that puts the old state back, the final comparison fails and this outer
// call tells the observers nothing. Setting the state already held returns at once, which also
// ends such a recursion.
void CGUICheckBoxView::SetCheck(bool checked) {
    const bool before = m_checkBoxModel.IsChecked();
    if (checked == before)
        return;
    m_checkBoxModel.SetChecked(checked);
    m_checkListeners.Notify(&IEventObserver::OnCheckChanged, checked);
    if (m_checkBoxModel.IsChecked() != before)
        GetSubject().Notify(&IEventObserver::OnCheckChanged, checked);
}

// Draws one face of a box that has no CG for this state. State must be 1 to 3, as it indexes the
// builder tables less one. A size below 1 leaves the sprite as it was.
void CGUICheckBoxView::DrawDefaultBox(CGUIPartsView& view, int state, int textWidth, int textHeight) {
    const CGUICheckBoxModel& model = m_checkBoxModel;
    const int width = model.GetBoxWidth();
    const int height = model.GetBoxHeight();
    CLLParts* slots = view.GetLLParts();
    if (width < 1 || height < 1 || !slots)
        return;
    CConstructionSprite* sprite = slots->GetConstructionSprite(state);
    if (!sprite)
        return;
    sprite->ClearSteps();
    sprite->AddCreatePixelOnlyStep(width, height);
    CGUIPlainCG::Builder builder = CGUIPlainCG::BuildPlainNormal;
    if (!model.IsChecked()) {
        static constexpr CGUIPlainCG::Builder kPlain[3] = {CGUIPlainCG::BuildPlainNormal, CGUIPlainCG::BuildPlainHover,
                                                           CGUIPlainCG::BuildPlainPressed};
        builder = kPlain[state - 1];
    } else if (model.IsButtonLook()) {
        // A checked button look uses the pressed face for all three states, so hovering does not
        // change its face.
        builder = CGUIPlainCG::BuildPlainPressed;
    } else {
        static constexpr CGUIPlainCG::Builder kCheck[3] = {CGUIPlainCG::BuildCheckNormal, CGUIPlainCG::BuildCheckHover,
                                                           CGUIPlainCG::BuildCheckPressed};
        builder = kCheck[state - 1];
    }
    CGUIPlainCG(builder, model.GetR(), model.GetG(), model.GetB()).AddProcess(slots, width, height, state);
    if (model.IsButtonLook()) {
        int x = 0, y = 0;
        PlaceCaption(model.GetCaptionPosition(), width, height, textWidth, textHeight, x, y);
        // The pressed state moves the caption one pixel right and down, even when the checked look
        // already shows the pressed face in every state.
        if (state == 3) {
            x += x < INT_MAX ? 1 : 0;  // a caption placed at the range's end stays there
            y += y < INT_MAX ? 1 : 0;
        }
        // Added after the face so that the text blends over it.
        sprite->AddTextBlendStep(x, y, model.GetCaption(), model.GetTextProperty(), model.GetCharacterSpacing(),
                                 model.GetLineSpacing());
    }
    sprite->Build();
}

// Fills both inner parts afresh from the model and recomputes the box, label and widget sizes. The
// box faces use the caption's measured size, so measuring comes before drawing.
void CGUICheckBoxView::Rebuild() {
    CGUICheckBoxModel& model = m_checkBoxModel;
    // The inner views may be new after this, so what Update remembers about them is dropped:
    // sounds are handed out again and the focus is read again. The count of focus events starts at
    // 0 and goes up, so -1 does not match it.
    m_soundsHanded = false;
    m_subState = 0;
    m_focusEventsRead = -1;
    CGUIPartsView* views[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        CGUIComponent* sub = GetSubPart(i);
        views[i] = sub ? dynamic_cast<CGUIPartsView*>(sub->MakePartsView()) : nullptr;
        if (views[i]) {
            views[i]->GetModel().SetDraggable(model.IsDraggable());
            views[i]->GetModel().SetInputOn(true);
        }
    }
    // The unchecked normal CG sets the box size even while the box is checked, so toggling does
    // not resize the widget through a checked CG of another size.
    const std::string& normal = model.GetStateCGName(false, 1);
    const bool normalExists = CGExists(normal);
    CSpriteEngineWrapper engine;
    const int cgWidth = normalExists ? engine.GetCGWidth(normal) : 0;
    const int cgHeight = normalExists ? engine.GetCGHeight(normal) : 0;
    // Width and height fall back to the model separately, each when the CG's value is 0.
    m_boxWidth = cgWidth != 0 ? cgWidth : model.GetBoxWidth();
    m_boxHeight = cgHeight != 0 ? cgHeight : model.GetBoxHeight();
    int textWidth = 0, textHeight = 0;
    // A button look is measured even with an empty caption, because DrawDefaultBox places the text
    // in any case.
    const bool measured = model.IsButtonLook() || !model.GetCaption().empty();
    if (measured)
        MeasureWidgetCaption(model.GetTextProperty(), model.GetCaption(), model.GetCharacterSpacing(),
                             model.GetLineSpacing(), textWidth, textHeight);
    if (CGUIPartsView* box = views[kBox]) {
        // Each state is decided by itself: with a CG for state 1 only, states 2 and 3 get the
        // default drawing.
        for (int state = 1; state <= 3; ++state) {
            const std::string& name = model.GetStateCGName(model.IsChecked(), state);
            CLLParts* slots = box->GetLLParts();
            if (slots && CGExists(name)) {
                slots->SetSpriteKind(kSpriteKindCG, state);
                if (auto* sprite = dynamic_cast<CCGSprite*>(slots->GetSprite(state)))
                    sprite->SetCG(name, 0);
            } else {
                DrawDefaultBox(*box, state, textWidth, textHeight);
            }
        }
    }
    // Cleared first, so a label that has gone out of use leaves no old size behind.
    m_labelWidth = m_labelHeight = 0;
    if (!model.IsButtonLook() && !model.GetCaption().empty()) {
        m_labelWidth = textWidth;
        m_labelHeight = textHeight;
        CLLParts* slots = views[kLabel] ? views[kLabel]->GetLLParts() : nullptr;
        // A measured size of zero or less builds no label picture, though it still enters the
        // widget's size below.
        if (slots && textWidth > 0 && textHeight > 0) {
            if (CConstructionSprite* sprite = slots->GetConstructionSprite(1)) {
                sprite->ClearSteps();
                sprite->AddCreateStep(textWidth, textHeight);
                // The alpha is filled before the text is copied; the other way round, the fill
                // would wipe the text's alpha.
                sprite->AddAlphaOnlyFillStep(0, 0, textWidth, textHeight, 0);
                sprite->AddTextCopyStep(0, 0, model.GetCaption(), model.GetTextProperty(),
                                        model.GetCharacterSpacing(), model.GetLineSpacing());
                sprite->Build();
            }
        }
    }
    // A 16-pixel box with a 50-pixel label gives 16 + 10 + 50 = 76. The sum is made in long long,
    // so large script values are clamped instead of overflowing.
    m_width = LabelInUse() ? ClampToInt(static_cast<long long>(m_boxWidth) + kLabelGap + m_labelWidth) : m_boxWidth;
    m_height = LabelInUse() && m_labelHeight > m_boxHeight ? m_labelHeight : m_boxHeight;
    // The CG's size becomes the model's; the view hears of it and rebuilds
    // once more with the same values.
    if (!model.IsChecked() && normalExists &&
        (model.GetBoxWidth() != m_boxWidth || model.GetBoxHeight() != m_boxHeight))
        model.SetBoxSize(m_boxWidth, m_boxHeight);
}

// Centres each inner part vertically by halving both heights separately in whole pixels: a height
// of 20 and a 16-pixel box give 10 - 8 = 2.
void CGUICheckBoxView::GetSubPartOffset(int index, float& x, float& y) {
    const int height = GetHeight(1);
    if (index == kBox) {
        x = 0;
        y = static_cast<float>(height / 2 - m_boxHeight / 2);
    } else {
        x = static_cast<float>(static_cast<long long>(m_boxWidth) + kLabelGap);
        y = static_cast<float>(height / 2 - m_labelHeight / 2);
    }
}

// Both inner parts get the state together, so hovering the label also lights the box. The state is
// noted even if a part has no view yet.
void CGUICheckBoxView::SetSubStates(int state) {
    m_subState = state;
    for (int i = 0; i < GetSubPartCount(); ++i)
        if (CGUIView* view = GetSubPart(i)->GetView())
            view->SetState(state);
}

// Here m_hoverTime is -1 while the cursor is known to be outside. Entering sets it to 0 and sends
// OnMouseEnter, and the same update goes on to OnMouseOver. Leaving is reported once, when neither
// inner part is hovered any more.
void CGUICheckBoxView::UpdateHover(bool unchanged) {
    // The cursor is read only when an event goes out.
    if (!UnderCursor() && m_hoverTime == -1)
        return;
    int x = 0, y = 0;
    ReadCursor(x, y);
    if (!UnderCursor()) {
        if (m_hoverTime != -1) {
            SetSubStates(1);
            // Reset before the notification, so an observer that causes another look at the hover
            // finds the leave already dealt with.
            m_hoverTime = -1;
            GetSubject().Notify(&IEventObserver::OnMouseLeave, x, y);
        }
        return;
    }
    if (m_hoverTime == -1) {
        m_hoverTime = 0;
        SetSubStates(2);
        GetSubject().Notify(&IEventObserver::OnMouseEnter, x, y);
    }
    // Hovered as the last update left them, with nothing changed since:
    // they hold the state still.
    if (!m_pressed && !(unchanged && m_subState == 2))
        SetSubStates(2);
    GetSubject().Notify(&IEventObserver::OnMouseOver, x, y, HoverTotal());
}

void CGUICheckBoxView::UpdateFocus() {
    // Noted before the observers run: a focus event raised by one of them makes the counts differ
    // again, and the next update reads the focus once more.
    m_focusEventsRead = m_focusEvents;
    const bool focused = HasFocus();
    if (focused && !m_focus) {
        m_focus = true;
        GetSubject().Notify(&IEventObserver::OnFocusIn);
    } else if (!focused && m_focus) {
        m_focus = false;
        GetSubject().Notify(&IEventObserver::OnFocusOut);
    }
}

// Cursor sound goes to state 2 and click sound to state 3 of both inner parts. The handed values
// are kept so that SoundsHanded can compare them with the model without visiting the parts.
void CGUICheckBoxView::HandSounds() {
    const CGUICheckBoxModel& model = m_checkBoxModel;
    for (int i = 0; i < GetSubPartCount(); ++i) {
        if (auto* view = dynamic_cast<CGUIPartsView*>(GetSubPart(i)->GetView())) {
            if (view->GetModel().GetSound(2) != model.GetCursorSound())
                view->SetStateSound(2, model.GetCursorSound());
            if (view->GetModel().GetSound(3) != model.GetClickSound())
                view->SetStateSound(3, model.GetClickSound());
        }
    }
    m_handedCursorSound = model.GetCursorSound();
    m_handedClickSound = model.GetClickSound();
    m_soundsHanded = true;
}

void CGUICheckBoxView::Update(int elapsed, bool fast, bool conditionSwitch) {
    const bool unchanged = IsUnchangedSinceUpdate();
    UpdateHover(unchanged);
    // The focus moves with a focus event of an inner part (or with new
    // inner views, which a rebuild makes): with nothing changed since the
    // last update and no event since it read the focus, that still stands.
    if (!unchanged || m_focusEventsRead != m_focusEvents)
        UpdateFocus();
    // The inner parts hold the handed sounds until a rebuild (which may give
    // them new views) or a new sound.
    if (!SoundsHanded())
        HandSounds();
    // Comes last, so the composite's own update runs with this frame's states and sounds already
    // given to the inner parts.
    CGUICompositeView::Update(elapsed, fast, conditionSwitch);
}

bool CGUICheckBoxView::IsSettled() {
    // A hover time other than -1 keeps the box unsettled after the cursor has left, until an
    // update has sent OnMouseLeave. A focus that differs from m_focus likewise waits for its
    // event.
    if (UnderCursor() || m_hoverTime != -1 || HasFocus() != m_focus)
        return false;
    // The sounds are set without a rebuild; the update hands them on.
    return SoundsHanded() && IsIdle();
}

bool CGUICheckBoxView::OnlyReports() {
    // Under the cursor since an earlier update, which left the inner parts
    // in the hover state (or pressed) and read the focus events since; no
    // change noted since it, the inner parts settled, the sounds handed:
    // the update's hover step would send OnMouseOver alone, and the rest of
    // it would do nothing.
    return UnderCursor() && m_hoverTime != -1 && (m_pressed || m_subState == 2) &&
           m_focusEventsRead == m_focusEvents && SoundsHanded() && CopiesNothing();
}

// Repeats the last step of UpdateHover. It need not advance any time, since the inner parts'
// OnMouseOver events do that.
void CGUICheckBoxView::Report() {
    int x = 0, y = 0;
    ReadCursor(x, y);
    GetSubject().Notify(&IEventObserver::OnMouseOver, x, y, HoverTotal());
}

void CGUICheckBoxView::OnMouseOver(IEventSender* sender, int, int, int hoverTime) {
    const int index = FindSubPart(sender);
    int* stored = index == kBox ? &m_boxHover : index == kLabel ? &m_labelHover : nullptr;
    if (!stored)
        return;
    // The cursor coming in makes the widget look at its hover in the next
    // update; while it stays, the widget is looked at every frame anyway
    // and only the time moves on.
    if (*stored == -1)
        MarkStale();
    *stored = hoverTime;
}

void CGUICheckBoxView::OnMouseLeave(IEventSender* sender, int, int) {
    MarkStale();
    const int index = FindSubPart(sender);
    int* hover = index == kBox ? &m_boxHover : index == kLabel ? &m_labelHover : nullptr;
    if (!hover)
        return;
    // The time spent on this part moves into the widget's own, so the reported total does not drop
    // when the cursor crosses over. After 300 on the box and 50 on the label, HoverTotal gives 300
    // + 50 = 350.
    if (*hover != -1)
        m_hoverTime += *hover;
    *hover = -1;
}

// Only the label serves as a drag handle; drag events of the box stop here and in the two handlers
// below.
void CGUICheckBoxView::OnDragBegin(IEventSender* sender) {
    if (FindSubPart(sender) == kLabel)
        CGUICompositeView::OnDragBegin(sender);
}

void CGUICheckBoxView::OnDrag(IEventSender* sender, int startX, int startY, int x, int y) {
    if (FindSubPart(sender) != kLabel)
        return;
    // The controller drags the label; the widget follows it.
    CGUIComponent* label = GetSubPart(kLabel);
    if (label && m_part) {
        const CGUIModel& from = label->GetModel();
        CGUIModel& to = m_part->GetModel();
        const float nx = static_cast<float>(from.m_shakeX) + from.m_x;
        const float ny = static_cast<float>(from.m_shakeY) + from.m_y;
        // The fields are written directly, so the change flag is raised with them, and only for a
        // real move. The label's shake offset is part of the new position.
        if (to.m_x != nx || to.m_y != ny) {
            to.m_x = nx;
            to.m_y = ny;
            to.m_changed = true;
        }
    }
    // Passed on after the move, so the base handler runs with the widget already in its new place.
    CGUICompositeView::OnDrag(sender, startX, startY, x, y);
}

void CGUICheckBoxView::OnDragEnd(IEventSender* sender) {
    if (FindSubPart(sender) == kLabel)
        CGUICompositeView::OnDragEnd(sender);
}

void CGUICheckBoxView::OnKeyPressing(IEventSender* sender, int key) {
    if (key == 1 && UnderCursor()) {
        SetSubStates(3);
        // While this is set, UpdateHover leaves the inner parts in state 3 instead of returning
        // them to the hover state.
        m_pressed = true;
    }
    CGUICompositeView::OnKeyPressing(sender, key);
}

// Handles the release of keys 1, 2 and 4; each sends OnClick, but only key 1 toggles.
void CGUICheckBoxView::OnKeyUp(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyUp(sender, key);
    if (key != 1 && key != 2 && key != 4)
        return;
    // Cleared before the cursor test, so a release outside the widget also ends the press.
    if (key == 1)
        m_pressed = false;
    if (!UnderCursor())
        return;
    // Toggled before OnClick goes out, so click observers already see the new check state.
    if (key == 1)
        SetCheck(!m_checkBoxModel.IsChecked());
    int x = 0, y = 0;
    ReadCursor(x, y);
    // Relative to the part's own place (origin mode aside), rounded up.
    const long long left = m_part ? CeilToWide(m_part->GetTotalX()) : 0;
    const long long top = m_part ? CeilToWide(m_part->GetTotalY()) : 0;
    // With the cursor at x 120 and the part at 99.5, the left edge rounds up to 100 and the click
    // is reported at 20.
    GetSubject().Notify(&IEventObserver::OnClick, ClampToInt(x - left), ClampToInt(y - top), key);
}

bool CGUICheckBoxView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_checkBoxModel.Save(writer);
    return true;
}

// Loading sets the state on the model directly, not through SetCheck, so that function's check
// listeners are not notified here.
bool CGUICheckBoxView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    return m_checkBoxModel.Load(reader);
}

}  // namespace partsengine
