/*
 * Turns the polled state of the mouse into hover, press, drag, drop and focus calls on the input
 * sources of one layer of parts. Each latched pass of ProcessInput gathers the sources bottom
 * first, finds button edges by comparing with the previous pass, then runs press or release, drag
 * and hover in that order. These steps share the pressed source, the drop target and the drag
 * start, with the background source standing in when no part is hit. Focus is a flag kept in the
 * sources, and the controller observes them to clear the old holder. Until Latch is called, input
 * is ignored.
 */
#include "parts/part_tree/gui_controller.h"

#include <algorithm>

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/sounds/sound.h"
#include "platform/window/messages.h"

namespace partsengine {

namespace vk = platform::window::vk;

// Init is called from the body because the background view registers its source with this object
// while being built, so the members must already be set.
CGUIController::CGUIController(std::int32_t number, IEventObserver* observer, CGUIControllerStack* stack,
                               CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph,
                               CSoundManager* soundManager, CFlatEngine* flatEngine,
                               CAlphaClipperManager* clippers)
    : m_number(number),
      m_list(observer, clippers),
      m_stack(stack),
      m_engine(engine),
      m_factory(factory),
      m_graph(graph),
      m_soundManager(soundManager),
      m_flatEngine(flatEngine) {
    Init();
}

// Clear has to run while m_list and m_sources still exist, since views that go away call
// RemovePartsController on this object.
CGUIController::~CGUIController() {
    Clear();
}

void CGUIController::Init() {
    // Clear detaches this listener again, so each Clear that is followed by further use, as in
    // Load, needs an Init after it.
    m_list.SetRemovalListener(this);
    m_list.SetController(this);
    // The background part lives outside the list: it never draws, sorts or saves.
    m_background = new CGUIComponent(m_number, &m_list, this, nullptr);
    m_background->GetModel().m_z = 0;
    CGUIView* view = m_background->MakePartsView();
    m_backgroundSource = view ? view->GetPartsController() : nullptr;
    if (view) {
        // Without click reports OnClick leaves m_clickedPart at 0 for the background, which is how
        // a click beside all parts reads as no part.
        view->SetClickReport(false);
        view->SetClickEnabled(true);
        if (CLLParts* slots = view->GetLLParts()) {
            // IsUnder tests the point against state 1, so the rectangle goes into that slot; sized
            // to the screen, it lets the background catch presses that no part above it takes.
            slots->SetSpriteKind(kSpriteKindRectangleDetection, 1);
            if (CSprite* sprite = slots->GetSprite(1);
                sprite && sprite->GetKind() == kSpriteKindRectangleDetection) {
                int width = 0;
                int height = 0;
                GetHostInput().GetScreenSize(width, height);
                static_cast<CRectangleDetectionSprite*>(sprite)->SetRectangle(static_cast<float>(width),
                                                                              static_cast<float>(height));
            }
        }
    }
    m_background->Update(0, false, false);
    if (view)
        view->SetFocus();
    // Both pointers rest on the background source instead of null. They are null just when the
    // background has no view, hence the null tests in the later steps.
    m_pressed = m_backgroundSource;
    m_dropTarget = m_backgroundSource;
}

void CGUIController::Clear() {
    if (m_background)
        m_background->Release();
    m_background = nullptr;
    // The list is emptied while this controller is still its removal listener; detaching first
    // would leave these removals unreported.
    m_list.RemoveAll();
    m_list.SetRemovalListener(nullptr);
    m_latched = false;
    m_pressed = nullptr;
    m_dropTarget = nullptr;
    m_backgroundSource = nullptr;
    m_clickedPart = 0;
    m_lastX = m_lastY = 0;
    m_dragStartX = m_dragStartY = 0;
    m_cancelled = false;
    // Views still alive (held elsewhere) must not reach a deleted source.
    for (CPartsController* source : m_sources)
        delete source;
    m_sources.clear();
}

// The controller owns the source and the caller borrows the pointer. Registering as observer is
// what brings the source's enter, click and focus events to the handlers below.
CPartsController* CGUIController::AddPartsController(CGUIView* view) {
    auto* source = new CPartsController(view);
    source->AddObserver(this);
    m_sources.push_back(source);
    return source;
}

// A source that is not in m_sources is ignored. This matters after Clear, which deletes the
// sources itself: a view destroyed later still calls here, and the address is compared without
// being dereferenced.
void CGUIController::RemovePartsController(CPartsController* source) {
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end())
        return;
    m_sources.erase(it);
    // Pointers to the source move to the background before the delete, so the next pass does not
    // call into freed memory.
    if (m_pressed == source)
        m_pressed = m_backgroundSource;
    if (m_dropTarget == source)
        m_dropTarget = m_backgroundSource;
    delete source;
}

void CGUIController::ReadButtons(bool& left, bool& right, bool& middle) const {
    left = GetHostInput().IsKeyDown(vk::kLButton);
    right = GetHostInput().IsKeyDown(vk::kRButton);
    middle = GetHostInput().IsKeyDown(vk::kMButton);
}

// Leaves the button flags alone, because its two callers need different values: Latch reads the
// real buttons, Unlatch clears them.
void CGUIController::ResetPointerState() {
    m_pressed = m_backgroundSource;
    m_dropTarget = m_backgroundSource;
    m_clickedPart = 0;
    m_lastX = m_lastY = 0;
    m_dragStartX = m_dragStartY = 0;
    m_dragOriginX = m_dragOriginY = 0;
    m_cancelled = false;
}

void CGUIController::Latch() {
    // A second call on a latched controller must not disturb a press or drag in progress. To force
    // a fresh start, call Unlatch first, as the stack's ResetInputState does.
    if (m_latched)
        return;
    m_latched = true;
    ResetPointerState();
    // A button held since an earlier screen is no new press.
    ReadButtons(m_leftDown, m_rightDown, m_middleDown);
}

void CGUIController::Unlatch() {
    m_latched = false;
    m_leftDown = m_rightDown = m_middleDown = false;
    ResetPointerState();
}

CGUIView* CGUIController::ViewOf(CPartsController* source) {
    return source ? source->GetView() : nullptr;
}

CGUIComponent* CGUIController::PartOf(CPartsController* source) {
    CGUIView* view = ViewOf(source);
    return view ? view->GetComponent() : nullptr;
}

// A non-null part implies that the source and its view exist, so the view needs no test of its own
// in the last condition.
bool CGUIController::IsUnder(CPartsController* source, bool conditionSwitch, int x, int y) {
    CGUIComponent* part = PartOf(source);
    return part && part->IsTotalShown(conditionSwitch) && part->GetTotalAlpha() > 0 &&
           source->GetView()->HitTest(x, y, 1);
}

CPartsController* CGUIController::FindFocused() const {
    for (CPartsController* source : m_sources)
        if (source->IsFocused())
            return source;
    return m_backgroundSource;
}

// Undoes a drag: the part returns to its stored origin, and the source and drop target are told
// that the drag is over. The caller must ensure that m_pressed is not null.
void CGUIController::CancelDrag() {
    CPartsController* pressed = m_pressed;
    if (CGUIComponent* part = PartOf(pressed)) {
        CGUIModel& model = part->GetModel();
        if (model.m_x != m_dragOriginX || model.m_y != m_dragOriginY) {
            model.m_x = m_dragOriginX;
            model.m_y = m_dragOriginY;
            model.m_changed = true;
        }
    }
    // Start and current point are equal here, so the source receives a drag with no movement.
    if (CGUIView* view = ViewOf(pressed); view && view->IsDragEnabled())
        pressed->Drag(m_dragStartX, m_dragStartY, m_dragStartX, m_dragStartY);
    pressed->EndDrag();
    if (m_dropTarget)
        m_dropTarget->DragLeave(pressed);
    m_pressed = m_backgroundSource;
    m_dropTarget = m_backgroundSource;
    m_dragOriginX = m_dragOriginY = 0;
    m_dragStartX = m_dragStartY = 0;
    // Blocks the whole input step of ProcessInput, this pass included, until the right button is
    // up. A left button still held does not resume the drag, since m_pressed needs a new press
    // edge.
    m_cancelled = true;
}

// On a press of any button, finds the topmost source under the point and gives it the focus; the
// left button also makes it the pressed source. Without a press, and with the left button up, it
// ends the drag and drops on the current target. The new focus is handed back through newFocus.
void CGUIController::PressOrRelease(const std::vector<CPartsController*>& sources, bool anyPress,
                                    bool leftPressed, bool leftDown, int x, int y, CPartsController* oldFocus,
                                    CPartsController*& newFocus) {
    if (anyPress) {
        m_pressed = m_backgroundSource;
        newFocus = m_backgroundSource;
        // The topmost source is last, so the walk goes backwards and the background is tried after
        // all others.
        for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
            CPartsController* source = *it;
            CGUIView* view = ViewOf(source);
            // A source with clicks disabled is skipped only if it also lets input pass through;
            // otherwise it still takes the press and shields what lies below.
            if (!view || (!view->IsClickEnabled() && view->IsPassThrough()))
                continue;
            if (!IsUnder(source, true, x, y))
                continue;
            if (leftPressed) {
                m_pressed = source;
                const CGUIModel& model = PartOf(source)->GetModel();
                m_dragOriginX = static_cast<float>(model.m_shakeX) + model.m_x;
                m_dragOriginY = static_cast<float>(model.m_shakeY) + model.m_y;
                m_dragStartX = x;
                m_dragStartY = y;
            }
            newFocus = source;
            break;
        }
        if (newFocus != oldFocus && newFocus) {
            // Sent before the flag is set, so the controller's own OnFocusIn
            // still finds the old focus and takes it away.
            newFocus->GetSubject().NotifyFocusIn();
            newFocus->SetFocused(true);
        }
        return;
    }
    // This tests the button's level, not its edge, so it also runs on idle passes, with the
    // background as pressed source and target. The calls below must therefore bear repetition.
    if (leftDown || !m_pressed)
        return;
    CPartsController* pressed = m_pressed;
    pressed->EndDrag();
    if (m_dropTarget) {
        m_dropTarget->Drop(pressed, x, y);
        m_dropTarget->DragLeave(pressed);
    }
    m_pressed = m_backgroundSource;
    m_dropTarget = m_backgroundSource;
}

void CGUIController::DragPressed(const std::vector<CPartsController*>& sources, bool conditionSwitch, int x,
                                 int y) {
    CPartsController* pressed = m_pressed;
    if (CGUIComponent* part = PartOf(pressed)) {
        CGUIModel& model = part->GetModel();
        // The position is computed from the start of the drag, not from the last pass, so errors
        // do not add up. With a press at x 200, an origin of 40 and the mouse now at 215, nx is 15
        // + 40 = 55.
        const float nx = static_cast<float>(x - m_dragStartX) + m_dragOriginX;
        const float ny = static_cast<float>(y - m_dragStartY) + m_dragOriginY;
        if (model.m_x != nx || model.m_y != ny) {
            model.m_x = nx;
            model.m_y = ny;
            model.m_changed = true;
        }
    }
    pressed->Drag(m_dragStartX, m_dragStartY, x, y);
    m_dropTarget = m_backgroundSource;
    bool found = false;
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        CPartsController* source = *it;
        // The pressed part follows the mouse and would otherwise become its own drop target.
        if (source == pressed)
            continue;
        if (!found && source->HitTest(conditionSwitch, x, y)) {
            source->MouseOver();
            source->DragOver(pressed, x, y);
            m_dropTarget = source;
            // A source that passes input through gets DragOver but does not end the search. With
            // such a source above a solid one, both are notified and the lower one ends up as the
            // drop target.
            CGUIView* view = ViewOf(source);
            if (!view || !view->IsPassThrough())
                found = true;
            continue;
        }
        source->MouseOut();
        source->DragLeave(pressed);
    }
}

// Sources under the point are entered from the top down, up to and including the first one that
// does not pass input through; the rest get MouseOut, even if they were not entered before.
void CGUIController::Hover(const std::vector<CPartsController*>& sources, bool conditionSwitch, int x,
                           int y) {
    bool stopped = false;
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        CPartsController* source = *it;
        if (!stopped && IsUnder(source, conditionSwitch, x, y)) {
            source->MouseOver();
            if (!source->GetView()->IsPassThrough())
                stopped = true;
            continue;
        }
        source->MouseOut();
    }
}

void CGUIController::ProcessInput(bool conditionSwitch, std::int32_t elapsed) {
    if (!m_latched)
        return;
    // Bottom first, the topmost last; the background stands under all.
    std::vector<CPartsController*> sources;
    if (m_backgroundSource)
        sources.push_back(m_backgroundSource);
    m_list.CollectInputSources(sources);
    for (CPartsController* source : sources) {
        source->AddHoverTime(elapsed);
        source->AddRepeatTime(elapsed);
    }
    // Holds for one pass: it stays 0 unless OnClick sets it during the calls below, so it must be
    // read before the next pass.
    m_clickedPart = 0;

    int x = m_lastX;
    int y = m_lastY;
    const bool valid = GetHostInput().GetCursorPos(x, y);
    if (!valid) {
        x = m_lastX;
        y = m_lastY;
    }
    const bool moved = x != m_lastX || y != m_lastY;

    bool left = false;
    bool right = false;
    bool middle = false;
    ReadButtons(left, right, middle);
    // A press is a change from up to down between two passes; a button held for three passes
    // counts once. The stored flags are updated even when the pass is then skipped, so a press
    // made meanwhile does not show up late.
    const bool leftPressed = left && !m_leftDown;
    const bool rightPressed = right && !m_rightDown;
    const bool middlePressed = middle && !m_middleDown;
    m_leftDown = left;
    m_rightDown = right;
    m_middleDown = middle;
    const bool anyPress = leftPressed || rightPressed || middlePressed;

    CPartsController* oldFocus = FindFocused();
    CPartsController* newFocus = oldFocus;

    if (rightPressed && m_pressed && m_pressed != m_backgroundSource)
        CancelDrag();
    if (!right)
        m_cancelled = false;

    if (!m_cancelled) {
        // Input needs two valid positions in a row, as m_positionValid still describes the
        // previous pass. For invalid, valid, valid, just the third pass is handled.
        if (!valid || !m_positionValid) {
            if (m_pressed && m_pressed == oldFocus)
                m_pressed->MouseOut();
        } else {
            PressOrRelease(sources, anyPress, leftPressed, left, x, y, oldFocus, newFocus);
            CGUIView* pressedView = ViewOf(m_pressed);
            // On the pass of the press itself the start point equals x, y, so the mouse offset is
            // 0 even when moved is true.
            if (m_pressed && m_pressed != m_backgroundSource && m_pressed == newFocus && moved &&
                pressedView && pressedView->IsDragEnabled())
                DragPressed(sources, conditionSwitch, x, y);
            Hover(sources, conditionSwitch, x, y);
            if (newFocus) {
                newFocus->PollKeys();
                newFocus->PollWheel();
            }
            // The old focus is no longer polled from here on, so its held keys must be released
            // now.
            if (newFocus != oldFocus && oldFocus)
                oldFocus->ReleaseKeys();
        }
    }

    if (valid && m_positionValid) {
        m_lastX = x;
        m_lastY = y;
    }
    // Rises to m_hoverDelay and stays there; cursor and click sounds are silent before that. With
    // 16 per pass and a delay of 300, pass 19 reaches 304, which is cut to 300.
    m_hoverTime = std::min(m_hoverTime + elapsed, m_hoverDelay);
    m_positionValid = valid;
}

// The stack puts the new part into its current layer, which need not be this one.
CGUIComponent* CGUIController::MakeComponent() {
    return m_stack ? m_stack->MakeComponent() : nullptr;
}

void CGUIController::ReleaseComponent(CGUIComponent* part) {
    if (m_stack)
        m_stack->ReleaseNumber(part);
}

void CGUIController::OnMouseEnter(IEventSender* sender, int, int) {
    if (m_hoverTime < m_hoverDelay)
        return;
    // The cast holds because this controller adds itself as an observer just to the sources made
    // in AddPartsController.
    CGUIView* view = ViewOf(static_cast<CPartsController*>(sender));
    CLLParts* slots = view ? view->GetLLParts() : nullptr;
    if (CSound* sound = slots ? slots->GetSound(2) : nullptr)
        sound->Play();
}

void CGUIController::OnClick(IEventSender* sender, int, int, int button) {
    if (button != 1)
        return;
    auto* source = static_cast<CPartsController*>(sender);
    CGUIView* view = ViewOf(source);
    if (!view)
        return;
    if (view->IsClickReport()) {
        if (CGUIComponent* part = view->GetComponent()) {
            // A click on a nested part is reported under its root owner: part 12 inside root 5
            // gives 5.
            CGUIComponent* root = part->GetRootOwner();
            m_clickedPart = (root ? root : part)->GetNumber();
        }
    }
    CLLParts* slots = view->GetLLParts();
    if (!slots)
        return;
    // The sound is copied from the stack on each background click, so a changed setting applies
    // from the next click.
    if (source == m_backgroundSource && m_stack)
        slots->SetStateSound(3, m_stack->GetBackgroundClickSound());
    if (m_hoverTime < m_hoverDelay)
        return;
    if (CSound* sound = slots->GetSound(3))
        sound->Play();
}

// Keeps a single focus holder. It relies on the sender's flag still being unset, so that
// FindFocused returns the old holder; a sender found to hold the focus already changes nothing.
void CGUIController::OnFocusIn(IEventSender* sender) {
    CPartsController* focused = FindFocused();
    if (!focused || focused == sender)
        return;
    focused->GetSubject().NotifyFocusOut();
    focused->SetFocused(false);
}

// The order of the fields is the file format and must match Load: two flag bytes, two integers,
// then the list.
bool CGUIController::SaveImpl(fileimage::CFileImageMaker& writer, bool shownOnly) {
    writer.GetVector().push_back(m_latched ? 1 : 0);
    writer.GetVector().push_back(m_positionValid ? 1 : 0);
    writer.WriteInt(m_lastX);
    writer.WriteInt(m_lastY);
    return shownOnly ? m_list.SaveShown(writer) : m_list.Save(writer);
}

bool CGUIController::Save(fileimage::CFileImageMaker& writer) {
    return SaveImpl(writer, false);
}

bool CGUIController::SaveShown(fileimage::CFileImageMaker& writer) {
    return SaveImpl(writer, true);
}

bool CGUIController::Load(fileimage::CFileImageAnalyser& reader) {
    // The layer is rebuilt before reading, so a failure in the header leaves an empty list with a
    // working background.
    Clear();
    Init();
    std::uint8_t flags[2] = {0, 0};
    if (!reader.ReadBytes(flags, 2))
        return false;
    // Only the byte value 1 means true; other values read as false.
    m_latched = flags[0] == 1;
    m_positionValid = flags[1] == 1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!reader.ReadInt(x) || !reader.ReadInt(y))
        return false;
    m_lastX = x;
    m_lastY = y;
    return m_list.Load(reader);
}

}  // namespace partsengine
