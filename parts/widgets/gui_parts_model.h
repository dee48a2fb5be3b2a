#pragma once

#include <cstdint>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/change_count.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

// The input settings of a parts view and its per-state sounds and restart
// flags. Every change sets the changed flag, which the view clears after
// each frame.
class CGUIPartsModel : public CGUIWidgetModel {
public:
    static constexpr int kStateCount = 4;
    // Input on, click report, pass-through, draggable and exact hit as one
    // byte each, then the four sounds and the four restart flags.
    static constexpr int kImageSize = 5 + 16 + 16;

    bool IsChanged() const { return m_changed; }
    void SetChanged() {
        m_changed = true;
        NoteChange();
    }
    void ClearChanged() { m_changed = false; }

    bool IsInputOn() const { return m_inputOn; }
    void SetInputOn(bool on) { Store(m_inputOn, on); }
    bool IsClickReport() const { return m_clickReport; }
    void SetClickReport(bool on) { Store(m_clickReport, on); }
    bool IsPassThrough() const { return m_passThrough; }
    void SetPassThrough(bool on) { Store(m_passThrough, on); }
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool on) { Store(m_draggable, on); }
    bool IsExactHit() const { return m_exactHit; }
    void SetExactHit(bool on) { Store(m_exactHit, on); }
    // States outside 0..3 read 0 and store nothing.
    std::int32_t GetSound(int state) const { return IsState(state) ? m_sounds[state] : 0; }
    void SetSound(int state, std::int32_t number);
    std::int32_t GetRestart(int state) const { return IsState(state) ? m_restart[state] : 0; }
    void SetRestart(int state, std::int32_t value);

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in order; a short read answers false and keeps what
    // was read. Success sets the changed flag.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    static bool IsState(int state) { return state >= 0 && state < kStateCount; }
    template <typename T>
    void Store(T& field, T value) {
        if (field == value)
            return;
        field = value;
        m_changed = true;
        NoteChange();
        Notify();
    }

    bool m_changed = true;
    bool m_inputOn = false;
    bool m_clickReport = true;
    bool m_passThrough = false;
    bool m_draggable = false;
    bool m_exactHit = false;
    std::int32_t m_sounds[kStateCount] = {0, 0, 0, 0};
    std::int32_t m_restart[kStateCount] = {1, 1, 1, 1};
};

}  // namespace partsengine
