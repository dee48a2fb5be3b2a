// The EX source passes on one source text, as a compile of one file runs
// them: tokens, includes, numerals, defines, statements, duplicates. Beside
// it lies a small include file, "sub.inc", so includes are reached. Every
// definition made is then read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/token_list.h"
#include "data_files/ex/tree.h"
#include "fuzz/fuzz_support.h"

namespace {

volatile std::size_t g_sink = 0;

void ReadValue(const exfile::CDefineData* data) {
    if (!data)
        return;
    g_sink = g_sink + data->GetName().size() + static_cast<std::size_t>(data->GetInt());
    if (data->Type() == exfile::CDefineData::kFloat)
        g_sink = g_sink + static_cast<std::size_t>(data->GetFloat() != 0.0f);
    g_sink = g_sink + data->GetString().size();
}

void ReadDefinition(const exfile::CDefineData& data) {
    ReadValue(&data);
    for (const exfile::CFormatData& format : data.Formats())
        g_sink = g_sink + format.GetName().size();
    for (const auto& row : data.Rows()) {
        for (const exfile::CDefineData* cell : row) {
            ReadValue(cell);
            if (cell)
                g_sink = g_sink + cell->Rows().size();
        }
    }
    for (const exfile::CDefineData* element : data.Elements())
        ReadValue(element);
    std::vector<const exfile::CTree*> nodes;
    if (data.Tree())
        nodes.push_back(data.Tree());
    while (!nodes.empty()) {
        const exfile::CTree* node = nodes.back();
        nodes.pop_back();
        g_sink = g_sink + node->GetName().size();
        ReadValue(node->Value());
        for (const auto& child : node->Children())
            nodes.push_back(child.get());
    }
    data.FindRowByIntKey(1);
    data.FindRowByStringKey("");
    data.FindColumnByName("");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    static const char kInclude[] = "#define M = 2\nI = [ 1, M ]\nJ ( key int k ) { M ; }\n";
    fuzzsupport::WriteScratchTextOrAbort("sub.inc", kInclude);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("main.txtex", data, size);
    if (path.empty())
        return 0;
    std::string log;
    exfile::CDefineDataFactory factory;
    exfile::CTokenList list(&log);
    std::vector<std::string> included;
    if (list.Load(path) && list.ExpandIncludes(included) && list.CheckNumerals() && list.ApplyDefines() &&
        exfile::CAnalyseFile(&log).Parse(list, factory)) {
        factory.CheckDuplicates();
    }
    // Definitions made before a failure stay; they are read all the same.
    for (int handle = 0; handle <= factory.Size() + 1; ++handle) {
        if (const exfile::CDefineData* definition = factory.Get(handle))
            ReadDefinition(*definition);
    }
    return 0;
}
