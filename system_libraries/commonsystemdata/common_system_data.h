#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"
#include "system_libraries/commonsystemdata/property.h"

// "CommonSystemData": named int, float, string and flag values the game keeps
// across runs in one file ("CSD", a zlib stream of the values). The script
// names the file and loads it; the main system saves it at every reset and
// at the end of the program.
namespace commonsystemdata {

class CCommonSystemData {
public:
    virtual ~CCommonSystemData() = default;

    void SetFileName(const std::string& path) { m_fileName = path; }

    // True when there is no name or no file; false (with a box when the file
    // cannot be read) for a file that does not load, which is kept as
    // "<file>.bak" before the next save replaces it. A name outside the game
    // folder and the save root gives false.
    bool Load();
    // Writes the whole store; true with no name. A failed write shows a box.
    bool Save();

    // False when the name holds a value of another type.
    bool Set(const std::string& name, const CProperty& value);
    // False when the name holds no value of the type; `out` is then untouched.
    const CProperty* Get(const std::string& name, std::int32_t type) const;

    const std::map<std::string, CProperty>& GetStore() const { return m_store; }

private:
    bool ReadImage(const std::vector<std::uint8_t>& image);

    std::string m_fileName;
    std::map<std::string, CProperty> m_store;
    // A file that existed and did not load; backed up once before it is replaced.
    std::string m_damagedPath;
};

// Component creation (start and every reset): a new empty object. Always true.
bool Create();
// Component teardown: the object goes without saving.
void Destroy();
CCommonSystemData* GetCommonSystemData();
// The main system's save; true without an object.
bool Save();
bool Load();

// The script library "CommonSystemData": its functions, operations 0 to 9,
// and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace commonsystemdata
