/*
 * Loads the developer tools into a fixed list and opens, captions and closes them by index. Add
 * claims an entry before it checks the name or the tool, so a failure leaves a counted entry
 * holding null. Captions and windows both go through GetTool, which is why such an entry gives an
 * empty caption and cannot be opened. Each listed tool carries one reference, taken in Add and
 * given back in CloseAll.
 */
#include "main_system/debug_plugin.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "main_system/jaffa_debug_plugin_interface.h"

namespace kolm0 {

namespace {

// The five developer tools, in the order they are loaded and listed.
constexpr const char* kToolNames[] = {"DPAnalysis", "DPVariable", "DPLogViewer", "DPParts", "DPSound"};

bool IsKnownTool(const std::string& name) {
    for (const char* known : kToolNames) {
        if (name == known)
            return true;
    }
    return false;
}

}  // namespace

CDebugPlugin::~CDebugPlugin() {
    CloseAll();
}

bool CDebugPlugin::Load() {
    CloseAll();
    // CloseAll leaves the count alone. Without this reset a second full load would fill entries 5
    // to 9 and a third would find the list full.
    m_used = 0;
    for (const char* name : kToolNames) {
        if (!Add(name))
            return false;
    }
    return true;
}

bool CDebugPlugin::Add(const std::string& name) {
    if (m_used >= kListSize) {
        return usernotice::ErrorBox(common::SJ("%d個以上のデバッグプラグインＤＬＬは読み込めません").c_str(),
                                    kListSize);
    }
    IJaffaDebugPlugin*& entry = m_tools[m_used++];
    if (!IsKnownTool(name))
        return usernotice::ErrorBox(common::SJ("【 %s 】不明なデバッグプラグインです").c_str(), name.c_str());
    IJaffaDebugPlugin* tool = m_source ? m_source(name) : nullptr;
    if (!tool) {
        return usernotice::ErrorBox(common::SJ("【 %s 】のCreatePlugin関数が失敗しました").c_str(),
                                    name.c_str());
    }
    // The source adds no reference, so the list takes its own before using the tool; the failure
    // path below must give it back.
    tool->AddRef();
    entry = tool;
    if (!tool->Initialize()) {
        // A tool that did not initialise is not listed and cannot be opened;
        // its entry stays counted.
        entry = nullptr;
        tool->Release();
        return usernotice::ErrorBox(common::SJ("【 %s 】の初期化に失敗しました").c_str(), name.c_str());
    }
    return true;
}

void CDebugPlugin::CloseAll() {
    for (IJaffaDebugPlugin*& tool : m_tools) {
        if (!tool)
            continue;
        IJaffaDebugPlugin* closing = tool;
        // The entry is emptied before the tool is called, so GetTool no longer returns it while
        // its window closes.
        tool = nullptr;
        closing->CloseWindow();
        closing->Release();
    }
}

IJaffaDebugPlugin* CDebugPlugin::GetTool(int index) const {
    return index >= 0 && index < m_used ? m_tools[static_cast<std::size_t>(index)] : nullptr;
}

std::string CDebugPlugin::GetMenuCaption(int index) const {
    IJaffaDebugPlugin* tool = GetTool(index);
    const char* caption = tool ? tool->GetMenuCaption() : nullptr;
    return caption ? caption : "";
}

bool CDebugPlugin::OpenWindow(int index) {
    IJaffaDebugPlugin* tool = GetTool(index);
    if (!tool)
        return false;
    tool->OpenWindow();
    return true;
}

}  // namespace kolm0
