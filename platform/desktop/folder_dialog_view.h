#pragma once

#include "platform/host/desktop_interface.h"

namespace platform::dialog {

// The folder chooser drawn with Dear ImGui in a window of its own: the
// folder's sub-folders (no files), the folder chosen so far, OK and Cancel.
// It opens on `request.path` when that names a folder (else the current
// folder). False when its window cannot be made.
bool RunFolderDialog(FolderChooserRequest& request, bool& chosen);

}  // namespace platform::dialog
