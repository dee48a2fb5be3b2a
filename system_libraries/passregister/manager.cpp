/*
 * Runs the script's operations on numbered registers. A call goes from the dispatcher through the
 * table to OnRegister, which finds or makes the register and stores the operation's answer in the
 * result cell. Apart from naming the file, each operation passes Prelude first, so the register
 * has a file name and its saved content before its sets are read or changed. The one manager is
 * shared by all calls and lives from Create to Destroy.
 */
#include "system_libraries/passregister/manager.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"

namespace passregister {

namespace {

std::unique_ptr<CManager> g_manager;

// Named, and loaded once: false when the register cannot be used yet.
bool Prelude(CPassRegister& reg) {
    if (reg.m_fileName.empty())
        return usernotice::ErrorBox(
            "%s", common::SJ("ファイル名が登録されていない状態で機能が呼び出されました").c_str());
    // The flag is set only after a successful Load, so a failed one is tried again at the next
    // operation and nothing is written over the file meanwhile.
    if (!reg.m_loaded) {
        if (!reg.Load())
            return false;
        reg.m_loaded = true;
    }
    return true;
}

// Inserts or erases a member; the file is written only when the set changed.
template <typename Set, typename Value>
bool Change(CPassRegister& reg, Set& set, const Value& value, bool add) {
    // The sets themselves tell whether anything changed: insert gives false for a value already
    // there and erase gives 0 for one that is missing. Adding 5 twice writes the file once, and
    // both calls answer true.
    if (add ? !set.insert(value).second : set.erase(value) == 0)
        return true;
    return reg.Save();
}

using kolm3vm::CLibraryCall;

// Slot 0 names the register, made on first use; the operation's answer goes
// into the result cell. Fails only without the manager.
template <bool (*Operation)(CPassRegister&, const CLibraryCall&)>
bool OnRegister(const CLibraryCall& call) {
    // Two kinds of failure stay apart here: the return value says whether the call could run at
    // all, the result cell holds what the operation answered.
    if (!g_manager)
        return false;
    CPassRegister& reg = g_manager->GetRegister(call.Int(0));
    call.SetBool(Operation(reg, call));
    return true;
}

bool SetRegisterFile(CPassRegister& reg, const CLibraryCall& call) {
    // No file is touched here; the first operation that goes through Prelude reads it.
    reg.m_fileName = call.Text(1);
    return true;
}

bool AddNumber(CPassRegister& reg, const CLibraryCall& call) {
    return Prelude(reg) && Change(reg, reg.m_numbers, call.Int(1), true);
}

bool AddText(CPassRegister& reg, const CLibraryCall& call) {
    return Prelude(reg) && Change(reg, reg.m_texts, call.Text(1), true);
}

bool RemoveNumber(CPassRegister& reg, const CLibraryCall& call) {
    return Prelude(reg) && Change(reg, reg.m_numbers, call.Int(1), false);
}

bool RemoveText(CPassRegister& reg, const CLibraryCall& call) {
    return Prelude(reg) && Change(reg, reg.m_texts, call.Text(1), false);
}

bool ClearRegister(CPassRegister& reg, const CLibraryCall&) {
    if (!Prelude(reg))
        return false;
    // An already empty register has nothing to change, so the file is not written.
    if (reg.m_numbers.empty() && reg.m_texts.empty())
        return true;
    reg.m_numbers.clear();
    reg.m_texts.clear();
    return reg.Save();
}

bool HasNumber(CPassRegister& reg, const CLibraryCall& call) {
    return Prelude(reg) && reg.m_numbers.count(call.Int(1)) != 0;
}

bool HasText(CPassRegister& reg, const CLibraryCall& call) {
    return Prelude(reg) && reg.m_texts.count(call.Text(1)) != 0;
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "passregister::SetRegisterFile", &OnRegister<&SetRegisterFile>},
    {1, "passregister::AddNumber", &OnRegister<&AddNumber>},
    {2, "passregister::AddText", &OnRegister<&AddText>},
    {3, "passregister::RemoveNumber", &OnRegister<&RemoveNumber>},
    {4, "passregister::RemoveText", &OnRegister<&RemoveText>},
    {5, "passregister::ClearRegister", &OnRegister<&ClearRegister>},
    {6, "passregister::HasNumber", &OnRegister<&HasNumber>},
    {7, "passregister::HasText", &OnRegister<&HasText>},
};

}  // namespace

CPassRegister& CManager::GetRegister(std::int32_t number) {
    // Indexing the map adds a null entry for a new number, which is filled at once. The map holds
    // pointers, so a returned reference stays good while other registers are added.
    std::unique_ptr<CPassRegister>& reg = m_registers[number];
    if (!reg)
        reg = std::make_unique<CPassRegister>();
    return *reg;
}

bool Create() {
    g_manager.reset();
    g_manager = std::make_unique<CManager>();
    return true;
}

void Destroy() {
    g_manager.reset();
}

CManager* GetManager() {
    return g_manager.get();
}

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace passregister
