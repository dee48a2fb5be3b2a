/*
 * Holds the table that the loaders fill and the queries that read it, with a reference count
 * deciding when the object is deleted. Derived classes write rows and keys directly from their
 * Load.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data_files/xxi/xxi_loader_interface.h"
#include "foundation/threads/ref_counter.h"

namespace xxi {

// The table both loader forms fill and answer from.
class CTableLoader : public IXXILoader {
public:
    int AddRef() override;
    int Release() override;
    int GetVersion() override { return m_version; }
    int GetNumofLink() override { return m_numofLink; }
    int GetNumofDWORD() override { return m_numofDWORD; }
    int GetNumofString() override { return m_numofString; }
    std::uint32_t GetDWORD(int row, int column) override;
    const char* GetString(int row, int column) override;
    std::uint32_t Find(const char* key) override;
    int Reserved(int value) override;

protected:
    struct CLink {
        std::vector<std::uint32_t> m_dwords;
        std::vector<std::string> m_strings;
    };

    CTableLoader() = default;
    // Protected, so that callers end their use with Release instead of delete.
    ~CTableLoader() override = default;

    void Clear();

    thread::CRefCounter m_refs;
    int m_version = -1;
    // Counts as declared in the file, which can differ from the sizes held in m_links.
    int m_numofLink = 0;
    int m_numofDWORD = 0;
    int m_numofString = 0;
    std::vector<CLink> m_links;
    std::map<std::string, std::uint32_t> m_keys;
};

}  // namespace xxi
