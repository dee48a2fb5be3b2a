#pragma once

#include <memory>

#include "foundation/gui/font.h"
#include "platform/handles.h"
#include "platform/window/messages.h"
#include "tools/variable_viewer/search_edit.h"

namespace dpvariable {

class CVarDocument;

// The incremental search box in the tab strip: each change of its text
// becomes the document's name filter of the globals.
class CIncSearchWnd {
public:
    static constexpr int kControlId = 201;

    CIncSearchWnd();
    virtual ~CIncSearchWnd() = default;

    // The edit as a child of the tab window, in its 12-pixel font.
    bool Create(platform::InstanceHandle instance, CVarDocument* document, platform::WindowHandle parent);
    platform::WindowHandle GetHWND() const { return m_edit.GetHWND(); }
    CSearchEdit& GetEdit() { return m_edit; }
    // The edit's change notification: the text (at most 1023 bytes) becomes
    // the filter; true when a document took it. Any other notification: false.
    bool OnCommand(platform::window::WParam first);

private:
    CSearchEdit m_edit;
    win32only::CFont m_font;
    CVarDocument* m_document = nullptr;
};

}  // namespace dpvariable
