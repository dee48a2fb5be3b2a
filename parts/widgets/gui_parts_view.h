#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/part_tree/event_observer_base.h"
#include "parts/part_tree/event_subject.h"
#include "parts/part_tree/gui_view.h"
#include "parts/widgets/gui_parts_model.h"
#include "parts/widgets/update_event.h"

namespace partsengine {

class CCharSpriteProperty;
class CGUIComponentList;
class CGUIController;
class CLLParts;
class CSprite;

// The view every part starts with (kind 10) and the view of every inner
// part of a widget: four state pictures in a CLLParts, one input source that
// turns the mouse into display states, and the relay of that source's input
// events (1 to 19) to the part. Aligned to a cache line.
class alignas(64) CGUIPartsView : public CGUIView, public CEventObserverBase, public IUpdateEvent {
public:
    CGUIPartsView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);
    CGUIPartsView(const CGUIPartsView&) = delete;
    CGUIPartsView& operator=(const CGUIPartsView&) = delete;

    // Registers the view kind with the view factory.
    static void Register();

    CGUIPartsModel& GetModel() { return m_model; }

    // CGUIView.
    void AddRef() override { ++m_refs; }
    void Release() override;
    int GetStateKind(int state) override;
    int GetViewKind() override { return kViewParts; }
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    void ClearChanged() override;
    bool IsSettled() override;
    bool HasFocus() override;
    void SetFocus() override;
    void BeginUpdate() override {}
    void EndUpdate() override {}
    int GetWidth(int state) override;
    int GetHeight(int state) override;
    int GetLeft(int state) override;
    int GetTop(int state) override;
    void SetState(int state) override;
    int GetState() override;
    void AddObserver(IEventObserver* observer) override { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer) override { m_subject.RemoveObserver(observer); }
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;
    bool IsRotatable(int state) override;
    bool IsScalable(int state) override;
    bool Save(fileimage::CFileImageMaker& writer) override;
    // The slots, then the model. A short model keeps what it read and stays
    // attached to the view, so its setters keep working.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) override;
    CGUIComponent* GetComponent() override { return m_part; }
    CPartsController* GetPartsController() override { return m_source; }
    CLLParts* GetLLParts() override { return m_slots; }
    bool IsClickEnabled() override { return m_model.IsInputOn(); }
    bool IsDragEnabled() override { return m_model.IsDraggable(); }
    void SetClickEnabled(bool on) override { m_model.SetInputOn(on); }
    bool IsClickReport() override { return m_model.IsClickReport(); }
    void SetClickReport(bool on) override { m_model.SetClickReport(on); }
    bool IsPassThrough() override { return m_model.IsPassThrough(); }

    // Sound number of a state (0 none): kept in the model and, for states
    // 1 to 3, in the slots.
    void SetStateSound(int state, std::int32_t number);

    // State-slot accessors: the slot is first made to hold the kind they
    // need. States outside 0..3 touch nothing and answer as for no part.
    std::string GetCGName(int state);
    bool SetCGClipRect(int state, int x, int y, int width, int height);
    bool SetText(int state, const std::string& text);
    void AddTextHighlight(int state, int start, int length, int r, int g, int b);
    void ClearTextHighlights(int state);
    // False, with the old name kept, when the CG cannot be loaded.
    bool SetHGaugeCGName(int state, const std::string& name);
    std::string GetHGaugeCGName(int state);
    bool SetVGaugeCGName(int state, const std::string& name);
    std::string GetVGaugeCGName(int state);
    bool SetNumeralCGName(int state, const std::string& name);
    std::string GetNumeralCGName(int state);
    bool SetNumeralRect(int state, int x, int y, int width, int height);
    // The four corners as x, y pairs, truncated; empty outside 0..3.
    std::vector<int> GetRectangleDetectionPoints(int state);
    std::string GetCGDetectionCGName(int state);
    bool AddGradientStep(int state, int x, int y, int width, int height, int r, int g, int b, int endR,
                         int endG, int endB);
    // False when the CG does not exist.
    bool AddCGPartCopyStep(int state, const std::string& name, int x, int y, int width, int height,
                           int sourceX, int sourceY, int sourceWidth, int sourceHeight, int mode);
    bool AddTextBlendStep(int state, int x, int y, const std::string& text, const CCharSpriteProperty& style,
                          int characterSpacing, int lineSpacing);
    bool AddTextCopyStep(int state, int x, int y, const std::string& text, const CCharSpriteProperty& style,
                         int characterSpacing, int lineSpacing);
    // Flat slot: the animation name; empty outside 0..3.
    std::string GetFlatName(int state);
    // True once the root layer view stands on its timeline's end frame, and
    // also when no animation is shown.
    bool IsFlatPlaybackEnd(int state);
    // Back: jumps at once. At or ahead: the frames in between are played on
    // the next update. Frames past the end count as the end frame.
    bool SeekFlatFrame(int state, int frame);
    std::string GetFlatInfoText(int state);

    // IUpdateEvent: the sprites pick up model changes on the next Update.
    void OnUpdate() override {}

    // The input source's events go on to the view's observers.
    void OnMouseEnter(IEventSender* sender, int x, int y) override;
    void OnMouseMove(IEventSender* sender, int x, int y) override;
    void OnMouseLeave(IEventSender* sender, int x, int y) override;
    void OnWheel(IEventSender* sender, int forward, int backward) override;
    void OnClick(IEventSender* sender, int x, int y, int button) override;
    void OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) override;
    void OnDragBegin(IEventSender* sender) override;
    void OnDrag(IEventSender* sender, int startX, int startY, int x, int y) override;
    void OnDragEnd(IEventSender* sender) override;
    void OnDragEnter(IEventSender* sender, int part) override;
    void OnDragOver(IEventSender* sender, int part, int x, int y) override;
    void OnDrop(IEventSender* sender, int part, int x, int y) override;
    void OnDragLeave(IEventSender* sender, int part) override;
    void OnKeyDown(IEventSender* sender, int key) override;
    void OnKeyPressing(IEventSender* sender, int key) override;
    void OnKeyRepeat(IEventSender* sender, int key) override;
    void OnKeyUp(IEventSender* sender, int key) override;
    void OnFocusIn(IEventSender* sender) override;
    void OnFocusOut(IEventSender* sender) override;

private:
    ~CGUIPartsView() override;

    static bool IsState(int state) { return state >= 0 && state <= 3; }
    CSprite* SlotSprite(int state) const;
    // The part's alpha clipper (its own, else its ancestors'), when the
    // list holds that part.
    CGUIComponent* FindClipper() const;
    // Pushes the part into the sprites (the per-frame work after the
    // clipper and the inherited state).
    void PushToSprites(int elapsed, bool fast, bool conditionSwitch);

    // What a frame reads and writes (the part, the slots, the model's
    // changed and input flags) sits in the first cache line.
    CGUIComponent* m_part;
    CLLParts* m_slots = nullptr;
    CGUIPartsModel m_model;
    int m_refs = 1;
    bool m_ownsSource = false;
    CGUIController* m_controller;
    CPartsController* m_source = nullptr;
    CEventSubject m_subject;
};

}  // namespace partsengine
