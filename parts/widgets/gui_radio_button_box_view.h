#pragma once

#include <cstdint>
#include <vector>

#include "parts/part_tree/event_observer_base.h"
#include "parts/part_tree/event_subject.h"
#include "parts/part_tree/gui_view.h"
#include "parts/widgets/gui_widget_model.h"
#include "parts/widgets/update_event.h"

namespace partsengine {

class CGUICheckBoxView;
class CGUIComponentList;
class CGUIController;

// The member part numbers of a radio-button group, in the order added, each
// once. Every change tells the view.
class CGUIRadioButtonBoxModel : public CGUIWidgetModel {
public:
    const std::vector<std::int32_t>& GetMembers() const { return m_members; }
    bool HasMember(std::int32_t number) const;
    // Moves the number to the end (removing it first tells the view too).
    void AppendMember(std::int32_t number);
    // Removes the first occurrence; nothing when absent.
    void RemoveMember(std::int32_t number);
    void Clear();

    // A count, then the numbers (int32, little-endian).
    void Save(fileimage::CFileImageMaker& writer) const;
    // Empties the list, then reads the count: 0 or one with the top bit set
    // is an empty group; otherwise each number is read as it comes (nothing
    // is reserved for the count), a repeated one keeping its last place.
    // False on a short read.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    std::vector<std::int32_t> m_members;
};

struct CGUIRadioButtonBoxModelHolder {
    CGUIRadioButtonBoxModel m_radioModel;
};

// The radio-button box (view kind 9): no picture of its own; it keeps at
// most one of its member check boxes checked and a checked one from being
// unchecked by a click, listening to the members' check changes.
class CGUIRadioButtonBoxView : public CGUIRadioButtonBoxModelHolder,
                               public CGUIView,
                               public CEventObserverBase,
                               public IUpdateEvent {
public:
    CGUIRadioButtonBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);
    CGUIRadioButtonBoxView(const CGUIRadioButtonBoxView&) = delete;
    CGUIRadioButtonBoxView& operator=(const CGUIRadioButtonBoxView&) = delete;

    static void Register();

    CGUIRadioButtonBoxModel& GetModel() { return m_radioModel; }
    // Adds an existing check-box part other than the group's own: unchecked
    // when another member is checked, listened to, moved to the end.
    void AddMember(std::int32_t number);
    // Makes every existing member a check box no longer listened to, then
    // empties the list.
    void ClearMembers();
    // Stops listening to one member (made a check box when it exists) and
    // removes it from the list.
    void RemoveMember(std::int32_t number);

    // CGUIView.
    void AddRef() override { ++m_refs; }
    void Release() override;
    int GetStateKind(int) override { return kViewRadioButtonBox; }
    int GetViewKind() override { return kViewRadioButtonBox; }
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    void ClearChanged() override {}
    bool HasFocus() override { return false; }
    void SetFocus() override {}
    void BeginUpdate() override;
    void EndUpdate() override;
    int GetWidth(int) override { return 0; }
    int GetHeight(int) override { return 0; }
    int GetLeft(int) override;
    int GetTop(int) override;
    void SetState(int) override {}
    int GetState() override { return 1; }
    void AddObserver(IEventObserver* observer) override { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer) override { m_subject.RemoveObserver(observer); }
    void CollectControllers(std::vector<CPartsController*>&) override {}
    void AssignZ(std::int32_t&) override {}
    bool HitTest(int, int, int) override { return false; }
    bool IsRotatable(int) override { return false; }
    bool IsScalable(int) override { return false; }
    bool Save(fileimage::CFileImageMaker& writer) override;
    // With `fresh` the stored member numbers are dropped (the loaded parts
    // get new numbers). The model is attached again, also after a short read.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) override;
    CGUIComponent* GetComponent() override { return m_part; }

    // IUpdateEvent: every existing member is made a check box and listened to.
    void OnUpdate() override;
    // A member's check change (as a check listener).
    void OnCheckChanged(IEventSender* sender, bool checked) override;

private:
    ~CGUIRadioButtonBoxView() override;
    // The member part, when the list has it and it is not the group's own.
    CGUIComponent* FindMember(std::int32_t number) const;
    CGUICheckBoxView* MakeCheckBox(std::int32_t number) const;
    static CGUICheckBoxView* CurrentCheckBox(CGUIComponent* part);

    int m_refs = 1;
    CGUIComponent* m_part;
    CGUIComponentList* m_list;
    CEventSubject m_subject;
    bool m_idle = true;
    bool m_firstUpdateSent = false;
    bool m_deferred = false;
    bool m_pending = false;
};

}  // namespace partsengine
