/*
 * Presents two EX stores as one behind a single query interface: a main store loaded from a
 * compiled file and an optional overlay compiled from a source folder. Overlay handles carry a
 * fixed offset, so the handle alone tells which store a later query goes to. Queries by name or
 * tree path have no handle; they ask the overlay first and fall back to the main store. The global
 * object is made by Create, filled by LoadMainEX and let go by Destroy, in that order, and is
 * reached through GetMainEXFile or QueryInterface.
 */
#include "data_files/exstore/main_ex_file.h"

#include <new>

#include "foundation/files/file_path.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/contracts/main_system_services.h"

namespace mainex {

namespace {

// Stands for one reference, which Destroy gives back. It is null before Create and after Destroy.
CMainEXFile* g_mainEX = nullptr;

// Takes the pointer by reference to null the owner's member, so a second call does nothing and no
// query reaches a released store.
void ReleaseStore(exfile::CEXFile*& store) {
    if (store)
        store->Release();
    store = nullptr;
}

// An absent store is passed over without a message. The text is an argument to a fixed format, so
// a percent sign in it would not be read as a format code.
void ReloadStore(exfile::CEXFile* store) {
    if (store && !store->Reload())
        usernotice::ErrorBox("%s",
                             common::SJ("外部定義ファイル【Data\\Define】の解析に失敗しました。").c_str());
}

// Overlay handles leave with the offset; wraps rather than overflows.
int WithOffset(int handle) {
    // The sum is done in unsigned arithmetic because signed overflow is undefined in C++. Overlay
    // handle 5 leaves as kHandleOffset + 5, and Route takes the offset off again.
    return static_cast<int>(static_cast<unsigned>(handle) +
                            static_cast<unsigned>(CMainEXFile::kHandleOffset));
}

}  // namespace

// Gives back the references instead of deleting, since the store's destructor is protected.
CMainEXFile::~CMainEXFile() {
    ReleaseStore(m_main);
    ReleaseStore(m_overlay);
}

int CMainEXFile::AddRef() {
    return m_refs.Increment();
}

int CMainEXFile::Release() {
    // Kept in a local so that the decision and the result rest on the same count, and no member is
    // read after the delete.
    const int count = m_refs.Decrement();
    if (count <= 0) {
        // Cleared before the delete, or GetMainEXFile could hand out a dead pointer. After Destroy
        // the global no longer points here, so a newer object is left alone.
        if (g_mainEX == this)
            g_mainEX = nullptr;
        delete this;
        return 0;
    }
    return count;
}

// The four interface fills ignore their arguments, leave both stores as they are and report
// success; the stores are filled through the three-argument Load.
bool CMainEXFile::Load(const char*) {
    return true;
}
bool CMainEXFile::CompileFolder(const char*) {
    return true;
}
bool CMainEXFile::CompileFile(const char*) {
    return true;
}
bool CMainEXFile::CompileMemory(const void*, int) {
    return true;
}

// Both stores are tried even if the first one fails. A failure shows in the message box and not in
// the result, which is true either way.
bool CMainEXFile::Reload() {
    ReloadStore(m_main);
    ReloadStore(m_overlay);
    return true;
}

// Builds the main store and, in debug mode, the overlay after it. A failed main load returns
// before the overlay is touched.
bool CMainEXFile::Load(bool debug, const char* compiledPath, const char* sourceFolder) {
    if (!compiledPath || !sourceFolder)
        return false;
    // The extension is replaced whatever it was, so game.dat and game.ex both lead to game.ex.
    m_compiledPath = common::RemoveExtension(compiledPath) + ".ex";
    m_sourceFolder = sourceFolder;
    // The old store goes first, so its definitions no longer answer queries even when the new load
    // fails.
    ReleaseStore(m_main);
    // The nothrow form gives null instead of an exception, and the next test checks for that
    // before it calls Load.
    m_main = new (std::nothrow) exfile::CEXFile();
    if (!m_main || !m_main->Load(m_compiledPath.c_str()))
        return false;
    // Outside debug mode the source folder is not read, and success depends on the compiled file
    // alone.
    if (!debug)
        return true;
    ReleaseStore(m_overlay);
    m_overlay = new (std::nothrow) exfile::CEXFile();
    // A failed compile returns false but leaves both store objects in place, so the main store
    // still answers.
    return m_overlay && m_overlay->CompileFolder(m_sourceFolder.c_str());
}

// Picks the store and rewrites the caller's handle to that store's own numbering. kHandleOffset +
// 5 becomes 5 in the overlay; kHandleOffset itself becomes 0, which names no value. Without an
// overlay the handle goes to the main store unchanged, and the result is null until Load has made
// that store.
IEXFile* CMainEXFile::Route(int& handle, bool* overlay) const {
    const bool toOverlay = handle >= kHandleOffset && m_overlay;
    if (overlay)
        *overlay = toOverlay;
    if (toOverlay) {
        handle -= kHandleOffset;
        return m_overlay;
    }
    return m_main;
}

// Result is deduced from the failure value alone, so that value must have the query's own type:
// with a plain 0 in a float query, the answer 1.5 would be cut to 1. The call receives the handle
// already adjusted by Route.
template <typename Result, typename Call>
Result CMainEXFile::Routed(int handle, Result failure, Call call) const {
    IEXFile* store = Route(handle);
    return store ? call(store, handle) : failure;
}

// For queries whose answer is itself a handle, which must get the offset back. With kHandleOffset
// + 5 the overlay is asked for 5; its answer 9 leaves as kHandleOffset + 9.
template <typename Call>
int CMainEXFile::RoutedHandle(int handle, Call call) const {
    bool overlay = false;
    IEXFile* store = Route(handle, &overlay);
    if (!store)
        return 0;
    const int answer = call(store, handle);
    // A miss must stay 0; with the offset added it would look like a real handle.
    return overlay && answer != 0 ? WithOffset(answer) : answer;
}

// A name found in both stores gives the overlay's handle, so later queries with that handle read
// the overlay's value. Only a miss there, answered by 0, lets the main store be asked.
int CMainEXFile::GetIndex(IString* name) {
    if (m_overlay) {
        const int handle = m_overlay->GetIndex(name);
        if (handle != 0)
            return WithOffset(handle);
    }
    return m_main ? m_main->GetIndex(name) : 0;
}

// An element of an overlay array keeps the offset, so a walk through nested values stays in the
// store where it began.
int CMainEXFile::GetArrayElementIndex(int handle, int index) {
    return RoutedHandle(handle, [&](IEXFile* s, int h) { return s->GetArrayElementIndex(h, index); });
}
int CMainEXFile::GetTableCellIndex(int handle, int row, int column) {
    return RoutedHandle(handle, [&](IEXFile* s, int h) { return s->GetTableCellIndex(h, row, column); });
}
int CMainEXFile::GetTableCellIndexByIntKey(int handle, int key, IString* column) {
    return RoutedHandle(handle,
                        [&](IEXFile* s, int h) { return s->GetTableCellIndexByIntKey(h, key, column); });
}
int CMainEXFile::GetTableCellIndexByStringKey(int handle, IString* key, IString* column) {
    return RoutedHandle(handle,
                        [&](IEXFile* s, int h) { return s->GetTableCellIndexByStringKey(h, key, column); });
}
int CMainEXFile::GetTableCellIndexByColumnName(int handle, int row, IString* column) {
    return RoutedHandle(handle,
                        [&](IEXFile* s, int h) { return s->GetTableCellIndexByColumnName(h, row, column); });
}

// Counts, type codes and values go through Routed and not RoutedHandle, because an added offset
// would spoil them.
int CMainEXFile::GetTableRowNumof(int handle) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableRowNumof(h); });
}
int CMainEXFile::GetNumof(int handle) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetNumof(h); });
}
int CMainEXFile::GetType(int handle) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetType(h); });
}
int CMainEXFile::GetArrayElementType(int handle, int index) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetArrayElementType(h, index); });
}
int CMainEXFile::GetTableCellType(int handle, int row, int column) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableCellType(h, row, column); });
}
int CMainEXFile::GetTableCellTypeByIntKey(int handle, int key, IString* column) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableCellTypeByIntKey(h, key, column); });
}
int CMainEXFile::GetTableCellTypeByStringKey(int handle, IString* key, IString* column) {
    return Routed(handle, 0,
                  [&](IEXFile* s, int h) { return s->GetTableCellTypeByStringKey(h, key, column); });
}
int CMainEXFile::GetTableCellTypeByColumnName(int handle, int row, IString* column) {
    return Routed(handle, 0,
                  [&](IEXFile* s, int h) { return s->GetTableCellTypeByColumnName(h, row, column); });
}

bool CMainEXFile::IsValid(int handle) {
    return Routed(handle, false, [&](IEXFile* s, int h) { return s->IsValid(h); });
}
bool CMainEXFile::IsValidArrayIndex(int handle, int index) {
    return Routed(handle, false, [&](IEXFile* s, int h) { return s->IsValidArrayIndex(h, index); });
}
bool CMainEXFile::IsValidTableCell(int handle, int row, int column) {
    return Routed(handle, false, [&](IEXFile* s, int h) { return s->IsValidTableCell(h, row, column); });
}
bool CMainEXFile::IsValidTableCellByIntKey(int handle, int key, IString* column) {
    return Routed(handle, false,
                  [&](IEXFile* s, int h) { return s->IsValidTableCellByIntKey(h, key, column); });
}
bool CMainEXFile::IsValidTableCellByStringKey(int handle, IString* key, IString* column) {
    return Routed(handle, false,
                  [&](IEXFile* s, int h) { return s->IsValidTableCellByStringKey(h, key, column); });
}
bool CMainEXFile::IsValidTableCellByColumnName(int handle, int row, IString* column) {
    return Routed(handle, false,
                  [&](IEXFile* s, int h) { return s->IsValidTableCellByColumnName(h, row, column); });
}

int CMainEXFile::GetInt(int handle) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetInt(h); });
}
float CMainEXFile::GetFloat(int handle) {
    return Routed(handle, 0.0f, [&](IEXFile* s, int h) { return s->GetFloat(h); });
}
// The string getters have no result to pass through Routed, so they call Route directly. It
// changes the local handle, which is why the next line can pass it on as it is; with no store the
// output stays untouched.
void CMainEXFile::GetString(int handle, IString* out) {
    if (IEXFile* store = Route(handle))
        store->GetString(handle, out);
}
int CMainEXFile::GetArrayInt(int handle, int index) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetArrayInt(h, index); });
}
float CMainEXFile::GetArrayFloat(int handle, int index) {
    return Routed(handle, 0.0f, [&](IEXFile* s, int h) { return s->GetArrayFloat(h, index); });
}
void CMainEXFile::GetArrayString(int handle, int index, IString* out) {
    if (IEXFile* store = Route(handle))
        store->GetArrayString(handle, index, out);
}
// The row number belongs to the store that the handle names, so use it with the same handle and
// not with one from the other store.
int CMainEXFile::FindTableRowByIntKey(int handle, int key) {
    return Routed(handle, -1, [&](IEXFile* s, int h) { return s->FindTableRowByIntKey(h, key); });
}
int CMainEXFile::FindTableRowByStringKey(int handle, IString* key) {
    return Routed(handle, -1, [&](IEXFile* s, int h) { return s->FindTableRowByStringKey(h, key); });
}
int CMainEXFile::GetTableInt(int handle, int row, int column) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableInt(h, row, column); });
}
float CMainEXFile::GetTableFloat(int handle, int row, int column) {
    return Routed(handle, 0.0f, [&](IEXFile* s, int h) { return s->GetTableFloat(h, row, column); });
}
void CMainEXFile::GetTableString(int handle, int row, int column, IString* out) {
    if (IEXFile* store = Route(handle))
        store->GetTableString(handle, row, column, out);
}
int CMainEXFile::GetTableIntByIntKey(int handle, int key, IString* column) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableIntByIntKey(h, key, column); });
}
float CMainEXFile::GetTableFloatByIntKey(int handle, int key, IString* column) {
    return Routed(handle, 0.0f, [&](IEXFile* s, int h) { return s->GetTableFloatByIntKey(h, key, column); });
}
void CMainEXFile::GetTableStringByIntKey(int handle, int key, IString* column, IString* out) {
    if (IEXFile* store = Route(handle))
        store->GetTableStringByIntKey(handle, key, column, out);
}
int CMainEXFile::GetTableIntByStringKey(int handle, IString* key, IString* column) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableIntByStringKey(h, key, column); });
}
float CMainEXFile::GetTableFloatByStringKey(int handle, IString* key, IString* column) {
    return Routed(handle, 0.0f,
                  [&](IEXFile* s, int h) { return s->GetTableFloatByStringKey(h, key, column); });
}
void CMainEXFile::GetTableStringByStringKey(int handle, IString* key, IString* column, IString* out) {
    if (IEXFile* store = Route(handle))
        store->GetTableStringByStringKey(handle, key, column, out);
}
int CMainEXFile::GetTableIntByColumnName(int handle, int row, IString* column) {
    return Routed(handle, 0, [&](IEXFile* s, int h) { return s->GetTableIntByColumnName(h, row, column); });
}
float CMainEXFile::GetTableFloatByColumnName(int handle, int row, IString* column) {
    return Routed(handle, 0.0f,
                  [&](IEXFile* s, int h) { return s->GetTableFloatByColumnName(h, row, column); });
}
void CMainEXFile::GetTableStringByColumnName(int handle, int row, IString* column, IString* out) {
    if (IEXFile* store = Route(handle))
        store->GetTableStringByColumnName(handle, row, column, out);
}

// The two stores' counts are not added: 2 branches in the overlay and 5 in the main store give 2.
// A 0 from the overlay, for a missing path as well as a node without branches, passes the question
// on to the main store.
int CMainEXFile::GetTreeBranchNumof(IString* path) {
    const int count = m_overlay ? m_overlay->GetTreeBranchNumof(path) : 0;
    return count != 0 ? count : (m_main ? m_main->GetTreeBranchNumof(path) : 0);
}
int CMainEXFile::GetTreeLeafNumof(IString* path) {
    const int count = m_overlay ? m_overlay->GetTreeLeafNumof(path) : 0;
    return count != 0 ? count : (m_main ? m_main->GetTreeLeafNumof(path) : 0);
}
// Indexes below the count from GetTreeBranchNumof get their names from the same store that gave
// the count, as long as neither store changes in between.
bool CMainEXFile::GetTreeBranchName(IString* path, int index, IString* out) {
    if (m_overlay && m_overlay->GetTreeBranchName(path, index, out))
        return true;
    return m_main && m_main->GetTreeBranchName(path, index, out);
}
bool CMainEXFile::GetTreeLeafName(IString* path, int index, IString* out) {
    if (m_overlay && m_overlay->GetTreeLeafName(path, index, out))
        return true;
    return m_main && m_main->GetTreeLeafName(path, index, out);
}

// Makes an object without stores; queries on it give their failure answers until Load has run.
bool Create() {
    // Lets go of an earlier object first, so a repeated Create does not lose the reference the
    // global stands for.
    Destroy();
    g_mainEX = new (std::nothrow) CMainEXFile();
    return true;
}

void Destroy() {
    CMainEXFile* object = g_mainEX;
    // Cleared before Release, so nothing that runs during the release can reach the object through
    // the global. Holders of other references keep it alive after this.
    g_mainEX = nullptr;
    if (object)
        object->Release();
}

// Adds no reference: the pointer is borrowed and may be null. A caller that wants to outlast
// Destroy needs its own AddRef.
CMainEXFile* GetMainEXFile() {
    return g_mainEX;
}

// Answers for one interface id only and, unlike GetMainEXFile, adds a reference that the caller
// must give back with Release.
IEXFile* QueryInterface(const GUID& id) {
    if (!g_mainEX || !common::GUIDEquals(id, kIID_MainEXFile))
        return nullptr;
    g_mainEX->AddRef();
    return g_mainEX;
}

// Works out both paths from the program's base folder and the code name in the settings, then
// fills the global object. Create must have run before.
bool LoadMainEX(IMainSystem* mainSystem) {
    if (!mainSystem)
        return false;
    // The cast is not checked at run time, so the id asked for and the type named here must belong
    // together.
    auto* settings = static_cast<IKolm0Ini2*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    if (!settings)
        return false;
    // The debug-mode interface ({615DCC4A-BFC2-4686-885A-86F02EA206D6}) decides
    // the overlay; until the main system offers it the main store stands alone.
    const bool debug = false;

    filesystem::CFilePath game;
    // Removing and then adding the backslash gives the folder the same ending whether or not it
    // came with one, so names can be appended directly.
    game.SetBaseFolder();
    game.RemoveLastBackslash();
    game.AddLastBackslash();
    const char* codeName = settings->GetCodeName();
    // A null code name is replaced by an empty text, because building a std::string from a null
    // pointer is undefined.
    const std::string compiled = game.GetPath() + common::RemoveExtension(codeName ? codeName : "") + ".ex";
    const std::string sources = game.GetPath() + "Data\\EX";
    // The global is tested first, so a call before Create or after Destroy returns false instead
    // of using a null pointer.
    return g_mainEX && g_mainEX->Load(debug, compiled.c_str(), sources.c_str());
}

}  // namespace mainex
