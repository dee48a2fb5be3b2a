#include "foundation/string_wrapper.h"
#include "system_libraries/clipboard_library.h"
#include "system_libraries/library_arguments.h"

namespace clipboard {

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    const systemlibrary::CLibraryArguments args(arguments, result);
    switch (function) {
        case 0:
            SetText(args.String(0));
            return true;
        case 1:
            if (IString* text = args.String(0))
                text->Set(GetText().c_str());
            return true;
        default:
            return false;
    }
}

}  // namespace clipboard
