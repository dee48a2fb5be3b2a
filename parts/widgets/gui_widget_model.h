#pragma once

#include "parts/widgets/update_event.h"

namespace partsengine {

// What every widget model shares: the one observer (its view) told about
// each change. A model is detached (null observer) only while it loads.
class CGUIWidgetModel {
public:
    CGUIWidgetModel() = default;
    virtual ~CGUIWidgetModel() = default;
    CGUIWidgetModel(const CGUIWidgetModel&) = delete;
    CGUIWidgetModel& operator=(const CGUIWidgetModel&) = delete;

    IUpdateEvent* GetUpdateObserver() const { return m_observer; }
    // A different observer is told at once, so a view that attaches builds
    // itself from the model.
    void SetUpdateObserver(IUpdateEvent* observer) {
        if (observer == m_observer)
            return;
        m_observer = observer;
        Notify();
    }

protected:
    // Setters call this after storing a value that differs.
    void Notify() {
        if (m_observer)
            m_observer->OnUpdate();
    }
    // A setter's usual body: a value that differs is stored and told.
    template <typename T>
    void Store(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Notify();
    }

private:
    IUpdateEvent* m_observer = nullptr;
};

}  // namespace partsengine
