#pragma once

#include <array>
#include <string>

#include "parts/widgets/gui_combo_box_model.h"
#include "parts/widgets/gui_owner_view.h"
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

// Holds the model ahead of the view base, so the model outlives the base's
// destructor (which detaches it).
struct CGUIComboBoxModelHolder {
    CGUIComboBoxModel m_comboBoxModel;
};

// View kind 6: a one-line field showing the model's text with a drop-down
// button at its right end. It opens nothing: clicks on the field (also
// through the text) and on the button go to the script, which sets the
// text. Inner parts: 1 the field's background, 2 the text, 3 the button.
// While it has the focus the field is tinted.
class CGUIComboBoxView : public CGUIComboBoxModelHolder, public CGUIOwnerView {
public:
    enum SubPart : int { kBackground = 0, kText = 1, kButton = 2 };
    static constexpr int kButtonWidth = 16;

    CGUIComboBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    static void Register();

    CGUIComboBoxModel& GetModel() { return m_comboBoxModel; }

    // CGUIView.
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    bool HasFocus() override;
    void SetFocus() override;
    int GetWidth(int) override { return m_comboBoxModel.GetWidth(); }
    int GetHeight(int) override { return m_comboBoxModel.GetHeight(); }
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;

protected:
    void Rebuild() override;
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;

private:
    void BuildBackground();

    std::string m_builtBackground;
    // The button's normal, on and down looks.
    std::array<CGUIPlainCG, 3> m_looks;
};

// The part's view made a combo box (another kind is replaced by a new combo
// box); null without a part.
CGUIComboBoxView* GetComboBoxView(CGUIComponent* part);

}  // namespace partsengine
