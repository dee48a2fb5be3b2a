/*
 * Turns the globals of a running script into one save image and hands it to the compressor to be
 * stored at a path. BuildImage walks the script's globals and CollectValue flattens each value
 * into member tables, calling itself through CollectStruct and CollectArray for nested data, so
 * that page numbers become table indexes. Once the walk is done, the struct numbers in use are
 * sorted and WriteImage lays out the tables behind a key and a header of offsets. The collecting
 * methods depend on the page manager and script pointers that BuildImage sets, and WriteImage
 * depends on the finished tables.
 */
#include "script_vm/saves/global_saver.h"

#include <algorithm>

#include "script_vm/script/jab_file.h"
#include "script_vm/storage/memory_file_compress.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/storage/write_file.h"

namespace kolm3vm {

CGlobalSaver::CGlobalSaver(CMemoryFileCompress* compress) : m_compress(compress) {}

// Drops only what a previous walk collected; the group name and filter stay set, so one saver can
// build several images of the same group.
void CGlobalSaver::Clear() {
    m_objects.clear();
    m_globals.clear();
    m_strings.clear();
    m_arrays.clear();
    m_memberValues.clear();
    m_structNumbers.clear();
    m_count = 0;
}

// The caller's count stays 0 until the image is both built and stored, so a failed store never
// reports saved globals. A null compressor fails here, after the walk.
bool CGlobalSaver::Save(const std::string& path, CPageManager& pages, const std::string& key,
                        std::int32_t& count, const CJabFile& script) {
    count = 0;
    CWriteFile out;
    std::int32_t saved = 0;
    if (!BuildImage(pages, key, saved, script, out))
        return false;
    if (!m_compress || !m_compress->Save(path, out.GetData(), out.GetPosition()))
        return false;
    count = saved;
    return true;
}

// Fills the tables and writes the image to out without storing it. On failure count is 0 and the
// tables may be half filled, which the Clear at the start of the next build takes care of.
bool CGlobalSaver::BuildImage(CPageManager& pages, const std::string& key, std::int32_t& count,
                              const CJabFile& script, CWriteFile& out) {
    count = 0;
    Clear();
    m_pages = &pages;
    m_script = &script;
    const std::int32_t globalPage = pages.GetGlobalPageNumber();
    if (globalPage < 0 || !pages.GetPage(globalPage))
        return false;
    const std::int32_t group = script.FindGroup(m_groupName);
    // Record 0 has to exist before any value is collected: it lists the globals, and it makes the
    // first struct object get index 1.
    m_objects.push_back({});
    const std::vector<CGlobalVariable>& globals = script.GetGlobals();
    for (std::size_t i = 0; i < globals.size(); ++i) {
        const CGlobalVariable& global = globals[i];
        // With the filter on, a global without a group (-1) is skipped even if the group lookup
        // itself gives -1; comparing the two numbers alone would let it match.
        if (m_groupFilter && (global.m_group == -1 || global.m_group != group))
            continue;
        std::int32_t value = 0;
        const CPage* page = pages.GetPage(globalPage);
        if (!page || !page->GetInt(static_cast<std::int32_t>(i), value))
            return false;
        std::int32_t saved = 0;
        if (!CollectValue(global.m_type, value, saved))
            return false;
        m_globals.push_back({global.m_type, saved, global.m_name});
        m_objects[0].m_values.push_back(static_cast<std::int32_t>(m_globals.size() - 1));
        ++m_count;
    }
    // Record 0 is left out because its struct is -1 and has no definition. Objects of structs 7, 3
    // and 7 leave the list 3, 7, so each definition is written once and struct 7 is found at
    // position 1.
    for (std::size_t i = 1; i < m_objects.size(); ++i)
        m_structNumbers.push_back(m_objects[i].m_struct);
    std::sort(m_structNumbers.begin(), m_structNumbers.end());
    m_structNumbers.erase(std::unique(m_structNumbers.begin(), m_structNumbers.end()), m_structNumbers.end());
    if (!WriteImage(key, static_cast<std::int32_t>(globals.size()), out))
        return false;
    count = m_count;
    return true;
}

// Gives the form in which a value is stored: the raw number for int, float and bool, or an index
// into the string, object or array table. A negative page number means no value and becomes -1. A
// type that fits no case fails the whole save.
bool CGlobalSaver::CollectValue(std::int32_t type, std::int32_t value, std::int32_t& saved) {
    switch (type) {
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_BOOL:
            saved = value;
            return true;
        // The current value of these types is not kept; the slot is saved as 0, so the global or
        // member still has its entry.
        case TYPE_VOID:
        case TYPE_FUNCTYPE:
        case TYPE_DELEGATE:
            saved = 0;
            return true;
        case TYPE_STRING: {
            if (value < 0) {
                saved = -1;
                return true;
            }
            const CPage* page = m_pages->GetPage(value);
            if (!page || page->m_kind != PAGE_STRING || page->GetSize() == 0)
                return false;
            const std::size_t length = page->GetTextLength();
            if (length == 0) {
                // An empty string takes no entry in the string table; the marker keeps it distinct
                // from -1, the missing string.
                saved = kGroupEmptyString;
                return true;
            }
            m_strings.emplace_back(page->GetText(), length);
            saved = static_cast<std::int32_t>(m_strings.size() - 1);
            return true;
        }
        case TYPE_STRUCT:
            if (value < 0) {
                saved = -1;
                return true;
            }
            return CollectStruct(value, saved);
        default:
            break;
    }
    if (IsArrayType(type)) {
        if (value < 0) {
            saved = -1;
            return true;
        }
        return CollectArray(value, saved);
    }
    // Tested after strings, structs and arrays have been dealt with, so only the remaining
    // reference types lose their value and are saved as -1.
    if (IsReferenceType(type)) {
        saved = -1;
        return true;
    }
    return false;
}

// Nested objects are added before the one that holds them, so an object's index is known only
// after its members are done.
bool CGlobalSaver::CollectStruct(std::int32_t number, std::int32_t& saved) {
    const CPage* page = m_pages->GetPage(number);
    const COwnerEntry* owner = page && page->m_kind == PAGE_STRUCT ? page->GetOwnerRecord() : nullptr;
    if (!owner || !owner->m_struct)
        return false;
    const std::vector<CVariable>& members = owner->m_struct->m_members;
    CGroupObjectRecord record;
    record.m_struct = page->m_owner - m_script->GetFirstStructOwnerIndex();
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::int32_t value = 0;
        // Looked up again for each member, so that no page pointer is kept across the nested
        // CollectValue call.
        page = m_pages->GetPage(number);
        if (!page || !page->GetInt(static_cast<std::int32_t>(i), value))
            return false;
        std::int32_t memberSaved = 0;
        if (!CollectValue(members[i].m_type, value, memberSaved))
            return false;
        m_memberValues.push_back(memberSaved);
        // Positions are listed one by one because nested structs put their own values in between.
        // Starting from empty tables, members int 5, a struct holding int 9, and int 6 give the
        // values 5, 9, 1, 6; the outer record lists 0, 2, 3, and the 1 is the inner object's
        // index.
        record.m_values.push_back(static_cast<std::int32_t>(m_memberValues.size() - 1));
    }
    m_objects.push_back(std::move(record));
    saved = static_cast<std::int32_t>(m_objects.size() - 1);
    return true;
}

// The record is kept local until the walk ends, since struct elements may add arrays of their own
// to the table first. A rank of 0 or less is saved with no sizes and no leaves.
bool CGlobalSaver::CollectArray(std::int32_t number, std::int32_t& saved) {
    const CPage* page = m_pages->GetPage(number);
    if (!page || page->m_kind != PAGE_ARRAY)
        return false;
    CGroupArrayRecord record;
    record.m_rank = page->m_rank;
    if (record.m_rank > 0) {
        record.m_sizes.assign(static_cast<std::size_t>(record.m_rank), 0);
        if (!CollectArrayLevel(number, record.m_rank - 1, record))
            return false;
    }
    m_arrays.push_back(std::move(record));
    saved = static_cast<std::int32_t>(m_arrays.size() - 1);
    return true;
}

// Level counts down from rank - 1 to 0, and only level 0 adds a leaf. An array of 2 rows of 3 ints
// gives sizes 3, 2 and two leaves of 3 values. If an outer level is empty, the sizes below it stay
// 0.
bool CGlobalSaver::CollectArrayLevel(std::int32_t number, std::int32_t level, CGroupArrayRecord& record) {
    const CPage* page = m_pages->GetPage(number);
    if (!page || page->m_kind != PAGE_ARRAY)
        return false;
    const std::int32_t count = page->GetCount();
    // Ragged levels keep the count of the last page walked.
    record.m_sizes[static_cast<std::size_t>(level)] = count;
    if (level > 0) {
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t sub = -1;
            page = m_pages->GetPage(number);
            if (!page || !page->GetInt(i, sub) || !CollectArrayLevel(sub, level - 1, record))
                return false;
        }
        return true;
    }
    CGroupArrayLeaf leaf;
    leaf.m_elementType = ArrayElementType(page->m_arrayType);
    leaf.m_values.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        page = m_pages->GetPage(number);
        if (!page || !page->GetInt(i, value))
            return false;
        if (leaf.m_elementType == TYPE_INT || leaf.m_elementType == TYPE_FLOAT ||
            leaf.m_elementType == TYPE_BOOL) {
            leaf.m_values.push_back(value);
            continue;
        }
        std::int32_t saved = 0;
        // An array code without an element type fails only when there is an element to save; an
        // empty leaf passes with type -1.
        if (leaf.m_elementType == -1 || !CollectValue(leaf.m_elementType, value, saved))
            return false;
        leaf.m_values.push_back(saved);
    }
    record.m_leaves.push_back(std::move(leaf));
    return true;
}

bool CGlobalSaver::WriteImage(const std::string& key, std::int32_t globalCount, CWriteFile& out) const {
    // The tables go to a body of their own first, so that the header can give
    // their offsets from the start of the payload.
    CWriteFile body;
    // Offsets count what precedes the body: the key, one byte more, and the 56-byte header. For a
    // key of 8 characters the body starts at 65. This must stay in step with the writes to out at
    // the end.
    const auto base = static_cast<std::int64_t>(key.size()) + 1 + kGroupSaveHeaderSize;
    auto offset = [&] { return static_cast<std::int32_t>(base + body.GetPosition()); };
    if (!body.WriteString(m_groupName))
        return false;

    const std::int32_t objectOffset = offset();
    for (const CGroupObjectRecord& record : m_objects) {
        std::int32_t index = -1;
        if (&record != &m_objects.front()) {
            // The binary search needs the sorted, duplicate-free list made by BuildImage; the file
            // gets the position in that list instead of the script's struct number.
            auto it = std::lower_bound(m_structNumbers.begin(), m_structNumbers.end(), record.m_struct);
            if (it == m_structNumbers.end() || *it != record.m_struct)
                return false;
            index = static_cast<std::int32_t>(it - m_structNumbers.begin());
        }
        if (!body.WriteInt(index) || !body.WriteInt(static_cast<std::int32_t>(record.m_values.size())) ||
            !body.WriteIntRun(record.m_values)) {
            return false;
        }
    }
    const std::int32_t globalOffset = offset();
    for (const CGroupGlobalRecord& record : m_globals) {
        if (!body.WriteInt(record.m_type) || !body.WriteInt(record.m_value) ||
            !body.WriteString(record.m_name))
            return false;
    }
    const std::int32_t stringOffset = offset();
    for (const std::string& text : m_strings) {
        if (!body.WriteString(text))
            return false;
    }
    const std::int32_t arrayOffset = offset();
    for (const CGroupArrayRecord& record : m_arrays) {
        // No separate count is written for the sizes, because a positive rank already equals their
        // number.
        if (!body.WriteInt(record.m_rank) || !body.WriteIntRun(record.m_sizes) ||
            !body.WriteInt(static_cast<std::int32_t>(record.m_leaves.size()))) {
            return false;
        }
        for (const CGroupArrayLeaf& leaf : record.m_leaves) {
            if (!body.WriteInt(static_cast<std::int32_t>(leaf.m_values.size())) ||
                !body.WriteInt(leaf.m_elementType) || !body.WriteIntRun(leaf.m_values)) {
                return false;
            }
        }
    }
    const std::int32_t memberOffset = offset();
    if (!body.WriteIntRun(m_memberValues))
        return false;
    // The definitions follow the member values directly and have no header entry. Their order must
    // be that of the struct number list, since object records refer to them by position.
    if (!body.WriteInt(static_cast<std::int32_t>(m_structNumbers.size())))
        return false;
    for (std::int32_t number : m_structNumbers) {
        const CStructDef* def = m_script->GetStruct(number);
        if (!def || !body.WriteString(def->m_name) ||
            !body.WriteInt(static_cast<std::int32_t>(def->m_members.size()))) {
            return false;
        }
        for (const CVariable& member : def->m_members) {
            if (!body.WriteInt(member.m_type) || !body.WriteString(member.m_name))
                return false;
        }
    }
    // Offsets only grow, so a total that fits in 32 bits proves that none of the earlier casts cut
    // one short.
    if (base + body.GetPosition() > INT32_MAX)
        return false;

    // After the first four ints come pairs of offset and count, one per table. The fourth int
    // counts all globals of the script, while the count beside the global offset covers only the
    // saved ones.
    const std::int32_t header[kGroupSaveHeaderInts] = {
        kGroupSaveMagic,      kGroupSaveVersion,
        kGroupSaveHeaderSize, globalCount,
        objectOffset,         static_cast<std::int32_t>(m_objects.size()),
        globalOffset,         static_cast<std::int32_t>(m_globals.size()),
        stringOffset,         static_cast<std::int32_t>(m_strings.size()),
        arrayOffset,          static_cast<std::int32_t>(m_arrays.size()),
        memberOffset,         static_cast<std::int32_t>(m_memberValues.size()),
    };
    if (!out.WriteString(key))
        return false;
    for (std::int32_t value : header) {
        if (!out.WriteInt(value))
            return false;
    }
    return out.Write(body.GetData(), body.GetPosition());
}

}  // namespace kolm3vm
