/*
 * Creates the graphics engine on demand; later calls return the existing one and ignore their size
 * and instance.
 */
#include "main_system/presentation/dx_system.h"

namespace kolm0 {

IPresentationEngine* CDXSystem::GetGraphEngine(platform::InstanceHandle instance, int width, int height) {
    if (!m_engine && m_maker) {
        // Zero keeps the instance SetWindow stored.
        if (instance != 0)
            m_instance = instance;
        m_engine = m_maker(m_instance, m_window, m_option, width, height);
    }
    return m_engine.get();
}

}  // namespace kolm0
