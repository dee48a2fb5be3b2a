/*
 * Gives outside callers access to a string page's text; a failed store shows an error box.
 */
#include "script_vm/string_wrapper.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/page.h"

namespace kolm3vm {

// Going through GetBuffer makes the page forget its stored text length.
const char* CStringWrapper::Get() {
    return reinterpret_cast<const char*>(m_page->GetBuffer());
}

void CStringWrapper::Set(const char* text) {
    if (!m_page->SetString(text ? text : ""))
        usernotice::ErrorBox("%s", common::SJ("IString::Set()\nallocMemoryエラー").c_str());
}

}  // namespace kolm3vm
