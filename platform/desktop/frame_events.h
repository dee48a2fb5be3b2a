#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The entries of the scripted player's event list (VELTORUN_FRAME_EVENTS, see
// frame_script.h), read into values. No SDL and no window here, so the
// reader is linked both into the desktop module and into the platform tests.
namespace platform::desktop {

enum class FrameEventKind { kMove, kDown, kUp, kFocus, kClose, kTerminate, kKeyDown, kKeyUp, kText, kWheel,
                            kRightDown, kRightUp, kEditStart, kEditEnd, kCommand, kDoubleClick, kTitle,
                            kWait, kWaitFile, kCapture, kMenu };

struct FrameEvent {
    std::uint64_t frame = 0;  // 0 for kWait and kWaitFile, which have none
    // The W of a "W:N" (or "W:wait") entry: the W-th window opened, 1 the
    // game's; 0 when the entry has no prefix.
    int window = 0;
    FrameEventKind kind = FrameEventKind::kMove;
    int x = 0;  // the virtual key of kKeyDown/kKeyUp, the steps of kWheel, the id of kCommand
    int y = 0;
    std::string text;  // kText, kWait; the file name of kCapture (empty: frame-[W-]N); kWaitFile's path
    std::uint64_t bytes = 0;  // kWaitFile: how many bytes the file must grow by

    bool operator==(const FrameEvent&) const = default;
};

// Reads "N word ARGS; W:N word ARGS; W:wait TEXT; waitfile BYTES PATH; ..." into events sorted
// by frame (equal frames keep their order) between the waits, which stay
// where they stand: the entries after a wait count their frames from the
// moment it ended. Blank entries are skipped. On a malformed entry
// returns false, leaves `out` untouched and says which entry and why in
// `error` (one line, the entry quoted).
bool ParseFrameEvents(const std::string& text, std::vector<FrameEvent>& out, std::string& error);

}  // namespace platform::desktop
