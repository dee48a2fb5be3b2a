// The script library "CommonSystemData": the file name, the load and the
// typed sets and gets of the store.
#include "system_libraries/commonsystemdata/common_system_data.h"

namespace commonsystemdata {

namespace {

using kolm3vm::CLibraryCall;

// Every function fails without the library object.
bool SetFileNameCall(const CLibraryCall& call) {
    CCommonSystemData* data = GetCommonSystemData();
    if (!data)
        return false;
    data->SetFileName(call.Text(0));
    return true;
}

bool LoadCall(const CLibraryCall& call) {
    CCommonSystemData* data = GetCommonSystemData();
    if (!data)
        return false;
    call.SetBool(data->Load());
    return true;
}

// Slot 0 the name, slot 1 the value of the type; false into the result when
// the name holds a value of another type.
template <std::int32_t Type>
bool SetCall(const CLibraryCall& call) {
    CCommonSystemData* data = GetCommonSystemData();
    if (!data)
        return false;
    CProperty property;
    property.m_type = Type;
    if constexpr (Type == CProperty::kInt)
        property.m_int = call.Int(1);
    else if constexpr (Type == CProperty::kFloat)
        property.m_float = call.Float(1);
    else if constexpr (Type == CProperty::kString)
        property.m_string = call.Text(1);
    else
        property.m_flag = call.Int(1) != 0;
    call.SetBool(data->Set(call.Text(0), property));
    return true;
}

// Slot 0 the name, slot 1 the reference; false into the result, and the
// reference untouched, when the name holds no value of the type.
template <std::int32_t Type>
bool GetCall(const CLibraryCall& call) {
    CCommonSystemData* data = GetCommonSystemData();
    if (!data)
        return false;
    const CProperty* property = data->Get(call.Text(0), Type);
    if (property) {
        if constexpr (Type == CProperty::kInt)
            call.SetRefInt(1, property->m_int);
        else if constexpr (Type == CProperty::kFloat)
            call.SetRefFloat(1, property->m_float);
        else if constexpr (Type == CProperty::kString)
            call.SetRefText(1, property->m_string);
        else
            call.SetRefBool(1, property->m_flag);
    }
    call.SetBool(property != nullptr);
    return true;
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "commonsystemdata::SetFileName", &SetFileNameCall},
    {1, "commonsystemdata::Load", &LoadCall},
    {2, "commonsystemdata::SetInt", &SetCall<CProperty::kInt>},
    {3, "commonsystemdata::SetFloat", &SetCall<CProperty::kFloat>},
    {4, "commonsystemdata::SetString", &SetCall<CProperty::kString>},
    {5, "commonsystemdata::SetFlag", &SetCall<CProperty::kFlag>},
    {6, "commonsystemdata::GetInt", &GetCall<CProperty::kInt>},
    {7, "commonsystemdata::GetFloat", &GetCall<CProperty::kFloat>},
    {8, "commonsystemdata::GetString", &GetCall<CProperty::kString>},
    {9, "commonsystemdata::GetFlag", &GetCall<CProperty::kFlag>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace commonsystemdata
