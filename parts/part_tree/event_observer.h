#pragma once

#include <cstdint>

// The identity of an event's source. An observer that needs the source casts
// the sender back to the class it knows (the controller to its input source,
// the message list to the part).
class IEventSender {
public:
    virtual ~IEventSender() = default;
};

// The 24 GUI events, in their fixed slot order. The sender comes first;
// coordinates are game-screen pixels.
class IEventObserver {
public:
    virtual void OnFirstUpdate(IEventSender* sender) = 0;                       // 0
    virtual void OnMouseEnter(IEventSender* sender, int x, int y) = 0;          // 1
    virtual void OnMouseMove(IEventSender* sender, int x, int y) = 0;           // 2
    virtual void OnMouseLeave(IEventSender* sender, int x, int y) = 0;          // 3
    virtual void OnWheel(IEventSender* sender, int forward, int backward) = 0;  // 4
    virtual void OnClick(IEventSender* sender, int x, int y, int button) = 0;  // 5: 1 left, 2 right, 4 middle
    virtual void OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) = 0;      // 6
    virtual void OnDragBegin(IEventSender* sender) = 0;                                   // 7
    virtual void OnDrag(IEventSender* sender, int startX, int startY, int x, int y) = 0;  // 8
    virtual void OnDragEnd(IEventSender* sender) = 0;                                     // 9
    virtual void OnDragEnter(IEventSender* sender, int draggedPart) = 0;                  // 10
    virtual void OnDragOver(IEventSender* sender, int draggedPart, int x, int y) = 0;     // 11
    virtual void OnDrop(IEventSender* sender, int draggedPart, int x, int y) = 0;         // 12
    virtual void OnDragLeave(IEventSender* sender, int draggedPart) = 0;                  // 13
    virtual void OnKeyDown(IEventSender* sender, int key) = 0;                            // 14
    virtual void OnKeyPressing(IEventSender* sender, int key) = 0;                        // 15
    virtual void OnKeyRepeat(IEventSender* sender, int key) = 0;                          // 16
    virtual void OnKeyUp(IEventSender* sender, int key) = 0;                              // 17
    virtual void OnFocusIn(IEventSender* sender) = 0;                                     // 18
    virtual void OnFocusOut(IEventSender* sender) = 0;                                    // 19
    virtual void OnScroll(IEventSender* sender, int position, int maximum) = 0;           // 20
    virtual void OnTextChanged(IEventSender* sender) = 0;                                 // 21
    virtual void OnCheckChanged(IEventSender* sender, bool checked) = 0;                  // 22
    virtual void OnItemSelected(IEventSender* sender, int index) = 0;                     // 23
    virtual ~IEventObserver() = default;
};
