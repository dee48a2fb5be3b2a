// The script library "MainEXFile": every function answers from the main EX file.
#include <array>

#include "data_files/exstore/main_ex_file.h"

namespace mainex {

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::SLibraryFunction;

// A function's answer, written as the int result; bools as 0 or 1.
using Query = int (*)(CMainEXFile& ex, const CLibraryCall& c);

// Without the component nothing can answer; the call fails as an unknown one would.
template <Query Ask>
bool OnMainEX(const CLibraryCall& c) {
    // The pointer is borrowed: GetMainEXFile adds no reference, so nothing is released here. It is
    // fetched anew on each call because Create and Destroy can replace or drop the object between
    // two script calls.
    CMainEXFile* ex = GetMainEXFile();
    if (!ex)
        return false;
    // Ask is a template argument, so each query becomes its own plain function with the signature
    // the table stores. A guarded read that finds nothing still counts as a successful call; the
    // script sees the 0 in the result.
    c.SetInt(Ask(*ex, c));
    return true;
}

// Guarded reads: 0 without the out reference or when the value is not there,
// 1 after writing it.
int PutInt(const CLibraryCall& c, int out, bool valid, int value) {
    // out is an argument position, not a value: GetInt passes 1, GetTableInt passes 3. When either
    // test fails, the script's variable keeps what it held before.
    if (c.IsNull(out) || !valid)
        return 0;
    c.SetRefInt(out, value);
    return 1;
}

// The float travels through the reference and the return value is only the status, since OnMainEX
// writes every answer with SetInt.
int PutFloat(const CLibraryCall& c, int out, bool valid, float value) {
    if (c.IsNull(out) || !valid)
        return 0;
    c.SetRefFloat(out, value);
    return 1;
}

// Takes a callable instead of a value because strings are filled in place: the read runs only
// after both tests pass, so a missing value leaves the script's string untouched.
template <typename Read>
int PutString(const CLibraryCall& c, int out, bool valid, Read read) {
    if (c.IsNull(out) || !valid)
        return 0;
    read(c.String(out));
    return 1;
}

// Arguments: h a handle, i an index, row and column numbers, keys and column
// names as strings, out a reference (int, float) or a string to fill.

int Reload(CMainEXFile& ex, const CLibraryCall&) {
    // The bool is dropped because it carries no news: CMainEXFile::Reload answers true even when a
    // store fails to load, so a script cannot learn of a failure from this result.
    ex.Reload();
    return 1;
}
// (name)
int GetIndex(CMainEXFile& ex, const CLibraryCall& c) {
    // The answer is a handle to pass on as h. For an overlay entry it includes kHandleOffset, so
    // local handle 5 reaches the script as 1000000005 and must come back unchanged to be routed to
    // the same store.
    return ex.GetIndex(c.String(0));
}
// (h, i)
int GetArrayElementIndex(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetArrayElementIndex(c.Int(0), c.Int(1));
}
// (h, row, column)
int GetTableCellIndex(CMainEXFile& ex, const CLibraryCall& c) {
    // Row and column are both numbers here. The two key variants below put a key in the row's
    // place and name the column; the column-name variant keeps the row number.
    return ex.GetTableCellIndex(c.Int(0), c.Int(1), c.Int(2));
}
// (h, int key, column name)
int GetTableCellIndexByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableCellIndexByIntKey(c.Int(0), c.Int(1), c.String(2));
}
// (h, string key, column name)
int GetTableCellIndexByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    // The key is read with String here but with Int in the int-key variant, though both sit at
    // position 1, so the accessor has to follow the variant.
    return ex.GetTableCellIndexByStringKey(c.Int(0), c.String(1), c.String(2));
}
// (h, row, column name)
int GetTableCellIndexByColumnName(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableCellIndexByColumnName(c.Int(0), c.Int(1), c.String(2));
}
int GetTableRowNumof(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableRowNumof(c.Int(0));
}
int GetNumof(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetNumof(c.Int(0));
}
// The type queries use the same addressing forms as the reads further down, so a script can ask
// for a value's type with the same leading arguments before choosing the int, float or string
// read.
int GetType(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetType(c.Int(0));
}
int GetArrayElementType(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetArrayElementType(c.Int(0), c.Int(1));
}
int GetTableCellType(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableCellType(c.Int(0), c.Int(1), c.Int(2));
}
int GetTableCellTypeByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableCellTypeByIntKey(c.Int(0), c.Int(1), c.String(2));
}
int GetTableCellTypeByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableCellTypeByStringKey(c.Int(0), c.String(1), c.String(2));
}
int GetTableCellTypeByColumnName(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTableCellTypeByColumnName(c.Int(0), c.Int(1), c.String(2));
}
// The bool becomes 0 or 1 through the int return type. The guarded reads below make these same
// validity tests themselves, so a script need not ask first.
int IsValid(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.IsValid(c.Int(0));
}
int IsValidArrayIndex(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.IsValidArrayIndex(c.Int(0), c.Int(1));
}
int IsValidTableCell(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.IsValidTableCell(c.Int(0), c.Int(1), c.Int(2));
}
int IsValidTableCellByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.IsValidTableCellByIntKey(c.Int(0), c.Int(1), c.String(2));
}
int IsValidTableCellByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.IsValidTableCellByStringKey(c.Int(0), c.String(1), c.String(2));
}
int IsValidTableCellByColumnName(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.IsValidTableCellByColumnName(c.Int(0), c.Int(1), c.String(2));
}

// (h, out)
int GetInt(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0);
    // Both ex calls are arguments, so they finish before PutInt starts, in no fixed order. GetInt
    // is therefore asked even for an invalid handle, and its answer is then discarded.
    return PutInt(c, 1, ex.IsValid(h), ex.GetInt(h));
}
int GetFloat(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0);
    return PutFloat(c, 1, ex.IsValid(h), ex.GetFloat(h));
}
int GetString(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0);
    // Unlike the int and float reads, the lambda holds GetString back until PutString has found
    // the handle valid and the reference present. It runs within this statement, so capturing h by
    // reference is enough.
    return PutString(c, 1, ex.IsValid(h), [&](IString* out) { ex.GetString(h, out); });
}
// (h, i, out)
int GetArrayInt(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), i = c.Int(1);
    // The handle and the index take positions 0 and 1, which moves the out reference to 2.
    return PutInt(c, 2, ex.IsValidArrayIndex(h, i), ex.GetArrayInt(h, i));
}
int GetArrayFloat(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), i = c.Int(1);
    return PutFloat(c, 2, ex.IsValidArrayIndex(h, i), ex.GetArrayFloat(h, i));
}
int GetArrayString(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), i = c.Int(1);
    return PutString(c, 2, ex.IsValidArrayIndex(h, i), [&](IString* out) { ex.GetArrayString(h, i, out); });
}
// (h, row, column, out)
int GetTableInt(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), row = c.Int(1), column = c.Int(2);
    // Three addressing arguments push the out reference to position 3, and the key and column-name
    // reads below keep it there.
    return PutInt(c, 3, ex.IsValidTableCell(h, row, column), ex.GetTableInt(h, row, column));
}
int GetTableFloat(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), row = c.Int(1), column = c.Int(2);
    return PutFloat(c, 3, ex.IsValidTableCell(h, row, column), ex.GetTableFloat(h, row, column));
}
int GetTableString(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), row = c.Int(1), column = c.Int(2);
    return PutString(c, 3, ex.IsValidTableCell(h, row, column),
                     [&](IString* out) { ex.GetTableString(h, row, column, out); });
}
// (h, int key) / (h, string key)
int FindTableRowByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    // Turns a key into a row number that GetTableInt and the column-name reads accept. This suits
    // reading several columns of one row, since each int or float read by key hands the key over
    // twice, once to test and once to fetch.
    return ex.FindTableRowByIntKey(c.Int(0), c.Int(1));
}
int FindTableRowByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.FindTableRowByStringKey(c.Int(0), c.String(1));
}
// (h, int key, column name, out)
int GetTableIntByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), key = c.Int(1);
    IString* column = c.String(2);
    // The validity test must use the same addressing form as the read; a test by row number would
    // accept or refuse a different cell from the one fetched by key.
    return PutInt(c, 3, ex.IsValidTableCellByIntKey(h, key, column), ex.GetTableIntByIntKey(h, key, column));
}
int GetTableFloatByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), key = c.Int(1);
    IString* column = c.String(2);
    return PutFloat(c, 3, ex.IsValidTableCellByIntKey(h, key, column), ex.GetTableFloatByIntKey(h, key, column));
}
int GetTableStringByIntKey(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), key = c.Int(1);
    IString* column = c.String(2);
    return PutString(c, 3, ex.IsValidTableCellByIntKey(h, key, column),
                     [&](IString* out) { ex.GetTableStringByIntKey(h, key, column, out); });
}
// (h, string key, column name, out)
int GetTableIntByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0);
    IString* key = c.String(1);
    IString* column = c.String(2);
    // Key and column are fetched once into locals, so the test and the read are given the same two
    // strings.
    return PutInt(c, 3, ex.IsValidTableCellByStringKey(h, key, column), ex.GetTableIntByStringKey(h, key, column));
}
int GetTableFloatByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0);
    IString* key = c.String(1);
    IString* column = c.String(2);
    return PutFloat(c, 3, ex.IsValidTableCellByStringKey(h, key, column),
                    ex.GetTableFloatByStringKey(h, key, column));
}
int GetTableStringByStringKey(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0);
    IString* key = c.String(1);
    IString* column = c.String(2);
    return PutString(c, 3, ex.IsValidTableCellByStringKey(h, key, column),
                     [&](IString* out) { ex.GetTableStringByStringKey(h, key, column, out); });
}
// (h, row, column name, out)
int GetTableIntByColumnName(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), row = c.Int(1);
    IString* column = c.String(2);
    // Here the second argument is a row number again, not a key: with row 2 the cell is in row 2,
    // whatever key that row carries.
    return PutInt(c, 3, ex.IsValidTableCellByColumnName(h, row, column), ex.GetTableIntByColumnName(h, row, column));
}
int GetTableFloatByColumnName(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), row = c.Int(1);
    IString* column = c.String(2);
    return PutFloat(c, 3, ex.IsValidTableCellByColumnName(h, row, column),
                    ex.GetTableFloatByColumnName(h, row, column));
}
int GetTableStringByColumnName(CMainEXFile& ex, const CLibraryCall& c) {
    const int h = c.Int(0), row = c.Int(1);
    IString* column = c.String(2);
    return PutString(c, 3, ex.IsValidTableCellByColumnName(h, row, column),
                     [&](IString* out) { ex.GetTableStringByColumnName(h, row, column, out); });
}
// (path) and (path, i, out)
int GetTreeBranchNumof(CMainEXFile& ex, const CLibraryCall& c) {
    // Tree queries take a path in place of a handle, so a script needs no GetIndex call
    // beforehand.
    return ex.GetTreeBranchNumof(c.String(0));
}
int GetTreeLeafNumof(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTreeLeafNumof(c.String(0));
}
int GetTreeBranchName(CMainEXFile& ex, const CLibraryCall& c) {
    // The bool from the EX file is itself the status, 1 when a name was delivered, so there is no
    // separate validity test as in the guarded reads.
    return ex.GetTreeBranchName(c.String(0), c.Int(1), c.String(2));
}
int GetTreeLeafName(CMainEXFile& ex, const CLibraryCall& c) {
    return ex.GetTreeLeafName(c.String(0), c.Int(1), c.String(2));
}

// Ids run from 0 to 44 in step with the positions. A new function takes id 45 and the array size
// 46; an entry added without raising the size does not compile. Renumbering would change which
// function an existing id stands for.
constexpr std::array<SLibraryFunction, 45> kFunctions = {{
    {0, "Reload", &OnMainEX<&Reload>},
    {1, "GetIndex", &OnMainEX<&GetIndex>},
    {2, "GetArrayElementIndex", &OnMainEX<&GetArrayElementIndex>},
    {3, "GetTableCellIndex", &OnMainEX<&GetTableCellIndex>},
    {4, "GetTableCellIndexByIntKey", &OnMainEX<&GetTableCellIndexByIntKey>},
    {5, "GetTableCellIndexByStringKey", &OnMainEX<&GetTableCellIndexByStringKey>},
    {6, "GetTableCellIndexByColumnName", &OnMainEX<&GetTableCellIndexByColumnName>},
    {7, "GetTableRowNumof", &OnMainEX<&GetTableRowNumof>},
    {8, "GetNumof", &OnMainEX<&GetNumof>},
    {9, "GetType", &OnMainEX<&GetType>},
    {10, "GetArrayElementType", &OnMainEX<&GetArrayElementType>},
    {11, "GetTableCellType", &OnMainEX<&GetTableCellType>},
    {12, "GetTableCellTypeByIntKey", &OnMainEX<&GetTableCellTypeByIntKey>},
    {13, "GetTableCellTypeByStringKey", &OnMainEX<&GetTableCellTypeByStringKey>},
    {14, "GetTableCellTypeByColumnName", &OnMainEX<&GetTableCellTypeByColumnName>},
    {15, "IsValid", &OnMainEX<&IsValid>},
    {16, "IsValidArrayIndex", &OnMainEX<&IsValidArrayIndex>},
    {17, "IsValidTableCell", &OnMainEX<&IsValidTableCell>},
    {18, "IsValidTableCellByIntKey", &OnMainEX<&IsValidTableCellByIntKey>},
    {19, "IsValidTableCellByStringKey", &OnMainEX<&IsValidTableCellByStringKey>},
    {20, "IsValidTableCellByColumnName", &OnMainEX<&IsValidTableCellByColumnName>},
    {21, "GetInt", &OnMainEX<&GetInt>},
    {22, "GetFloat", &OnMainEX<&GetFloat>},
    {23, "GetString", &OnMainEX<&GetString>},
    {24, "GetArrayInt", &OnMainEX<&GetArrayInt>},
    {25, "GetArrayFloat", &OnMainEX<&GetArrayFloat>},
    {26, "GetArrayString", &OnMainEX<&GetArrayString>},
    {27, "GetTableInt", &OnMainEX<&GetTableInt>},
    {28, "GetTableFloat", &OnMainEX<&GetTableFloat>},
    {29, "GetTableString", &OnMainEX<&GetTableString>},
    {30, "FindTableRowByIntKey", &OnMainEX<&FindTableRowByIntKey>},
    {31, "FindTableRowByStringKey", &OnMainEX<&FindTableRowByStringKey>},
    {32, "GetTableIntByIntKey", &OnMainEX<&GetTableIntByIntKey>},
    {33, "GetTableFloatByIntKey", &OnMainEX<&GetTableFloatByIntKey>},
    {34, "GetTableStringByIntKey", &OnMainEX<&GetTableStringByIntKey>},
    {35, "GetTableIntByStringKey", &OnMainEX<&GetTableIntByStringKey>},
    {36, "GetTableFloatByStringKey", &OnMainEX<&GetTableFloatByStringKey>},
    {37, "GetTableStringByStringKey", &OnMainEX<&GetTableStringByStringKey>},
    {38, "GetTableIntByColumnName", &OnMainEX<&GetTableIntByColumnName>},
    {39, "GetTableFloatByColumnName", &OnMainEX<&GetTableFloatByColumnName>},
    {40, "GetTableStringByColumnName", &OnMainEX<&GetTableStringByColumnName>},
    {41, "GetTreeBranchNumof", &OnMainEX<&GetTreeBranchNumof>},
    {42, "GetTreeLeafNumof", &OnMainEX<&GetTreeLeafNumof>},
    {43, "GetTreeBranchName", &OnMainEX<&GetTreeBranchName>},
    {44, "GetTreeLeafName", &OnMainEX<&GetTreeLeafName>},
}};

}  // namespace

// The table is built on the first call and then shared. It is made from kFunctions, which lives as
// long as the program, so the entries stay in place for it.
const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

// Goes through FunctionTable rather than a global table, so the table exists however early the
// first script call comes.
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace mainex
