/*
 * Steps a motion's frame position by elapsed time and stores or restores it as raw 32-bit values.
 */
#include "engine3d/resources/motion_state.h"

#include <bit>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace sealengine {

void CMotionState::Advance(float milliseconds, float framesPerSecond) {
    if (m_mode == kStopped) return;
    // 100 ms at 30 frames per second adds 3 frames. In a loop from 10 to 20, reaching 23 wraps to
    // 13, keeping the overshoot.
    m_frame += milliseconds * framesPerSecond * 0.001f;
    if (m_mode == kLoop) {
        // A loop of no length holds its frame, since subtracting zero would never bring it below
        // the end.
        if (m_loopStart == m_loopEnd) {
            m_frame = m_loopStart;
        } else {
            // Bounded, so a huge step (or a loop end below its start) cannot hang the step.
            for (int i = 0; i < 65536 && m_frame >= m_loopEnd; ++i) m_frame = m_frame - m_loopEnd + m_loopStart;
        }
    }
    if (m_frame < m_firstFrame) m_frame = m_firstFrame;
    if (m_frame > m_lastFrame) m_frame = m_lastFrame;
    // Runs after the clamp, so the final frame stays in place when playing stops.
    if (m_mode == kPlayOnce && m_frame >= m_lastFrame) m_mode = kStopped;
}

bool CMotionState::Save(fileimage::CFileImageMaker& maker) const {
    maker.WriteInt(m_mode);
    for (float value : {m_frame, m_firstFrame, m_lastFrame, m_loopStart, m_loopEnd})
        maker.WriteInt(std::bit_cast<std::int32_t>(value));
    return true;
}

bool CMotionState::Load(fileimage::CFileImageAnalyser& analyser) {
    const std::uint8_t* start = analyser.GetCursor();
    // Filled separately and copied over only when all six values were read, which keeps a partial
    // read out of this state.
    CMotionState read;
    std::int32_t frameBits = 0;
    if (analyser.ReadInt(read.m_mode) && analyser.ReadInt(frameBits) && analyser.ReadFloat(read.m_firstFrame) &&
        analyser.ReadFloat(read.m_lastFrame) && analyser.ReadFloat(read.m_loopStart) &&
        analyser.ReadFloat(read.m_loopEnd)) {
        read.m_frame = std::bit_cast<float>(frameBits);
        *this = read;
        return true;
    }
    analyser.SetCursor(start);
    return false;
}

}  // namespace sealengine
