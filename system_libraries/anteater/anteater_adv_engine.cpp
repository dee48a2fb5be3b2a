#include "system_libraries/anteater/anteater_adv_engine.h"

#include <memory>
#include <vector>

#include "foundation/string_wrapper.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/library_arguments.h"

namespace anteater {

namespace {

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
        if (!array->SetInt(i, image[i]))
            return false;
    }
    return true;
}

}  // namespace

bool Create() {
    Engine() = std::make_unique<CAnteaterADVEngine>();
    return true;
}

void Destroy() {
    Engine().reset();
}

CAnteaterADVEngine* GetEngine() {
    return Engine().get();
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    CAnteaterADVEngine* engine = GetEngine();
    if (!engine || function < 0 || function > 19)
        return false;
    const systemlibrary::CLibraryArguments args(arguments, result);
    CADVLogList& log = engine->m_log;
    CADVSceneKeeper& scenes = engine->m_scenes;
    switch (function) {
        case 0:
            log.Reset();
            break;
        case 1:
            log.AddText(args.Text(0), args.Int(1));
            break;
        case 2:
            log.NewLine();
            break;
        case 3:
            log.EndEntry();
            break;
        case 4:
            log.AddValue(args.Int(0));
            break;
        case 5:
            log.SetRecording(args.Bool(0));
            break;
        case 6:
            args.SetBool(log.IsRecording());
            break;
        case 7:
            args.SetInt(log.GetCount());
            break;
        case 8:
            args.SetInt(log.GetLineCount(args.Int(0)));
            break;
        case 9:
            if (IString* line = args.String(2))
                line->Set(log.GetLine(args.Int(0), args.Int(1)).c_str());
            break;
        case 10:
            args.SetInt(log.GetValueCount(args.Int(0)));
            break;
        case 11:
            args.SetInt(log.GetValue(args.Int(0), args.Int(1)));
            break;
        case 12:
            args.SetBool(WriteArray(log.MakeImage(), args.Array(0)));
            break;
        case 13: {
            std::vector<std::int32_t> image;
            args.SetBool(ReadArray(args.Array(0), image) && log.LoadImage(image));
            break;
        }
        case 14:
            args.SetBool(scenes.Add(args.Struct(0)));
            break;
        case 15:
            args.SetInt(scenes.GetCount());
            break;
        case 16:
            args.SetBool(scenes.Get(args.Int(0), args.Struct(1)));
            break;
        case 17:
            scenes.Clear();
            break;
        case 18:
            args.SetBool(WriteArray(scenes.MakeImage(), args.Array(0)));
            break;
        case 19: {
            std::vector<std::int32_t> image;
            args.SetBool(ReadArray(args.Array(0), image) && scenes.LoadImage(image));
            break;
        }
    }
    return true;
}

}  // namespace anteater
