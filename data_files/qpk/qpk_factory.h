#pragma once

#include <map>

#include "data_files/qpk/qpk_file.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/contracts/guid.h"
#include "foundation/threads/ref_counter.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

namespace qpkfactory {

// The archive component: one archive object per archive id, each held with
// one reference.
class CQPKFactory : public IQPKFactory {
public:
    CQPKFactory() = default;
    CQPKFactory(const CQPKFactory&) = delete;
    CQPKFactory& operator=(const CQPKFactory&) = delete;

    int AddRef() override;
    int Release() override;
    bool Exists(const char* name) override;
    bool Open(int id, const char* name) override;
    CQPKFile* Get(int id) override;

    // True when every archive object is rebuilt (also when there is none).
    bool IsAllRebuilt() const;

    // Deletes the factory whatever its count: component tear-down and re-creation.
    static void Delete(CQPKFactory* factory) { delete factory; }

protected:
    ~CQPKFactory() override;

private:
    thread::CRefCounter m_refs;
    std::map<int, CQPKFile*> m_files;
};

// Component creation: deletes an existing factory at once, then makes a new
// empty one. Always true (the global stays null when memory runs out).
bool Create();
// Component tear-down: releases the factory's own reference and clears the global.
void Destroy();
// The factory, or null before Create; no reference is added.
CQPKFactory* GetFactory();
// The factory for kIID_IQPKFactory, null for any other id or before Create; no
// reference is added (the caller takes its own).
IQPKFactory* QueryInterface(const GUID& id);
// True when every archive object of the factory is rebuilt; true without a factory.
bool IsAllRebuilt();

// The script library "QPKFactory": its functions and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace qpkfactory
