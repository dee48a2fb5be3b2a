#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/tool_bar.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// A tool bar of the inspectors' windows: the owner appends its buttons (and
// gives the image strip of 27 x 16 pictures), then calls Create. It makes one
// button per record of the list. Check buttons toggle on a click; push
// buttons show pressed while held. No tool tips.
class CGuiToolbar {
public:
    static constexpr int kControlId = 101010;
    static constexpr int kImageWidth = 27;
    static constexpr int kImageHeight = 16;

    struct Button {
        int image = 0;
        int command = 0;
        std::uint8_t state = platform::window::toolbar::kStateEnabled;
        std::uint8_t style = platform::window::toolbar::kStyleButton;
    };

    virtual ~CGuiToolbar();
    // False for an empty button list, or when the bar cannot be made.
    bool Create(WindowHandle parent, InstanceHandle instance);
    void Destroy();
    WindowHandle GetHandle() const { return m_window; }

    std::vector<Button> m_buttons;
    // The pictures side by side, 32-bit (B, G, R, A); alpha 0 shows the face.
    std::vector<std::uint32_t> m_images;
    int m_imageCount = 0;

private:
    WindowHandle m_window = platform::kNoWindow;
};

}  // namespace inspectorkit
