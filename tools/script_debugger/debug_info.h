#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/script_debugger/address_map.h"
#include "tools/script_debugger/debug_records.h"
#include "tools/script_debugger/function_list.h"
#include "tools/script_debugger/text_memory.h"

namespace dpanalysis {

// The compiler's debug information for one script (".DebugA"): address maps,
// source texts, functions, classes and variable occurrences.
class CDebugInfo {
public:
    // Parses the whole file. The source names go to the current shared state
    // and the functions to the index as they are read. False for a damaged
    // file; the lists then hold what was read before the fault. Never reads
    // outside the bytes or the inflated body.
    bool Load(const std::uint8_t* bytes, std::size_t size, CFunctionList& index);

    // The first (file, line) whose range holds the address; (-1, -1) for none.
    void FindLine(std::uint32_t address, std::int32_t& source, std::int32_t& line) const;
    // The same with the addresses [begin, end) that surely give that place,
    // (-1, -1) included (empty when that is not known cheaply).
    void FindLine(std::uint32_t address, std::int32_t& source, std::int32_t& line, std::uint32_t& begin,
                  std::uint32_t& end) const;
    // See CAddressMap::FindAddress; false outside the maps.
    bool FindAddress(std::int32_t line, std::int32_t source, std::int32_t& address) const;

    const std::vector<CAddressMap>& GetAddressMaps() const { return m_addressMaps; }
    const std::vector<CTextMemory>& GetTexts() const { return m_texts; }
    const std::vector<SFunctionInfo>& GetFunctions() const { return m_functions; }
    const std::vector<SClassInfo>& GetClasses() const { return m_classes; }
    const CVarSourceManager& GetVarSources() const { return m_varSources; }

private:
    std::vector<CAddressMap> m_addressMaps;
    std::vector<CTextMemory> m_texts;
    std::vector<SFunctionInfo> m_functions;
    std::vector<SClassInfo> m_classes;
    CVarSourceManager m_varSources;
    std::int32_t m_varSourceVersion = 0;
};

}  // namespace dpanalysis
