/*
 * Answers interface requests from tables a test fills, from components of the process and from
 * small built-in objects. QueryInterface tries these sources in a fixed order and the first match
 * wins, so a test can refuse or replace a built-in answer. Most built-in objects point back to
 * their owner and read or change its public fields at each call, so a test can alter an answer
 * after the object has been handed out.
 */
#include "testing/test_main_system.h"

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/drawpluginmanager/app.h"
#include "graphics/graph.h"
#include "script_vm/vm_interface.h"

namespace testsupport {

// The helpers only store the pointer, so passing `this` before construction is complete does no
// harm.
CTestMainSystem::CTestMainSystem()
    : m_winMsg(this),
      m_shutdown(this),
      m_reset(this),
      m_path(this),
      m_ini(this),
      m_timer(this),
      m_openWeb(this),
      m_version(this),
      m_debugModeService(this) {}

bool CTestMainSystem::CWinMsg::PumpMessages() {
    // Counted before the test's function runs, so that function already sees its own call in
    // m_pumpCalls.
    ++m_owner->m_pumpCalls;
    return m_owner->m_pump ? m_owner->m_pump() : true;
}

bool CTestMainSystem::IsMissing(const GUID& id) const {
    for (const GUID& missing : m_missing) {
        if (common::GUIDEquals(missing, id))
            return true;
    }
    return false;
}

void* CTestMainSystem::QueryInterface(const GUID& id) {
    using namespace mainsystem;
    // Comes first, so an id listed as missing is refused even if a table below holds a service for
    // it.
    if (IsMissing(id))
        return nullptr;
    // The stored void pointer is returned as it is: it must already point to the interface the id
    // stands for, and no reference is added.
    if (const auto it = m_services.find(id); it != m_services.end())
        return it->second;
    if (const auto it = m_countedServices.find(id); it != m_countedServices.end()) {
        // The reference goes through `counted`, since `answer` has lost its type; the caller has
        // to release it.
        it->second.counted->AddRef();
        return it->second.answer;
    }
    if (void* component = ComponentOf(id))
        return component;
    // The volume id skips the recorder, so m_volume alone decides that answer and null means there
    // is no such service.
    if (!common::GUIDEquals(id, kIID_IVolumeValancer)) {
        if (void* recorded = m_recorded.Find(id))
            return recorded;
    }
    // Each cast selects the base before the pointer becomes void*, because the receiver casts back
    // to that interface and no adjustment can happen then.
    if (common::GUIDEquals(id, kIID_IDebugMode))
        return static_cast<IDebugMode*>(&m_debugModeService);
    if (common::GUIDEquals(id, kIID_ISetCallback))
        return static_cast<ISetCallback*>(&m_callbacks);
    if (common::GUIDEquals(id, kIID_IMainSystem))
        return static_cast<IMainSystem*>(this);
    // IWinMsg2 extends IWinMsg, so one object serves both ids; the reset ids below work the same
    // way.
    if (common::GUIDEquals(id, kIID_IWinMsg) || common::GUIDEquals(id, kIID_IWinMsg2)) {
        return static_cast<IWinMsg*>(&m_winMsg);
    }
    if (common::GUIDEquals(id, kIID_IWindow))
        return static_cast<IWindow*>(&m_window);
    if (common::GUIDEquals(id, kIID_IShutdown))
        return static_cast<IShutdown*>(&m_shutdown);
    if (common::GUIDEquals(id, kIID_IReset) || common::GUIDEquals(id, kIID_IReset2)) {
        return static_cast<IReset*>(&m_reset);
    }
    if (common::GUIDEquals(id, kIID_IIDEWnd))
        return static_cast<IIDEWnd*>(&m_ideWnd);
    if (common::GUIDEquals(id, kIID_IKolmxPath))
        return static_cast<IKolmxPath*>(&m_path);
    if (common::GUIDEquals(id, kIID_IKolm0Ini))
        return static_cast<IKolm0Ini*>(&m_ini);
    if (common::GUIDEquals(id, kIID_IKolm0Ini2))
        return static_cast<IKolm0Ini2*>(&m_ini);
    if (common::GUIDEquals(id, kIID_ITimer))
        return static_cast<ITimer*>(&m_timer);
    if (common::GUIDEquals(id, kIID_IOpenWeb))
        return static_cast<IOpenWeb*>(&m_openWeb);
    if (common::GUIDEquals(id, kIID_IGameVersion))
        return static_cast<IGameVersion*>(&m_version);
    if (common::GUIDEquals(id, kIID_IVolumeValancer))
        return m_volume;
    if (common::GUIDEquals(id, mainex::kIID_MainEXFile))
        return mainex::QueryInterface(id);
    return nullptr;
}

void* CTestMainSystem::ComponentOf(const GUID& id) {
    if (common::GUIDEquals(id, qpkfactory::kIID_IQPKFactory))
        return static_cast<IQPKFactory*>(qpkfactory::GetFactory());
    if (common::GUIDEquals(id, decodecg::kIID_IDecodeCG2)) {
        // The component getter adds a reference; the main system lends it.
        IDecodeCG2* decoder = decodecg::GetDecodeCG();
        // After this the caller holds no reference of its own and must not release the decoder.
        if (decoder != nullptr)
            decoder->Release();
        return decoder;
    }
    if (common::GUIDEquals(id, graph::kIID_IGraph))
        return graph::GetGraph();
    if (common::GUIDEquals(id, drawpluginmanager::kIID_IDrawPluginManager))
        return static_cast<IDrawPluginManager*>(drawpluginmanager::GetApp());
    return nullptr;
}

bool CTestMainSystem::InitGameSystems() {
    // Counts the attempt even when the forced result makes it fail.
    ++m_initCalls;
    if (!m_initResult)
        return false;
    // An unset function counts as success; a set one decides the result.
    return !m_initGameSystems || m_initGameSystems(this);
}

}  // namespace testsupport
