#pragma once

#include "data_files/ex/define_data_factory.h"

namespace exfile {

// The definitions of one EX store; the query operations of the store work on it.
class CDefineDataList {
public:
    CDefineDataList() = default;
    CDefineDataList(const CDefineDataList&) = delete;
    CDefineDataList& operator=(const CDefineDataList&) = delete;
    virtual ~CDefineDataList() { Clear(); }

    CDefineDataFactory& Factory() { return m_factory; }
    const CDefineDataFactory& Factory() const { return m_factory; }
    void Clear() { m_factory.Clear(); }

private:
    CDefineDataFactory m_factory;
};

}  // namespace exfile
