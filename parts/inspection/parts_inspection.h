#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

class CConstructionSpriteData;

// The ten style values of a text as a reader shows them, then the text
// sprite's own character and line spacing.
struct CTextStyleValues {
    std::int32_t m_fontType = 0;
    std::int32_t m_size = 0;
    std::int32_t m_colorR = 0;
    std::int32_t m_colorG = 0;
    std::int32_t m_colorB = 0;
    float m_boldWeight = 0.0f;
    float m_edgeWidth = 0.0f;
    std::int32_t m_edgeR = 0;
    std::int32_t m_edgeG = 0;
    std::int32_t m_edgeB = 0;
    std::int32_t m_characterSpacing = 0;
    std::int32_t m_lineSpacing = 0;
};

// What a widget part (kind above 10, on a parts view) answers of its input;
// every other part answers the defaults.
struct CWidgetValues {
    std::int32_t m_onCursorSound = 0;
    std::int32_t m_clickSound = 0;
    bool m_hitPixel = false;
    bool m_passCursor = false;
    bool m_click = false;
};

// One part's settings read in one look-up, for a list of thousands of parts.
// Without a part record: kind 0, hidden, origin 1, alpha clipper -1 and
// every other value 0.
struct CPartValues {
    bool m_found = false;
    std::int32_t m_kind = 0;
    bool m_shown = false;
    // The position truncated toward zero; the size of state 1 (for a 3D
    // layer the screen area its scene fills).
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_z = 0;
    std::int32_t m_alpha = 0;
    std::int32_t m_filter = 0;
    std::int32_t m_origin = 1;
    std::int32_t m_alphaClip = -1;
    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
    float m_rotateX = 0.0f;
    float m_rotateY = 0.0f;
    float m_rotateZ = 0.0f;
    std::int32_t m_speedFactor = 0;
    std::int32_t m_addColor[3] = {0, 0, 0};
    std::int32_t m_multiplyColor[3] = {0, 0, 0};
    CWidgetValues m_widget;
};

// A copy of one drawing step of a construction sprite; each step type uses
// its own subset of the fields. The text steps' style carries the step's
// character and line spacing.
struct CConstructionStepValues {
    CConstructionStepValues() = default;
    // The copy of a step (a step a reader holds converts as it is passed).
    CConstructionStepValues(const CConstructionSpriteData& step);

    std::int32_t m_type = -1;
    std::int32_t m_cutX = 0;
    std::int32_t m_cutY = 0;
    std::int32_t m_cutWidth = 0;
    std::int32_t m_cutHeight = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_x2 = 0;
    std::int32_t m_y2 = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_r = 0;
    std::int32_t m_g = 0;
    std::int32_t m_b = 0;
    std::int32_t m_a = 0;
    std::int32_t m_endR = 0;
    std::int32_t m_endG = 0;
    std::int32_t m_endB = 0;
    CTextStyleValues m_style;
    std::string m_text;
    std::string m_cgName;
    bool m_wholePicture = false;
};

// The read-only view of the running parts engine that readers outside the
// engine (the developer tools) use: the engine's part numbers, each part's
// settings and the sprites in its state slots, copied into plain values.
// Nothing here makes, changes or converts a part, a view or a sprite slot:
// a part is looked up only after the stack says it exists, and a slot is
// read through its own sprite after its kind was checked. No engine, a
// missing part, a number below 1, a wrong kind or an index past the end
// gives the fallback value.
class CPartsInspection {
public:
    // The engine's lists: every part number the controller stack holds
    // (emptied first; empty without an engine), whether a part exists, and
    // its parent (0 for none or no part).
    static void GetPartNumbers(std::vector<std::int32_t>& numbers);
    static bool Exists(std::int32_t part);
    static std::int32_t GetParent(std::int32_t part);
    static CPartValues GetPartValues(std::int32_t part);

    static std::int32_t GetStateKind(std::int32_t part, std::int32_t state);
    static std::int32_t GetKind(std::int32_t part);
    static void GetAddColor(std::int32_t part, std::int32_t& r, std::int32_t& g, std::int32_t& b);
    static void GetMulColor(std::int32_t part, std::int32_t& r, std::int32_t& g, std::int32_t& b);
    static std::int32_t GetOnCursorSound(std::int32_t part);
    static std::int32_t GetClickSound(std::int32_t part);
    static bool IsHitPixel(std::int32_t part);
    static bool IsPassCursor(std::int32_t part);
    static bool IsClick(std::int32_t part);
    static std::int32_t GetSpriteNumber(std::int32_t part, std::int32_t state);

    static bool IsCGSprite(std::int32_t part, std::int32_t state);
    static bool IsLoopCGSprite(std::int32_t part, std::int32_t state);
    static bool IsTextSprite(std::int32_t part, std::int32_t state);
    static bool IsHGaugeSprite(std::int32_t part, std::int32_t state);
    static bool IsVGaugeSprite(std::int32_t part, std::int32_t state);
    static bool IsNumeralSprite(std::int32_t part, std::int32_t state);
    static bool IsRectangleDetectionSprite(std::int32_t part, std::int32_t state);
    static bool IsConstructionSprite(std::int32_t part, std::int32_t state);
    static bool IsCGDetectionSprite(std::int32_t part, std::int32_t state);
    static bool IsFlatSprite(std::int32_t part, std::int32_t state);

    static std::string GetCGName(std::int32_t part, std::int32_t state);
    static void GetLoopCGNames(std::int32_t part, std::int32_t state, std::vector<std::string>& names);
    static std::int32_t GetLoopCGInterval(std::int32_t part, std::int32_t state);
    static bool GetTextProperty(std::int32_t part, std::int32_t state, CTextStyleValues& out);
    static bool GetTextRun(std::int32_t part, std::int32_t state, std::int32_t run, CTextStyleValues& out,
                           std::string& text);
    static std::string GetHGaugeCGName(std::int32_t part, std::int32_t state);
    static float GetHGaugeNumerator(std::int32_t part, std::int32_t state);
    static float GetHGaugeDenominator(std::int32_t part, std::int32_t state);
    static std::string GetVGaugeCGName(std::int32_t part, std::int32_t state);
    static float GetVGaugeNumerator(std::int32_t part, std::int32_t state);
    static float GetVGaugeDenominator(std::int32_t part, std::int32_t state);
    static std::int32_t GetNumeralValue(std::int32_t part, std::int32_t state);
    static std::int32_t GetNumeralMode(std::int32_t part, std::int32_t state);
    static std::int32_t GetNumeralSpacing(std::int32_t part, std::int32_t state);
    static std::string GetNumeralCGName(std::int32_t part, std::int32_t state);
    static bool GetNumeralCGWidths(std::int32_t part, std::vector<std::int32_t>& widths, std::int32_t state);
    static std::string GetFlatName(std::int32_t part, std::int32_t state);
    // True once the Flat animation stands on its end frame, or when the slot
    // shows no animation.
    static bool IsFlatPlaybackEnd(std::int32_t part, std::int32_t state);
    static std::string GetCGDetectionCGName(std::int32_t part, std::int32_t state);

    // The CG sprite's transform type, the part's own position truncated
    // toward zero, and the view's size for a state; 0 when the part (or for
    // the transform, the kind) does not fit.
    static std::int32_t GetCGTransformType(std::int32_t part, std::int32_t state);
    static std::int32_t GetX(std::int32_t part);
    static std::int32_t GetY(std::int32_t part);
    // A 3D layer's size is the area its scene fills on the screen (its
    // engine sprite is a 1 x 1 stand-in the scene draws over).
    static std::int32_t GetWidth(std::int32_t part, std::int32_t state);
    static std::int32_t GetHeight(std::int32_t part, std::int32_t state);
    // A 3D layer's plug-in number (-1 without one, or when the state shows
    // no 3D layer) and the screen area its scene fills: x, y, width and
    // height, all 0 when the 3D engine knows no scene for it (false then).
    static std::int32_t GetLayerPluginNumber(std::int32_t part, std::int32_t state);
    static bool GetLayerViewport(std::int32_t part, std::int32_t state, std::int32_t viewport[4]);
    // The construction sprite's step count (0 when the part or kind does
    // not fit) and a copy of one step (false then, or for an index outside).
    static std::int32_t GetConstructionStepCount(std::int32_t part, std::int32_t state);
    static bool GetConstructionStep(std::int32_t part, std::int32_t state, std::int32_t index,
                                    CConstructionStepValues& step);
    // The Flat sprite's stop flag, its timeline's end frame (-1 without an
    // animation) and its current frame; false and 0 when the part or kind
    // does not fit.
    static bool IsFlatStopped(std::int32_t part, std::int32_t state);
    static std::int32_t GetFlatEndFrame(std::int32_t part, std::int32_t state);
    static std::int32_t GetFlatCurrentFrame(std::int32_t part, std::int32_t state);
    // The engine sprite numbers the state shows (empty for no part).
    static void GetSpriteNumbers(std::int32_t part, std::int32_t state, std::vector<int>& numbers);
};

}  // namespace partsengine
