#pragma once

#include "main_system/input/input_method.h"
#include "platform/handles.h"

namespace kolm0 {

// The input method of the main window on the desktop: the composition point
// goes to the host's text-input rectangle, one font height tall. The host has
// no composition font, no candidate list and no open status a program may
// set: the font and the status are kept (tests read them) and the candidates
// are always none.
class CWindowInputMethod : public IInputMethod {
public:
    CWindowInputMethod() = default;
    ~CWindowInputMethod() override = default;

    void SetWindow(platform::WindowHandle window) { m_window = window; }

    void SetCompositionFont(const CompositionFont& font) override;
    void SetCompositionPoint(int x, int y) override;
    bool GetCandidates(std::vector<std::string>& candidates) override;
    void SetOpenStatus(bool open) override { m_open = open; }

private:
    platform::WindowHandle m_window = platform::kNoWindow;
    CompositionFont m_font;
    int m_x = 0;
    int m_y = 0;
    bool m_open = true;
};

}  // namespace kolm0
