#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data_files/ex/debug_output_wrapper.h"
#include "data_files/ex/define_data.h"

namespace exfile {

// Owns every definition of one EX store in creation order (handle = 1-based
// position) and the map from names to handles.
class CDefineDataFactory {
public:
    CDefineDataFactory() = default;
    CDefineDataFactory(const CDefineDataFactory&) = delete;
    CDefineDataFactory& operator=(const CDefineDataFactory&) = delete;
    virtual ~CDefineDataFactory() = default;

    // A new, empty definition with the next handle.
    CDefineData* Create();
    // Maps the name to the handle unless the name is mapped already.
    void Register(const std::string& name, int handle);
    // The handle of the name, 0 for the empty name or an unknown one.
    int Lookup(const std::string& name) const;
    // Deletes one definition; its handle stays unused until the next Clear.
    void Remove(int handle);
    void Clear();

    // The definition of a handle, or none (out of range or removed).
    CDefineData* Get(int handle) const;
    int Size() const { return static_cast<int>(m_list.size()); }

    // True when two top-level definitions share a name, or a table's formats
    // or a tree's nodes repeat a name on one level. Walks the whole store.
    bool CheckDuplicates() const;

private:
    std::vector<std::unique_ptr<CDefineData>> m_list;
    std::map<std::string, int> m_names;  // scrambled name -> handle
    CDebugOutputWrapper m_debugOutput;
};

}  // namespace exfile
