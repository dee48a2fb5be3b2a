/*
 * Runs a dialog as a loop that takes SDL events, draws the dialog's controls with ImGui and then
 * reports what the user did. Route feeds events to ImGui or sets them aside, DrawFrame and
 * DrawTypedLine turn widget results into queued actions, and Run hands those to the dialog once
 * the frame is finished. Open must succeed before Run, since Run uses the window, renderer and
 * context it makes. Control texts are Shift-JIS and are converted to UTF-8 for drawing, and typed
 * text is converted back.
 */
#include "platform/desktop/dialog_view.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/desktop/end_watch.h"
#include "platform/desktop/key_codes.h"
#include "platform/dialog/modal_dialog.h"
#include "platform/text/sjis.h"

namespace platform::dialog {
namespace {

// A dialog unit in pixels: about a quarter of the average (half-width)
// character width of our 13-pixel font across and an eighth of its line
// height down, so that the designed labels fit their buttons.
constexpr float kPixelsPerUnit = 1.75f;
constexpr float kFontPixels = 13.0f;
constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
// Events of other windows kept while the dialog runs; mouse motion is not kept.
constexpr std::size_t kMaxKeptEvents = 4096;

// Makes the dialog's ImGui context current for one scope: another ImGui user
// of the program (the developer tools) keeps its own.
class CContextScope {
public:
    // The context found here may be null, when nobody else uses ImGui; the destructor then makes
    // it null again.
    explicit CContextScope(ImGuiContext* context) : m_previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~CContextScope() { ImGui::SetCurrentContext(m_previous); }

private:
    ImGuiContext* m_previous;
};

// Drops a carriage return only when a line feed follows directly: "a\r\nb" becomes "a\nb", while a
// lone "\r" stays.
std::string WithoutCarriageReturns(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

void ApplyStyle() {
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.FrameBorderSize = 1;
    style.FrameRounding = 2;
    ImVec4* colors = style.Colors;
    colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    colors[ImGuiCol_FrameBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    colors[ImGuiCol_Border] = ImVec4(0.60f, 0.60f, 0.60f, 1.0f);
    colors[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1.0f);
    colors[ImGuiCol_ButtonHovered] = ImVec4(0.80f, 0.88f, 0.97f, 1.0f);
    colors[ImGuiCol_ButtonActive] = ImVec4(0.70f, 0.80f, 0.95f, 1.0f);
}

}  // namespace

CDialogView::CDialogView(IRunningDialog& window) : m_window(window) {}

// The order matters: the backends shut down while their context is current, the context goes next,
// and the renderer goes before its window. Each step checks its member, so a view whose Open
// failed halfway is cleaned up too. The events set aside are posted last, in the order they came.
CDialogView::~CDialogView() {
    if (m_context) {
        CContextScope scope(m_context);
        if (m_backendsReady) {
            ImGui_ImplSDLRenderer_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext(m_context);
    }
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_sdlWindow)
        SDL_DestroyWindow(m_sdlWindow);
    for (SDL_Event& e : m_otherEvents)
        SDL_PushEvent(&e);
}

// Returns early on failure and leaves what was already made to the destructor. The size comes from
// the template's dialog units, so a width of 200 units gives 350 pixels. The window starts hidden,
// and Run shows it once a frame has been drawn.
bool CDialogView::Open() {
    const DialogTemplate& t = m_window.Template();
    const int width = static_cast<int>(std::lround(t.width * kPixelsPerUnit));
    const int height = static_cast<int>(std::lround(t.height * kPixelsPerUnit));
    m_shownCaption = m_window.Caption();
    m_sdlWindow = SDL_CreateWindow(text::SjisToUtf8(m_shownCaption).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    if (!m_sdlWindow)
        return false;
    // Without an accelerated renderer that waits for vertical sync, the software one is tried
    // before giving up.
    m_renderer = SDL_CreateRenderer(m_sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        return false;

    // The current context is put back by hand at the end, so no return may be added between here
    // and there without restoring it.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ApplyStyle();
    // Opening the file first tests that it is there, because ImGui asserts on a font file it
    // cannot load. The Japanese glyph range must be asked for, as the default range covers only
    // Latin characters.
    if (std::FILE* f = std::fopen(kJapaneseFont, "rb")) {
        std::fclose(f);
        io.Fonts->AddFontFromFileTTF(kJapaneseFont, kFontPixels, nullptr, io.Fonts->GetGlyphRangesJapanese());
    } else {
        io.Fonts->AddFontDefault();
    }
    m_backendsReady = ImGui_ImplSDL2_InitForSDLRenderer(m_sdlWindow);
    // If the second backend fails, the first is undone here and the flag cleared, so that the
    // destructor shuts down neither.
    if (m_backendsReady && !ImGui_ImplSDLRenderer_Init(m_renderer)) {
        ImGui_ImplSDL2_Shutdown();
        m_backendsReady = false;
    }
    ImGui::SetCurrentContext(previous);
    return m_backendsReady;
}

// Each round takes the input, draws one frame and then carries out the queued actions. Any call on
// the dialog may end it, so Ended() is asked before each action and the rest of the queue is
// dropped once it is true.
void CDialogView::Run() {
    bool shown = false;
    bool closeAsked = false;
    while (!m_window.Ended()) {
        SDL_Event e;
        // The wait is limited to 100 ms so that an end request and changes made by the program are
        // noticed without any input. Events already waiting are then drained, so that one frame
        // answers them together.
        if (SDL_WaitEventTimeout(&e, 100)) {
            Route(e);
            while (!m_window.Ended() && SDL_PollEvent(&e))
                Route(e);
        }
        // The program was asked to end (a signal): the dialog is closed from
        // its title bar, once; what it answers is its own.
        if (!closeAsked && desktop::EndRequested()) {
            closeAsked = true;
            m_window.Close();
        }
        if (m_window.Ended())
            break;
        Place();
        DrawFrame();
        // Shown only after the first frame is drawn, so that no empty window appears.
        if (!shown) {
            SDL_ShowWindow(m_sdlWindow);
            SDL_RaiseWindow(m_sdlWindow);
            shown = true;
        }
        // What was typed first, so that a button pressed in the same frame
        // reads it.
        std::vector<std::pair<int, std::string>> typed;
        // Swapping empties the member before the dialog is called, so no action can be carried out
        // twice. The queues below work the same way.
        typed.swap(m_typed);
        for (const auto& [id, text] : typed) {
            if (m_window.Ended())
                break;
            m_window.TypeText(id, text);
        }
        std::vector<int> clicks;
        clicks.swap(m_clicks);
        for (int id : clicks) {
            if (m_window.Ended())
                break;
            m_window.Click(id);
        }
        // Follows the typed texts because choosing a combo box item queues both: the dialog gets
        // the item's text first, then its index.
        std::vector<std::pair<int, int>> selections;
        selections.swap(m_selections);
        for (const auto& [id, index] : selections) {
            if (m_window.Ended())
                break;
            m_window.SelectListItem(id, index);
        }
        // Keys come last, so Enter acts on the text typed before it. Escape is passed on as a
        // click on the cancel command.
        std::vector<SDL_Keycode> keys;
        keys.swap(m_keys);
        for (SDL_Keycode key : keys) {
            if (m_window.Ended())
                break;
            if (key == SDLK_ESCAPE)
                m_window.Click(kCommandCancel);
            else
                m_window.PressEnter();
        }
    }
}

// Runs before every frame but acts only when the dialog's placement differs from the last one
// applied. A window the user has dragged elsewhere is therefore not pulled back. A width or height
// of zero or less keeps the present size.
void CDialogView::Place() {
    // Centred until the program places the dialog; then at its place, in
    // its size when it gave one.
    PixelRect rect;
    if (!m_window.Placement(rect) || (m_placed && rect == m_placement))
        return;
    m_placed = true;
    m_placement = rect;
    SDL_SetWindowPosition(m_sdlWindow, rect.x, rect.y);
    if (rect.width > 0 && rect.height > 0)
        SDL_SetWindowSize(m_sdlWindow, rect.width, rect.height);
}

// Events go one of three ways: kept for later, turned into a call or a queued key, or passed to
// ImGui. A quit request belongs to no window and is always treated as foreign. When the store is
// full, further foreign events are dropped.
void CDialogView::Route(const SDL_Event& e) {
    const Uint32 mine = SDL_GetWindowID(m_sdlWindow);
    if (e.type == SDL_QUIT || desktop::EventWindowId(e) != mine) {
        if (e.type != SDL_MOUSEMOTION && m_otherEvents.size() < kMaxKeptEvents)
            m_otherEvents.push_back(e);
        return;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        m_window.Close();
        return;
    }
    // Only the first press is queued, so holding Enter down does not queue it again. Queued
    // presses are hidden from ImGui, while repeats and releases still reach it.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            m_keys.push_back(key);
            return;
        }
    }
    CContextScope scope(m_context);
    ImGui_ImplSDL2_ProcessEvent(&e);
}

// Draws every control from the dialog's current state. Widgets only report changes into the queues
// and never write to a control, so the control list stays the same from start to end of the frame.
void CDialogView::DrawFrame() {
    CContextScope scope(m_context);
    if (m_window.Caption() != m_shownCaption) {
        m_shownCaption = m_window.Caption();
        SDL_SetWindowTitle(m_sdlWindow, text::SjisToUtf8(m_shownCaption).c_str());
    }
    // Both backends must start their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    const std::vector<DialogControl>& controls = m_window.Controls();
    // The buffers are matched to controls by index, so a changed count makes them all stale. The
    // marker is a single NUL character rather than an empty string: an empty control text would
    // equal the latter, and the old buffer would stay on show.
    if (m_editBuffers.size() != controls.size()) {
        m_editBuffers.resize(controls.size());
        m_typedFrom.assign(controls.size(), std::string(1, '\0'));
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& c = controls[i];
        // On whole pixels: a frame drawn as a one-pixel line at a fractional
        // place (a check box at 6, 126 units lies at 10.5, 220.5) blurs into
        // the face and is lost.
        const ImVec2 pos(std::round(c.tmpl.x * kPixelsPerUnit), std::round(c.tmpl.y * kPixelsPerUnit));
        const ImVec2 size(std::round(c.tmpl.width * kPixelsPerUnit), std::round(c.tmpl.height * kPixelsPerUnit));
        // The index as ID keeps apart controls that share a label such as "##edit" or have the
        // same caption.
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetCursorPos(pos);
        ImGui::BeginDisabled(!c.enabled);
        switch (c.tmpl.kind) {
            case ControlKind::kLabel: {
                ImGui::TextUnformatted(Utf8Of(c.text).c_str());
                break;
            }
            case ControlKind::kEdit: {
                if (c.tmpl.editable) {
                    DrawTypedLine(i, c, size);
                    break;
                }
                std::string& buffer = m_editBuffers[i];
                // Refilled in every frame, so a text changed by the program shows at once.
                // Carriage returns go because ImGui breaks lines at the line feed alone.
                buffer = WithoutCarriageReturns(Utf8Of(c.text));
                if (c.tmpl.multiLine) {
                    ImGui::InputTextMultiline("##edit", &buffer, size, ImGuiInputTextFlags_ReadOnly);
                } else {
                    ImGui::SetNextItemWidth(size.x);
                    ImGui::InputText("##edit", &buffer, ImGuiInputTextFlags_ReadOnly);
                }
                break;
            }
            case ControlKind::kListBox: {
                if (c.tmpl.dropDown) {
                    DrawTypedLine(i, c, size);
                    break;
                }
                if (ImGui::BeginListBox("##list", size)) {
                    for (std::size_t j = 0; j < c.items.size(); ++j) {
                        ImGui::PushID(static_cast<int>(j));
                        // The highlight follows the dialog's own selection; a click only queues
                        // the request, so the mark moves once the dialog has accepted it.
                        if (ImGui::Selectable(Utf8Of(c.items[j]).c_str(),
                                              c.selected == static_cast<int>(j))) {
                            m_selections.emplace_back(c.tmpl.id, static_cast<int>(j));
                        }
                        ImGui::PopID();
                    }
                    ImGui::EndListBox();
                }
                break;
            }
            case ControlKind::kCheckBox: {
                // ImGui flips this copy, which is then thrown away. The box shows its new state
                // only when the dialog changes the control.
                bool checked = c.checked;
                if (ImGui::Checkbox(Utf8Of(c.text).c_str(), &checked))
                    m_clicks.push_back(c.tmpl.id);
                break;
            }
            case ControlKind::kPushButton: {
                // The default button gets a border of two pixels instead of one.
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, c.tmpl.defaultButton ? 2.0f : 1.0f);
                if (ImGui::Button(Utf8Of(c.text).c_str(), size))
                    m_clicks.push_back(c.tmpl.id);
                ImGui::PopStyleVar();
                // A button with id 0 never gets the mark, even when FocusId() is 0 as well.
                if (m_window.FocusId() == c.tmpl.id && c.tmpl.id != 0) {
                    // The focus mark of a push button, inside its frame.
                    const ImVec2 min = ImGui::GetItemRectMin();
                    const ImVec2 max = ImGui::GetItemRectMax();
                    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x + 4, min.y + 4),
                                                        ImVec2(max.x - 4, max.y - 4),
                                                        IM_COL32(80, 80, 80, 255));
                }
                break;
            }
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    ImGui::End();
    ImGui::Render();
    // The clear colour matches the window face set in ApplyStyle, as 0.94 of 255 is about 240.
    SDL_SetRenderDrawColor(m_renderer, 240, 240, 240, 255);
    SDL_RenderClear(m_renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(m_renderer);
}

// m_typedFrom holds the last text that the line and the dialog agreed on. Typing updates it at
// once, and Run then passes the text to the dialog. If the control holds that same text in the
// next frame, the buffer is left alone; if the dialog altered or refused it, the texts differ and
// the buffer is filled again.
void CDialogView::DrawTypedLine(std::size_t index, const DialogControl& c, const ImVec2& size) {
    std::string& buffer = m_editBuffers[index];
    if (m_typedFrom[index] != c.text) {
        // Set by the program (or first shown): the line shows it again.
        m_typedFrom[index] = c.text;
        buffer = Utf8Of(c.text);
    }
    // The first typed line takes the keyboard when the dialog opens, all of
    // its text selected, as the person finds it.
    if (!m_focusSet && c.enabled) {
        ImGui::SetKeyboardFocusHere();
        m_focusSet = true;
    }
    // The arrow button is a square as high as the line, so its width is taken off the line and the
    // two together fill the control's width.
    const float arrow = c.tmpl.dropDown ? ImGui::GetFrameHeight() : 0.0f;
    ImGui::SetNextItemWidth(size.x - arrow);
    if (ImGui::InputText("##typed", &buffer, ImGuiInputTextFlags_AutoSelectAll)) {
        std::string sjis;
        // A character code page 932 lacks cannot be typed: the line keeps
        // what it had before.
        if (text::TryUtf8ToSjis(buffer, sjis)) {
            m_typedFrom[index] = sjis;
            m_typed.emplace_back(c.tmpl.id, sjis);
        } else {
            // Restores the last accepted text: "abc" followed by an emoji goes back to "abc", and
            // nothing is queued.
            buffer = Utf8Of(m_typedFrom[index]);
        }
    }
    if (!c.tmpl.dropDown)
        return;
    ImGui::SameLine(0.0f, 0.0f);
    // The list is exactly as wide as the control and at most as high as the control's full height;
    // the line itself keeps ImGui's usual height.
    ImGui::SetNextWindowSizeConstraints(ImVec2(size.x, 0.0f), ImVec2(size.x, size.y));
    if (ImGui::BeginCombo("##drop", nullptr, ImGuiComboFlags_NoPreview | ImGuiComboFlags_PopupAlignLeft)) {
        for (std::size_t j = 0; j < c.items.size(); ++j) {
            ImGui::PushID(static_cast<int>(j));
            if (ImGui::Selectable(Utf8Of(c.items[j]).c_str(), c.selected == static_cast<int>(j))) {
                // A chosen item becomes the typed line, as in a combo box.
                buffer = Utf8Of(c.items[j]);
                // Recorded as agreed right away, so the next frame does not take the chosen text
                // for a change by the program.
                m_typedFrom[index] = c.items[j];
                m_typed.emplace_back(c.tmpl.id, c.items[j]);
                m_selections.emplace_back(c.tmpl.id, static_cast<int>(j));
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
}

// Converts each distinct text once and keeps it as long as the view lives. The reference stays
// valid when more texts are added, because an unordered_map does not move its elements when it
// grows.
const std::string& CDialogView::Utf8Of(const std::string& sjis) {
    auto it = m_utf8.find(sjis);
    if (it == m_utf8.end())
        it = m_utf8.emplace(sjis, text::SjisToUtf8(sjis)).first;
    return it->second;
}

}  // namespace platform::dialog
