/*
 * Puts the bytes on disk and drives the archive object by index, by name and by filter. The
 * scratch folder is made the base folder before OpenArchive, which is given the bare file name. An
 * archive that does not open goes straight to Release.
 */
#include "fuzz/qpk_queries.h"

#include <string>

#include "data_files/qpk/qpk_file.h"
#include "foundation/files/file_path.h"
#include "fuzz/fuzz_support.h"

namespace fuzzsupport {

void OpenAndReadArchive(const std::uint8_t* data, std::size_t size) {
    if (WriteScratchFile("fuzz.qpk", data, size).empty())
        return;
    filesystem::SetBaseFolderPath(ScratchFolder());
    auto* archive = new qpkfactory::CQPKFile();
    if (archive->OpenArchive("fuzz.qpk")) {
        volatile std::uint8_t sink = 0;
        const int count = archive->GetNumof();
        // Starts one before the entries and ends one past them, so out-of-range indexes are asked
        // too.
        for (int i = -1; i <= count; ++i) {
            const char* name = archive->GetName(i);
            if (!name)
                continue;
            archive->Exists(name);
            if (IMemory* entry = archive->Load(name)) {
                sink = sink + Touch(entry->GetBuffer(), static_cast<std::size_t>(entry->GetSize()));
                entry->Release();
            }
        }
        const char* first = archive->GetName(0);
        // The start of a real name, such as "da" for "data", gives the filters something to match.
        const std::string filter = first ? std::string(first).substr(0, 2) : "a";
        archive->ListContaining(filter.c_str());
        archive->ListStartingWith(filter.c_str());
        archive->ListEndingWith(filter.c_str());
        archive->ListContaining("");
        for (int i = -1; i <= archive->GetListNumof(); ++i)
            archive->GetListName(i);
    }
    archive->Release();
}

}  // namespace fuzzsupport
