/*
 * Exposes the back-log and the scene keeper to scripts as a numbered function table over one
 * shared engine. HLLDispatch passes a call to the table, whose rows point at OnLog or OnScenes;
 * these find the engine and run an action that takes its arguments from the call and sets the
 * result. Create has to come before any such call. Saved state travels as int arrays through
 * WriteArray and ReadArray.
 */
#include "system_libraries/anteater/anteater_adv_engine.h"

#include <memory>
#include <vector>

#include "script_vm/vm_interface.h"

namespace anteater {

namespace {

// The local static is made on first use and holds null until Create fills it.
std::unique_ptr<CAnteaterADVEngine>& Engine() {
    static std::unique_ptr<CAnteaterADVEngine> engine;
    return engine;
}

// The whole array, read element by element within its count; false for a
// missing array, no elements or an element that is not an int.
bool ReadArray(IVMArray* array, std::vector<std::int32_t>& image) {
    if (!array)
        return false;
    const int count = array->GetNumof();
    if (count <= 0)
        return false;
    image.resize(count);
    for (int i = 0; i < count; ++i) {
        // The pointer is tested for each element, so a failure part way leaves the image half
        // filled; the loaders then skip LoadImage.
        const int* address = array->GetIntAddress(i);
        if (!address)
            return false;
        image[i] = *address;
    }
    return true;
}

// Reallocates the array to the image's length and sets it element by element.
bool WriteArray(const std::vector<std::int32_t>& image, IVMArray* array) {
    if (!array)
        return false;
    const int size = static_cast<int>(image.size());
    if (!array->Alloc(&size, 1))
        return false;
    for (int i = 0; i < size; ++i) {
        // A failure here leaves the array already reallocated and only partly set, so its former
        // content is lost even though the result is false.
        if (!array->SetInt(i, image[i]))
            return false;
    }
    return true;
}

}  // namespace

// Calling it again replaces the engine together with its log and scenes. Pointers obtained earlier
// from GetEngine then dangle.
bool Create() {
    Engine() = std::make_unique<CAnteaterADVEngine>();
    return true;
}

// Does nothing when there is no engine. Afterwards the script functions fail until Create is
// called again.
void Destroy() {
    Engine().reset();
}

// The pointer is borrowed: the module keeps ownership, and it is null before Create and after
// Destroy.
CAnteaterADVEngine* GetEngine() {
    return Engine().get();
}

namespace {

using kolm3vm::CLibraryCall;

// Every function needs the engine: without one the call fails. Action is
// given the engine's back-log or scene keeper.
template <void (*Action)(CADVLogList&, const CLibraryCall&)>
bool OnLog(const CLibraryCall& call) {
    // Looked up anew on each call and not stored, so a call after Create or Destroy sees the
    // present state.
    CAnteaterADVEngine* engine = GetEngine();
    if (!engine)
        return false;
    Action(engine->m_log, call);
    // True says only that the action ran. An action's own failure, such as a refused image,
    // reaches the script through the result it sets.
    return true;
}

// The action is a template argument, not a parameter, because a table row holds a plain function
// pointer that takes just the call.
template <void (*Action)(CADVSceneKeeper&, const CLibraryCall&)>
bool OnScenes(const CLibraryCall& call) {
    CAnteaterADVEngine* engine = GetEngine();
    if (!engine)
        return false;
    Action(engine->m_scenes, call);
    return true;
}

void ResetLog(CADVLogList& log, const CLibraryCall&) {
    log.Reset();
}

void AddLogText(CADVLogList& log, const CLibraryCall& call) {
    // Argument 1 is the key that decides whether the text continues the current entry or opens a
    // new one.
    log.AddText(call.Text(0), call.Int(1));
}

void NewLogLine(CADVLogList& log, const CLibraryCall&) {
    log.NewLine();
}

void EndLogEntry(CADVLogList& log, const CLibraryCall&) {
    log.EndEntry();
}

void AddLogValue(CADVLogList& log, const CLibraryCall& call) {
    log.AddValue(call.Int(0));
}

void SetLogEnabled(CADVLogList& log, const CLibraryCall& call) {
    log.SetRecording(call.Bool(0));
}

void IsLogEnabled(CADVLogList& log, const CLibraryCall& call) {
    call.SetBool(log.IsRecording());
}

void GetLogCount(CADVLogList& log, const CLibraryCall& call) {
    call.SetInt(log.GetCount());
}

void GetLogLineCount(CADVLogList& log, const CLibraryCall& call) {
    call.SetInt(log.GetLineCount(call.Int(0)));
}

void GetLogLine(CADVLogList& log, const CLibraryCall& call) {
    // The text goes back through reference argument 2 and no result is set, so a bad index shows
    // up only as an empty text.
    call.SetRefText(2, log.GetLine(call.Int(0), call.Int(1)));
}

void GetLogValueCount(CADVLogList& log, const CLibraryCall& call) {
    call.SetInt(log.GetValueCount(call.Int(0)));
}

void GetLogValue(CADVLogList& log, const CLibraryCall& call) {
    call.SetInt(log.GetValue(call.Int(0), call.Int(1)));
}

void SaveLog(CADVLogList& log, const CLibraryCall& call) {
    // The image is finished before the array is touched, and a missing array gives the script
    // false.
    call.SetBool(WriteArray(log.MakeImage(), call.Array(0)));
}

void LoadLog(CADVLogList& log, const CLibraryCall& call) {
    std::vector<std::int32_t> image;
    // The && keeps LoadImage from seeing a partial image; when either half fails the log stays as
    // it was.
    call.SetBool(ReadArray(call.Array(0), image) && log.LoadImage(image));
}

void AddScene(CADVSceneKeeper& scenes, const CLibraryCall& call) {
    call.SetBool(scenes.Add(call.Struct(0)));
}

void GetSceneCount(CADVSceneKeeper& scenes, const CLibraryCall& call) {
    call.SetInt(scenes.GetCount());
}

void GetScene(CADVSceneKeeper& scenes, const CLibraryCall& call) {
    // On false the struct may already hold some of the scene's members, so the script should not
    // use it.
    call.SetBool(scenes.Get(call.Int(0), call.Struct(1)));
}

void ClearScenes(CADVSceneKeeper& scenes, const CLibraryCall&) {
    scenes.Clear();
}

void SaveScenes(CADVSceneKeeper& scenes, const CLibraryCall& call) {
    call.SetBool(WriteArray(scenes.MakeImage(), call.Array(0)));
}

void LoadScenes(CADVSceneKeeper& scenes, const CLibraryCall& call) {
    std::vector<std::int32_t> image;
    // Works as LoadLog does: the kept scenes change only when both the array and the image are
    // read in full.
    call.SetBool(ReadArray(call.Array(0), image) && scenes.LoadImage(image));
}

// Numbers run from 0 to 19 in row order, the log functions up to 13 and the scene functions from
// 14. A row has to use the wrapper that matches its action's first parameter, otherwise it does
// not compile.
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "anteater::ResetLog", &OnLog<&ResetLog>},
    {1, "anteater::AddLogText", &OnLog<&AddLogText>},
    {2, "anteater::NewLogLine", &OnLog<&NewLogLine>},
    {3, "anteater::EndLogEntry", &OnLog<&EndLogEntry>},
    {4, "anteater::AddLogValue", &OnLog<&AddLogValue>},
    {5, "anteater::SetLogEnabled", &OnLog<&SetLogEnabled>},
    {6, "anteater::IsLogEnabled", &OnLog<&IsLogEnabled>},
    {7, "anteater::GetLogCount", &OnLog<&GetLogCount>},
    {8, "anteater::GetLogLineCount", &OnLog<&GetLogLineCount>},
    {9, "anteater::GetLogLine", &OnLog<&GetLogLine>},
    {10, "anteater::GetLogValueCount", &OnLog<&GetLogValueCount>},
    {11, "anteater::GetLogValue", &OnLog<&GetLogValue>},
    {12, "anteater::SaveLog", &OnLog<&SaveLog>},
    {13, "anteater::LoadLog", &OnLog<&LoadLog>},
    {14, "anteater::AddScene", &OnScenes<&AddScene>},
    {15, "anteater::GetSceneCount", &OnScenes<&GetSceneCount>},
    {16, "anteater::GetScene", &OnScenes<&GetScene>},
    {17, "anteater::ClearScenes", &OnScenes<&ClearScenes>},
    {18, "anteater::SaveScenes", &OnScenes<&SaveScenes>},
    {19, "anteater::LoadScenes", &OnScenes<&LoadScenes>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built once, on the first call, and shared by later ones.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace anteater
