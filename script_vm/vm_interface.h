#pragma once

#include <cstdint>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"

class IMainSystem;
class IInitMainSystem;

// The virtual machine as the main system sees it.
class IVM : public IInterface {
public:
    // Loads the compiled script, calls back the game-system initialiser, builds
    // the globals, runs the global constructor and prepares the main function.
    virtual bool Init(IMainSystem* mainSystem, IInitMainSystem* initialiser) = 0;
    // Runs the script until the message pump says the program is to end; true.
    virtual bool Run() = 0;
    // The interfaces of the table below, or null. No reference is added.
    virtual void* QueryInterface(const GUID& id) = 0;
    // Has no caller; answers 0.
    virtual int Reserved(std::uint32_t value) = 0;
};

class IVMDebugMode {
public:
    // The debug information file was loaded and its key equals the script's.
    virtual bool IsDebugMode() = 0;

protected:
    virtual ~IVMDebugMode() = default;
};

// Continuable errors reported by engines; the text is shown literally.
class IErrorMsgBox {
public:
    virtual bool Show(const char* text) = 0;

protected:
    virtual ~IErrorMsgBox() = default;
};

class IString;
class IVMStruct;

// An array page as engines see it (one level of the array). Element indexes
// run from 0 to the slot count; out of range shows a message and gives the
// operation's "nothing" value. Views belong to their page: never delete one,
// never keep one beyond the call it was given in (globals' views excepted).
class IVMArray {
public:
    virtual int GetElementType() = 0;
    // The struct's name for an array of structs, else null.
    virtual const char* GetStructTypeName() = 0;
    virtual int GetNumof() = 0;
    virtual int GetRank() = 0;
    virtual int* GetIntAddress(int index) = 0;
    virtual float* GetFloatAddress(int index) = 0;
    virtual IString* GetString(int index) = 0;
    virtual IVMStruct* GetStruct(int index) = 0;
    virtual IVMArray* GetArray(int index) = 0;
    virtual bool SetInt(int index, int value) = 0;
    virtual bool SetFloat(int index, float value) = 0;
    virtual bool SetString(int index, const char* text) = 0;
    // Sizes outermost first, one per dimension.
    virtual bool Alloc(const int* sizes, int count) = 0;
    virtual bool Realloc(const int* sizes, int count) = 0;
    virtual bool Free() = 0;

protected:
    virtual ~IVMArray() = default;
};

// A struct object as engines see it: its members by index.
class IVMStruct {
public:
    virtual const char* GetTypeName() = 0;
    virtual int GetNumof() = 0;
    virtual int GetType(int index) = 0;
    virtual int* GetIntAddress(int index) = 0;
    virtual float* GetFloatAddress(int index) = 0;
    virtual IString* GetString(int index) = 0;
    virtual IVMStruct* GetStruct(int index) = 0;
    virtual IVMArray* GetArray(int index) = 0;
    virtual bool SetInt(int index, int value) = 0;
    virtual bool SetFloat(int index, float value) = 0;
    virtual bool SetString(int index, const char* text) = 0;

protected:
    virtual ~IVMStruct() = default;
};

// The script's global variables as engines see them.
class IVMGlobal {
public:
    virtual const char* GetName(int index) = 0;
    virtual int GetNumof() = 0;
    virtual int GetType(int index) = 0;
    // The slot's address (int, float, functype, bool) or the view of its page
    // (IString, IVMStruct, IVMArray); null for other types.
    virtual void* GetValue(int index) = 0;
    // Plain types take the 32-bit value at `value`; strings take `value` as
    // a text. Page-valued and reference globals cannot be set.
    virtual bool SetValue(int index, const void* value) = 0;

protected:
    virtual ~IVMGlobal() = default;
};

class IVMFuncList {
public:
    virtual int GetNumof() = 0;
    virtual const char* GetName(int index) = 0;  // null outside the table
    virtual int GetIndex(const char* name) = 0;  // -1 when absent

protected:
    virtual ~IVMFuncList() = default;
};

class IVMGameMsg {
public:
    virtual int GetNumof() = 0;

protected:
    virtual ~IVMGameMsg() = default;
};

class IVMTraceCallback {
public:
    // Called with the code offset after each instruction executed while stepping.
    virtual bool Trace(int codeOffset) = 0;

protected:
    virtual ~IVMTraceCallback() = default;
};

// A trace callback's own shortcut, answered by the trace-callback holder: the
// code offsets after which that callback's Trace would do nothing, so the
// machine skips the call there. Offsets from skipBegin up to (not including)
// skipEnd are skipped; of the others, each bit stands for the offsets equal
// to its number under the mask, and a clear bit skips. The bits stay the
// callback's: it may change them at any time, and they must live as long as
// it is installed.
class IVMTraceFilter {
public:
    // Applies while the callback is the installed one; another callback
    // installed makes every call. Null bits skip only the range. The mask is
    // one less than a power of two, at least 63; any other mask makes every call.
    virtual void SetTraceFilter(IVMTraceCallback* callback, const std::uint64_t* bits, std::uint32_t mask,
                                std::uint32_t skipBegin, std::uint32_t skipEnd) = 0;

protected:
    virtual ~IVMTraceFilter() = default;
};

class IVMSetTraceCallback {
public:
    // Null restores the built-in callback and answers true; otherwise answers
    // whether the machine is in debug mode.
    virtual bool SetTraceCallback(IVMTraceCallback* callback) = 0;

protected:
    virtual ~IVMSetTraceCallback() = default;
};

class IMemory;

// The developer tools' control of the running script: the instruction
// pointer, pausing and stepping.
class IVMDebug {
public:
    // The instruction pointer as a code offset.
    virtual int GetIP() = 0;
    // Stops stepping; a running machine in debug mode halts. Answers whether
    // the machine is in debug mode.
    virtual bool Break() = 0;
    // Steps on, one instruction and one trace callback at a time, until Break.
    virtual void StepIn() = 0;
    // One instruction, one trace callback, then waits again.
    virtual void StepOver() = 0;

protected:
    virtual ~IVMDebug() = default;
};

// The developer tools' view of the heap and the frame stacks. Page numbers
// that name no page give -1 (or null), without a message.
class IVMDebugPage {
public:
    // Size of the page table, free numbers included.
    virtual int GetPageNumof() = 0;
    virtual IMemory* GetPageMemory(int page) = 0;
    // The top of the local-page stack.
    virtual int GetLocalPage() = 0;
    virtual int GetLocalPage2() = 0;
    // The top of the struct-page stack; -1 while no method runs.
    virtual int GetStructPage() = 0;
    virtual int GetPageType(int page) = 0;
    // The page's owner index.
    virtual int GetPageStructType(int page) = 0;
    // The owner index counted from the first struct: a struct page's struct number.
    virtual int GetPageStructTypeRel(int page) = 0;
    virtual int GetGlobalPageIndex() = 0;
    virtual int GetSubDimensionCount(int page) = 0;
    virtual int GetArrayType(int page) = 0;

protected:
    virtual ~IVMDebugPage() = default;
};

class IVMDebugPage2 : public IVMDebugPage {
public:
    // Entries of the local-page stack, its bottom entry -1 included.
    virtual int GetCallDepth() = 0;
    // The entry depth places below the top (0 the top); -1 when there is none.
    virtual int GetCallPage(int depth) = 0;
    virtual int GetArrayStructType(int page) = 0;

protected:
    ~IVMDebugPage2() override = default;
};

class IVMDebugPage3 : public IVMDebugPage2 {
public:
    virtual int GetPageRefCount(int page) = 0;
    // A method's local page: the struct object it runs on.
    virtual int GetPageThisPage(int page) = 0;
    virtual int GetStructStackDepth() = 0;
    // The entry depth places below the top; -1 when there is none.
    virtual int GetStructStackEntry(int depth) = 0;

protected:
    ~IVMDebugPage3() override = default;
};

// Names and types from the loaded compiled script. A number outside its
// table gives null for a name and -1 for a number (GetMemberNumof: 0).
class IVMDebugJabFile {
public:
    virtual const char* GetFunctionName(int function) = 0;
    virtual const char* GetStructName(int structNumber) = 0;
    // Local variables, parameters included.
    virtual int GetLocalNumof(int function) = 0;
    virtual int GetLocalType(int function, int variable) = 0;
    virtual const char* GetLocalName(int function, int variable) = 0;
    virtual int GetGlobalNumof() = 0;
    virtual int GetGlobalType(int global) = 0;
    virtual const char* GetGlobalName(int global) = 0;
    virtual int GetMemberNumof(int structNumber) = 0;
    virtual int GetMemberType(int structNumber, int member) = 0;
    virtual const char* GetMemberName(int structNumber, int member) = 0;

protected:
    virtual ~IVMDebugJabFile() = default;
};

namespace kolm3vm {

inline constexpr GUID kIID_IVM = common::MakeGUID("{F40C5955-DB84-4024-8A98-DFC301D75C89}");
inline constexpr GUID kIID_IVMSetTraceCallback = common::MakeGUID("{C9EB442C-0BBD-4431-BCAE-9C5423A66D61}");
inline constexpr GUID kIID_IVMGameMsg = common::MakeGUID("{87BCFA9C-1BD0-4D1C-B07A-F0F2954CAB81}");
inline constexpr GUID kIID_IVMGlobal = common::MakeGUID("{10829C73-33E3-423B-BFBB-1592D483D9F4}");
inline constexpr GUID kIID_IVMDebugPage = common::MakeGUID("{4CD9EBA2-DE24-462C-AA48-8D73EA5E55ED}");
inline constexpr GUID kIID_IVMDebugPage2 = common::MakeGUID("{C32436B0-82EA-481E-B434-E06B59D6432F}");
inline constexpr GUID kIID_IVMDebugPage3 = common::MakeGUID("{C7890BD2-C402-42A9-8F97-A4EFEAD0477B}");
inline constexpr GUID kIID_IVMDebug = common::MakeGUID("{C005D7FC-F815-4D2B-9B6A-575EFABE1C9F}");
inline constexpr GUID kIID_IVMDebugJabFile = common::MakeGUID("{EF95E861-D06A-4BA5-88B2-B00E73A8131E}");
inline constexpr GUID kIID_IVMDebugMode = common::MakeGUID("{6A481193-2EDF-4468-AF9F-DDFBEB3A1976}");
inline constexpr GUID kIID_IErrorMsgBox = common::MakeGUID("{1B78EBFF-C05F-4298-BB76-8C3517E9C91B}");
inline constexpr GUID kIID_IVMFuncList = common::MakeGUID("{AE3FF233-3402-4D32-9FD3-6B13A5D46EE5}");
inline constexpr GUID kIID_IVMTraceFilter = common::MakeGUID("{33844D43-6190-4466-A892-2A61F67F673D}");

}  // namespace kolm3vm
