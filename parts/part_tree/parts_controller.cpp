/*
 * Turns the polled cursor, wheel and key state into events for the observers of one view, and
 * moves that view between state 1 (cursor away), 2 (over) and 3 (pressed). MouseOver and MouseOut
 * keep the inside flag, which KeyDown, KeyUp and PollKeys read to tell whether a mouse button
 * concerns this source. PollKeys compares the host's keys with the held flags and passes changes
 * on to KeyDown and KeyUp. One flag marks this source as being dragged, another marks that
 * something is dragged over it.
 */
#include "parts/part_tree/parts_controller.h"

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/host_input.h"

namespace partsengine {

namespace {

bool IsMouseButton(int key) {
    return key == 1 || key == 2 || key == 4;
}

// Built at compile time: 9 single keys and ranges of 9, 2, 10, 26, 12 and 12 make up the 80
// places. The place of a key here is also its place in m_held.
constexpr std::array<std::int32_t, CPartsController::kWatchedKeys> MakeWatchedKeys() {
    std::array<std::int32_t, CPartsController::kWatchedKeys> keys{};
    std::size_t at = 0;
    for (int key : {0x01, 0x02, 0x04, 0x08, 0x09, 0x0D, 0x10, 0x11, 0x1B})
        keys[at++] = key;
    const auto range = [&](int first, int last) {
        for (int key = first; key <= last; ++key)
            keys[at++] = key;
    };
    range(0x20, 0x28);
    range(0x2D, 0x2E);
    range(0x30, 0x39);
    range(0x41, 0x5A);
    range(0x60, 0x6B);
    range(0x6D, 0x78);
    // Every place filled: a key more or less fails the build here.
    if (at != keys.size())
        throw "the watched key list and kWatchedKeys differ";
    return keys;
}

// One list for every source (parts are made by the thousand).
constexpr std::array<std::int32_t, CPartsController::kWatchedKeys> kKeys = MakeWatchedKeys();

}  // namespace

CPartsController::CPartsController(CGUIView* view) : m_view(view) {
    m_subject.SetSender(this);
}

CPartsController::~CPartsController() {
    m_subject.Clear();
}

bool CPartsController::HitTest(bool showOverride, int x, int y) {
    CGUIComponent* part = m_view ? m_view->GetComponent() : nullptr;
    if (!part || !part->IsTotalShown(showOverride) || part->GetTotalAlpha() <= 0)
        return false;
    return m_view->HitTest(x, y, 1);
}

void CPartsController::MouseOver() {
    int x = 0;
    int y = 0;
    if (!GetHostInput().GetCursorPos(x, y)) {
        m_inside = true;
        return;
    }
    if (!m_inside) {
        m_subject.NotifyMouseEnter(x, y);
        m_hoverTime = 0;
    }
    m_view->SetState(m_pressed ? 3 : 2);
    m_subject.Notify(&IEventObserver::OnMouseOver, x, y, static_cast<int>(m_hoverTime));
    // The last position is kept while the cursor is away, so coming back to the same point sends
    // enter and over but no move.
    if (x != m_lastX || y != m_lastY)
        m_subject.Notify(&IEventObserver::OnMouseMove, x, y);
    m_lastX = x;
    m_lastY = y;
    m_inside = true;
}

void CPartsController::MouseOut() {
    if (m_inside) {
        int x = 0;
        int y = 0;
        if (!GetHostInput().GetCursorPos(x, y)) {
            x = 0;
            y = 0;
        }
        m_subject.NotifyMouseLeave(x, y);
    }
    m_view->SetState(1);
    m_inside = false;
}

void CPartsController::PollWheel() {
    int forward = 0;
    int backward = 0;
    if (!GetHostInput().GetWheel(forward, backward))
        return;
    if (forward != 0 || backward != 0)
        m_subject.Notify(&IEventObserver::OnWheel, forward, backward);
}

void CPartsController::Drag(int startX, int startY, int x, int y) {
    // m_dragging is set even when the view has dragging off, so IsDragging holds for the source
    // while the events depend on the view.
    if (m_view->IsDragEnabled()) {
        if (!m_dragging)
            m_subject.NotifyDragBegin();
        m_subject.NotifyDrag(startX, startY, x, y);
    }
    m_dragging = true;
}

void CPartsController::EndDrag() {
    if (m_dragging && m_view->IsDragEnabled())
        m_subject.NotifyDragEnd();
    m_dragging = false;
}

int CPartsController::DraggedPartNumber(CPartsController* dragged) {
    CGUIComponent* part = dragged && dragged->m_view ? dragged->m_view->GetComponent() : nullptr;
    return part ? part->GetRootOwner()->GetNumber() : 0;
}

void CPartsController::DragOver(CPartsController* dragged, int x, int y) {
    // The first call sends enter alone and over starts with the second, so three frames give
    // enter, over, over. Drop leaves the flag set; DragLeave clears it.
    if (!m_draggedOver) {
        if (dragged)
            m_subject.NotifyDragEnter(DraggedPartNumber(dragged));
        m_draggedOver = true;
    } else if (dragged) {
        m_subject.NotifyDragOver(DraggedPartNumber(dragged), x, y);
    }
}

void CPartsController::Drop(CPartsController* dragged, int x, int y) {
    if (m_draggedOver && dragged)
        m_subject.NotifyDrop(DraggedPartNumber(dragged), x, y);
}

void CPartsController::DragLeave(CPartsController* dragged) {
    if (m_draggedOver && dragged)
        m_subject.NotifyDragLeave(DraggedPartNumber(dragged));
    m_draggedOver = false;
}

void CPartsController::PollKeys() {
    // One timer serves all held keys. After a press the threshold is 500 and the test is strict:
    // in steps of 16 the first repeat falls due at 512 and later ones every 96, since 80 is not
    // above 80.
    const bool repeatDue = m_repeatThreshold < m_repeatElapsed;
    if (repeatDue) {
        m_repeatElapsed = 0;
        m_repeatThreshold = m_repeatInterval;
    }
    bool anyDown = false;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const int key = kKeys[i];
        const bool down = GetHostInput().IsKeyDown(key);
        anyDown = anyDown || down;
        if (!m_held[i] && down) {
            KeyDown(key);
            m_held[i] = true;
        } else if (m_held[i] && !down) {
            KeyUp(key);
            m_held[i] = false;
        } else if (m_held[i] && down) {
            m_subject.Notify(&IEventObserver::OnKeyPressing, key);
            if (repeatDue && (!IsMouseButton(key) || m_inside))
                m_subject.Notify(&IEventObserver::OnKeyRepeat, key);
        }
    }
    if (!anyDown) {
        m_repeatElapsed = 0;
        m_repeatThreshold = m_repeatDelay;
    }
}

void CPartsController::KeyDown(int key) {
    if (key == 1 && m_inside && m_view->IsClickEnabled()) {
        m_view->SetState(3);
        m_pressed = 1;
    }
    m_subject.Notify(&IEventObserver::OnKeyDown, key);
    // The press itself counts as the first repeat. It also restarts the shared timer, so a second
    // key puts off the repeats of one already held.
    if (!IsMouseButton(key) || m_inside)
        m_subject.Notify(&IEventObserver::OnKeyRepeat, key);
    m_repeatElapsed = 0;
    m_repeatThreshold = m_repeatDelay;
}

void CPartsController::KeyUp(int key) {
    int x = 0;
    int y = 0;
    const bool valid = GetHostInput().GetCursorPos(x, y);
    if (!valid) {
        x = 0;
        y = 0;
    }
    // With clicks off, a release is reported as key up alone, without a click or a change of
    // state.
    if (!m_view->IsClickEnabled()) {
        m_subject.Notify(&IEventObserver::OnKeyUp, key);
        return;
    }
    if (key == 1) {
        m_pressed = 0;
        if (m_inside && valid) {
            m_subject.NotifyClick(x, y, 1);
            m_view->SetState(2);
        } else if (!m_inside) {
            m_view->SetState(1);
        }
    } else if (key == 2 || key == 4) {
        if (m_inside && valid)
            m_subject.NotifyClick(x, y, key);
    }
    m_subject.Notify(&IEventObserver::OnKeyUp, key);
}

// Gives each held key its key up, so no press stays open for the observers. A key still down at
// the next PollKeys then counts as a new press.
void CPartsController::ReleaseKeys() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (m_held[i]) {
            KeyUp(kKeys[i]);
            m_held[i] = false;
        }
    }
}

}  // namespace partsengine
