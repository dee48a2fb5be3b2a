/*
 * Keeps script pages in a table indexed by number and counts the references to each. Creating a
 * page takes a free number, then a pooled or new page object, and stores it under that number.
 * DeletePage tears a page down at its last reference and hands object and number back for reuse,
 * while ReleasePage lowers counts and runs destructors but leaves the pages in the table. Teardown
 * can run script code that retires pages, so the code looks pages up again by number after such
 * steps instead of keeping a pointer. Struct, array and range copies build on these calls.
 */
#include "script_vm/heap/page_manager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/script/jab_file.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

namespace {

// Hands each slot of page `number` that is not a plain value and holds a
// number other than -1 (last slot first) to release, with the page looked up
// again, the slot and the number; false for a missing page, an unknown slot
// type or a failed release. release may run script code.
template <typename Release>
bool ForEachHeldPage(const CPageManager& pages, std::int32_t number, Release release) {
    CPage* page = pages.GetPage(number);
    if (!page)
        return false;
    // With only plain slots there is no page number to hand on, so the walk over the slots is
    // skipped.
    if (page->HasOnlyPlainSlots())
        return true;
    for (std::int32_t slot = static_cast<std::int32_t>(page->m_slotTypes.size()) - 1; slot >= 0; --slot) {
        // The previous release may have run script code that retired this page, so the pointer
        // from the last round cannot be kept.
        page = pages.GetPage(number);
        if (!page)
            return false;
        const SlotClass slotClass = GetSlotClass(page->m_slotTypes[static_cast<std::size_t>(slot)]);
        if (slotClass == SlotClass::Invalid)
            return false;
        if (slotClass == SlotClass::Plain)
            continue;
        std::int32_t value = -1;
        if (!page->GetInt(slot, value))
            return false;
        if (value == -1)
            continue;
        if (!release(*page, slot, value))
            return false;
    }
    return true;
}

// Copies the text of string page source into string page target.
bool CopyText(const CPageManager& pages, std::int32_t target, std::int32_t source) {
    CPage* text = pages.GetPage(target);
    const CPage* origin = pages.GetPage(source);
    return text && origin && text->CopyString(*origin);
}

// How the range operations write a value into an element of an array.
enum class ElementWrite { Value, Text, Struct, Refused };

// By array type: how CopyRange and FillRange write an element (FillRange
// refuses most reference arrays); any other type is refused by both.
struct RangeWrites {
    std::int32_t arrayType;
    ElementWrite copy;
    ElementWrite fill;
};
constexpr RangeWrites kRangeWrites[] = {
    {TYPE_ARRAY_INT, ElementWrite::Value, ElementWrite::Value},
    {TYPE_REF_ARRAY_INT, ElementWrite::Value, ElementWrite::Refused},
    {TYPE_ARRAY_FLOAT, ElementWrite::Value, ElementWrite::Value},
    {TYPE_REF_ARRAY_FLOAT, ElementWrite::Value, ElementWrite::Refused},
    {TYPE_ARRAY_FUNCTYPE, ElementWrite::Value, ElementWrite::Value},
    {TYPE_REF_ARRAY_FUNCTYPE, ElementWrite::Value, ElementWrite::Refused},
    {TYPE_ARRAY_BOOL, ElementWrite::Value, ElementWrite::Value},
    {TYPE_REF_ARRAY_BOOL, ElementWrite::Value, ElementWrite::Refused},
    {TYPE_ARRAY_STRING, ElementWrite::Text, ElementWrite::Text},
    {TYPE_REF_ARRAY_STRING, ElementWrite::Text, ElementWrite::Text},
    {TYPE_ARRAY_STRUCT, ElementWrite::Struct, ElementWrite::Struct},
    {TYPE_REF_ARRAY_STRUCT, ElementWrite::Struct, ElementWrite::Refused},
};

// How one operation (&RangeWrites::copy or ::fill) writes into an array of that type.
ElementWrite RangeWriteOf(std::int32_t arrayType, ElementWrite RangeWrites::*operation) {
    for (const RangeWrites& writes : kRangeWrites) {
        if (writes.arrayType == arrayType)
            return writes.*operation;
    }
    return ElementWrite::Refused;
}

// Writes value into slot index of array, whose value there is element (the
// element's own page for texts and structs).
bool WriteElement(CPageManager& pages, ElementWrite how, CPage& array, std::int32_t index,
                  std::int32_t element, std::int32_t value) {
    switch (how) {
        // The result of SetInt is not needed: CopyRange and FillRange have both read this same
        // slot with GetInt just before.
        case ElementWrite::Value:
            array.SetInt(index, value);
            return true;
        case ElementWrite::Text:
            return CopyText(pages, element, value);
        case ElementWrite::Struct:
            // This can run destructors through ReleaseRefMembers, so the array reference must not
            // be used after it.
            return pages.AssignStruct(element, value);
        default:
            return false;
    }
}

}  // namespace

// The cache only stores the this pointer it is given here, so it does not matter that the manager
// is still being built.
CPageManager::CPageManager(IPageOwner* owner)
    : m_owner(owner), m_current(owner ? &owner->GetCurrentPages() : nullptr), m_cache(this) {}

CPageManager::~CPageManager() {
    Clear();
}

// Counts the occupied entries by walking the whole table; GetTableSize also counts the holes.
std::int32_t CPageManager::GetPageCount() const {
    return static_cast<std::int32_t>(std::count_if(
        m_pages.begin(), m_pages.end(), [](const std::unique_ptr<CPage>& page) { return page != nullptr; }));
}

// Reached from NewNumber when the free list is empty, which grows the table by one entry, or when
// its last number is outside the table or already holds a page, which is reported as an error.
std::int32_t CPageManager::NewNumberSlowly() {
    if (!m_freeNumbers.empty()) {
        const std::int32_t number = m_freeNumbers.back();
        // The number leaves the list before it is checked, so a bad one is dropped and the next
        // call sees the entry below it.
        m_freeNumbers.pop_back();
        if (static_cast<std::uint32_t>(number) >= m_pages.size() ||
            m_pages[static_cast<std::size_t>(number)]) {
            usernotice::ErrorBox("%s", common::SJ("ページNULLチェックエラー").c_str());
            return -1;
        }
        return number;
    }
    // Numbers are 32-bit signed and -1 means failure, so the table stops growing at 2147483647
    // entries and the highest number is 2147483646.
    if (m_pages.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    // The new entry stays null until Store. It is not in the free list either, so a caller that
    // gets no page for it has to give the number back.
    m_pages.emplace_back();
    return static_cast<std::int32_t>(m_pages.size() - 1);
}

// The number is not checked here. A page still stored under it would be destroyed by the
// assignment.
void CPageManager::Store(std::int32_t number, std::unique_ptr<CPage> page) {
    m_pages[static_cast<std::size_t>(number)] = std::move(page);
}

// Takes the number first and the page second; if the page cannot be made, the number returns to
// the free list, so a failed call loses no table entry.
std::int32_t CPageManager::NewPage(std::int32_t kind) {
    const std::int32_t number = NewNumber();
    if (number < 0)
        return -1;
    // A pooled page is prepared here, where its serial comes from.
    std::unique_ptr<CPage> page = m_cache.TakePooled();
    if (page) {
        // A pooled page still has the fields of its former use, so they are reset for the new kind
        // and given a fresh serial. If a string page then cannot hold its empty text, the object
        // is destroyed rather than put back in the pool.
        page->ResetFields(kind, NextSerial());
        if (kind == PAGE_STRING && !page->SetEmptyText())
            page = nullptr;
    } else {
        // TakePooled has just found the pool empty, so Take builds a new page here.
        page = m_cache.Take(kind);
    }
    if (!page) {
        m_freeNumbers.push_back(number);
        return -1;
    }
    Store(number, std::move(page));
    return number;
}

bool CPageManager::AddRef(std::int32_t number) {
    CPage* page = GetPage(number);
    if (!page)
        return false;
    ++page->m_refCount;
    return true;
}

bool CPageManager::DeletePage(std::int32_t number) {
    CPage* page = GetPage(number);
    if (!page)
        return false;
    // Other holders remain, so only the count changes: a count of 3 becomes 2 and the page stays
    // as it is.
    if (page->m_refCount != 1) {
        --page->m_refCount;
        return true;
    }
    // Nothing to tear down: a text, delegate entries, or locals of plain values.
    if (page->m_kind == PAGE_STRING || page->m_kind == PAGE_DELEGATE ||
        (page->m_kind == PAGE_LOCAL && page->HasOnlyPlainSlots())) {
        page->m_refCount = 0;
        Retire(number);
        return true;
    }
    // The count stays at 1 during the teardown so that a new reference bound by a destructor shows
    // up. In that case it goes to 2, the decrement below leaves 1, and the page is kept.
    switch (page->m_kind) {
        case PAGE_GLOBAL:
            if (!ReleaseGlobalMembers())
                return false;
            break;
        case PAGE_LOCAL:
            if (!DeleteMembers(number))
                return false;
            break;
        case PAGE_ARRAY:
            if (!ReleaseArrayPage(number))
                return false;
            break;
        case PAGE_STRUCT:
            // The last reference of an object whose destructor is still running
            // is the teardown's own hold; it is dropped once the destructor returns.
            if (page->m_destructorState == DestructorState::Running)
                return false;
            // The destructor comes first because its script code can still read the members;
            // afterwards their slots hold -1.
            if (!RunDestructor(number) || !DeleteMembers(number))
                return false;
            break;
        case PAGE_STRING:
        case PAGE_DELEGATE:
            break;
        default:
            return false;
    }
    // The teardown may have run script code; look the page up again.
    page = GetPage(number);
    if (!page)
        return false;
    if (--page->m_refCount > 0)
        return true;  // a destructor bound a new reference
    Retire(number);
    return true;
}

void CPageManager::Retire(std::int32_t number) {
    // The current-page pointers must let go of the page while it is still in the table, because
    // the next call puts it in the pool or deletes it.
    if (m_current)
        m_current->Forget(m_pages[static_cast<std::size_t>(number)].get());
    RetireForgotten(number);
}

bool CPageManager::ReleaseArrayPage(std::int32_t number) {
    CPage* page = GetPage(number);
    return page && page->Free();
}

// Gives up every page held by the slots of this page. A slot naming a page that is gone makes
// DeletePage, and so the whole call, fail.
bool CPageManager::DeleteMembers(std::int32_t number) {
    return ForEachHeldPage(*this, number, [this](CPage& page, std::int32_t slot, std::int32_t value) {
        // Cleared before the deletion: script code run by DeletePage then finds no number of a
        // page being torn down, and a second pass cannot release it twice. The page reference may
        // also be stale once DeletePage returns.
        page.SetInt(slot, -1);
        return DeletePage(value);
    });
}

// Runs the destructor named by the page's struct record, if it has not run yet. False means a
// missing page or record, no owner to run the method, or a method that failed; an object without a
// destructor is simply marked done.
bool CPageManager::RunDestructor(std::int32_t number) {
    CPage* page = GetPage(number);
    if (!page)
        return false;
    const COwnerEntry* owner = page->GetOwnerRecord();
    if (!owner || !owner->m_struct)
        return false;
    // Every object's destructor runs once, however often its count reaches 0.
    if (page->m_destructorState != DestructorState::NotRun)
        return true;
    const std::int32_t destructor = owner->m_struct->m_destructor;
    page->ForgetPreparation();
    if (destructor == -1) {
        page->m_destructorState = DestructorState::Done;
        return true;
    }
    if (!m_owner)
        return false;
    // Hold the object while its destructor runs: the method's own release of
    // it must not tear it down a second time.
    page->m_destructorState = DestructorState::Running;
    ++page->m_refCount;
    const bool ran = m_owner->RunStructMethod(number, destructor);
    // The method is script code and may have changed the table, so the old pointer is not used
    // again.
    page = GetPage(number);
    if (!page)
        return false;
    // A plain decrement takes back the extra hold. DeletePage here would start the teardown a
    // second time from inside itself.
    --page->m_refCount;
    page->ForgetPreparation();
    // Set even when the method failed, so a failed destructor is reported once through the return
    // value and not tried again.
    page->m_destructorState = DestructorState::Done;
    return ran;
}

// At count 0 the page lets go of what it holds, but it keeps its table entry and number, so other
// pages can still name it while everything is being finalised.
bool CPageManager::ReleasePage(std::int32_t number) {
    CPage* page = GetPage(number);
    if (!page)
        return false;
    const std::int32_t count = --page->m_refCount;
    // Reached when the count was already 0 before this call: 0 becomes -1, which means more
    // releases than references.
    if (count < 0) {
        usernotice::ErrorBox(common::SJ("ReleasePage(%d)で参照カウンタが【 %d 】です").c_str(), number,
                             count);
        return false;
    }
    if (count > 0)
        return true;
    switch (page->m_kind) {
        case PAGE_LOCAL:
            return ReleaseMembers(number);
        case PAGE_ARRAY:
            return FinalizeArray(number);
        case PAGE_STRUCT:
            return RunDestructor(number) && ReleaseMembers(number);
        case PAGE_STRING:
        case PAGE_DELEGATE:
            return true;
        // A global page is not finalised here; ReleaseGlobalMembers does that.
        default:
            return false;
    }
}

// Walks the levels of an array with an explicit stack instead of recursion. For a 2 by 3 struct
// array the outer page has m_subDimensions 1 and names two pages with 0; the stack hands out the
// second of these first, and its three elements are finalised in ascending order.
bool CPageManager::FinalizeArray(std::int32_t number) {
    std::vector<std::int32_t> pending{number};
    std::vector<std::int32_t> values;
    while (!pending.empty()) {
        const std::int32_t current = pending.back();
        pending.pop_back();
        CPage* level = GetPage(current);
        // A missing or unallocated level has no elements and is skipped without making the call
        // fail.
        if (!level || !level->m_allocated)
            continue;
        const std::int32_t depth = level->m_subDimensions;
        const std::int32_t type = level->m_arrayType;
        // The slots are copied because destructors run further down may change or retire this
        // level while its elements are being visited.
        values.assign(level->Slots(), level->Slots() + level->GetSlotCount());
        if (depth > 0) {
            for (std::int32_t sub : values) {
                const CPage* subPage = GetPage(sub);
                // Each level lies one below the last, so the walk ends.
                if (subPage && subPage->m_subDimensions == depth - 1)
                    pending.push_back(sub);
            }
        } else if (type == TYPE_ARRAY_STRUCT) {
            // Elements are finalised directly, without lowering their counts. A slot of -1 holds
            // no object; any other number must name a struct page, or RunDestructor returns false
            // and the walk stops.
            for (std::int32_t element : values) {
                if (element == -1)
                    continue;
                if (!RunDestructor(element) || !ReleaseMembers(element))
                    return false;
            }
        }
    }
    return true;
}

// Unlike DeleteMembers this leaves the numbers in the slots, since the pages they name stay in the
// table.
bool CPageManager::ReleaseMembers(std::int32_t number) {
    return ForEachHeldPage(*this, number,
                           [this](CPage&, std::int32_t, std::int32_t value) { return ReleasePage(value); });
}

bool CPageManager::ReleaseGlobalMembers() {
    if (m_globalPage == -1)
        return true;
    const bool released = ReleaseMembers(m_globalPage);
    // Forgotten even if a release failed, so a second call finds -1 and does not lower the same
    // counts again.
    m_globalPage = -1;
    return released;
}

// Makes a string page from a C string, with null taken as the empty text. On failure number is -1
// and no page is left behind.
bool CPageManager::NewStringPageFrom(const char* text, std::int32_t& number) {
    number = NewPage(PAGE_STRING);
    if (number < 0)
        return false;
    const char* given = text ? text : "";
    // The text ends at its NUL: nothing to look for inside it.
    if (!GetPage(number)->AssignText(given, std::strlen(given), false)) {
        DeletePage(number);
        number = -1;
        return false;
    }
    return true;
}

// The source is checked before a page is made, so an unknown number costs nothing. The copy is a
// separate page with its own count, and it is deleted again if the text cannot be copied.
std::int32_t CPageManager::DuplicateStringPage(std::int32_t number) {
    if (!GetPage(number))
        return -1;
    const std::int32_t copy = NewPage(PAGE_STRING);
    if (copy < 0)
        return -1;
    if (!GetPage(copy)->CopyString(*GetPage(number))) {
        DeletePage(copy);
        return -1;
    }
    return copy;
}

std::int32_t CPageManager::NewStringPage() {
    return NewPage(PAGE_STRING);
}

std::int32_t CPageManager::NewDelegatePage() {
    return NewPage(PAGE_DELEGATE);
}

// Sets only the type fields. Dimensions and elements come later through Alloc, as in
// CreateArrayCopy.
std::int32_t CPageManager::NewArrayPage(std::int32_t arrayType, std::int32_t structType) {
    const std::int32_t number = NewPage(PAGE_ARRAY);
    if (number < 0)
        return -1;
    CPage* page = GetPage(number);
    page->ForgetPreparation();
    page->m_arrayType = arrayType;
    page->m_structType = structType;
    return number;
}

bool CPageManager::NewLocalPage(const CFunction& function, std::int32_t& number) {
    number = NewPage(PAGE_LOCAL);
    if (number < 0)
        return false;
    CPage* page = GetPage(number);
    // Functions whose locals are all plain values take a shorter setup; the others need the
    // variable records to give each slot its type.
    if (function.m_plainLocals)
        return page->InitPlainLocals(function);
    return page->InitLocals(function.m_number, function.m_localCount, function.m_variables);
}

// A local page that also names its object. The number of the object is stored without raising its
// count, so this call does not keep the object alive.
bool CPageManager::NewMethodPage(const CFunction& function, std::int32_t thisPage, std::int32_t& number) {
    if (!NewLocalPage(function, number))
        return false;
    CPage* page = GetPage(number);
    page->ForgetPreparation();
    page->m_thisPage = thisPage;
    return true;
}

bool CPageManager::CreateStructPage(std::int32_t structNumber, bool callConstructor, std::int32_t& number) {
    const CJabFile* script = GetScript();
    const CStructDef* def = script ? script->GetStruct(structNumber) : nullptr;
    if (!def)
        return false;
    number = NewPage(PAGE_STRUCT);
    if (number < 0)
        return false;
    // Struct records follow other owner records in one index range. If the first struct record is
    // at 40, struct 3 has owner index 43.
    const std::int32_t owner = script->GetFirstStructOwnerIndex() + structNumber;
    if (!GetPage(number)->InitMembers(def->m_members, owner, callConstructor))
        return false;
    // Runs only after the members are set up, because the constructor works on the finished page.
    // A constructor number of -1 means the struct has none.
    if (callConstructor && def->m_constructor != -1) {
        if (!m_owner || !m_owner->RunStructMethod(number, def->m_constructor))
            return false;
    }
    return true;
}

// The constructor is skipped since the copy overwrites the members anyway. CopyStruct copies
// reference slots as bare numbers, so AddRefMembers then counts the references the new object
// holds.
bool CPageManager::CreateStructCopy(std::int32_t source, std::int32_t structNumber, std::int32_t& number) {
    return CreateStructPage(structNumber, false, number) && CopyStruct(number, source) &&
           AddRefMembers(number);
}

// Copies member by member, following the struct record of the source. Texts, nested structs,
// arrays and delegates are copied into the pages the destination already owns; plain and reference
// slots are copied as numbers. Counts of references directly in the destination are left to the
// caller, which releases the old ones before and adds the new ones after.
bool CPageManager::CopyStruct(std::int32_t destination, std::int32_t source) {
    const CPage* from = GetPage(source);
    if (!from || !GetPage(destination))
        return false;
    const COwnerEntry* owner = from->GetOwnerRecord();
    if (!owner || !owner->m_struct)
        return false;
    const std::vector<CVariable>& members = owner->m_struct->m_members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto slot = static_cast<std::int32_t>(i);
        // Copying the previous member may have freed or created pages, so both objects are looked
        // up for each member.
        from = GetPage(source);
        CPage* to = GetPage(destination);
        if (!from || !to)
            return false;
        // A source page with fewer slots than its struct has members ends the copy early, and this
        // counts as success.
        if (!from->HasSlot(slot))
            break;
        std::int32_t value = 0;
        from->GetInt(slot, value);
        const CVariable& member = members[i];
        std::int32_t target = -1;
        const SlotClass slotClass = GetSlotClass(member.m_type);
        if (slotClass == SlotClass::Plain || slotClass == SlotClass::Reference) {
            if (!to->SetInt(slot, value))
                return false;
            continue;
        }
        if (!to->GetInt(slot, target))
            return false;
        if (member.m_type == TYPE_STRING) {
            if (!CopyText(*this, target, value))
                return false;
        } else if (member.m_type == TYPE_STRUCT) {
            // The caller's AddRefMembers sees only the slots of the outer object, so the
            // references inside a nested struct are counted here.
            if (!CopyStruct(target, value) || !AddRefMembers(target))
                return false;
        } else if (IsArrayType(member.m_type)) {
            CPage* array = GetPage(target);
            const CPage* origin = GetPage(value);
            if (!array || !origin)
                return false;
            // The old elements go first, so an unallocated source leaves the destination array
            // unallocated too.
            if (array->m_allocated && !array->Free())
                return false;
            if (!origin->m_allocated)
                continue;
            std::vector<std::int32_t> sizes;
            if (!origin->GetDims(sizes) || static_cast<std::size_t>(origin->m_rank) != sizes.size())
                return false;
            array->ForgetPreparation();
            array->m_arrayType = member.m_type;
            array->m_structType = member.m_structNumber;
            if (!array->Alloc(origin->m_rank, sizes.data(), false))
                return false;
            array = GetPage(target);
            origin = GetPage(value);
            if (!array || !origin || !array->CopyContents(*origin))
                return false;
        } else if (member.m_type == TYPE_DELEGATE) {
            CPage* entries = GetPage(target);
            const CPage* origin = GetPage(value);
            if (!entries || !origin || !entries->CopyDelegateEntries(*origin))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool CPageManager::AssignStruct(std::int32_t destination, std::int32_t source) {
    // An object assigned to itself stays as it is; copying member by member
    // would free its arrays before reading them.
    if (destination == source)
        return GetPage(source) != nullptr;
    // The order keeps the counts right. If both objects refer to a page with count 2, the release
    // lowers it to 1, the copy writes the same number back, and the last step restores 2.
    // Releasing after the copy would drop the new references instead of the old.
    return ReleaseRefMembers(destination) && CopyStruct(destination, source) && AddRefMembers(destination);
}

// Raises the count of each page named by a reference slot of this page. Slots that name no page
// are passed over, and nested structs are not entered.
bool CPageManager::AddRefMembers(std::int32_t number) {
    CPage* page = GetPage(number);
    if (!page)
        return false;
    for (std::size_t i = 0; i < page->m_slotTypes.size(); ++i) {
        if (!IsReferenceType(page->m_slotTypes[i]))
            continue;
        std::int32_t value = -1;
        if (page->GetInt(static_cast<std::int32_t>(i), value) && GetPage(value))
            ++GetPage(value)->m_refCount;
    }
    return true;
}

// Drops only the references. The strings, arrays and nested structs owned by the object stay,
// because CopyStruct writes into those pages.
bool CPageManager::ReleaseRefMembers(std::int32_t number) {
    CPage* page = GetPage(number);
    if (!page)
        return false;
    for (std::int32_t slot = static_cast<std::int32_t>(page->m_slotTypes.size()) - 1; slot >= 0; --slot) {
        page = GetPage(number);
        if (!page)
            return false;
        if (!IsReferenceType(page->m_slotTypes[static_cast<std::size_t>(slot)]))
            continue;
        std::int32_t value = -1;
        if (!page->GetInt(slot, value) || value == -1)
            continue;
        // Cleared before the release, since DeletePage may run a destructor that looks at this
        // object.
        page->SetInt(slot, -1);
        CPage* named = GetPage(value);
        // A number without a page is tolerated here, while DeleteMembers treats it as a failure.
        if (!named)
            continue;
        if (named->m_refCount == 1) {
            if (!DeletePage(value))
                return false;
        } else {
            --named->m_refCount;
        }
    }
    return true;
}

bool CPageManager::GetSlot(std::int32_t number, std::int32_t slot, std::int32_t& value) const {
    const CPage* page = GetPage(number);
    return page && page->GetInt(slot, value);
}

bool CPageManager::SetSlot(std::int32_t number, std::int32_t slot, std::int32_t value) {
    CPage* page = GetPage(number);
    return page && page->SetInt(slot, value);
}

bool CPageManager::SetSlotPair(std::int32_t number, std::int32_t slot, std::int32_t first,
                               std::int32_t second) {
    CPage* page = GetPage(number);
    if (!page || !page->SetInt(slot, first))
        return false;
    // The limit is tested before adding 1, which would overflow for the highest slot number. A
    // false return from this line leaves the first value written.
    return slot != std::numeric_limits<std::int32_t>::max() && page->SetInt(slot + 1, second);
}

// Exchanges the contents and sizes of two pages, while counts, types and other fields stay. With 8
// and 12 bytes, the first page ends with 12 and the second with 8.
bool CPageManager::SwapMemory(std::int32_t a, std::int32_t b) {
    CPage* first = GetPage(a);
    CPage* second = GetPage(b);
    if (!first || !second)
        return false;
    if (first == second)
        return true;
    // The first page is overwritten next, so its bytes are kept aside until the second page can
    // take them.
    const std::vector<std::uint8_t> copy(first->GetBuffer(), first->GetBuffer() + first->GetSize());
    if (!first->SetSize(second->GetSize()))
        return false;
    if (second->GetSize())
        std::memcpy(first->GetBuffer(), second->GetBuffer(), second->GetSize());
    if (!second->SetSize(static_cast<std::uint32_t>(copy.size())))
        return false;
    if (!copy.empty())
        std::memcpy(second->GetBuffer(), copy.data(), copy.size());
    return true;
}

// Exchanges what two array pages contain along with the fields describing their shape. Numbers and
// reference counts stay put, so holders of either number now see the other array.
bool CPageManager::SwapPages(std::int32_t a, std::int32_t b) {
    if (!SwapMemory(a, b))
        return false;
    // SwapMemory succeeds only when both pages exist, so these lookups need no null check.
    CPage* first = GetPage(a);
    CPage* second = GetPage(b);
    first->ForgetPreparation();
    second->ForgetPreparation();
    std::swap(first->m_subDimensions, second->m_subDimensions);
    std::swap(first->m_arrayType, second->m_arrayType);
    std::swap(first->m_structType, second->m_structType);
    std::swap(first->m_rank, second->m_rank);
    std::swap(first->m_allocated, second->m_allocated);
    return true;
}

bool CPageManager::CreateArrayCopy(std::int32_t source, std::int32_t& number) {
    const CPage* origin = GetPage(source);
    if (!origin)
        return false;
    number = NewArrayPage(origin->m_arrayType, origin->m_structType);
    if (number < 0)
        return false;
    origin = GetPage(source);
    CPage* copy = GetPage(number);
    copy->ForgetPreparation();
    copy->m_subDimensions = origin->m_subDimensions;
    copy->m_rank = origin->m_rank;
    // An unallocated source gives a copy with the same type and shape fields but no elements.
    if (!origin->m_allocated)
        return true;
    std::vector<std::int32_t> sizes;
    if (!origin->GetDims(sizes) || static_cast<std::size_t>(origin->m_rank) != sizes.size() ||
        !copy->Alloc(origin->m_rank, sizes.data(), false)) {
        return false;
    }
    copy = GetPage(number);
    origin = GetPage(source);
    return copy && origin && copy->CopyContents(*origin);
}

bool CPageManager::CopyRange(std::int32_t destination, std::int32_t destinationStart, std::int32_t source,
                             std::int32_t sourceStart, std::int32_t count, std::int32_t& copied) {
    copied = 0;
    const CPage* to = GetPage(destination);
    const CPage* from = GetPage(source);
    if (!to || !from)
        return false;
    // Negative starts move both ranges on and shorten them (64 bits: no wrap).
    std::int64_t a = sourceStart;
    std::int64_t b = destinationStart;
    std::int64_t k = count;
    // Each negative start cuts the range by the part before index 0. Source start -2, destination
    // start 0 and count 5 become 0, 2 and 3. With -2, -3 and 10 the first step gives 0, -1 and 8,
    // the second 1, 0 and 7.
    while (a < 0 || b < 0) {
        if (a < 0) {
            k += a;
            b -= a;
            a = 0;
        }
        if (b < 0) {
            k += b;
            a -= b;
            b = 0;
        }
    }
    k = std::min({k, from->GetCount() - a, to->GetCount() - b});
    // An empty range succeeds with copied at 0. This comes before the level and type checks, so
    // even an array type that is otherwise refused passes here.
    if (k <= 0)
        return true;
    // Above the innermost level the slots name sub-array pages, which a copy
    // by value or by text would alias or overwrite.
    if (to->m_subDimensions != 0 || from->m_subDimensions != 0)
        return false;
    const ElementWrite how = RangeWriteOf(to->m_arrayType, &RangeWrites::copy);
    // Within one array a forward copy to a higher start would overwrite elements before reading
    // them. With a = 0, b = 2 and k = 5 it would replace slot 2 before copying it; going
    // backwards, slot 4 goes to 6 first and slot 0 to 2 last.
    const bool backwards = destination == source && a < b && b < a + k;
    for (std::int64_t j = 0; j < k; ++j) {
        const std::int64_t i = backwards ? k - 1 - j : j;
        // A struct assignment may run destructors: look the pages up each time.
        CPage* target = GetPage(destination);
        from = GetPage(source);
        std::int32_t value = 0;
        std::int32_t element = -1;
        if (!target || !from || !from->GetInt(static_cast<std::int32_t>(a + i), value) ||
            !target->GetInt(static_cast<std::int32_t>(b + i), element)) {
            return false;
        }
        if (!WriteElement(*this, how, *target, static_cast<std::int32_t>(b + i), element, value))
            return false;
    }
    // Set only after the last element. If one fails midway, copied stays 0 although the earlier
    // elements have been written.
    copied = static_cast<std::int32_t>(k);
    return true;
}

bool CPageManager::FillRange(std::int32_t number, std::int32_t start, std::int32_t count, std::int32_t value,
                             std::int32_t& filled) {
    filled = 0;
    const CPage* page = GetPage(number);
    if (!page)
        return false;
    std::int64_t i = start;
    std::int64_t k = count;
    // The part before index 0 is cut off, not moved: start -2 with count 5 fills slots 0 to 2.
    if (i < 0) {
        k += i;
        i = 0;
    }
    k = std::min<std::int64_t>(k, page->GetCount() - i);
    if (k <= 0)
        return true;
    // Above the innermost level the slots name sub-array pages.
    if (page->m_subDimensions != 0)
        return false;
    const ElementWrite how = RangeWriteOf(page->m_arrayType, &RangeWrites::fill);
    // For text and struct arrays each element page receives its own copy of the page named by
    // value, so the elements do not share it.
    for (std::int64_t j = i; j < i + k; ++j) {
        CPage* array = GetPage(number);
        std::int32_t element = -1;
        if (!array || !array->GetInt(static_cast<std::int32_t>(j), element))
            return false;
        if (!WriteElement(*this, how, *array, static_cast<std::int32_t>(j), element, value))
            return false;
    }
    filled = static_cast<std::int32_t>(k);
    return true;
}

// Collects the holes of the table in ascending order. NewNumber takes from the back, so with holes
// 2, 5 and 9 the next number given is 9.
void CPageManager::RebuildFreeNumbers() {
    m_freeNumbers.clear();
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (!m_pages[i])
            m_freeNumbers.push_back(static_cast<std::int32_t>(i));
    }
}

void CPageManager::ForgetPreparations() {
    for (const auto& page : m_pages) {
        if (page)
            page->ForgetPreparation();
    }
    for (std::size_t i = 0; i < m_cache.GetCount(); ++i)
        m_cache.GetPooled(i)->ForgetPreparation();
}

// Destroys the page objects directly instead of going through DeletePage, so this class runs no
// script destructors here. The global page number and the serial counter keep their values.
void CPageManager::Clear() {
    m_pages.clear();
    m_cache.Clear();
    m_freeNumbers.clear();
}

std::uint64_t CPageManager::GetMemoryUse() const {
    std::uint64_t total = 0;
    for (const auto& page : m_pages) {
        if (!page)
            continue;
        if (page->m_kind == PAGE_STRING) {
            // A string counts its text and the NUL byte, not its whole block: "abc" counts 4, and
            // a page without a buffer counts 1. Pooled pages are not in the table and add nothing.
            total += page->GetBuffer() ? page->GetTextLength() + 1 : 1;
        } else {
            total += page->GetSize();
        }
    }
    return total;
}

}  // namespace kolm3vm
