#pragma once

#include <string>

#include "data_files/exstore/ex_file.h"
#include "foundation/contracts/guid.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/threads/ref_counter.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

namespace mainex {

// The id under which the main system hands out the main EX file (with a
// reference added for the caller).
inline constexpr GUID kIID_MainEXFile = common::MakeGUID("{7383F8C7-04E0-4AA3-ACB7-2A6F8BF41952}");

// The game's main EX data: a main store read from the compiled file and, in
// debug mode, an overlay store compiled from the game's EX sources so that
// edited sources count without recompiling. Queries are routed by handle:
// overlay handles are handed out plus kHandleOffset.
class CMainEXFile : public IEXFile {
public:
    static constexpr int kHandleOffset = 1000000000;

    CMainEXFile() = default;
    CMainEXFile(const CMainEXFile&) = delete;
    CMainEXFile& operator=(const CMainEXFile&) = delete;

    int AddRef() override;
    int Release() override;

    // The fills of a single store do nothing here.
    bool Load(const char* path) override;
    bool CompileFolder(const char* folder) override;
    bool CompileFile(const char* path) override;
    bool CompileMemory(const void* bytes, int size) override;
    // Reloads both stores from their paths; a failing one is reported. Always true.
    bool Reload() override;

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

    // Reads the compiled file (its path with the extension ".ex") into a new
    // main store and, when debug is set, compiles the source folder into a new
    // overlay store. False when a path is missing or a fill fails.
    bool Load(bool debug, const char* compiledPath, const char* sourceFolder);

protected:
    ~CMainEXFile() override;

private:
    // The store a handle belongs to, with the handle made local to it; none
    // when that store does not exist.
    IEXFile* Route(int& handle, bool* overlay = nullptr) const;
    template <typename Result, typename Call>
    Result Routed(int handle, Result failure, Call call) const;
    // For operations that answer a handle: an overlay handle gets the offset.
    template <typename Call>
    int RoutedHandle(int handle, Call call) const;

    thread::CRefCounter m_refs;
    exfile::CEXFile* m_main = nullptr;
    exfile::CEXFile* m_overlay = nullptr;
    std::string m_compiledPath;
    std::string m_sourceFolder;
};

// Component creation: releases an existing object, then makes a new empty
// one. Always true (the reference stays none when memory runs out).
bool Create();
// Component tear-down: releases the process-wide object and forgets it.
void Destroy();
// Second start-up phase: the compiled file named after the CodeName setting
// (extension ".ex") in the game folder, and in debug mode the sources of
// "Data\EX" there. False without the start-up settings or the object, or when
// the load fails.
bool LoadMainEX(IMainSystem* mainSystem);
// The object for kIID_MainEXFile with a reference added for the caller; null
// for any other id or while none exists.
IEXFile* QueryInterface(const GUID& id);
// The process-wide object without a reference added, or null.
CMainEXFile* GetMainEXFile();

// The script library "MainEXFile": its functions and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace mainex
