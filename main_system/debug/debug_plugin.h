#pragma once

#include <array>
#include <functional>
#include <string>

class IJaffaDebugPlugin;

namespace kolm0 {

// The debug-tool host: the developer tools loaded in debug mode, in a list of
// ten entries. An entry is counted as used as soon as a tool is tried for it,
// so the menu keeps a place (with an empty caption) for a tool that failed.
class CDebugPlugin {
public:
    static constexpr int kListSize = 10;
    // The tool object of a name, made with the components; null when it does
    // not exist. No reference is added.
    using ToolSource = std::function<IJaffaDebugPlugin*(const std::string& name)>;

    CDebugPlugin() = default;
    // As CloseAll.
    virtual ~CDebugPlugin();
    CDebugPlugin(const CDebugPlugin&) = delete;
    CDebugPlugin& operator=(const CDebugPlugin&) = delete;

    void SetToolSource(ToolSource source) { m_source = std::move(source); }

    // Empties the list and adds the five tools in their order; false at the
    // first one that fails (those before it stay).
    bool Load();
    // Adds the tool of that name in the next entry; false (with its message)
    // when the list is full, the name is unknown, the object is missing or it
    // does not initialise.
    bool Add(const std::string& name);
    // Closes and releases every tool; the entries stay counted.
    void CloseAll();

    // The caption of a used entry holding a tool; empty otherwise.
    std::string GetMenuCaption(int index) const;
    // Opens the window of tool `index` when that entry is used and holds a tool.
    bool OpenWindow(int index);

    int GetUsedCount() const { return m_used; }
    IJaffaDebugPlugin* GetTool(int index) const;

private:
    std::array<IJaffaDebugPlugin*, kListSize> m_tools{};
    int m_used = 0;
    ToolSource m_source;
};

}  // namespace kolm0
