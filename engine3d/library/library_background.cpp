/*
 * Gives scripts access to a scene's background-CG entries and to its two scene lists. Each table
 * row ties a function number and name to a small handler, wrapped by a template that matches the
 * handler's result type. The handlers take the entry index from slot 1 and read or write their
 * values from slot 2 on. Getters answer a fixed default for an index outside the list, while the
 * setters that store fields directly answer false and change nothing.
 */
#include <cstdint>
#include <type_traits>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// The background-CG entry named by slot 1; null outside the list.
CBackCGEntry* EntryOf(CSealModel& model, const CLibraryCall& call) {
    return model.m_backCGs.GetEntry(call.Int(1));
}

// An entry outside the list reads as an empty name.
bool NameToRef(CSealModel& model, const CLibraryCall& call) {
    // The answer is true even for an index outside the list, so a script cannot use it to check
    // the index.
    call.SetRefText(2, model.m_backCGs.GetName(call.Int(1)));
    return true;
}

std::int32_t NumberOf(CSealModel& model, const CLibraryCall& call) {
    const CBackCGEntry* entry = EntryOf(model, call);
    // -1 stands for a missing entry; the table row hands IntOnScene the same value, so change the
    // two together.
    return entry ? entry->m_cgNumber : -1;
}

// A float of the entry, or what an entry outside the list reads as.
float EntryValue(CSealModel& model, const CLibraryCall& call, float CBackCGEntry::*field, float missing) {
    const CBackCGEntry* entry = EntryOf(model, call);
    // The field is chosen by member pointer, so one lookup serves all the float getters. Their
    // defaults differ: alpha, scale and offset factor read as 1 for a missing entry, x and y as 0.
    return entry ? entry->*field : missing;
}

float AlphaOf(CSealModel& model, const CLibraryCall& call) {
    return EntryValue(model, call, &CBackCGEntry::m_alpha, 1.0f);
}

float XOf(CSealModel& model, const CLibraryCall& call) {
    return EntryValue(model, call, &CBackCGEntry::m_x, 0.0f);
}

float YOf(CSealModel& model, const CLibraryCall& call) {
    return EntryValue(model, call, &CBackCGEntry::m_y, 0.0f);
}

float ScaleOf(CSealModel& model, const CLibraryCall& call) {
    return EntryValue(model, call, &CBackCGEntry::m_scale, 1.0f);
}

float OffsetFactorOf(CSealModel& model, const CLibraryCall& call) {
    return EntryValue(model, call, &CBackCGEntry::m_offsetFactor, 1.0f);
}

bool ShownOf(CSealModel& model, const CLibraryCall& call) {
    const CBackCGEntry* entry = EntryOf(model, call);
    // False means either hidden or outside the list; the script cannot tell which.
    return entry && entry->m_show;
}

// A name and a CG number exclude each other: setting one clears the other.
bool SetName(CSealModel& model, const CLibraryCall& call) {
    return model.m_backCGs.SetName(call.Int(1), call.Text(2));
}

bool SetNumber(CSealModel& model, const CLibraryCall& call) {
    return model.m_backCGs.SetCGNumber(call.Int(1), call.Int(2));
}

// Slot 2 stored into a field of the entry; false outside the list.
template <auto Field>
bool StoreEntryValue(CSealModel& model, const CLibraryCall& call) {
    CBackCGEntry* entry = EntryOf(model, call);
    if (entry) {
        auto& field = entry->*Field;
        // The field's own type picks how slot 2 is read, so a float field takes Float(2). The
        // reference must be stripped first: decltype gives float&, which would not match the float
        // case in ArgumentAs.
        field = ArgumentAs<std::remove_reference_t<decltype(field)>>(call, 2);
    }
    return entry != nullptr;
}

// The entries lie in a plane: the depth stays 0.
bool SetPosition(CSealModel& model, const CLibraryCall& call) {
    CBackCGEntry* entry = EntryOf(model, call);
    if (entry) {
        entry->m_x = call.Float(2);
        entry->m_y = call.Float(3);
        entry->m_z = 0.0f;
    }
    return entry != nullptr;
}

// Getter and setter rows for a value must name the same field. The scene lists come in the order
// 2, then 1: rows 285 and 286 serve m_sceneList2, rows 287 and 288 m_sceneList1.
constexpr SLibraryFunction kFunctions[] = {
    {270, "GetBackCGName", &BoolOnScene<NameToRef>},
    {271, "GetBackCGNumber", &IntOnScene<NumberOf, -1>},
    {272, "GetBackCGAlpha", &FloatOnScene<AlphaOf>},
    {273, "GetBackCGX", &FloatOnScene<XOf>},
    {274, "GetBackCGY", &FloatOnScene<YOf>},
    {275, "GetBackCGScale", &FloatOnScene<ScaleOf>},
    {276, "GetBackCGOffsetFactor", &FloatOnScene<OffsetFactorOf>},
    {277, "GetBackCGShow", &BoolOnScene<ShownOf>},
    {278, "SetBackCGName", &BoolOnScene<SetName>},
    {279, "SetBackCGNumber", &BoolOnScene<SetNumber>},
    {280, "SetBackCGAlpha", &BoolOnScene<StoreEntryValue<&CBackCGEntry::m_alpha>>},
    {281, "SetBackCGPos", &BoolOnScene<SetPosition>},
    {282, "SetBackCGScale", &BoolOnScene<StoreEntryValue<&CBackCGEntry::m_scale>>},
    {283, "SetBackCGOffsetFactor", &BoolOnScene<StoreEntryValue<&CBackCGEntry::m_offsetFactor>>},
    {284, "SetBackCGShow", &BoolOnScene<StoreEntryValue<&CBackCGEntry::m_show>>},
    {285, "GetSceneList2", &FloatOnScene<ListValue<&CSealModel::m_sceneList2>>},
    {286, "SetSceneList2", &BoolOnScene<StoreListValue<&CSealModel::m_sceneList2>>},
    {287, "GetSceneList1", &FloatOnScene<ListValue<&CSealModel::m_sceneList1>>},
    {288, "SetSceneList1", &BoolOnScene<StoreListValue<&CSealModel::m_sceneList1>>},
};

}  // namespace

// The rows have static storage, so the returned span stays valid after the call.
FunctionRows BackgroundFunctions() {
    return kFunctions;
}

}  // namespace sealengine
