// The array operations of array pages. A script array is a tree of array
// pages: each level above the innermost names the pages of the level below,
// the innermost holds the elements. Walks over the levels keep their own work
// lists instead of recursing, so that the rank of an array is bounded only by
// memory.

#include <vector>

#include "script_vm/heap/page.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

namespace {

// Array types whose elements are pages the array owns.
constexpr bool HoldsElementPages(std::int32_t arrayType) {
    return arrayType == TYPE_ARRAY_STRING || arrayType == TYPE_REF_ARRAY_STRING ||
           arrayType == TYPE_ARRAY_STRUCT || arrayType == TYPE_REF_ARRAY_STRUCT ||
           arrayType == TYPE_ARRAY_DELEGATE || arrayType == TYPE_REF_ARRAY_DELEGATE;
}

}  // namespace

std::int32_t CPage::GetElementType() const {
    if (m_subDimensions != 0)
        return m_arrayType;
    return GetArrayElementType(m_arrayType);
}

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

bool CPage::Alloc(std::int32_t rank, const std::int32_t* sizes, bool callConstructors) {
    // The levels below are new pages; this one may be any page.
    ForgetPreparation();
    // Sizes the level; false when it cannot be, and `filled` false when the
    // level stays without elements (a size of 0 or less).
    auto sizeLevel = [sizes](CPage& level, std::int32_t levelRank, bool& hasElements) {
        hasElements = false;
        if (level.m_allocated)
            return false;
        const std::int32_t n = levelRank > 0 ? sizes[levelRank - 1] : 0;
        if (levelRank <= 0 || n <= 0) {
            level.m_subDimensions = levelRank - 1;
            level.SetSize(0);
            return true;
        }
        if (n > 0x3FFFFFFF || !level.SetSize(4 * static_cast<std::uint32_t>(n)))
            return false;
        level.m_subDimensions = levelRank - 1;
        level.m_rank = levelRank;
        hasElements = true;
        return true;
    };
    auto fillElements = [callConstructors](CPage& level) {
        const std::uint32_t count = level.GetSlotCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!level.MakeElement(i, callConstructors))
                return false;
        }
        level.m_allocated = true;
        return true;
    };

    bool hasElements = false;
    if (!sizeLevel(*this, rank, hasElements))
        return false;
    if (!hasElements)
        return true;
    if (rank == 1)
        return fillElements(*this);

    // Depth first, slot by slot, as the levels would be made one inside the
    // other: the sub-array of slot 0 is complete before slot 1 gets its page.
    // A level counts as allocated once all its slots are filled.
    struct Level {
        std::int32_t number;  // -1: this page
        std::int32_t rank;
        std::uint32_t next;
    };
    std::vector<Level> pending{{-1, rank, 0}};
    while (!pending.empty()) {
        Level& top = pending.back();
        CPage* level = top.number < 0 ? this : m_manager->GetPage(top.number);
        if (!level)
            return false;
        if (top.next == level->GetSlotCount()) {
            level->m_allocated = true;
            pending.pop_back();
            continue;
        }
        const std::int32_t slot = static_cast<std::int32_t>(top.next++);
        const std::int32_t subRank = top.rank - 1;
        const std::int32_t number = m_manager->NewArrayPage(level->m_arrayType, level->m_structType);
        if (number < 0 || !level->SetInt(slot, number))
            return false;
        CPage* sub = m_manager->GetPage(number);
        if (!sizeLevel(*sub, subRank, hasElements))
            return false;
        if (!hasElements)
            continue;
        if (subRank == 1) {
            if (!fillElements(*sub))
                return false;
        } else {
            pending.push_back({number, subRank, 0});
        }
    }
    return true;
}

bool CPage::AllocOne() {
    ForgetPreparation();
    if (m_allocated)
        return false;
    if (!SetSize(4))
        return false;
    m_subDimensions = 0;
    m_rank = 1;
    if (!MakeElement(0, true))
        return false;
    m_allocated = true;
    return true;
}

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
        if (!level->GetInt(0, first))
            return false;
        const CPage* next = m_manager->GetPage(first);
        // Each level lies one below the last, so the walk ends.
        if (!next || next->m_subDimensions != depth - 1)
            return false;
        level = next;
    }
}

bool CPage::GetDimSize(std::int32_t level, std::int32_t& size) const {
    size = 0;
    if (!m_allocated)
        return true;
    if (m_subDimensions == 0) {
        size = GetCount();
        return true;
    }
    if (level < 1 || level > m_rank)
        return false;
    std::vector<std::int32_t> sizes;
    if (!GetDims(sizes) || static_cast<std::size_t>(m_rank - level) >= sizes.size())
        return false;
    size = sizes[static_cast<std::size_t>(m_rank - level)];
    return true;
}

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

bool CPage::ReleaseElementAt(std::int32_t index) {
    if (m_arrayType != TYPE_ARRAY_STRING && m_arrayType != TYPE_ARRAY_STRUCT)
        return true;
    std::int32_t number = -1;
    if (!GetInt(index, number))
        return false;
    if (number != -1 && !m_manager->DeletePage(number))
        return false;
    // The release may have run a destructor that resized this array.
    return SetInt(index, -1);
}

bool CPage::Free() {
    ForgetPreparation();
    if (!m_allocated)
        return true;
    if (m_subDimensions != 0 || m_arrayType == TYPE_ARRAY_STRING || m_arrayType == TYPE_ARRAY_STRUCT) {
        if (!ReleaseElements())
            return false;
    }
    SetSize(0);
    m_allocated = false;
    return true;
}

bool CPage::Realloc(std::int32_t count) {
    if (!m_allocated) {
        if (count <= 0)
            return true;
        const std::int32_t sizes[1] = {count};
        return Alloc(1, sizes, true);
    }
    if (count <= 0)
        return Free() && count == 0;
    // Resizing a level above the innermost would drop or invent sub-array
    // page numbers: only one-dimensional arrays change their count.
    if (m_subDimensions != 0)
        return false;
    const std::int32_t present = GetCount();
    if (count == present)
        return true;
    return count > present ? Grow(count) : Shrink(count);
}

bool CPage::Grow(std::int32_t count) {
    const std::int32_t present = static_cast<std::int32_t>(GetSlotCount());
    if (count <= present)
        return count == present;
    switch (m_arrayType) {
        case TYPE_ARRAY_INT:
        case TYPE_ARRAY_FLOAT:
        case TYPE_ARRAY_FUNCTYPE:
        case TYPE_ARRAY_BOOL:
        case TYPE_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRING:
        case TYPE_ARRAY_STRUCT:
        case TYPE_REF_ARRAY_STRUCT:
        case TYPE_ARRAY_DELEGATE:
        case TYPE_REF_ARRAY_DELEGATE:
            break;
        default:
            return false;
    }
    if (count > 0x3FFFFFFF || !Resize(4 * static_cast<std::uint32_t>(count)))
        return false;
    // New page slots start at -1, so that a growth that fails half way leaves
    // nothing a later release would mistake for a page.
    const bool pages = HoldsElementPages(m_arrayType);
    for (std::int32_t i = present; i < count; ++i)
        SetInt(i, pages ? -1 : 0);
    if (!pages)
        return true;
    for (std::int32_t i = present; i < count; ++i) {
        std::int32_t value = -1;
        if (m_arrayType == TYPE_ARRAY_STRUCT || m_arrayType == TYPE_REF_ARRAY_STRUCT) {
            if (!m_manager->CreateStructPage(m_structType, true, value))
                return false;
        } else {
            value = m_arrayType == TYPE_ARRAY_STRING || m_arrayType == TYPE_REF_ARRAY_STRING
                        ? m_manager->NewStringPage()
                        : m_manager->NewDelegatePage();
            if (value < 0)
                return false;
        }
        if (!SetInt(i, value))
            return false;
    }
    return true;
}

bool CPage::Shrink(std::int32_t count) {
    if (count < 0)
        return false;
    const std::int32_t present = static_cast<std::int32_t>(GetSlotCount());
    if (count >= present)
        return true;
    if (m_arrayType == TYPE_ARRAY_STRING || m_arrayType == TYPE_ARRAY_STRUCT ||
        m_arrayType == TYPE_REF_ARRAY_STRING || m_arrayType == TYPE_REF_ARRAY_STRUCT) {
        for (std::int32_t i = present - 1; i >= count; --i) {
            std::int32_t number = -1;
            if (!GetInt(i, number))
                return false;
            if (number != -1 && !m_manager->DeletePage(number))
                return false;
        }
    }
    return Resize(4 * static_cast<std::uint32_t>(count));
}

bool CPage::CopyContents(const CPage& source) {
    // Pairs of levels still to copy; -1 stands for this page and the source.
    struct Pair {
        std::int32_t target;
        std::int32_t origin;
    };
    std::vector<Pair> pending{{-1, -1}};
    while (!pending.empty()) {
        const Pair pair = pending.back();
        pending.pop_back();
        CPage* target = pair.target < 0 ? this : m_manager->GetPage(pair.target);
        const CPage* origin = pair.origin < 0 ? &source : m_manager->GetPage(pair.origin);
        if (!target || !origin || target->m_subDimensions != origin->m_subDimensions ||
            target->GetCount() != origin->GetCount()) {
            return false;
        }
        const std::int32_t count = origin->GetCount();
        if (origin->m_subDimensions != 0) {
            // In reverse, so that the levels are copied first to last.
            for (std::int32_t i = count - 1; i >= 0; --i) {
                std::int32_t to = -1, from = -1;
                target->GetInt(i, to);
                origin->GetInt(i, from);
                const CPage* next = m_manager->GetPage(from);
                if (!m_manager->GetPage(to) || !next || next->m_subDimensions != origin->m_subDimensions - 1)
                    return false;
                pending.push_back({to, from});
            }
            continue;
        }
        switch (origin->m_arrayType) {
            case TYPE_ARRAY_STRING:
            case TYPE_REF_ARRAY_STRING:
                for (std::int32_t i = 0; i < count; ++i) {
                    std::int32_t to = -1, from = -1;
                    target->GetInt(i, to);
                    origin->GetInt(i, from);
                    CPage* text = m_manager->GetPage(to);
                    const CPage* copied = m_manager->GetPage(from);
                    if (!text || !copied || !text->CopyString(*copied))
                        return false;
                }
                break;
            case TYPE_ARRAY_STRUCT:
            case TYPE_REF_ARRAY_STRUCT:
                for (std::int32_t i = 0; i < count; ++i) {
                    std::int32_t to = -1, from = -1;
                    // A struct assignment may run destructors: look both up again.
                    target = pair.target < 0 ? this : m_manager->GetPage(pair.target);
                    origin = pair.origin < 0 ? &source : m_manager->GetPage(pair.origin);
                    if (!target || !origin || !target->GetInt(i, to) || !origin->GetInt(i, from) ||
                        !m_manager->AssignStruct(to, from)) {
                        return false;
                    }
                }
                break;
            default:
                if (target->m_arrayType != TYPE_ARRAY_INT && target->m_arrayType != TYPE_ARRAY_FLOAT &&
                    target->m_arrayType != TYPE_ARRAY_FUNCTYPE && target->m_arrayType != TYPE_ARRAY_BOOL &&
                    target->m_arrayType != TYPE_ARRAY_DELEGATE) {
                    return false;
                }
                if (count > 0)
                    std::memcpy(target->m_block.GetData(), origin->m_block.GetData(),
                                4 * static_cast<std::size_t>(count));
                break;
        }
    }
    return true;
}

}  // namespace kolm3vm
