#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script_vm/script/function.h"
#include "script_vm/script/jab_records.h"
#include "script_vm/heap/page_block.h"

namespace kolm3vm {

class CPageManager;
struct CPageViews;

enum PageKind : std::int32_t {
    PAGE_GLOBAL = 0,
    PAGE_LOCAL = 1,
    PAGE_STRING = 2,
    PAGE_ARRAY = 3,
    PAGE_STRUCT = 4,
    PAGE_DELEGATE = 5,
};

// Where a struct page stands with its destructor: it runs once per object,
// and while it runs the page is held alive.
enum class DestructorState : std::uint8_t { NotRun, Running, Done };

// One page of the script heap: a byte block of 32-bit slots (or a text, or
// delegate entries) with its kind, reference count and typing.
class CPage {
public:
    CPage(CPageManager* manager, std::int32_t kind);
    virtual ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Prepares a pooled page for reuse as a page of the kind; false when a
    // string page cannot hold its empty text.
    bool Reset(std::int32_t kind);
    // The part of Reset that cannot fail: every field as a new page of the
    // kind has it, the block emptied (a string page still needs its NUL).
    void ResetFields(std::int32_t kind, std::int32_t serial) {
        ResetFieldsButTypes(kind, serial);
        m_slotTypes.clear();
        m_onlyPlainSlots = true;
    }
    // The same with the slot types left to the caller, who sets them next.
    void ResetFieldsButTypes(std::int32_t kind, std::int32_t serial) {
        m_block.Resize(0);
        ResetHeader(kind, serial);
    }
    // Every field but the block and the slot types as a new page of the kind has it.
    void ResetHeader(std::int32_t kind, std::int32_t serial) {
        m_preparedFor = nullptr;
        m_kind = kind;
        m_refCount = 1;
        m_serial = serial;
        m_owner = -1;
        m_subDimensions = -1;
        m_arrayType = -1;
        m_structType = -1;
        m_rank = -1;
        m_allocated = false;
        m_thisPage = -1;
        m_destructorState = DestructorState::NotRun;
    }

    std::uint8_t* GetBuffer() { return m_block.GetSize() ? m_block.GetData() : nullptr; }
    const std::uint8_t* GetBuffer() const { return m_block.GetSize() ? m_block.GetData() : nullptr; }
    std::uint32_t GetSize() const { return m_block.GetSize(); }
    std::uint32_t GetCapacity() const { return m_block.GetCapacity(); }
    std::uint32_t GetSlotCount() const { return m_block.GetSize() / 4; }
    // Size 0 first, then the new size; false (size 0) when the block cannot grow.
    bool SetSize(std::uint32_t bytes) {
        m_block.Resize(0);
        return m_block.Resize(bytes);
    }
    // The new size with the contents kept.
    bool Resize(std::uint32_t bytes);
    void ClearBytes();

    // Slot access; false or null for a slot at or past the slot count (negative
    // slots included).
    bool SetInt(std::int32_t slot, std::int32_t value);
    bool GetInt(std::int32_t slot, std::int32_t& value) const;
    std::int32_t* GetSlotAddress(std::int32_t slot);
    bool HasSlot(std::int32_t slot) const { return static_cast<std::uint32_t>(slot) < GetSlotCount(); }
    // Unchecked slot access for callers that tested HasSlot.
    std::int32_t* Slots() { return reinterpret_cast<std::int32_t*>(m_block.GetData()); }
    const std::int32_t* Slots() const { return reinterpret_cast<const std::int32_t*>(m_block.GetData()); }

    // Plain slots 0, page and reference slots -1; false for an invalid code.
    bool PresetSlots(const std::vector<CVariable>& records);
    // Global and struct pages: the slots, typed by the records, with their
    // string, struct, array and delegate pages made.
    bool InitMembers(const std::vector<CVariable>& records, std::int32_t owner, bool callConstructors);
    // Local pages: count slots typed by the records.
    bool InitLocals(std::int32_t owner, std::int32_t count, const std::vector<CVariable>& records);
    // The locals of a function whose variables are all plain values (every
    // slot 0): what InitLocals gives for it, without looking at each record.
    bool InitPlainLocals(const CFunction& function) {
        const std::int32_t count = function.m_localCount;
        if (!function.m_plainLocals || count < 0 || count > 0x3FFFFFFF ||
            static_cast<std::size_t>(count) > function.m_variables.size() ||
            !SetSize(static_cast<std::uint32_t>(4 * count))) {
            return false;
        }
        FillPlainLocals(function);
        return true;
    }
    // InitPlainLocals once the block has the size of the locals (the function
    // has plain locals).
    void FillPlainLocals(const CFunction& function) {
        ForgetPreparation();
        FillPlainLocalsAt(function, Slots());
    }
    // A pooled page as ResetFieldsButTypes, a block of bytes (4 a local, below
    // the capacity: the caller has checked) and FillPlainLocals leave it,
    // without emptying the block first; the slots, for the arguments.
    //
    // A page that this made for the function last, and whose fields nothing
    // has changed since (see ForgetPreparation), has every field but the
    // kind, count and serial as they would be made again: a function's page
    // given back by its return and taken by its next call, as a rule (the
    // pool and the free numbers are last in, first out). Only those three
    // fields, the size and the slots are set then. Slots below given are
    // left to the caller, who sets them next (the arguments).
    std::int32_t* RecycleAsPlainLocals(const CFunction& function, std::int32_t serial, std::uint32_t bytes,
                                       std::int32_t given = 0) {
        auto* slots = reinterpret_cast<std::int32_t*>(m_block.SetSizeWithinCapacity(bytes));
        if (m_preparedFor == &function) {
            m_kind = PAGE_LOCAL;
            m_refCount = 1;
            m_serial = serial;
            const std::int32_t n = function.m_localCount;
            for (std::int32_t i = given; i < n; ++i) {
                // A few locals as a rule: stores, not a call of memset.
                __asm__("" : "+r"(i));
                slots[i] = 0;
            }
            return slots;
        }
        ResetHeader(PAGE_LOCAL, serial);
        FillPlainLocalsAt(function, slots);
        m_preparedFor = &function;
        return slots;
    }
    // Drops what RecycleAsPlainLocals remembers of the page. Anything that
    // changes the owner, the array fields (dimensions, types, rank,
    // allocated), this page, the destructor state, the slot types or their
    // only-plain note calls it, unless it goes through ResetHeader (every
    // page taken from the pool does) or the Init functions and NoteSlotTypes,
    // which call it.
    void ForgetPreparation() { m_preparedFor = nullptr; }
    // To be called after m_slotTypes changed outside the Init functions.
    void NoteSlotTypes();
    // Whether every slot is a plain value: no slot names a page to release.
    bool HasOnlyPlainSlots() const { return m_onlyPlainSlots; }
    // Binds call arguments given last argument first.
    bool SetArguments(const std::int32_t* values, std::int32_t count);
    // The same with the arguments in operand-stack order (first argument first).
    bool SetArgumentCells(const std::int32_t* cells, std::int32_t count);
    // The owner table's entry for the page, or null.
    const COwnerEntry* GetOwnerRecord() const;
    std::int32_t GetSlotType(std::int32_t slot) const;

    // String pages: the text up to the first NUL ("" without data).
    const char* GetText() const {
        const std::uint8_t* data = GetBuffer();
        return data ? reinterpret_cast<const char*>(data) : "";
    }
    std::size_t GetTextLength() const { return m_block.GetTextLength(); }
    // Stores the text and a NUL; the block is set to exactly that size only
    // when it is smaller.
    bool SetString(const char* text, std::size_t length);
    bool SetString(const char* text) { return SetString(text, std::strlen(text)); }
    // SetString(""): the NUL alone.
    bool SetEmptyText() {
        if (m_block.GetSize() == 0 && !m_block.Resize(1))
            return false;
        m_block.GetData()[0] = 0;
        m_block.SetTextLength(0);
        return true;
    }
    // SetString; a text known to hold no NUL is not searched for one.
    bool AssignText(const char* text, std::size_t length, bool mayHoldNul);
    bool CopyString(const CPage& source);
    // Appends the source's text; the size becomes exactly the new length + 1.
    bool AppendString(const CPage& source);
    // The same with a text of that many bytes and no NUL, from outside the page.
    bool AppendText(const char* text, std::size_t length);
    bool EqualsText(const char* text) const;
    bool DiffersFrom(const CPage& other) const;
    // Positions below count Shift-JIS characters, not bytes.
    std::int32_t GetLength() const;
    // Characters start to start + length; see the clipping rules in the source.
    std::string GetPart(std::int32_t start, std::int32_t length) const;
    // Removes one character; a missing index changes nothing.
    void EraseChar(std::int32_t index);
    // The character's code (a two-byte character read little-endian); an index
    // of 0 or less gives the first character, one past the end 0.
    std::int32_t GetChar(std::int32_t index) const;
    // Replaces one character by a code (above 255: two bytes); true unless the
    // block cannot grow.
    bool SetChar(std::int32_t index, std::int32_t code);

    // Array pages.
    std::int32_t GetElementType() const;
    std::int32_t GetCount() const { return m_allocated ? static_cast<std::int32_t>(GetSlotCount()) : 0; }
    // Gives this level and the ones below their elements; sizes (rank entries)
    // innermost first. Any rank.
    bool Alloc(std::int32_t rank, const std::int32_t* sizes, bool callConstructors);
    // A one-dimensional array of one element.
    bool AllocOne();
    // sizes[level] for each level from this one down (innermost first).
    bool GetDims(std::vector<std::int32_t>& sizes) const;
    // Size of a dimension, level 1 the outermost; 0 when not allocated.
    bool GetDimSize(std::int32_t level, std::int32_t& size) const;
    bool Free();
    bool ReleaseElements();
    // String and struct arrays: releases one element page, the slot becomes -1.
    bool ReleaseElementAt(std::int32_t index);
    // New element count of a one-dimensional array.
    bool Realloc(std::int32_t count);
    bool Grow(std::int32_t count);
    bool Shrink(std::int32_t count);
    // Deep copy into an array of the same shape.
    bool CopyContents(const CPage& source);

    // Delegate pages: the entries become a copy of the source's.
    bool CopyDelegateEntries(const CPage& source);

    // The interface views of this page object (page_views.h), made on first request.
    CPageViews& GetViews();

    CPageManager* m_manager;
    std::int32_t m_kind;
    std::int32_t m_refCount = 1;
    std::int32_t m_serial = 0;
    std::int32_t m_owner = -1;
    std::vector<std::int32_t> m_slotTypes;
    std::int32_t m_subDimensions = -1;
    std::int32_t m_arrayType = -1;
    std::int32_t m_structType = -1;
    std::int32_t m_rank = -1;
    bool m_allocated = false;
    std::int32_t m_thisPage = -1;
    DestructorState m_destructorState = DestructorState::NotRun;

private:
    // m_slotTypes.resize, kept out of the call path.
    [[gnu::noinline]] void ResizeSlotTypes(std::size_t n) { m_slotTypes.resize(n); }
    // The owner, slot types and zeroed slots of the function's plain locals.
    void FillPlainLocalsAt(const CFunction& function, std::int32_t* slots) {
        m_owner = function.m_number;
        const auto n = static_cast<std::size_t>(function.m_localCount);
        if (m_slotTypes.size() != n) [[unlikely]]
            ResizeSlotTypes(n);
        const CVariable* variables = function.m_variables.data();
        std::int32_t* slotTypes = m_slotTypes.data();
        for (std::size_t i = 0; i < n; ++i) {
            // A few locals as a rule: stores, not a call of memset.
            __asm__("" : "+r"(i));
            slotTypes[i] = variables[i].m_type;
            slots[i] = 0;
        }
        m_onlyPlainSlots = true;
    }
    // Set by the Init functions and NoteSlotTypes from m_slotTypes.
    bool m_onlyPlainSlots = true;
    // The function whose plain locals RecycleAsPlainLocals made the page's
    // fields for last, or null when anything may have changed them since.
    const CFunction* m_preparedFor = nullptr;
    // Whether count arguments fit the slots and their types.
    bool FitsArguments(std::int32_t count) const;
    // Binds argument slot by slot from the last parameter to the first.
    template <typename ValueOf>
    bool BindArguments(std::int32_t count, ValueOf valueOf);
    // Fills slot i of an array level with a new element by the array type.
    bool MakeElement(std::uint32_t index, bool callConstructors);

    CPageBlock m_block;
    std::unique_ptr<CPageViews> m_views;
};

}  // namespace kolm3vm
