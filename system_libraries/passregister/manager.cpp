#include "system_libraries/passregister/manager.h"

#include "foundation/sjis_literal.h"
#include "foundation/user_notice.h"
#include "system_libraries/library_slots.h"

namespace passregister {

namespace {

using kolm3vm::HLLCell;
namespace slots = libraryslots;

std::unique_ptr<CManager> g_manager;

// Named, and loaded once: false when the register cannot be used yet.
bool Prelude(CPassRegister& reg) {
    if (reg.m_fileName.empty())
        return usernotice::ErrorBox(
            "%s", common::SJ("ファイル名が登録されていない状態で機能が呼び出されました").c_str());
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
    if (add ? !set.insert(value).second : set.erase(value) == 0)
        return true;
    return reg.Save();
}

bool Run(std::uint32_t number, const HLLCell* a) {
    CPassRegister& reg = g_manager->GetRegister(slots::Int(a, 0));
    if (number == 0) {
        reg.m_fileName = slots::Text(a, 1);
        return true;
    }
    if (!Prelude(reg))
        return false;
    switch (number) {
        case 1:
            return Change(reg, reg.m_numbers, slots::Int(a, 1), true);
        case 2:
            return Change(reg, reg.m_texts, slots::Text(a, 1), true);
        case 3:
            return Change(reg, reg.m_numbers, slots::Int(a, 1), false);
        case 4:
            return Change(reg, reg.m_texts, slots::Text(a, 1), false);
        case 5:
            if (reg.m_numbers.empty() && reg.m_texts.empty())
                return true;
            reg.m_numbers.clear();
            reg.m_texts.clear();
            return reg.Save();
        case 6:
            return reg.m_numbers.count(slots::Int(a, 1)) != 0;
        default:
            return reg.m_texts.count(slots::Text(a, 1)) != 0;
    }
}

}  // namespace

CPassRegister& CManager::GetRegister(std::int32_t number) {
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

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    const auto number = static_cast<std::uint32_t>(function);
    if (number > 7 || !g_manager)
        return false;
    slots::SetResult(result, Run(number, arguments));
    return true;
}

}  // namespace passregister
