#pragma once

#include <string>
#include <vector>

namespace inspectorkit {

// The texts of a frame's status bar parts. It only holds them: the frame
// drives its status bar control (platform/window/status_bar.h) itself.
class CGuiStatusBar {
public:
    virtual ~CGuiStatusBar() = default;
    std::vector<std::string> m_texts;  // Shift-JIS
};

}  // namespace inspectorkit
