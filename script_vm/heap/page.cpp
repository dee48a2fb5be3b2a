/*
 * Builds and fills pages of the script heap: it lays out slots from variable records, reads and
 * writes them with range checks, and puts call arguments into local slots. A slot holds either a
 * plain value or the number of another page, and m_slotTypes tells which, so filling a page can
 * mean asking m_manager to make more pages. For a call, InitLocals types the slots and makes their
 * pages first; SetArguments or SetArgumentCells then overwrites the leading slots.
 * m_onlyPlainSlots, kept in step with the types, lets both skip the per-type work.
 */
#include "script_vm/heap/page.h"

#include <string>

#include "script_vm/script/jab_file.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/heap/page_views.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

CPage::CPage(CPageManager* manager, std::int32_t kind) : m_manager(manager), m_kind(kind) {
    m_serial = manager ? manager->NextSerial() : 0;
    if (kind == PAGE_STRING && m_block.Resize(1)) {
        m_block.GetData()[0] = 0;
        // Must follow the write: the non-const GetData marks the text length unknown, so the other
        // order would lose it.
        m_block.SetTextLength(0);
    }
}

// Defined here because m_views can only be destroyed where CPageViews is a complete type.
CPage::~CPage() = default;

// The views outlive a Reset, which leaves m_views alone, so a reused page hands out the same
// object.
CPageViews& CPage::GetViews() {
    if (!m_views)
        m_views = std::make_unique<CPageViews>();
    return *m_views;
}

bool CPage::Reset(std::int32_t kind) {
    ResetFields(kind, m_manager ? m_manager->NextSerial() : 0);
    if (kind == PAGE_STRING)
        return SetString("", 0);
    return true;
}

bool CPage::Resize(std::uint32_t bytes) {
    return m_block.Resize(bytes);
}

void CPage::ClearBytes() {
    // An empty block may have no storage at all, and memset must not be given a null pointer.
    if (m_block.GetSize())
        std::memset(m_block.GetData(), 0, m_block.GetSize());
}

bool CPage::SetInt(std::int32_t slot, std::int32_t value) {
    if (!HasSlot(slot))
        return false;
    std::memcpy(m_block.GetData() + 4 * static_cast<std::uint32_t>(slot), &value, 4);
    return true;
}

bool CPage::GetInt(std::int32_t slot, std::int32_t& value) const {
    if (!HasSlot(slot))
        return false;
    std::memcpy(&value, m_block.GetData() + 4 * static_cast<std::uint32_t>(slot), 4);
    return true;
}

// The pointer goes stale once the block grows, since growing may move the storage.
std::int32_t* CPage::GetSlotAddress(std::int32_t slot) {
    if (!HasSlot(slot))
        return nullptr;
    return Slots() + slot;
}

std::int32_t CPage::GetSlotType(std::int32_t slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slotTypes.size())
        return -1;
    return m_slotTypes[static_cast<std::size_t>(slot)];
}

// Needs the block sized for all records beforehand, otherwise SetInt fails on the first slot that
// is missing.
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

bool CPage::InitMembers(const std::vector<CVariable>& records, std::int32_t owner, bool callConstructors) {
    ForgetPreparation();
    m_owner = owner;
    const std::size_t count = records.size();
    // The largest count accepted gives 4 * 0x3FFFFFFF = 0xFFFFFFFC bytes, which still fits the
    // 32-bit size.
    if (count > 0x3FFFFFFF)
        return false;
    m_slotTypes.assign(count, 0);
    m_onlyPlainSlots = true;
    if (!SetSize(static_cast<std::uint32_t>(4 * count)))
        return false;
    // SetSize leaves old or uninitialised bytes in the block. Presetting every slot before any
    // page is made means that a failure halfway leaves -1, not a stray page number, in the slots
    // not reached.
    if (!PresetSlots(records))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const CVariable& record = records[i];
        const auto slot = static_cast<std::int32_t>(i);
        m_slotTypes[i] = record.m_type;
        if (GetSlotClass(record.m_type) != SlotClass::Plain)
            m_onlyPlainSlots = false;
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
            // Slots of other types keep their preset 0 or -1.
            continue;
        }
        if (number < 0 || !SetInt(slot, number))
            return false;
    }
    return true;
}

// Only the first count records are used; there may be more. Each slot gets its value in the same
// pass as its type, without a preset, so after false the page is only partly filled.
bool CPage::InitLocals(std::int32_t owner, std::int32_t count, const std::vector<CVariable>& records) {
    ForgetPreparation();
    m_owner = owner;
    if (count < 0 || count > 0x3FFFFFFF || static_cast<std::size_t>(count) > records.size())
        return false;
    m_slotTypes.assign(static_cast<std::size_t>(count), 0);
    m_onlyPlainSlots = true;
    if (!SetSize(static_cast<std::uint32_t>(4 * count)))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const CVariable& record = records[static_cast<std::size_t>(i)];
        m_slotTypes[static_cast<std::size_t>(i)] = record.m_type;
        std::int32_t value = 0;
        const SlotClass slotClass = GetSlotClass(record.m_type);
        if (slotClass != SlotClass::Plain)
            m_onlyPlainSlots = false;
        switch (slotClass) {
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
                    // Leaves the switch, not just the if chain, so this -1 is stored and not taken
                    // for a failed page creation.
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

void CPage::NoteSlotTypes() {
    ForgetPreparation();
    m_onlyPlainSlots = true;
    for (const std::int32_t type : m_slotTypes) {
        if (GetSlotClass(type) != SlotClass::Plain)
            m_onlyPlainSlots = false;
    }
}

bool CPage::FitsArguments(std::int32_t count) const {
    return count >= 0 && static_cast<std::uint32_t>(count) <= GetSlotCount() &&
           static_cast<std::size_t>(count) <= m_slotTypes.size();
}

// valueOf maps a slot to its argument. A string, array or delegate slot gives up the page
// InitLocals made for it and takes over the argument's page without a new reference, while a
// reference slot adds one. After false, the slots above the failing one are already bound.
template <typename ValueOf>
bool CPage::BindArguments(std::int32_t count, ValueOf valueOf) {
    if (!FitsArguments(count))
        return false;
    for (std::int32_t k = 0; k < count; ++k) {
        // With count 3 the slots are bound in the order 2, 1, 0.
        const std::int32_t slot = count - 1 - k;
        const std::int32_t type = m_slotTypes[static_cast<std::size_t>(slot)];
        const std::int32_t value = valueOf(slot);
        switch (GetSlotClass(type)) {
            case SlotClass::Invalid:
                return false;
            case SlotClass::Page:
                // A struct slot has no page of its own to delete: InitLocals left -1 there.
                if (type != TYPE_STRUCT) {
                    std::int32_t previous = -1;
                    GetInt(slot, previous);
                    if (previous != -1 && !m_manager->DeletePage(previous))
                        return false;
                }
                break;
            case SlotClass::Reference:
                // A reference that names no existing page is stored as it is, uncounted.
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

bool CPage::SetArguments(const std::int32_t* values, std::int32_t count) {
    // When the arguments don't fit, control falls through to BindArguments, which repeats the test
    // and returns false.
    if (m_onlyPlainSlots && FitsArguments(count)) {
        std::int32_t* slots = Slots();
        for (std::int32_t slot = 0; slot < count; ++slot)
            slots[slot] = values[count - 1 - slot];
        return true;
    }
    return BindArguments(count, [&](std::int32_t slot) { return values[count - 1 - slot]; });
}

bool CPage::SetArgumentCells(const std::int32_t* cells, std::int32_t count) {
    if (m_onlyPlainSlots && FitsArguments(count)) {
        // Without locals the page may have no storage, so memcpy is kept from null pointers.
        if (count > 0)
            std::memcpy(Slots(), cells, 4 * static_cast<std::size_t>(count));
        return true;
    }
    return BindArguments(count, [&](std::int32_t slot) { return cells[slot]; });
}

const COwnerEntry* CPage::GetOwnerRecord() const {
    const CJabFile* script = m_manager ? m_manager->GetScript() : nullptr;
    return script ? script->GetOwnerEntry(m_owner) : nullptr;
}

bool CPage::CopyDelegateEntries(const CPage& source) {
    // Copying onto itself would hand memcpy overlapping ranges.
    if (&source == this)
        return true;
    const std::uint32_t size = source.GetSize();
    // The old entries are dropped here, so a failure leaves the page empty. The copy is of raw
    // bytes and changes no reference counts.
    if (!SetSize(size))
        return false;
    if (size > 0)
        std::memcpy(m_block.GetData(), source.m_block.GetData(), size);
    return true;
}

}  // namespace kolm3vm
