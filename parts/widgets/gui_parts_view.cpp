/*
 * Ties one part of the tree to its four state slots, its input settings and its input source. Each
 * frame, Update takes the clipper and the inherited state from other parts, then PushToSprites
 * hands the part's own state and model to the slots. Input travels the other way: the source calls
 * the On... methods, which pass each event to the view's observers. Script accessors reach a
 * single slot's sprite through the slots object. PushToSprites tests neither the part nor the
 * slots, so its callers must do that first.
 */
#include "parts/widgets/gui_parts_view.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "parts/part_tree/alpha_clipper_manager.h"
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/sprites/sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine {

void CGUIPartsView::Register() {
    // The new view already counts one reference, which belongs to whoever receives it. It is given
    // back with Release; the destructor is private, so a plain delete elsewhere does not compile.
    CGUIViewFactory::Register(
        kViewParts,
        [](CGUIComponent* part, CGUIComponentList* list, CGUIController* controller) -> CGUIView* {
            return new CGUIPartsView(part, list, controller);
        });
}

// The list is the part's own (a part makes its views with its list): the
// view reads it through the part, whose first lines a frame reads anyway.
CGUIPartsView::CGUIPartsView(CGUIComponent* part, CGUIComponentList*, CGUIController* controller)
    : m_part(part), m_controller(controller) {
    if (controller) {
        m_slots =
            new CLLParts(controller->GetSpriteEngine(), controller->GetSurfaceFactory(),
                         controller->GetGraph(), controller->GetSoundManager(), controller->GetFlatEngine());
        // The controller observes the source first, so it takes the focus
        // before this view relays it.
        m_source = controller->AddPartsController(this);
    } else {
        // A view outside any controller (tests of the part record) owns its source.
        m_slots = new CLLParts(nullptr, nullptr, nullptr, nullptr, nullptr);
        m_source = new CPartsController(this);
        // Records how the source was made. The destructor reads this to choose between deleting
        // the source and handing it back to the controller.
        m_ownsSource = true;
    }
    m_source->AddObserver(this);
    // The model reports each stored change to OnUpdate, which is empty here: the changed flag is
    // what carries the news to IsSettled.
    m_model.SetUpdateObserver(this);
}

// The view leaves the source's observers before the source is deleted or handed back, so no event
// can reach a view that is being torn down. A source made by the controller must go back through
// RemovePartsController and is not deleted here.
CGUIPartsView::~CGUIPartsView() {
    if (m_source) {
        m_source->RemoveObserver(this);
        if (m_ownsSource)
            delete m_source;
        else if (m_controller)
            m_controller->RemovePartsController(m_source);
    }
    m_source = nullptr;
    if (m_slots)
        m_slots->Release();
    m_subject.Clear();
}

// The count starts at 1, so after one AddRef the first Release leaves the view alive and the
// second destroys it. After a Release that may be the last, the caller must not touch the view
// again.
void CGUIPartsView::Release() {
    if (--m_refs == 0)
        delete this;
}

CSprite* CGUIPartsView::SlotSprite(int state) const {
    return IsState(state) && m_slots ? m_slots->GetSprite(state) : nullptr;
}

int CGUIPartsView::GetStateKind(int state) {
    CSprite* sprite = SlotSprite(state);
    return sprite ? sprite->GetKind() : 0;
}

// A total clipper number below 1 means the part is not clipped. The number may also name a part
// the list does not hold, so Exists is asked before Find. Callers treat null as unclipped in both
// cases.
CGUIComponent* CGUIPartsView::FindClipper() const {
    CGUIComponentList* list = m_part ? m_part->GetList() : nullptr;
    if (!list)
        return nullptr;
    const std::int32_t number = m_part->GetTotalAlphaClipper();
    if (number < 1 || !list->Exists(number))
        return nullptr;
    return list->Find(number);
}

void CGUIPartsView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part || !m_slots)
        return;
    // The clipper counts by the picture in its state 1. A CG or a construction is handed to the
    // slots; with another kind the slots' setting stays as it was. A part without a clipper clears
    // the setting.
    if (CGUIComponent* clipper = FindClipper()) {
        CGUIView* view = clipper->GetView();
        const int kind = view ? view->GetStateKind(1) : 0;
        if (kind == kSpriteKindCG || kind == kSpriteKindConstruction)
            m_slots->SetAlphaClipper(view->GetLLParts());
    } else {
        m_slots->SetAlphaClipper(nullptr);
    }
    // A decoration without input follows the display state of what it sits on.
    if (m_part->GetParent() && !m_model.IsInputOn())
        SetState(m_part->GetInheritedState());
    // Comes last, so that the slots are updated with the clipper and the display state chosen
    // above, in the same frame.
    PushToSprites(elapsed, fast, conditionSwitch);
}

// Shared by the frame update and by GetLeft and GetTop, which call it with a step of 0.
void CGUIPartsView::PushToSprites(int elapsed, bool fast, bool conditionSwitch) {
    // Fallback is on while the display state is free and off while the part's state is locked.
    m_slots->SetFallback(!m_part->GetModel().m_stateLocked);
    const std::int32_t number = m_part->GetNumber();
    CGUIComponentList* list = m_part->GetList();
    CAlphaClipperManager* clippers = list ? list->GetClipperManager() : nullptr;
    // Parts numbered below 1 are not looked up, so they are never treated as clippers.
    const bool isClipper = number > 0 && clippers && clippers->Has(number);
    // The speed factor counts only in a fast update: an elapsed value of 16 with a factor of 3
    // gives a step of 48, while a normal update steps by 16.
    const std::int64_t step = fast ? std::int64_t{elapsed} * m_part->GetModel().m_speedFactor : elapsed;
    m_slots->UpdateSprites(static_cast<int>(step));
    m_slots->Update(conditionSwitch, isClipper, m_part->GetComponentState(), &m_part->GetModel());
}

// The model and the slots each track their own changes, so both are cleared. A flag left set in
// the model would keep IsSettled false.
void CGUIPartsView::ClearChanged() {
    m_model.ClearChanged();
    if (m_slots)
        m_slots->ClearChanged();
}

bool CGUIPartsView::IsSettled() {
    // The clipper and the inherited state come from other parts: the part
    // asks those itself (no clipper in its tree, every part of it settled).
    return m_part && m_slots && !m_model.IsChanged() && m_slots->IsSettled();
}

bool CGUIPartsView::HasFocus() {
    return m_source && m_source->IsFocused();
}

// The event goes out through the source's own subject. With a controller, that one hears it first,
// and this view's OnFocusIn then relays it. The flag that HasFocus reads is set here after the
// observers have run.
void CGUIPartsView::SetFocus() {
    if (!m_source)
        return;
    m_source->GetSubject().NotifyFocusIn();
    m_source->SetFocused(true);
}

// A sprite without content measures 0, the same as a state outside 0..3. Unlike GetLeft and
// GetTop, the size queries push nothing into the sprites first.
int CGUIPartsView::GetWidth(int state) {
    CSprite* sprite = SlotSprite(state);
    return sprite && sprite->HasContent() ? sprite->GetWidth() : 0;
}

int CGUIPartsView::GetHeight(int state) {
    CSprite* sprite = SlotSprite(state);
    return sprite && sprite->HasContent() ? sprite->GetHeight() : 0;
}

// The part's model may have changed since the last frame, so it is pushed into the sprites before
// the position is read. The step of 0 keeps the query from moving any animation on.
int CGUIPartsView::GetLeft(int state) {
    if (!m_part || !m_slots)
        return 0;
    PushToSprites(0, false, true);
    return m_slots->GetLeft(state, m_part->GetComponentState());
}

int CGUIPartsView::GetTop(int state) {
    if (!m_part || !m_slots)
        return 0;
    // The same push as in GetLeft, as either may be called alone.
    PushToSprites(0, false, true);
    return m_slots->GetTop(state, m_part->GetComponentState());
}

// A locked part keeps its display state: the frame's inherited state and direct calls both end
// here.
void CGUIPartsView::SetState(int state) {
    if (!m_slots || (m_part && m_part->GetModel().m_stateLocked))
        return;
    // The state already shown (the usual frame) reads no restart flag.
    if (!IsState(state) || m_slots->Shows(state))
        return;
    // Only a flag of exactly 1 asks for a restart. A new model holds 1 for all four states, so
    // restarting is the default until a script or a loaded image says otherwise.
    m_slots->SetState(state, m_model.GetRestart(state) == 1);
}

int CGUIPartsView::GetState() {
    if (!m_slots)
        return 1;
    return m_slots->GetShownState();
}

void CGUIPartsView::CollectControllers(std::vector<CPartsController*>& out) {
    if (m_source)
        out.push_back(m_source);
}

void CGUIPartsView::AssignZ(std::int32_t& depth) {
    if (!m_slots)
        return;
    // The slots work on a plain int, so the depth goes through a local copy. What they leave in it
    // is written back to the caller's counter.
    int value = depth;
    m_slots->AssignZ(value);
    depth = value;
}

// A clipped part is hit only where its clipper is hit too: the point must pass the clipper's state
// 1 and then this part's own slots. This part's exact-hit setting governs both tests. A clipper
// that has no slots to test makes the whole part miss.
bool CGUIPartsView::HitTest(int x, int y, int state) {
    if (!m_part || !m_slots)
        return false;
    if (CGUIComponent* clipper = FindClipper()) {
        CGUIView* view = clipper->MakePartsView();
        CLLParts* slots = view ? view->GetLLParts() : nullptr;
        if (!slots || !slots->HitTest(clipper->GetComponentState(), x, y, 1, m_model.IsExactHit()))
            return false;
    }
    return m_slots->HitTest(m_part->GetComponentState(), x, y, state, m_model.IsExactHit());
}

bool CGUIPartsView::IsRotatable(int state) {
    CSprite* sprite = SlotSprite(state);
    return sprite && sprite->IsRotatable();
}

bool CGUIPartsView::IsScalable(int state) {
    CSprite* sprite = SlotSprite(state);
    return sprite && sprite->IsScalable();
}

// The slots are written before the model, and Load depends on that order. When the slots fail, no
// model data follows.
bool CGUIPartsView::Save(fileimage::CFileImageMaker& writer) {
    if (!m_slots || !m_slots->Save(writer))
        return false;
    m_model.Save(writer);
    return true;
}

// If the slots fail to load, the model is left untouched and still has its observer. After that
// point the image has been partly applied, and a false answer does not undo it.
bool CGUIPartsView::Load(fileimage::CFileImageAnalyser& reader, bool) {
    if (!m_slots || !m_slots->Load(reader))
        return false;
    // Detached so that no update can reach the view while the fields are only half read.
    m_model.SetUpdateObserver(nullptr);
    const bool loaded = m_model.Load(reader);
    // Attached again whatever happened: a failed load must not leave the
    // model cut off from its view for good.
    m_model.SetChanged();
    m_model.SetUpdateObserver(this);
    if (!loaded)
        return false;
    // The slots were loaded before the model, so the model's sound numbers are applied over
    // whatever they hold. State 0 is left out, as in SetStateSound: its sound lives in the model
    // alone.
    for (int state = 1; state <= 3; ++state)
        m_slots->SetStateSound(state, m_model.GetSound(state));
    return true;
}

void CGUIPartsView::SetStateSound(int state, std::int32_t number) {
    if (!IsState(state))
        return;
    m_model.SetSound(state, number);
    // Passed on at once, because PushToSprites carries no sounds and a later frame would not make
    // up for it.
    if (m_slots && state >= 1)
        m_slots->SetStateSound(state, number);
}

// Even this getter can change the slot: asking for the CG name of a slot that holds text first
// makes it a CG slot.
std::string CGUIPartsView::GetCGName(int state) {
    if (!IsState(state) || !m_slots)
        return "";
    m_slots->SetSpriteKind(kSpriteKindCG, state);
    CSprite* sprite = m_slots->GetSprite(state);
    // GetSprite returns the base type, so this kind test is what makes the cast below valid.
    if (!sprite || sprite->GetKind() != kSpriteKindCG)
        return "";
    return static_cast<CCGSprite*>(sprite)->GetCGName();
}

bool CGUIPartsView::SetCGClipRect(int state, int x, int y, int width, int height) {
    if (!IsState(state) || !m_slots)
        return false;
    m_slots->SetSpriteKind(kSpriteKindCG, state);
    CSprite* sprite = m_slots->GetSprite(state);
    if (sprite && sprite->GetKind() == kSpriteKindCG)
        static_cast<CCGSprite*>(sprite)->SetClipRect(x, y, width, height);
    // True means that the state and the slots exist; it does not tell whether a CG sprite took the
    // rectangle.
    return true;
}

// Each accessor first makes the slot hold its kind; the typed getters answer
// null for a state outside 0..3, so no other slot is ever touched.

bool CGUIPartsView::SetText(int state, const std::string& text) {
    CTextSprite* sprite = m_slots ? m_slots->GetTextSprite(state) : nullptr;
    if (!sprite)
        return false;
    sprite->SetText(text);
    return true;
}

void CGUIPartsView::AddTextHighlight(int state, int start, int length, int r, int g, int b) {
    if (CTextSprite* sprite = m_slots ? m_slots->GetTextSprite(state) : nullptr)
        sprite->AddHighlight(start, length, r, g, b);
}

void CGUIPartsView::ClearTextHighlights(int state) {
    if (CTextSprite* sprite = m_slots ? m_slots->GetTextSprite(state) : nullptr)
        sprite->ClearHighlights();
}

// False covers both a missing gauge sprite and a name that SetCG refused.
bool CGUIPartsView::SetHGaugeCGName(int state, const std::string& name) {
    CHGaugeSprite* sprite = m_slots ? m_slots->GetHGaugeSprite(state) : nullptr;
    return sprite && sprite->SetCG(name);
}

std::string CGUIPartsView::GetHGaugeCGName(int state) {
    CHGaugeSprite* sprite = m_slots ? m_slots->GetHGaugeSprite(state) : nullptr;
    return sprite ? sprite->GetCGName() : "";
}

bool CGUIPartsView::SetVGaugeCGName(int state, const std::string& name) {
    CVGaugeSprite* sprite = m_slots ? m_slots->GetVGaugeSprite(state) : nullptr;
    return sprite && sprite->SetCG(name);
}

std::string CGUIPartsView::GetVGaugeCGName(int state) {
    CVGaugeSprite* sprite = m_slots ? m_slots->GetVGaugeSprite(state) : nullptr;
    return sprite ? sprite->GetCGName() : "";
}

bool CGUIPartsView::SetNumeralCGName(int state, const std::string& name) {
    CNumeralSprite* sprite = m_slots ? m_slots->GetNumeralSprite(state) : nullptr;
    if (!sprite)
        return false;
    // Back to one CG per character (mode 0) and rebuilt, unless nothing changes.
    sprite->SetCG(name);
    // True says only that the slot has a numeral sprite. The gauge setters differ: they pass on
    // the answer of SetCG.
    return true;
}

std::string CGUIPartsView::GetNumeralCGName(int state) {
    CNumeralSprite* sprite = m_slots ? m_slots->GetNumeralSprite(state) : nullptr;
    return sprite ? sprite->GetCGName() : "";
}

bool CGUIPartsView::SetNumeralRect(int state, int x, int y, int width, int height) {
    CNumeralSprite* sprite = m_slots ? m_slots->GetNumeralSprite(state) : nullptr;
    if (!sprite)
        return false;
    sprite->SetClipRect(x, y, width, height);
    return true;
}

// The sprite keeps its corners as eight floats, x and y by turns. The cast cuts towards zero, so
// 12.9 becomes 12 and -0.5 becomes 0.
std::vector<int> CGUIPartsView::GetRectangleDetectionPoints(int state) {
    CRectangleDetectionSprite* sprite = m_slots ? m_slots->GetRectangleDetectionSprite(state) : nullptr;
    if (!sprite)
        return {};
    const float* corners = sprite->GetCorners();
    std::vector<int> points(8);
    for (int i = 0; i < 8; ++i)
        points[i] = static_cast<int>(corners[i]);
    return points;
}

std::string CGUIPartsView::GetCGDetectionCGName(int state) {
    CCGDetectionSprite* sprite = m_slots ? m_slots->GetCGDetectionSprite(state) : nullptr;
    return sprite ? sprite->GetCGName() : "";
}

// As in the other step methods below, false means either that there is no construction sprite for
// the state or that the sprite refused the step.
bool CGUIPartsView::AddGradientStep(int state, int x, int y, int width, int height, int r, int g, int b,
                                    int endR, int endG, int endB) {
    CConstructionSprite* sprite = m_slots ? m_slots->GetConstructionSprite(state) : nullptr;
    return sprite && sprite->AddGradientStep(x, y, width, height, r, g, b, endR, endG, endB);
}

bool CGUIPartsView::AddCGPartCopyStep(int state, const std::string& name, int x, int y, int width, int height,
                                      int sourceX, int sourceY, int sourceWidth, int sourceHeight, int mode) {
    CConstructionSprite* sprite = m_slots ? m_slots->GetConstructionSprite(state) : nullptr;
    return sprite && sprite->AddCGPartCopyStep(name, x, y, width, height, sourceX, sourceY, sourceWidth,
                                               sourceHeight, mode);
}

bool CGUIPartsView::AddTextBlendStep(int state, int x, int y, const std::string& text,
                                     const CCharSpriteProperty& style, int characterSpacing,
                                     int lineSpacing) {
    CConstructionSprite* sprite = m_slots ? m_slots->GetConstructionSprite(state) : nullptr;
    return sprite && sprite->AddTextBlendStep(x, y, text, style, characterSpacing, lineSpacing);
}

bool CGUIPartsView::AddTextCopyStep(int state, int x, int y, const std::string& text,
                                    const CCharSpriteProperty& style, int characterSpacing, int lineSpacing) {
    CConstructionSprite* sprite = m_slots ? m_slots->GetConstructionSprite(state) : nullptr;
    return sprite && sprite->AddTextCopyStep(x, y, text, style, characterSpacing, lineSpacing);
}

// ---- Relay of the input source's events ---------------------------------------

void CGUIPartsView::OnMouseEnter(IEventSender*, int x, int y) {
    // The relays drop the source's sender and pass on only the event and its values. An event
    // added to the observer interface needs a relay of its own here to get past the view.
    m_subject.Notify(&IEventObserver::OnMouseEnter, x, y);
}
void CGUIPartsView::OnMouseMove(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseMove, x, y);
}
void CGUIPartsView::OnMouseLeave(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseLeave, x, y);
}
void CGUIPartsView::OnWheel(IEventSender*, int forward, int backward) {
    m_subject.Notify(&IEventObserver::OnWheel, forward, backward);
}
void CGUIPartsView::OnClick(IEventSender*, int x, int y, int button) {
    m_subject.Notify(&IEventObserver::OnClick, x, y, button);
}
void CGUIPartsView::OnMouseOver(IEventSender*, int x, int y, int hoverTime) {
    m_subject.Notify(&IEventObserver::OnMouseOver, x, y, hoverTime);
}
void CGUIPartsView::OnDragBegin(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnDragBegin);
}
void CGUIPartsView::OnDrag(IEventSender*, int startX, int startY, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDrag, startX, startY, x, y);
}
void CGUIPartsView::OnDragEnd(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnDragEnd);
}
void CGUIPartsView::OnDragEnter(IEventSender*, int part) {
    m_subject.Notify(&IEventObserver::OnDragEnter, part);
}
void CGUIPartsView::OnDragOver(IEventSender*, int part, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDragOver, part, x, y);
}
void CGUIPartsView::OnDrop(IEventSender*, int part, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDrop, part, x, y);
}
void CGUIPartsView::OnDragLeave(IEventSender*, int part) {
    m_subject.Notify(&IEventObserver::OnDragLeave, part);
}
void CGUIPartsView::OnKeyDown(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyDown, key);
}
void CGUIPartsView::OnKeyPressing(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyPressing, key);
}
void CGUIPartsView::OnKeyRepeat(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyRepeat, key);
}
void CGUIPartsView::OnKeyUp(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyUp, key);
}
// A SetFocus call on this view comes back through here, since it notifies the source that the view
// observes.
void CGUIPartsView::OnFocusIn(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnFocusIn);
}
void CGUIPartsView::OnFocusOut(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnFocusOut);
}

// Flat slots.

std::string CGUIPartsView::GetFlatName(int state) {
    CFlatSprite* sprite = m_slots ? m_slots->GetFlatSprite(state) : nullptr;
    return sprite ? sprite->GetFlatName() : "";
}

// Without a flat view the answer is false, but a view whose root layer has no data counts as
// finished, so a script waiting for the end does not wait on an empty animation. Only the current
// frame is compared, so a seek still pending does not count yet.
bool CGUIPartsView::IsFlatPlaybackEnd(int state) {
    CFlatSprite* sprite = m_slots ? m_slots->GetFlatSprite(state) : nullptr;
    CFlatView* view = sprite ? sprite->GetView() : nullptr;
    if (!view)
        return false;
    CFlatLayerView* root = view->GetRootLayerView();
    if (!root || !root->GetData())
        return true;
    return root->GetCurrentFrame() == root->GetEndFrame();
}

bool CGUIPartsView::SeekFlatFrame(int state, int frame) {
    CFlatSprite* sprite = m_slots ? m_slots->GetFlatSprite(state) : nullptr;
    CFlatView* view = sprite ? sprite->GetView() : nullptr;
    CFlatLayerView* root = view ? view->GetRootLayerView() : nullptr;
    if (!root)
        return false;
    const int current = root->GetCurrentFrame();
    // An earlier frame cannot be reached by stepping on, so the root is set to it directly. A
    // target equal to the current frame goes on below with a count of 0.
    if (frame < current) {
        root->SetFrame(frame);
        view->m_restart = true;
        return true;
    }
    // The whole distance is kept, however far past the end frame: the script
    // reads current + count (operation 305) until the next update steps.
    // That update leaves out the steps after the playhead came to rest
    // (CFlatView::Update), so a far target costs no more than the frames
    // that change something. The current frame is 0 or more, so the
    // difference fits in an int.
    const std::int64_t count = std::int64_t{frame} - current;
    // From frame 10, a seek to 25 stores 15. The root layer does not move here; the view works the
    // count off later.
    view->m_seekCount = static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
    // The flag is needed beside the count, as a count of 0 alone could not be told from no seek at
    // all.
    view->m_seekPending = true;
    return true;
}

std::string CGUIPartsView::GetFlatInfoText(int state) {
    CFlatSprite* sprite = m_slots ? m_slots->GetFlatSprite(state) : nullptr;
    return sprite ? sprite->GetInfoText() : "";
}

}  // namespace partsengine
