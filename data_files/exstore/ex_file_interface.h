#pragma once

#include "foundation/contracts/interface.h"
#include "foundation/text/string_wrapper.h"

// The query interface of one EX store. Every value has a handle, its 1-based
// position in the store (0 names no value). Type codes: 0 none, 1 int,
// 2 float, 3 string, 4 table, 5 array, 6 tree. Fill operations take
// NUL-terminated Shift-JIS paths; queries take IString views and deliver texts
// through Set on a caller's IString. Failed queries answer 0, 0.0, false or -1
// and leave out strings untouched; a null IString argument makes them fail.
class IEXFile : public IInterface {
public:
    // Filling; each clears the store first.
    virtual bool Load(const char* path) = 0;
    virtual bool CompileFolder(const char* folder) = 0;
    virtual bool CompileFile(const char* path) = 0;
    virtual bool CompileMemory(const void* bytes, int size) = 0;
    // Repeats the last Load / CompileFolder / CompileFile; true when there was none.
    virtual bool Reload() = 0;

    virtual int GetIndex(IString* name) = 0;
    virtual int GetArrayElementIndex(int handle, int index) = 0;
    virtual int GetTableCellIndex(int handle, int row, int column) = 0;
    virtual int GetTableCellIndexByIntKey(int handle, int key, IString* column) = 0;
    virtual int GetTableCellIndexByStringKey(int handle, IString* key, IString* column) = 0;
    virtual int GetTableCellIndexByColumnName(int handle, int row, IString* column) = 0;
    virtual int GetTableRowNumof(int handle) = 0;
    virtual int GetNumof(int handle) = 0;
    virtual int GetType(int handle) = 0;
    virtual int GetArrayElementType(int handle, int index) = 0;
    virtual int GetTableCellType(int handle, int row, int column) = 0;
    virtual int GetTableCellTypeByIntKey(int handle, int key, IString* column) = 0;
    virtual int GetTableCellTypeByStringKey(int handle, IString* key, IString* column) = 0;
    virtual int GetTableCellTypeByColumnName(int handle, int row, IString* column) = 0;
    virtual bool IsValid(int handle) = 0;
    virtual bool IsValidArrayIndex(int handle, int index) = 0;
    virtual bool IsValidTableCell(int handle, int row, int column) = 0;
    virtual bool IsValidTableCellByIntKey(int handle, int key, IString* column) = 0;
    virtual bool IsValidTableCellByStringKey(int handle, IString* key, IString* column) = 0;
    virtual bool IsValidTableCellByColumnName(int handle, int row, IString* column) = 0;
    virtual int GetInt(int handle) = 0;
    virtual float GetFloat(int handle) = 0;
    virtual void GetString(int handle, IString* out) = 0;
    virtual int GetArrayInt(int handle, int index) = 0;
    virtual float GetArrayFloat(int handle, int index) = 0;
    virtual void GetArrayString(int handle, int index, IString* out) = 0;
    virtual int FindTableRowByIntKey(int handle, int key) = 0;
    virtual int FindTableRowByStringKey(int handle, IString* key) = 0;
    virtual int GetTableInt(int handle, int row, int column) = 0;
    virtual float GetTableFloat(int handle, int row, int column) = 0;
    virtual void GetTableString(int handle, int row, int column, IString* out) = 0;
    virtual int GetTableIntByIntKey(int handle, int key, IString* column) = 0;
    virtual float GetTableFloatByIntKey(int handle, int key, IString* column) = 0;
    virtual void GetTableStringByIntKey(int handle, int key, IString* column, IString* out) = 0;
    virtual int GetTableIntByStringKey(int handle, IString* key, IString* column) = 0;
    virtual float GetTableFloatByStringKey(int handle, IString* key, IString* column) = 0;
    virtual void GetTableStringByStringKey(int handle, IString* key, IString* column, IString* out) = 0;
    virtual int GetTableIntByColumnName(int handle, int row, IString* column) = 0;
    virtual float GetTableFloatByColumnName(int handle, int row, IString* column) = 0;
    virtual void GetTableStringByColumnName(int handle, int row, IString* column, IString* out) = 0;
    // Tree paths: the tree's name, then child names, joined by periods; a
    // segment in double quotes may hold periods.
    virtual int GetTreeBranchNumof(IString* path) = 0;
    virtual int GetTreeLeafNumof(IString* path) = 0;
    virtual bool GetTreeBranchName(IString* path, int index, IString* out) = 0;
    virtual bool GetTreeLeafName(IString* path, int index, IString* out) = 0;

protected:
    ~IEXFile() override = default;
};
