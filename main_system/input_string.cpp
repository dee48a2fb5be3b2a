/*
 * Collects typed bytes and keeps the composition font and position in game-screen units. The
 * setters skip unchanged values; ApplyFont and ApplyPos convert the rest to client pixels for the
 * current input method. A new mapping goes through Reapply, which sends again only what has been
 * set before.
 */
#include "main_system/input_string.h"

#include "foundation/text/path_functions.h"

namespace kolm0 {

// m_method points into this same object, so a copied pointer would refer to the other object's
// member.
CInputString::CInputString() : m_method(&m_windowMethod) {}

void CInputString::SetWindow(platform::WindowHandle window) {
    m_window = window;
    // Passed on even while another input method is in place, so the window's own is ready when it
    // is given back.
    m_windowMethod.SetWindow(window);
}

void CInputString::OnChar(std::uint8_t byte) {
    // Bytes from 0x80 up pass, so both halves of a double-byte character are kept.
    if (!m_accepting || byte < 0x20 || byte == 0x7F)
        return;
    m_text.push_back(static_cast<char>(byte));
}

std::string CInputString::FitFace(const std::string& face) {
    std::size_t end = 0;
    while (end < face.size()) {
        // After 30 single bytes a double-byte character would end at 32, so the cut stays at 30. A
        // lone lead byte at the end can push the count one past the size, which substr tolerates.
        const std::size_t step = common::IsLeadByte(static_cast<unsigned char>(face[end])) ? 2 : 1;
        if (end + step > kFaceBytes)
            break;
        end += step;
    }
    return face.substr(0, end);
}

void CInputString::ApplyFont(const std::string& face, int size, int weight) {
    CompositionFont font;
    // Truncated toward zero, as the integer conversion of the design does.
    font.height = m_scaleX == 1.0f ? -size : -static_cast<int>(static_cast<float>(size) * m_scaleX);
    font.weight = weight;
    font.face = FitFace(face);
    // Before the window exists the window's input method reaches no host;
    // the values are kept all the same.
    m_method->SetCompositionFont(font);
    // The unscaled size and the uncut face are kept, so that comparisons match the caller's values
    // and Reapply does not scale twice.
    m_fontSize = size;
    m_fontFace = face;
    m_fontWeight = weight;
    m_fontApplied = true;
}

void CInputString::ApplyPos(int x, int y) {
    // The offset is already in client pixels and is not scaled: x 100 at scale 1.5 with offset 20
    // gives 170.
    const int clientX = static_cast<int>(static_cast<float>(x) * m_scaleX) + m_offsetX;
    const int clientY = static_cast<int>(static_cast<float>(y) * m_scaleY) + m_offsetY;
    m_method->SetCompositionPoint(clientX, clientY);
    m_posX = x;
    m_posY = y;
    m_posApplied = true;
}

void CInputString::SetCompositionFont(const std::string& face, int size, int weight) {
    if (m_fontApplied && size == m_fontSize && face == m_fontFace && weight == m_fontWeight)
        return;
    ApplyFont(face, size, weight);
}

void CInputString::SetCompositionPos(int x, int y) {
    if (m_posApplied && x == m_posX && y == m_posY)
        return;
    ApplyPos(x, y);
}

void CInputString::SetTransform(int offsetX, int offsetY, float scaleX, float scaleY) {
    if (offsetX == m_offsetX && offsetY == m_offsetY && scaleX == m_scaleX && scaleY == m_scaleY)
        return;
    // The new mapping must be stored before Reapply, which reads it.
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    Reapply();
}

void CInputString::Reapply() {
    if (m_fontApplied)
        ApplyFont(m_fontFace, m_fontSize, m_fontWeight);
    if (m_posApplied)
        ApplyPos(m_posX, m_posY);
}

bool CInputString::GetCandidateList() {
    m_candidates.clear();
    m_method->GetCandidates(m_candidates);
    // The list itself decides, not the result of GetCandidates.
    return !m_candidates.empty();
}

}  // namespace kolm0
