#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/frame_events.h"

namespace platform::desktop {

// A scripted player for runs without a person: SDL events put into SDL's
// queue after given presented frames, and given presented frames written as
// PNG files. Inert unless its variables are set:
//   VELTORUN_FRAME_EVENTS="N move X Y; N down X Y; N up X Y; N focus; N close;
//     N terminate; N key VK down|up; N text UTF8; N wheel STEPS"
//     (N: the presented frame after which the event is queued; X, Y: client
//     pixels; down/up are the left button; terminate sends the process
//     SIGTERM, as `kill` would; key presses or releases the key of virtual-key
//     code VK; text types the rest of the entry, UTF-8, as the input method
//     would hand it over; wheel turns the wheel by STEPS notches of 120,
//     positive away from the user, negative towards; frame_events.h reads
//     the list, and a malformed one is ignored with a [debug] line saying why)
//   "N rdown X Y; N rup X Y" press and release the right button at X, Y;
//   "N editstart; N editend" begin and end an input method's composition
//   VELTORUN_FRAME_CAPTURE="N,N,..." and VELTORUN_FRAME_CAPTURE_DIR=FOLDER
//     (FOLDER/frame-N.png: the client area as presented, RGBA)
// Frames are counted over every window's swaps, from 1: the same run gives
// the same numbers whatever the machine's speed. Window thread only.
class CFrameScript {
public:
    using Kind = FrameEventKind;
    using Event = FrameEvent;

    // The process's script, read from the environment once.
    static CFrameScript& Get();

    bool Active() const { return !m_events.empty() || !m_captures.empty(); }
    // Before a window's swap: counts the frame and writes it when asked.
    void BeforeSwap(SDL_Window* window, int menuBarHeight);
    // After the swap: queues the events due after this frame.
    void AfterSwap(SDL_Window* window, int menuBarHeight);

private:
    CFrameScript();
    void Capture(SDL_Window* window, int menuBarHeight);
    static void PushText(Uint32 windowId, const std::string& text);
    static void PushHostEvent(Uint32 windowId, const Event& event);

    std::vector<Event> m_events;
    std::vector<std::uint64_t> m_captures;
    std::string m_captureDir;
    std::uint64_t m_frame = 0;
    std::size_t m_next = 0;
};

}  // namespace platform::desktop
