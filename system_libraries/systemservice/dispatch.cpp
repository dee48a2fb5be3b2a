#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/app.h"
#include "foundation/dx_option_interface.h"
#include "foundation/file_functions.h"
#include "foundation/string_wrapper.h"
#include "graphics/graph_engine_interface.h"
#include "main_system/main_system_interfaces.h"
#include "main_system/volume_valancer_interface.h"
#include "main_system/window_setting_interface.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/systemservice/app.h"

namespace systemservice {

namespace {

constexpr int kLastOperation = 45;
// The one fixed text of op 45.
constexpr const char* kFixedText = "VeltoRun";

class CArguments {
public:
    CArguments(kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result)
        : m_arguments(arguments), m_result(result) {}

    int Int(int index) const { return static_cast<int>(static_cast<std::uint32_t>(m_arguments[index])); }
    std::string Text(int index) const {
        IString* text = reinterpret_cast<IString*>(m_arguments[index]);
        const char* bytes = text ? text->Get() : nullptr;
        return bytes ? bytes : "";
    }
    IVMArray* Array(int index) const { return reinterpret_cast<IVMArray*>(m_arguments[index]); }
    void SetRefInt(int index, int value) const {
        if (int* cell = reinterpret_cast<int*>(m_arguments[index]))
            *cell = value;
    }
    void SetRefText(int index, const char* text) const {
        if (IString* cell = reinterpret_cast<IString*>(m_arguments[index]))
            cell->Set(text);
    }
    void Result(int value) const {
        *m_result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
    }

private:
    kolm3vm::HLLCell* m_arguments;
    kolm3vm::HLLCell* m_result;
};

// The local date and time, read afresh.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::unique_ptr<IGraphEngine, void (*)(IGraphEngine*)> GraphEngine() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* engine = mainSystem
                       ? static_cast<IGraphEngine*>(mainSystem->QueryInterface(mainsystem::kIID_IGraphEngine))
                       : nullptr;
    return {engine, [](IGraphEngine* held) {
                if (held)
                    held->Release();
            }};
}

}  // namespace

bool CApp::Dispatch(int op, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (op < 0 || op > kLastOperation)
        return false;
    const CArguments a(arguments, result);
    const bool bound = Bind();
    switch (op) {
        case 0:
            a.Result(bound ? m_volume->GetNumof() : 0);
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            const int index = a.Int(0);
            if (!bound || !IsVolumeIndex(index)) {
                a.Result(0);
                break;
            }
            bool done = true;
            if (op == 1) {
                const char* name = m_volume->GetName(index);
                done = name != nullptr;
                if (done)
                    a.SetRefText(1, name);
            } else if (op == 2) {
                a.SetRefInt(1, m_volume->GetVolume(index));
            } else if (op == 3) {
                a.SetRefInt(1, m_volume->GetDefaultVolume(index));
            } else if (op == 4) {
                a.SetRefInt(1, m_volume->GetMute(index) ? 1 : 0);
            } else if (op == 5) {
                m_volume->SetName(index, a.Text(1).c_str());
            } else if (op == 6) {
                m_volume->SetVolume(index, a.Int(1));
            } else {
                m_volume->SetMute(index, a.Int(1) != 0);
            }
            a.Result(done ? 1 : 0);
            break;
        }
        case 8:
            a.Result(bound ? m_gameVersion->GetVersion() : 0);
            break;
        case 9: {
            const char* name = bound ? m_ini->GetGameName() : nullptr;
            a.SetRefText(0, name ? name : "");
            break;
        }
        case 10:
            a.Result(bound && m_fullScreen->IsFullScreen() ? 1 : 0);
            break;
        case 11:
            a.Result(bound && m_fullScreen->LeaveFullScreen() ? 1 : 0);
            break;
        case 12:
            a.Result(bound && m_fullScreen->EnterFullScreen() ? 1 : 0);
            break;
        case 13:
            if (bound)
                m_mainWindow->ResetWindowPosition();
            a.Result(bound ? 1 : 0);
            break;
        case 14:
            a.Result(bound && m_mainWindow->UpdateScreen() ? 1 : 0);
            break;
        case 15:
            a.Result(bound ? m_mainWindow->GetInitialWidth() : 0);
            break;
        case 16:
            a.Result(bound ? m_mainWindow->GetInitialHeight() : 0);
            break;
        case 17:
            a.Result(bound ? m_mainWindow->GetWidth() : 0);
            break;
        case 18:
            a.Result(bound ? m_mainWindow->GetHeight() : 0);
            break;
        case 19:
            a.Result(CaptureScreen(a.Array(0), 1) ? 1 : 0);
            break;
        case 20:
            a.Result(CaptureScreen(a.Array(0), a.Int(1)) ? 1 : 0);
            break;
        case 21:
            if (bound)
                m_mainWindow->SetFreeResize(a.Int(0) != 0);
            break;
        case 22:
            a.Result(bound && m_mainWindow->IsFreeResize() ? 1 : 0);
            break;
        case 23:
            a.Result(bound ? 1 : 0);
            break;
        case 24:
            a.Result(1);
            break;
        case 25:
        case 27:
            a.Result(bound && m_dxOption->SetOption(op == 25 ? 0 : 1, a.Int(0)) ? 1 : 0);
            break;
        case 26:
        case 28: {
            int value = 0;
            if (!bound || !m_dxOption->GetOption(op == 26 ? 0 : 1, value))
                value = 0;
            a.Result(value);
            break;
        }
        case 29: {
            const int kind = a.Int(0);
            if (!bound)
                a.Result(1);
            else
                a.Result(kind >= 0 && kind <= 6 && m_windowSetting->Set(kind, a.Int(1)) ? 1 : 0);
            break;
        }
        case 30: {
            if (!bound) {
                a.Result(1);
                break;
            }
            int value = 0;
            const bool got = m_windowSetting->Get(a.Int(0), &value);
            if (got)
                a.SetRefInt(1, value);
            a.Result(got ? 1 : 0);
            break;
        }
        case 31: {
            const int kind = a.Int(0);
            if (!bound)
                a.Result(1);
            else
                a.Result(kind >= 0 && kind <= 2 && m_cursorConfig->Set(kind, a.Int(1) != 0 ? 1 : 0) ? 1 : 0);
            break;
        }
        case 32: {
            const int kind = a.Int(0);
            if (!bound) {
                a.Result(1);
                break;
            }
            int value = 0;
            const bool got = kind >= 0 && kind <= 2 && m_cursorConfig->Get(kind, &value);
            if (got)
                a.SetRefInt(1, value != 0 ? 1 : 0);
            a.Result(got ? 1 : 0);
            break;
        }
        case 33: {
            std::string folder = bound && m_path->GetGamePath() ? m_path->GetGamePath() : "";
            if (!folder.empty() && folder.back() != '\\')
                folder += '\\';
            a.SetRefText(0, folder.c_str());
            break;
        }
        case 34: {
            const std::tm now = LocalNow();
            a.SetRefInt(0, now.tm_year + 1900);
            a.SetRefInt(1, now.tm_mon + 1);
            a.SetRefInt(2, now.tm_mday);
            a.SetRefInt(3, now.tm_wday);
            break;
        }
        case 35: {
            const std::tm now = LocalNow();
            a.SetRefInt(0, now.tm_hour);
            a.SetRefInt(1, now.tm_min);
            // A leap second reads as the minute's last.
            a.SetRefInt(2, now.tm_sec > 59 ? 59 : now.tm_sec);
            break;
        }
        case 36:
            a.Result(!bound || m_reset->IsReset() ? 1 : 0);
            break;
        case 37: {
            const std::string path = GetManualPath();
            if (!path.empty() && filesystem::FileExists(path))
                m_openWeb->OpenFile(path.c_str());
            break;
        }
        case 38: {
            const std::string path = GetManualPath();
            a.Result(!path.empty() && filesystem::FileExists(path) ? 1 : 0);
            break;
        }
        case 39:
            a.Result(bound && !m_events.empty() ? 1 : 0);
            break;
        case 40:
            if (!bound || m_events.empty()) {
                a.Result(0);
                break;
            }
            a.SetRefInt(0, m_events.front());
            m_events.pop_front();
            a.Result(1);
            break;
        case 41:
            if (bound)
                m_screensaver->SetDisable(true);
            break;
        case 42: {
            auto engine = GraphEngine();
            a.Result(engine ? engine->GetVideoMemoryUse() : 0);
            break;
        }
        case 43:
            if (auto engine = GraphEngine())
                engine->SetMipmapColouring(a.Int(0) != 0);
            break;
        case 44: {
            auto engine = GraphEngine();
            a.Result(engine && engine->GetMipmapColouring() ? 1 : 0);
            break;
        }
        case 45:
            a.SetRefText(0, kFixedText);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace systemservice
