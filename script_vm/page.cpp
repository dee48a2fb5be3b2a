/*
 * Implements a page of the script machine's heap: one byte block, read as 32-bit slots or as
 * NUL-terminated text, plus the type data that tells how its slots are used. Compound values are
 * trees of pages linked by number, so building, copying and releasing them recurse through the
 * manager. InitMembers or InitLocals sizes and types a page first, and arguments are bound
 * afterwards because binding reads the slot types. An array page goes through Alloc and later
 * Free, with m_allocated telling the two states apart. A step of several parts that fails returns
 * false and leaves its earlier parts in place.
 */
#include "script_vm/page.h"

#include <string>

#include "script_vm/jab_file.h"
#include "script_vm/page_manager.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

CPage::CPage(CPageManager* manager, std::int32_t kind) : m_manager(manager), m_kind(kind) {
    m_serial = manager ? manager->NextSerial() : 0;
    // A string page holds at least its NUL byte, so a size of 0 afterwards means that this byte
    // could not be had; CPageCache::Take tests for that.
    if (kind == PAGE_STRING && m_block.Resize(1))
        m_block.GetData()[0] = 0;
}

// Brings a pooled page object back to the state of a new one, with count 1 and the manager's next
// serial. The block and the slot types go too, so nothing of the former use shows through.
bool CPage::Reset(std::int32_t kind) {
    m_block.Resize(0);
    m_kind = kind;
    m_refCount = 1;
    m_serial = m_manager ? m_manager->NextSerial() : 0;
    m_owner = -1;
    m_slotTypes.clear();
    m_subDimensions = -1;
    m_arrayType = -1;
    m_structType = -1;
    m_rank = -1;
    m_allocated = false;
    m_thisPage = -1;
    m_destructorState = DestructorState::NotRun;
    // The block is empty at this point, so even the empty text needs a byte and can fail.
    if (kind == PAGE_STRING)
        return SetString("", 0);
    return true;
}

// Goes through size 0 first, so callers must not count on the old contents; SetString copies its
// text aside for this reason.
bool CPage::SetSize(std::uint32_t bytes) {
    m_block.Resize(0);
    return m_block.Resize(bytes);
}

bool CPage::Resize(std::uint32_t bytes) {
    return m_block.Resize(bytes);
}

void CPage::ClearBytes() {
    if (m_block.GetSize())
        std::memset(m_block.GetData(), 0, m_block.GetSize());
}

bool CPage::SetInt(std::int32_t slot, std::int32_t value) {
    if (!HasSlot(slot))
        return false;
    // Slot 3 covers bytes 12 to 15.
    std::memcpy(m_block.GetData() + 4 * static_cast<std::uint32_t>(slot), &value, 4);
    return true;
}

// On failure value is left as it was, which is why callers preset it to -1.
bool CPage::GetInt(std::int32_t slot, std::int32_t& value) const {
    if (!HasSlot(slot))
        return false;
    std::memcpy(&value, m_block.GetData() + 4 * static_cast<std::uint32_t>(slot), 4);
    return true;
}

// The pointer leads into the block itself, so it holds only until the block is next resized.
std::int32_t* CPage::GetSlotAddress(std::int32_t slot) {
    if (!HasSlot(slot))
        return nullptr;
    return Slots() + slot;
}

// The bound is the type list, not the block: a slot that exists but was never typed gives -1.
std::int32_t CPage::GetSlotType(std::int32_t slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slotTypes.size())
        return -1;
    return m_slotTypes[static_cast<std::size_t>(slot)];
}

// Gives every slot a defined start before any member page is made: 0 for plain values, -1 (no
// page) for references and page slots. If InitMembers stops halfway, the slots it did not reach
// hold no stray page numbers.
bool CPage::PresetSlots(const std::vector<CVariable>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SlotClass slotClass = GetSlotClass(records[i].m_type);
        if (slotClass == SlotClass::Invalid)
            return false;
        if (!SetInt(static_cast<std::int32_t>(i), slotClass == SlotClass::Plain ? 0 : -1))
            return false;
    }
    return true;
}

// Builds the slots of a page from its member records, in record order. Strings, structs, arrays
// and delegates each get a page of their own, whose number goes into the slot; nested structs are
// built with the same callConstructors choice.
bool CPage::InitMembers(const std::vector<CVariable>& records, std::int32_t owner, bool callConstructors) {
    m_owner = owner;
    const std::size_t count = records.size();
    // Four bytes per slot must fit in 32 bits: 0x3FFFFFFF slots need 0xFFFFFFFC bytes, and one
    // more would wrap to 0.
    if (count > 0x3FFFFFFF)
        return false;
    m_slotTypes.assign(count, 0);
    if (!SetSize(static_cast<std::uint32_t>(4 * count)))
        return false;
    if (!PresetSlots(records))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const CVariable& record = records[i];
        const auto slot = static_cast<std::int32_t>(i);
        m_slotTypes[i] = record.m_type;
        std::int32_t number = -1;
        if (record.m_type == TYPE_STRING) {
            number = m_manager->NewStringPage();
        } else if (record.m_type == TYPE_STRUCT) {
            if (!m_manager->CreateStructPage(record.m_structNumber, callConstructors, number))
                return false;
        } else if (IsArrayType(record.m_type)) {
            number = m_manager->NewArrayPage(record.m_type, record.m_structNumber);
        } else if (record.m_type == TYPE_DELEGATE) {
            number = m_manager->NewDelegatePage();
        } else {
            // Plain and reference members keep what PresetSlots wrote.
            continue;
        }
        if (number < 0 || !SetInt(slot, number))
            return false;
    }
    return true;
}

// Like InitMembers, but for the first count records only and without a preset pass: each slot gets
// its value as the loop reaches it. References start at -1, so that they name no page until
// something is bound or assigned.
bool CPage::InitLocals(std::int32_t owner, std::int32_t count, const std::vector<CVariable>& records) {
    m_owner = owner;
    if (count < 0 || count > 0x3FFFFFFF || static_cast<std::size_t>(count) > records.size())
        return false;
    m_slotTypes.assign(static_cast<std::size_t>(count), 0);
    if (!SetSize(static_cast<std::uint32_t>(4 * count)))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const CVariable& record = records[static_cast<std::size_t>(i)];
        m_slotTypes[static_cast<std::size_t>(i)] = record.m_type;
        std::int32_t value = 0;
        switch (GetSlotClass(record.m_type)) {
            case SlotClass::Invalid:
                return false;
            case SlotClass::Plain:
                value = 0;
                break;
            case SlotClass::Reference:
                value = -1;
                break;
            case SlotClass::Page:
                if (record.m_type == TYPE_STRING) {
                    value = m_manager->NewStringPage();
                } else if (record.m_type == TYPE_DELEGATE) {
                    value = m_manager->NewDelegatePage();
                } else if (IsArrayType(record.m_type)) {
                    value = m_manager->NewArrayPage(record.m_type, record.m_structNumber);
                } else {
                    value = -1;  // struct locals are made by their own instruction
                    break;
                }
                if (value < 0)
                    return false;
                break;
        }
        SetInt(i, value);
    }
    return true;
}

// Fills the first count slots with argument values, where valueOf maps a slot to its value. It
// needs the slots and types that InitLocals has set up. If it fails midway, the higher slots are
// already bound.
template <typename ValueOf>
bool CPage::BindArguments(std::int32_t count, ValueOf valueOf) {
    if (count < 0 || static_cast<std::uint32_t>(count) > GetSlotCount() ||
        static_cast<std::size_t>(count) > m_slotTypes.size()) {
        return false;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        // Runs from the last argument to the first: a count of 3 binds slots 2, 1, 0.
        const std::int32_t slot = count - 1 - k;
        const std::int32_t type = m_slotTypes[static_cast<std::size_t>(slot)];
        const std::int32_t value = valueOf(slot);
        switch (GetSlotClass(type)) {
            case SlotClass::Invalid:
                return false;
            case SlotClass::Page:
                // The slot still owns the empty page that InitLocals made for it, and storing the
                // argument's number would lose it, so it is deleted first. Struct slots are left
                // out because InitLocals gives them no page. The argument's own page is taken over
                // without raising its count.
                if (type != TYPE_STRUCT) {
                    std::int32_t previous = -1;
                    GetInt(slot, previous);
                    if (previous != -1 && !m_manager->DeletePage(previous))
                        return false;
                }
                break;
            case SlotClass::Reference:
                // A reference shares its page with other holders, so it adds a count of its own. A
                // number that has no page is stored without one.
                if (m_manager->GetPage(value))
                    m_manager->AddRef(value);
                break;
            case SlotClass::Plain:
                break;
        }
        SetInt(slot, value);
    }
    return true;
}

// The values arrive last argument first: with three of them, slot 2 takes values[0] and slot 0
// takes values[2].
bool CPage::SetArguments(const std::int32_t* values, std::int32_t count) {
    return BindArguments(count, [&](std::int32_t slot) { return values[count - 1 - slot]; });
}

// Here the cells lie in slot order, so slot 0 takes cells[0]; the binding itself still runs from
// the last slot down.
bool CPage::SetArgumentCells(const std::int32_t* cells, std::int32_t count) {
    return BindArguments(count, [&](std::int32_t slot) { return cells[slot]; });
}

const COwnerEntry* CPage::GetOwnerRecord() const {
    const CJabFile* script = m_manager ? m_manager->GetScript() : nullptr;
    return script ? script->GetOwnerEntry(m_owner) : nullptr;
}

const char* CPage::GetText() const {
    const std::uint8_t* data = GetBuffer();
    return data ? reinterpret_cast<const char*>(data) : "";
}

// The block can be longer than its text, because SetString does not shrink it: after "ab" is
// stored in an 8-byte block the length is 2. Without a NUL the whole block counts, and the search
// does not run past its end.
std::size_t CPage::GetTextLength() const {
    const std::uint8_t* data = GetBuffer();
    if (!data)
        return 0;
    const void* nul = std::memchr(data, 0, m_block.GetSize());
    return nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : m_block.GetSize();
}

// Writes length bytes and a NUL, growing the block only when it is too small. The limit keeps
// length + 1 within 32 bits; 0xFFFFFFFF would wrap to 0.
bool CPage::SetString(const char* text, std::size_t length) {
    if (length >= 0xFFFFFFFFu)
        return false;
    const auto needed = static_cast<std::uint32_t>(length + 1);
    if (m_block.GetSize() < needed) {
        // The text may be this page's own; keep it while the block moves.
        std::string copy(text, length);
        if (!SetSize(needed))
            return false;
        std::memcpy(m_block.GetData(), copy.data(), length);
    } else {
        // The text may lie inside this very block, so the ranges can overlap, which memcpy does
        // not allow.
        std::memmove(m_block.GetData(), text, length);
    }
    m_block.GetData()[length] = 0;
    return true;
}

// Copies up to the first NUL of the source; bytes behind it in the source block are not carried
// over.
bool CPage::CopyString(const CPage& source) {
    if (&source == this)
        return true;
    return SetString(source.GetText(), source.GetTextLength());
}

// While dimensions remain below, an element is itself an array of the same type; only the
// innermost level yields the single element's type.
std::int32_t CPage::GetElementType() const {
    if (m_subDimensions != 0)
        return m_arrayType;
    return GetArrayElementType(m_arrayType);
}

// Fills one slot of an innermost level. String and struct elements get a page of their own, other
// types start at 0.
bool CPage::MakeElement(std::uint32_t index, bool callConstructors) {
    std::int32_t value = 0;
    switch (m_arrayType) {
        case TYPE_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRING:
            value = m_manager->NewStringPage();
            if (value < 0)
                return false;
            break;
        case TYPE_ARRAY_STRUCT:
        case TYPE_REF_ARRAY_STRUCT:
            if (!m_manager->CreateStructPage(m_structType, callConstructors, value))
                return false;
            break;
        default:
            break;
    }
    return SetInt(static_cast<std::int32_t>(index), value);
}

// Builds an array of the given rank, one page per level and recursing downwards. The page must not
// be allocated already; Free makes it ready again.
bool CPage::Alloc(std::int32_t rank, const std::int32_t* sizes, bool callConstructors) {
    if (m_allocated)
        return false;
    // The sizes run from innermost to outermost. With rank 2 and sizes {3, 2} this page gets 2
    // slots, each naming a page of 3 elements.
    const std::int32_t n = rank > 0 ? sizes[rank - 1] : 0;
    // A size of 0 or less gives an empty array. m_allocated stays false, so a later Alloc is still
    // accepted.
    if (rank <= 0 || n <= 0) {
        m_subDimensions = rank - 1;
        SetSize(0);
        return true;
    }
    if (n > 0x3FFFFFFF || !SetSize(4 * static_cast<std::uint32_t>(n)))
        return false;
    m_subDimensions = rank - 1;
    m_rank = rank;
    const auto count = static_cast<std::uint32_t>(n);
    if (rank == 1) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!MakeElement(i, callConstructors))
                return false;
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::int32_t number = m_manager->NewArrayPage(m_arrayType, m_structType);
            // The number is stored before the lower level is allocated, so the new page can
            // already be reached from this one while it fills.
            if (number < 0 || !SetInt(static_cast<std::int32_t>(i), number))
                return false;
            if (!m_manager->GetPage(number)->Alloc(rank - 1, sizes, callConstructors))
                return false;
        }
    }
    // Set last, so that it stands only for an array whose elements all exist.
    m_allocated = true;
    return true;
}

// Reads the sizes back in the order that Alloc takes them, innermost first, by following element 0
// down each level. Sibling arrays are taken to have equal sizes, as Alloc makes them.
bool CPage::GetDims(std::vector<std::int32_t>& sizes) const {
    const CPage* level = this;
    if (level->m_subDimensions < 0)
        return false;
    sizes.assign(static_cast<std::size_t>(level->m_subDimensions) + 1, 0);
    while (true) {
        const std::int32_t depth = level->m_subDimensions;
        if (depth < 0 || static_cast<std::size_t>(depth) >= sizes.size())
            return false;
        sizes[static_cast<std::size_t>(depth)] = level->GetCount();
        if (depth == 0)
            return true;
        std::int32_t first = -1;
        // An empty level with dimensions below it has no element to follow, so its inner sizes
        // cannot be told.
        if (!level->GetInt(0, first))
            return false;
        const CPage* next = m_manager->GetPage(first);
        // Each level lies one below the last, so the walk ends.
        if (!next || next->m_subDimensions != depth - 1)
            return false;
        level = next;
    }
}

// Deletes the pages named by the slots, last to first, skipping -1. The caller must know that the
// slots are page numbers.
bool CPage::ReleaseElements() {
    for (std::int32_t i = static_cast<std::int32_t>(GetSlotCount()) - 1; i >= 0; --i) {
        std::int32_t number = -1;
        if (!GetInt(i, number))
            return false;
        if (number == -1)
            continue;
        if (!m_manager->DeletePage(number))
            return false;
    }
    return true;
}

bool CPage::Free() {
    if (!m_allocated)
        return true;
    // Slots of plain elements are values: taking the 7 in an int array for a page number would
    // delete an unrelated page.
    if (m_subDimensions != 0 || m_arrayType == TYPE_ARRAY_STRING || m_arrayType == TYPE_ARRAY_STRUCT) {
        if (!ReleaseElements())
            return false;
    }
    // Array and struct type stay set, so the page can be allocated again.
    SetSize(0);
    m_allocated = false;
    return true;
}

// Copies element by element into an array that already has the same shape. Both sides keep their
// own string, struct and sub-array pages; only what those hold is copied, so no page becomes
// shared.
bool CPage::CopyContents(const CPage& source) {
    if (m_subDimensions != source.m_subDimensions || GetCount() != source.GetCount())
        return false;
    const std::int32_t count = source.GetCount();
    if (source.m_subDimensions == 0) {
        switch (source.m_arrayType) {
            case TYPE_ARRAY_STRING:
            case TYPE_REF_ARRAY_STRING:
                for (std::int32_t i = 0; i < count; ++i) {
                    std::int32_t to = -1, from = -1;
                    GetInt(i, to);
                    source.GetInt(i, from);
                    CPage* target = m_manager->GetPage(to);
                    const CPage* origin = m_manager->GetPage(from);
                    if (!target || !origin || !target->CopyString(*origin))
                        return false;
                }
                return true;
            case TYPE_ARRAY_STRUCT:
            case TYPE_REF_ARRAY_STRUCT:
                for (std::int32_t i = 0; i < count; ++i) {
                    std::int32_t to = -1, from = -1;
                    GetInt(i, to);
                    source.GetInt(i, from);
                    if (!m_manager->AssignStruct(to, from))
                        return false;
                }
                return true;
            default:
                if (GetCount() < count)
                    return false;
                if (m_arrayType != TYPE_ARRAY_INT && m_arrayType != TYPE_ARRAY_FLOAT &&
                    m_arrayType != TYPE_ARRAY_FUNCTYPE && m_arrayType != TYPE_ARRAY_BOOL &&
                    m_arrayType != TYPE_ARRAY_DELEGATE) {
                    return false;
                }
                // An empty array may have no buffer, and memcpy must not be given a null pointer
                // even for 0 bytes.
                if (count > 0)
                    std::memcpy(m_block.GetData(), source.m_block.GetData(),
                                4 * static_cast<std::size_t>(count));
                return true;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t to = -1, from = -1;
        GetInt(i, to);
        source.GetInt(i, from);
        CPage* target = m_manager->GetPage(to);
        const CPage* origin = m_manager->GetPage(from);
        // Requiring each source level to lie exactly one below the last bounds the recursion, even
        // if page numbers were to form a loop.
        if (!target || !origin || origin->m_subDimensions != source.m_subDimensions - 1 ||
            !target->CopyContents(*origin)) {
            return false;
        }
    }
    return true;
}

bool CPage::CopyDelegateEntries(const CPage& source) {
    // Needed because SetSize would drop the entries before they could be copied.
    if (&source == this)
        return true;
    const std::uint32_t size = source.GetSize();
    if (!SetSize(size))
        return false;
    if (size > 0)
        std::memcpy(m_block.GetData(), source.m_block.GetData(), size);
    return true;
}

}  // namespace kolm3vm
