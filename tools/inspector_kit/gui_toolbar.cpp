/*
 * Turns a list of button records and an image strip into a platform tool bar, and owns the
 * resulting window until Destroy or destruction.
 */
#include "tools/inspector_kit/gui_toolbar.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;

}  // namespace

CGuiToolbar::~CGuiToolbar() {
    Destroy();
}

void CGuiToolbar::Destroy() {
    // The window may already be gone, for instance with its parent, so the handle is checked
    // first. Clearing it afterwards makes repeated calls harmless.
    if (m_window != platform::kNoWindow && pw::IsWindow(m_window))
        pw::DestroyWindow(m_window);
    m_window = platform::kNoWindow;
}

bool CGuiToolbar::Create(WindowHandle parent, InstanceHandle) {
    // Tested before Destroy, so an empty list leaves an existing bar standing; past this point the
    // old bar is replaced.
    if (m_buttons.empty())
        return false;
    Destroy();
    pw::ToolBarParams params;
    params.parent = parent;
    params.style = pw::style::kVisible;
    params.id = kControlId;
    params.images = m_images;
    params.imageCount = m_imageCount;
    params.imageWidth = kImageWidth;
    params.imageHeight = kImageHeight;
    // As many buttons as the list holds (never read past its end).
    for (const Button& b : m_buttons) {
        pw::ToolBarButton button;
        button.image = b.image;
        button.command = b.command;
        button.state = b.state;
        button.style = b.style;
        params.buttons.push_back(button);
    }
    m_window = pw::CreateToolBar(params);
    return m_window != platform::kNoWindow;
}

}  // namespace inspectorkit
