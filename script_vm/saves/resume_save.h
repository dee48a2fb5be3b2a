#pragma once

#include <string>
#include <vector>

// Resume saves: the whole running state of the virtual machine in one save,
// and its list of comment texts. Saves live in the save folder or in memory
// slots of the machine's resume manager (names beginning with "<memory>").
namespace kolm3vm {

class CJaffaVM;
class CResume;
class CResumeManager;
class CWriteFile;

// The version the writer produces; the reader takes 0 up to it.
inline constexpr int kResumeVersion = 9;

// Writes the current state; an existing save of that name keeps its comments
// when the key matches. Nothing is written unless the whole payload was built.
bool SaveResume(CJaffaVM& vm, const std::string& folder, const std::string& key, const std::string& name);
// Replaces the running state with the saved one. The file is read and checked
// whole before anything changes: on failure the running state is untouched,
// and a function checksum mismatch is described in `result`.
bool LoadResume(CJaffaVM& vm, const std::string& folder, const std::string& key, const std::string& name,
                CResume& result);
bool ReadResumeComments(CResumeManager& manager, const std::string& folder, const std::string& name,
                        const std::string& key, std::vector<std::string>& texts);
// Replaces the comment list of a save and keeps its state part.
bool WriteResumeComments(CResumeManager& manager, const std::string& folder, const std::string& key,
                         const std::string& name, const std::vector<std::string>& texts);

// The version-9 payload of the current state.
bool BuildResumePayload(CJaffaVM& vm, const std::string& key, const std::vector<std::string>& comments,
                        CWriteFile& out);

}  // namespace kolm3vm
