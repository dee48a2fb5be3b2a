/*
 * Lets scripts create, query, change, load and save activities through two tables of numbered
 * functions. A sub-operation receives its arguments in integer and string slots and writes its
 * results back into the same slots. String 0 names the activity, which is looked up afresh on each
 * call, so no pointer outlives one. In a table row, the first count after the name covers the
 * integer slots the body uses and the last count the string slots; both must cover the highest
 * index a body touches.
 */
#include "parts/script_library/activity_operations.h"

#include <array>
#include <iterator>
#include <string>

#include "foundation/text/string_wrapper.h"
#include "parts/activities/activity_data.h"
#include "parts/gui_engine.h"
#include "parts/script_library/part_operation.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Arrays = CSubOperationArrays;

std::string S(Arrays& e, int k) {
    // The index is not checked here, so k must stay below the string count declared in the
    // operation's row. A null string object reads as empty text.
    IString* text = e.m_strings[static_cast<std::size_t>(k)];
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

void SetS(Arrays& e, int k, const std::string& value) {
    // With a null string object the result is dropped silently.
    if (IString* text = e.m_strings[static_cast<std::size_t>(k)])
        text->Set(value.c_str());
}

// The activity named by S0; null without an engine or such an activity.
CActivityData* Activity(Arrays& e) {
    return FindActivityData(S(e, 0));
}

// A function map entry; reading one makes it, so it is saved afterwards.
CActivityFuncMap& FuncMap(CActivityData& d, const std::string& map, std::int32_t key) {
    return d.m_funcMaps[map][key];
}

// Ids 24 to 26 occur again in kSubOperations for other functions, so an id means something only
// together with its table. The array size is written out and has to be raised with each new row.
// Scripts pass the name first and the array second in all three, although LoadActivityFromArray
// takes them the other way round.
constexpr std::array<kolm3vm::SLibraryFunction, 3> kOperations = {{
    {24, "ReleaseActivity", [](const CLibraryCall& a) { a.SetBool(ReleaseActivity(a.Text(0), a.Array(1))); }},
    {25, "SaveActivityToArray",
     [](const CLibraryCall& a) { a.SetBool(SaveActivityToArray(a.Text(0), a.Array(1))); }},
    {26, "LoadActivityFromArray",
     [](const CLibraryCall& a) { a.SetBool(LoadActivityFromArray(a.Array(1), a.Text(0))); }},
}};

// Each body finds the activity first; without one it writes the defaults.
constexpr std::array<SSubOperation, 33> kSubOperations = {{
    {7, "ActivityExists", 1, 0, 1, [](Arrays& e) { IntAt(e, 0) = Activity(e) ? 1 : 0; }},
    {8, "CreateActivity", 1, 0, 1,
     [](Arrays& e) {
         CGUIEngine* engine = GetEngine();
         IntAt(e, 0) = engine && engine->GetActivityList().Create(S(e, 0)) ? 1 : 0;
     }},
    {9, "SetPartName", 2, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         // Integer 0 brings the part number in and integer 1 takes the result, so the input
         // survives the call.
         IntAt(e, 1) = d && d->RegisterPart(IntAt(e, 0), S(e, 1)) ? 1 : 0;
     }},
    {10, "ErasePartName", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         if (d)
             d->ErasePartName(S(e, 1));
         // Reports whether the activity exists, not whether the name was registered.
         IntAt(e, 0) = d ? 1 : 0;
     }},
    {11, "ClearPartNames", 1, 0, 1,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         if (d)
             d->m_partNames.clear();
         IntAt(e, 0) = d ? 1 : 0;
     }},
    {12, "GetPartNameCount", 1, 0, 1,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 0) = d ? static_cast<std::int32_t>(d->m_partNames.size()) : 0;
     }},
    {13, "GetPartNameEntry", 3, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         std::string name;
         std::int32_t number = 0;
         // Integer 0 is the position, integer 1 the part number and integer 2 the success flag. On
         // failure only the flag is written; string 1 and integer 1 keep what the caller passed.
         if (d && d->GetPartEntry(IntAt(e, 0), name, number)) {
             SetS(e, 1, name);
             IntAt(e, 1) = number;
             IntAt(e, 2) = 1;
         } else {
             IntAt(e, 2) = 0;
         }
     }},
    {14, "HasPartName", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 0) = d && d->HasPartName(S(e, 1)) ? 1 : 0;
     }},
    {15, "HasPartNumber", 2, 0, 1,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 1) = d && d->HasPartNumber(IntAt(e, 0)) ? 1 : 0;
     }},
    {16, "GetPartNumber", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         if (!d) {
             IntAt(e, 0) = 0;
             return;
         }
         // Uses find rather than operator[], so asking for an unknown name does not register it. A
         // result of 0 can also be a stored number; HasPartName tells the two apart.
         auto it = d->m_partNames.find(S(e, 1));
         IntAt(e, 0) = it == d->m_partNames.end() ? 0 : it->second;
     }},
    {17, "GetPartName", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         SetS(e, 1, d ? d->GetPartName(IntAt(e, 0)) : std::string());
     }},
    {18, "LoadActivityFile", 1, 0, 2,
     [](Arrays& e) {
         CGUIEngine* engine = GetEngine();
         // File operations go to the engine instead of Activity, so the activity need not be found
         // first. Without an engine the answer is 0.
         IntAt(e, 0) = engine && engine->LoadActivityFile(S(e, 0), S(e, 1)) ? 1 : 0;
     }},
    {19, "SaveActivityFile", 1, 0, 2,
     [](Arrays& e) {
         CGUIEngine* engine = GetEngine();
         IntAt(e, 0) = engine && engine->SaveActivityFile(S(e, 0), S(e, 1)) ? 1 : 0;
     }},
    {20, "ActivityFileExists", 1, 0, 1,
     [](Arrays& e) {
         CGUIEngine* engine = GetEngine();
         IntAt(e, 0) = engine && engine->GetActivityEngine().Exists(S(e, 0)) ? 1 : 0;
     }},
    {21, "SetIntent", 1, 0, 3,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e)) {
             // Creates the intent if it is new and otherwise replaces its whole string list with
             // one string. Setting "a" and then adding "b" with AddIntentString leaves two
             // strings; setting again leaves one.
             CIntentData& intent = d->m_intents[S(e, 1)];
             intent.m_strings = {S(e, 2)};
             intent.m_value = IntAt(e, 0);
         }
     }},
    {22, "AddIntentString", 0, 0, 3,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             d->m_intents[S(e, 1)].m_strings.push_back(S(e, 2));
     }},
    {23, "HasIntent", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 0) = d && d->HasIntent(S(e, 1)) ? 1 : 0;
     }},
    {24, "GetIntentStringCount", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 0) = d ? static_cast<std::int32_t>(d->GetIntentStrings(S(e, 1)).size()) : 0;
     }},
    {25, "GetIntentString", 1, 0, 3,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         if (!d) {
             SetS(e, 2, "");
             return;
         }
         // Works on a local copy of the list. With two strings, index 1 gives the second, while -1
         // and 2 give empty text.
         const std::vector<std::string> strings = d->GetIntentStrings(S(e, 1));
         const std::int32_t index = IntAt(e, 0);
         SetS(e, 2,
              index >= 0 && static_cast<std::size_t>(index) < strings.size()
                  ? strings[static_cast<std::size_t>(index)]
                  : std::string());
     }},
    {26, "GetIntentValue", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         if (!d) {
             IntAt(e, 0) = 0;
             return;
         }
         // Looks up without creating, unlike SetIntent; an unknown intent answers 0, the same as a
         // stored 0.
         auto it = d->m_intents.find(S(e, 1));
         IntAt(e, 0) = it == d->m_intents.end() ? 0 : it->second.m_value;
     }},
    {27, "SetFuncMapValue", 1, 0, 4,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             FuncMap(*d, S(e, 1), IntAt(e, 0)).m_map[S(e, 2)] = S(e, 3);
     }},
    {28, "GetFuncMapValue", 1, 0, 4,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             SetS(e, 3, FuncMap(*d, S(e, 1), IntAt(e, 0)).Find(S(e, 2)));
         else
             SetS(e, 3, "");
     }},
    {29, "GetFuncMapCount", 2, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         // Asking about an unknown map or key answers 0 but leaves an empty entry behind, as
         // FuncMap creates it.
         IntAt(e, 1) = d ? static_cast<std::int32_t>(FuncMap(*d, S(e, 1), IntAt(e, 0)).m_map.size()) : 0;
     }},
    {30, "GetFuncMapEntry", 2, 0, 4,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e)) {
             std::string key;
             std::string value;
             // The map's key sits in integer 1 here because integer 0 holds the entry position;
             // the other function map operations take the key from integer 0. Without the
             // activity, strings 2 and 3 stay as the caller passed them.
             FuncMap(*d, S(e, 1), IntAt(e, 1)).GetEntry(IntAt(e, 0), key, value);
             SetS(e, 2, key);
             SetS(e, 3, value);
         }
     }},
    {31, "AddStringFlag", 0, 0, 2,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             d->m_stringFlags.insert(S(e, 1));
     }},
    {32, "EraseStringFlag", 0, 0, 2,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             d->EraseStringFlag(S(e, 1));
     }},
    {33, "ClearStringFlags", 0, 0, 1,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             d->m_stringFlags.clear();
     }},
    {34, "HasStringFlag", 1, 0, 2,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 0) = d && d->HasStringFlag(S(e, 1)) ? 1 : 0;
     }},
    {35, "AddNumber", 1, 0, 1,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             d->m_numbers.insert(IntAt(e, 0));
     }},
    {36, "EraseNumber", 1, 0, 1,
     [](Arrays& e) {
         if (CActivityData* d = Activity(e))
             d->m_numbers.erase(IntAt(e, 0));
     }},
    {37, "HasNumber", 2, 0, 1,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 1) = d && d->m_numbers.count(IntAt(e, 0)) ? 1 : 0;
     }},
    {38, "GetNumberCount", 1, 0, 1,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         IntAt(e, 0) = d ? static_cast<std::int32_t>(d->m_numbers.size()) : 0;
     }},
    {39, "GetNumberAt", 2, 0, 1,
     [](Arrays& e) {
         CActivityData* d = Activity(e);
         const std::int32_t index = IntAt(e, 0);
         // The bounds check keeps std::next from stepping past the end. Positions follow the
         // container's order, so adding or erasing numbers between calls can shift them. Since 0
         // may itself be stored, callers should limit the index with GetNumberCount rather than
         // stop at a 0.
         IntAt(e, 1) = d && index >= 0 && static_cast<std::size_t>(index) < d->m_numbers.size()
                           ? *std::next(d->m_numbers.begin(), index)
                           : 0;
     }},
}};

}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const kolm3vm::SLibraryFunction> ActivityOperations() {
    return kOperations;
}

// Also a view of a constant table; its rows carry slot counts, which the rows of
// ActivityOperations do not have.
std::span<const SSubOperation> ActivitySubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
