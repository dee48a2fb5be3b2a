#pragma once

#include <string>
#include <vector>

namespace kolm0 {

// The composition font as the input method takes it (the fields of a font
// description that matter here). The face is Shift-JIS, at most 31 bytes.
struct CompositionFont {
    int height = 0;
    int width = 0;
    int weight = 0;
    int charSet = 128;       // Shift-JIS
    int pitchAndFamily = 1;  // fixed pitch
    std::string face;
};

// The window's input context as the text input uses it. The main window's
// is the window stand-in's text input (window.h); tests record the calls.
class IInputMethod {
public:
    virtual ~IInputMethod() = default;
    virtual void SetCompositionFont(const CompositionFont& font) = 0;
    // The composition's place in client pixels.
    virtual void SetCompositionPoint(int x, int y) = 0;
    // Candidate list 0: false when there is none.
    virtual bool GetCandidates(std::vector<std::string>& candidates) = 0;
    virtual void SetOpenStatus(bool open) = 0;
};

}  // namespace kolm0
