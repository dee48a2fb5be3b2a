#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "main_system/input/input_method.h"
#include "main_system/input/window_input_method.h"
#include "platform/handles.h"

namespace kolm0 {

// The text the player types into the game window, Japanese composed through
// the input method included, and where and in which font the composition
// shows. The main window hands it the character and composition messages and,
// every timer tick, the mapping from game-screen to client coordinates. The
// "InputString" library works on the members directly.
class CInputString {
public:
    // The face field holds 31 bytes and its terminator.
    static constexpr std::size_t kFaceBytes = 31;

    CInputString();
    virtual ~CInputString() = default;
    CInputString(const CInputString&) = delete;
    CInputString& operator=(const CInputString&) = delete;

    void SetWindow(platform::WindowHandle window);
    // Tests put a recording input method in place; null gives the window's back.
    void SetInputMethod(IInputMethod* method) { m_method = method ? method : &m_windowMethod; }

    // One byte of a character message: kept while accepting, when it is no
    // control byte and not 0x7F (a double-byte character comes as two).
    void OnChar(std::uint8_t byte);
    void OnStartComposition() { m_composing = true; }
    void OnEndComposition() { m_composing = false; }

    void SetCompositionFont(const std::string& face, int size, int weight);
    void SetCompositionPos(int x, int y);
    void SetTransform(int offsetX, int offsetY, float scaleX, float scaleY);
    bool GetCandidateList();
    // Applies font and position again with the mapping unchanged.
    void Reapply();
    void SetOpenStatus(bool open) { m_method->SetOpenStatus(open); }

    // The face as it fits the field: cut at 31 bytes, never inside a
    // double-byte character.
    static std::string FitFace(const std::string& face);

    std::string m_text;
    std::vector<std::string> m_candidates;
    bool m_accepting = false;
    bool m_composing = false;
    int m_offsetX = 0;
    int m_offsetY = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_fontApplied = false;
    int m_fontSize = 0;
    std::string m_fontFace;
    int m_fontWeight = 0;
    bool m_posApplied = false;
    int m_posX = 0;
    int m_posY = 0;
    platform::WindowHandle m_window = platform::kNoWindow;

private:
    void ApplyFont(const std::string& face, int size, int weight);
    void ApplyPos(int x, int y);

    CWindowInputMethod m_windowMethod;
    IInputMethod* m_method;
};

}  // namespace kolm0
