#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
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
//   "N command ID" a menu command to the window; "N dclick X Y" a double
//   click of the left button; "N title" one "[frame] title " line with the
//   window's title (UTF-8)
//   "N capture [NAME]" writes frame N as presented, counted as the other
//   entries are (after the last wait, too), into FOLDER/NAME.png
//   (FOLDER/frame-N.png or frame-W-N.png without a name): the first swap of
//   the window at or after frame N once the entries before it were sent;
//   "N menu" one "[frame] menu " line for each item of the window's menu
//   bar: the captions from the bar down joined by " > " (UTF-8), then
//   " (grayed)" and " (checked)" when they apply; separators are left out
//   "W:N ..." the same for the W-th window opened (1 the game's): frame N of
//   that window's own swaps, the event sent to it; "W:wait TEXT" (or "wait
//   TEXT" for window 1) holds the entries after it until that window's title
//   holds TEXT, and they count their frames from then; "waitfile BYTES PATH"
//   likewise until the file PATH has grown by BYTES bytes since the entry
//   was reached (a recording of SDL's disk audio driver grows in real time,
//   so a run waits for the sound it checks, whatever its frame rate)
//   VELTORUN_FRAME_IDLE=1: a pass of the window thread in which no window
//     swapped counts as a frame of the game's window (W 1), with nothing
//     to capture. The game's window swaps only when something draws into
//     it: a game without a picture, or one held paused by a debugger,
//     presents nothing, and a list counting swaps alone would never start.
//     Off by default, so lists written for presented frames keep their
//     numbers.
//   VELTORUN_FRAME_CAPTURE="N,W:N,..." and VELTORUN_FRAME_CAPTURE_DIR=FOLDER
//     (FOLDER/frame-N.png, FOLDER/frame-W-N.png: the client area as
//     presented, RGBA); capture entries need the folder too, and without it
//     write nothing
// Frames without a prefix are counted over every window's swaps, from 1,
// and their events go to the window that presented that frame: the same run
// gives the same numbers whatever the machine's speed. Window thread only.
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
    // The window thread fetched all the host's events: with idle frames on,
    // a pass without a swap is a frame of the game's window.
    void AfterEventPass();
    // A window of the window stand-in was made: it is the next W.
    void NoteWindowOpened(SDL_Window* window);

private:
    struct Capture {
        int window = 0;  // 0: counted over every window
        std::uint64_t frame = 0;
        std::string name;  // a capture entry's file, without ".png"
    };

    CFrameScript();
    void CaptureFrame(SDL_Window* window, int menuBarHeight, const std::string& name);
    static void PushText(Uint32 windowId, const std::string& text);
    static void PrintMenu(Uint32 windowId);
    // A capture entry reached: its frame from the last wait, as an absolute count.
    void Arm(const Event& event);
    static void PushHostEvent(Uint32 windowId, const Event& event);
    // The SDL window of the W-th window opened; null when it is not open.
    SDL_Window* WindowNumbered(int number) const;
    int NumberOf(SDL_Window* window) const;
    // The frames counted for the event's window since the last wait ended.
    std::uint64_t FramesFor(const Event& event) const;

    std::vector<Event> m_events;
    std::vector<Capture> m_captures;
    // Capture entries of the event list reached so far, with the frame
    // counts (m_frame, or the window's swaps) they wait for.
    std::vector<Capture> m_armed;
    std::string m_captureDir;
    std::uint64_t m_frame = 0;
    std::size_t m_next = 0;
    std::vector<Uint32> m_opened;             // SDL ids, in the order the windows were made
    std::vector<std::uint64_t> m_frames;      // swaps per window, by W - 1
    std::uint64_t m_waitEndedAt = 0;          // m_frame when the last wait ended
    std::vector<std::uint64_t> m_waitFrames;  // m_frames then
    bool m_idleFrames = false;                // VELTORUN_FRAME_IDLE
    bool m_swappedThisPass = false;
    std::optional<std::uint64_t> m_waitFileBase;  // the file's size when a waitfile entry was reached
};

}  // namespace platform::desktop
