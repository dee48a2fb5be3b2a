/*
 * Reads a timeline's layers in order, owns them by reference count and keeps the last frame they
 * reach. Layers enter through Append, both from Read and from AddRootSoundLayer, so the end frame
 * follows the list; Clear releases them and sets it back to -1.
 */
#include "parts/flat/flat_time_line_data.h"

#include <algorithm>

#include "foundation/files/file_image_analyser.h"
#include "foundation/text/sjis_literal.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_sound.h"
#include "parts/flat/flat_layer_data.h"

namespace partsengine {

CFlatTimeLineData::~CFlatTimeLineData() {
    Clear();
}

void CFlatTimeLineData::Clear() {
    for (CFlatLayerData* layer : m_layers)
        layer->Release();
    m_layers.clear();
    m_endFrame = -1;
}

void CFlatTimeLineData::Append(CFlatLayerData* layer) {
    // Takes over the reference that came with new, so there is no AddRef here.
    m_layers.push_back(layer);
    // The layer's last frame lies below its cap, so it fits.
    m_endFrame = static_cast<int>(std::max<std::int64_t>(m_endFrame, layer->GetLastFrame()));
}

bool CFlatTimeLineData::Read(fileimage::CFileImageAnalyser& reader, int version) {
    Clear();
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        auto* layer = new CFlatLayerData();
        if (!CFlatLayerData::Read(reader, *layer, version)) {
            // This layer isn't in the list yet, so Clear would not release it; the layers read
            // before it stay until the next Clear.
            layer->Release();
            return false;
        }
        Append(layer);
    }
    return true;
}

bool CFlatTimeLineData::AddRootSoundLayer() {
    auto* layer = new CFlatLayerData();
    layer->m_kind = CFlatLayerData::kKindSound;
    layer->m_layerName = common::SJ("ルートサウンドレイヤ");
    layer->m_startFrame = 0;
    // The span is frame 0 alone, so a longer timeline keeps its end frame.
    layer->m_frameCount = 1;
    layer->m_soundKeys.emplace(0, new CFlatKeyDataSound());
    Append(layer);
    return true;
}

int CFlatTimeLineData::CountSpriteLayers(const CFlatData& data) const {
    std::map<const CFlatTimeLineData*, std::int64_t> counts;
    const std::int64_t count = data.CountGraphicLayers(this, counts);
    return count < 0 ? -1 : static_cast<int>(count);
}

}  // namespace partsengine
