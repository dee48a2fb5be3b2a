#pragma once

#include "platform/host/desktop_interface.h"

namespace platform::dialog {

// The colour chooser drawn with Dear ImGui in a window of its own: a picker
// opened on the starting colour, the 16 custom colours (a click takes one),
// OK and Cancel. False when its window cannot be made.
bool RunColourDialog(ColourChooserRequest& request, bool& chosen);

}  // namespace platform::dialog
