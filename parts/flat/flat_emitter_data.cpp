/*
 * Reads one particle emitter record from a flat library into a plain set of fields. The record has
 * no field tags, so the order of the reads is the format itself, and the version alone decides
 * which fields are present. Read first calls Reset, so that a field the version lacks keeps a
 * known default. When a read fails the method stops at once and leaves the object partly filled,
 * for the caller to discard.
 */
#include "parts/flat/flat_emitter_data.h"

#include "foundation/files/file_image_analyser.h"
#include "parts/flat/flat_text.h"

namespace partsengine {

namespace {

// Version 0 keeps six values; later versions follow each with its random range.
bool ReadCurve(int version, fileimage::CFileImageAnalyser& reader, std::array<float, 6>& values,
               std::array<float, 6>& randoms) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Value and random range alternate, so a curve takes 24 bytes in version 0 and 48 in later
        // ones. Reading the six values first and the ranges after them would mix the two up.
        if (!reader.ReadFloat(values[i]))
            return false;
        if (version > 0 && !reader.ReadFloat(randoms[i]))
            return false;
    }
    return true;
}

}  // namespace

void CFlatEmitterData::Reset() {
    m_resourceName.clear();
    // This default is what a version 0 record ends up with, as it does not store the field.
    m_originPosition = 5;
    m_shape = 0;
    m_shapeSizeA = m_shapeSizeB = 0.0f;
    m_particleCount = 0;
    m_life = 0;
    m_lifeReciprocal = 0.0f;
    m_scale.fill(0.0f);
    m_scaleRandom.fill(0.0f);
    m_scaleSharedRandom = 0;
    m_directionMode = 0;
    m_directionX = m_directionY = m_directionZ = 0.0f;
    m_spreadAngle = 0.0f;
    m_followMode = 0;
    // Versions up to 2 do not store this field, so they rely on the default of 2.
    m_positionMode = 2;
    m_inherit.fill(0);
    m_initialSpeed = m_acceleration = m_extraDistance = m_extraDistanceExponent = m_speedRandom = 0.0f;
    m_gravity = 0;
    m_mass = m_massReciprocal = m_drag = m_dragReciprocal = 0.0f;
    m_alignToDirection = 0;
    m_rotation.fill(0.0f);
    m_rotationRandom.fill(0.0f);
    m_rotationSharedRandom = 0;
    m_fadeInFrames = m_fadeOutFrames = 0;
    m_fadeInReciprocal = m_fadeOutReciprocal = 0.0f;
    m_drawFilter = m_randomSeed = m_pathMode = 0;
    m_pathTargetX = m_pathTargetY = m_pathTargetZ = 0.0f;
    m_pathImageName.clear();
}

bool CFlatEmitterData::Read(int version, CFlatEmitterData& r, fileimage::CFileImageAnalyser& reader) {
    r.Reset();
    if (!ReadFlatText(reader, r.m_resourceName))
        return false;
    if (version > 0 && !reader.ReadInt(r.m_originPosition))
        return false;
    if (!reader.ReadInt(r.m_shape) || !reader.ReadFloat(r.m_shapeSizeA) ||
        !reader.ReadFloat(r.m_shapeSizeB) || !reader.ReadInt(r.m_particleCount) || !reader.ReadInt(r.m_life))
        return false;
    r.m_lifeReciprocal = 1.0f / static_cast<float>(r.m_life);
    if (!ReadCurve(version, reader, r.m_scale, r.m_scaleRandom))
        return false;
    // A version test left out or moved would shift all later reads by 4 bytes, and most of them
    // would still succeed with wrong values. A version 2 record, for example, has the inherit
    // values and the speed range but neither shared-random field and no position mode.
    if (version > 5 && !reader.ReadInt(r.m_scaleSharedRandom))
        return false;
    if (!reader.ReadInt(r.m_directionMode) || !reader.ReadFloat(r.m_directionX) ||
        !reader.ReadFloat(r.m_directionY) || !reader.ReadFloat(r.m_directionZ) ||
        !reader.ReadFloat(r.m_spreadAngle) || !reader.ReadInt(r.m_followMode))
        return false;
    if (version > 2 && !reader.ReadInt(r.m_positionMode))
        return false;
    if (version > 1) {
        for (int& value : r.m_inherit) {
            if (!reader.ReadInt(value))
                return false;
        }
    }
    if (!reader.ReadFloat(r.m_initialSpeed) || !reader.ReadFloat(r.m_acceleration) ||
        !reader.ReadFloat(r.m_extraDistance) || !reader.ReadFloat(r.m_extraDistanceExponent))
        return false;
    if (version >= 2 && !reader.ReadFloat(r.m_speedRandom))
        return false;
    if (!reader.ReadInt(r.m_gravity) || !reader.ReadFloat(r.m_mass) || !reader.ReadFloat(r.m_drag))
        return false;
    r.m_massReciprocal = 1.0f / r.m_mass;
    r.m_dragReciprocal = 1.0f / r.m_drag;
    if (version > 1 && !reader.ReadInt(r.m_alignToDirection))
        return false;
    if (!ReadCurve(version, reader, r.m_rotation, r.m_rotationRandom))
        return false;
    if (version > 5 && !reader.ReadInt(r.m_rotationSharedRandom))
        return false;
    if (!reader.ReadInt(r.m_fadeInFrames) || !reader.ReadInt(r.m_fadeOutFrames))
        return false;
    r.m_fadeInReciprocal = 1.0f / static_cast<float>(r.m_fadeInFrames);
    r.m_fadeOutReciprocal = 1.0f / static_cast<float>(r.m_fadeOutFrames);
    // The && chain runs from left to right and stops at the first failure, which keeps the reads
    // in file order. Bytes left over after the path image name are not treated as an error.
    return reader.ReadInt(r.m_drawFilter) && reader.ReadInt(r.m_randomSeed) && reader.ReadInt(r.m_pathMode) &&
           reader.ReadFloat(r.m_pathTargetX) && reader.ReadFloat(r.m_pathTargetY) &&
           reader.ReadFloat(r.m_pathTargetZ) && ReadFlatText(reader, r.m_pathImageName);
}

}  // namespace partsengine
