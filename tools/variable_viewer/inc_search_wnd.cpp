/*
 * Filters the variable document by the text of a search edit, which Create makes and OnCommand
 * reads at each update notice.
 */
#include "tools/variable_viewer/inc_search_wnd.h"

#include "foundation/text/sjis_literal.h"
#include "platform/window/window.h"
#include "tools/variable_viewer/var_document.h"

namespace dpvariable {

namespace pw = platform::window;

CIncSearchWnd::CIncSearchWnd() {
    m_font.m_size = 16;
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_weight = 400;
}

bool CIncSearchWnd::Create(platform::InstanceHandle, CVarDocument* document, platform::WindowHandle parent) {
    m_document = document;
    if (!m_edit.Create(parent, kControlId, 0, 0, 1, 1))
        return false;
    pw::ShowWindow(m_edit.GetHWND(), pw::kShow);
    // Replaces the constructor's size and face before the font is made; the weight of 400 stays.
    m_font.m_size = 12;
    m_font.m_faceName = common::SJ("ＭＳゴシック");
    m_font.Create();
    m_edit.SetFont(&m_font);
    return true;
}

bool CIncSearchWnd::OnCommand(pw::WParam first) {
    // The notice code is in the high word; other notices return false.
    if (pw::HighWord(first) != CSearchEdit::kUpdate)
        return false;
    if (!m_document)
        return false;
    m_document->SetFilter(m_edit.GetText().substr(0, 1023));
    return true;
}

}  // namespace dpvariable
