/*
 * Builds the one-variable text of a debugger tip: a kind prefix, the type, the name and the
 * current value. GetTipText makes a short-lived CTipReader over the debugged machine, which picks
 * a source by the record's kind: the global table, a page on the call stack, or the record itself
 * for constants. Page reads go through a few bounds-checked helpers, and a slot that holds a page
 * number is followed to the string, struct or array there. What can't be read mostly turns into
 * "?" instead of an error.
 */
#include "tools/script_debugger/variable_tip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "foundation/memory/i_memory.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "foundation/text/string_wrapper.h"

namespace dpanalysis {
namespace {

// Stands in for a value that can't be read or a type that has no display.
constexpr const char* kUnknown = "?";

// Reads values without changing the machine's pages. The pointers come from the CDebugVM and are
// tested for null before use, so a partly available machine still gives a tip.
class CTipReader {
public:
    explicit CTipReader(const CDebugVM& vm)
        : m_page(vm.GetPage()), m_jab(vm.GetJabFile()), m_vm(vm.GetVM()) {}

    // Locals and members share one path and differ only in which page holds the slot. A constant
    // needs no machine at all.
    std::string Value(const CVarSourceRecord& record) const {
        switch (record.m_kind) {
            case CVarSourceRecord::kGlobal:
                return GlobalValue(record);
            case CVarSourceRecord::kLocal:
                return FrameValue(record, false);
            case CVarSourceRecord::kMember:
                return FrameValue(record, true);
            case CVarSourceRecord::kConstant:
                return ConstantValue(record);
            default:
                return kUnknown;
        }
    }

private:
    // Slot i of a page, when the page has a block that holds it.
    std::optional<std::int32_t> Slot(int page, std::int64_t slot) const {
        // A negative page number is turned away here, before the machine is asked, so callers may
        // pass on -1 or a stored value unchecked.
        IMemory* memory = m_page && page >= 0 ? m_page->GetPageMemory(page) : nullptr;
        if (!memory || slot < 0)
            return std::nullopt;
        const std::uint8_t* buffer = memory->GetBuffer();
        // Slots are 4 bytes wide. In a 12-byte block slot 2 ends at 12 and passes, while slot 3
        // would end at 16 and is refused. The 64-bit slot keeps the sum and product from
        // overflowing for 32-bit indexes.
        if (!buffer || (slot + 1) * 4 > memory->GetSize())
            return std::nullopt;
        std::int32_t value = 0;
        // Copying the bytes avoids any demand on the buffer's alignment.
        std::memcpy(&value, buffer + slot * 4, sizeof value);
        return value;
    }
    // The page's text up to its first NUL or its block's end.
    std::optional<std::string> PageText(int page) const {
        IMemory* memory = m_page && page >= 0 ? m_page->GetPageMemory(page) : nullptr;
        const std::uint8_t* buffer = memory ? memory->GetBuffer() : nullptr;
        if (!buffer || memory->GetSize() <= 0)
            return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(buffer);
        const auto size = static_cast<std::size_t>(memory->GetSize());
        // The length is bounded by the block, so text without a NUL does not run past its end.
        return std::string(text, ::strnlen(text, size));
    }
    // Gives 0 alike for no page, no buffer and an empty block, so callers have one case to test. A
    // result above 0 also proves that m_page is not null.
    std::size_t BlockSize(int page) const {
        IMemory* memory = m_page && page >= 0 ? m_page->GetPageMemory(page) : nullptr;
        return memory && memory->GetBuffer() && memory->GetSize() > 0
                   ? static_cast<std::size_t>(memory->GetSize())
                   : 0;
    }
    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
    static std::string Int(std::int32_t value) { return common::FormatString("%d", value); }
    // A slot holds a float as its raw bits, so they are reinterpreted, not converted: 0x3F800000
    // prints as 1.000000.
    static std::string Float(std::int32_t bits) {
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return common::FormatString("%f", static_cast<double>(value));
    }
    static std::string Bool(std::int32_t value) { return value ? "true" : "false"; }

    std::string QuotedPageText(int page) const {
        const auto text = PageText(page);
        return text ? Quoted(*text) : kUnknown;
    }

    std::string StructText(int page) const {
        std::string text = "{\n";
        // The size test also covers m_page, which is used just below without a check of its own.
        if (m_jab && BlockSize(page) > 0) {
            const int type = m_page->GetPageStructTypeRel(page);
            const int count = m_jab->GetMemberNumof(type);
            // The first pass finds the longest "type name" text so that the second can line up the
            // colons. With "int x" (5) and "string name" (11), the first is padded by 6 spaces.
            std::size_t width = 0;
            for (int i = 0; i < count; ++i) {
                if (const char* name = m_jab->GetMemberName(type, i))
                    width = std::max(
                        width, TypeCodeName(m_jab->GetMemberType(type, i)).size() + std::strlen(name) + 1);
            }
            for (int i = 0; i < count; ++i) {
                if (const char* name = m_jab->GetMemberName(type, i)) {
                    const int memberType = m_jab->GetMemberType(type, i);
                    std::string line = TypeCodeName(memberType) + " " + name;
                    // The sizes are unsigned, so the comparison keeps the subtraction from
                    // wrapping round.
                    line.append(width > line.size() ? width - line.size() : 0, ' ');
                    text += line + " : " + MemberValue(page, i, memberType);
                }
                // Added for a member without a name too, which leaves a blank line in its place.
                text += "\n";
            }
        }
        return text + "}";
    }
    // Goes one level deep: a string is followed to its page, but other members that are not floats
    // print the slot's number, so a nested struct shows as an integer and the text can't recurse.
    std::string MemberValue(int page, int slot, int type) const {
        const auto value = Slot(page, slot);
        if (!value)
            return kUnknown;  // the struct's members and its page disagree
        if (type == 11)
            return Float(*value);
        if (type == 12) {
            const auto text = PageText(*value);
            // A string slot without a readable page shows as nothing, unlike the "?" of
            // QuotedPageText.
            return text ? Quoted(*text) : std::string();
        }
        return Int(*value);
    }

    std::string ArrayText(int page, int type) const {
        const std::size_t size = BlockSize(page);
        if (size == 0)
            return "{\n}";
        std::vector<std::string> elements;
        // The element count comes from the block alone: 40 bytes make 10 elements, and leftover
        // bytes below 4 are ignored.
        for (std::size_t i = 0; i < size / 4; ++i) {
            const std::int32_t value = Slot(page, static_cast<std::int64_t>(i)).value_or(-1);
            switch (type) {
                case 14:
                    elements.push_back(Int(value));
                    break;
                case 15:
                    elements.push_back(Float(value));
                    break;
                case 16: {
                    const auto text = PageText(value);
                    elements.push_back(text ? Quoted(*text) : std::string());
                    break;
                }
                case 17:
                    // Each slot of a struct array holds the page number of its element, not the
                    // struct's own data.
                    elements.push_back(StructText(value));
                    break;
                default:
                    elements.emplace_back();
                    break;
            }
        }
        // Elements are collected first because the padding depends on the longest of them: beside
        // "300", "1" gets two spaces before the separator.
        std::size_t widest = 0;
        for (const std::string& element : elements)
            widest = std::max(widest, element.size());
        std::string text = "{\n";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            text += elements[i];
            text.append(widest - elements[i].size(), ' ');
            text += ' ';
            // Breaks the row after elements 10, 20 and so on; i counts from 0.
            if ((i + 1) % 10 == 0)
                text += '\n';
        }
        return text + "\n}";
    }

    std::string DelegateText(int page) const {
        const std::size_t size = BlockSize(page);
        // An entry takes 12 bytes, so a 24-byte block shows as "[2]".
        return size == 0 ? std::string("[]") : common::FormatString("[%d]", static_cast<int>(size / 12));
    }

    // Globals have two sources: structs and arrays are reached through a slot of the global page,
    // which holds their page number, while plain values come from the machine's global table.
    std::string GlobalValue(const CVarSourceRecord& record) const {
        auto* globals =
            m_vm ? static_cast<IVMGlobal*>(m_vm->QueryInterface(kolm3vm::kIID_IVMGlobal)) : nullptr;
        if (!globals)
            return kUnknown;
        const int type = record.m_type;
        if (type == 13 || (type >= 14 && type <= 17) || type == 50) {
            // Without m_page the index becomes -1, which Slot refuses, so the result is "?".
            const auto page = Slot(m_page ? m_page->GetGlobalPageIndex() : -1, record.m_index);
            if (!page)
                return kUnknown;
            return type == 13 ? StructText(*page) : ArrayText(*page, type);
        }
        if (type != 10 && type != 11 && type != 12 && type != 47)
            return kUnknown;
        // An index outside the table would make the machine complain.
        if (record.m_index < 0 || record.m_index >= globals->GetNumof())
            return kUnknown;
        void* value = globals->GetValue(record.m_index);
        if (!value)
            return kUnknown;
        // For a string the table's pointer leads to an IString object; for the other types left
        // here it leads to the 4 value bytes.
        if (type == 12) {
            const char* text = static_cast<IString*>(value)->Get();
            return Quoted(text ? text : "");
        }
        std::int32_t bits = 0;
        std::memcpy(&bits, value, sizeof bits);
        return type == 10 ? Int(bits) : type == 11 ? Float(bits) : Bool(bits);
    }

    // Finds the variable's function on the call stack by comparing each frame page's struct type
    // with m_function. The first usable match from index 0 wins, so a function that is on the
    // stack more than once shows one frame. If it is not being run, the result is "?".
    std::string FrameValue(const CVarSourceRecord& record, bool member) const {
        if (!m_page)
            return kUnknown;
        const int depth = m_page->GetCallDepth();
        for (int k = 0; k < depth; ++k) {
            const int frame = m_page->GetCallPage(k);
            if (m_page->GetPageStructType(frame) != record.m_function)
                continue;
            int page = frame;
            if (member) {
                page = m_page->GetPageThisPage(frame);
                // A frame without an object can't supply members, so the search goes on to the
                // next one.
                if (page == -1)
                    continue;
            }
            return SlotValue(record, page, member);
        }
        return kUnknown;
    }

    // The page is the frame itself for a local and the object's page for a member; m_index counts
    // slots in either.
    std::string SlotValue(const CVarSourceRecord& record, int page, bool member) const {
        const auto value = Slot(page, record.m_index);
        if (!value)
            return kUnknown;
        switch (record.m_type) {
            case 10:
                return Int(*value);
            case 11:
                return Float(*value);
            case 12:
                return QuotedPageText(*value);
            case 13:
                return StructText(*value);
            case 14:
            case 15:
            case 16:
            case 17:
                return ArrayText(*value, record.m_type);
            case 18:
            case 19: {
                // A reference to an int or float takes two slots, page then element. At index 3,
                // slots 3 and 4 holding 7 and 2 show "Pointer(7, 2) -> " and the value in slot 2
                // of page 7.
                const auto element = Slot(page, static_cast<std::int64_t>(record.m_index) + 1);
                const auto target = element ? Slot(*value, *element) : std::nullopt;
                if (!target)
                    return kUnknown;
                const std::string shown = record.m_type == 18 ? Int(*target) : Float(*target);
                return common::FormatString("Pointer(%d, %d) -> %s", *value, *element, shown.c_str());
            }
            case 20:
                // String and struct references need just the one slot, since the page number alone
                // names the target.
                return common::FormatString("Pointer(%d) -> ", *value) + QuotedPageText(*value);
            case 21:
                return common::FormatString("Pointer(%d) -> ", *value) + StructText(*value);
            case 47:
                return Bool(*value);
            case 63:
                return member ? kUnknown : DelegateText(*value);
            default:
                return kUnknown;
        }
    }

    static std::string ConstantValue(const CVarSourceRecord& record) {
        switch (record.m_type) {
            case 10:
                return Int(record.m_intValue);
            case 11:
                // The record keeps a real float here, so the bit copy done by Float is not needed.
                return common::FormatString("%f", static_cast<double>(record.m_floatValue));
            case 12:
                return Quoted(record.m_stringValue);
            default:
                return kUnknown;
        }
    }

    // When null, locals and members show "?", as do struct and array globals.
    IVMDebugPage3* m_page;
    // Supplies member names and types; when null, a struct shows as empty braces.
    IVMDebugJabFile* m_jab;
    // Used only to reach the global table.
    IVM* m_vm;
};

// Null marks a kind that has no tip, which GetTipText tests before building anything.
const char* Prefix(std::int32_t kind) {
    switch (kind) {
        case CVarSourceRecord::kGlobal:
            return "ｸﾞﾛｰﾊﾞﾙ ";
        case CVarSourceRecord::kLocal:
            return "ﾛｰｶﾙ ";
        case CVarSourceRecord::kConstant:
            return "const ";
        case CVarSourceRecord::kMember:
            return "ﾒﾝﾊﾞ ";
        default:
            return nullptr;
    }
}

}  // namespace

std::string GetTipText(const CVarSourceRecord& record, const CDebugVM& vm) {
    const char* prefix = Prefix(record.m_kind);
    if (!prefix)
        return kUnknown;
    // An int constant N of 5 reads "const int N = 5".
    return common::SJ(prefix) + TypeName(record) + " " + record.m_name + " = " + CTipReader(vm).Value(record);
}

}  // namespace dpanalysis
