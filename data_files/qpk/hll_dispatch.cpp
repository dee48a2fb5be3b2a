#include <cstdint>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/string_wrapper.h"

namespace qpkfactory {

namespace {

int IntArg(const kolm3vm::HLLCell* arguments, int index) {
    return static_cast<int>(static_cast<std::uint32_t>(arguments[index]));
}

const char* TextArg(const kolm3vm::HLLCell* arguments, int index) {
    IString* text = reinterpret_cast<IString*>(arguments[index]);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

void SetTextArg(kolm3vm::HLLCell* arguments, int index, const char* value) {
    IString* text = reinterpret_cast<IString*>(arguments[index]);
    if (text != nullptr)
        text->Set(value ? value : "");
}

void SetResult(kolm3vm::HLLCell* result, int value) {
    *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

}  // namespace

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    CQPKFactory* factory = GetFactory();
    // Without the component there is nothing to answer with; the call fails as
    // an unknown function would.
    if (factory == nullptr || function < 0 || function > 8)
        return false;
    if (function == 0) {
        SetResult(result, factory->Exists(TextArg(arguments, 0)) ? 1 : 0);
        return true;
    }
    if (function == 1) {
        SetResult(result, factory->Open(IntArg(arguments, 0), TextArg(arguments, 1)) ? 1 : 0);
        return true;
    }
    CQPKFile* file = factory->Get(IntArg(arguments, 0));
    if (file == nullptr)
        return false;
    switch (function) {
        case 2:
            SetResult(result, file->GetNumof());
            break;
        case 3:
            SetTextArg(arguments, 2, file->GetName(IntArg(arguments, 1)));
            break;
        case 4:
            SetResult(result, file->ListContaining(TextArg(arguments, 1)));
            break;
        case 5:
            SetResult(result, file->ListStartingWith(TextArg(arguments, 1)));
            break;
        case 6:
            SetResult(result, file->ListEndingWith(TextArg(arguments, 1)));
            break;
        case 7:
            SetResult(result, file->GetListNumof());
            break;
        case 8:
            SetTextArg(arguments, 2, file->GetListName(IntArg(arguments, 1)));
            break;
    }
    return true;
}

}  // namespace qpkfactory
