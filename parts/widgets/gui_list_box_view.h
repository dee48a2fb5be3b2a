#pragma once

#include <string>
#include <vector>

#include "parts/widgets/gui_list_box_model.h"
#include "parts/widgets/gui_owner_view.h"

namespace partsengine {

class CGUIScrollbarView;

// Holds the model ahead of the view base, so the model outlives the base's
// destructor (which detaches it).
struct CGUIListBoxModelHolder {
    CGUIListBoxModel m_listBoxModel;
};

// View kind 5: a column of text rows of one height over a white (or
// pictured) background, a vertical scroll bar along the right edge, a
// highlight under the cursor and one on the selected item. Inner parts 1 to
// 4 are the scroll bar, the background and the two highlights; the rows are
// item parts numbered 5 + row, one per visible row, made and released as the
// rows change. A left click on a row selects it and tells OnItemSelected;
// the wheel scrolls three items a notch.
class CGUIListBoxView : public CGUIListBoxModelHolder, public CGUIOwnerView {
public:
    enum SubPart : int { kScrollbar = 0, kBackground = 1, kSelection = 2, kHover = 3 };
    static constexpr int kFirstItemNumber = 5;
    // The strip the scroll bar takes from the list's width.
    static constexpr int kScrollbarWidth = 16;

    CGUIListBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);
    ~CGUIListBoxView() override;

    static void Register();

    CGUIListBoxModel& GetModel() { return m_listBoxModel; }
    CGUIScrollbarView* GetScrollbar();
    int GetItemPartCount() const { return static_cast<int>(m_itemParts.size()); }
    CGUIComponent* GetItemPart(int row) const;
    // The item under the cursor at the last frame (-1: none).
    int GetHoverItem() const { return m_hovered; }
    // Selects (clamped) and tells every observer the index as given, also
    // when nothing changed.
    void SetSelect(int index);
    // Scrolls the bar to the index (clamped there) and keeps the index as given.
    void SetTopItem(int index);

    // CGUIView.
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    void ClearChanged() override;
    bool HasFocus() override;
    void SetFocus() override;
    int GetWidth(int) override { return m_listBoxModel.GetWidth(); }
    int GetHeight(int) override { return m_listBoxModel.GetHeight(); }
    int GetState() override;
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;
    // After the read the list refreshes and the bar goes to the loaded top
    // item; the loaded selection does not scroll.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) override;

    // Events of the inner and item parts.
    void OnWheel(IEventSender* sender, int forward, int backward) override;
    void OnClick(IEventSender* sender, int x, int y, int button) override;

protected:
    void Rebuild() override;
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;
    int FindHoverSlot(IEventSender* sender) const override;

private:
    int Rows() const;
    void BuildHighlight(int index, int r, int g, int b, std::string& built);
    void BuildBackground();
    // The item index under (x, y), or -1 outside the rows.
    int RowAt(std::int64_t x, std::int64_t y, std::int64_t right) const;

    std::vector<CGUIComponent*> m_itemParts;
    int m_hovered = -1;
    int m_seenSelected = -1;
    std::string m_builtSelection;
    std::string m_builtHover;
    std::string m_builtBackground;
};

// The part's view made a list box (another kind is replaced by a new list
// box); null without a part.
CGUIListBoxView* GetListBoxView(CGUIComponent* part);

}  // namespace partsengine
