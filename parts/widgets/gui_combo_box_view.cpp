/*
 * Drives a field, its text and a drop-down button as inner parts, all fed from one model. The
 * constructor makes them and attaches the model; Rebuild then turns the model's values into the
 * background picture, the fitted and clipped text and the button's size and looks. Each frame
 * Update reads the widget part's attributes, places or hides the inner parts, updates them, and
 * afterwards settles hover, focus and the first-update notice. Focus, hit tests, depths and
 * controllers are answered by asking the inner parts.
 */
#include "parts/widgets/gui_combo_box_view.h"

#include <algorithm>
#include <climits>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

constexpr int kWidgetGrey = 200;
// The field's red and green are multiplied by this over 256 while focused.
constexpr int kFocusTint = 200;
// Used while unfocused. The shift by 8 divides by 256, so a full 255 comes out as (255 * 255) >> 8
// = 254; with the focus it is (200 * 255) >> 8 = 199.
constexpr int kNoTint = 255;

// Saturates instead of wrapping: sums of several model values are worked out in 64 bits and
// brought back here, so 3000000000 becomes INT_MAX.
int CapToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Null for a null part and for a view that is not a parts view, so callers need a single test.
CGUIPartsView* PartsView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIPartsView*>(part->MakePartsView()) : nullptr;
}

}  // namespace

// The model can be handed to the view base by reference because its holder is the earlier base
// class and is constructed first. The looks are members, so they are ready when the body runs.
CGUIComboBoxView::CGUIComboBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
    : CGUIOwnerView(kViewComboBox, part, list, controller, m_comboBoxModel),
      m_looks{CGUIPlainCG(CGUIPlainCG::BuildDownArrowNormal, kWidgetGrey, kWidgetGrey, kWidgetGrey),
              CGUIPlainCG(CGUIPlainCG::BuildDownArrowHover, kWidgetGrey, kWidgetGrey, kWidgetGrey),
              CGUIPlainCG(CGUIPlainCG::BuildDownArrowPressed, kWidgetGrey, kWidgetGrey, kWidgetGrey)} {
    ResizeHoverSlots(3);
    // Last, because attaching the model leads to the first Rebuild, which reads m_looks and needs
    // the inner parts.
    Construct(3);
}

void CGUIComboBoxView::Register() {
    // Has to run before the factory can make this kind. The lambda captures nothing and keeps no
    // pointer to the view it returns.
    CGUIViewFactory::Register(kViewComboBox, [](CGUIComponent* part, CGUIComponentList* list,
                                                CGUIController* controller) -> CGUIView* {
        return new CGUIComboBoxView(part, list, controller);
    });
}

CGUIComboBoxView* GetComboBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIComboBoxView*>(part->MakeComboBoxView()) : nullptr;
}

// ---- Pictures ------------------------------------------------------------------

void CGUIComboBoxView::Rebuild() {
    const CGUIComboBoxModel& m = m_comboBoxModel;
    // Asks for the text's parts view before the code below reads it through GetView.
    if (CGUIPartsView* text = PartsView(GetSubPart(kText)))
        text->GetModel().SetClickReport(false);
    BuildBackground();

    // The text fitted between the margins above and below it.
    CCharSpriteProperty fieldStyle = m.GetTextProperty();
    // Changes the font size by the difference between the room and the cell size. With size 20,
    // cell 24, height 30 and offset 2 the room is 26, so the size becomes 20 + 30 - 4 - 24 = 22.
    fieldStyle.m_fontSize = CapToInt(std::int64_t{fieldStyle.m_fontSize} + m.GetHeight() -
                                     2 * std::int64_t{m.GetTextOffsetY()} - m.GetTextProperty().GetCellSize());
    CGUIComponent* textPart = GetSubPart(kText);
    CLLParts* slots = textPart && textPart->GetView() ? textPart->GetView()->GetLLParts() : nullptr;
    if (CTextSprite* text = slots ? slots->GetTextSprite(1) : nullptr) {
        text->SetCharSpriteProperty(fieldStyle);
        // The button's strip is left out, so long text is cut where the button begins.
        const std::int64_t clipWidth = std::int64_t{m.GetWidth()} - kButtonWidth;
        const std::int64_t clipHeight = std::int64_t{m.GetHeight()} - 2 * std::int64_t{m.GetTextOffsetY()};
        // A field narrower than the button or lower than its two margins gives a negative size. No
        // clip is set then, but the text still is.
        if (clipWidth >= 0 && clipHeight >= 0 && clipWidth <= INT_MAX && clipHeight <= INT_MAX)
            text->SetClipRect(0, 0, static_cast<int>(clipWidth), static_cast<int>(clipHeight));
        text->SetText(m.GetText());
    }

    CGUIComponent* buttonPart = GetSubPart(kButton);
    if (auto* button = buttonPart ? dynamic_cast<CGUIButtonView*>(buttonPart->MakeButtonView()) : nullptr) {
        CGUIButtonModel& model = button->GetModel();
        // Groups the size and the three looks, so that the button need not rebuild after each
        // setter.
        button->BeginUpdate();
        model.SetSize(kButtonWidth, m.GetHeight());
        model.SetLook(CGUIButtonModel::kLookNormal, &m_looks[0]);
        model.SetLook(CGUIButtonModel::kLookHover, &m_looks[1]);
        model.SetLook(CGUIButtonModel::kLookPressed, &m_looks[2]);
        button->EndUpdate();
    }
}

// The picture covers the width without the button, as the text's clip does. A width of 120 gives a
// field of 104.
void CGUIComboBoxView::BuildBackground() {
    CGUIPartsView* view = PartsView(GetSubPart(kBackground));
    if (!view)
        return;
    view->GetModel().SetClickReport(false);
    const CGUIComboBoxModel& m = m_comboBoxModel;
    BuildFieldPicture(*view, m.GetBackgroundCGName(), std::int64_t{m.GetWidth()} - kButtonWidth, m.GetHeight(), 255,
                      m_builtBackground);
}

bool CGUIComboBoxView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_comboBoxModel.Save(writer);
    return true;
}

bool CGUIComboBoxView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    return m_comboBoxModel.Load(reader);
}

// ---- The frame -----------------------------------------------------------------

void CGUIComboBoxView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part)
        return;
    SAttributes attributes;
    ReadAttributes(attributes, conditionSwitch);
    // A hidden part has no place or colours read, so the inner parts are merely hidden. They still
    // get their update below.
    if (!attributes.m_shown) {
        for (int index : {kBackground, kText, kButton})
            HideSubPart(GetSubPart(index));
    } else {
        const CGUIComboBoxModel& m = m_comboBoxModel;
        // Held in 64 bits so that adding the offsets and the width cannot overflow an int before
        // the change to float.
        const std::int64_t x0 = GetLeft(1);
        const std::int64_t y0 = GetTop(1);
        // The field is tinted while the box has the focus.
        SAttributes field = attributes;
        const std::int64_t k = HasFocus() ? kFocusTint : kNoTint;
        // Red and green alone are scaled; blue keeps the part's value, which shifts the focused
        // field towards blue.
        field.m_multiply[0] = CapToInt((k * attributes.m_multiply[0]) >> 8);
        field.m_multiply[1] = CapToInt((k * attributes.m_multiply[1]) >> 8);
        PlaceSubPart(GetSubPart(kBackground), true, static_cast<float>(x0), static_cast<float>(y0), field, 1);
        PlaceSubPart(GetSubPart(kText), true, static_cast<float>(x0 + m.GetTextOffsetX()),
                     static_cast<float>(y0 + m.GetTextOffsetY()), attributes, -1);
        // The text lets the mouse through to the field.
        if (CGUIPartsView* text = PartsView(GetSubPart(kText)))
            text->GetModel().SetPassThrough(true);
        // Flush with the right end: left edge 100 and width 120 put the button at 100 + 120 - 16 =
        // 204, where the background ends.
        PlaceSubPart(GetSubPart(kButton), true, static_cast<float>(x0 + m.GetWidth() - kButtonWidth),
                     static_cast<float>(y0), attributes, -1);
    }
    // After the placing, so that the inner parts work with this frame's values, and before hover
    // and focus are evaluated.
    for (int index : {kBackground, kText, kButton})
        if (CGUIComponent* sub = GetSubPart(index))
            sub->Update(elapsed, fast, conditionSwitch);
    UpdateHover();
    UpdateFocus(HasFocus());
    SendFirstUpdate();
}

// Focus on any one of the inner parts counts for the whole box; Update uses this for the tint and
// for UpdateFocus.
bool CGUIComboBoxView::HasFocus() {
    for (int index : {kBackground, kText, kButton}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HasFocus())
            return true;
    }
    return false;
}

// The field's background takes the focus for the box, which HasFocus then finds there.
void CGUIComboBoxView::SetFocus() {
    CGUIComponent* sub = GetSubPart(kBackground);
    if (sub && sub->GetView())
        sub->GetView()->SetFocus();
}

// Relies on TakesPart to turn away a null part and one without a view, since nothing else is
// checked before the call. AssignZ does the same.
void CGUIComboBoxView::CollectControllers(std::vector<CPartsController*>& out) {
    for (int index : {kBackground, kText, kButton})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->CollectControllers(out);
}

// The depth is passed by reference from one inner part to the next, so the order background, text,
// button decides their stacking.
void CGUIComboBoxView::AssignZ(std::int32_t& depth) {
    for (int index : {kBackground, kText, kButton})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->AssignZ(depth);
}

// The text is not asked, as it lets the mouse through; a point over it counts when the background
// is hit.
bool CGUIComboBoxView::HitTest(int x, int y, int state) {
    for (int index : {kBackground, kButton}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HitTest(x, y, state))
            return true;
    }
    return false;
}

}  // namespace partsengine
