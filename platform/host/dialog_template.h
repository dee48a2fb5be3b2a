#pragma once

#include <string>
#include <vector>

// A dialog as the program describes it (its own dialog resource): what
// dialog::RunModal (dialog/modal_dialog.h) runs and the desktop module's view
// draws. Plain data: it crosses the module boundary.
namespace platform::dialog {

enum class ControlKind {
    kLabel,       // static text
    kEdit,        // read-only text field
    kListBox,     // list of lines; a selection change sends a command
    kCheckBox,    // automatic check box: a click toggles it, then sends its command
    kPushButton,  // a click sends its command
};

// Positions and sizes are in dialog units (a quarter of the average character
// width across, an eighth of the character height down).
struct ControlTemplate {
    int id = 0;  // 0 for a label nobody addresses
    ControlKind kind = ControlKind::kLabel;
    std::string text;  // Shift-JIS
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool defaultButton = false;  // push button: Enter presses it
    bool multiLine = false;      // edit
    // An edit the person types into (one line; all selected on entry).
    bool editable = false;
    // A list box that is a drop-down combo box: a typed line (its text) over
    // the list; with `sorted`, ComboAddString puts items in sorted place.
    bool dropDown = false;
    bool sorted = false;
};

struct DialogTemplate {
    std::string caption;  // Shift-JIS; may be set at run time instead
    int width = 0;
    int height = 0;
    std::vector<ControlTemplate> controls;
};

// A place in pixels that the program gives a dialog (on the screen) or one of
// its controls (in the dialog), in place of the template's dialog units.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

}  // namespace platform::dialog
