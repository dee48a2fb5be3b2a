#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/change_count.h"
#include "parts/motions/motion_data_float_list.h"
#include "parts/motions/motion_data_int_list.h"
#include "parts/drawing/part_camera.h"

namespace partsengine {

// Every persistent value of one part, its seventeen motion lists and its
// image. Fields are read by the part record and the sprites each frame; any
// change sets m_changed, which the list update clears after the frame.
class CGUIModel {
public:
    static constexpr int kNoiseSize = 1024;

    // The projection is made for the game screen size that the host input
    // reports (0 x 0 while there is none).
    CGUIModel();
    CGUIModel(int screenWidth, int screenHeight);

    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);
    void RemoveChild(std::int32_t number);
    void InsertChild(int index, std::int32_t number);

    void AddPosMotion(float fromX, float fromY, float toX, float toY, std::int32_t start, std::int32_t end,
                      const std::string& curve);
    void AddHGaugeMotion(float fromA, float fromB, float toA, float toB, std::int32_t start, std::int32_t end,
                         const std::string& curve);
    void AddVGaugeMotion(float fromA, float fromB, float toA, float toB, std::int32_t start, std::int32_t end,
                         const std::string& curve);
    void AddCGMotionMarker(std::int32_t time);
    void AddShakeMotion(std::int32_t amplitudeX, std::int32_t amplitudeY, std::int32_t start,
                        std::int32_t end);

    std::int32_t BeginMotion();
    void ClearMotion();
    void AdvanceMotion(std::int32_t step, bool fast);
    // False without CG records or when the record's name pattern is not one
    // integer conversion.
    bool GetMotionCGName(std::string& name);
    void StashMotion(bool stash);
    static std::int32_t SampleShake(CMotionDataIntList& list, std::int32_t time, std::span<const float> table);

    bool Save(fileimage::CFileImageMaker& writer) const;
    bool Load(fileimage::CFileImageAnalyser& reader);

    // What a frame reads and writes of the part comes first, so that it
    // shares a few cache lines with the part record's own frame fields: the
    // fields that the sort, the settled search and the depth numbering read
    // of every part, then the values the sprites are given and the links.
    std::int32_t m_alpha = 255;
    std::int32_t m_parent = 0;
    CChangedFlag m_changed = true;
    bool m_show = true;
    bool m_conditionalShow = false;
    bool m_stateLocked = false;
    float m_x = 0;
    float m_y = 0;
    std::int32_t m_z = 0;
    // The shake offsets are added to the position by every walk of the
    // totals: they sit with the fields those walks read.
    std::int32_t m_shakeX = 0;
    std::int32_t m_shakeY = 0;
    std::int32_t m_originMode = 1;
    float m_fadeFactor = 1.0f;
    std::int32_t m_addColor[3] = {0, 0, 0};
    std::int32_t m_multiplyColor[3] = {255, 255, 255};
    std::int32_t m_drawFilter = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotationX = 0;
    float m_rotationY = 0;
    float m_rotationZ = 0;
    std::int32_t m_alphaClipper = 0;
    std::int32_t m_fadeLink = 0;
    std::int32_t m_hScrollLink = 0;
    std::int32_t m_vScrollLink = 0;
    std::int32_t m_alphaLink = 0;
    std::int32_t m_checkLink = 0;
    std::int32_t m_smoothing = 1;
    std::int32_t m_speedFactor = 3;
    bool m_textureFlag = false;
    std::vector<std::int32_t> m_children;

    // Read and written outside the frame.
    std::int32_t m_userValue = -1;
    bool m_saved = true;
    std::int32_t m_margin[4] = {0, 0, 0, 0};  // top, bottom, left, right
    std::int32_t m_motionTime = 0;
    std::int32_t m_motionEndTime = 0;
    std::vector<std::int32_t> m_savedMotionTimes;
    std::vector<std::int32_t> m_savedEndTimes;
    // The shake's noise tables: every model draws the same two from seed 0,
    // so they are drawn once and shared (a copy in each would put 8 KB of
    // the same numbers between every part and the next).
    std::span<const float> m_noiseX;
    std::span<const float> m_noiseY;

    CMotionDataIntList m_shakeXList;
    CMotionDataIntList m_shakeYList;
    CMotionDataFloatList m_scaleXList;
    CMotionDataFloatList m_scaleYList;
    CMotionDataFloatList m_rotationXList;
    CMotionDataFloatList m_rotationYList;
    CMotionDataFloatList m_rotationZList;
    CMotionDataIntList m_cgList;
    CMotionDataFloatList m_hGaugeAList;
    CMotionDataFloatList m_hGaugeBList;
    CMotionDataFloatList m_vGaugeAList;
    CMotionDataFloatList m_vGaugeBList;
    CMotionDataIntList m_numeralList;
    CMotionDataFloatList m_xList;
    CMotionDataFloatList m_yList;
    CMotionDataIntList m_alphaList;

    CPartCamera m_projection;

private:
    explicit CGUIModel(std::pair<int, int> screenSize);
    template <typename Visit>
    void ForEachList(Visit visit);
};

}  // namespace partsengine
