/*
 * Restores saved global variables into the pages of a running script. ReadImage checks the file's
 * key and header, ReadTables fills flat tables whose records refer to each other by position, and
 * Load then matches saved globals to the script's by name and type. SetValue stores one value and
 * descends through LoadStruct, WriteArray and WriteArrayLevel for nested ones. Struct and string
 * pages are filled in place, while arrays are freed and allocated anew. A failure half way does
 * not undo values already written.
 */
#include "script_vm/global_loader.h"

#include <unordered_map>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/jab_file.h"
#include "script_vm/memory_file_compress.h"
#include "script_vm/page_manager.h"
#include "script_vm/read_file.h"

namespace kolm3vm {

namespace {

// A count of records of at least minBytes each: negative reads nothing, more
// than the bytes left can hold fails.
bool CheckCount(const CReadFile& in, std::int32_t count, std::uint32_t minBytes) {
    // The product is formed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass.
    return count <= 0 || static_cast<std::uint64_t>(count) * minBytes <= in.GetRemaining();
}

std::size_t CountOf(std::int32_t count) {
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool ReadInts(CReadFile& in, std::int32_t count, std::vector<std::int32_t>& values) {
    // The check comes before the resize, so a damaged count fails here instead of asking for a
    // huge allocation.
    if (!CheckCount(in, count, 4))
        return false;
    values.resize(CountOf(count));
    for (std::int32_t& value : values) {
        if (!in.ReadInt(value))
            return false;
    }
    return true;
}

// Elements a load may make per byte of payload, above a small allowance.
constexpr std::uint64_t kElementsPerByte = 4;
constexpr std::uint64_t kElementAllowance = 65536;

}  // namespace

CGlobalLoader::CGlobalLoader(CMemoryFileCompress* compress) : m_compress(compress) {}

void CGlobalLoader::Clear() {
    m_objects.clear();
    m_globals.clear();
    m_strings.clear();
    m_arrays.clear();
    m_memberValues.clear();
    m_structs.clear();
    m_fileGroupName.clear();
    m_objectUsed.clear();
    m_arrayUsed.clear();
    m_count = 0;
}

bool CGlobalLoader::ReadImage(const std::string& key, const std::string& path) {
    CReadFile in;
    if (!m_compress || !m_compress->Load(in.GetBlock(), path) || in.GetSize() < 1)
        return false;
    in.SetPosition(0);
    std::string savedKey;
    if (!in.ReadString(savedKey))
        return false;
    if (savedKey != key) {
        return usernotice::ErrorBox(
            common::SJ("セーブファイル【 %s 】の読み込みに失敗しました\nキーが違います").c_str(),
            path.c_str());
    }
    std::int32_t header[kGroupSaveHeaderInts];
    // The whole header is known to be present after this test, which is why the reads in the loop
    // go unchecked.
    if (in.GetRemaining() < static_cast<std::uint32_t>(kGroupSaveHeaderSize))
        return false;
    for (std::int32_t& value : header)
        in.ReadInt(value);
    if (header[0] != kGroupSaveMagic)
        return false;
    if (header[1] != kGroupSaveVersion) {
        return usernotice::ErrorBox(common::SJ("このセーブデータのバージョン【 %d 】は未対応です").c_str(),
                                    header[1]);
    }
    if (!in.ReadString(m_fileGroupName))
        return false;
    // The budget grows with the loaded image: 1000 bytes allow 4 * 1000 + 65536 = 69536 array
    // elements for the whole load.
    m_elementBudget = kElementsPerByte * in.GetSize() + kElementAllowance;
    return ReadTables(in, header);
}

// From header[4] on, the header holds pairs of offset and count: objects, globals, strings,
// arrays, member values. The minimum sizes given to CheckCount are the fixed integers of a record
// plus at least one byte for each string, so a global takes 4 + 4 + 1 = 9.
bool CGlobalLoader::ReadTables(CReadFile& in, const std::int32_t* header) {
    auto seek = [&](std::int32_t offset) {
        // An offset outside the image is ignored, and reading goes on where the previous table
        // ended.
        if (offset >= 0 && static_cast<std::uint32_t>(offset) < in.GetSize())
            in.SetPosition(static_cast<std::uint32_t>(offset));
    };

    seek(header[4]);
    if (!CheckCount(in, header[5], 8))
        return false;
    m_objects.resize(CountOf(header[5]));
    for (CGroupObjectRecord& record : m_objects) {
        std::int32_t count = 0;
        if (!in.ReadInt(record.m_struct) || !in.ReadInt(count) || !ReadInts(in, count, record.m_values))
            return false;
    }

    seek(header[6]);
    if (!CheckCount(in, header[7], 9))
        return false;
    m_globals.resize(CountOf(header[7]));
    for (CGroupGlobalRecord& record : m_globals) {
        if (!in.ReadInt(record.m_type) || !in.ReadInt(record.m_value) || !in.ReadString(record.m_name))
            return false;
    }

    seek(header[8]);
    if (!CheckCount(in, header[9], 1))
        return false;
    m_strings.resize(CountOf(header[9]));
    for (std::string& text : m_strings) {
        if (!in.ReadString(text))
            return false;
    }

    seek(header[10]);
    if (!CheckCount(in, header[11], 8))
        return false;
    m_arrays.resize(CountOf(header[11]));
    for (CGroupArrayRecord& record : m_arrays) {
        std::int32_t leaves = 0;
        // The rank doubles as the number of sizes that follow; a rank of 0 or less reads none.
        if (!in.ReadInt(record.m_rank) || !ReadInts(in, record.m_rank, record.m_sizes) ||
            !in.ReadInt(leaves) || !CheckCount(in, leaves, 8)) {
            return false;
        }
        record.m_leaves.resize(CountOf(leaves));
        for (CGroupArrayLeaf& leaf : record.m_leaves) {
            std::int32_t count = 0;
            if (!in.ReadInt(count) || !in.ReadInt(leaf.m_elementType) || !ReadInts(in, count, leaf.m_values))
                return false;
        }
    }

    seek(header[12]);
    if (!ReadInts(in, header[13], m_memberValues))
        return false;

    // The struct definitions have no header entry. Their count follows the member values directly,
    // so this must be read right after them.
    std::int32_t structCount = 0;
    if (!in.ReadInt(structCount) || !CheckCount(in, structCount, 5))
        return false;
    m_structs.resize(CountOf(structCount));
    for (CGroupStructDef& def : m_structs) {
        std::int32_t members = 0;
        if (!in.ReadString(def.m_name) || !in.ReadInt(members) || !CheckCount(in, members, 5))
            return false;
        def.m_members.resize(CountOf(members));
        for (CGroupStructMember& member : def.m_members) {
            if (!in.ReadInt(member.m_type) || !in.ReadString(member.m_name))
                return false;
        }
    }
    // Both flag lists match their tables in length, so an index checked against m_objects or
    // m_arrays is valid for the flags too.
    m_objectUsed.assign(m_objects.size(), false);
    m_arrayUsed.assign(m_arrays.size(), false);
    return true;
}

bool CGlobalLoader::Load(const std::string& key, const std::string& path, std::int32_t& count,
                         const CJabFile& script, CPageManager& pages) {
    count = 0;
    Clear();
    m_pages = &pages;
    if (!ReadImage(key, path))
        return false;
    // A file of another group is no error: the load succeeds with a count of 0. An empty name on
    // either side matches every group.
    if (!m_fileGroupName.empty() && !m_groupName.empty() && m_fileGroupName != m_groupName)
        return true;
    const std::int32_t globalPage = pages.GetGlobalPageNumber();
    if (globalPage < 0 || !pages.GetPage(globalPage) || m_objects.empty())
        return false;
    std::unordered_map<std::string, std::size_t> byName;
    // Object 0 stands for the globals themselves: its values are positions in m_globals. If a name
    // occurs twice, the later position wins.
    for (std::int32_t position : m_objects[0].m_values) {
        if (position < 0 || static_cast<std::size_t>(position) >= m_globals.size())
            return false;
        byName[m_globals[static_cast<std::size_t>(position)].m_name] = static_cast<std::size_t>(position);
    }
    const std::vector<CGlobalVariable>& globals = script.GetGlobals();
    for (std::size_t i = 0; i < globals.size(); ++i) {
        const auto slot = static_cast<std::int32_t>(i);
        std::int32_t value = 0;
        CPage* page = pages.GetPage(globalPage);
        // The present value is read first because, for strings, structs and arrays, it is the
        // number of the page that SetValue fills.
        if (!page || !page->GetInt(slot, value))
            return false;
        auto it = byName.find(globals[i].m_name);
        if (it == byName.end())
            continue;
        const CGroupGlobalRecord& record = m_globals[it->second];
        // A global that is missing from the file or has changed its type keeps its present value
        // and is not counted.
        if (record.m_type != globals[i].m_type)
            continue;
        if (!SetValue(record.m_type, value, record.m_value))
            return false;
        // Restoring may have run destructors; the page is looked up again.
        page = pages.GetPage(globalPage);
        if (!page || !page->SetInt(slot, value))
            return false;
        ++m_count;
    }
    // The count is handed out before Clear, which sets m_count back to 0. On failure the caller's
    // count stays 0, whatever was restored by then.
    count = m_count;
    Clear();
    return true;
}

bool CGlobalLoader::SetValue(std::int32_t type, std::int32_t& slot, std::int32_t saved) {
    switch (type) {
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_BOOL:
            slot = saved;
            return true;
        // These types are accepted, but the slot keeps what it holds; the saved number is not
        // used.
        case TYPE_VOID:
        case TYPE_FUNCTYPE:
        case TYPE_DELEGATE:
            return true;
        case TYPE_STRING: {
            CPage* page = m_pages->GetPage(slot);
            if (!page || page->m_kind != PAGE_STRING)
                return false;
            // The marker for an empty string is tested before the range check, since it is not
            // looked up in m_strings.
            if (saved == kGroupEmptyString)
                return page->SetString("", 0);
            if (saved < 0 || static_cast<std::size_t>(saved) >= m_strings.size())
                return false;
            const std::string& text = m_strings[static_cast<std::size_t>(saved)];
            return page->SetString(text.data(), text.size());
        }
        case TYPE_STRUCT:
            return LoadStruct(saved, slot);
        default:
            break;
    }
    // A negative position means that no array was saved: the script's array is left as it is and
    // the load goes on.
    if (IsArrayType(type))
        return saved < 0 || WriteArray(saved, slot);
    // References keep their present value. A type that is none of the known ones fails the load.
    return IsReferenceType(type);
}

bool CGlobalLoader::LoadStruct(std::int32_t position, std::int32_t number) {
    CPage* page = m_pages->GetPage(number);
    const COwnerEntry* owner = page && page->m_kind == PAGE_STRUCT ? page->GetOwnerRecord() : nullptr;
    if (!owner || !owner->m_struct)
        return false;
    if (position < 0 || static_cast<std::size_t>(position) >= m_objects.size() ||
        m_objectUsed[static_cast<std::size_t>(position)]) {
        return false;
    }
    // The mark is set before the members are visited, so an object that leads back to itself fails
    // at the check above instead of recursing without end.
    m_objectUsed[static_cast<std::size_t>(position)] = true;
    const CGroupObjectRecord& record = m_objects[static_cast<std::size_t>(position)];
    if (record.m_struct < 0 || static_cast<std::size_t>(record.m_struct) >= m_structs.size())
        return false;
    const CGroupStructDef& saved = m_structs[static_cast<std::size_t>(record.m_struct)];
    // Values and saved members run in parallel, so index j below serves both lists.
    if (saved.m_members.size() != record.m_values.size())
        return false;
    const std::vector<CVariable>& members = owner->m_struct->m_members;
    for (std::size_t j = 0; j < saved.m_members.size(); ++j) {
        // An object holds positions into m_memberValues, not the values: one more step than for a
        // global, whose record holds its value directly.
        const std::int32_t valuePosition = record.m_values[j];
        if (valuePosition < 0 || static_cast<std::size_t>(valuePosition) >= m_memberValues.size())
            return false;
        const CGroupStructMember& member = saved.m_members[j];
        std::size_t k = 0;
        // Members are matched by name, so their order may differ: with saved members a, b and
        // script members b, a, j = 0 finds k = 1. Members without a match of the same type are
        // skipped.
        while (k < members.size() && members[k].m_name != member.m_name)
            ++k;
        if (k == members.size() || members[k].m_type != member.m_type)
            continue;
        const auto slot = static_cast<std::int32_t>(k);
        std::int32_t value = 0;
        page = m_pages->GetPage(number);
        if (!page || !page->GetInt(slot, value))
            return false;
        if (!SetValue(member.m_type, value, m_memberValues[static_cast<std::size_t>(valuePosition)]))
            return false;
        page = m_pages->GetPage(number);
        if (!page || !page->SetInt(slot, value))
            return false;
    }
    return true;
}

bool CGlobalLoader::WriteArray(std::int32_t position, std::int32_t number) {
    // The cast relies on a position of 0 or more; SetValue filters out negative ones before the
    // call.
    if (static_cast<std::size_t>(position) >= m_arrays.size())
        return usernotice::ErrorBox("WriteArray error");
    if (number < 0)
        return false;
    CPage* page = m_pages->GetPage(number);
    if (!page || page->m_kind != PAGE_ARRAY)
        return usernotice::ErrorBox("%s", common::SJ("CGlobalLoader::WriteArray()\nページエラー").c_str());
    if (m_arrayUsed[static_cast<std::size_t>(position)])
        return false;
    m_arrayUsed[static_cast<std::size_t>(position)] = true;
    const CGroupArrayRecord& record = m_arrays[static_cast<std::size_t>(position)];
    const std::int32_t rank = record.m_rank;
    // Keeps the copy below inside the fixed array of kGroupMaxRank sizes.
    if (rank > kGroupMaxRank)
        return false;
    std::int32_t sizes[kGroupMaxRank] = {};
    for (std::int32_t i = 0; i < rank; ++i)
        sizes[i] = record.m_sizes[static_cast<std::size_t>(i)];
    // Alloc refuses a page that is already allocated, so the old elements must go first.
    if (page->m_allocated && !page->Free())
        return false;
    // A saved rank of 0 or less stands for an unallocated array, and the release above has already
    // produced that state.
    if (rank <= 0)
        return true;

    // What the allocation makes: every level's elements down to the first
    // empty level. The innermost pages each need a leaf of the record.
    std::uint64_t pages = 1;
    std::uint64_t elements = 0;
    // The outermost size is the last one. For sizes {3, 2}, level 1 makes 2 sub-arrays, then level
    // 0 needs 2 leaves and makes 6 elements, so 8 are charged to the budget.
    for (std::int32_t level = rank - 1; level >= 0 && sizes[level] > 0; --level) {
        if (level == 0 && pages > record.m_leaves.size())
            return false;
        pages *= static_cast<std::uint64_t>(sizes[level]);
        elements += pages;
        if (elements > m_elementBudget)
            return false;
    }
    // The budget is shared by all arrays of the load, so many small arrays are limited as much as
    // one large one.
    m_elementBudget -= elements;

    page = m_pages->GetPage(number);
    // Struct elements are created without running their constructors; their members are then set
    // from the record.
    if (!page || !page->Alloc(rank, sizes, false))
        return false;
    std::size_t leaf = 0;
    return WriteArrayLevel(number, rank - 1, leaf, record);
}

// Walks the pages depth first. The leaf index is shared by reference across the recursion, so
// innermost pages take the leaves in slot order: for sizes {3, 2}, outer slot 0 gets leaf 0 and
// slot 1 gets leaf 1.
bool CGlobalLoader::WriteArrayLevel(std::int32_t number, std::int32_t level, std::size_t& leaf,
                                    const CGroupArrayRecord& record) {
    CPage* page = m_pages->GetPage(number);
    if (!page || page->m_kind != PAGE_ARRAY)
        return false;
    const std::int32_t count = page->GetCount();
    if (level > 0) {
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t sub = -1;
            page = m_pages->GetPage(number);
            if (!page || !page->GetInt(i, sub) || !WriteArrayLevel(sub, level - 1, leaf, record))
                return false;
        }
        return true;
    }
    if (leaf >= record.m_leaves.size())
        return false;
    // Each innermost page uses up one leaf, even if it has no elements.
    const CGroupArrayLeaf& values = record.m_leaves[leaf++];
    // The type comes from the live page, so the script's declaration decides how the saved values
    // are stored.
    const std::int32_t elementType = ArrayElementType(page->m_arrayType);
    if (elementType == -1)
        return false;
    for (std::size_t i = 0; i < values.m_values.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        std::int32_t value = 0;
        page = m_pages->GetPage(number);
        // A leaf with more values than the page has elements fails here. With fewer, the remaining
        // elements keep what the allocation gave them.
        if (!page || index >= page->GetCount() || !page->GetInt(index, value))
            return false;
        if (!SetValue(elementType, value, values.m_values[i]))
            return false;
        page = m_pages->GetPage(number);
        if (!page || !page->SetInt(index, value))
            return false;
    }
    return true;
}

}  // namespace kolm3vm
