/*
 * Gives each event of IEventObserver an empty body, so that a derived class writes just the
 * handlers it needs. A pure virtual event added to the interface needs an empty body here too, or
 * the classes that rely on this one become abstract.
 */
#pragma once

#include "parts/part_tree/event_observer.h"

namespace partsengine {

// Every event ignored: observers override what they handle.
class CEventObserverBase : public IEventObserver {
public:
    // The parameters stay unnamed because nothing reads them, and override makes the compiler
    // reject a body whose signature no longer matches the interface.
    void OnFirstUpdate(IEventSender*) override {}
    void OnMouseEnter(IEventSender*, int, int) override {}
    void OnMouseMove(IEventSender*, int, int) override {}
    void OnMouseLeave(IEventSender*, int, int) override {}
    void OnWheel(IEventSender*, int, int) override {}
    void OnClick(IEventSender*, int, int, int) override {}
    void OnMouseOver(IEventSender*, int, int, int) override {}
    void OnDragBegin(IEventSender*) override {}
    void OnDrag(IEventSender*, int, int, int, int) override {}
    void OnDragEnd(IEventSender*) override {}
    void OnDragEnter(IEventSender*, int) override {}
    void OnDragOver(IEventSender*, int, int, int) override {}
    void OnDrop(IEventSender*, int, int, int) override {}
    void OnDragLeave(IEventSender*, int) override {}
    void OnKeyDown(IEventSender*, int) override {}
    void OnKeyPressing(IEventSender*, int) override {}
    void OnKeyRepeat(IEventSender*, int) override {}
    void OnKeyUp(IEventSender*, int) override {}
    void OnFocusIn(IEventSender*) override {}
    void OnFocusOut(IEventSender*) override {}
    void OnScroll(IEventSender*, int, int) override {}
    void OnTextChanged(IEventSender*) override {}
    void OnCheckChanged(IEventSender*, bool) override {}
    void OnItemSelected(IEventSender*, int) override {}
};

}  // namespace partsengine
