#include "platform/desktop/message_box_view.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "platform/desktop/end_watch.h"
#include "platform/desktop/key_codes.h"
#include "platform/dialog/message_box.h"

namespace platform::dialog {
namespace {

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr float kFontPixels = 16.0f;
constexpr float kMargin = 18.0f;
constexpr float kButtonWidth = 96.0f;
constexpr float kButtonHeight = 28.0f;
constexpr float kWrapWidth = 520.0f;
constexpr float kMinWidth = 260.0f;
// Events kept for after the box (the owner's, the quit request, other
// boxes'); mouse motion is not kept.
constexpr std::size_t kMaxKeptEvents = 4096;
// The longest the box waits for input before it draws again, so that it
// shows again after it was covered.
constexpr int kLongestWait = 250;

struct Button {
    const char* label;
    int answer;
};

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// Everything the box made, released in reverse order whatever way it ends.
struct CBoxResources {
    // The renderer's GL context becomes current while the box runs; the
    // game's own must be current again after it, before its next GL call.
    SDL_Window* glWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ImGuiContext* previous = nullptr;
    ImGuiContext* context = nullptr;
    bool sdlBackend = false;
    bool rendererBackend = false;
    ~CBoxResources() {
        if (context) {
            ImGui::SetCurrentContext(context);
            if (rendererBackend)
                ImGui_ImplSDLRenderer_Shutdown();
            if (sdlBackend)
                ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(context);
            ImGui::SetCurrentContext(previous);
        }
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        if (glContext)
            SDL_GL_MakeCurrent(glWindow, glContext);
    }
};

}  // namespace

bool RunMessageBox(std::uint32_t owner, const std::string& caption, const std::string& text, int buttons,
                   int& answer, std::string& why, desktop::IModalOthers* others) {
    std::vector<Button> row;
    int cancel = kBoxOk;
    if (buttons == 2) {
        row = {{"はい", kBoxYes}, {"いいえ", kBoxNo}};
        cancel = kBoxNo;
    } else if (buttons == 1) {
        row = {{"OK", kBoxOk}, {"キャンセル", kBoxCancel}};
        cancel = kBoxCancel;
    } else {
        row = {{"OK", kBoxOk}};
    }
    const std::string body = WithoutCarriageReturns(text);

    // The font first: the window is made at the size its text needs.
    CBoxResources box;
    box.previous = ImGui::GetCurrentContext();
    box.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(box.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(kMargin, kMargin);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.FrameBorderSize = 1;
    style.FrameRounding = 2;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    style.Colors[ImGuiCol_Border] = ImVec4(0.60f, 0.60f, 0.60f, 1.0f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1.0f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.80f, 0.88f, 0.97f, 1.0f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.70f, 0.80f, 0.95f, 1.0f);
    // Only the characters the box shows (marks such as ※ lie outside ImGui's
    // Japanese ranges, and rendering those whole would delay the box); kept
    // until the atlas is built.
    ImVector<ImWchar> ranges;
    ImFontGlyphRangesBuilder glyphs;
    glyphs.AddRanges(io.Fonts->GetGlyphRangesDefault());
    glyphs.AddText(body.c_str());
    for (const Button& button : row)
        glyphs.AddText(button.label);
    glyphs.BuildRanges(&ranges);
    ImFont* font = nullptr;
    if (std::FILE* f = std::fopen(kJapaneseFont, "rb")) {
        std::fclose(f);
        font = io.Fonts->AddFontFromFileTTF(kJapaneseFont, kFontPixels, nullptr, ranges.Data);
    }
    if (!font) {
        std::fprintf(stderr, "[debug] message box: %s is missing; its Japanese shows as '?'\n",
                     kJapaneseFont);
        font = io.Fonts->AddFontDefault();
    }
    io.Fonts->Build();

    // The box fits its text (wrapped at a readable width) and its buttons.
    const ImVec2 textSize = font->CalcTextSizeA(font->FontSize, FLT_MAX, kWrapWidth, body.c_str());
    const float buttonsWidth = row.size() * kButtonWidth + (row.size() - 1) * 10.0f;
    const int width = static_cast<int>(std::max({textSize.x, buttonsWidth, kMinWidth}) + 2 * kMargin);
    const int height = static_cast<int>(textSize.y + kButtonHeight + 3 * kMargin);
    box.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_HIDDEN);
    if (!box.window) {
        why = std::string("no window for the box: ") + SDL_GetError();
        return false;
    }
    if (SDL_Window* parent = owner ? SDL_GetWindowFromID(owner) : nullptr)
        SDL_SetWindowModalFor(box.window, parent);
    box.renderer = SDL_CreateRenderer(box.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!box.renderer)
        box.renderer = SDL_CreateRenderer(box.window, -1, SDL_RENDERER_SOFTWARE);
    if (!box.renderer) {
        why = std::string("no renderer for the box: ") + SDL_GetError();
        return false;
    }

    box.sdlBackend = ImGui_ImplSDL2_InitForSDLRenderer(box.window);
    box.rendererBackend = box.sdlBackend && ImGui_ImplSDLRenderer_Init(box.renderer);
    if (!box.rendererBackend) {
        why = "Dear ImGui could not draw into the box's window";
        return false;
    }
    SDL_ShowWindow(box.window);
    SDL_RaiseWindow(box.window);

    const Uint32 mine = SDL_GetWindowID(box.window);
    std::vector<SDL_Event> kept;
    bool done = false;
    bool first = true;
    int wait = kLongestWait;
    while (!done) {
        SDL_Event e;
        // Waits for input, or until a timer of the other windows is due.
        bool got = first ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, wait) != 0;
        first = false;
        while (got && !done) {
            if (e.type == SDL_QUIT || desktop::EventWindowId(e) != mine) {
                if (others && others->HandOver(e)) {
                    // The tools take it at the next pass, below.
                } else if (e.type != SDL_MOUSEMOTION && kept.size() < kMaxKeptEvents) {
                    kept.push_back(e);  // for the windows behind, after the box
                }
            } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
                answer = cancel;
                done = true;
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                       (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
                answer = row.front().answer;
                done = true;
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_ESCAPE) {
                answer = cancel;
                done = true;
            } else {
                ImGui_ImplSDL2_ProcessEvent(&e);
            }
            got = SDL_PollEvent(&e) != 0;
        }
        // The program was asked to end (a signal): the box goes as if closed.
        if (!done && desktop::EndRequested()) {
            answer = cancel;
            done = true;
        }
        if (done)
            break;
        // The other windows go on between the box's frames. A box one of
        // them opens meanwhile runs inside this call, with an ImGui context
        // of its own: ours is made current again after it.
        if (others) {
            const int due = others->Serve();
            ImGui::SetCurrentContext(box.context);
            wait = due < 0 ? kLongestWait : std::clamp(due, 1, kLongestWait);
        }
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::Begin("##box", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
        ImGui::PushTextWrapPos(kMargin + kWrapWidth);
        ImGui::TextUnformatted(body.c_str());
        ImGui::PopTextWrapPos();
        // The buttons on the last row, right-aligned; the first is the one
        // Enter presses, so it carries the frame's strong border.
        ImGui::SetCursorPos(
            ImVec2(viewport->Size.x - kMargin - buttonsWidth, viewport->Size.y - kMargin - kButtonHeight));
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                ImGui::SameLine(0.0f, 10.0f);
            if (i == 0)
                ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.47f, 0.84f, 1.0f));
            if (ImGui::Button(row[i].label, ImVec2(kButtonWidth, kButtonHeight))) {
                answer = row[i].answer;
                done = true;
            }
            if (i == 0)
                ImGui::PopStyleColor();
        }
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(box.renderer, 240, 240, 240, 255);
        SDL_RenderClear(box.renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(box.renderer);
    }
    for (SDL_Event& e : kept)
        SDL_PushEvent(&e);
    return true;
}

}  // namespace platform::dialog
