// The script library "MainEXFile": every function answers from the main EX file.
#include <cstdint>
#include <cstring>

#include "data_files/exstore/main_ex_file.h"

namespace mainex {

namespace {

using kolm3vm::HLLCell;

int IntArg(const HLLCell* arguments, int index) {
    return static_cast<int>(static_cast<std::uint32_t>(arguments[index]));
}

IString* TextArg(const HLLCell* arguments, int index) {
    return reinterpret_cast<IString*>(arguments[index]);
}

// A reference argument is the address of the script's 32-bit slot (or null).
void* SlotArg(const HLLCell* arguments, int index) {
    return reinterpret_cast<void*>(arguments[index]);
}

// Guarded reads: 0 without the out reference or when the value is not there,
// 1 after writing it.
int PutInt(void* slot, bool valid, int value) {
    if (!slot || !valid)
        return 0;
    std::memcpy(slot, &value, sizeof value);
    return 1;
}

int PutFloat(void* slot, bool valid, float value) {
    if (!slot || !valid)
        return 0;
    std::memcpy(slot, &value, sizeof value);
    return 1;
}

template <typename Read>
int PutString(IString* out, bool valid, Read read) {
    if (!out || !valid)
        return 0;
    read(out);
    return 1;
}

}  // namespace

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    CMainEXFile* ex = GetMainEXFile();
    // Without the component nothing can answer; the call fails as an unknown one would.
    if (!ex || function < 0 || function > 44)
        return false;
    const HLLCell* a = arguments;
    int answer = 0;
    switch (function) {
        case 0:
            ex->Reload();
            answer = 1;
            break;
        case 1:
            answer = ex->GetIndex(TextArg(a, 0));
            break;
        case 2:
            answer = ex->GetArrayElementIndex(IntArg(a, 0), IntArg(a, 1));
            break;
        case 3:
            answer = ex->GetTableCellIndex(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2));
            break;
        case 4:
            answer = ex->GetTableCellIndexByIntKey(IntArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 5:
            answer = ex->GetTableCellIndexByStringKey(IntArg(a, 0), TextArg(a, 1), TextArg(a, 2));
            break;
        case 6:
            answer = ex->GetTableCellIndexByColumnName(IntArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 7:
            answer = ex->GetTableRowNumof(IntArg(a, 0));
            break;
        case 8:
            answer = ex->GetNumof(IntArg(a, 0));
            break;
        case 9:
            answer = ex->GetType(IntArg(a, 0));
            break;
        case 10:
            answer = ex->GetArrayElementType(IntArg(a, 0), IntArg(a, 1));
            break;
        case 11:
            answer = ex->GetTableCellType(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2));
            break;
        case 12:
            answer = ex->GetTableCellTypeByIntKey(IntArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 13:
            answer = ex->GetTableCellTypeByStringKey(IntArg(a, 0), TextArg(a, 1), TextArg(a, 2));
            break;
        case 14:
            answer = ex->GetTableCellTypeByColumnName(IntArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 15:
            answer = ex->IsValid(IntArg(a, 0));
            break;
        case 16:
            answer = ex->IsValidArrayIndex(IntArg(a, 0), IntArg(a, 1));
            break;
        case 17:
            answer = ex->IsValidTableCell(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2));
            break;
        case 18:
            answer = ex->IsValidTableCellByIntKey(IntArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 19:
            answer = ex->IsValidTableCellByStringKey(IntArg(a, 0), TextArg(a, 1), TextArg(a, 2));
            break;
        case 20:
            answer = ex->IsValidTableCellByColumnName(IntArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 21: {
            const int h = IntArg(a, 0);
            void* out = SlotArg(a, 1);
            answer = PutInt(out, ex->IsValid(h), ex->GetInt(h));
            break;
        }
        case 22: {
            const int h = IntArg(a, 0);
            void* out = SlotArg(a, 1);
            answer = PutFloat(out, ex->IsValid(h), ex->GetFloat(h));
            break;
        }
        case 23: {
            const int h = IntArg(a, 0);
            answer = PutString(TextArg(a, 1), ex->IsValid(h), [&](IString* out) { ex->GetString(h, out); });
            break;
        }
        case 24: {
            const int h = IntArg(a, 0), i = IntArg(a, 1);
            void* out = SlotArg(a, 2);
            answer = PutInt(out, ex->IsValidArrayIndex(h, i), ex->GetArrayInt(h, i));
            break;
        }
        case 25: {
            const int h = IntArg(a, 0), i = IntArg(a, 1);
            void* out = SlotArg(a, 2);
            answer = PutFloat(out, ex->IsValidArrayIndex(h, i), ex->GetArrayFloat(h, i));
            break;
        }
        case 26: {
            const int h = IntArg(a, 0), i = IntArg(a, 1);
            answer = PutString(TextArg(a, 2), ex->IsValidArrayIndex(h, i),
                               [&](IString* out) { ex->GetArrayString(h, i, out); });
            break;
        }
        case 27: {
            const int h = IntArg(a, 0), row = IntArg(a, 1), column = IntArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutInt(out, ex->IsValidTableCell(h, row, column), ex->GetTableInt(h, row, column));
            break;
        }
        case 28: {
            const int h = IntArg(a, 0), row = IntArg(a, 1), column = IntArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutFloat(out, ex->IsValidTableCell(h, row, column), ex->GetTableFloat(h, row, column));
            break;
        }
        case 29: {
            const int h = IntArg(a, 0), row = IntArg(a, 1), column = IntArg(a, 2);
            answer = PutString(TextArg(a, 3), ex->IsValidTableCell(h, row, column),
                               [&](IString* out) { ex->GetTableString(h, row, column, out); });
            break;
        }
        case 30:
            answer = ex->FindTableRowByIntKey(IntArg(a, 0), IntArg(a, 1));
            break;
        case 31:
            answer = ex->FindTableRowByStringKey(IntArg(a, 0), TextArg(a, 1));
            break;
        case 32: {
            const int h = IntArg(a, 0), key = IntArg(a, 1);
            IString* column = TextArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutInt(out, ex->IsValidTableCellByIntKey(h, key, column),
                            ex->GetTableIntByIntKey(h, key, column));
            break;
        }
        case 33: {
            const int h = IntArg(a, 0), key = IntArg(a, 1);
            IString* column = TextArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutFloat(out, ex->IsValidTableCellByIntKey(h, key, column),
                              ex->GetTableFloatByIntKey(h, key, column));
            break;
        }
        case 34: {
            const int h = IntArg(a, 0), key = IntArg(a, 1);
            IString* column = TextArg(a, 2);
            answer = PutString(TextArg(a, 3), ex->IsValidTableCellByIntKey(h, key, column),
                               [&](IString* out) { ex->GetTableStringByIntKey(h, key, column, out); });
            break;
        }
        case 35: {
            const int h = IntArg(a, 0);
            IString* key = TextArg(a, 1);
            IString* column = TextArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutInt(out, ex->IsValidTableCellByStringKey(h, key, column),
                            ex->GetTableIntByStringKey(h, key, column));
            break;
        }
        case 36: {
            const int h = IntArg(a, 0);
            IString* key = TextArg(a, 1);
            IString* column = TextArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutFloat(out, ex->IsValidTableCellByStringKey(h, key, column),
                              ex->GetTableFloatByStringKey(h, key, column));
            break;
        }
        case 37: {
            const int h = IntArg(a, 0);
            IString* key = TextArg(a, 1);
            IString* column = TextArg(a, 2);
            answer = PutString(TextArg(a, 3), ex->IsValidTableCellByStringKey(h, key, column),
                               [&](IString* out) { ex->GetTableStringByStringKey(h, key, column, out); });
            break;
        }
        case 38: {
            const int h = IntArg(a, 0), row = IntArg(a, 1);
            IString* column = TextArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutInt(out, ex->IsValidTableCellByColumnName(h, row, column),
                            ex->GetTableIntByColumnName(h, row, column));
            break;
        }
        case 39: {
            const int h = IntArg(a, 0), row = IntArg(a, 1);
            IString* column = TextArg(a, 2);
            void* out = SlotArg(a, 3);
            answer = PutFloat(out, ex->IsValidTableCellByColumnName(h, row, column),
                              ex->GetTableFloatByColumnName(h, row, column));
            break;
        }
        case 40: {
            const int h = IntArg(a, 0), row = IntArg(a, 1);
            IString* column = TextArg(a, 2);
            answer = PutString(TextArg(a, 3), ex->IsValidTableCellByColumnName(h, row, column),
                               [&](IString* out) { ex->GetTableStringByColumnName(h, row, column, out); });
            break;
        }
        case 41:
            answer = ex->GetTreeBranchNumof(TextArg(a, 0));
            break;
        case 42:
            answer = ex->GetTreeLeafNumof(TextArg(a, 0));
            break;
        case 43:
            answer = ex->GetTreeBranchName(TextArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
        case 44:
            answer = ex->GetTreeLeafName(TextArg(a, 0), IntArg(a, 1), TextArg(a, 2));
            break;
    }
    *result = static_cast<HLLCell>(static_cast<std::uint32_t>(answer));
    return true;
}

}  // namespace mainex
