#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/modal_others.h"

namespace platform::dialog {

// A message box drawn with Dear ImGui in a window of its own, since the
// host's own boxes need X core fonts that many desktops lack and show no
// Japanese: the caption as the window's title, the text, the buttons of its
// kind (0 OK, 1 OK and Cancel, 2 Yes and No). Enter answers the first
// button; Escape and closing the box give the cancel answer (Cancel, No, or
// OK on an OK box). While it is open the events of the program's other
// windows go to `others`, which serves them between the box's frames (null:
// they are kept for after the box, as the owner's are). False, with `why`,
// when its window cannot be made.
bool RunMessageBox(std::uint32_t owner, const std::string& caption, const std::string& text, int buttons,
                   int& answer, std::string& why, desktop::IModalOthers* others);

}  // namespace platform::dialog
