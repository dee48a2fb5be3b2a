#include "parts/script_library/activity_operations.h"

#include <iterator>
#include <string>

#include "foundation/string_wrapper.h"
#include "parts/activity_data.h"
#include "parts/gui_engine.h"
#include "parts/script_library/hll_arguments.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;
using Arrays = CSubOperationArrays;

std::int32_t& I(Arrays& e, int k) {
    return *e.m_ints[static_cast<std::size_t>(k)];
}

std::string S(Arrays& e, int k) {
    IString* text = e.m_strings[static_cast<std::size_t>(k)];
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

void SetS(Arrays& e, int k, const std::string& value) {
    if (IString* text = e.m_strings[static_cast<std::size_t>(k)])
        text->Set(value.c_str());
}

// The activity named by S0; null without an engine or such an activity.
CActivityData* Activity(Arrays& e) {
    return FindActivityData(S(e, 0));
}

const std::vector<SEngineOperationRow> kOperations = {
    {24, [](const Args& a) { a.SetResultBool(ReleaseActivity(a.Text(0), a.Array(1))); }},
    {25, [](const Args& a) { a.SetResultBool(SaveActivityToArray(a.Text(0), a.Array(1))); }},
    {26, [](const Args& a) { a.SetResultBool(LoadActivityFromArray(a.Array(1), a.Text(0))); }},
};

// One sub-operation: its number, the elements it uses and its body.
struct SActivitySubRow {
    int m_number;
    CSubOperation m_entry;
};

// The body runs on the named activity; without one, `missing` writes the
// defaults.
#define PE_ACTIVITY(body, missing)            \
    [](Arrays& e) {                           \
        if (CActivityData* d = Activity(e)) { \
            body;                             \
        } else {                              \
            missing;                          \
        }                                     \
    }

// A function map entry; reading one makes it, so it is saved afterwards.
CActivityFuncMap& FuncMap(CActivityData& d, const std::string& map, std::int32_t key) {
    return d.m_funcMaps[map][key];
}

const std::vector<SActivitySubRow> kSubOperations = {
    {7, {PE_ACTIVITY(((void)d, I(e, 0) = 1), I(e, 0) = 0), 1, 0, 1}},
    {8,
     {[](Arrays& e) {
          CGUIEngine* engine = GetEngine();
          I(e, 0) = engine && engine->GetActivityList().Create(S(e, 0)) ? 1 : 0;
      },
      1, 0, 1}},
    {9, {PE_ACTIVITY(I(e, 1) = d->RegisterPart(I(e, 0), S(e, 1)) ? 1 : 0, I(e, 1) = 0), 2, 0, 2}},
    {10, {PE_ACTIVITY((d->ErasePartName(S(e, 1)), I(e, 0) = 1), I(e, 0) = 0), 1, 0, 2}},
    {11, {PE_ACTIVITY((d->m_partNames.clear(), I(e, 0) = 1), I(e, 0) = 0), 1, 0, 1}},
    {12, {PE_ACTIVITY(I(e, 0) = static_cast<std::int32_t>(d->m_partNames.size()), I(e, 0) = 0), 1, 0, 1}},
    {13,
     {PE_ACTIVITY(
          {
              std::string name;
              std::int32_t number = 0;
              if (d->GetPartEntry(I(e, 0), name, number)) {
                  SetS(e, 1, name);
                  I(e, 1) = number;
                  I(e, 2) = 1;
              } else {
                  I(e, 2) = 0;
              }
          },
          I(e, 2) = 0),
      3, 0, 2}},
    {14, {PE_ACTIVITY(I(e, 0) = d->HasPartName(S(e, 1)) ? 1 : 0, I(e, 0) = 0), 1, 0, 2}},
    {15, {PE_ACTIVITY(I(e, 1) = d->HasPartNumber(I(e, 0)) ? 1 : 0, I(e, 1) = 0), 2, 0, 1}},
    {16,
     {PE_ACTIVITY(
          {
              auto it = d->m_partNames.find(S(e, 1));
              I(e, 0) = it == d->m_partNames.end() ? 0 : it->second;
          },
          I(e, 0) = 0),
      1, 0, 2}},
    {17, {PE_ACTIVITY(SetS(e, 1, d->GetPartName(I(e, 0))), SetS(e, 1, "")), 1, 0, 2}},
    {18,
     {[](Arrays& e) {
          CGUIEngine* engine = GetEngine();
          I(e, 0) = engine && engine->LoadActivityFile(S(e, 0), S(e, 1)) ? 1 : 0;
      },
      1, 0, 2}},
    {19,
     {[](Arrays& e) {
          CGUIEngine* engine = GetEngine();
          I(e, 0) = engine && engine->SaveActivityFile(S(e, 0), S(e, 1)) ? 1 : 0;
      },
      1, 0, 2}},
    {20,
     {[](Arrays& e) {
          CGUIEngine* engine = GetEngine();
          I(e, 0) = engine && engine->GetActivityEngine().Exists(S(e, 0)) ? 1 : 0;
      },
      1, 0, 1}},
    {21,
     {PE_ACTIVITY(
          {
              CIntentData& intent = d->m_intents[S(e, 1)];
              intent.m_strings = {S(e, 2)};
              intent.m_value = I(e, 0);
          },
          (void)0),
      1, 0, 3}},
    {22, {PE_ACTIVITY(d->m_intents[S(e, 1)].m_strings.push_back(S(e, 2)), (void)0), 0, 0, 3}},
    {23, {PE_ACTIVITY(I(e, 0) = d->HasIntent(S(e, 1)) ? 1 : 0, I(e, 0) = 0), 1, 0, 2}},
    {24,
     {PE_ACTIVITY(I(e, 0) = static_cast<std::int32_t>(d->GetIntentStrings(S(e, 1)).size()), I(e, 0) = 0), 1, 0,
      2}},
    {25,
     {PE_ACTIVITY(
          {
              const std::vector<std::string> strings = d->GetIntentStrings(S(e, 1));
              const std::int32_t index = I(e, 0);
              SetS(e, 2,
                   index >= 0 && static_cast<std::size_t>(index) < strings.size()
                       ? strings[static_cast<std::size_t>(index)]
                       : std::string());
          },
          SetS(e, 2, "")),
      1, 0, 3}},
    {26,
     {PE_ACTIVITY(
          {
              auto it = d->m_intents.find(S(e, 1));
              I(e, 0) = it == d->m_intents.end() ? 0 : it->second.m_value;
          },
          I(e, 0) = 0),
      1, 0, 2}},
    {27, {PE_ACTIVITY(FuncMap(*d, S(e, 1), I(e, 0)).m_map[S(e, 2)] = S(e, 3), (void)0), 1, 0, 4}},
    {28, {PE_ACTIVITY(SetS(e, 3, FuncMap(*d, S(e, 1), I(e, 0)).Find(S(e, 2))), SetS(e, 3, "")), 1, 0, 4}},
    {29,
     {PE_ACTIVITY(I(e, 1) = static_cast<std::int32_t>(FuncMap(*d, S(e, 1), I(e, 0)).m_map.size()), I(e, 1) = 0),
      2, 0, 2}},
    {30,
     {PE_ACTIVITY(
          {
              std::string key;
              std::string value;
              FuncMap(*d, S(e, 1), I(e, 1)).GetEntry(I(e, 0), key, value);
              SetS(e, 2, key);
              SetS(e, 3, value);
          },
          (void)0),
      2, 0, 4}},
    {31, {PE_ACTIVITY(d->m_stringFlags.insert(S(e, 1)), (void)0), 0, 0, 2}},
    {32, {PE_ACTIVITY(d->EraseStringFlag(S(e, 1)), (void)0), 0, 0, 2}},
    {33, {PE_ACTIVITY(d->m_stringFlags.clear(), (void)0), 0, 0, 1}},
    {34, {PE_ACTIVITY(I(e, 0) = d->HasStringFlag(S(e, 1)) ? 1 : 0, I(e, 0) = 0), 1, 0, 2}},
    {35, {PE_ACTIVITY(d->m_numbers.insert(I(e, 0)), (void)0), 1, 0, 1}},
    {36, {PE_ACTIVITY(d->m_numbers.erase(I(e, 0)), (void)0), 1, 0, 1}},
    {37, {PE_ACTIVITY(I(e, 1) = d->m_numbers.count(I(e, 0)) ? 1 : 0, I(e, 1) = 0), 2, 0, 1}},
    {38, {PE_ACTIVITY(I(e, 0) = static_cast<std::int32_t>(d->m_numbers.size()), I(e, 0) = 0), 1, 0, 1}},
    {39,
     {PE_ACTIVITY(
          {
              const std::int32_t index = I(e, 0);
              I(e, 1) = index >= 0 && static_cast<std::size_t>(index) < d->m_numbers.size()
                            ? *std::next(d->m_numbers.begin(), index)
                            : 0;
          },
          I(e, 1) = 0),
      2, 0, 1}},
};

#undef PE_ACTIVITY

}  // namespace

const std::vector<SEngineOperationRow>& GetActivityOperations() {
    return kOperations;
}

void AddActivityOperations(LibraryOperation* table, int count) {
    for (const SEngineOperationRow& row : kOperations)
        if (row.m_number < count)
            table[row.m_number] = row.m_body;
    for (const SActivitySubRow& row : kSubOperations)
        CSubOperationTable::Register(row.m_number, row.m_entry);
}

}  // namespace partsengine
