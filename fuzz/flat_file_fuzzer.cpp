// ".flat" animation files: the whole file through the parser with the real
// image decoder (surfaces capped as in the image harnesses), then on success
// every lookup, both name lists, image sizes, the info text and the layers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/memory/i_memory.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/image_fuzz.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_stop_motion_data.h"
#include "parts/flat/flat_time_line_data.h"
#include "testing/test_main_system.h"

namespace {

// Lends the capped decoder as the program's main system lends its own.
class CFuzzMainSystem : public testsupport::CTestMainSystem {
public:
    // Answers the image decoder's id with the capped decoder and passes every other id to the
    // base. The cast to IDecodeCG2 comes first because the pointer leaves as void*, which keeps no
    // type to adjust it by later.
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, decodecg::kIID_IDecodeCG2))
            return static_cast<IDecodeCG2*>(imagefuzz::Decoder());
        return testsupport::CTestMainSystem::QueryInterface(id);
    }
};

// Volatile, so the compiler must keep the reads whose results are summed here.
volatile std::int64_t g_sink = 0;

// Looks one name up as an image, sound, stop motion and emitter in turn, whatever it really is, so
// lookups that find nothing are exercised too.
void Look(partsengine::CFlatData& data, const std::string& name) {
    ISurface* image = data.GetImage(name);
    imagefuzz::Touch(image);
    if (IMemory* sound = data.GetSound(name))
        fuzzsupport::Touch(sound->GetBuffer(), static_cast<std::size_t>(sound->GetSize()));
    if (const auto* stopMotion = data.GetStopMotion(name))
        g_sink =
            g_sink + stopMotion->m_framesPerImage + static_cast<std::int64_t>(stopMotion->m_imageName.size());
    if (const auto* emitter = data.GetEmitter(name))
        g_sink =
            g_sink + emitter->m_particleCount + static_cast<std::int64_t>(emitter->m_pathImageName.size());
    g_sink = g_sink + data.HasImage(name) + data.HasSound(name) + data.HasTimeLine(name) +
             data.HasStopMotion(name) + data.HasEmitter(name) + data.IsMipmapped(image);
    // Zeroed first, so the sum below has defined operands even if the size lookup sets nothing.
    int width = 0;
    int height = 0;
    data.GetImageSize(name, width, height);
    g_sink = g_sink + width + height;
}

// Goes through the layers of one time line and looks up the resource each one names. A layer that
// names another time line has only that one's layer count read, with no recursion, so time lines
// that refer to each other cannot loop here.
void Walk(partsengine::CFlatData& data, const partsengine::CFlatTimeLineData* timeLine) {
    g_sink = g_sink + timeLine->GetEndFrame() + timeLine->CountSpriteLayers(data);
    for (const partsengine::CFlatLayerData* layer : timeLine->GetLayers()) {
        Look(data, layer->m_resourceName);
        for (const partsengine::CFlatKeyDataGraphic* key : layer->m_graphicKeys)
            g_sink = g_sink + key->m_alpha + key->m_flipVertical;
        g_sink = g_sink + static_cast<std::int64_t>(layer->m_soundKeys.size() + layer->m_scriptKeys.size());
        if (layer->GetGraphicKey(layer->m_startFrame))
            g_sink = g_sink + 1;
        if (const partsengine::CFlatTimeLineData* nested = data.GetTimeLine(layer->m_resourceName))
            g_sink = g_sink + static_cast<std::int64_t>(nested->GetLayers().size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    mainsystem::Create();
    // Static, because the registered pointer must outlive this function.
    static CFuzzMainSystem system;
    mainsystem::Register(&system);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // On the heap because it is reference counted: the Release at the end gives it up whether
    // Parse succeeded or not.
    auto* data = new partsengine::CFlatData();
    if (data->Parse(bytes, static_cast<std::int64_t>(size))) {
        std::vector<std::string> images;
        std::vector<std::string> sounds;
        data->GetImageNameList(images);
        data->GetSoundNameList(sounds);
        for (const std::string& name : images)
            Look(*data, name);
        for (const std::string& name : sounds)
            Look(*data, name);
        // Walk dereferences its time line at once, so a parsed file without a main one must skip
        // it.
        if (data->GetMainTimeLine())
            Walk(*data, data->GetMainTimeLine());
        g_sink = g_sink + static_cast<std::int64_t>(data->GetInfoText().size()) +
                 data->GetSpriteLayerCount() + data->GetEndFrame() + data->GetImageCount() +
                 data->GetSoundCount();
    }
    data->Release();
    return 0;
}
