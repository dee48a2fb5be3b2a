#include <cstddef>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "foundation/string_wrapper.h"

namespace sealengine {

namespace {

// A float of one background-CG entry: its getter, its setter, and what the
// getter answers for an entry outside the list.
struct EntryFloat {
    int get;
    int set;
    float missing;
    float& (*field)(CBackCGEntry&);
};

constexpr EntryFloat kEntryFloats[] = {
    {272, 280, 1.0f, [](CBackCGEntry& e) -> float& { return e.m_alpha; }},
    {273, 0, 0.0f, [](CBackCGEntry& e) -> float& { return e.m_x; }},
    {274, 0, 0.0f, [](CBackCGEntry& e) -> float& { return e.m_y; }},
    {275, 282, 1.0f, [](CBackCGEntry& e) -> float& { return e.m_scale; }},
    {276, 283, 1.0f, [](CBackCGEntry& e) -> float& { return e.m_offsetFactor; }},
};

float* ListElement(std::vector<float>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

// Getters of the list answer a float, setters a bool.
bool CallSceneList(const LibraryCall& call, std::vector<float>& list, bool set) {
    float* element = ListElement(list, call.Int(1));
    if (set) {
        if (element)
            *element = call.Float(2);
        call.SetBool(element != nullptr);
    } else {
        call.SetFloat(element ? *element : 0.0f);
    }
    return true;
}

}  // namespace

bool CallBackgroundFunction(int function, const LibraryCall& call) {
    if (function < 270 || function > 288)
        return false;
    CSealModel* model = ModelAt(call.Int(0));
    if (!model) {
        // Bool and int results fail as false and -1, the floats as 0.0.
        if (function == 271)
            call.SetInt(-1);
        else if ((function >= 272 && function <= 276) || function == 285 || function == 287)
            call.SetFloat(0.0f);
        else
            call.SetBool(false);
        return true;
    }
    switch (function) {
        case 285:
            return CallSceneList(call, model->m_sceneList2, false);
        case 286:
            return CallSceneList(call, model->m_sceneList2, true);
        case 287:
            return CallSceneList(call, model->m_sceneList1, false);
        case 288:
            return CallSceneList(call, model->m_sceneList1, true);
        default:
            break;
    }

    CBackCGModel& backCGs = model->m_backCGs;
    CBackCGEntry* entry = backCGs.GetEntry(call.Int(1));
    for (const EntryFloat& value : kEntryFloats) {
        if (function == value.get) {
            call.SetFloat(entry ? value.field(*entry) : value.missing);
            return true;
        }
        if (function == value.set) {
            if (entry)
                value.field(*entry) = call.Float(2);
            call.SetBool(entry != nullptr);
            return true;
        }
    }
    switch (function) {
        case 270:
            // An entry outside the list reads as an empty name.
            if (IString* name = call.String(2))
                name->Set(backCGs.GetName(call.Int(1)).c_str());
            call.SetBool(true);
            break;
        case 271:
            call.SetInt(entry ? entry->m_cgNumber : -1);
            break;
        case 277:
            call.SetBool(entry && entry->m_show);
            break;
        case 278:
            call.SetBool(backCGs.SetName(call.Int(1), call.Text(2)));
            break;
        case 279:
            call.SetBool(backCGs.SetCGNumber(call.Int(1), call.Int(2)));
            break;
        case 281:
            if (entry) {
                entry->m_x = call.Float(2);
                entry->m_y = call.Float(3);
                entry->m_z = 0.0f;
            }
            call.SetBool(entry != nullptr);
            break;
        case 284:
            if (entry)
                entry->m_show = call.Bool(2);
            call.SetBool(entry != nullptr);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace sealengine
