#pragma once

// The real button, check box and radio-button box over a part list, caption
// widths of 8 pixels a byte, and readers of what the widgets drew and told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_message.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/tests/gui_fixture.h"

namespace widgettest {

using namespace partsengine;

inline std::string Join(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// One construction step as text.
inline std::string Describe(const CConstructionSpriteData& s) {
    switch (s.m_type) {
        case 0:
        case 1:
            return "create" + std::to_string(s.m_type) + " " + Join({s.m_width, s.m_height});
        case 2:
            return "cg " + s.m_cgName;
        case 5:
            return "alpha " + Join({s.m_x, s.m_y, s.m_width, s.m_height, s.m_a});
        case 7:
        case 8:
            return (s.m_type == 7 ? "blend " : "copy ") + Join({s.m_x, s.m_y}) + " '" + s.m_text + "'";
        case 9:
            return "grad " + Join({s.m_x, s.m_y, s.m_width, s.m_height, s.m_r, s.m_g, s.m_b, s.m_endR, s.m_endG,
                                   s.m_endB});
        case 10:
            return "rect " + Join({s.m_x, s.m_y, s.m_width, s.m_height, s.m_r, s.m_g, s.m_b});
        case 18:
            return "line " + Join({s.m_x, s.m_y, s.m_x2, s.m_y2, s.m_r, s.m_g, s.m_b, s.m_a});
        default:
            return "type " + std::to_string(s.m_type);
    }
}

class CWidgetFixture : public partstest::CGUIFixture {
public:
    CWidgetFixture() {
        UseRealWidgets();
        CGUIButtonView::SetTextWidthFunction([](const std::string& c) { return 8 * static_cast<int>(c.size()); });
    }
    ~CWidgetFixture() { CGUIButtonView::SetTextWidthFunction(nullptr); }

    // The steps of the construction sprite in a slot of an inner part.
    static std::vector<std::string> Steps(CGUIComponent* sub, int state) {
        std::vector<std::string> out;
        CLLParts* slots = sub && sub->GetView() ? sub->GetView()->GetLLParts() : nullptr;
        CSprite* sprite = slots ? slots->GetSprite(state) : nullptr;
        auto* construction = dynamic_cast<CConstructionSprite*>(sprite);
        if (!construction)
            return out;
        for (int i = 0; i < construction->GetStepCount(); ++i)
            out.push_back(Describe(construction->GetStep(i)));
        return out;
    }
    // "part kind values" of each queued message, then the queue is emptied;
    // unless asked for, the per-frame ones (mouse move and over, key pressing
    // and repeat) and the first update are left out.
    std::vector<std::string> Messages(bool perFrame = false) {
        std::vector<std::string> out;
        for (const auto& message : m_messages.GetMessages()) {
            if (!perFrame && (message->m_kind == 2 || message->m_kind == 6 || message->m_kind == 15 ||
                              message->m_kind == 16 || message->m_kind == 23))
                continue;
            std::string line = std::to_string(message->m_part) + " " + std::to_string(message->m_kind);
            for (const auto& v : message->m_variables)
                line += " " + std::to_string(v.m_type == CGUIMessageVariable::kBool ? (v.m_bool ? 1 : 0) : v.m_int);
            out.push_back(line);
        }
        m_messages.GetMessages().clear();
        return out;
    }
};

}  // namespace widgettest
