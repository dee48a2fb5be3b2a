#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "script_vm/vm_interface.h"

namespace dpvariable {

// The variable viewer's model. It copies no variable: every query reads the
// machine's heap on the spot, so the lists always show live values. It keeps
// only what the viewer adds: the groups of the ".DebugV" file, the group
// switches, the name filter, the shown globals and two widths.
class CVarDocument {
public:
    CVarDocument() = default;

    // Asks the main system for the machine and its three debugger views;
    // false as soon as one is missing (outside debug mode).
    bool Attach();
    bool Attach(IVMDebug* debug, IVMDebugPage3* page, IVMDebugJabFile* jab);
    IVMDebug* GetDebug() const { return m_debug; }
    IVMDebugPage3* GetPage() const { return m_page; }
    IVMDebugJabFile* GetJab() const { return m_jab; }

    // Set-up, groups and filter.
    bool Load(const std::string& groupFilePath);
    bool ReadGroupFile(const std::string& groupFilePath);
    std::int32_t AddGroup(const std::string& name);
    std::int32_t FindGroupOfName(const std::string& name) const;
    std::string GetGroupName(std::int32_t group) const;
    std::int32_t GetGroupCount() const { return static_cast<std::int32_t>(m_groups.size()); }
    std::vector<std::int32_t>& GetGroupSwitches() { return m_groupSwitches; }
    void SetFilter(const std::optional<std::string>& text = std::nullopt);
    const std::string& GetFilter() const { return m_filter; }
    void AddShownGlobal(std::int32_t global);
    std::int32_t GetShownGlobal(std::int32_t row) const;
    std::int32_t GetShownGlobalCount() const { return static_cast<std::int32_t>(m_shownGlobals.size()); }

    // Globals.
    std::int32_t GetGlobalCount() const;
    bool GetGlobalName(std::int32_t global, std::string& name) const;
    bool GetGlobalValue(std::int32_t global, std::int32_t& value) const;
    bool SetGlobalValue(std::int32_t global, std::int32_t value);
    std::int32_t GetGlobalValueWidth() const;
    std::int32_t GetGlobalTypeNameWidth() const { return m_globalTypeNameWidth; }
    std::int32_t GetGlobalNameWidth() const { return m_globalNameWidth; }

    // The current function (the local page on top of the call stack).
    std::int32_t GetLocalCount() const;
    std::int32_t GetLocalType(std::int32_t i) const;
    bool GetLocalName(std::int32_t i, std::string& name) const;
    std::string GetLocalTypeName(std::int32_t i) const;
    bool GetLocalValue(std::int32_t i, std::int32_t& value) const;
    bool SetLocalValue(std::int32_t i, std::int32_t value);
    std::string GetLocalValueText(std::int32_t i) const;
    std::int32_t GetLocalTypeNameWidth() const;
    std::int32_t GetLocalNameWidth() const;
    std::int32_t GetLocalValueWidth() const;

    // A frame of the function stack, given by its local page.
    std::int32_t GetFrameLocalCount(std::int32_t page) const;
    std::int32_t GetFrameLocalType(std::int32_t page, std::int32_t i) const;
    bool GetFrameLocalName(std::int32_t page, std::int32_t i, std::string& name) const;
    std::string GetFrameLocalTypeName(std::int32_t page, std::int32_t i) const;
    std::string GetFrameLocalValueText(std::int32_t page, std::int32_t i) const;
    std::int32_t GetFrameLocalNameWidth(std::int32_t page) const;

    // The function stack; entry 0 is the frame just above the bottom-most.
    bool GetCallFrame(std::int32_t i, std::int32_t& page) const;
    bool GetCallFrameName(std::int32_t i, std::string& name) const;
    std::int32_t GetCallFrameNameWidth() const;

    // Struct pages.
    std::int32_t GetMemberCount(std::int32_t page) const;
    std::int32_t GetMemberType(std::int32_t page, std::int32_t i) const;
    bool GetMemberName(std::int32_t page, std::int32_t i, std::string& name) const;
    std::string GetMemberTypeName(std::int32_t page, std::int32_t i) const;
    std::string GetMemberValueText(std::int32_t page, std::int32_t i) const;
    std::int32_t GetMemberNameWidth(std::int32_t page);

    // Any page.
    std::int32_t GetSlotCount(std::int32_t page) const;
    bool GetSlotValue(std::int32_t page, std::int32_t i, std::int32_t& value) const;
    bool SetSlotValue(std::int32_t page, std::int32_t i, std::int32_t value);

    // Array pages.
    bool GetArrayElementType(std::int32_t page, std::int32_t& type) const;
    bool GetArrayElementText(std::int32_t page, std::int32_t i, std::string& text) const;
    std::int32_t GetArrayElementWidth(std::int32_t page) const;

    // Delegate pages: three slots per entry.
    std::int32_t GetDelegateCount(std::int32_t page) const;
    bool GetDelegateEntryText(std::int32_t page, std::int32_t i, std::string& text) const;
    bool GetDelegateObject(std::int32_t page, std::int32_t i, std::int32_t& object) const;

    // Texts and totals.
    std::string FormatValue(std::int32_t type, std::int32_t value) const;
    std::string GetTypeName(std::int32_t type, std::int32_t value) const;
    std::string GetPageStructName(std::int32_t page) const;
    std::string GetArrayStructName(std::int32_t page) const;
    std::string GetArrayPageText(std::int32_t page) const;
    std::string GetPageText(std::int32_t page) const;
    std::int32_t GetPageTextWidth() const;
    std::int64_t GetMemoryUse() const;

    // The page-leak check: every page in use whose reference count differs
    // from the references found from the roots is reported.
    bool CheckPageLeaks(std::string& report) const;
    bool CountPageRefs(std::int32_t page, std::vector<std::int32_t>& counters) const;
    bool CountSlotRefs(const std::vector<std::int32_t>& types, std::int32_t page,
                       std::vector<std::int32_t>& counters) const;
    bool CountFunctionStackRefs(std::vector<std::int32_t>& counters) const;
    bool CountStructStackRefs(std::vector<std::int32_t>& counters) const;

private:
    // The page's block as 32-bit slots; null when it has none.
    std::int32_t* Slots(std::int32_t page, std::int32_t& count) const;
    std::string RankSuffix(std::int32_t page) const;
    std::string StringPageText(std::int32_t page) const;
    std::int32_t LocalFunction(std::int32_t page) const;
    // One page visit of the count: pushes the pages its slots refer to.
    bool VisitPage(std::int32_t page, std::vector<std::int32_t>& counters,
                   std::vector<std::int32_t>& work) const;
    bool SlotTypes(std::int32_t page, std::int32_t pageType, std::vector<std::int32_t>& types) const;
    bool PushSlotRefs(const std::vector<std::int32_t>& types, std::int32_t page,
                      std::vector<std::int32_t>& work) const;
    bool Drain(std::vector<std::int32_t>& work, std::vector<std::int32_t>& counters) const;

    IVMDebug* m_debug = nullptr;
    IVMDebugPage3* m_page = nullptr;
    IVMDebugJabFile* m_jab = nullptr;
    std::int32_t m_globalTypeNameWidth = 0;
    std::int32_t m_globalNameWidth = 0;
    std::map<std::int32_t, std::int32_t> m_memberNameWidths;
    std::map<std::string, std::int32_t> m_nameIndex;
    std::vector<std::int32_t> m_shownGlobals;
    std::map<std::string, std::int32_t> m_groupMap;
    std::vector<std::string> m_groups;
    std::vector<std::int32_t> m_groupSwitches;
    std::string m_filter;
    bool m_loaded = false;
};

// Reads a ".DebugV" image: group names in order ("System" and the root group
// first) and each variable's group. False, with nothing filled, for a short
// file, another magic or version, or entries running past the end.
bool ParseGroupFile(const std::vector<std::uint8_t>& bytes, std::vector<std::string>& groups,
                    std::map<std::string, std::int32_t>& groupOf);

}  // namespace dpvariable
