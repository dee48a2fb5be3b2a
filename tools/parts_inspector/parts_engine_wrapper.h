#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {
class CConstructionSpriteData;
class CGUIComponent;
}

namespace dpparts {

// The ten style values of a text as the inspector shows them, then the text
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

// The parts inspector's reads of the live parts engine. Nothing here makes,
// changes or converts a part, a view or a sprite slot: a part is looked up
// only after the stack says it exists, and a slot is read through its own
// sprite after its kind was checked. A missing part, a number below 1, a
// wrong kind or an index past the end gives the fallback value.
class CPartsEngineWrapper {
public:
    virtual ~CPartsEngineWrapper() = default;

    // Refilled by the parts page; the operations below never use it.
    std::vector<std::int32_t> m_partNumbers;

    // The part, or null (no such part, or a number below 1); nothing is made.
    static partsengine::CGUIComponent* FindPart(std::int32_t part);
    static std::int32_t GetStateKind(std::int32_t part, std::int32_t state);
    static std::int32_t GetKind(std::int32_t part);
    // GetKind of a part already looked up (null: none, kind 0).
    static std::int32_t GetKindOf(partsengine::CGUIComponent* part);
    static void GetAddColor(std::int32_t part, std::int32_t& r, std::int32_t& g, std::int32_t& b);
    static void GetMulColor(std::int32_t part, std::int32_t& r, std::int32_t& g, std::int32_t& b);
    static std::int32_t GetOnCursorSound(std::int32_t part);
    static std::int32_t GetClickSound(std::int32_t part);
    static bool IsHitPixel(std::int32_t part);
    static bool IsPassCursor(std::int32_t part);
    static bool IsClick(std::int32_t part);
    // The five answers above at once, of a part already looked up (null:
    // none) whose GetKind is `kind`: a list of thousands of parts asks each
    // part once rather than once a value.
    struct CWidgetValues {
        std::int32_t m_onCursorSound = 0;
        std::int32_t m_clickSound = 0;
        bool m_hitPixel = false;
        bool m_passCursor = false;
        bool m_click = false;
    };
    static CWidgetValues GetWidgetValues(partsengine::CGUIComponent* part, std::int32_t kind);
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

    // What the report reads besides: the CG sprite's transform type, the
    // part's own position truncated toward zero, and the view's size for a
    // state; 0 when the part (or for the transform, the kind) does not fit.
    static std::int32_t GetCGTransformType(std::int32_t part, std::int32_t state);
    static std::int32_t GetX(std::int32_t part);
    static std::int32_t GetY(std::int32_t part);
    // A 3D layer's size is the area its scene fills on the screen (its
    // engine sprite is a 1 x 1 stand-in the scene draws over).
    static std::int32_t GetWidth(std::int32_t part, std::int32_t state);
    static std::int32_t GetHeight(std::int32_t part, std::int32_t state);
    // The same of a part already looked up (null: none, 0 x 0).
    static void GetSizeOf(partsengine::CGUIComponent* part, std::int32_t state, std::int32_t& width,
                          std::int32_t& height);
    // A 3D layer's plug-in number (-1 without one, or when the state shows
    // no 3D layer) and the screen area its scene fills: x, y, width and
    // height, all 0 when the 3D engine knows no scene for it (false then).
    static std::int32_t GetLayerPluginNumber(std::int32_t part, std::int32_t state);
    static bool GetLayerViewport(std::int32_t part, std::int32_t state, std::int32_t viewport[4]);
    // The construction sprite's step count (0 when the part or kind does
    // not fit) and a copy of one step (false then, or for an index outside).
    static std::int32_t GetConstructionStepCount(std::int32_t part, std::int32_t state);
    static bool GetConstructionStep(std::int32_t part, std::int32_t state, std::int32_t index,
                                    partsengine::CConstructionSpriteData& step);
    // The Flat sprite's stop flag, its timeline's end frame (-1 without an
    // animation) and its current frame; false and 0 when the part or kind
    // does not fit.
    static bool IsFlatStopped(std::int32_t part, std::int32_t state);
    static std::int32_t GetFlatEndFrame(std::int32_t part, std::int32_t state);
    static std::int32_t GetFlatCurrentFrame(std::int32_t part, std::int32_t state);
    // The engine sprite numbers the state shows (empty for no part).
    static void GetSpriteNumbers(std::int32_t part, std::int32_t state, std::vector<int>& numbers);
};

}  // namespace dpparts
