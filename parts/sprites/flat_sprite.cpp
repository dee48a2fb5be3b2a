/*
 * Plays a named animation as one part picture by forwarding sprite calls to a view it creates and
 * owns. Setters store position, colour and clip values in that view; Update adds elapsed time, and
 * ClearDirty makes the view bring its picture up to date. The image and sound substitutes and the
 * speed live in a proxy object that the view reaches by pointer, so the proxy has to outlive the
 * view. Changing a substitute takes two steps: edit the proxy, then apply the name down the layer
 * tree. Save and Load share one fixed field order.
 */
#include "parts/sprites/flat_sprite.h"

#include <cstring>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_graphic_view.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_view.h"

namespace partsengine {

namespace {

// The part box's left (top) offset from its point for an origin position:
// a half or a whole size for the middle or the far column (row).
int HorizontalPivot(int originMode, int width) {
    // Origin positions 1 to 9 run row by row over a 3 by 3 grid, so the column repeats every
    // three: 2, 5 and 8 are the middle one. Halves are cut to whole pixels (width 101 gives 50),
    // and any value outside the grid counts as the left column.
    switch (originMode) {
        case 2:
        case 5:
        case 8:
            return width / 2;
        case 3:
        case 6:
        case 9:
            return width;
        default:
            return 0;
    }
}

int VerticalPivot(int originMode, int height) {
    switch (originMode) {
        case 4:
        case 5:
        case 6:
            return height / 2;
        case 7:
        case 8:
        case 9:
            return height;
        default:
            return 0;
    }
}

}  // namespace

CFlatSprite::CFlatSprite(CSoundManager* soundManager, CSpriteEngineWrapper* engine, CSurfaceSource* factory,
                         CPixelLibrary* graph, CFlatEngine* flatEngine)
    : m_proxy(soundManager), m_flatEngine(flatEngine) {
    CFlatViewServices services;
    // These four pointers go only to the view; the sprite itself keeps just the Flat engine, for
    // loading by name.
    services.m_engine = engine;
    services.m_factory = factory;
    services.m_graph = graph;
    services.m_soundManager = soundManager;
    services.m_proxy = &m_proxy;
    m_view = new CFlatView(services);
}

CFlatSprite::~CFlatSprite() {
    // The views hold sounds and surfaces of the substitutes: they go first.
    m_view->Release();
    m_proxy.ClearImages();
    m_proxy.ClearSounds();
}

int CFlatSprite::Release() {
    // The count starts at 1 for the creator. The result is held in a local because the member is
    // gone after the delete.
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CFlatSprite::SetFlatName(const std::string& name) {
    // This test comes before the one for the empty name, so without an engine even clearing fails,
    // and so does a Load.
    if (!m_flatEngine)
        return false;
    if (name == m_name)
        return true;
    if (name.empty()) {
        m_view->Clear();
        m_name.clear();
        m_dirty = true;
        return true;
    }
    // Loading comes before any change to the view, so a failure leaves the old animation playing
    // under its old name.
    CFlatData* data = m_flatEngine->Load(name);
    if (!data)
        return false;
    m_view->SetFlatData(data);
    // Gives up the reference obtained from the engine; from here on the data is reached through
    // the view's GetData.
    data->Release();
    m_name = name;
    m_dirty = true;
    return true;
}

void CFlatSprite::SetClipRect(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return;
    // The rectangle is kept twice: m_clip answers GetClipRect and Save, the view's copy serves the
    // drawing. Change both together. Zero sizes are accepted.
    m_clip = CPixelRect(x, y, width, height);
    m_view->m_clipX = x;
    m_view->m_clipY = y;
    m_view->m_clipWidth = width;
    m_view->m_clipHeight = height;
    m_dirty = true;
}

std::int64_t CFlatSprite::GetElapsed() const {
    return m_view->m_elapsed;
}

void CFlatSprite::ApplyImageProxy(const std::string& name) {
    if (CFlatLayerView* root = m_view->GetRootLayerView())
        root->ApplyImageProxy(name);
}

void CFlatSprite::ApplySoundProxy(const std::string& name) {
    if (CFlatLayerView* root = m_view->GetRootLayerView())
        root->ApplySoundProxy(name);
}

void CFlatSprite::RemoveImageProxy(const std::string& name) {
    // The entry has to leave the proxy before the name is applied, or the layers would still find
    // the substitute.
    m_proxy.RemoveImage(name);
    ApplyImageProxy(name);
}

void CFlatSprite::ResetImageProxies() {
    m_proxy.ClearImages();
    if (CFlatData* data = m_view->GetData()) {
        std::vector<std::string> names;
        // The names come from the animation's own data, as the emptied proxy can no longer tell
        // which images had been replaced.
        data->GetImageNameList(names);
        for (const std::string& name : names)
            ApplyImageProxy(name);
    }
}

void CFlatSprite::ResetSoundProxies() {
    m_proxy.ClearSounds();
    if (CFlatData* data = m_view->GetData()) {
        std::vector<std::string> names;
        data->GetSoundNameList(names);
        for (const std::string& name : names)
            ApplySoundProxy(name);
    }
}

std::string CFlatSprite::GetInfoText() const {
    CFlatData* data = m_view->GetData();
    return data ? data->GetInfoText() : std::string();
}

int CFlatSprite::GetSpriteCount() const {
    const CFlatData* data = m_view->GetData();
    return data ? data->GetSpriteLayerCount() : 0;
}

void CFlatSprite::ClearDirty() {
    m_view->Update();
    m_dirty = false;
}

// The pivot uses the unscaled part size. A 200 by 100 part at (300, 200) with origin 5 gets the
// pivot (100, 50), matching a left of 200 and a top of 150. The camera is not used.
void CFlatSprite::UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY,
                                  float rotationX, float rotationY, float rotationZ, const CPartCamera&) {
    m_view->m_x = x;
    m_view->m_y = y;
    m_view->m_scaleX = scaleX;
    m_view->m_scaleY = scaleY;
    m_view->m_rotationX = rotationX;
    m_view->m_rotationY = rotationY;
    m_view->m_rotationZ = rotationZ;
    // The root key's origin is a pivot taken off the point, so the drawn box
    // is the box GetLeft and GetTop give.
    m_view->m_originX = HorizontalPivot(originMode, GetWidth());
    m_view->m_originY = VerticalPivot(originMode, GetHeight());
}

void CFlatSprite::SetZ(int z) {
    // AssignDepth works on a local counter, so the caller's z stays as it was.
    int counter = z;
    m_view->AssignDepth(counter);
}

void CFlatSprite::SetShow(bool shown) {
    m_view->m_shown = shown;
}

void CFlatSprite::SetAlpha(int alpha) {
    m_view->m_alpha = alpha;
}

void CFlatSprite::SetDrawFilter(int filter) {
    m_view->m_drawFilter = filter;
}

void CFlatSprite::SetAlphaClipper(int spriteNumber) {
    m_view->m_alphaClipper = spriteNumber;
}

void CFlatSprite::SetAddColor(int r, int g, int b) {
    m_view->m_addRed = r;
    m_view->m_addGreen = g;
    m_view->m_addBlue = b;
}

void CFlatSprite::SetMultiplyColor(int r, int g, int b) {
    m_view->m_multiplyRed = r;
    m_view->m_multiplyGreen = g;
    m_view->m_multiplyBlue = b;
}

bool CFlatSprite::HasContent() const {
    const CFlatLayerView* root = m_view->GetRootLayerView();
    return root && root->HasContent();
}

void CFlatSprite::GetSpriteNumbers(std::vector<int>& numbers) const {
    if (const CFlatLayerView* root = m_view->GetRootLayerView())
        root->CollectSpriteNumbers(numbers);
}

bool CFlatSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                          float rotationX, float rotationY, float rotationZ, const CPartCamera& projection,
                          bool pixelTest) {
    // The tested placement is written into the view and stays there after the test, until the next
    // UpdateTransform.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotationX, rotationY, rotationZ, projection);
    return m_view->HitTest(px, py, pixelTest);
}

int CFlatSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                         const CPartCamera&) const {
    // The cast drops the fraction toward zero before the pivot is taken off: x 10.7 with width 5
    // and origin 2 gives 10 - 2 = 8. Scale and rotation play no part.
    return static_cast<int>(x) - HorizontalPivot(originMode, GetWidth());
}

int CFlatSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                        const CPartCamera&) const {
    return static_cast<int>(y) - VerticalPivot(originMode, GetHeight());
}

int CFlatSprite::GetWidth() const {
    const CFlatData* data = m_view->GetData();
    // Without an animation the size is 0, which also makes the pivots 0, so the box shrinks to the
    // part's point.
    return data ? data->GetPartWidth() : 0;
}

int CFlatSprite::GetHeight() const {
    const CFlatData* data = m_view->GetData();
    return data ? data->GetPartHeight() : 0;
}

void CFlatSprite::Update(int elapsed) {
    m_view->AddTime(elapsed, m_proxy.m_speed);
}

void CFlatSprite::Restart() {
    m_view->Restart();
}

// The order is name, clip, image pairs, sound pairs, speed, each list led by its count. Load reads
// the same order, so change both together. The playback position is not written.
bool CFlatSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_name);
    writer.WriteInt(m_clip.m_x);
    writer.WriteInt(m_clip.m_y);
    writer.WriteInt(m_clip.m_width);
    writer.WriteInt(m_clip.m_height);
    const auto images = m_proxy.GetImageList();
    writer.WriteInt(static_cast<std::int32_t>(images.size()));
    for (const auto& [resource, cg] : images) {
        writer.WriteString(resource);
        writer.WriteString(cg);
    }
    const auto sounds = m_proxy.GetSoundList();
    writer.WriteInt(static_cast<std::int32_t>(sounds.size()));
    for (const auto& [resource, number] : sounds) {
        writer.WriteString(resource);
        writer.WriteInt(number);
    }
    std::int32_t bits = 0;
    // The speed is stored as the raw bits of the float, which ReadFloat takes back exactly; 1.0 is
    // written as 1065353216.
    std::memcpy(&bits, &m_proxy.m_speed, sizeof bits);
    writer.WriteInt(bits);
    return true;
}

bool CFlatSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::string name;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    if (!reader.ReadCString(name) || !reader.ReadInt(x) || !reader.ReadInt(y) || !reader.ReadInt(width) ||
        !reader.ReadInt(height))
        return false;
    // Up to here a failed read leaves the sprite untouched. Past this point a failure leaves the
    // substitutes cleared or partly filled, while the name and clip remain the old ones.
    m_proxy.ClearImages();
    m_proxy.ClearSounds();
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    // Each pair is read before the next: a count beyond the bytes fails at
    // the end of the image, never sizes anything.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string resource, cg;
        if (!reader.ReadCString(resource) || !reader.ReadCString(cg))
            return false;
        // SetImageCG takes the CG first, the reverse of the stored order; SetSound below takes the
        // resource first.
        m_proxy.SetImageCG(cg, resource);
    }
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string resource;
        std::int32_t number = 0;
        if (!reader.ReadCString(resource) || !reader.ReadInt(number))
            return false;
        m_proxy.SetSound(resource, number);
    }
    if (!reader.ReadFloat(m_proxy.m_speed))
        return false;
    // Substitutes are in place first, so the animation binds to them.
    if (!SetFlatName(name))
        return false;
    // A negative value in the record is ignored here, which keeps the current clip and does not
    // fail the Load.
    SetClipRect(x, y, width, height);
    m_view->SkipToEndOfSaved();
    // Set here as well because an unchanged name and a rejected clip both return without marking
    // the sprite dirty.
    m_dirty = true;
    return true;
}

}  // namespace partsengine
