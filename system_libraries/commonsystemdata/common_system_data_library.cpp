// The script library "CommonSystemData": the file name, the load and the
// typed sets and gets of the store.
#include "system_libraries/commonsystemdata/common_system_data.h"
#include "system_libraries/library_slots.h"

namespace commonsystemdata {

namespace {

using kolm3vm::HLLCell;
namespace slots = libraryslots;

bool SetValue(CCommonSystemData& data, const HLLCell* a, std::int32_t type) {
    CProperty property;
    property.m_type = type;
    switch (type) {
        case CProperty::kInt:
            property.m_int = slots::Int(a, 1);
            break;
        case CProperty::kFloat:
            property.m_float = slots::Float(a, 1);
            break;
        case CProperty::kString:
            property.m_string = slots::Text(a, 1);
            break;
        default:
            property.m_flag = slots::Int(a, 1) != 0;
            break;
    }
    return data.Set(slots::Text(a, 0), property);
}

bool GetValue(const CCommonSystemData& data, const HLLCell* a, std::int32_t type) {
    const CProperty* property = data.Get(slots::Text(a, 0), type);
    if (!property)
        return false;
    switch (type) {
        case CProperty::kInt:
            slots::SetRef(a, 1, property->m_int);
            break;
        case CProperty::kFloat:
            slots::SetRef(a, 1, property->m_float);
            break;
        case CProperty::kString:
            if (IString* out = slots::TextRef(a, 1))
                out->Set(property->m_string.c_str());
            break;
        default:
            slots::SetRef(a, 1, std::int32_t{property->m_flag ? 1 : 0});
            break;
    }
    return true;
}

}  // namespace

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    const auto number = static_cast<std::uint32_t>(function);
    if (number > 9)
        return false;
    CCommonSystemData* data = GetCommonSystemData();
    if (!data)
        return false;
    switch (number) {
        case 0:
            data->SetFileName(slots::Text(arguments, 0));
            break;
        case 1:
            slots::SetResult(result, data->Load());
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            slots::SetResult(result, SetValue(*data, arguments, static_cast<std::int32_t>(number) - 1));
            break;
        default:
            slots::SetResult(result, GetValue(*data, arguments, static_cast<std::int32_t>(number) - 5));
            break;
    }
    return true;
}

}  // namespace commonsystemdata
