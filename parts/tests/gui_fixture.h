/*
 * Gives part-tree tests a scriptable recording view, a part list whose parts get such views, and
 * an observer that writes events down as text. The fixture registers a maker for each view kind,
 * and parts created afterwards are given views from those makers. A test then reaches a part's
 * view through Fake, sets its public fields to choose the answers, and reads back its counters and
 * stored values. The view registry is static and outlives a single fixture, so the fixture empties
 * it when it is destroyed, after its part list is gone.
 */
#pragma once

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "parts/part_tree/alpha_clipper_manager.h"
#include "parts/part_tree/event_observer_base.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"

// Test-only views: kind 1 with a check state and kinds 2 and 3 with a scroll
// offset and rate, until those widgets exist; kind 10 with the parts view's
// flags and input source, for tests that read what was done to a parts view
// (the real parts view is registered otherwise). Each reports what was done to it.
namespace partstest {

using namespace partsengine;

// Reference counted: it starts with one reference and the destructor is protected, so it must be
// made with new and ended through Release, not placed on the stack or deleted directly.
class CFakeView : public CGUIView {
public:
    // With a controller the input source is the controller's, as a parts
    // view's is; without one the view owns it.
    CFakeView(int kind, CGUIComponent* part, CGUIController* controller = nullptr,
              CSoundManager* sounds = nullptr)
        : m_kind(kind), m_part(part), m_controller(controller) {
        // Only the parts kind gets an input source and slots. For the other kinds both pointers
        // stay null, which is why the methods below test m_source first.
        if (kind == kViewParts) {
            if (controller) {
                // The source is only borrowed here; the destructor hands it back to the
                // controller.
                m_source = controller->AddPartsController(this);
            } else {
                m_ownedSource = std::make_unique<CPartsController>(this);
                m_source = m_ownedSource.get();
            }
            // Held through its reference count rather than a smart pointer; the destructor's
            // Release matches this new.
            m_slots = new CLLParts(nullptr, nullptr, nullptr, sounds, nullptr);
        }
    }

    void AddRef() override { ++m_refs; }
    // The count starts at 1, so after one AddRef it takes two calls to delete the view: 2, 1, 0.
    // Nothing may touch a member after the delete.
    void Release() override {
        if (--m_refs == 0)
            delete this;
    }
    int GetStateKind(int) override { return m_kind; }
    int GetViewKind() override { return m_kind; }
    void Update(int, bool, bool) override { ++m_updates; }
    void ClearChanged() override { ++m_clears; }
    bool HasFocus() override { return false; }
    void SetFocus() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    int GetWidth(int) override { return m_width; }
    int GetHeight(int) override { return m_height; }
    int GetLeft(int) override { return 0; }
    int GetTop(int) override { return 0; }
    void SetState(int state) override { m_state = state; }
    int GetState() override { return m_state; }
    // The input source's events reach the view's observers directly.
    void AddObserver(IEventObserver* observer) override {
        // The observer is entered twice, in the view's own subject and in the input source, so
        // RemoveObserver has to take it out of both.
        m_observers.AddObserver(observer);
        if (m_source)
            m_source->AddObserver(observer);
    }
    void RemoveObserver(IEventObserver* observer) override {
        m_observers.RemoveObserver(observer);
        if (m_source)
            m_source->RemoveObserver(observer);
    }
    // Appends without clearing, so one vector can gather the sources of many views; a view without
    // a source adds nothing.
    void CollectControllers(std::vector<CPartsController*>& out) override {
        if (m_source)
            out.push_back(m_source);
    }
    // Records the depth it was given and moves the counter on by 3: called with 10, m_z becomes 10
    // and the next view starts at 13.
    void AssignZ(std::int32_t& depth) override {
        m_z = depth;
        depth += 3;
    }
    // With a hit size the area is that rectangle at the part's position.
    bool HitTest(int x, int y, int) override {
        // Without a hit width, or without a part, the answer is the fixed m_hit. Only the width is
        // checked here, so a width with a height of 0 never hits.
        if (m_hitWidth <= 0 || !m_part)
            return m_hit;
        // The cast cuts the fraction off towards zero, so a part at 10.7 has its left edge at 10.
        const int left = static_cast<int>(m_part->GetTotalX());
        const int top = static_cast<int>(m_part->GetTotalY());
        // Right and bottom edges are outside: with left 10 and a hit width of 5, x from 10 to 14
        // hits and 15 does not.
        return x >= left && x < left + m_hitWidth && y >= top && y < top + m_hitHeight;
    }
    bool IsRotatable(int) override { return m_rotatable; }
    bool IsScalable(int) override { return m_scalable; }
    // Six values in a fixed order that Load must follow exactly; change both together.
    bool Save(fileimage::CFileImageMaker& writer) override {
        writer.WriteInt(m_state);
        writer.WriteInt(m_width);
        writer.WriteInt(m_height);
        writer.WriteInt(m_check ? 1 : 0);
        writer.WriteInt(m_offset);
        // Writes the float's bits, not its value, so 0.5 survives; a plain conversion to int would
        // store 0. Load reads the same place with ReadFloat.
        writer.WriteInt(std::bit_cast<std::int32_t>(m_rate));
        return true;
    }
    bool Load(fileimage::CFileImageAnalyser& reader, bool) override {
        std::int32_t check = 0;
        // The chain stops at the first failed read: fields before it already hold new values,
        // later ones keep their old ones. The comma expression turns the stored integer into the
        // bool and yields true, so an unchecked state does not end the chain.
        return reader.ReadInt(m_state) && reader.ReadInt(m_width) && reader.ReadInt(m_height) &&
               reader.ReadInt(check) && (m_check = check != 0, true) && reader.ReadInt(m_offset) &&
               reader.ReadFloat(m_rate);
    }
    bool GetCheckState() override { return m_check; }
    std::int32_t GetScrollOffset() override { return m_offset; }
    float GetScrollRate() override { return m_rate; }
    CGUIComponent* GetComponent() override { return m_part; }
    CPartsController* GetPartsController() override { return m_source; }
    CLLParts* GetLLParts() override { return m_slots; }
    bool IsClickEnabled() override { return m_click; }
    bool IsDragEnabled() override { return m_drag; }
    void SetClickEnabled(bool on) override { m_click = on; }
    bool IsClickReport() override { return m_clickReport; }
    void SetClickReport(bool on) override { m_clickReport = on; }
    bool IsPassThrough() override { return m_passThrough; }

    int m_kind;
    CGUIComponent* m_part;
    int m_refs = 1;
    std::int32_t m_state = 1;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    bool m_check = false;
    std::int32_t m_offset = 0;
    float m_rate = 1.0f;
    bool m_click = false;
    bool m_drag = false;
    bool m_clickReport = false;
    bool m_passThrough = false;
    // The HitTest answer while no hit size is set.
    bool m_hit = true;
    int m_hitWidth = 0;
    int m_hitHeight = 0;
    bool m_rotatable = false;
    bool m_scalable = false;
    int m_updates = 0;
    int m_clears = 0;
    // Stays -1 until AssignZ is called, which lets a test tell an unplaced view from one at depth
    // 0.
    std::int32_t m_z = -1;
    CEventSubject m_observers;
    CGUIController* m_controller;
    // Filled only for a parts view made without a controller; m_source then points at the same
    // object.
    std::unique_ptr<CPartsController> m_ownedSource;
    CPartsController* m_source = nullptr;
    CLLParts* m_slots = nullptr;

protected:
    ~CFakeView() override {
        // A source the view owns is freed by m_ownedSource instead. A controller given to another
        // kind never received a source, hence both checks.
        if (m_controller && m_source)
            m_controller->RemovePartsController(m_source);
        if (m_slots)
            m_slots->Release();
    }
};

// The cast is unchecked, so the view must really be a CFakeView. A parts view is one only if the
// fixture was made with false or UseFakePartsView ran before the part was created.
inline CFakeView* Fake(CGUIView* view) {
    return static_cast<CFakeView*>(view);
}
inline CFakeView* Fake(CGUIComponent* part) {
    return Fake(part->GetView());
}

// The fake views registered for the life of the object; a message list and
// a part list over them.
class CGUIFixture {
public:
    explicit CGUIFixture(bool realPartsView = true) {
        for (int kind : {kViewCheckBox, kViewVScrollbar, kViewHScrollbar, kViewParts})
            CGUIViewFactory::Register(kind, [kind](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
                // The controller argument is dropped, so a parts view made here owns its input
                // source even when the list has a controller.
                return new CFakeView(kind, part);
            });
        if (realPartsView)
            CGUIPartsView::Register();
    }
    // The real push button, check box and radio-button box for parts made
    // from here on (the check box replaces the test-only one).
    void UseRealWidgets() {
        CGUIButtonView::Register();
        CGUICheckBoxView::Register();
        CGUIRadioButtonBoxView::Register();
    }
    // For tests that read what was done to a parts view: parts made from
    // here on get the recording view.
    void UseFakePartsView() {
        CGUIViewFactory::Register(kViewParts, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            return new CFakeView(kViewParts, part);
        });
    }
    ~CGUIFixture() {
        // The list goes first, while the makers are still registered and the message list and
        // clippers it points to are alive.
        m_list.reset();
        // Runs over every kind, so the widgets added by UseRealWidgets are removed too and do not
        // leak into the next test.
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
    }

    CAlphaClipperManager m_clippers;
    CGUIMessageList m_messages;
    // Declared last because it takes the addresses of the two members above, which must be built
    // before it and outlive it.
    std::unique_ptr<CGUIComponentList> m_list = std::make_unique<CGUIComponentList>(&m_messages, &m_clippers);
};

// Writes each event as text, e.g. "KeyDown 32".
class CEventLog : public CEventObserverBase {
public:
    void OnMouseEnter(IEventSender*, int x, int y) override { Add("MouseEnter", {x, y}); }
    void OnMouseMove(IEventSender*, int x, int y) override { Add("MouseMove", {x, y}); }
    void OnMouseLeave(IEventSender*, int x, int y) override { Add("MouseLeave", {x, y}); }
    void OnWheel(IEventSender*, int f, int b) override { Add("Wheel", {f, b}); }
    void OnClick(IEventSender*, int x, int y, int button) override { Add("Click", {x, y, button}); }
    void OnMouseOver(IEventSender*, int x, int y, int hover) override { Add("MouseOver", {x, y, hover}); }
    void OnDragBegin(IEventSender*) override { Add("DragBegin", {}); }
    void OnDrag(IEventSender*, int sx, int sy, int x, int y) override { Add("Drag", {sx, sy, x, y}); }
    void OnDragEnd(IEventSender*) override { Add("DragEnd", {}); }
    void OnDragEnter(IEventSender*, int part) override { Add("DragEnter", {part}); }
    void OnDragOver(IEventSender*, int part, int x, int y) override { Add("DragOver", {part, x, y}); }
    void OnDrop(IEventSender*, int part, int x, int y) override { Add("Drop", {part, x, y}); }
    void OnDragLeave(IEventSender*, int part) override { Add("DragLeave", {part}); }
    void OnKeyDown(IEventSender*, int key) override { Add("KeyDown", {key}); }
    void OnKeyPressing(IEventSender*, int key) override { Add("KeyPressing", {key}); }
    void OnKeyRepeat(IEventSender*, int key) override { Add("KeyRepeat", {key}); }
    void OnKeyUp(IEventSender*, int key) override { Add("KeyUp", {key}); }

    // Each value follows after one space: a prefix of "a:" with Drag and 1, 2, 3, 4 gives "a:Drag
    // 1 2 3 4". An event without values is just its name.
    void Add(const std::string& name, std::initializer_list<int> values) {
        std::string line = m_prefix + name;
        for (int value : values) {
            line.push_back(' ');
            line += std::to_string(value);
        }
        m_lines.push_back(line);
    }

    // Put directly before the name with no separator; changing it affects later lines only.
    std::string m_prefix;
    std::vector<std::string> m_lines;
};

}  // namespace partstest
