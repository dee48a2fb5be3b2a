#pragma once

#include "parts/widgets/gui_button_model.h"
#include "parts/widgets/gui_composite_view.h"
#include "parts/widgets/gui_caption.h"

namespace partsengine {

class CGUIPartsView;
class IAddConstructionPartsProcess;

// Holds the model ahead of the view base, so the model outlives the base's
// destructor.
struct CGUIButtonModelHolder {
    CGUIButtonModel m_buttonModel;
};

// The push button (view kind 0): one inner part showing the normal, hover
// and pressed faces, drawn from the CGs named after the model's base name
// or by the default artwork, with the caption written on them.
class CGUIButtonView : public CGUIButtonModelHolder, public CGUICompositeView {
public:
    CGUIButtonView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    static void Register();
    // For tests: caption widths measured by this function instead of the
    // sprite engine (null: the engine).
    static void SetTextWidthFunction(TextWidthFunction widthOf);

    CGUIButtonModel& GetModel() { return m_buttonModel; }

    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    // The update copies only the model onto the inner part: an idle button
    // is left alone.
    bool IsSettled() override { return IsIdle(); }
    int GetState() override { return m_hover ? 2 : 1; }

    void OnClick(IEventSender*, int x, int y, int button) override;
    void OnMouseOver(IEventSender*, int x, int y, int hoverTime) override;
    void OnMouseLeave(IEventSender*, int x, int y) override;
    void OnDrag(IEventSender*, int startX, int startY, int x, int y) override;

protected:
    void Rebuild() override;
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;

private:
    void BuildState(CGUIPartsView& view, int state, const std::string& cgName, IAddConstructionPartsProcess& look,
                    bool shift, int textWidth, int textHeight);

    bool m_hover = false;
};

// The caption measure the widgets use (the test hook's, else the engine's).
void MeasureWidgetCaption(const CCharSpriteProperty& style, const std::string& caption, int characterSpacing,
                          int lineSpacing, int& width, int& height);

}  // namespace partsengine
