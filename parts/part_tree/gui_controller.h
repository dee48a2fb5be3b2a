#pragma once

#include <cstdint>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/event_observer_base.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/make_gui_component.h"
#include "parts/drawing/sprite_engine_wrapper.h"

namespace partsengine {

class CAlphaClipperManager;
class CFlatEngine;
class CPixelLibrary;
class CGUIComponent;
class CGUIControllerStack;
class CGUIView;
class CPartsController;
class CSoundManager;
class CSurfaceSource;

// One layer of parts: its part list, a full-screen background part that
// stands for "no part", and the input sources of its parts views. Once a
// frame the current controller's input pass reads the host input
// (host_input.h) and decides which source is under the mouse, pressed,
// dragged, dragged over and focused. It observes every
// source to play the parts' cursor and click sounds, note the clicked part
// and keep a single focus.
class CGUIController : public CEventObserverBase, public IMakeGUIComponent {
public:
    static constexpr std::int32_t kHoverDelay = 300;

    CGUIController(std::int32_t number, IEventObserver* observer, CGUIControllerStack* stack,
                   CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph,
                   CSoundManager* soundManager, CFlatEngine* flatEngine, CAlphaClipperManager* clippers);
    ~CGUIController() override;
    CGUIController(const CGUIController&) = delete;
    CGUIController& operator=(const CGUIController&) = delete;

    void Init();
    void Clear();

    std::int32_t GetNumber() const { return m_number; }
    CGUIComponentList& GetList() { return m_list; }
    CGUIComponent* GetBackground() const { return m_background; }
    CPartsController* GetBackgroundSource() const { return m_backgroundSource; }
    const std::vector<CPartsController*>& GetInputSources() const { return m_sources; }
    bool IsLatched() const { return m_latched; }

    // Services the parts views of the layer draw with.
    CSpriteEngineWrapper* GetSpriteEngine() const { return m_engine; }
    CSurfaceSource* GetSurfaceFactory() const { return m_factory; }
    CPixelLibrary* GetGraph() const { return m_graph; }
    CSoundManager* GetSoundManager() const { return m_soundManager; }
    CFlatEngine* GetFlatEngine() const { return m_flatEngine; }

    // Called by a parts view's constructor and destructor.
    CPartsController* AddPartsController(CGUIView* view);
    void RemovePartsController(CPartsController* source);

    void Latch();
    void Unlatch();
    void ProcessInput(bool conditionSwitch, std::int32_t elapsed);
    std::int32_t GetClickedPart() const { return m_clickedPart; }
    int GetLastX() const { return m_lastX; }
    int GetLastY() const { return m_lastY; }
    CPartsController* GetPressedSource() const { return m_pressed; }
    // The first source with the focus flag, else the background source.
    CPartsController* GetFocusedSource() const { return FindFocused(); }

    // IMakeGUIComponent.
    CGUIComponent* MakeComponent() override;
    void ReleaseComponent(CGUIComponent* part) override;

    // IEventObserver.
    void OnMouseEnter(IEventSender* sender, int x, int y) override;
    void OnClick(IEventSender* sender, int x, int y, int button) override;
    void OnFocusIn(IEventSender* sender) override;

    // Latched and position-valid bytes, the last position, the list image.
    bool Save(fileimage::CFileImageMaker& writer);
    bool SaveShown(fileimage::CFileImageMaker& writer);
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    // The buttons as the host input reads them (down only while the game
    // window is active and the cursor on the game screen).
    void ReadButtons(bool& left, bool& right, bool& middle) const;
    CPartsController* FindFocused() const;
    // The view of a source and the part it serves (null when missing).
    static CGUIView* ViewOf(CPartsController* source);
    static CGUIComponent* PartOf(CPartsController* source);
    // Shown for the switch, alpha above 0 and the point on state 1.
    static bool IsUnder(CPartsController* source, bool conditionSwitch, int x, int y);
    void ResetPointerState();
    bool SaveImpl(fileimage::CFileImageMaker& writer, bool shownOnly);
    void CancelDrag();
    void PressOrRelease(const std::vector<CPartsController*>& sources, bool anyPress, bool leftPressed,
                        bool leftDown, int x, int y, CPartsController* oldFocus, CPartsController*& newFocus);
    void DragPressed(const std::vector<CPartsController*>& sources, bool conditionSwitch, int x, int y);
    void Hover(const std::vector<CPartsController*>& sources, bool conditionSwitch, int x, int y);

    std::int32_t m_number;
    CGUIComponentList m_list;
    CGUIComponent* m_background = nullptr;
    CPartsController* m_backgroundSource = nullptr;
    std::int32_t m_clickedPart = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_middleDown = false;
    bool m_positionValid = false;
    CPartsController* m_pressed = nullptr;
    float m_dragOriginX = 0;
    float m_dragOriginY = 0;
    bool m_cancelled = false;
    CPartsController* m_dropTarget = nullptr;
    bool m_latched = false;
    std::int32_t m_hoverDelay = kHoverDelay;
    std::int32_t m_hoverTime = 0;
    std::vector<CPartsController*> m_sources;
    CGUIControllerStack* m_stack;
    CSpriteEngineWrapper* m_engine;
    CSurfaceSource* m_factory;
    CPixelLibrary* m_graph;
    CSoundManager* m_soundManager;
    CFlatEngine* m_flatEngine;
};

}  // namespace partsengine
