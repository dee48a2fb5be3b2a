#pragma once

#include <cstdint>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

// Where a playing motion stands: its frame inside [first, last], how it plays
// (0 stopped, 1 once, 2 looping between loop start and loop end), advanced by
// elapsed time each model step and kept in instance saves.
class CMotionState {
public:
    static constexpr std::int32_t kStopped = 0;
    static constexpr std::int32_t kPlayOnce = 1;
    static constexpr std::int32_t kLoop = 2;

    CMotionState() = default;
    virtual ~CMotionState() = default;
    CMotionState(const CMotionState&) = default;
    CMotionState& operator=(const CMotionState&) = default;

    // Moves the frame on by milliseconds x frames per second / 1000; a loop
    // wraps back by its length, the frame is clamped to the range, and playing
    // once stops at the last frame.
    void Advance(float milliseconds, float framesPerSecond);

    // Six little-endian 32-bit values in field order (24 bytes).
    bool Save(fileimage::CFileImageMaker& maker) const;
    // Reads what Save wrote. Data that ends early gives false, leaves this
    // state as it was and the reader's cursor where it started.
    bool Load(fileimage::CFileImageAnalyser& analyser);

    std::int32_t m_mode = kStopped;
    float m_frame = 0.0f;
    float m_firstFrame = 0.0f;
    float m_lastFrame = 0.0f;
    float m_loopStart = 0.0f;
    float m_loopEnd = 0.0f;
};

}  // namespace sealengine
