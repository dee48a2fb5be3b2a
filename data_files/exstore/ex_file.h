/*
 * Declares a reference-counted store of EX values that is filled as a whole and then asked for
 * single values. A caller turns a name into a handle with GetIndex, then passes the handle to the
 * typed getters, or steps from it to the handle of an array element or table cell. The private
 * Find helpers reduce handles, indexes and keys to a value pointer or null, and the public queries
 * turn that pointer into a handle, type code, flag or value. Trees work differently: they are
 * addressed by path text on each call.
 */
#pragma once

#include <string>
#include <vector>

#include "data_files/ex/define_data_list.h"
#include "data_files/exstore/ex_file_interface.h"
#include "foundation/threads/ref_counter.h"

namespace exfile {

// One EX store: filled from a compiled EX file, from the sources of a file or
// a folder, or from source text in memory, and queried by handle and name.
// Used from the window thread only.
class CEXFile : public IEXFile {
public:
    CEXFile() = default;
    // Copying is barred because a copy would have its own reference count, apart from the object
    // that holders share by pointer.
    CEXFile(const CEXFile&) = delete;
    CEXFile& operator=(const CEXFile&) = delete;

    int AddRef() override;
    int Release() override;

    bool Load(const char* path) override;
    bool CompileFolder(const char* folder) override;
    bool CompileFile(const char* path) override;
    bool CompileMemory(const void* bytes, int size) override;
    bool Reload() override;

    // A fill clears the store, so handles taken before it must be looked up again.
    int GetIndex(IString* name) override;
    int GetArrayElementIndex(int handle, int index) override;
    int GetTableCellIndex(int handle, int row, int column) override;
    int GetTableCellIndexByIntKey(int handle, int key, IString* column) override;
    int GetTableCellIndexByStringKey(int handle, IString* key, IString* column) override;
    int GetTableCellIndexByColumnName(int handle, int row, IString* column) override;
    int GetTableRowNumof(int handle) override;
    int GetNumof(int handle) override;
    int GetType(int handle) override;
    int GetArrayElementType(int handle, int index) override;
    int GetTableCellType(int handle, int row, int column) override;
    int GetTableCellTypeByIntKey(int handle, int key, IString* column) override;
    int GetTableCellTypeByStringKey(int handle, IString* key, IString* column) override;
    int GetTableCellTypeByColumnName(int handle, int row, IString* column) override;
    bool IsValid(int handle) override;
    bool IsValidArrayIndex(int handle, int index) override;
    bool IsValidTableCell(int handle, int row, int column) override;
    bool IsValidTableCellByIntKey(int handle, int key, IString* column) override;
    bool IsValidTableCellByStringKey(int handle, IString* key, IString* column) override;
    bool IsValidTableCellByColumnName(int handle, int row, IString* column) override;
    int GetInt(int handle) override;
    float GetFloat(int handle) override;
    void GetString(int handle, IString* out) override;
    int GetArrayInt(int handle, int index) override;
    float GetArrayFloat(int handle, int index) override;
    void GetArrayString(int handle, int index, IString* out) override;
    // A miss is -1 and not 0, since 0 is the first row.
    int FindTableRowByIntKey(int handle, int key) override;
    int FindTableRowByStringKey(int handle, IString* key) override;
    int GetTableInt(int handle, int row, int column) override;
    float GetTableFloat(int handle, int row, int column) override;
    void GetTableString(int handle, int row, int column, IString* out) override;
    int GetTableIntByIntKey(int handle, int key, IString* column) override;
    float GetTableFloatByIntKey(int handle, int key, IString* column) override;
    void GetTableStringByIntKey(int handle, int key, IString* column, IString* out) override;
    int GetTableIntByStringKey(int handle, IString* key, IString* column) override;
    float GetTableFloatByStringKey(int handle, IString* key, IString* column) override;
    void GetTableStringByStringKey(int handle, IString* key, IString* column, IString* out) override;
    int GetTableIntByColumnName(int handle, int row, IString* column) override;
    float GetTableFloatByColumnName(int handle, int row, IString* column) override;
    void GetTableStringByColumnName(int handle, int row, IString* column, IString* out) override;
    int GetTreeBranchNumof(IString* path) override;
    int GetTreeLeafNumof(IString* path) override;
    bool GetTreeBranchName(IString* path, int index, IString* out) override;
    bool GetTreeLeafName(IString* path, int index, IString* out) override;

    // The name with every double quote removed that no backslash escapes; a
    // backslash and the byte after it stay as they are.
    static std::string RemoveQuotes(const std::string& text);
    // The segments of a tree path (periods outside double quotes split it),
    // quotes removed.
    static std::vector<std::string> SplitTreePath(const std::string& path);

protected:
    // Protected, so that outside code can neither delete a store nor place one on the stack; a
    // holder gives up its reference with Release.
    ~CEXFile() override;

private:
    void ClearSources();
    bool CompileFolderFiles(const std::string& folder);

    CDefineData* Find(int handle) const;
    // Null also for a value of another type, so callers can use accessors meant for that type
    // without a test of their own.
    CDefineData* FindOfType(int handle, int type) const;
    CDefineData* FindElement(int handle, int index) const;
    // The key and column name variants below work out row and column numbers and end here, which
    // keeps the bounds tests in one place.
    CDefineData* FindCell(int handle, int row, int column) const;
    CDefineData* FindCellByIntKey(int handle, int key, IString* column) const;
    CDefineData* FindCellByStringKey(int handle, IString* key, IString* column) const;
    CDefineData* FindCellByColumnName(int handle, int row, IString* column) const;
    // The node a tree path names, or none.
    const CTree* FindTreeNode(IString* path) const;
    // The i-th child with (leaves) or without (branches) a value, or none.
    static const CTree* NthChild(const CTree& node, bool leaves, int index);
    // Must use the same leaf test as NthChild, so that each index from 0 to count - 1 names a
    // child.
    static int CountChildren(const CTree& node, bool leaves);

    thread::CRefCounter m_refs;
    // Holds the values; its factory serves both steps of a query, name to handle and handle to
    // value.
    CDefineDataList m_list;
    // One path for each kind of fill that Reload can repeat; a fill from memory has no path to
    // keep.
    std::string m_compiledPath;
    std::string m_folderPath;
    std::string m_filePath;
};

}  // namespace exfile
