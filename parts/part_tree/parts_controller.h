#pragma once

#include <array>
#include <cstdint>

#include "parts/part_tree/event_subject.h"

namespace partsengine {

class CGUIView;

// The input source of one parts view: mouse, wheel and a fixed list of keys
// become events for its observers (the view and the controller). The
// controller's input pass decides which source is under the mouse, has the
// keyboard or is dragged, and calls the operations below once a frame.
class CPartsController : public IEventSender {
public:
    explicit CPartsController(CGUIView* view);
    ~CPartsController() override;
    CPartsController(const CPartsController&) = delete;
    CPartsController& operator=(const CPartsController&) = delete;

    CGUIView* GetView() const { return m_view; }
    CEventSubject& GetSubject() { return m_subject; }
    void AddObserver(IEventObserver* observer) { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer) { m_subject.RemoveObserver(observer); }
    // The keys every source watches: the mouse buttons, the control keys,
    // the cursor block, digits, letters, the keypad and the function keys.
    static constexpr std::size_t kWatchedKeys = 80;

    bool HitTest(bool showOverride, int x, int y);
    void MouseOver();
    void MouseOut();
    void PollWheel();
    void Drag(int startX, int startY, int x, int y);
    void EndDrag();
    void DragOver(CPartsController* dragged, int x, int y);
    void Drop(CPartsController* dragged, int x, int y);
    void DragLeave(CPartsController* dragged);
    void PollKeys();
    void KeyDown(int key);
    void KeyUp(int key);
    void ReleaseKeys();

    // The controller adds the frame time to both timers every frame.
    void AddHoverTime(std::int32_t time) { m_hoverTime += time; }
    void AddRepeatTime(std::int32_t time) { m_repeatElapsed += time; }
    bool IsInside() const { return m_inside; }
    bool IsFocused() const { return m_focused; }
    void SetFocused(bool focused) { m_focused = focused; }
    bool IsDragging() const { return m_dragging; }

private:
    // The number of the dragged source's part (the outermost owner for an
    // inner part of a widget); 0 without one.
    static int DraggedPartNumber(CPartsController* dragged);

    CGUIView* m_view;
    // Whether each watched key was down at the last poll.
    std::array<bool, kWatchedKeys> m_held{};
    std::uint8_t m_pressed = 0;
    bool m_inside = false;
    std::int32_t m_hoverTime = 0;
    bool m_focused = false;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_dragging = false;
    bool m_draggedOver = false;
    std::int32_t m_repeatElapsed = 0;
    std::int32_t m_repeatThreshold = 0;
    std::int32_t m_repeatInterval = 80;
    std::int32_t m_repeatDelay = 500;
    CEventSubject m_subject;
};

}  // namespace partsengine
