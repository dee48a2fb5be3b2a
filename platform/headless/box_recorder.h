#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace platform::dialog {

// One control of a dialog as it stood when the dialog ended. Texts in UTF-8.
struct ControlRecord {
    int id = 0;
    std::string text;
    std::vector<std::string> items;  // list boxes
    bool enabled = true;
    bool checked = false;
};

// What one message box or dialog showed. Texts in UTF-8 with real line feeds.
struct BoxRecord {
    enum class Kind { kMessageBox, kDialog };
    Kind kind = Kind::kMessageBox;
    WindowHandle owner = kNoWindow;
    std::string caption;
    std::string text;  // the text of its "[box] " line
    std::intptr_t answer = 0;
    std::vector<ControlRecord> controls;  // dialogs only
    int focusId = 0;                      // dialogs only; 0 when no control has the focus
    // Dialogs the program placed in pixels (MoveDialog): where, on the screen.
    bool placed = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A queued answer that closes a dialog from its title bar.
inline constexpr std::intptr_t kAnswerClose = -1;
// The answer QueueTypedText queues: the next typed text goes into its control.
inline constexpr std::intptr_t kAnswerType = -2;

// Test API. While a recorder exists, no box or dialog opens a window and
// nothing blocks: each box and dialog still writes its "[box] " line, is
// recorded here, and takes its answers from this recorder's queue (first in,
// first out) before its default. A message box takes one answer (its result:
// 1 OK, 2 Cancel); a dialog takes answers until it ends, each one a click on
// the control of that id (ignored when the control is disabled; a check box
// toggles), a command id that is no control (such as 2, Escape), or
// kAnswerClose. Debug output is recorded as well.
// Recorders nest: the newest one receives; destroying it reinstates the one
// before, so fixtures never share one. Thread-safe.
class CBoxRecorder {
public:
    CBoxRecorder();
    ~CBoxRecorder();
    CBoxRecorder(const CBoxRecorder&) = delete;
    CBoxRecorder& operator=(const CBoxRecorder&) = delete;

    void QueueAnswer(std::intptr_t answer);
    // A path (Shift-JIS) that the next file or folder dialog answers with,
    // as if the person had chosen it and pressed OK.
    void QueuePath(std::string sjisPath);
    // An answer, in the same queue as the clicks, that types `sjisText` into
    // the typed line of control `id` (a text input or a combo box) of the
    // dialog running then, replacing what it held (it is all selected).
    void QueueTypedText(int id, std::string sjisText);
    // A colour (COLORREF: red in the low byte) that the next colour dialog
    // answers with, as if the person had chosen it and pressed OK.
    void QueueColour(std::uint32_t colour);
    std::size_t QueuedAnswers() const;
    std::vector<BoxRecord> Records() const;
    std::vector<std::string> RecordedTexts() const;
    std::vector<std::string> RecordedDebugTexts() const;
    // Forgets the records, the debug texts and the queued answers.
    void ClearRecorded();

private:
    friend struct RecorderAccess;
    std::vector<std::intptr_t> m_answers;
    std::size_t m_nextAnswer = 0;
    std::vector<std::string> m_paths;
    std::size_t m_nextPath = 0;
    std::vector<std::pair<int, std::string>> m_typed;
    std::size_t m_nextTyped = 0;
    std::vector<std::uint32_t> m_colours;
    std::size_t m_nextColour = 0;
    std::vector<BoxRecord> m_records;
    std::vector<std::string> m_debugTexts;
    CBoxRecorder* m_previous = nullptr;
};

// Used by the boxes, the dialogs and the debug output of this folder.
namespace detail {
bool RecorderActive();
// False when no recorder is active or its queue is empty.
bool TakeQueuedAnswer(std::intptr_t& answer);
// The same for the queue of chosen paths.
bool TakeQueuedPath(std::string& sjisPath);
// The control and text of the next QueueTypedText answer.
bool TakeQueuedTypedText(int& id, std::string& sjisText);
// The colour of the next QueueColour answer.
bool TakeQueuedColour(std::uint32_t& colour);
void Record(BoxRecord record);
void RecordDebug(std::string utf8);
}  // namespace detail

}  // namespace platform::dialog
