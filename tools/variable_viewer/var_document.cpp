/*
 * Presents a running virtual machine's memory as text and numbers for a viewer. Attach has to
 * supply the interfaces first; Load then reads the group file once and rebuilds the list of shown
 * globals, which SetFilter narrows. Globals, locals, struct members and array elements all pass
 * through the same path: Slots finds a page's block, GetSlotValue copies one 4-byte slot, and
 * FormatValue or GetTypeName words it by its type code. CheckPageLeaks walks the same pages from
 * their roots, counts the references it finds and compares them with the machine's own counts.
 */
#include "tools/variable_viewer/var_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/function_display_name.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/sjis_literal.h"

namespace dpvariable {

namespace {

// Tells whether a byte opens a two-byte Shift-JIS character, so that scans can step over the pair.
// 0x95 does; 0x5C, the backslash, and 0xB1, a half-width katakana, stand alone.
bool IsLeadByte(std::uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// Counts bytes, not characters, so a double-byte character adds 2. All the widths in this document
// are in this unit.
std::int32_t Length(const std::string& text) {
    return static_cast<std::int32_t>(text.size());
}

// A null pointer becomes an empty text, because building a std::string from null is undefined.
// Callers that must tell null from empty test the pointer themselves.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// Codes whose slot holds no page reference, and those holding a page number or -1.
bool HoldsNoPage(std::int32_t type) {
    // Shares no code with HoldsPage. A code in neither list makes PushSlotRefs fail instead of
    // guessing whether the slot counts as a reference.
    return type == 0 || type == 10 || type == 11 || type == 26 || type == 27 || type == 47;
}
bool HoldsPage(std::int32_t type) {
    return (type >= 12 && type <= 25) || type == 30 || type == 31 || type == 32 || type == 50 || type == 51 ||
           type == 52 || type == 63 || type == 66 || type == 67 || type == 68;
}
bool TakesRankSuffix(std::int32_t type) {
    // These are the codes that GetTypeName spells with "array@", plain or as a ref. The slot's
    // value must be the array's page number, since RankSuffix looks the rank up there.
    return (type >= 14 && type <= 17) || (type >= 22 && type <= 25) || type == 30 || type == 32 ||
           type == 50 || type == 52;
}

// Reads a NUL-terminated text at offset; false when no NUL comes before the end.
bool ReadText(const std::vector<std::uint8_t>& bytes, std::size_t& offset, std::string& text) {
    // The offset must not lie beyond the end. At exactly the end the search range is empty and the
    // read fails.
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto nul = std::find(begin, bytes.end(), std::uint8_t{0});
    if (nul == bytes.end())
        return false;
    text.assign(begin, nul);
    // Moves past the NUL, to the first byte of the next field. The offset may now equal the size
    // but can't exceed it, which ParseGroupFile needs for its subtraction.
    offset = static_cast<std::size_t>(nul - bytes.begin()) + 1;
    return true;
}

// Little-endian: the bytes 01 02 00 00 give 0x0201, or 513. The caller must have checked that four
// bytes follow the offset. Each byte is widened before its shift, so a high top byte doesn't land
// in the sign bit of an int.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The text between the first and the second backslash, stepping over
// double-byte characters whole; the root group with fewer than two.
std::string GroupOfPath(const std::string& path) {
    // For "Main\Sub\x" the first backslash is at 4 and the second at 8, so the result is the 3
    // bytes from 5, "Sub". "Main\x" has only one backslash and falls to the root group.
    std::size_t first = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(path[i]);
        if (IsLeadByte(c)) {
            // The second byte of a double-byte character can be 0x5C, the same code as a
            // backslash. Without this skip such a character would be taken for a separator and the
            // group name cut in the middle.
            ++i;
            continue;
        }
        if (c != '\\')
            continue;
        if (first == std::string::npos) {
            first = i;
            continue;
        }
        // Two backslashes in a row give an empty group name here, not the root group.
        return path.substr(first + 1, i - first - 1);
    }
    return common::SJ("ルート");
}

}  // namespace

// Each record is a NUL-terminated name, a NUL-terminated path and 16 bytes that are skipped.
// Results are gathered in locals and handed over only at the end, so a broken file leaves both
// outputs untouched. The numbers in groupOf are positions in the list built here, so they fit
// `groups` only if it comes in empty.
bool ParseGroupFile(const std::vector<std::uint8_t>& bytes, std::vector<std::string>& groups,
                    std::map<std::string, std::int32_t>& groupOf) {
    // The size test must stay first: the signature and both header numbers lie within the first 12
    // bytes.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "JDG3", 4) != 0 || ReadU32(bytes, 4) != 1)
        return false;
    const auto count = static_cast<std::int32_t>(ReadU32(bytes, 8));
    // These two are present in each parsed list, whatever the records say, so the first other
    // group gets number 2. A path whose group is "System" shares number 0 with the fixed entry.
    std::vector<std::string> names{"System", common::SJ("ルート")};
    std::map<std::string, std::int32_t> map;
    std::size_t offset = 12;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name, path;
        // ReadText leaves the offset at or before the end, so the unsigned subtraction can't wrap
        // around.
        if (!ReadText(bytes, offset, name) || !ReadText(bytes, offset, path) || bytes.size() - offset < 16)
            return false;
        offset += 16;
        const std::string group = GroupOfPath(path);
        const auto found = std::find(names.begin(), names.end(), group);
        // For a group not seen before, `found` is the end, and its distance is the index that
        // push_back is about to fill. The number has to be taken before the push, which may
        // invalidate the iterator. If a name comes twice, its later record wins.
        map[name] = static_cast<std::int32_t>(found - names.begin());
        if (found == names.end())
            names.push_back(group);
    }
    groups.insert(groups.end(), names.begin(), names.end());
    groupOf = std::move(map);
    return true;
}

// Asks the main system for the machine and the machine for its three debug interfaces. A missing
// main system or machine ends in false; a missing debug interface is caught by the other overload.
bool CVarDocument::Attach() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* vm = mainSystem ? static_cast<IVM*>(mainSystem->QueryInterface(kolm3vm::kIID_IVM)) : nullptr;
    if (!vm)
        return false;
    return Attach(static_cast<IVMDebug*>(vm->QueryInterface(kolm3vm::kIID_IVMDebug)),
                  static_cast<IVMDebugPage3*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugPage3)),
                  static_cast<IVMDebugJabFile*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugJabFile)));
}

// Takes all three interfaces or none: if one is null, the members keep their earlier values. The
// pointers are only stored here, so they must stay valid for as long as the document is used.
bool CVarDocument::Attach(IVMDebug* debug, IVMDebugPage3* page, IVMDebugJabFile* jab) {
    if (!debug || !page || !jab)
        return false;
    m_debug = debug;
    m_page = page;
    m_jab = jab;
    return true;
}

// ---- groups and filter

bool CVarDocument::Load(const std::string& groupFilePath) {
    // The group file is read only until it succeeds once. Later calls refresh the globals but keep
    // the groups and their switches. After a failure m_loaded stays false, so the next call tries
    // again.
    if (!m_loaded) {
        if (!ReadGroupFile(groupFilePath))
            return false;
        // All groups start switched on. This must come before the loop below, because
        // AddShownGlobal drops a global whose group has no switch.
        m_groupSwitches.assign(m_groups.size(), 1);
        m_loaded = true;
    }
    m_shownGlobals.clear();
    const std::int32_t count = GetGlobalCount();
    for (std::int32_t i = 0; i < count; ++i)
        AddShownGlobal(i);
    m_globalTypeNameWidth = 0;
    m_globalNameWidth = 0;
    m_nameIndex.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        // The type name can depend on the value, since structs and arrays are named through the
        // page they refer to. A global whose slot can't be read adds nothing to the width.
        std::int32_t value = 0;
        if (GetGlobalValue(i, value))
            m_globalTypeNameWidth =
                std::max(m_globalTypeNameWidth, Length(GetTypeName(m_jab->GetGlobalType(i), value)));
        std::string name;
        GetGlobalName(i, name);
        // Globals with the same name share one entry, and the highest index wins. SetFilter
        // searches this index, so a filtered list shows such a name once.
        m_nameIndex[name] = i;
        m_globalNameWidth = std::max(m_globalNameWidth, Length(name));
    }
    return true;
}

// Loads and parses into locals before it touches a member, so a missing or broken file leaves the
// group list and map as they were.
bool CVarDocument::ReadGroupFile(const std::string& groupFilePath) {
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(groupFilePath, bytes))
        return false;
    std::vector<std::string> groups;
    std::map<std::string, std::int32_t> groupOf;
    if (!ParseGroupFile(bytes, groups, groupOf))
        return false;
    for (const std::string& group : groups)
        AddGroup(group);
    // Numbers come from the file's own order; remap onto this list.
    for (const auto& [name, group] : groupOf)
        m_groupMap[name] = AddGroup(groups[static_cast<std::size_t>(group)]);
    return true;
}

// Returns the number of an existing group of that name or appends a new one. Numbers already given
// out stay valid, because entries are only added at the end; m_groupMap and m_groupSwitches depend
// on that.
std::int32_t CVarDocument::AddGroup(const std::string& name) {
    const auto found = std::find(m_groups.begin(), m_groups.end(), name);
    if (found != m_groups.end())
        return static_cast<std::int32_t>(found - m_groups.begin());
    m_groups.push_back(name);
    return static_cast<std::int32_t>(m_groups.size()) - 1;
}

// Gives -1 for a name that the group file doesn't list. AddShownGlobal then leaves that global
// out.
std::int32_t CVarDocument::FindGroupOfName(const std::string& name) const {
    const auto found = m_groupMap.find(name);
    return found == m_groupMap.end() ? -1 : found->second;
}

std::string CVarDocument::GetGroupName(std::int32_t group) const {
    if (group < 0 || group >= GetGroupCount())
        return common::SJ("ルート");
    return m_groups[static_cast<std::size_t>(group)];
}

// Without a text the old filter is applied again, which rebuilds the list after something else,
// such as a group switch, has changed. An empty text lifts the filter. The group switches apply in
// both cases.
void CVarDocument::SetFilter(const std::optional<std::string>& text) {
    if (text)
        m_filter = *text;
    m_shownGlobals.clear();
    if (m_filter.empty()) {
        const std::int32_t count = GetGlobalCount();
        for (std::int32_t i = 0; i < count; ++i)
            AddShownGlobal(i);
        return;
    }
    const std::size_t length = m_filter.size();
    // The rows follow the order of m_nameIndex here, while the unfiltered list follows the global
    // numbers. The row of a global can therefore differ between the two.
    for (const auto& [name, global] : m_nameIndex) {
        for (std::size_t at = 0; at + length <= name.size();) {
            // Compares bytes, so case matters. With the filter "hp" and the name "m_hp" it fails
            // at 0 and 1 and matches at 2, the last place where two bytes still fit.
            if (std::strncmp(name.c_str() + at, m_filter.c_str(), length) == 0) {
                AddShownGlobal(global);
                // One match is enough; going on could add the same global twice.
                break;
            }
            // Steps over double-byte characters whole, so a match can't begin at the second byte
            // of one and show an unrelated name.
            at += IsLeadByte(static_cast<std::uint8_t>(name[at])) ? 2 : 1;
        }
    }
}

// Adds the global only if it has a name, the name belongs to a known group and that group is
// switched on. Duplicates aren't checked, so callers clear the list first.
void CVarDocument::AddShownGlobal(std::int32_t global) {
    std::string name;
    if (!GetGlobalName(global, name))
        return;
    const std::int32_t group = FindGroupOfName(name);
    if (group < 0 || group >= static_cast<std::int32_t>(m_groupSwitches.size()) ||
        m_groupSwitches[static_cast<std::size_t>(group)] == 0)
        return;
    m_shownGlobals.push_back(global);
}

// Translates a row of the shown list into a global number, or -1 for a row outside it.
std::int32_t CVarDocument::GetShownGlobal(std::int32_t row) const {
    if (row < 0 || row >= GetShownGlobalCount())
        return -1;
    return m_shownGlobals[static_cast<std::size_t>(row)];
}

// ---- slots

std::int32_t* CVarDocument::Slots(std::int32_t page, std::int32_t& count) const {
    // Set before the checks, so that a failed call leaves a count of 0 as well as a null result.
    count = 0;
    if (!m_page || page < 0 || page >= m_page->GetPageNumof())
        return nullptr;
    IMemory* memory = m_page->GetPageMemory(page);
    if (!memory || memory->GetSize() <= 0 || !memory->GetBuffer())
        return nullptr;
    // Bytes left over after the last whole slot are ignored: a block of 10 bytes has 2 slots.
    count = memory->GetSize() / 4;
    return reinterpret_cast<std::int32_t*>(memory->GetBuffer());
}

// Relies on Slots to set the count to 0 for a bad page or an empty block, and so needs no test of
// its own.
std::int32_t CVarDocument::GetSlotCount(std::int32_t page) const {
    std::int32_t count = 0;
    Slots(page, count);
    return count;
}

// On failure `value` keeps what the caller put in. GetFrameLocalTypeName and GetMemberTypeName
// rely on this when they start with -1.
bool CVarDocument::GetSlotValue(std::int32_t page, std::int32_t i, std::int32_t& value) const {
    std::int32_t count = 0;
    std::int32_t* slots = Slots(page, count);
    if (!slots || i < 0 || i >= count)
        return false;
    std::memcpy(&value, &slots[i], 4);
    return true;
}

// Writes straight into the page's block without looking at the slot's type. The caller must pass
// the bits in the slot's own form: a float 1.0 goes in as 0x3F800000, not as 1.
bool CVarDocument::SetSlotValue(std::int32_t page, std::int32_t i, std::int32_t value) {
    std::int32_t count = 0;
    std::int32_t* slots = Slots(page, count);
    if (!slots || i < 0 || i >= count)
        return false;
    std::memcpy(&slots[i], &value, 4);
    return true;
}

// ---- globals

std::int32_t CVarDocument::GetGlobalCount() const {
    return m_jab ? std::max(0, m_jab->GetGlobalNumof()) : 0;
}

// The name is emptied on failure, so callers that ignore the result, as Load does, get an empty
// text and not an old one.
bool CVarDocument::GetGlobalName(std::int32_t global, std::string& name) const {
    const char* text =
        m_jab && global >= 0 && global < GetGlobalCount() ? m_jab->GetGlobalName(global) : nullptr;
    name = Text(text);
    return text != nullptr;
}

// The global's number is also its slot number in the global page.
bool CVarDocument::GetGlobalValue(std::int32_t global, std::int32_t& value) const {
    return m_page && GetSlotValue(m_page->GetGlobalPageIndex(), global, value);
}

bool CVarDocument::SetGlobalValue(std::int32_t global, std::int32_t value) {
    return m_page && SetSlotValue(m_page->GetGlobalPageIndex(), global, value);
}

std::int32_t CVarDocument::GetGlobalValueWidth() const {
    std::int32_t width = 0;
    // Without m_jab the count is 0, so the loop body can use the pointer unchecked. The width is
    // worked out anew on each call because the values change while the program runs.
    for (std::int32_t j = 0; j < GetGlobalCount(); ++j) {
        std::int32_t value = 0;
        if (GetGlobalValue(j, value))
            width = std::max(width, Length(FormatValue(m_jab->GetGlobalType(j), value)));
    }
    return width;
}

// ---- locals and frames

std::int32_t CVarDocument::LocalFunction(std::int32_t page) const {
    // For a function's page the struct type number is the function number. The page type isn't
    // checked here, so the result has that meaning only for a page of type 1, as GetPageText
    // treats it.
    return m_page && page >= 0 ? m_page->GetPageStructType(page) : -1;
}

// Gives 0 when there is no function or m_jab is missing. The other frame methods check their index
// against this count, and so reach m_jab only when it is set.
std::int32_t CVarDocument::GetFrameLocalCount(std::int32_t page) const {
    const std::int32_t function = LocalFunction(page);
    return m_jab && function >= 0 ? std::max(0, m_jab->GetLocalNumof(function)) : 0;
}

std::int32_t CVarDocument::GetFrameLocalType(std::int32_t page, std::int32_t i) const {
    if (i < 0 || i >= GetFrameLocalCount(page))
        return -1;
    return m_jab->GetLocalType(LocalFunction(page), i);
}

bool CVarDocument::GetFrameLocalName(std::int32_t page, std::int32_t i, std::string& name) const {
    const char* text =
        i >= 0 && i < GetFrameLocalCount(page) ? m_jab->GetLocalName(LocalFunction(page), i) : nullptr;
    name = Text(text);
    return text != nullptr;
}

std::string CVarDocument::GetFrameLocalTypeName(std::int32_t page, std::int32_t i) const {
    // If the slot can't be read, -1 stays as the page number, so an array type is looked up with a
    // page that doesn't exist instead of with page 0.
    std::int32_t value = -1;
    GetSlotValue(page, i, value);
    return GetTypeName(GetFrameLocalType(page, i), value);
}

std::string CVarDocument::GetFrameLocalValueText(std::int32_t page, std::int32_t i) const {
    std::int32_t value = 0;
    // An unreadable slot gives an empty text, which stays distinct from a real 0.
    if (!GetSlotValue(page, i, value))
        return {};
    return FormatValue(GetFrameLocalType(page, i), value);
}

std::int32_t CVarDocument::GetFrameLocalNameWidth(std::int32_t page) const {
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < GetFrameLocalCount(page); ++i) {
        std::string name;
        GetFrameLocalName(page, i, name);
        width = std::max(width, Length(name));
    }
    return width;
}

// This method and the ones after it are the frame methods applied to the page that GetLocalPage
// names at the time of the call. The page is asked for each time, so results from separate calls
// match only while it stays the same.
std::int32_t CVarDocument::GetLocalCount() const {
    return m_page ? GetFrameLocalCount(m_page->GetLocalPage()) : 0;
}
std::int32_t CVarDocument::GetLocalType(std::int32_t i) const {
    return m_page ? GetFrameLocalType(m_page->GetLocalPage(), i) : -1;
}
bool CVarDocument::GetLocalName(std::int32_t i, std::string& name) const {
    return m_page && GetFrameLocalName(m_page->GetLocalPage(), i, name);
}
std::string CVarDocument::GetLocalTypeName(std::int32_t i) const {
    return m_page ? GetFrameLocalTypeName(m_page->GetLocalPage(), i) : std::string();
}
bool CVarDocument::GetLocalValue(std::int32_t i, std::int32_t& value) const {
    return m_page && GetSlotValue(m_page->GetLocalPage(), i, value);
}
bool CVarDocument::SetLocalValue(std::int32_t i, std::int32_t value) {
    return m_page && SetSlotValue(m_page->GetLocalPage(), i, value);
}
std::string CVarDocument::GetLocalValueText(std::int32_t i) const {
    return m_page ? GetFrameLocalValueText(m_page->GetLocalPage(), i) : std::string();
}
std::int32_t CVarDocument::GetLocalNameWidth() const {
    return m_page ? GetFrameLocalNameWidth(m_page->GetLocalPage()) : 0;
}
std::int32_t CVarDocument::GetLocalTypeNameWidth() const {
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < GetLocalCount(); ++i)
        width = std::max(width, Length(GetLocalTypeName(i)));
    return width;
}
std::int32_t CVarDocument::GetLocalValueWidth() const {
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < GetLocalCount(); ++i)
        width = std::max(width, Length(GetLocalValueText(i)));
    return width;
}

// ---- function stack

bool CVarDocument::GetCallFrame(std::int32_t i, std::int32_t& page) const {
    if (!m_page)
        return false;
    const std::int32_t depth = m_page->GetCallDepth();
    if (i < 0 || i >= depth)
        return false;
    // Rows run against the order of the stack. At a depth of 5, row 0 reads entry 3 and row 3
    // reads entry 0.
    page = m_page->GetCallPage(depth - i - 2);
    return true;
}

bool CVarDocument::GetCallFrameName(std::int32_t i, std::string& name) const {
    std::int32_t page = -1;
    if (!GetCallFrame(i, page) || !m_jab)
        return false;
    // The function number comes from the frame's page; a number without a name makes the row fail,
    // and the width below then skips it.
    const char* text = m_jab->GetFunctionName(LocalFunction(page));
    if (!text)
        return false;
    name = common::GetFunctionDisplayName(text);
    return true;
}

std::int32_t CVarDocument::GetCallFrameNameWidth() const {
    std::int32_t width = 0;
    const std::int32_t depth = m_page ? m_page->GetCallDepth() : 0;
    // Stops at depth - 2, the row that reads entry 0. At a depth of 0 or 1 the loop doesn't run
    // and the width is 0.
    for (std::int32_t i = 0; i <= depth - 2; ++i) {
        std::string name;
        if (GetCallFrameName(i, name))
            width = std::max(width, Length(name));
    }
    return width;
}

// ---- struct pages

std::int32_t CVarDocument::GetMemberCount(std::int32_t page) const {
    // Struct pages find their struct through GetPageStructTypeRel, while function pages use
    // GetPageStructType. The two numbers aren't interchangeable: one indexes structs, the other
    // functions.
    if (!m_page || !m_jab)
        return 0;
    return std::max(0, m_jab->GetMemberNumof(m_page->GetPageStructTypeRel(page)));
}

std::int32_t CVarDocument::GetMemberType(std::int32_t page, std::int32_t i) const {
    if (i < 0 || i >= GetMemberCount(page))
        return -1;
    return m_jab->GetMemberType(m_page->GetPageStructTypeRel(page), i);
}

bool CVarDocument::GetMemberName(std::int32_t page, std::int32_t i, std::string& name) const {
    const char* text = i >= 0 && i < GetMemberCount(page)
                           ? m_jab->GetMemberName(m_page->GetPageStructTypeRel(page), i)
                           : nullptr;
    name = Text(text);
    return text != nullptr;
}

std::string CVarDocument::GetMemberTypeName(std::int32_t page, std::int32_t i) const {
    // As with frame locals, -1 stands in for a slot that can't be read and is then used as the
    // page number in the type name.
    std::int32_t value = -1;
    GetSlotValue(page, i, value);
    return GetTypeName(GetMemberType(page, i), value);
}

std::string CVarDocument::GetMemberValueText(std::int32_t page, std::int32_t i) const {
    std::int32_t value = 0;
    if (!GetSlotValue(page, i, value))
        return {};
    return FormatValue(GetMemberType(page, i), value);
}

std::int32_t CVarDocument::GetMemberNameWidth(std::int32_t page) {
    if (!m_page)
        return 0;
    const std::int32_t structNumber = m_page->GetPageStructTypeRel(page);
    // The names belong to the struct and not to the page, so the width is kept per struct number.
    // A second page of the same struct skips the walk over its members.
    const auto found = m_memberNameWidths.find(structNumber);
    if (found != m_memberNameWidths.end())
        return found->second;
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < GetMemberCount(page); ++i) {
        std::string name;
        GetMemberName(page, i, name);
        width = std::max(width, Length(name));
    }
    m_memberNameWidths[structNumber] = width;
    return width;
}

// ---- arrays and delegates

bool CVarDocument::GetArrayElementType(std::int32_t page, std::int32_t& type) const {
    if (!m_page)
        return false;
    const std::int32_t arrayType = m_page->GetArrayType(page);
    // With further dimensions below, each slot holds the page of a sub-array, so the element keeps
    // the array's own type. FormatValue has no case for array codes and prints such a slot as a
    // page number, 5 as "<      5>".
    if (m_page->GetSubDimensionCount(page) != 0) {
        type = arrayType;
        return true;
    }
    // With one dimension, the array code and its ref form lead to the same element code: 14 and 22
    // both give 10, so the slots print as integers. Codes without a case have no element type, and
    // GetArrayElementText then fails.
    switch (arrayType) {
        case 14:
        case 22:
            type = 10;
            return true;
        case 15:
        case 23:
            type = 11;
            return true;
        case 16:
        case 24:
            type = 12;
            return true;
        case 17:
        case 25:
            type = 13;
            return true;
        case 30:
        case 32:
            type = 27;
            return true;
        case 50:
        case 52:
            type = 47;
            return true;
        default:
            return false;
    }
}

bool CVarDocument::GetArrayElementText(std::int32_t page, std::int32_t i, std::string& text) const {
    std::int32_t type = 0, value = 0;
    if (!GetArrayElementType(page, type) || !GetSlotValue(page, i, value))
        return false;
    text = FormatValue(type, value);
    return true;
}

std::int32_t CVarDocument::GetArrayElementWidth(std::int32_t page) const {
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < GetSlotCount(page); ++i) {
        std::string text;
        if (GetArrayElementText(page, i, text))
            width = std::max(width, Length(text));
    }
    return width;
}

std::int32_t CVarDocument::GetDelegateCount(std::int32_t page) const {
    if (!m_page || page < 0 || page >= m_page->GetPageNumof())
        return 0;
    IMemory* memory = m_page->GetPageMemory(page);
    // An entry takes three 4-byte slots, so a block of 36 bytes holds 3 entries. A partial entry
    // at the end isn't counted.
    return memory ? memory->GetSize() / 12 : 0;
}

bool CVarDocument::GetDelegateEntryText(std::int32_t page, std::int32_t i, std::string& text) const {
    std::int32_t object = 0, function = 0, third = 0;
    // Reads the entry's last slot first. If that one lies within the block, the two before it do
    // too, which is why their results aren't tested below. Entry 2 uses slots 6, 7 and 8.
    if (i < 0 || i > 0x2AAAAAAA || !GetSlotValue(page, 3 * i + 2, third))
        return false;
    GetSlotValue(page, 3 * i, object);
    GetSlotValue(page, 3 * i + 1, function);
    const char* name = m_jab ? m_jab->GetFunctionName(function) : nullptr;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%6d <", object);
    text = buffer;
    // The name is appended to the string and not printed into the buffer, because its length has
    // no limit here. With object 42, the name f and a third value of 3 the text is "    42 <f>
    // (3)".
    text += name ? name : "???";
    std::snprintf(buffer, sizeof buffer, "> (%d)", third);
    text += buffer;
    return true;
}

bool CVarDocument::GetDelegateObject(std::int32_t page, std::int32_t i, std::int32_t& object) const {
    // The upper limit keeps the product in range: 3 * 0x2AAAAAAA is 0x7FFFFFFE, which still fits a
    // signed 32-bit number.
    return i >= 0 && i <= 0x2AAAAAAA && GetSlotValue(page, 3 * i, object);
}

// ---- texts

std::string CVarDocument::StringPageText(std::int32_t page) const {
    // Bounded by the block: a text without its NUL ends at the block's end.
    std::int32_t count = 0;
    // Used only to check the page and get the start of its block. The length is taken in bytes
    // below, since the slot count would drop up to three bytes at the end.
    const auto* slots = reinterpret_cast<const char*>(Slots(page, count));
    if (!slots)
        return "\"\"";
    const std::size_t size = static_cast<std::size_t>(m_page->GetPageMemory(page)->GetSize());
    const void* nul = std::memchr(slots, 0, size);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - slots) : size;
    std::string text;
    text.reserve(length + 2);
    text.push_back('"');
    text.append(slots, length);
    text.push_back('"');
    return text;
}

// `value` is the raw slot, and its meaning depends on the type: a number, float bits, a page or a
// function. The default case covers structs, arrays, refs and unknown codes, and shows the bare
// number in angle brackets.
std::string CVarDocument::FormatValue(std::int32_t type, std::int32_t value) const {
    char buffer[64];
    switch (type) {
        case 10:
            std::snprintf(buffer, sizeof buffer, "%d", value);
            return buffer;
        case 11: {
            float f = 0;
            // Reinterprets the bits instead of converting the number: 0x3F800000 prints as
            // "1.00000". The largest finite float needs 46 characters with sign and decimals, so
            // the buffer holds it.
            std::memcpy(&f, &value, 4);
            std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>(f));
            return buffer;
        }
        case 12:
            return StringPageText(value);
        case 27: {
            // Must come before the name lookup, or function 0 would be shown by its name.
            if (value == 0)
                return "NULL";
            const char* name = m_jab ? m_jab->GetFunctionName(value) : nullptr;
            return std::string("&") + (name ? name : "???");
        }
        case 47:
            return value != 0 ? "true" : "false";
        default:
            std::snprintf(buffer, sizeof buffer, "<%7d>", value);
            return buffer;
    }
}

std::string CVarDocument::RankSuffix(std::int32_t page) const {
    // The count of sub-dimensions is one less than the number of dimensions. 0 gives no suffix, 1
    // gives "@2", and -1, also used when there is no m_page, gives "@?".
    const std::int32_t rank = m_page ? m_page->GetSubDimensionCount(page) : -1;
    if (rank == -1)
        return "@?";
    const std::int32_t dimensions = rank + 1;
    if (dimensions <= 1)
        return {};
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "@%d", dimensions);
    return buffer;
}

// Looks up the struct of the page itself; GetArrayStructName looks up the struct of an array's
// elements. Both fall back to a general word when no name is found.
std::string CVarDocument::GetPageStructName(std::int32_t page) const {
    const char* name = m_page && m_jab ? m_jab->GetStructName(m_page->GetPageStructTypeRel(page)) : nullptr;
    return name ? name : "struct";
}

std::string CVarDocument::GetArrayStructName(std::int32_t page) const {
    const char* name = m_page && m_jab ? m_jab->GetStructName(m_page->GetArrayStructType(page)) : nullptr;
    return name ? name : "struct";
}

// `value` matters only for codes that name a struct or take a rank suffix, where it must be a page
// number. A two-dimensional integer array under code 14 reads "array@int@2". Unknown codes return
// at once and get no suffix.
std::string CVarDocument::GetTypeName(std::int32_t type, std::int32_t value) const {
    std::string name;
    switch (type) {
        case 0:
            name = "void";
            break;
        case 10:
            name = "int";
            break;
        case 11:
            name = "float";
            break;
        case 12:
            name = "string";
            break;
        case 13:
            name = GetPageStructName(value);
            break;
        case 14:
            name = "array@int";
            break;
        case 15:
            name = "array@float";
            break;
        case 16:
            name = "array@string";
            break;
        case 17:
            name = "array@" + GetArrayStructName(value);
            break;
        case 18:
            name = "ref int";
            break;
        case 19:
            name = "ref float";
            break;
        case 20:
            name = "ref string";
            break;
        case 21:
            name = "ref " + GetPageStructName(value);
            break;
        case 22:
            name = "ref array@int";
            break;
        case 23:
            name = "ref array@float";
            break;
        case 24:
            name = "ref array@string";
            break;
        case 25:
            name = "ref array@" + GetPageStructName(value);
            break;
        case 27:
            name = "functype";
            break;
        case 30:
            name = "array@functype";
            break;
        case 31:
            name = "ref functype";
            break;
        case 32:
            name = "ref array@functype";
            break;
        case 47:
            name = "bool";
            break;
        case 50:
            name = "array@bool";
            break;
        case 51:
            name = "ref bool";
            break;
        case 52:
            name = "ref array@bool";
            break;
        case 63:
            name = "delegate";
            break;
        default:
            return "???";
    }
    if (TakesRankSuffix(type))
        name += RankSuffix(value);
    return name;
}

// Describes an array by its own page instead of by a slot that refers to it. That is why the ref
// codes have no case and, like other codes without one, give an empty text.
std::string CVarDocument::GetArrayPageText(std::int32_t page) const {
    if (!m_page)
        return {};
    std::string text;
    switch (m_page->GetArrayType(page)) {
        case 14:
            text = "array@int";
            break;
        case 15:
            text = "array@float";
            break;
        case 16:
            text = "array@string";
            break;
        case 17:
            text = "array@" + GetArrayStructName(page);
            break;
        case 30:
            text = "array@functype";
            break;
        case 50:
            text = "array@bool";
            break;
        default:
            return {};
    }
    return text + RankSuffix(page);
}

std::string CVarDocument::GetPageText(std::int32_t page) const {
    if (!m_page)
        return {};
    // Here -1 marks an unused page, the same test that CheckPageLeaks uses to skip pages. If a
    // function or struct has no name, a general word takes its place.
    switch (m_page->GetPageType(page)) {
        case 0:
            return common::SJ("ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ");
        case 1: {
            const char* name = m_jab ? m_jab->GetFunctionName(m_page->GetPageStructType(page)) : nullptr;
            return name ? std::string(name) + "()" : common::SJ("関数");
        }
        case 2:
            return StringPageText(page);
        case 3:
            return GetArrayPageText(page);
        case 4: {
            const char* name = m_jab ? m_jab->GetStructName(m_page->GetPageStructTypeRel(page)) : nullptr;
            return name ? std::string(name) : common::SJ("構造体");
        }
        case 5:
            return "delegate";
        case -1:
            return "(empty)";
        default:
            return "???";
    }
}

// Builds the text of each page in full, so the cost grows with the heap, and one long string page
// sets the width for the whole list.
std::int32_t CVarDocument::GetPageTextWidth() const {
    std::int32_t width = 0;
    const std::int32_t count = m_page ? m_page->GetPageNumof() : 0;
    for (std::int32_t p = 0; p < count; ++p)
        width = std::max(width, Length(GetPageText(p)));
    return width;
}

// Adds up block sizes in bytes, in 64 bits because the sum of many 32-bit sizes can exceed 32
// bits. Pages without a block add nothing.
std::int64_t CVarDocument::GetMemoryUse() const {
    std::int64_t total = 0;
    const std::int32_t count = m_page ? m_page->GetPageNumof() : 0;
    for (std::int32_t p = 0; p < count; ++p)
        if (IMemory* memory = m_page->GetPageMemory(p))
            total += memory->GetSize();
    return total;
}

// ---- page-leak check

bool CVarDocument::CheckPageLeaks(std::string& report) const {
    report.clear();
    if (!m_page || !m_jab)
        return false;
    // One counter per page, shared by the three passes below. A page reached from several roots
    // adds up its references across them, so the comparison makes sense only after all three.
    std::vector<std::int32_t> counters(static_cast<std::size_t>(std::max(0, m_page->GetPageNumof())), 0);
    if (!CountPageRefs(m_page->GetGlobalPageIndex(), counters)) {
        report = common::SJ("ページカウントに失敗しました");
        return false;
    }
    // Frames on the stack hold their pages just as slots do; without this pass those pages would
    // show too few references and be reported.
    if (!CountFunctionStackRefs(counters)) {
        report = common::SJ("関数スタックのカウントに失敗しました");
        return false;
    }
    if (!CountStructStackRefs(counters)) {
        report = common::SJ("構造体ページスタックのカウントに失敗しました");
        return false;
    }
    for (std::size_t p = 0; p < counters.size(); ++p) {
        const auto page = static_cast<std::int32_t>(p);
        // An unused page has no owner, so its count isn't compared.
        if (m_page->GetPageType(page) == -1)
            continue;
        const std::int32_t refs = m_page->GetPageRefCount(page);
        if (refs == counters[p])
            continue;
        char line[96];
        // The machine's own count comes first, the counted one second. "Page 7 : Ref 3 != 2" means
        // that one recorded reference wasn't found from the roots.
        std::snprintf(line, sizeof line, "Page %d : Ref %d != %d\r\n", page, refs, counters[p]);
        report += line;
    }
    // True means that all counts agree. False with an empty report means that the document isn't
    // attached.
    return report.empty();
}

// Lists the type code of each slot, in slot order, so that PushSlotRefs can pair the two. Page
// types other than 0 and 1 are taken as structs; the one caller passes just 0, 1 and 4.
bool CVarDocument::SlotTypes(std::int32_t page, std::int32_t pageType,
                             std::vector<std::int32_t>& types) const {
    types.clear();
    if (pageType == 0) {
        for (std::int32_t i = 0; i < GetGlobalCount(); ++i)
            types.push_back(m_jab->GetGlobalType(i));
    } else if (pageType == 1) {
        // A bad function number gives no variable slots.
        const std::int32_t function = m_page->GetPageStructType(page);
        const std::int32_t count = function >= 0 ? m_jab->GetLocalNumof(function) : 0;
        for (std::int32_t i = 0; i < count; ++i)
            types.push_back(m_jab->GetLocalType(function, i));
    } else {
        const std::int32_t structNumber = m_page->GetPageStructTypeRel(page);
        const std::int32_t count = m_jab->GetMemberNumof(structNumber);
        for (std::int32_t i = 0; i < count; ++i)
            types.push_back(m_jab->GetMemberType(structNumber, i));
    }
    return true;
}

bool CVarDocument::PushSlotRefs(const std::vector<std::int32_t>& types, std::int32_t page,
                                std::vector<std::int32_t>& work) const {
    // Returns before the block is looked at, since a page without variables may have no memory.
    if (types.empty())
        return true;
    IMemory* memory = m_page->GetPageMemory(page);
    // The block must have exactly one slot per type. With a different size, types and slots
    // wouldn't line up, and plain numbers could be followed as pages.
    if (!memory || !memory->GetBuffer() || static_cast<std::size_t>(memory->GetSize()) != 4 * types.size())
        return false;
    const std::uint8_t* buffer = memory->GetBuffer();
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (HoldsNoPage(types[i]))
            continue;
        if (!HoldsPage(types[i]))
            return false;
        std::int32_t value = 0;
        std::memcpy(&value, buffer + 4 * i, 4);
        // Only -1 means "no page". Other bad numbers are queued on purpose, so that the range
        // check in VisitPage makes the whole count fail.
        if (value != -1)
            work.push_back(value);
    }
    return true;
}

// Counts one reference; on the first visit queues what the page's slots refer to.
bool CVarDocument::VisitPage(std::int32_t page, std::vector<std::int32_t>& counters,
                             std::vector<std::int32_t>& work) const {
    if (page < 0 || static_cast<std::size_t>(page) >= counters.size())
        return false;
    // Later visits only count. A page held by two slots ends at 2, but its own slots are queued
    // once; this also brings the walk to an end when pages refer to each other in a circle.
    if (++counters[static_cast<std::size_t>(page)] > 1)
        return true;
    const std::int32_t type = m_page->GetPageType(page);
    switch (type) {
        case 2:
        case 5:
            // Strings and delegates count as visited, but nothing in their blocks is followed as a
            // counted reference.
            return true;
        case 0:
        case 1:
        case 4: {
            std::vector<std::int32_t> types;
            return SlotTypes(page, type, types) && PushSlotRefs(types, page, work);
        }
        case 3: {
            IMemory* memory = m_page->GetPageMemory(page);
            if (!memory || memory->GetSize() <= 0)
                return true;
            if (!memory->GetBuffer())
                return false;
            const std::int32_t rank = m_page->GetSubDimensionCount(page);
            const std::int32_t dimensions = rank == -1 ? rank : rank + 1;
            // With more than one dimension the slots hold sub-array pages whatever the element
            // type, so the type is examined only here. An unknown rank of -1 also takes this
            // branch.
            if (dimensions <= 1) {
                const std::int32_t arrayType = m_page->GetArrayType(page);
                // The slots of these arrays hold no counted pages, so the page is finished. Of the
                // rest, only 16 and 17, strings and structs, go on to the loop below.
                if (arrayType == 14 || arrayType == 15 || arrayType == 30 || arrayType == 50 ||
                    arrayType == 66)
                    return true;
                if (arrayType != 16 && arrayType != 17)
                    return false;
            }
            const std::int32_t count = memory->GetSize() / 4;
            const std::uint8_t* buffer = memory->GetBuffer();
            for (std::int32_t i = 0; i < count; ++i) {
                std::int32_t value = 0;
                std::memcpy(&value, buffer + 4 * i, 4);
                // Erasing an element leaves -1 in its slot while its
                // destructor runs: a healthy heap can hold one.
                if (value != -1)
                    work.push_back(value);
            }
            return true;
        }
        default:
            // Covers unused pages too: a live slot that refers to a page of type -1 makes the
            // count fail instead of adding to the report.
            return false;
    }
}

// Works through an explicit list instead of recursion, so a long chain of pages can't exhaust the
// call stack. Taking the newest entry first is cheap, and the order doesn't affect the totals.
// After a failure the counters are only partly filled and must not be compared.
bool CVarDocument::Drain(std::vector<std::int32_t>& work, std::vector<std::int32_t>& counters) const {
    while (!work.empty()) {
        const std::int32_t page = work.back();
        work.pop_back();
        if (!VisitPage(page, counters, work))
            return false;
    }
    return true;
}

bool CVarDocument::CountPageRefs(std::int32_t page, std::vector<std::int32_t>& counters) const {
    if (!m_page || !m_jab)
        return false;
    // The starting page goes on the list like a referred page and so gets a count of 1 itself, for
    // the root that holds it.
    std::vector<std::int32_t> work{page};
    return Drain(work, counters);
}

// Counts what the page's slots refer to under the given types, but gives the page itself no count,
// unlike CountPageRefs.
bool CVarDocument::CountSlotRefs(const std::vector<std::int32_t>& types, std::int32_t page,
                                 std::vector<std::int32_t>& counters) const {
    if (!m_page || !m_jab)
        return false;
    std::vector<std::int32_t> work;
    return PushSlotRefs(types, page, work) && Drain(work, counters);
}

bool CVarDocument::CountFunctionStackRefs(std::vector<std::int32_t>& counters) const {
    if (!m_page)
        return false;
    const std::int32_t depth = m_page->GetCallDepth();
    for (std::int32_t c = 0; c < depth; ++c) {
        const std::int32_t page = m_page->GetCallPage(c);
        // Entries of -1 have no page and are skipped; VisitPage would reject them and fail the
        // whole check. A page that stands in the stack twice is counted twice.
        if (page != -1 && !CountPageRefs(page, counters))
            return false;
    }
    return true;
}

// Works like the function stack pass, over the machine's stack of struct pages. Each entry that
// isn't -1 counts as one reference to its page.
bool CVarDocument::CountStructStackRefs(std::vector<std::int32_t>& counters) const {
    if (!m_page)
        return false;
    const std::int32_t depth = m_page->GetStructStackDepth();
    for (std::int32_t c = 0; c < depth; ++c) {
        const std::int32_t page = m_page->GetStructStackEntry(c);
        if (page != -1 && !CountPageRefs(page, counters))
            return false;
    }
    return true;
}

}  // namespace dpvariable
