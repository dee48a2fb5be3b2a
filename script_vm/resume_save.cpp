/*
 * Saves the running script machine into a byte payload and puts it back. BuildResumePayload writes
 * the tag, version, key, comments, stacks, pages and function names in a fixed order, and
 * CResumeReader::Read takes them in that same order, with branches for lower versions, so the two
 * must change together. Functions and structs are written by name, because their numbers and
 * addresses can differ in a rebuilt script. LoadResume reads into a SavedState, checks it,
 * translates function numbers and only then replaces the machine's state. The comments can be read
 * and rewritten without loading the state.
 */
#include "script_vm/resume_save.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/read_file.h"
#include "script_vm/resume.h"
#include "script_vm/resume_manager.h"
#include "script_vm/script_types.h"
#include "script_vm/write_file.h"

namespace kolm3vm {

namespace {

constexpr char kTag[] = "RSM";
// Teardown of a page recurses into the pages it holds; a loaded heap may not
// nest deeper than this.
constexpr std::uint32_t kMaxHeapDepth = 4096;
// The function number lies at byte 4 of an entry; see TranslatePage.
constexpr std::uint32_t kDelegateEntrySize = 12;

std::string FunctionName(const CJabFile& script, std::int32_t number) {
    const CFunction* function = script.GetFunction(number);
    return function ? function->m_name : std::string();
}

// ---------------------------------------------------------------- writing

// A code offset as the function that holds it, the offset inside it and the
// function's checksum, so that a rebuilt script can place it again.
bool WriteCodeRecord(CWriteFile& out, const CJabFile& script, std::int32_t offset) {
    // The plain offset goes first, but the reader uses it only when it is negative. Offset 1050 in
    // a function entered at 1000 is also saved as 50; if the function is entered at 1200 when
    // loading, the result is 1250.
    if (!out.WriteInt(offset))
        return false;
    // A negative value lies in no function; ReadCodeRecord sees the sign and expects nothing more
    // after it.
    if (offset < 0)
        return true;
    const CFunction* function = script.FindFunctionByAddress(offset);
    if (!function)
        return usernotice::ErrorBox("%s", common::SJ("ＩＰ変換に失敗しました").c_str());
    return out.WriteString(function->m_name) && out.WriteInt(offset - function->m_entry) &&
           out.WriteInt(function->m_crc);
}

bool WriteSlotTypes(CWriteFile& out, const CPage& page) {
    return out.WriteInt(static_cast<std::int32_t>(page.m_slotTypes.size())) &&
           out.WriteIntRun(page.m_slotTypes);
}

// The size goes out as a signed 32-bit number, which ReadCount refuses when negative, so larger
// blocks are turned down here already.
bool WriteBlock(CWriteFile& out, const CPage& page) {
    const std::uint32_t size = page.GetSize();
    if (size > 0x7FFFFFFFu || !out.WriteInt(static_cast<std::int32_t>(size)))
        return false;
    return size == 0 || out.Write(page.GetBuffer(), size);
}

// A number without a page is written as the kind -1 alone, which keeps the numbers of the pages
// behind it unchanged.
bool WritePage(CWriteFile& out, const CJabFile& script, const CPage* page) {
    if (!page)
        return out.WriteInt(-1);
    // ReadPage refuses kinds outside this range, so such a page would make the whole save
    // unreadable.
    if (page->m_kind < PAGE_GLOBAL || page->m_kind > PAGE_DELEGATE)
        return false;
    if (!out.WriteInt(page->m_kind) || !out.WriteInt(page->m_refCount) || !out.WriteInt(page->m_serial))
        return false;
    switch (page->m_kind) {
        case PAGE_GLOBAL:
            // The -1 only fills the owner's place: the reader drops it and asks the script for the
            // global owner index.
            return out.WriteInt(-1) && WriteSlotTypes(out, *page) && WriteBlock(out, *page);
        case PAGE_LOCAL:
            // The owner goes out by name; an empty name stands for an owner the script has no
            // function for and comes back as -1.
            return out.WriteString(FunctionName(script, page->m_owner)) && WriteSlotTypes(out, *page) &&
                   out.WriteInt(page->m_thisPage) && WriteBlock(out, *page);
        case PAGE_STRING:
            return out.WriteInt(0) && WriteBlock(out, *page);
        case PAGE_ARRAY: {
            const CStructDef* def = script.GetStruct(page->m_structType);
            return out.WriteInt(page->m_subDimensions) && out.WriteInt(page->m_arrayType) &&
                   out.WriteString(def ? def->m_name : std::string()) && out.WriteInt(page->m_rank) &&
                   out.WriteInt(page->m_allocated ? 1 : 0) && WriteBlock(out, *page);
        }
        case PAGE_STRUCT: {
            // A struct page is tied to its type by name alone when loaded, so without an owner
            // entry that leads to a struct it cannot be saved.
            const COwnerEntry* owner = script.GetOwnerEntry(page->m_owner);
            if (!owner || !owner->m_struct)
                return false;
            const CStructDef& def = *owner->m_struct;
            // The constructor's and destructor's names and the 0 are read past when loading; the
            // struct's own name is what finds the owner again.
            return out.WriteString(FunctionName(script, def.m_constructor)) &&
                   out.WriteString(FunctionName(script, def.m_destructor)) && out.WriteInt(0) &&
                   out.WriteString(def.m_name) && WriteSlotTypes(out, *page) && WriteBlock(out, *page);
        }
        default:
            return WriteBlock(out, *page);
    }
}

// ---------------------------------------------------------------- reading

// The saved state, read and checked whole before any of it replaces the
// running one.
struct SavedState {
    // An offset from the start of the code, not a pointer; LoadResume adds the code base.
    std::int32_t ip = 0;
    std::vector<std::int32_t> operands;
    CIntStack returns;
    CIntStack locals;
    CIntStack kinds;
    CIntStack structs;
    std::int32_t globalPage = -1;
    // Used as it is for files below version 9, which carry no counter.
    std::int32_t serialCounter = 1;
    // The index is the page number that slots and stacks refer to; a null entry is a number
    // without a page.
    std::vector<std::unique_ptr<CPage>> pages;
};

// Reads a save into a SavedState without changing the machine's stacks or page table. A failed
// read may leave the SavedState and the result partly filled. The version must be read before the
// other methods run, as they branch on it.
class CResumeReader {
public:
    CResumeReader(CJaffaVM& vm, CReadFile& in, CResume& result)
        : m_vm(vm), m_script(vm.GetScript()), m_in(in), m_result(result) {}

    bool Read(const std::string& key, SavedState& state);
    // Files from version 6 on carry the names of their functions.
    bool HasFunctionNames() const { return m_version >= 6; }

private:
    // A count of records of at least minBytes each; more than the bytes left can hold fails.
    bool ReadCount(std::int32_t& count, std::uint32_t minBytes) {
        if (!m_in.ReadInt(count) || count < 0)
            return false;
        // Multiplied in 64 bits: a count of 0x40000000 with 4 bytes each would wrap to 0 in 32
        // bits and pass.
        return static_cast<std::uint64_t>(count) * minBytes <= m_in.GetRemaining();
    }
    bool ReadCodeRecord(std::int32_t& offset);
    bool ReadReturnRecords(CIntStack& stack);
    bool ReadPage(std::unique_ptr<CPage>& out);
    bool ReadSlotTypes(CPage& page);
    bool ReadBlock(CPage& page);

    CJaffaVM& m_vm;
    const CJabFile& m_script;
    CReadFile& m_in;
    CResume& m_result;
    std::int32_t m_version = 0;
};

bool CResumeReader::ReadCodeRecord(std::int32_t& offset) {
    std::int32_t saved = 0;
    if (!m_in.ReadInt(saved))
        return false;
    if (saved < 0) {
        offset = saved;
        return true;
    }
    std::string name;
    std::int32_t relative = 0;
    std::int32_t checksum = 0;
    if (!m_in.ReadString(name) || !m_in.ReadInt(relative) || !m_in.ReadInt(checksum))
        return false;
    const CFunction* function = m_script.GetFunction(m_script.FindFunctionNumber(name));
    if (!function)
        return false;
    // The offset inside the function means the same instruction only while the function's code is
    // unchanged. Both checksums are left in the result, so that the caller can tell this failure
    // from others.
    if (function->m_crc != checksum) {
        m_result.m_checksumFlag = 1;
        m_result.m_checksumText =
            common::FormatString(common::SJ("%s 元CRC %08x セーブデータCRC %08x").c_str(), name.c_str(),
                                 static_cast<unsigned>(function->m_crc), static_cast<unsigned>(checksum));
        return false;
    }
    // Added in 64 bits, since the relative offset comes from the file and could overflow a 32-bit
    // sum.
    const std::int64_t code = static_cast<std::int64_t>(function->m_entry) + relative;
    if (code < 0 || code > INT32_MAX)
        return false;
    offset = static_cast<std::int32_t>(code);
    return true;
}

bool CResumeReader::ReadReturnRecords(CIntStack& stack) {
    std::int32_t count = 0;
    // A record takes at least 4 bytes, the size of a lone negative offset.
    if (!ReadCount(count, 4) || static_cast<std::size_t>(count) > CIntStack::kCapacity)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t offset = 0;
        if (!ReadCodeRecord(offset) || !stack.Push(offset))
            return false;
    }
    return true;
}

bool CResumeReader::ReadSlotTypes(CPage& page) {
    std::int32_t count = 0;
    if (!ReadCount(count, 4))
        return false;
    page.m_slotTypes.resize(static_cast<std::size_t>(count));
    for (std::int32_t& type : page.m_slotTypes) {
        if (!m_in.ReadInt(type)) {
            // Called after every direct change of m_slotTypes, a broken-off one included.
            page.NoteSlotTypes();
            return false;
        }
    }
    page.NoteSlotTypes();
    return true;
}

// The size is held against the bytes left before anything is allocated, so a damaged size cannot
// ask for more memory than the file has bytes.
bool CResumeReader::ReadBlock(CPage& page) {
    std::int32_t size = 0;
    if (!ReadCount(size, 1) || !page.SetSize(0))
        return false;
    if (size == 0)
        return true;
    return page.SetSize(static_cast<std::uint32_t>(size)) &&
           m_in.Read(page.GetBuffer(), static_cast<std::uint32_t>(size));
}

// A kind of -1 succeeds and leaves the output null. Otherwise the output is set only once the
// header and the block have been read in full, so a failure hands out no half-read page.
bool CResumeReader::ReadPage(std::unique_ptr<CPage>& out) {
    std::int32_t kind = 0;
    if (!m_in.ReadInt(kind))
        return false;
    if (kind == -1)
        return true;
    if (kind < PAGE_GLOBAL || kind > PAGE_DELEGATE)
        return false;
    // These starting values stand for files below versions 1 and 9, which hold no reference count
    // or no serial number.
    std::int32_t refCount = 1;
    std::int32_t serial = 0;
    if (m_version >= 1 && !m_in.ReadInt(refCount))
        return false;
    if (m_version >= 9 && !m_in.ReadInt(serial))
        return false;
    // A live page is held at least once.
    if (refCount < 1)
        return false;
    // Made without the manager, so that reading takes no serial numbers; the
    // page joins the manager when the state is swapped in.
    auto page = std::make_unique<CPage>(nullptr, kind);
    // The constructor was given no manager, so the link is set by hand.
    page->m_manager = &m_vm.GetPageManager();
    page->m_refCount = refCount;
    page->m_serial = serial;
    std::int32_t dropped = 0;
    std::string name;
    switch (kind) {
        case PAGE_GLOBAL:
            if (!m_in.ReadInt(dropped) || !ReadSlotTypes(*page))
                return false;
            page->m_owner = m_script.GetGlobalOwnerIndex();
            break;
        case PAGE_LOCAL:
            if (m_version >= 5) {
                if (!m_in.ReadString(name))
                    return false;
                // An empty name is an allowed state and gives -1, but a name the script does not
                // know fails the load: the page's slots could not be matched to a function's
                // variables.
                page->m_owner = name.empty() ? -1 : m_script.FindFunctionNumber(name);
                if (!name.empty() && page->m_owner == -1)
                    return false;
            } else if (!m_in.ReadInt(page->m_owner)) {
                return false;
            }
            if (!ReadSlotTypes(*page))
                return false;
            if (m_version >= 8 && !m_in.ReadInt(page->m_thisPage))
                return false;
            break;
        case PAGE_STRING:
            if (!m_in.ReadInt(dropped))
                return false;
            break;
        case PAGE_ARRAY: {
            std::int32_t allocated = 0;
            if (!m_in.ReadInt(page->m_subDimensions) || !m_in.ReadInt(page->m_arrayType))
                return false;
            if (m_version >= 5) {
                if (!m_in.ReadString(name))
                    return false;
                page->m_structType = name.empty() ? -1 : m_script.FindStruct(name);
            } else if (!m_in.ReadInt(page->m_structType)) {
                return false;
            }
            if (!m_in.ReadInt(page->m_rank) || !m_in.ReadInt(allocated))
                return false;
            // Only 1 counts as allocated; ForEachHeldPage looks into an array only when this is
            // set.
            page->m_allocated = allocated == 1;
            break;
        }
        case PAGE_STRUCT:
            if (m_version >= 5) {
                // Both names land in the same string and are dropped; they are read to move the
                // position to the next field.
                if (!m_in.ReadString(name) || !m_in.ReadString(name))
                    return false;
            } else if (!m_in.ReadInt(dropped) || !m_in.ReadInt(dropped)) {
                return false;
            }
            if (m_version >= 2 && !m_in.ReadInt(dropped))
                return false;
            if (m_version >= 5) {
                if (!m_in.ReadString(name))
                    return false;
                page->m_owner = m_script.FindOwnerIndex(name);
                if (page->m_owner == -1)
                    return false;
            } else if (!m_in.ReadInt(page->m_owner)) {
                return false;
            }
            if (!ReadSlotTypes(*page))
                return false;
            break;
        // A delegate page has no fields of its own between the common header and the block.
        default:
            break;
    }
    if (!ReadBlock(*page))
        return false;
    out = std::move(page);
    return true;
}

// Fields are taken strictly in sequence, and those no longer needed are read into dropped values
// so that the next one is found. A true result means the layout could be read; whether numbers and
// offsets make sense is left to CheckState.
bool CResumeReader::Read(const std::string& key, SavedState& state) {
    std::string tag;
    std::string savedKey;
    if (!m_in.ReadString(tag) || tag != kTag || !m_in.ReadInt(m_version))
        return false;
    // As an unsigned number a negative version becomes huge, so this one test refuses both
    // negative and higher versions.
    if (static_cast<std::uint32_t>(m_version) > kResumeVersion)
        return false;
    if (!m_in.ReadString(savedKey) || savedKey != key)
        return false;
    if (m_version >= 7) {
        std::int32_t count = 0;
        std::string text;
        // Even an empty string takes its 0 byte, hence at least one byte per text. The texts are
        // skipped here; ReadResumeComments is the way to get them.
        if (!ReadCount(count, 1))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!m_in.ReadString(text))
                return false;
        }
    }
    std::int32_t dropped = 0;
    // Below version 4 the position is a bare offset without a function name or checksum, so only
    // the range test in CheckState applies to it.
    if (m_version >= 4 ? !ReadCodeRecord(state.ip) : !m_in.ReadInt(state.ip))
        return false;
    if (!m_in.ReadInt(dropped))
        return false;
    std::int32_t depth = 0;
    if (!ReadCount(depth, 4) || static_cast<std::size_t>(depth) > CVMStack::kCapacity)
        return false;
    state.operands.resize(static_cast<std::size_t>(depth));
    for (std::int32_t& cell : state.operands) {
        if (!m_in.ReadInt(cell))
            return false;
    }
    // The return stack changes both place and form with the version: below 4 it comes before the
    // other stacks as plain numbers, from 4 on behind them as code records.
    if (m_version < 4 && !state.returns.Load(m_in))
        return false;
    if (!state.locals.Load(m_in) || !state.kinds.Load(m_in) || !state.structs.Load(m_in))
        return false;
    if (m_version >= 4 && !ReadReturnRecords(state.returns))
        return false;

    std::int32_t pairs = 0;
    if (!m_in.ReadInt(state.globalPage) || !m_in.ReadInt(dropped) || !ReadCount(pairs, 8))
        return false;
    // ReadCount has made sure that 8 bytes per pair are still there, so the product cannot wrap
    // and the position stays in the block: 3 pairs move it by 24.
    m_in.SetPosition(m_in.GetPosition() + 8 * static_cast<std::uint32_t>(pairs));
    state.serialCounter = 1;
    if (m_version >= 9 && !m_in.ReadInt(state.serialCounter))
        return false;
    std::int32_t pageCount = 0;
    if (!ReadCount(pageCount, 4))
        return false;
    state.pages.resize(static_cast<std::size_t>(pageCount));
    for (std::unique_ptr<CPage>& page : state.pages) {
        if (!ReadPage(page))
            return false;
    }
    if (m_version >= 6) {
        std::int32_t count = 0;
        if (!ReadCount(count, 1))
            return false;
        // A name's place in this list is the function's number at the time of saving, which is
        // what CFunctionTranslator looks up.
        m_result.m_functionNames.resize(static_cast<std::size_t>(count));
        for (std::string& name : m_result.m_functionNames) {
            if (!m_in.ReadString(name))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- checking

std::int32_t PageKindOf(std::int32_t type) {
    // The result -1 equals no page kind, so a slot type without a kind of its own can never match
    // a held page.
    if (type == TYPE_STRING)
        return PAGE_STRING;
    if (type == TYPE_STRUCT)
        return PAGE_STRUCT;
    if (type == TYPE_DELEGATE)
        return PAGE_DELEGATE;
    if (IsArrayType(type))
        return PAGE_ARRAY;
    return -1;
}

const CPage* PageAt(const SavedState& state, std::int32_t number) {
    // The cast turns a negative number into a huge one, so that -1 also gives null instead of an
    // index before the start.
    return static_cast<std::uint32_t>(number) < state.pages.size()
               ? state.pages[static_cast<std::size_t>(number)].get()
               : nullptr;
}

bool IsPageOfKind(const SavedState& state, std::int32_t number, std::int32_t kind) {
    const CPage* page = PageAt(state, number);
    return page && page->m_kind == kind;
}

// The pages a page holds: what its teardown releases.
template <typename Visit>
bool ForEachHeldPage(const SavedState& state, const CPage& page, Visit visit) {
    // Calls visit with the number of each held page. False means that a held page has the wrong
    // kind or that visit returned false; a slot whose number leads to no page is passed over.
    const std::uint32_t slots = page.GetSlotCount();
    const std::uint8_t* data = page.GetBuffer();
    auto slot = [&](std::uint32_t i) {
        std::int32_t value;
        // Copied bytewise, so the block need not be aligned for 32-bit reads.
        std::memcpy(&value, data + 4 * i, 4);
        return value;
    };
    if (page.m_kind == PAGE_GLOBAL || page.m_kind == PAGE_LOCAL || page.m_kind == PAGE_STRUCT) {
        // The type list and the block come from the file with separate lengths, so only slots that
        // have both a type and bytes are looked at.
        const auto count = std::min<std::size_t>(slots, page.m_slotTypes.size());
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t type = page.m_slotTypes[i];
            const SlotClass slotClass = GetSlotClass(type);
            if (slotClass != SlotClass::Page && slotClass != SlotClass::Reference)
                continue;
            const std::int32_t value = slot(static_cast<std::uint32_t>(i));
            const CPage* held = PageAt(state, value);
            if (!held)
                continue;
            // A page slot names a page of its own kind.
            if (slotClass == SlotClass::Page && held->m_kind != PageKindOf(type))
                return false;
            if (!visit(value))
                return false;
        }
    } else if (page.m_kind == PAGE_ARRAY && page.m_allocated) {
        // The kind of page the elements must name. It stays -1 for element types whose values are
        // not followed as pages.
        std::int32_t kind = -1;
        if (page.m_subDimensions > 0)
            kind = PAGE_ARRAY;
        else if (page.m_arrayType == TYPE_ARRAY_STRING)
            kind = PAGE_STRING;
        else if (page.m_arrayType == TYPE_ARRAY_STRUCT)
            kind = PAGE_STRUCT;
        if (kind == -1)
            return true;
        for (std::uint32_t i = 0; i < slots; ++i) {
            const std::int32_t value = slot(i);
            const CPage* held = PageAt(state, value);
            if (!held)
                continue;
            // Each nested array must have exactly one sub-dimension less: an array with 2 holds
            // arrays with 1, and those hold arrays with 0. Arrays therefore cannot contain one
            // another in a circle.
            if (held->m_kind != kind ||
                (kind == PAGE_ARRAY && held->m_subDimensions != page.m_subDimensions - 1)) {
                return false;
            }
            if (!visit(value))
                return false;
        }
    }
    return true;
}

// The heap must be what the machine relies on: held pages of the right kind,
// and no chain of held pages deeper than a teardown can follow.
bool CheckHeap(const SavedState& state) {
    const std::size_t count = state.pages.size();
    // The pages held by page i are edges[starts[i]] up to, but not including, edges[starts[i +
    // 1]]. If page 0 holds 3 and 5, page 1 nothing and page 2 page 0, edges is {3, 5, 0} and
    // starts begins 0, 2, 2, 3. The extra last entry closes the range of the last page.
    std::vector<std::uint32_t> starts(count + 1, 0);
    std::vector<std::int32_t> edges;
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = static_cast<std::uint32_t>(edges.size());
        const CPage* page = state.pages[i].get();
        if (page && !ForEachHeldPage(state, *page, [&](std::int32_t held) {
                edges.push_back(held);
                return true;
            })) {
            return false;
        }
    }
    starts[count] = static_cast<std::uint32_t>(edges.size());

    // Heights by an explicit depth-first walk; a page met again on the current
    // path (a cycle through references) adds nothing.
    enum : std::uint8_t { kNew, kOnPath, kDone };
    std::vector<std::uint8_t> mark(count, kNew);
    std::vector<std::uint32_t> height(count, 0);
    // One page on the current path: its number, the next edge to follow and the greatest height
    // found below it so far.
    struct Frame {
        std::int32_t node;
        std::uint32_t next;
        std::uint32_t height;
    };
    std::vector<Frame> path;
    // Each page may start a walk, because some pages are held by no other page. Pages already done
    // are skipped, so every edge is followed just once.
    for (std::size_t root = 0; root < count; ++root) {
        if (!state.pages[root] || mark[root] != kNew)
            continue;
        mark[root] = kOnPath;
        path.push_back({static_cast<std::int32_t>(root), starts[root], 0});
        while (!path.empty()) {
            Frame& frame = path.back();
            const auto node = static_cast<std::size_t>(frame.node);
            if (frame.next < starts[node + 1]) {
                // The edge index moves on before the push below, which may relocate the frames and
                // leave the reference to this one dangling; nothing uses it after that.
                const std::int32_t child = edges[frame.next++];
                const auto c = static_cast<std::size_t>(child);
                if (mark[c] == kNew) {
                    // Tested before the push, so the path holds at most 4097 pages, which is 4096
                    // links.
                    if (path.size() > kMaxHeapDepth)
                        return false;
                    mark[c] = kOnPath;
                    path.push_back({child, starts[c], 0});
                } else if (mark[c] == kDone) {
                    // The finished height of the child is reused instead of walking it again. This
                    // also catches long chains put together from parts that were walked
                    // separately, which the path length alone would not show.
                    frame.height = std::max(frame.height, height[c] + 1);
                }
                continue;
            }
            // Copied out because the frame is gone after pop_back, while the height is still
            // needed for the holder.
            const std::uint32_t done = frame.height;
            if (done > kMaxHeapDepth)
                return false;
            height[node] = done;
            mark[node] = kDone;
            path.pop_back();
            // A page that holds nothing has height 0, its holder 1, and the next holder 2.
            if (!path.empty())
                path.back().height = std::max(path.back().height, done + 1);
        }
    }
    return true;
}

// Runs after the whole file is read and before anything is replaced. It tests the code offsets,
// the kinds of the pages named by the global number and by the two page stacks, and then the heap
// as a whole.
bool CheckState(const SavedState& state, std::uint32_t codeSize) {
    // Code offsets inside the code; the end of the code is where a call made
    // by the last instruction returns to.
    if (state.ip < 0 || static_cast<std::uint32_t>(state.ip) > codeSize)
        return false;
    for (std::size_t i = 0; i < state.returns.GetCount(); ++i) {
        const std::int32_t address = state.returns.At(i);
        // These two values are end marks for the machine and not places in the code, so the range
        // test does not apply.
        if (address == kReturnEndsMain || address == kReturnEndsRun)
            continue;
        if (address < 0 || static_cast<std::uint32_t>(address) > codeSize)
            return false;
    }
    if (state.globalPage != -1 && !IsPageOfKind(state, state.globalPage, PAGE_GLOBAL))
        return false;
    for (std::size_t i = 0; i < state.locals.GetCount(); ++i) {
        const std::int32_t number = state.locals.At(i);
        // A frame without a local page is marked by -1. The struct stack below has no such
        // exception: each of its entries must name a struct page.
        if (number != -1 && !IsPageOfKind(state, number, PAGE_LOCAL))
            return false;
    }
    for (std::size_t i = 0; i < state.structs.GetCount(); ++i) {
        if (!IsPageOfKind(state, state.structs.At(i), PAGE_STRUCT))
            return false;
    }
    return CheckHeap(state);
}

// ---------------------------------------------------------------- function numbers

// Function numbers of the file become the numbers of the same names in the
// running script; unknown names and invalid numbers become 0.
class CFunctionTranslator {
public:
    // Keeps references only, so the script and the list of names must outlive the translator.
    CFunctionTranslator(const CJabFile& script, const std::vector<std::string>& names)
        : m_script(script), m_names(names) {}

    // If the saved number is 7, the eighth saved name is looked up in the running script; found
    // there as function 9, it gives 9.
    std::int32_t Translate(std::int32_t value) const {
        if (value < 0 || static_cast<std::size_t>(value) >= m_names.size())
            return 0;
        const std::int32_t number = m_script.FindFunctionNumber(m_names[static_cast<std::size_t>(value)]);
        return number == -1 ? 0 : number;
    }

    void TranslatePage(CPage& page) const {
        // The records say which slots hold function numbers, since the value in a slot does not
        // show it. They stay null when the page's owner is not found, and the page is then left as
        // it is.
        const std::vector<CVariable>* records = nullptr;
        switch (page.m_kind) {
            case PAGE_GLOBAL:
                TranslateSlots(page, m_script.GetGlobals());
                return;
            case PAGE_LOCAL:
                if (const CFunction* function = m_script.GetFunction(page.m_owner))
                    records = &function->m_variables;
                break;
            case PAGE_STRUCT: {
                const COwnerEntry* owner = m_script.GetOwnerEntry(page.m_owner);
                if (owner && owner->m_struct)
                    records = &owner->m_struct->m_members;
                break;
            }
            case PAGE_ARRAY:
                // Only the innermost arrays hold function numbers; with sub-dimensions left the
                // slots are page numbers and must not be translated.
                if (page.m_arrayType == TYPE_ARRAY_FUNCTYPE && page.m_subDimensions == 0) {
                    for (std::uint32_t i = 0; i < page.GetSlotCount(); ++i) {
                        std::int32_t& value = page.Slots()[i];
                        // A 0 is kept, as otherwise it would be exchanged for the number of the
                        // first saved name.
                        if (value != 0)
                            value = Translate(value);
                    }
                }
                return;
            case PAGE_DELEGATE:
                // A block of 24 bytes has entries at 0 and 12, with their function numbers at 4
                // and 16; bytes that do not fill an entry are left alone.
                for (std::uint32_t at = 0; at + kDelegateEntrySize <= page.GetSize();
                     at += kDelegateEntrySize) {
                    std::int32_t function;
                    std::memcpy(&function, page.GetBuffer() + at + 4, 4);
                    function = Translate(function);
                    std::memcpy(page.GetBuffer() + at + 4, &function, 4);
                }
                return;
            default:
                return;
        }
        if (records)
            TranslateSlots(page, *records);
    }

private:
    template <typename Record>
    void TranslateSlots(CPage& page, const std::vector<Record>& records) const {
        // The running script may declare more or fewer variables than the saved page has slots, so
        // the walk ends with the shorter of the two.
        const std::size_t count = std::min<std::size_t>(records.size(), page.GetSlotCount());
        for (std::size_t i = 0; i < count; ++i) {
            if (records[i].m_type != TYPE_FUNCTYPE)
                continue;
            std::int32_t& value = page.Slots()[i];
            if (value != 0)
                value = Translate(value);
        }
    }

    const CJabFile& m_script;
    const std::vector<std::string>& m_names;
};

}  // namespace

// Writes the layout of the current version, without changing the machine. On failure the output is
// left partly written and must not be stored.
bool BuildResumePayload(CJaffaVM& vm, const std::string& key, const std::vector<std::string>& comments,
                        CWriteFile& out) {
    const CJabFile& script = vm.GetScript();
    CPageManager& pages = vm.GetPageManager();
    if (!out.WriteString(kTag) || !out.WriteInt(kResumeVersion) || !out.WriteString(key) ||
        !out.WriteInt(static_cast<std::int32_t>(comments.size()))) {
        return false;
    }
    for (const std::string& text : comments) {
        if (!out.WriteString(text))
            return false;
    }
    // The 0 fills a field that the reader drops.
    if (!WriteCodeRecord(out, script, vm.GetCodeOffset()) || !out.WriteInt(0))
        return false;
    std::vector<std::int32_t> cells;
    vm.GetStack().SaveTo(cells);
    if (!out.WriteInt(static_cast<std::int32_t>(cells.size())) || !out.WriteIntRun(cells))
        return false;
    if (!vm.GetLocalPageStack().Save(out) || !vm.GetCallKindStack().Save(out) ||
        !vm.GetStructPageStack().Save(out)) {
        return false;
    }
    const CIntStack& returns = vm.GetReturnStack();
    if (!out.WriteInt(static_cast<std::int32_t>(returns.GetCount())))
        return false;
    // Written one by one as code records, not by the stack's own Save, so that return addresses
    // can also be placed again in a rebuilt script.
    for (std::size_t i = 0; i < returns.GetCount(); ++i) {
        if (!WriteCodeRecord(out, script, returns.At(i)))
            return false;
    }
    // The first 0 is a dropped field and the second a pair count of zero, so no pairs follow it.
    if (!out.WriteInt(pages.GetGlobalPageNumber()) || !out.WriteInt(0) || !out.WriteInt(0) ||
        !out.WriteInt(pages.GetSerialCounter()) || !out.WriteInt(pages.GetTableSize())) {
        return false;
    }
    // Numbers without a page are written too, because a page's place in the file is its number.
    for (std::int32_t number = 0; number < pages.GetTableSize(); ++number) {
        if (!WritePage(out, script, pages.GetPage(number)))
            return false;
    }
    if (!out.WriteInt(script.GetFunctionCount()))
        return false;
    // The order matters: when loading, the place of a name in this list is taken as the function's
    // saved number.
    for (const CFunction& function : script.GetFunctions()) {
        if (!out.WriteString(function.m_name))
            return false;
    }
    return true;
}

bool SaveResume(CJaffaVM& vm, const std::string& folder, const std::string& key, const std::string& name) {
    CResumeManager& manager = vm.GetResumeManager();
    std::vector<std::string> comments;
    // Comments already stored under this name and key are carried over into the new save. The
    // result can be ignored, since a failed read leaves the list empty.
    ReadResumeComments(manager, folder, name, key, comments);
    CWriteFile out;
    // The payload is complete before the storage is touched, so a state that cannot be written
    // leaves an existing save in place.
    if (!BuildResumePayload(vm, key, comments, out))
        return false;
    return manager.WriteFile(folder, name, out, true);
}

// Up to the swap a failure leaves the running state alone. The result may still hold the checksum
// note or the function names of a refused file.
bool LoadResume(CJaffaVM& vm, const std::string& folder, const std::string& key, const std::string& name,
                CResume& result) {
    result.Clear();
    CReadFile in;
    if (!vm.GetResumeManager().ReadFile(folder, name, in, true))
        return false;
    SavedState state;
    CResumeReader reader(vm, in, result);
    if (!reader.Read(key, state))
        return false;
    if (!CheckState(state, vm.GetScript().GetCodeSize()))
        return false;
    // Lower versions have no name list, so their function numbers stay as saved. Translation uses
    // the owners set by ReadPage and works on pages the manager does not hold yet.
    if (reader.HasFunctionNames()) {
        const CFunctionTranslator translator(vm.GetScript(), result.m_functionNames);
        for (const std::unique_ptr<CPage>& page : state.pages) {
            if (page)
                translator.TranslatePage(*page);
        }
    }

    // Everything is read and checked: the saved state replaces the running one.
    vm.SetInstructionPointer(vm.GetCodeBase() + state.ip);
    vm.GetStack().RestoreFrom(state.operands);
    state.returns.CopyTo(vm.GetReturnStack());
    state.locals.CopyTo(vm.GetLocalPageStack());
    state.kinds.CopyTo(vm.GetCallKindStack());
    state.structs.CopyTo(vm.GetStructPageStack());
    CPageManager& pages = vm.GetPageManager();
    // The running pages must go first, so that the numbers handed out below start afresh.
    pages.Clear();
    pages.SetGlobalPageNumber(state.globalPage);
    pages.SetSerialCounter(state.serialCounter);
    for (std::unique_ptr<CPage>& page : state.pages) {
        // A number is drawn for empty entries as well. Slots and stacks refer to pages by their
        // index in the file, so each number drawn must equal that index.
        const std::int32_t number = pages.NewNumber();
        if (page)
            pages.Store(number, std::move(page));
    }
    // The selections need the restored stacks and stored pages, so they come last. A false from
    // here on reaches the caller after the running state has already been replaced.
    vm.SelectGlobalPage();
    return vm.SelectLocalPage() && vm.SelectStructPage();
}

// Reads only the head of a save, up to the end of its comments. Files below version 7 have none
// and give false, as does another key; the list is empty after every failure.
bool ReadResumeComments(CResumeManager& manager, const std::string& folder, const std::string& name,
                        const std::string& key, std::vector<std::string>& texts) {
    texts.clear();
    CReadFile in;
    std::string tag;
    std::string savedKey;
    std::int32_t version = 0;
    std::int32_t count = 0;
    // The tests must stay in this order, because each read moves the position to the field the
    // next one expects. The count may not exceed the bytes left, as a text takes at least one
    // byte, which also bounds the resize below.
    if (!manager.ReadFile(folder, name, in, true) || !in.ReadString(tag) || tag != kTag ||
        !in.ReadInt(version) || version < 7 || !in.ReadString(savedKey) || savedKey != key ||
        !in.ReadInt(count) || count < 0 || static_cast<std::uint32_t>(count) > in.GetRemaining()) {
        return false;
    }
    texts.resize(static_cast<std::size_t>(count));
    for (std::string& text : texts) {
        if (!in.ReadString(text)) {
            texts.clear();
            return false;
        }
    }
    return true;
}

// Replaces the comments and keeps the saved state behind them byte for byte, without interpreting
// it. With no matching save, a file of head and comments alone is written; ReadResumeComments can
// read it, but LoadResume finds no state in it and fails.
bool WriteResumeComments(CResumeManager& manager, const std::string& folder, const std::string& key,
                         const std::string& name, const std::vector<std::string>& texts) {
    // The state part of an existing save of this key: every byte after its comments.
    std::int32_t version = kResumeVersion;
    std::vector<std::uint8_t> state;
    CReadFile in;
    std::string tag;
    std::string savedKey;
    std::int32_t savedVersion = 0;
    std::int32_t count = 0;
    if (manager.ReadFile(folder, name, in, true) && in.ReadString(tag) && tag == kTag &&
        in.ReadInt(savedVersion) && savedVersion >= 7 && in.ReadString(savedKey) && savedKey == key &&
        in.ReadInt(count) && count >= 0) {
        std::string text;
        // The position marks the start of the state only if every old comment could be read past;
        // otherwise the state is not taken over.
        bool skipped = true;
        for (std::int32_t i = 0; i < count && skipped; ++i)
            skipped = in.ReadString(text);
        if (skipped) {
            const std::uint8_t* rest = in.GetBlock().GetData() + in.GetPosition();
            state.assign(rest, rest + in.GetRemaining());
            // The copied bytes keep the layout of the version they were saved with, so the new
            // head must name that version and not the current one.
            version = savedVersion;
        }
    }
    CWriteFile out;
    if (!out.WriteString(kTag) || !out.WriteInt(version) || !out.WriteString(key) ||
        !out.WriteInt(static_cast<std::int32_t>(texts.size()))) {
        return false;
    }
    for (const std::string& text : texts) {
        if (!out.WriteString(text))
            return false;
    }
    if (!state.empty() && !out.Write(state.data(), static_cast<std::uint32_t>(state.size())))
        return false;
    return manager.WriteFile(folder, name, out, true);
}

}  // namespace kolm3vm
