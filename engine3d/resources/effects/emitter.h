#pragma once

#include <string>
#include <vector>

#include "engine3d/resources/effects/emitter_pos.h"
#include "engine3d/resources/effects/emitter_rotate.h"
#include "engine3d/resources/effects/emitter_size.h"
#include "engine3d/resources/effects/param_with_rand_range.h"
#include "engine3d/groundwork/keyframe.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// One object of a particle effect: every parameter of how its particles are
// born, move, turn, grow, fade and are drawn, and the emitter's own tracks.
// Built by the effect's reader, read-only afterwards.
class CEmitter {
public:
    static constexpr int kTextureSlots = 32;

    CEmitter();
    virtual ~CEmitter() = default;
    CEmitter(const CEmitter&) = default;
    CEmitter& operator=(const CEmitter&) = default;

    void GetFrameRange(int& start, int& end) const;
    CEmitterPos GetPosition(float frame) const;
    // The unit direction of the path at the frame; a still path gives zero.
    math::Vector3 GetMoveDirection(float frame) const;
    // Slot 0 is the name; slot n the name_NN found beside it in the effect's
    // folder under the game folder (png, bmp, tga), until the first gap.
    void FindTextureSequence(const std::string& name, const std::string& effectName,
                             const std::string& gameFolder);
    std::string GetTextureName(int index) const;

    // The value-and-range members, in member order, so that one reader and
    // one writer serve every such key.
    using ParamMember = CParamWithRandRange CEmitter::*;
    static constexpr int kParamCount = 21;
    static ParamMember GetParam(int index);

    int m_kind = 0;
    std::string m_name;
    int m_moveType = 0;
    int m_spawnPositionType = 0;
    float m_spawnDistance = 0.0f;
    int m_count = 1;
    int m_childFrames = 0;
    CParamWithRandRange m_startSize{1.0f, 0.0f};
    CParamWithRandRange m_endSize{1.0f, 0.0f};
    CParamWithRandRange m_startSizeX{1.0f, 0.0f};
    CParamWithRandRange m_endSizeX{1.0f, 0.0f};
    CParamWithRandRange m_startSizeY{1.0f, 0.0f};
    CParamWithRandRange m_endSizeY{1.0f, 0.0f};
    CParamWithRandRange m_offsetX;
    CParamWithRandRange m_offsetY;
    CParamWithRandRange m_offsetZ;
    int m_directionType = 0;
    math::Vector3 m_direction{0.0f, 0.0f, 0.0f};
    float m_directionAngle = 0.0f;
    int m_postureType = 1;
    std::string m_targetName;
    int m_emitterLinkType = 0;
    CParamWithRandRange m_speed;
    CParamWithRandRange m_acceleration;
    CParamWithRandRange m_moveDistance;
    CParamWithRandRange m_moveCurve{1.0f, 0.0f};
    bool m_freeFall = false;
    float m_mass = 0.0f;
    float m_airResistance = 0.0f;
    CParamWithRandRange m_startRotationX;
    CParamWithRandRange m_endRotationX;
    CParamWithRandRange m_startRotationY;
    CParamWithRandRange m_endRotationY;
    CParamWithRandRange m_startRotationZ;
    CParamWithRandRange m_endRotationZ;
    CParamWithRandRange m_alphaFadeInFrames;
    CParamWithRandRange m_alphaFadeOutFrames;
    int m_blendType = 1;
    std::vector<std::string> m_textureNames;
    float m_textureAnimeFrames = 1.0f;
    std::string m_polygonName;
    std::vector<EmitterPosKey> m_positionKeys;
    std::vector<EmitterSizeKey> m_sizeKeys;
    std::vector<EmitterSizeKey> m_sizeXKeys;
    std::vector<EmitterSizeKey> m_sizeYKeys;
    std::vector<EmitterRotateKey> m_rotationKeys;
    std::vector<MulAlphaKey> m_alphaKeys;
    std::vector<MulColorKey> m_mulColorKeys;
    std::vector<AddColorKey> m_addColorKeys;
    bool m_softFogEdge = true;
    bool m_updateFlag = true;
    bool m_showEmitterMarks = false;
    std::vector<int> m_damage;
    int m_frameReference = 0;
    std::vector<int> m_frameReferenceTarget;
    std::vector<float> m_revolutionAngleX;
    std::vector<float> m_revolutionAngleY;
    std::vector<float> m_revolutionAngleZ;
    std::vector<float> m_revolutionDistanceX;
    std::vector<float> m_revolutionDistanceY;
    std::vector<float> m_revolutionDistanceZ;

private:
    CEmitterPos GetBezierPosition(float frame) const;
};

}  // namespace sealengine
