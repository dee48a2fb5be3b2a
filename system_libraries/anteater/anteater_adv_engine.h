#pragma once

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"
#include "system_libraries/anteater/adv_log_list.h"
#include "system_libraries/anteater/adv_scene_keeper.h"

// The "AnteaterADVEngine" script library: a message back-log and a keeper
// of scene copies, both in memory. Scripts keep them in their own save data
// as int-array images. Window thread only.
namespace anteater {

class CAnteaterADVEngine {
public:
    CAnteaterADVEngine() = default;
    virtual ~CAnteaterADVEngine() = default;
    CAnteaterADVEngine(const CAnteaterADVEngine&) = delete;
    CAnteaterADVEngine& operator=(const CAnteaterADVEngine&) = delete;

    CADVLogList m_log;
    CADVSceneKeeper m_scenes;
};

// Component creation (start and every reset): a new engine, one empty
// back-log entry, recording on, no scenes. True.
bool Create();
void Destroy();
// Null while none exists.
CAnteaterADVEngine* GetEngine();

// The library's functions, 0 to 19, and its dispatcher: false for any other
// number (and without an engine).
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace anteater
