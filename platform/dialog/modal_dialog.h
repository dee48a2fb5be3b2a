#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "platform/host/dialog_template.h"

// Modal dialogs described by the program (its own dialog resources), run by
// this folder. The program's dialog object receives the dialog's messages
// through one procedure; clicks become commands carrying the control's id.
// Every function here is called on the window thread.
namespace platform::dialog {

enum class DialogMessage {
    kInitDialog,  // first parameter 0; second: the value given to RunModal
    kActivate,    // first parameter 1 (activated)
    kCommand,     // first parameter: control or command id in the low 16 bits, notification code above
    kNotify,
    kTimer,
    kClose,  // the title bar's close box; answered 0, it is followed by kCommandCancel
};

// Command ids of the keyboard: Enter sends the focused push button's id, else
// the default push button's, else kCommandOk; Escape sends kCommandCancel.
inline constexpr int kCommandOk = 1;
inline constexpr int kCommandCancel = 2;
// Notification code of a list box whose selection changed.
inline constexpr int kListSelectionChanged = 1;

using DialogProc = std::intptr_t (*)(WindowHandle dialog, DialogMessage message, std::uintptr_t first,
                                     std::intptr_t second);

// Runs a dialog modally and returns the value given to EndDialog.
// Sends kInitDialog (with `param`) and kActivate, then the commands of the
// user's clicks and keys, and kClose for the title bar, until the procedure
// calls EndDialog. Events of other windows that arrive meanwhile are kept and
// handed back to the event queue when the dialog ends.
// Headless (see headless.h) or under a CBoxRecorder: no window opens and
// nothing blocks. Writes one "[box] " line after kInitDialog (the texts of the
// edits and labels, then the lines of the list boxes, in control order, one a
// line), then takes the recorder's queued answers; when they run out it clicks
// the enabled default push button, then closes; a dialog that still has not
// ended ends with 0.
std::intptr_t RunModal(const DialogTemplate& dialogTemplate, WindowHandle owner, DialogProc procedure,
                       std::intptr_t param);

// Operations on a running dialog, named by the handle its procedure received.
// Each fails (false, empty) for a handle or id that names nothing.
bool EndDialog(WindowHandle dialog, std::intptr_t result);
bool SetCaption(WindowHandle dialog, const std::string& sjisText);
bool SetItemText(WindowHandle dialog, int id, const std::string& sjisText);
std::string GetItemText(WindowHandle dialog, int id);
bool EnableItem(WindowHandle dialog, int id, bool enable);
bool AddListItem(WindowHandle dialog, int id, const std::string& sjisText);
bool SetFocusItem(WindowHandle dialog, int id);
bool IsItemChecked(WindowHandle dialog, int id);
// Ticks or clears a check box (no command is sent); false for any other control.
bool SetItemChecked(WindowHandle dialog, int id, bool checked);
bool SetUserData(WindowHandle dialog, std::intptr_t value);
std::intptr_t GetUserData(WindowHandle dialog);  // 0 until set

// The list of a combo box (a drop-down list box); its typed line is the item text of
// SetItemText / GetItemText. Items are Shift-JIS. Each fails with -1 (false)
// for a handle or id that names no combo box, or an index outside the list.
// Adds the item in sorted place (before the first item greater without regard
// to case) when the box is sorted, else at the end; returns its index.
int ComboAddString(WindowHandle dialog, int id, const std::string& sjisText);
// Inserts the item at `index` (-1: at the end); returns its index.
int ComboInsertString(WindowHandle dialog, int id, int index, const std::string& sjisText);
// The first item after `after` (-1: from the top, wrapping round to the top)
// that begins with the text, without regard to case (ASCII letters); -1 when none.
int ComboFindString(WindowHandle dialog, int id, int after, const std::string& sjisText);
// Removes the item; returns the number of items left.
int ComboDeleteString(WindowHandle dialog, int id, int index);
int ComboGetCount(WindowHandle dialog, int id);
bool ComboGetItemText(WindowHandle dialog, int id, int index, std::string& sjisText);

// Places in pixels (PixelRect) in place of the template's dialog units.
bool MoveDialog(WindowHandle dialog, const PixelRect& rect);
bool MoveItem(WindowHandle dialog, int id, const PixelRect& rect);

}  // namespace platform::dialog
