/*
 * Turns polled mouse, wheel and key state into notifications for observers of one view, and into
 * that view's state number: 1 off the part, 2 hovered, 3 pressed. MouseOver and MouseOut maintain
 * m_inside, which the key path reads to decide on clicks and on mouse button repeats, so PollKeys
 * works with the hover result of the latest of those calls. Drag and EndDrag run on the controller
 * being dragged, while DragOver, Drop and DragLeave run on the one beneath it and receive the
 * dragged one. HitTest accepts a null view, but MouseOver, MouseOut, Drag and the key handlers
 * need a real one.
 */
#include "parts/parts_controller.h"

#include "parts/gui_component.h"
#include "parts/gui_view.h"

namespace partsengine {

namespace {

bool IsMouseButton(int key) {
    return key == 1 || key == 2 || key == 4;
}

}  // namespace

CPartsController::CPartsController(CGUIView* view) : m_view(view) {
    m_subject.SetSender(this);
    InitKeyList();
}

CPartsController::~CPartsController() {
    m_held.clear();
    m_keys.clear();
    m_subject.Clear();
}

void CPartsController::InitKeyList() {
    m_keys = {0x01, 0x02, 0x04, 0x08, 0x09, 0x0D, 0x10, 0x11, 0x1B};
    for (int key = 0x20; key <= 0x28; ++key)
        m_keys.push_back(key);
    m_keys.push_back(0x2D);
    m_keys.push_back(0x2E);
    for (int key = 0x30; key <= 0x39; ++key)
        m_keys.push_back(key);
    for (int key = 0x41; key <= 0x5A; ++key)
        m_keys.push_back(key);
    for (int key = 0x60; key <= 0x6B; ++key)
        m_keys.push_back(key);
    for (int key = 0x6D; key <= 0x78; ++key)
        m_keys.push_back(key);
    // m_held runs parallel to m_keys by index, so it is sized after the last push_back. The list
    // above comes to 80 codes; 0x6C is left out between the last two ranges.
    m_held.assign(m_keys.size(), 0);
}

bool CPartsController::HitTest(bool showOverride, int x, int y) {
    CGUIComponent* part = m_view ? m_view->GetComponent() : nullptr;
    // A part with zero alpha takes no mouse. A non-null part also proves m_view non-null for the
    // call below.
    if (!part || !part->IsTotalShown(showOverride) || part->GetTotalAlpha() <= 0)
        return false;
    return m_view->HitTest(x, y, 1);
}

void CPartsController::MouseOver() {
    int x = 0;
    int y = 0;
    if (!m_input.GetCursorPos(x, y)) {
        m_inside = true;
        return;
    }
    // Enter has to be decided before m_inside is set below; the hover time restarts here, so the
    // OnMouseOver that follows reports 0.
    if (!m_inside) {
        m_subject.NotifyMouseEnter(x, y);
        m_hoverTime = 0;
    }
    m_view->SetState(m_pressed ? 3 : 2);
    m_subject.Notify(&IEventObserver::OnMouseOver, x, y, static_cast<int>(m_hoverTime));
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
        if (!m_input.GetCursorPos(x, y)) {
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
    if (!m_input.GetWheel(forward, backward))
        return;
    if (forward != 0 || backward != 0)
        m_subject.Notify(&IEventObserver::OnWheel, forward, backward);
}

void CPartsController::Drag(int startX, int startY, int x, int y) {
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
    // The first call sends only the enter notice; over notices start with the second call and last
    // until DragLeave resets the flag.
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
    // Taken once before the loop, so the held keys repeat in the same poll even if a KeyDown
    // inside it resets the timer. With a delay of 500 and an interval of 100, a held key repeats
    // once the elapsed time passes 500, then whenever it passes 100.
    const bool repeatDue = m_repeatThreshold < m_repeatElapsed;
    if (repeatDue) {
        m_repeatElapsed = 0;
        m_repeatThreshold = m_repeatInterval;
    }
    bool anyDown = false;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const int key = m_keys[i];
        const bool down = m_input.IsKeyDown(key);
        anyDown = anyDown || down;
        if (!m_held[i] && down) {
            KeyDown(key);
            m_held[i] = 1;
        } else if (m_held[i] && !down) {
            KeyUp(key);
            m_held[i] = 0;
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
    // The press itself sends the first repeat, at once; the reset below makes the next one wait
    // for the full delay.
    if (!IsMouseButton(key) || m_inside)
        m_subject.Notify(&IEventObserver::OnKeyRepeat, key);
    m_repeatElapsed = 0;
    m_repeatThreshold = m_repeatDelay;
}

void CPartsController::KeyUp(int key) {
    int x = 0;
    int y = 0;
    const bool valid = m_input.GetCursorPos(x, y);
    if (!valid) {
        x = 0;
        y = 0;
    }
    if (!m_view->IsClickEnabled()) {
        m_subject.Notify(&IEventObserver::OnKeyUp, key);
        return;
    }
    if (key == 1) {
        m_pressed = 0;
        // A click needs the pointer inside and a readable position. A button pressed on the part
        // but released elsewhere sends no click and puts the view back to state 1.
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

void CPartsController::ReleaseKeys() {
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_held[i]) {
            // Goes through the same path as a real release, so observers get OnKeyUp and, with the
            // pointer inside, possibly a click.
            KeyUp(m_keys[i]);
            m_held[i] = 0;
        }
    }
}

}  // namespace partsengine
