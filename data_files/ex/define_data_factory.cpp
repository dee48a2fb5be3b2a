/*
 * Owns the definitions in a list and finds them by handle or name. A handle is the list position
 * plus one, which leaves 0 free to mean "not found". Names arrive separately from creation,
 * through CDefineData::SetName, so an unnamed definition can be reached by handle only.
 */
#include "data_files/ex/define_data_factory.h"

#include <new>
#include <set>

#include "data_files/ex/scramble.h"
#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"

namespace exfile {

namespace {

// Each nesting level has its own set, so a nested column may share a name with an outer one.
bool FormatsRepeatName(const std::vector<CFormatData>& formats) {
    bool duplicate = false;
    std::set<std::string> seen;
    for (const CFormatData& format : formats) {
        if (!seen.insert(format.GetName()).second)
            duplicate = true;
        if (format.Type() == CFormatData::kTable && FormatsRepeatName(format.NestedFormats()))
            duplicate = true;
    }
    return duplicate;
}

bool TreeRepeatsName(const CTree& node) {
    bool duplicate = false;
    std::set<std::string> seen;
    if (node.Value())
        seen.insert(node.Value()->GetName());
    for (const auto& child : node.Children()) {
        if (!seen.insert(child->GetName()).second)
            duplicate = true;
        if (TreeRepeatsName(*child))
            duplicate = true;
    }
    return duplicate;
}

}  // namespace

CDefineData* CDefineDataFactory::Create() {
    auto data = std::unique_ptr<CDefineData>(new (std::nothrow) CDefineData(this, Size() + 1));
    if (!data)
        return nullptr;
    // The list holds pointers, so its growth does not move definitions that rows already refer to.
    m_list.push_back(std::move(data));
    return m_list.back().get();
}

void CDefineDataFactory::Register(const std::string& name, int handle) {
    m_names.emplace(ScrambleString(name), handle);
}

int CDefineDataFactory::Lookup(const std::string& name) const {
    if (name.empty())
        return 0;
    // Names are stored scrambled, so the text must be scrambled alike to match.
    auto it = m_names.find(ScrambleString(name));
    return it == m_names.end() ? 0 : it->second;
}

void CDefineDataFactory::Remove(int handle) {
    // The slot is emptied, not erased, so later handles stay valid. Lookup can still return this
    // handle; Get then gives null.
    if (handle >= 1 && handle <= Size())
        m_list[handle - 1].reset();
}

void CDefineDataFactory::Clear() {
    m_list.clear();
    m_names.clear();
}

CDefineData* CDefineDataFactory::Get(int handle) const {
    if (handle < 1 || handle > Size())
        return nullptr;
    return m_list[handle - 1].get();
}

bool CDefineDataFactory::CheckDuplicates() const {
    bool duplicate = false;
    std::set<std::string> seen;
    for (const auto& data : m_list) {
        if (!data || !data->IsTopLevel())
            continue;
        const std::string name = data->GetName();
        // The walk continues after a repeat, so further ones are printed too.
        if (!seen.insert(name).second) {
            common::DebugPrintf(common::SJ("外部定義に重複がありました【%s】").c_str(), name.c_str());
            duplicate = true;
        }
        if (data->Type() == CDefineData::kTable && FormatsRepeatName(data->Formats()))
            duplicate = true;
        if (data->Type() == CDefineData::kTree && data->Tree() && TreeRepeatsName(*data->Tree()))
            duplicate = true;
    }
    return duplicate;
}

}  // namespace exfile
