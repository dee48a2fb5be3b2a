/*
 * Lets the user edit a colour in floating point while the request keeps it packed in an integer.
 * RunColourDialog unpacks the starting colour into a local array, which the palette buttons and
 * the picker both write to from the callback run for each frame. The request is changed only after
 * the window has ended, and only if OK was pressed.
 */
#include "platform/desktop/colour_dialog_view.h"

#include <imgui.h>

#include <string>

#include "platform/desktop/chooser_window.h"

namespace platform::dialog {
namespace {

// The lowest byte is red, then green, then blue: 0x0080FF gives red 255, green 128 and blue 0.
// Alpha is fixed at 1, so bits 24 to 31 are ignored.
ImVec4 ToImGui(std::uint32_t colour) {
    return ImVec4(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                  static_cast<float>(colour >> 16 & 0xFF) / 255.0f, 1.0f);
}

std::uint32_t FromFloats(const float rgb[3]) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f) & 0xFF; };
    return byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16;
}

}  // namespace

bool RunColourDialog(ColourChooserRequest& request, bool& chosen) {
    const ImVec4 start = ToImGui(request.colour);
    float rgb[3] = {start.x, start.y, start.z};
    chosen = false;
    bool closed = false;
    const bool shown = RunChooserWindow(
        "色の設定", 420, 400, request.owner, "##colour",
        [&] {
            ImGui::TextUnformatted("作成した色");
            for (std::size_t i = 0; i < request.customColours.size(); ++i) {
                // Starts a new row after every eighth button.
                if (i % 8 != 0)
                    ImGui::SameLine();
                const std::string id = "##custom" + std::to_string(i);
                if (ImGui::ColorButton(id.c_str(), ToImGui(request.customColours[i]),
                                       ImGuiColorEditFlags_NoTooltip, ImVec2(24, 24))) {
                    const ImVec4 taken = ToImGui(request.customColours[i]);
                    rgb[0] = taken.x;
                    rgb[1] = taken.y;
                    rgb[2] = taken.z;
                }
            }
            ImGui::ColorPicker3("##picker", rgb,
                                ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB);
            if (ImGui::Button("OK", ImVec2(80, 0))) {
                chosen = true;
                return true;
            }
            ImGui::SameLine();
            return ImGui::Button("キャンセル", ImVec2(80, 0));
        },
        closed);
    if (!shown)
        return false;
    // Cancel and the close box leave the request's colour as it was.
    if (chosen)
        request.colour = FromFloats(rgb);
    return true;
}

}  // namespace platform::dialog
