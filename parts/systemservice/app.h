#pragma once

class IMainWindow2;

// The system-service component as the parts engine reaches it. It stands
// below the parts so that the part models and controllers can ask it; the
// system script libraries build on it.
namespace systemservice {

class CApp {
public:
    CApp() = default;
    virtual ~CApp() = default;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // Binds to the main system's interfaces, the main window among them;
    // false (and unbound) when any is missing. Binding again takes them anew,
    // since a reset rebuilds the main system.
    bool Bind();
    void Unbind() { m_mainWindow = nullptr; }
    bool IsBound() const { return m_mainWindow != nullptr; }

    // The game screen's size in pixels; 0 while unbound.
    int GetScreenWidth() const;
    int GetScreenHeight() const;

private:
    IMainWindow2* m_mainWindow = nullptr;
};

// The process's one system service.
CApp& GetApp();

}  // namespace systemservice
