#pragma once

#include "platform/host/desktop_interface.h"

namespace platform::dialog {

// The save-file dialog drawn with Dear ImGui in a window of its own: the
// folder's entries (folders first, files of the chosen type), the name, the
// type, OK and Cancel, and a question before a file is replaced. False when
// its window cannot be made.
bool RunSaveDialog(SaveDialogRequest& request, ISaveDialogHooks& hooks, bool& chosen);

}  // namespace platform::dialog
