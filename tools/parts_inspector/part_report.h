#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/parts_inspector/parts_engine_wrapper.h"

namespace dpparts {

// The property report of one part in one display state: lines in the
// report's stored form (each ends with the line marker "1"), and which
// engine sprites the state shows for the view window. Only reads the engine.
class CPartReport {
public:
    virtual ~CPartReport() = default;

    // The section of the state's kind; a movie, kind 10 and anything unknown
    // write nothing.
    void ReportState(std::int32_t part, std::int32_t state);

    void ReportWidget(std::int32_t part, std::int32_t state, std::int32_t kind);
    void ReportCG(std::int32_t part, std::int32_t state);
    void ReportLoopCG(std::int32_t part, std::int32_t state);
    void ReportText(std::int32_t part, std::int32_t state);
    void ReportHGauge(std::int32_t part, std::int32_t state);
    void ReportVGauge(std::int32_t part, std::int32_t state);
    void ReportNumeral(std::int32_t part, std::int32_t state);
    void ReportRectangleDetection(std::int32_t part, std::int32_t state);
    void ReportCGDetection(std::int32_t part, std::int32_t state);
    void ReportConstruction(std::int32_t part, std::int32_t state);
    void ReportFlat(std::int32_t part, std::int32_t state);
    // The layer's plug-in, the screen area its scene fills and its engine
    // sprite.
    void Report3DLayer(std::int32_t part, std::int32_t state);
    // One step's block by its type; a type outside 0..18 writes nothing.
    void ReportConstructionStep(const partsengine::CConstructionStepValues& step);
    void ReportTextStyle(const CTextStyleValues& values);
    static std::string GetFontTypeName(std::int32_t fontType);

    std::vector<std::string> m_lines;
    std::int32_t m_spriteCount = 0;
    std::int32_t m_firstSprite = 0;

private:
    void Add(const char* utf8);
    void AddFormat(const char* utf8, ...);
    // "1", "----- %3d 枚目 -----1", "スプライト番号   : %d1" per number.
    void AddSpriteBlocks(const std::vector<int>& numbers);
    void AddRegion(const partsengine::CConstructionStepValues& step);
    void AddColour(const partsengine::CConstructionStepValues& step);
    void AddFilterRegion(const partsengine::CConstructionStepValues& step);
    void AddFilterColour(const partsengine::CConstructionStepValues& step);
    void AddScaledCGPart(const partsengine::CConstructionStepValues& step);
};

}  // namespace dpparts
