/*
 * Turns the button's model into three ready-made pictures on a single inner part and keeps that
 * part in step with the model. Rebuild measures the caption once and has BuildState compose each
 * state from a named CG, a look lent by another widget, or the plain face. Update copies the
 * sounds and the drag and hit flags to the inner part before the base class runs. The mouse
 * handlers track hovering, hold back clicks while the button is disabled, and carry a drag of the
 * inner part over to the widget.
 */
#include "parts/widgets/gui_button_view.h"

#include <climits>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

namespace {

// One hook serves the whole process. It starts out empty and is created on first use, so it can be
// set before any button exists.
TextWidthFunction& WidthHook() {
    static TextWidthFunction hook;
    return hook;
}

}  // namespace

void MeasureWidgetCaption(const CCharSpriteProperty& style, const std::string& caption, int characterSpacing,
                          int lineSpacing, int& width, int& height) {
    MeasureCaption(style, caption, characterSpacing, lineSpacing, width, height, WidthHook());
}

// The base receives a reference to m_buttonModel, which is already constructed because its holder
// is the first base class. Swapping the two bases would break that.
CGUIButtonView::CGUIButtonView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
    : CGUICompositeView(kViewButton, part, list, controller, m_buttonModel) {
    UseIdleShortcuts();
    Construct(1);
}

void CGUIButtonView::Register() {
    CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList* list,
                                              CGUIController* controller) -> CGUIView* {
        return new CGUIButtonView(part, list, controller);
    });
}

void CGUIButtonView::SetTextWidthFunction(TextWidthFunction widthOf) {
    WidthHook() = std::move(widthOf);
}

// Composes the picture of one state (1 normal, 2 hover, 3 pressed). When the named CG exists, look
// goes unused; shift affects only the pressed state of a drawn face.
void CGUIButtonView::BuildState(CGUIPartsView& view, int state, const std::string& cgName,
                                IAddConstructionPartsProcess& look, bool shift, int textWidth, int textHeight) {
    CLLParts* slots = view.GetLLParts();
    if (!slots)
        return;
    const CGUIButtonModel& model = m_buttonModel;
    int x = 0, y = 0;
    // A name without a matching CG is no error: the face is drawn instead.
    if (!cgName.empty() && cgmanager::ExistsCG(cgName)) {
        CSpriteEngineWrapper engine;
        // The caption is placed against the CG's own size, not the size set in the model.
        PlaceCaption(model.GetCaptionPosition(), engine.GetCGWidth(cgName), engine.GetCGHeight(cgName), textWidth,
                     textHeight, x, y);
        CConstructionSprite* sprite = slots->GetConstructionSprite(state);
        if (!sprite)
            return;
        sprite->AddCreateFromCGStep(cgName);
        sprite->AddTextBlendStep(x, y, model.GetCaption(), model.GetTextProperty(), model.GetCharacterSpacing(),
                                 model.GetLineSpacing());
        sprite->Build();
        return;
    }
    const int width = model.GetWidth();
    const int height = model.GetHeight();
    // With no area to draw, the state's sprite is left as it was.
    if (width <= 0 || height <= 0)
        return;
    PlaceCaption(model.GetCaptionPosition(), width, height, textWidth, textHeight, x, y);
    // A pressed caption moves one pixel right and down, so one placed at (10, 5) is drawn at (11,
    // 6).
    if (state == 3 && shift) {
        x += x < INT_MAX ? 1 : 0;  // a caption placed at the range's end stays there
        y += y < INT_MAX ? 1 : 0;
    }
    CConstructionSprite* sprite = slots->GetConstructionSprite(state);
    if (!sprite)
        return;
    // Steps from the last build are dropped first, or they would pile up with each rebuild. The
    // order then matters: blank picture, face, and the caption last so that it lies on top.
    sprite->ClearSteps();
    sprite->AddCreatePixelOnlyStep(width, height);
    look.AddProcess(slots, width, height, state);
    sprite->AddTextBlendStep(x, y, model.GetCaption(), model.GetTextProperty(), model.GetCharacterSpacing(),
                             model.GetLineSpacing());
    sprite->Build();
}

void CGUIButtonView::Rebuild() {
    CGUIComponent* sub = GetSubPart(0);
    // Without a parts view no faces are drawn, but the widget's size is still worked out below.
    auto* view = sub ? dynamic_cast<CGUIPartsView*>(sub->MakePartsView()) : nullptr;
    const CGUIButtonModel& model = m_buttonModel;
    if (view) {
        int textWidth = 0, textHeight = 0;
        MeasureWidgetCaption(model.GetTextProperty(), model.GetCaption(), model.GetCharacterSpacing(),
                             model.GetLineSpacing(), textWidth, textHeight);
        const int r = model.GetR(), g = model.GetG(), b = model.GetB();
        // A look slot filled by another widget draws instead of the plain face.
        auto draw = [&](int state, const std::string& name, int slot, CGUIPlainCG::Builder builder, bool shift) {
            CGUIPlainCG plain(builder, r, g, b);
            IAddConstructionPartsProcess* look = model.GetLook(slot);
            BuildState(*view, state, name, look ? *look : plain, shift, textWidth, textHeight);
        };
        if (model.IsEnabled()) {
            draw(1, model.GetNormalCGName(), CGUIButtonModel::kLookNormal, CGUIPlainCG::BuildPlainNormal, true);
            draw(2, model.GetHoverCGName(), CGUIButtonModel::kLookHover, CGUIPlainCG::BuildPlainHover, true);
            draw(3, model.GetPressedCGName(), CGUIButtonModel::kLookPressed, CGUIPlainCG::BuildPlainPressed, true);
        } else {
            // A disabled button gets the same picture in all three states, with no caption shift,
            // so hovering or pressing changes nothing on screen.
            for (int state = 1; state <= 3; ++state)
                draw(state, model.GetDisabledCGName(), CGUIButtonModel::kLookDisabled,
                     CGUIPlainCG::BuildPlainDisabled, false);
        }
    }
    const std::string& normal = model.GetNormalCGName();
    // The normal CG alone decides the widget's size, even while the disabled faces are showing. A
    // model of 200 x 30 with a normal CG of 120 x 40 makes the widget 120 x 40.
    if (!normal.empty() && cgmanager::ExistsCG(normal)) {
        CSpriteEngineWrapper engine;
        m_width = engine.GetCGWidth(normal);
        m_height = engine.GetCGHeight(normal);
    } else {
        m_width = model.GetWidth();
        m_height = model.GetHeight();
    }
}

void CGUIButtonView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (CGUIComponent* sub = GetSubPart(0)) {
        if (auto* view = dynamic_cast<CGUIPartsView*>(sub->GetView())) {
            const CGUIButtonModel& model = m_buttonModel;
            // The cursor sound belongs to the hover state and the click sound to the pressed
            // state. Each is handed on only when it differs from what the inner part already has.
            if (view->GetModel().GetSound(2) != model.GetCursorSound())
                view->SetStateSound(2, model.GetCursorSound());
            if (view->GetModel().GetSound(3) != model.GetClickSound())
                view->SetStateSound(3, model.GetClickSound());
            view->GetModel().SetDraggable(model.IsDraggable());
            view->GetModel().SetExactHit(model.IsExactHit());
        }
    }
    // The base update comes last, so it runs with the inner part's settings already current.
    CGUICompositeView::Update(elapsed, fast, conditionSwitch);
}

void CGUIButtonView::OnClick(IEventSender* sender, int x, int y, int button) {
    // Only clicks are held back here; hover and drag events still pass while the button is
    // disabled.
    if (m_buttonModel.IsEnabled())
        CGUICompositeView::OnClick(sender, x, y, button);
}

void CGUIButtonView::OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) {
    // GetState answers 2 from here until the mouse leaves. The flag is set before the base handler
    // runs, so the new state is already visible to it.
    m_hover = true;
    CGUICompositeView::OnMouseOver(sender, x, y, hoverTime);
}

void CGUIButtonView::OnMouseLeave(IEventSender* sender, int x, int y) {
    m_hover = false;
    CGUICompositeView::OnMouseLeave(sender, x, y);
}

void CGUIButtonView::OnDrag(IEventSender* sender, int startX, int startY, int x, int y) {
    // The controller drags the inner part; the widget follows it.
    CGUIComponent* sub = GetSubPart(0);
    if (sub && m_part) {
        const CGUIModel& from = sub->GetModel();
        CGUIModel& to = m_part->GetModel();
        // The shake offset is part of the position taken over: an inner part at x 30 with a shake
        // of 2 puts the widget at 32.
        const float nx = static_cast<float>(from.m_shakeX) + from.m_x;
        const float ny = static_cast<float>(from.m_shakeY) + from.m_y;
        // The widget is marked changed only when it really moved, so a drag event without movement
        // causes no extra work.
        if (to.m_x != nx || to.m_y != ny) {
            to.m_x = nx;
            to.m_y = ny;
            to.m_changed = true;
        }
    }
    CGUICompositeView::OnDrag(sender, startX, startY, x, y);
}

bool CGUIButtonView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_buttonModel.Save(writer);
    return true;
}

bool CGUIButtonView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    // The fields go through the model's setters, so even a load that ends in false may have
    // changed the button.
    return m_buttonModel.Load(reader);
}

}  // namespace partsengine
