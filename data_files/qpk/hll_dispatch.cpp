// The script library "QPKFactory": the archive component's functions for scripts.
#include <array>

#include "data_files/qpk/qpk_factory.h"

namespace qpkfactory {

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::SLibraryFunction;

// Without the component there is nothing to answer with; the call fails as an
// unknown function would.
template <void (*Serve)(CQPKFactory&, const CLibraryCall&)>
bool OnFactory(const CLibraryCall& call) {
    CQPKFactory* factory = GetFactory();
    if (factory == nullptr)
        return false;
    Serve(*factory, call);
    return true;
}

// The archive object of the id in the first argument; an id never opened gets
// an empty one.
template <void (*Serve)(CQPKFile&, const CLibraryCall&)>
bool OnArchive(const CLibraryCall& call) {
    CQPKFactory* factory = GetFactory();
    if (factory == nullptr)
        return false;
    CQPKFile* file = factory->Get(call.Int(0));
    if (file == nullptr)
        return false;
    Serve(*file, call);
    return true;
}

void SetName(const CLibraryCall& call, int index, const char* name) {
    call.SetRefText(index, name ? name : "");
}

// (string name) -> bool
void Exists(CQPKFactory& factory, const CLibraryCall& call) {
    call.SetBool(factory.Exists(call.Text(0).c_str()));
}

// (int id, string name) -> bool
void Open(CQPKFactory& factory, const CLibraryCall& call) {
    call.SetBool(factory.Open(call.Int(0), call.Text(1).c_str()));
}

// (int id) -> int
void GetNumof(CQPKFile& file, const CLibraryCall& call) {
    call.SetInt(file.GetNumof());
}

// (int id, int index, string out): the result is not written
void GetName(CQPKFile& file, const CLibraryCall& call) {
    SetName(call, 2, file.GetName(call.Int(1)));
}

// (int id, string filter) -> the length of the list
void ListContaining(CQPKFile& file, const CLibraryCall& call) {
    call.SetInt(file.ListContaining(call.Text(1).c_str()));
}

void ListStartingWith(CQPKFile& file, const CLibraryCall& call) {
    call.SetInt(file.ListStartingWith(call.Text(1).c_str()));
}

void ListEndingWith(CQPKFile& file, const CLibraryCall& call) {
    call.SetInt(file.ListEndingWith(call.Text(1).c_str()));
}

// (int id) -> int
void GetListNumof(CQPKFile& file, const CLibraryCall& call) {
    call.SetInt(file.GetListNumof());
}

// (int id, int index, string out): the result is not written
void GetListName(CQPKFile& file, const CLibraryCall& call) {
    SetName(call, 2, file.GetListName(call.Int(1)));
}

constexpr std::array<SLibraryFunction, 9> kFunctions = {{
    {0, "Exists", &OnFactory<&Exists>},
    {1, "Open", &OnFactory<&Open>},
    {2, "GetNumof", &OnArchive<&GetNumof>},
    {3, "GetName", &OnArchive<&GetName>},
    {4, "ListContaining", &OnArchive<&ListContaining>},
    {5, "ListStartingWith", &OnArchive<&ListStartingWith>},
    {6, "ListEndingWith", &OnArchive<&ListEndingWith>},
    {7, "GetListNumof", &OnArchive<&GetListNumof>},
    {8, "GetListName", &OnArchive<&GetListName>},
}};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace qpkfactory
