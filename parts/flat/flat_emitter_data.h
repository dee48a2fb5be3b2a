#pragma once

#include <array>
#include <string>

#include "parts/flat/flat_ref_counted.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

// A particle emitter record, in the order of the file. The reciprocals of
// life, mass, drag and the fade spans are kept next to their values.
class CFlatEmitterData : public CFlatRefCounted {
public:
    // Indices of the inherit switches.
    enum Inherit {
        kInheritAlpha,
        kInheritRotation,
        kInheritScale,
        kInheritAddColor,
        kInheritMultiplyColor,
        kInheritDrawFilter,
        kInheritFlipHorizontal,
        kInheritFlipVertical,
        kInheritCount
    };

    // Resets every field, then reads the record as the version lays it out.
    static bool Read(int version, CFlatEmitterData& record, fileimage::CFileImageAnalyser& reader);
    void Reset();

    std::string m_resourceName;
    int m_originPosition = 5;  // 1..9, the 3 x 3 grid
    int m_shape = 0;
    float m_shapeSizeA = 0.0f;
    float m_shapeSizeB = 0.0f;
    int m_particleCount = 0;
    int m_life = 0;
    float m_lifeReciprocal = 0.0f;
    // Scale start, end, x start, x end, y start, y end, each with its random range.
    std::array<float, 6> m_scale{};
    std::array<float, 6> m_scaleRandom{};
    int m_scaleSharedRandom = 0;
    int m_directionMode = 0;
    float m_directionX = 0.0f;
    float m_directionY = 0.0f;
    float m_directionZ = 0.0f;
    float m_spreadAngle = 0.0f;
    int m_followMode = 0;
    int m_positionMode = 2;
    std::array<int, kInheritCount> m_inherit{};
    float m_initialSpeed = 0.0f;
    float m_acceleration = 0.0f;
    float m_extraDistance = 0.0f;
    float m_extraDistanceExponent = 0.0f;
    float m_speedRandom = 0.0f;
    int m_gravity = 0;
    float m_mass = 0.0f;
    float m_massReciprocal = 0.0f;
    float m_drag = 0.0f;
    float m_dragReciprocal = 0.0f;
    int m_alignToDirection = 0;
    // Rotation x start, x end, y start, y end, z start, z end (degrees), each with its random range.
    std::array<float, 6> m_rotation{};
    std::array<float, 6> m_rotationRandom{};
    int m_rotationSharedRandom = 0;
    int m_fadeInFrames = 0;
    float m_fadeInReciprocal = 0.0f;
    int m_fadeOutFrames = 0;
    float m_fadeOutReciprocal = 0.0f;
    int m_drawFilter = 0;
    int m_randomSeed = 0;
    int m_pathMode = 0;
    float m_pathTargetX = 0.0f;
    float m_pathTargetY = 0.0f;
    float m_pathTargetZ = 0.0f;
    std::string m_pathImageName;
};

}  // namespace partsengine
