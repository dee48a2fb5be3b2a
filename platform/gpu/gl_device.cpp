/*
 * Provides a Direct3D-style drawing device on top of OpenGL. Setters record states; some reach
 * OpenGL at once, others wait for PrepareDraw, which picks or links a program, attaches the
 * targets, sends uniforms and lays out the vertices before a draw. Images are kept top row first
 * except in the window's own framebuffer, so copies and rectangles that involve the window are
 * turned over. Objects hold a plain pointer to the device and report their end through Forget, so
 * textures, buffers, declarations and shaders must be destroyed before the device, with its
 * context current.
 */
#include "platform/gpu/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/gpu/gl_programs.h"
#include "platform/gpu/shader_glsl.h"
#include "platform/system/page_buffer.h"

namespace platform::gpu {

// ---- objects --------------------------------------------------------------

class CGlSurface final : public IGpuSurface {
public:
    // kWindow: the window's own framebuffer, which is not attached anywhere.
    enum class Kind { kColourBuffer, kDepthBuffer, kTextureLevel, kWindow };
    // Records the values and makes no OpenGL object. Whoever creates the surface fills in
    // m_renderbuffer or m_texture afterwards, and the destructor copes with either being 0.
    CGlSurface(COpenGLDevice* device, Kind kind, int width, int height, int samples)
        : m_device(device), m_kind(kind), m_width(width), m_height(height), m_samples(samples) {}
    // Forget comes first, while the names are still valid, because the device compares them with
    // what its framebuffer holds. The device pointer is null when the device's destructor found
    // its context gone. A texture is deleted here when the surface owns it; level 0 of a
    // CGlTexture merely borrows the name.
    ~CGlSurface() override {
        if (m_device != nullptr)
            m_device->Forget(this);
        if (m_renderbuffer != 0)
            glDeleteRenderbuffers(1, &m_renderbuffer);
        if (m_ownsTexture && m_texture != 0)
            glDeleteTextures(1, &m_texture);
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetSamples() override { return m_samples; }

    // Attaches this surface to the bound draw or read framebuffer.
    void Attach(GLenum target, GLenum attachment) {
        // Storage put off at creation is made now, once. A renderbuffer without storage would
        // leave the framebuffer incomplete, so this has to come before the attachment below.
        if (m_storageLater) {
            glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH_COMPONENT16, m_width,
                                             m_height);
            m_storageLater = false;
        }
        // The window's surface has no object of its own, so for it the attachment point is
        // emptied.
        if (m_kind == Kind::kWindow)
            glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, 0);
        else if (m_kind == Kind::kTextureLevel)
            glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, m_texture, 0);
        else
            glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, m_renderbuffer);
    }

    COpenGLDevice* m_device;
    Kind m_kind;
    int m_width, m_height, m_samples;
    // Stays 0 for the window and for texture levels, which the destructor and AttachedOf rely on.
    GLuint m_renderbuffer = 0;
    GLuint m_texture = 0;        // kTextureLevel: the texture's name (owned by the texture)
    bool m_ownsTexture = false;  // a colour buffer of the device's kept in a texture of its own
    // kTextureLevel: four bytes a pixel, which a clear can write as the
    // colour's bytes straight into the texture.
    bool m_bytePixels = false;
    // A colour target of floats, which keeps values outside [0, 1].
    bool m_floatColour = false;
    // The device's own depth buffer gets its storage when it is first
    // attached: a 2D game drawing on the window never needs it.
    bool m_storageLater = false;
};

// A 2D texture with an optional copy of each level in memory for locking. A level is in one of
// three states: no copy and nothing written since it was cleared, pixels on the device alone
// (m_onDevice), or a copy that Unlock keeps in step with the device. Lock makes the copy, Write
// throws it away, and a regenerated mipmap chain throws away the copies below level 0.
class CGlTexture final : public IGpuTexture {
public:
    CGlTexture(COpenGLDevice* device, int width, int height, int levels, TextureFormat format,
               bool renderTarget, bool autoMipmap)
        : m_device(device),
          m_width(width),
          m_height(height),
          m_levels(levels),
          m_format(format),
          m_renderTarget(renderTarget),
          m_autoMipmap(autoMipmap) {}
    // The order matters. The level 0 surface goes first so that the device lets go of it as a
    // target, then the stages drop the texture, and the name they all share is deleted last.
    ~CGlTexture() override {
        m_level0.reset();
        m_device->Forget(this);
        if (m_name != 0)
            glDeleteTextures(1, &m_name);
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetLevelCount() override { return m_levels; }
    // Halves per level and stops at 1: a 100 by 20 texture is 12 by 2 at level 3 and 3 by 1 at
    // level 5.
    static int LevelSize(int size, int level) { return std::max(1, size >> level); }

    // Whether the texture takes Lock and Write: A8R8G8B8, not a target.
    bool Writable(int level) const {
        // Lock and Write ask this before they index the per-level vectors, so a level out of range
        // is refused there and not looked up.
        return !m_renderTarget && m_format == TextureFormat::kA8R8G8B8 && level >= 0 && level < m_levels;
    }
    // The rectangle (null: the whole level) if it lies inside the level and
    // is not empty.
    bool LevelRect(int level, const Rect* rect, Rect& out) const {
        const int w = LevelSize(m_width, level), h = LevelSize(m_height, level);
        out = rect != nullptr ? *rect : Rect{0, 0, w, h};
        return RectInside(out, w, h);
    }

    // Hands out memory, not a mapping of the texture; the pixels reach OpenGL at Unlock. A level
    // takes one lock at a time. The pitch is the row of the whole level even for a part of it:
    // with a level 64 wide and a rectangle starting at left 2, top 1, the pointer lies (64 + 2) *
    // 4 = 264 bytes into the copy.
    std::uint8_t* Lock(int level, const Rect* rect, int& pitch) override {
        Rect r;
        if (!Writable(level) || m_locked[level] || !LevelRect(level, rect, r))
            return nullptr;
        // The copy in memory is made by a lock that finds none: a level
        // written straight to the device (or made by the mipmap chain) is
        // read back into it, a level never written since it was cleared
        // starts as the zeroes a fresh copy holds.
        const int w = LevelSize(m_width, level), h = LevelSize(m_height, level);
        auto& shadow = m_shadow[level];
        if (shadow.Empty()) {
            if (!shadow.Allocate(static_cast<std::size_t>(w) * h * 4))
                return nullptr;
            // Reading back is needed only when the device holds pixels that no copy has. When it
            // fails the copy is dropped again, so the next lock starts over instead of taking the
            // fresh zeroes for the level's contents.
            if (m_onDevice[level] && !ReadBack(level)) {
                shadow.Reset();
                return nullptr;
            }
            // From here the copy has what the device has, and later locks use it without reading
            // back.
            m_onDevice[level] = false;
        }
        m_locked[level] = true;
        m_lockRect[level] = r;
        pitch = w * 4;
        return shadow.Data() + (static_cast<std::size_t>(r.top) * w + r.left) * 4;
    }

    bool Unlock(int level) override {
        if (level < 0 || level >= m_levels || !m_locked[level])
            return false;
        // The lock ends before the upload, so it is gone even when the upload fails. m_lockRect
        // still holds the rectangle that Lock checked.
        m_locked[level] = false;
        const Rect& r = m_lockRect[level];
        const int w = LevelSize(m_width, level);
        // The row length passed is the width of the level, not of the rectangle, because the rows
        // of the copy lie a whole level row apart.
        return Upload(level, r, m_shadow[level].Data() + (static_cast<std::size_t>(r.top) * w + r.left) * 4,
                      w);
    }

    bool Write(int level, const Rect& rect, const std::uint8_t* pixels, int pitch) override {
        Rect r;
        // The pitch has to be whole pixels because OpenGL counts the row length in pixels, and it
        // must cover the rectangle: for 10 pixels, 40 bytes pass, 42 and 36 do not. A locked level
        // is refused, since dropping its copy would pull the memory from under whoever holds the
        // pointer.
        if (!Writable(level) || m_locked[level] || !LevelRect(level, &rect, r) || pixels == nullptr ||
            pitch % 4 != 0 || pitch / 4 < r.right - r.left)
            return false;
        // The device holds the level from now on; a copy would be stale.
        m_shadow[level].Reset();
        // Set even when the rectangle is a part of the level: with the copy gone, the next Lock
        // has to read the whole level back.
        m_onDevice[level] = true;
        return Upload(level, r, pixels, pitch / 4);
    }

    IGpuSurface* GetSurfaceLevel0() override { return m_level0.get(); }

    // Uploads rows of `rowLength` pixels into the rectangle, then follows
    // level 0 with the chain where it does so (unless told not to).
    bool Upload(int level, const Rect& r, const std::uint8_t* first, int rowLength, bool followChain = true) {
        glBindTexture(GL_TEXTURE_2D, m_name);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, level, r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA,
                        GL_UNSIGNED_BYTE, first);
        // Back to the default. The setting belongs to the context, and other uploads count on rows
        // as long as the image.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // A change of level 0 overwrites the levels below. A write to a lower level therefore
        // lasts until level 0 is next uploaded, and the code that clears level by level turns this
        // off.
        if (followChain && m_autoMipmap && level == 0 && m_levels > 1) {
            glGenerateMipmap(GL_TEXTURE_2D);
            // The chain's copies no longer match; one that is locked is the
            // caller's to upload.
            for (int below = 1; below < m_levels; ++below)
                if (!m_locked[below]) {
                    // Dropping the copy and marking the device as holder go together: without the
                    // mark, the next Lock would hand out zeroes instead of the generated pixels.
                    m_shadow[below].Reset();
                    m_onDevice[below] = true;
                }
        }
        m_device->RestoreStageZero();
        // glGetError reports whatever was raised since it was last asked, so an error left unread
        // by an earlier call shows up here as well.
        return glGetError() == GL_NO_ERROR;
    }

    // Fills the level's fresh copy from the device.
    bool ReadBack(int level) {
        glBindTexture(GL_TEXTURE_2D, m_name);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // This call reads the level as a whole, so m_shadow[level] must already have room for all
        // of it; Lock allocates it just before.
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, m_shadow[level].Data());
        m_device->RestoreStageZero();
        return glGetError() == GL_NO_ERROR;
    }

    // Makes every level read as zero: cleared on the device where it can be,
    // else uploaded from a small zeroed band (no copy of a whole level).
    bool ClearLevels(bool clearTexture) {
        if (clearTexture) {
            // A null pointer means zeroes. The call takes the texture by name and leaves the
            // bindings alone, so stage 0 needs no restoring on this path.
            for (int level = 0; level < m_levels; ++level)
                glClearTexImage(m_name, level, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            return glGetError() == GL_NO_ERROR;
        }
        const int w = LevelSize(m_width, 0);
        // The band is 256 KiB of rows, at least one and at most the height. A width of 1024 gives
        // 262144 / 4096 = 64 rows; a width of 100000 would give 0, and the lower bound of 1 keeps
        // the loop below moving.
        const auto bandRows = static_cast<int>(std::clamp<std::int64_t>(
            (std::int64_t{256} << 10) / (std::int64_t{w} * 4), 1, LevelSize(m_height, 0)));
        const std::vector<std::uint8_t> zeroes(static_cast<std::size_t>(w) * bandRows * 4, 0);
        for (int level = 0; level < m_levels; ++level) {
            const int lw = LevelSize(m_width, level), lh = LevelSize(m_height, level);
            // One band serves the smaller levels too: they are narrower than w, and the row length
            // w skips the rest of each row. The last band is cut to the rows that remain.
            for (int top = 0; top < lh; top += bandRows)
                // Every level is zeroed here: no chain to follow.
                if (!Upload(level, Rect{0, top, lw, std::min(lh, top + bandRows)}, zeroes.data(), w, false))
                    return false;
        }
        return true;
    }

    COpenGLDevice* m_device;
    int m_width, m_height, m_levels;
    TextureFormat m_format;
    bool m_renderTarget, m_autoMipmap;
    GLuint m_name = 0;
    // Per level: the copy in memory (made by a lock, kept current by the
    // unlocks, dropped by a write), and whether the device holds pixels no
    // copy has.
    std::vector<platform::system::CPageBuffer> m_shadow;
    std::vector<bool> m_onDevice;
    std::vector<bool> m_locked;
    std::vector<Rect> m_lockRect;
    // Present on render targets only. It borrows m_name, so it must not outlive the texture, and
    // the destructor resets it first.
    std::unique_ptr<CGlSurface> m_level0;
};

// A buffer's copy in memory: a lock hands it out, the unlock uploads it
// whole.
class CGlStagedBuffer {
public:
    // The memory starts as zeroes and keeps its size for the life of the buffer. The OpenGL name
    // is filled in by the device after construction.
    explicit CGlStagedBuffer(std::uint32_t length) : m_length(length), m_staging(length) {}
    // Runs after the owning buffer has told the device it goes.
    ~CGlStagedBuffer() {
        if (m_name != 0)
            glDeleteBuffers(1, &m_name);
    }
    void* LockStaging() {
        // A second lock before the unlock gets null, so two callers cannot write into the memory
        // at once.
        if (m_locked)
            return nullptr;
        m_locked = true;
        return m_staging.data();
    }
    // Sends the full length whatever part was changed. Giving glBufferData the whole buffer anew
    // lets the driver keep the old storage for draws still in flight. The memory copy remains, so
    // the next lock sees the last contents.
    bool UploadStaging(GLenum target, GLenum usage) {
        if (!m_locked)
            return false;
        m_locked = false;
        glBindBuffer(target, m_name);
        glBufferData(target, m_length, m_staging.data(), usage);
        return glGetError() == GL_NO_ERROR;
    }

    std::uint32_t m_length;
    bool m_locked = false;
    std::vector<std::uint8_t> m_staging;
    GLuint m_name = 0;
};

class CGlVertexBuffer final : public IGpuVertexBuffer, public CGlStagedBuffer {
public:
    CGlVertexBuffer(COpenGLDevice* device, std::uint32_t length, bool dynamic)
        : CGlStagedBuffer(length), m_device(device), m_dynamic(dynamic) {}
    ~CGlVertexBuffer() override { m_device->Forget(this); }
    // The flag makes no difference: the lock hands out ordinary memory, so there is nothing on the
    // graphics side to wait for or to discard.
    void* Lock(bool) override { return LockStaging(); }
    bool Unlock() override {
        // The GL_ARRAY_BUFFER binding is not part of the vertex array, and attributes remember the
        // buffer they were set with, so an upload leaves the current layout intact.
        return UploadStaging(GL_ARRAY_BUFFER, m_dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    std::uint32_t GetLength() override { return m_length; }

    COpenGLDevice* m_device;
    bool m_dynamic;
};

class CGlIndexBuffer final : public IGpuIndexBuffer, public CGlStagedBuffer {
public:
    CGlIndexBuffer(COpenGLDevice* device, std::uint32_t length, bool bits32)
        : CGlStagedBuffer(length), m_device(device), m_bits32(bits32) {}
    ~CGlIndexBuffer() override { m_device->Forget(this); }
    void* Lock() override { return LockStaging(); }
    // The element binding belongs to the vertex array; bind it there.
    bool Unlock() override { return UploadStaging(GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW); }
    std::uint32_t GetLength() override { return m_length; }

    COpenGLDevice* m_device;
    bool m_bits32;
};

// Holds a plain list of elements and no OpenGL object; PrepareDraw turns the list into attributes.
// The device keys the layout by this object's address, which is why its end has to be reported.
class CGlDeclaration final : public IGpuVertexDeclaration {
public:
    CGlDeclaration(COpenGLDevice* device, std::vector<VertexElement> elements)
        : m_device(device), m_elements(std::move(elements)) {}
    ~CGlDeclaration() override { m_device->Forget(this); }
    COpenGLDevice* m_device;
    std::vector<VertexElement> m_elements;
};

class CGlShader final : public IGpuShader {
public:
    CGlShader(COpenGLDevice* device, bool vertex, GLuint name)
        : m_device(device), m_vertex(vertex), m_name(name) {}
    ~CGlShader() override {
        // Forget deletes the programs linked from this stage and clears it as the current one, so
        // both names are out of use when they are deleted below.
        m_device->Forget(this);
        glDeleteShader(m_name);
        if (m_plainName != 0)
            glDeleteShader(m_plainName);
    }
    COpenGLDevice* m_device;
    bool m_vertex;
    GLuint m_name;
    // Pixel stages: the program text, and the stage without the alpha test
    // (compiled on first use).
    std::string m_body;
    GLuint m_plainName = 0;
};

// ---- helpers --------------------------------------------------------------

namespace {

// log (when given) receives the driver's log of a stage that fails.
GLuint CompileStage(GLenum kind, const std::string& text, std::string* log = nullptr) {
    // The caller owns the returned stage. A stage that does not compile is deleted here and 0
    // returned, which callers test as the sign of failure.
    GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log != nullptr) {
            GLint length = 0;
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            // The reported length counts the final zero and may be 0, so one byte is the least
            // asked for. The text is then cut at its first zero, which leaves an empty string when
            // the driver wrote nothing.
            std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
            glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
            text.resize(std::strlen(text.c_str()));
            *log = text;
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Values outside the enumeration end at the GL_ONE below the switch. SetRenderState refuses those
// above the last factor, so states set through it have a case here.
GLenum BlendFactor(std::uint32_t blend) {
    switch (static_cast<Blend>(blend)) {
        case Blend::kZero:
            return GL_ZERO;
        case Blend::kOne:
            return GL_ONE;
        case Blend::kSrcColor:
            return GL_SRC_COLOR;
        case Blend::kInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case Blend::kSrcAlpha:
            return GL_SRC_ALPHA;
        case Blend::kInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::kDestAlpha:
            return GL_DST_ALPHA;
        case Blend::kInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case Blend::kDestColor:
            return GL_DST_COLOR;
        case Blend::kInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum CompareFunction(std::uint32_t func) {
    // The order of the table is the numbering of the state's values: 0 is never, 3 is less or
    // equal, 7 is always. A value past the end compares as always.
    static const GLenum kFuncs[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 8 ? kFuncs[func] : GL_ALWAYS;
}

GLenum PrimitiveMode(Primitive type) {
    switch (type) {
        case Primitive::kTriangleList:
            return GL_TRIANGLES;
        case Primitive::kTriangleStrip:
            return GL_TRIANGLE_STRIP;
        case Primitive::kLineList:
            return GL_LINES;
    }
    return GL_TRIANGLES;
}

// Four primitives take 12 vertices as a triangle list, 6 as a strip and 8 as a line list. Zero
// primitives of a strip still give 2, too few for a triangle, so nothing is drawn.
GLsizei VertexCount(Primitive type, std::uint32_t primitives) {
    switch (type) {
        case Primitive::kTriangleList:
            return static_cast<GLsizei>(primitives * 3);
        case Primitive::kTriangleStrip:
            return static_cast<GLsizei>(primitives + 2);
        case Primitive::kLineList:
            return static_cast<GLsizei>(primitives * 2);
    }
    return 0;
}

// The first value says how OpenGL stores the pixels, the other two how the bytes handed in or out
// are laid out.
struct FormatInfo {
    GLenum internal, format, type;
};
FormatInfo TextureFormatInfo(TextureFormat format) {
    switch (format) {
        case TextureFormat::kA8R8G8B8:
            // A 32-bit value with alpha in its top byte lies in memory as blue, green, red, alpha
            // on a little-endian machine, hence GL_BGRA for the bytes.
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        case TextureFormat::kA16B16G16R16F:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case TextureFormat::kG16R16F:
            return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
        case TextureFormat::kR32F:
            return {GL_R32F, GL_RED, GL_FLOAT};
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
}

// Counts the levels down to 1 by 1 along the longer side: 256 by 64 halves eight times and has 9
// levels, 5 by 3 goes 5, 2, 1 and has 3.
int FullChain(int width, int height) {
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

// The result goes to glVertexAttribPointer as its size argument, so it is a count of components or
// the special value GL_BGRA.
int ElementComponents(ElementType type, GLenum& glType, GLboolean& normalised, int& bytes) {
    normalised = GL_FALSE;
    switch (type) {
        case ElementType::kFloat2:
            glType = GL_FLOAT;
            bytes = 8;
            return 2;
        case ElementType::kFloat3:
            glType = GL_FLOAT;
            bytes = 12;
            return 3;
        case ElementType::kFloat4:
            glType = GL_FLOAT;
            bytes = 16;
            return 4;
        // Colours are bytes blue, green, red, alpha.
        case ElementType::kColor:
            glType = GL_UNSIGNED_BYTE;
            normalised = GL_TRUE;
            bytes = 4;
            // GL_BGRA in place of a count makes OpenGL reorder the bytes to red, green, blue,
            // alpha. It demands normalised values, so 255 arrives as 1.0.
            return GL_BGRA;
        case ElementType::kUByte4:
            // Not normalised: a byte of 3 reaches the vertex stage as 3.0, which is what blend
            // indices need.
            glType = GL_UNSIGNED_BYTE;
            bytes = 4;
            return 4;
    }
    glType = GL_FLOAT;
    bytes = 0;
    return 0;
}

// Transformed and untransformed positions share a location, so one vertex stage can read either;
// the program learns which it has from a uniform. A colour of any index but 0 goes to the second
// colour, and texture coordinate sets are held to 0 through 7.
int ElementLocation(const VertexElement& element) {
    switch (element.usage) {
        case ElementUsage::kPositionT:
        case ElementUsage::kPosition:
            return glsl::kLocPosition;
        case ElementUsage::kNormal:
            return glsl::kLocNormal;
        case ElementUsage::kTangent:
            return glsl::kLocTangent;
        case ElementUsage::kColor:
            return element.usageIndex == 0 ? glsl::kLocColor0 : glsl::kLocColor1;
        case ElementUsage::kTexCoord:
            return glsl::kLocTexCoord0 + std::clamp(element.usageIndex, 0, 7);
        case ElementUsage::kBlendIndices:
            return glsl::kLocBlendIndices;
        case ElementUsage::kBlendWeight:
            return glsl::kLocBlendWeight;
        case ElementUsage::kBinormal:
            return glsl::kLocBinormal;
    }
    return glsl::kLocPosition;
}

// Writes out while still reading a and b, so out must be a different array from both. Element (r,
// c) is row r of a times column c of b.
void MultiplyRowMajor(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// The colour is packed with alpha on top and comes out red first: 0x80FF0000 gives 1, 0, 0 and 128
// / 255, about 0.502.
void ColourToFloats(std::uint32_t colour, float* out) {
    out[0] = ((colour >> 16) & 0xFF) / 255.0f;
    out[1] = ((colour >> 8) & 0xFF) / 255.0f;
    out[2] = (colour & 0xFF) / 255.0f;
    out[3] = ((colour >> 24) & 0xFF) / 255.0f;
}

// The elements a linked program keeps of a register array (the compiler
// may drop those past the last it reads), when their locations run on from
// the first element's; 0 otherwise.
GLint RegisterArrayLength(GLuint program, const char* name, GLint location) {
    if (location < 0)
        return 0;
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, &name, &index);
    // A name that the linker dropped has no index; the answer 0 makes SendRegisters fall back to a
    // full upload.
    if (index == GL_INVALID_INDEX)
        return 0;
    GLint size = 0;
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_SIZE, &size);
    if (size <= 0)
        return 0;
    // Checks that locations run on without gaps by asking for the last element: an array of 20 at
    // location 5 must have element 19 at 24. Only then may an upload start at location + first.
    const std::string last = std::string(name) + "[" + std::to_string(size - 1) + "]";
    return glGetUniformLocation(program, last.c_str()) == location + size - 1 ? size : 0;
}

// Uploads a register array: registers [first, end) where the program keeps
// them, or all of them (`all`, or the element locations unknown).
void SendRegisters(GLint location, GLint kept, const std::vector<float>& values, int registers, bool all,
                   int first, int end) {
    if (location < 0)
        return;
    if (all || kept <= 0) {
        // Sending more registers than the program keeps is allowed, as OpenGL ignores the values
        // past the end of the array.
        glUniform4fv(location, registers, values.data());
        return;
    }
    // Registers past the kept ones have no location. With 20 kept and 10 to 40 written, registers
    // 10 to 19 go out, starting at float 40 of the values; a range wholly past the end sends
    // nothing.
    first = std::min(first, kept);
    end = std::min(end, kept);
    if (first < end)
        glUniform4fv(location + first, end - first, values.data() + static_cast<std::size_t>(first) * 4);
}

}  // namespace

// ---- device ---------------------------------------------------------------

COpenGLDevice::COpenGLDevice(window::IGLContext* context, const PresentParameters& parameters)
    : m_context(context),
      m_parameters(parameters),
      m_vertexConstants(glsl::kVertexRegisters * 4, 0.0f),
      m_pixelConstants(glsl::kPixelRegisters * 4, 0.0f) {
    // The starting states of the design's device.
    auto rs = [this](RenderState s, std::uint32_t v) { m_renderStates[static_cast<int>(s)] = v; };
    // The constructor fills tables in memory and makes no OpenGL call, as the context need not be
    // current yet. Initialise pushes the values out.
    rs(RenderState::kZEnable, 1);
    rs(RenderState::kZWriteEnable, 1);
    rs(RenderState::kZFunc, static_cast<std::uint32_t>(CompareFunc::kLessEqual));
    rs(RenderState::kAlphaBlendEnable, 0);
    rs(RenderState::kSrcBlend, static_cast<std::uint32_t>(Blend::kOne));
    rs(RenderState::kDestBlend, static_cast<std::uint32_t>(Blend::kZero));
    rs(RenderState::kAlphaTestEnable, 0);
    rs(RenderState::kAlphaFunc, static_cast<std::uint32_t>(CompareFunc::kAlways));
    rs(RenderState::kAlphaRef, 0);
    // One bit each for red, green, blue and alpha, from 1 to 8, so 15 writes all four.
    rs(RenderState::kColorWriteEnable, 15);
    rs(RenderState::kCullMode, static_cast<std::uint32_t>(Cull::kCounterClockwise));
    rs(RenderState::kFillMode, static_cast<std::uint32_t>(Fill::kSolid));
    rs(RenderState::kLighting, 1);
    rs(RenderState::kTextureFactor, 0xFFFFFFFFu);
    rs(RenderState::kMultiSampleAntiAlias, 1);
    for (auto& sampler : m_samplerStates) {
        sampler[static_cast<int>(SamplerState::kAddressU)] = static_cast<std::uint32_t>(Address::kWrap);
        sampler[static_cast<int>(SamplerState::kAddressV)] = static_cast<std::uint32_t>(Address::kWrap);
        sampler[static_cast<int>(SamplerState::kMagFilter)] = static_cast<std::uint32_t>(Filter::kPoint);
        sampler[static_cast<int>(SamplerState::kMinFilter)] = static_cast<std::uint32_t>(Filter::kPoint);
        sampler[static_cast<int>(SamplerState::kMipFilter)] = static_cast<std::uint32_t>(Filter::kNone);
        sampler[static_cast<int>(SamplerState::kMaxAnisotropy)] = 1;
    }
    // Stage 0 multiplies the texture with the incoming colour and takes the texture's alpha; the
    // others start disabled, so the chain ends after stage 0.
    for (std::size_t i = 0; i < m_stageStates.size(); ++i) {
        auto& stage = m_stageStates[i];
        const bool first = i == 0;
        stage[static_cast<int>(StageState::kColorOp)] =
            static_cast<std::uint32_t>(first ? StageOp::kModulate : StageOp::kDisable);
        stage[static_cast<int>(StageState::kColorArg1)] = kArgTexture;
        stage[static_cast<int>(StageState::kColorArg2)] = kArgCurrent;
        stage[static_cast<int>(StageState::kAlphaOp)] =
            static_cast<std::uint32_t>(first ? StageOp::kSelectArg1 : StageOp::kDisable);
        stage[static_cast<int>(StageState::kAlphaArg1)] = kArgTexture;
        stage[static_cast<int>(StageState::kAlphaArg2)] = kArgCurrent;
    }
    for (auto& matrix : m_transforms) {
        matrix.fill(0.0f);
        // Ones on the diagonal of a 4 by 4 matrix stored row after row: the identity.
        matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
    }
}

COpenGLDevice::~COpenGLDevice() {
    if (m_context == nullptr || !m_context->MakeCurrent()) {
        // The context is gone and its objects with it: nothing to delete.
        for (auto* surface : {m_backBuffer.release(), m_backDepth.release(), m_resolveBuffer.release()})
            if (surface != nullptr) {
                // With the device pointer and both names cleared, the surface's destructor makes
                // no OpenGL call and does not call back into this device.
                surface->m_device = nullptr;
                surface->m_renderbuffer = 0;
                surface->m_texture = 0;
                delete surface;
            }
        return;
    }
    // The surfaces go before the framebuffers: their destructors reach Forget, which binds
    // m_drawFbo to detach them.
    m_backBuffer.reset();
    m_backDepth.reset();
    m_resolveBuffer.reset();
    for (auto& [key, program] : m_programs)
        glDeleteProgram(program.program);
    if (m_fixedVertex != 0)
        glDeleteShader(m_fixedVertex);
    for (auto& [key, shader] : m_fixedPixels)
        glDeleteShader(shader);
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    GLuint fbos[] = {m_drawFbo, m_readFbo, m_resolveFbo};
    glDeleteFramebuffers(3, fbos);
    glDeleteVertexArrays(1, &m_vao);
}

bool COpenGLDevice::Initialise() {
    if (m_context == nullptr || !m_context->MakeCurrent())
        return false;
    // Reads off errors left by earlier users of the context, so that the checks below speak of
    // this set-up alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    int width = 0, height = 0;
    m_context->GetDrawableSize(width, height);
    // The menu bar takes rows of the window that the picture does not get: a drawable 500 high
    // with a bar of 20 gives a back buffer 480 high. The lower bound of 1 below keeps a collapsed
    // window from asking for empty buffers.
    height -= m_context->MenuBarHeight();
    width = std::max(width, 1);
    height = std::max(height, 1);
    m_context->SetSwapInterval(m_parameters.interval);

    // One vertex array serves the device for its whole life. It holds the attribute layout and the
    // index buffer binding, and PrepareDraw rewrites the layout when it changes.
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenFramebuffers(1, &m_drawFbo);
    glGenFramebuffers(1, &m_readFbo);
    glGenFramebuffers(1, &m_resolveFbo);
    glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    // Decides whether drawing straight into the window is possible at all: without a movable clip
    // origin the picture there would stand on its head, so a texture is used instead.
    m_clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    m_anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                   epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (m_anisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
    m_clearTexture = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
    // Comes after the anisotropy limit has been read, because ApplySampler clamps to it.
    for (int i = 0; i < static_cast<int>(m_samplers.size()); ++i)
        ApplySampler(i);

    // A single-sample back buffer is the window's own framebuffer, or a
    // texture stored as the window is (it left the window, or the clip
    // origin cannot move). A multisampled one resolves into a buffer of its
    // own format (a resolve may not convert formats everywhere).
    if (m_parameters.samples > 0)
        m_backBuffer = std::unique_ptr<CGlSurface>(static_cast<CGlSurface*>(
            CreateRenderTarget(width, height, TextureFormat::kA8R8G8B8, m_parameters.samples).release()));
    else if (m_backBufferOffWindow || !m_clipControl)
        m_backBuffer = CreatePresentedBuffer(width, height);
    else
        m_backBuffer = std::make_unique<CGlSurface>(this, CGlSurface::Kind::kWindow, width, height, 0);
    m_backDepth = std::make_unique<CGlSurface>(this, CGlSurface::Kind::kDepthBuffer, width, height,
                                               m_parameters.samples);
    glGenRenderbuffers(1, &m_backDepth->m_renderbuffer);
    // Set once the name exists. Attach makes the storage later, so a device whose draws stay clear
    // of the depth test does not pay for it.
    m_backDepth->m_storageLater = true;
    if (!m_backBuffer || !m_backDepth)
        return false;
    if (m_parameters.samples > 0) {
        m_resolveBuffer = std::unique_ptr<CGlSurface>(static_cast<CGlSurface*>(
            CreateRenderTarget(width, height, TextureFormat::kA8R8G8B8, 0).release()));
        if (!m_resolveBuffer)
            return false;
    }
    m_renderTarget = m_backBuffer.get();
    m_depthSurface = m_backDepth.get();
    if (!AttachTargets())
        return false;
    m_viewport =
        Viewport{0, 0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0.0f, 1.0f};
    ApplyViewport();

    // Built up front because each program without a vertex shader links against it. A driver that
    // cannot compile it fails here and not in the middle of a frame.
    m_fixedVertex = CompileStage(GL_VERTEX_SHADER, glsl::VertexStage(glsl::FixedVertexBody()));
    if (m_fixedVertex == 0)
        return false;

    // Brings OpenGL in line with the tables the constructor filled, whose starting values differ
    // from OpenGL's own.
    ApplyBlend();
    ApplyDepth();
    ApplyCull();
    ApplyColourMask();
    glEnable(GL_MULTISAMPLE);
    return glGetError() == GL_NO_ERROR;
}

// ---- targets --------------------------------------------------------------

bool COpenGLDevice::OnWindow() const {
    return m_renderTarget != nullptr && m_renderTarget->m_kind == CGlSurface::Kind::kWindow;
}

GLint COpenGLDevice::TargetY(GLint top, GLsizei height) const {
    // Turns a distance from the top into what OpenGL expects for the current target. On a window
    // 480 high, a rectangle at top 10 and 100 high starts at 480 - 10 - 100 = 370; in the other
    // targets it stays at 10.
    return OnWindow() ? m_renderTarget->m_height - top - height : top;
}

void COpenGLDevice::ApplyFrontFace() {
    // Our targets hold their top row first, so y is negated on the way out,
    // which turns a triangle's winding over. The window holds its bottom row
    // first: there the clip origin moves to the upper left, which turns y
    // over again with the same rules for which pixels an edge covers.
    if (m_clipControl)
        glClipControl(OnWindow() ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    // The same for both kinds of target: the clip origin makes up for the difference, so ApplyCull
    // need not know what is being drawn into.
    glFrontFace(GL_CCW);
}

COpenGLDevice::Attached COpenGLDevice::AttachedOf(const CGlSurface* surface) {
    if (surface == nullptr || surface->m_kind == CGlSurface::Kind::kWindow)
        return Attached{};
    // The flag is part of the identity because textures and renderbuffers are numbered apart:
    // texture 3 and renderbuffer 3 are different objects. Name 0 stands for nothing attached.
    return surface->m_kind == CGlSurface::Kind::kTextureLevel ? Attached{surface->m_texture, true}
                                                              : Attached{surface->m_renderbuffer, false};
}

// Marks the attachments as out of date without touching them. BindDrawTargets does that work when
// something is drawn or cleared, so several changes in a row cost one update.
void COpenGLDevice::TargetsChanged() {
    ApplyFrontFace();
    m_targetsChanged = true;
}

void COpenGLDevice::BindDrawTargets() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFramebuffer());
    // The window has no depth buffer; ours waits off to the side until a
    // draw tests depth (which moves the back buffer off the window). Our
    // framebuffer keeps what it holds for the next render into a target.
    if (OnWindow() || !m_targetsChanged)
        return;
    m_targetsChanged = false;
    AttachAt(m_renderTarget, GL_COLOR_ATTACHMENT0, m_attachedColour);
    AttachAt(m_depthSurface, GL_DEPTH_ATTACHMENT, m_attachedDepth);
}

// `held` mirrors what m_drawFbo really has at this point, and an equal wish is skipped. Anything
// else that alters the attachments of m_drawFbo must update it too, or a needed change would be
// left out.
void COpenGLDevice::AttachAt(CGlSurface* surface, GLenum point, Attached& held) {
    const Attached wanted = AttachedOf(surface);
    if (wanted == held)
        return;
    if (surface != nullptr)
        surface->Attach(GL_DRAW_FRAMEBUFFER, point);
    else
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
    held = wanted;
}

bool COpenGLDevice::AttachTargets() {
    TargetsChanged();
    BindDrawTargets();
    if (OnWindow())
        return glGetError() == GL_NO_ERROR;
    // Completeness is tested here, where the device sets up its own targets. The setters for
    // targets do not test it, so a colour and depth pair that does not fit shows as an error from
    // the draw.
    return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Has to run again whenever the target changes, since TargetY depends on whether that is the
// window and on its height.
void COpenGLDevice::ApplyViewport() {
    // Targets hold their top row first, so the viewport's y counts from the top.
    glViewport(static_cast<GLint>(m_viewport.x),
               TargetY(static_cast<GLint>(m_viewport.y), static_cast<GLsizei>(m_viewport.height)),
               static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    glDepthRange(m_viewport.minZ, m_viewport.maxZ);
}

bool COpenGLDevice::GetViewport(Viewport& viewport) {
    viewport = m_viewport;
    return true;
}

bool COpenGLDevice::SetViewport(const Viewport& viewport) {
    // Empty sizes are refused here because PrepareDraw divides by both of them; the old viewport
    // then stays.
    if (viewport.width == 0 || viewport.height == 0)
        return false;
    m_viewport = viewport;
    ApplyViewport();
    return true;
}

IGpuSurface* COpenGLDevice::GetBackBuffer() {
    return m_backBuffer.get();
}
IGpuSurface* COpenGLDevice::GetRenderTarget() {
    return m_renderTarget;
}
IGpuSurface* COpenGLDevice::GetDepthStencilSurface() {
    return m_depthSurface;
}

bool COpenGLDevice::SetRenderTarget(IGpuSurface* surface) {
    auto* target = static_cast<CGlSurface*>(surface);
    if (target == nullptr || target->m_kind == CGlSurface::Kind::kDepthBuffer)
        return false;
    m_renderTarget = target;
    TargetsChanged();
    // A new target resets the viewport to its full size, so a caller who wants another one has to
    // set it after the target.
    m_viewport = Viewport{
        0,    0,   static_cast<std::uint32_t>(target->m_width), static_cast<std::uint32_t>(target->m_height),
        0.0f, 1.0f};
    ApplyViewport();
    return true;
}

bool COpenGLDevice::SetDepthStencilSurface(IGpuSurface* surface) {
    auto* depth = static_cast<CGlSurface*>(surface);
    // Null is accepted and means drawing without a depth buffer. A colour surface is refused and
    // the current one stays.
    if (depth != nullptr && depth->m_kind != CGlSurface::Kind::kDepthBuffer)
        return false;
    m_depthSurface = depth;
    TargetsChanged();
    return true;
}

std::unique_ptr<IGpuSurface> COpenGLDevice::CreateDepthStencilSurface(int width, int height, int samples) {
    if (width <= 0 || height <= 0 || samples < 0)
        return nullptr;
    auto surface = std::make_unique<CGlSurface>(this, CGlSurface::Kind::kDepthBuffer, width, height, samples);
    glGenRenderbuffers(1, &surface->m_renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface->m_renderbuffer);
    // Storage is made at once here, unlike the device's own depth buffer, so a failure can be
    // reported to the caller. With samples 0 this is ordinary single-sample storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT16, width, height);
    // On failure the surface goes out of scope, and its destructor deletes the renderbuffer.
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    return surface;
}

std::unique_ptr<IGpuSurface> COpenGLDevice::CreateRenderTarget(int width, int height, TextureFormat format,
                                                               int samples) {
    if (width <= 0 || height <= 0 || samples < 0)
        return nullptr;
    auto surface =
        std::make_unique<CGlSurface>(this, CGlSurface::Kind::kColourBuffer, width, height, samples);
    // CurrentProgram reads this to decide whether the fixed-function stage clamps its result
    // itself: a byte format clamps on storing, a float format would keep values above 1.
    surface->m_floatColour = format != TextureFormat::kA8R8G8B8;
    glGenRenderbuffers(1, &surface->m_renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface->m_renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, TextureFormatInfo(format).internal, width,
                                     height);
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    return surface;
}

std::unique_ptr<CGlSurface> COpenGLDevice::CreatePresentedBuffer(int width, int height) {
    // Window framebuffers hold their bytes blue, green, red, alpha (or unused).
    // Mesa stores a GL_RGBA8 renderbuffer red first, and copying it into the
    // window then converts every pixel in a drawing pass; an unsized RGBA
    // texture given bytes in window order is stored in that order, and the
    // copy is one of memory.
    auto surface = std::make_unique<CGlSurface>(this, CGlSurface::Kind::kTextureLevel, width, height, 0);
    // Unlike level 0 of a CGlTexture, this surface has nobody else to delete the texture.
    surface->m_ownsTexture = true;
    surface->m_bytePixels = true;
    glGenTextures(1, &surface->m_texture);
    glBindTexture(GL_TEXTURE_2D, surface->m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // There is one level; narrowing the range to it makes the texture complete without a mipmap
    // chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    RestoreStageZero();
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    return surface;
}

// Called by PrepareDraw when a draw tests depth while the window's own framebuffer is the target,
// as that has no depth buffer of ours. The copy comes first, while the old surface can still be
// read as the window.
bool COpenGLDevice::MoveBackBufferOffWindow() {
    CGlSurface* back = m_backBuffer.get();
    std::unique_ptr<CGlSurface> moved = CreatePresentedBuffer(back->m_width, back->m_height);
    if (!moved)
        return false;
    // What was drawn so far comes along, turned top row first.
    if (!StretchRect(back, moved.get()))
        return false;
    // The back buffer object stays the one callers hold; it takes the texture.
    back->m_kind = CGlSurface::Kind::kTextureLevel;
    // Leaves 0 behind, so the temporary surface neither deletes the texture when it goes nor makes
    // Forget detach it.
    back->m_texture = std::exchange(moved->m_texture, 0);
    back->m_ownsTexture = true;
    back->m_bytePixels = true;
    // Initialise reads this and then builds the back buffer as a texture from the start.
    m_backBufferOffWindow = true;
    // OnWindow now answers differently, so the front face, the attachments and the viewport all
    // have to be set again for a target with its top row first.
    if (!AttachTargets())
        return false;
    ApplyViewport();
    return glGetError() == GL_NO_ERROR;
}

std::unique_ptr<IGpuTexture> COpenGLDevice::CreateTexture(int width, int height, int levels,
                                                          TextureFormat format, bool renderTarget,
                                                          bool autoMipmap) {
    if (width <= 0 || height <= 0 || levels < 0)
        return nullptr;
    const int full = FullChain(width, height);
    // 0 asks for the full chain and larger numbers are cut to it: for 64 by 64, both 0 and 10 give
    // 7 levels, while 3 stays 3.
    levels = levels == 0 ? full : std::min(levels, full);
    auto texture =
        std::make_unique<CGlTexture>(this, width, height, levels, format, renderTarget, autoMipmap);
    const FormatInfo info = TextureFormatInfo(format);
    glGenTextures(1, &texture->m_name);
    glBindTexture(GL_TEXTURE_2D, texture->m_name);
    for (int level = 0; level < levels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info.internal),
                     CGlTexture::LevelSize(width, level), CGlTexture::LevelSize(height, level), 0,
                     info.format, info.type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits sampling to the levels that exist; with a shorter chain than full size the texture
    // would otherwise be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Two-channel float textures read as (r, g, 1, 1), as the design's
    // device reads them (OpenGL would give blue 0).
    if (format == TextureFormat::kG16R16F)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    RestoreStageZero();
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    texture->m_shadow.resize(levels);
    texture->m_onDevice.assign(levels, false);
    texture->m_locked.assign(levels, false);
    texture->m_lockRect.resize(levels);
    // A render target gets a surface for level 0 and is not cleared, so its contents are undefined
    // until something is drawn or cleared into it.
    if (renderTarget) {
        texture->m_level0 =
            std::make_unique<CGlSurface>(this, CGlSurface::Kind::kTextureLevel, width, height, 0);
        texture->m_level0->m_texture = texture->m_name;
        texture->m_level0->m_bytePixels = format == TextureFormat::kA8R8G8B8;
        texture->m_level0->m_floatColour = format != TextureFormat::kA8R8G8B8;
    } else if (format == TextureFormat::kA8R8G8B8) {
        // Fresh textures read as zero, as a fresh copy in memory does.
        if (!texture->ClearLevels(m_clearTexture))
            return nullptr;
    }
    return texture;
}

bool COpenGLDevice::StretchRect(IGpuSurface* source, IGpuSurface* destination) {
    auto* src = static_cast<CGlSurface*>(source);
    auto* dst = static_cast<CGlSurface*>(destination);
    // Copies the whole source over the whole destination, scaling with the nearest pixel when
    // sizes differ. Depth buffers are refused, as the copy below moves colour alone.
    if (!Usable() || src == nullptr || dst == nullptr || src->m_kind == CGlSurface::Kind::kDepthBuffer ||
        dst->m_kind == CGlSurface::Kind::kDepthBuffer)
        return false;
    const bool fromWindow = src->m_kind == CGlSurface::Kind::kWindow;
    const bool toWindow = dst->m_kind == CGlSurface::Kind::kWindow;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromWindow ? 0 : m_readFbo);
    if (!fromWindow)
        src->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    // Attaches to m_resolveFbo and not to m_drawFbo, so the record of what m_drawFbo holds stays
    // true.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toWindow ? 0 : m_resolveFbo);
    if (!toWindow)
        dst->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    // The window's rows run bottom first: a copy between it and one of ours
    // turns the rows over.
    const GLint srcBottom = fromWindow ? src->m_height : 0, srcTop = fromWindow ? 0 : src->m_height;
    const GLint dstBottom = toWindow ? dst->m_height : 0, dstTop = toWindow ? 0 : dst->m_height;
    // Giving the window's side its y range backwards turns the rows over. From a window 480 high,
    // the source runs from 480 down to 0 and the destination from 0 up to 480, so the window's top
    // row lands in row 0. Between two surfaces of ours both run the same way.
    glBlitFramebuffer(0, srcBottom, src->m_width, srcTop, 0, dstBottom, dst->m_width, dstTop,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Puts the draw framebuffer of the current target back, since the next clear or draw expects
    // it bound.
    BindDrawTargets();
    return glGetError() == GL_NO_ERROR;
}

bool COpenGLDevice::ReadSurface(IGpuSurface* surface, std::vector<std::uint8_t>& pixels) {
    auto* src = static_cast<CGlSurface*>(surface);
    if (src == nullptr || src->m_kind == CGlSurface::Kind::kDepthBuffer)
        return false;
    // Multisampled pixels cannot be read directly. The back buffer has a single-sample buffer to
    // resolve into; any other multisampled surface is refused.
    if (src->m_samples > 0) {
        if (src == m_backBuffer.get() && m_resolveBuffer) {
            if (!StretchRect(src, m_resolveBuffer.get()))
                return false;
            src = m_resolveBuffer.get();
        } else {
            return false;
        }
    }
    // Every byte is read into: a buffer kept from the last read needs no clearing first.
    pixels.resize(static_cast<std::size_t>(src->m_width) * src->m_height * 4);
    const bool fromWindow = src->m_kind == CGlSurface::Kind::kWindow;
    if (fromWindow) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The back buffer of the window is the one being drawn, not the one on show.
        glReadBuffer(GL_BACK);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        src->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, src->m_width, src->m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    if (fromWindow) {
        // Bottom row first there; top row first here.
        const std::size_t row = static_cast<std::size_t>(src->m_width) * 4;
        // Swaps rows from the outside inwards, in place: with 5 rows, 0 and 4, then 1 and 3, and
        // the middle one stays.
        for (int top = 0, bottom = src->m_height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * top),
                             pixels.begin() + static_cast<std::ptrdiff_t>(row * (top + 1)),
                             pixels.begin() + static_cast<std::ptrdiff_t>(row * bottom));
    }
    return glGetError() == GL_NO_ERROR;
}

// ---- frame ----------------------------------------------------------------

bool COpenGLDevice::Clear(int flags, std::uint32_t colour, float depth) {
    if (!Usable())
        return false;
    BindDrawTargets();
    const GLint x = static_cast<GLint>(m_viewport.x), y = static_cast<GLint>(m_viewport.y);
    const GLsizei width = static_cast<GLsizei>(m_viewport.width),
                  height = static_cast<GLsizei>(m_viewport.height);
    // Bit 2 of the flags asks for depth, bit 1 for colour. The depth clear is written down and not
    // carried out; FlushDepthClear does it when a draw tests depth, so a frame that never does is
    // spared it.
    if ((flags & 2) && m_depthSurface != nullptr) {
        PendingDepthClear& p = m_pendingDepthClear;
        // A second clear of the same area makes the first one pointless, and it is simply
        // replaced. One for another surface or rectangle is carried out first, as it would
        // otherwise be lost.
        if (p.pending &&
            (p.surface != m_depthSurface || p.x != x || p.y != y || p.width != width || p.height != height))
            FlushDepthClear();
        p = PendingDepthClear{true, m_depthSurface, depth, x, y, width, height};
    }
    // ClearColourRect returns true when it has dealt with the clear, and false to leave it to the
    // framebuffer's clear below.
    if ((flags & 1) && !ClearColourRect(colour, x, y, width, height)) {
        // A rectangle covering the whole target clears it whole (for the
        // window: its other rows are the menu bar's, drawn over before every
        // swap). A clear of part of a framebuffer costs the driver a draw of
        // its own.
        const bool whole = m_renderTarget != nullptr && x == 0 && y == 0 &&
                           width == m_renderTarget->m_width && height == m_renderTarget->m_height;
        if (!whole) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, TargetY(y, height), width, height);
        }
        float c[4];
        ColourToFloats(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the colour mask, and a clear has to reach all four channels whatever the
        // current state masks; ApplyColourMask then puts the state's mask back.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        ApplyColourMask();
    }
    return glGetError() == GL_NO_ERROR;
}

bool COpenGLDevice::ClearColourRect(std::uint32_t colour, GLint x, GLint y, GLsizei width, GLsizei height) {
    CGlSurface* target = m_renderTarget;
    // A target that is not a texture of four-byte pixels, or that is paired with a multisampled
    // depth buffer, is left to the framebuffer's clear, as is everything when the driver cannot
    // clear textures directly.
    if (!m_clearTexture || target == nullptr || target->m_kind != CGlSurface::Kind::kTextureLevel ||
        !target->m_bytePixels || (m_depthSurface != nullptr && m_depthSurface->m_samples != 0) || width < 0 ||
        height < 0)
        return false;
    // Part of a texture of bytes: its texels are written with the colour's
    // bytes, the value a clear through the framebuffer stores, without the
    // draw the driver makes of a scissored clear. The rectangle is the one
    // the framebuffer's clear would touch: inside the target and inside a
    // depth buffer attached with it.
    std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, target->m_width);
    // Adding in 64 bits keeps a large viewport from overflowing before it is cut. On a target 640
    // wide, x 600 and width 100 end at 640, and 40 columns are cleared.
    std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, target->m_height);
    if (m_depthSurface != nullptr) {
        right = std::min<std::int64_t>(right, m_depthSurface->m_width);
        bottom = std::min<std::int64_t>(bottom, m_depthSurface->m_height);
    }
    const GLint left = std::max(x, 0), top = std::max(y, 0);
    if (left == 0 && top == 0 && right == target->m_width && bottom == target->m_height)
        return false;  // the whole target: the framebuffer's own clear is the fast one
    // Nothing of the rectangle lies inside, so the clear is already done; false would start a
    // framebuffer clear for nothing.
    if (left >= right || top >= bottom)
        return true;
    // The lowest byte is blue, which gives the order GL_BGRA expects: 0xFF102030 becomes 30, 20,
    // 10, FF.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour >> 16),
                                   static_cast<std::uint8_t>(colour >> 24)};
    glClearTexSubImage(target->m_texture, 0, left, top, 0, static_cast<GLsizei>(right - left),
                       static_cast<GLsizei>(bottom - top), 1, GL_BGRA, GL_UNSIGNED_BYTE, bytes);
    // An error raised above is picked up by the glGetError at the end of Clear.
    return true;
}

void COpenGLDevice::FlushDepthClear() {
    PendingDepthClear& p = m_pendingDepthClear;
    // Callers may ask at any time; without a recorded clear nothing happens and no binding
    // changes.
    if (!p.pending)
        return;
    p.pending = false;
    if (p.surface == nullptr)
        return;
    // The depth buffer alone on a framebuffer of ours (rows top first, as
    // the rectangle counts them), whatever the colour target is.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
    // StretchRect may have left a colour image on this framebuffer. It is taken off because its
    // size and sample count would otherwise have a say in the clear.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    p.surface->Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT);
    // With no colour image attached, colour output is switched off so the framebuffer is complete
    // with depth alone.
    glDrawBuffer(GL_NONE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(p.x, p.y, p.width, p.height);
    glClearDepth(p.depth);
    // glClear leaves depth untouched while depth writes are off, so they are forced on; ApplyDepth
    // restores the state's choice afterwards.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Leaves m_resolveFbo as StretchRect expects it: no depth image, and colour output switched on
    // again.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    ApplyDepth();
    BindDrawTargets();
}

bool COpenGLDevice::BeginScene() {
    if (!Usable() || !m_context->MakeCurrent())
        return false;
    // Other code may have used the context since the last frame, so the device's view of it is set
    // up again before the first draw.
    RestoreGlState();
    return true;
}

bool COpenGLDevice::EndScene() {
    return Usable();
}

bool COpenGLDevice::Present() {
    if (!Usable() || !m_backBuffer)
        return false;
    // A minimised window shows nothing; the swap is skipped and the frame counts as presented.
    if (m_context->IsMinimised())
        return true;
    if (m_backBuffer->m_kind == CGlSurface::Kind::kWindow) {
        // The window draws its menu bar with OpenGL's own clip origin, into
        // the bound framebuffer: the render target's, bound here (targets set
        // since the last draw are attached only when bound).
        BindDrawTargets();
        // Needs no test for m_clipControl: Initialise makes the back buffer the window's own only
        // when the clip origin can be moved.
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        m_context->SwapBuffers();
        // The window may draw its menu bar while swapping: take our state back.
        RestoreGlState();
        return true;
    }
    CGlSurface* source = m_backBuffer.get();
    // Resolved at its own size first, since the copy to the window may scale and a multisampled
    // source does not allow that together with the flip.
    if (source->m_samples > 0) {
        if (!StretchRect(source, m_resolveBuffer.get()))
            return false;
        source = m_resolveBuffer.get();
    }
    int width = 0, height = 0;
    m_context->GetDrawableSize(width, height);
    // The bar sits at the top, and OpenGL counts from the bottom. With a window 500 high and a bar
    // of 20 this is 480; the copy below runs from 480 down to 0, so our first row lands just under
    // the bar.
    const int top = height - m_context->MenuBarHeight();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    source->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Our rows run top first, the window's bottom first: flip while copying.
    const bool sameSize = width == source->m_width && top == source->m_height;
    glBlitFramebuffer(0, 0, source->m_width, source->m_height, 0, top, width, 0, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    // Asked before the swap, so that errors from the window's own drawing are not counted as ours.
    const bool ok = glGetError() == GL_NO_ERROR;
    m_context->SwapBuffers();
    // The window may draw its menu bar while swapping: take our state back.
    RestoreGlState();
    return ok;
}

// Sets again what the window's drawing or other users of the context may have changed, from the
// tables the device keeps. The current program is left out because PrepareDraw selects one for
// each draw.
void COpenGLDevice::RestoreGlState() {
    glBindVertexArray(m_vao);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, DrawFramebuffer());
    BindDrawTargets();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    ApplyFrontFace();
    ApplyViewport();
    ApplyBlend();
    glBlendEquation(GL_FUNC_ADD);
    ApplyDepth();
    ApplyCull();
    ApplyColourMask();
    glPolygonMode(GL_FRONT_AND_BACK,
                  m_renderStates[static_cast<int>(RenderState::kFillMode)] == 1 ? GL_LINE : GL_FILL);
    for (int stage = 0; stage < static_cast<int>(m_textures.size()); ++stage) {
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, m_textures[stage] != nullptr ? m_textures[stage]->m_name : 0);
        glBindSampler(stage, m_samplers[stage]);
    }
    // Unit 0 is left active. Uploads and RestoreStageZero bind textures without choosing a unit
    // and count on this.
    glActiveTexture(GL_TEXTURE0);
    // The attributes in the vertex array may have been changed as well, so the next draw writes
    // them afresh.
    m_layoutValid = false;
}

// ---- states ---------------------------------------------------------------

void COpenGLDevice::ApplyBlend() {
    if (m_renderStates[static_cast<int>(RenderState::kAlphaBlendEnable)] != 0)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Set even while blending is off, so the factors are right at once when it is switched on, in
    // whatever order the states come.
    glBlendFunc(BlendFactor(m_renderStates[static_cast<int>(RenderState::kSrcBlend)]),
                BlendFactor(m_renderStates[static_cast<int>(RenderState::kDestBlend)]));
}

void COpenGLDevice::ApplyDepth() {
    if (m_renderStates[static_cast<int>(RenderState::kZEnable)] != 0)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // OpenGL writes no depth while the depth test is disabled, so this matters only with the test
    // on.
    glDepthMask(m_renderStates[static_cast<int>(RenderState::kZWriteEnable)] != 0 ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunction(m_renderStates[static_cast<int>(RenderState::kZFunc)]));
}

// Sets which face is dropped. It needs to run when the state changes and after foreign drawing,
// but not on a change of target, as ApplyFrontFace evens out the winding.
void COpenGLDevice::ApplyCull() {
    // y is negated on the way out, so a triangle clockwise on our screen is
    // counter-clockwise for OpenGL.
    switch (static_cast<Cull>(m_renderStates[static_cast<int>(RenderState::kCullMode)])) {
        case Cull::kNone:
            glDisable(GL_CULL_FACE);
            break;
        case Cull::kClockwise:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case Cull::kCounterClockwise:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
    }
}

void COpenGLDevice::ApplyColourMask() {
    const std::uint32_t mask = m_renderStates[static_cast<int>(RenderState::kColorWriteEnable)];
    // A mask of 7 writes red, green and blue and leaves the target's alpha as it is.
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
}

bool COpenGLDevice::SetRenderState(RenderState state, std::uint32_t value) {
    const int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(RenderState::kCount))
        return false;
    // Values are checked before anything is stored, so a refused call leaves both the table and
    // OpenGL unchanged. The table lookups made from these states later rely on the ranges enforced
    // here.
    switch (state) {
        case RenderState::kZFunc:
        case RenderState::kAlphaFunc:
            if (value > 7)
                return false;
            break;
        case RenderState::kSrcBlend:
        case RenderState::kDestBlend:
            if (value > static_cast<std::uint32_t>(Blend::kInvDestColor))
                return false;
            break;
        case RenderState::kCullMode:
            if (value > 2)
                return false;
            break;
        case RenderState::kFillMode:
            if (value > 1)
                return false;
            break;
        default:
            break;
    }
    m_renderStates[index] = value;
    // States that map straight to an OpenGL setting are applied now. The alpha test, lighting and
    // the texture factor go through uniforms or the choice of program, so they wait for
    // PrepareDraw.
    switch (state) {
        case RenderState::kZEnable:
        case RenderState::kZWriteEnable:
        case RenderState::kZFunc:
            ApplyDepth();
            break;
        case RenderState::kAlphaBlendEnable:
        case RenderState::kSrcBlend:
        case RenderState::kDestBlend:
            ApplyBlend();
            break;
        case RenderState::kColorWriteEnable:
            ApplyColourMask();
            break;
        case RenderState::kCullMode:
            ApplyCull();
            break;
        case RenderState::kFillMode:
            glPolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_LINE : GL_FILL);
            break;
        case RenderState::kMultiSampleAntiAlias:
            if (value != 0)
                glEnable(GL_MULTISAMPLE);
            else
                glDisable(GL_MULTISAMPLE);
            break;
        default:
            break;  // read at draw time
    }
    return true;
}

void COpenGLDevice::ApplySampler(int index) {
    const auto& s = m_samplerStates[index];
    const GLuint sampler = m_samplers[index];
    // 1 clamps to the edge; any other value repeats.
    auto address = [](std::uint32_t a) { return a == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(s[static_cast<int>(SamplerState::kAddressU)]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(s[static_cast<int>(SamplerState::kAddressV)]));
    const auto mag = static_cast<Filter>(s[static_cast<int>(SamplerState::kMagFilter)]);
    const auto min = static_cast<Filter>(s[static_cast<int>(SamplerState::kMinFilter)]);
    const auto mip = static_cast<Filter>(s[static_cast<int>(SamplerState::kMipFilter)]);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag == Filter::kPoint ? GL_NEAREST : GL_LINEAR);
    // Anisotropic counts as linear here; its extra strength is set further down.
    const bool minLinear = min != Filter::kPoint && min != Filter::kNone;
    // OpenGL packs the filter within a level and the one between levels into a single value.
    // Linear with no mipmap filter stays GL_LINEAR, with a point mipmap filter it is
    // GL_LINEAR_MIPMAP_NEAREST, and with a linear one GL_LINEAR_MIPMAP_LINEAR.
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == Filter::kPoint)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip == Filter::kLinear || mip == Filter::kAnisotropic)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    if (m_anisotropy) {
        // 1 switches anisotropy off and is used unless the minifying filter asks for it. A request
        // of 16 on a driver that allows 8 becomes 8.
        float amount = 1.0f;
        if (min == Filter::kAnisotropic)
            amount = std::clamp(static_cast<float>(s[static_cast<int>(SamplerState::kMaxAnisotropy)]), 1.0f,
                                m_maxAnisotropy);
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
    }
}

bool COpenGLDevice::SetSamplerState(int sampler, SamplerState state, std::uint32_t value) {
    const int index = static_cast<int>(state);
    if (sampler < 0 || sampler >= static_cast<int>(m_samplers.size()) || index < 0 ||
        index >= static_cast<int>(SamplerState::kCount))
        return false;
    // The fixed-function table covers stages 0 to 2, so samplers above them do not matter to it.
    // Setting the value it already has does not mark the table, which spares building the key
    // again.
    if (m_samplerStates[sampler][index] != value && sampler < 3 &&
        (state == SamplerState::kMagFilter || state == SamplerState::kMinFilter ||
         state == SamplerState::kMipFilter))
        m_fixedPixelDirty = true;  // point sampling is part of the stage table
    m_samplerStates[sampler][index] = value;
    ApplySampler(sampler);
    return true;
}

bool COpenGLDevice::SetTextureStageState(int stage, StageState state, std::uint32_t value) {
    const int index = static_cast<int>(state);
    if (stage < 0 || stage >= static_cast<int>(m_stageStates.size()) || index < 0 ||
        index >= static_cast<int>(StageState::kCount))
        return false;
    // Refuses unknown operations before they are stored, so the table that FixedPixelTable reads
    // does not get them through here.
    if ((state == StageState::kColorOp || state == StageState::kAlphaOp) &&
        value > static_cast<std::uint32_t>(StageOp::kBlendCurrentAlpha))
        return false;
    m_stageStates[stage][index] = value;
    m_fixedPixelDirty = true;
    return true;
}

bool COpenGLDevice::SetTexture(int stage, IGpuTexture* texture) {
    if (stage < 0 || stage >= static_cast<int>(m_textures.size()))
        return false;
    // The table records whether a stage has a texture, not which one. Swapping one texture for
    // another therefore leaves the key, and the program chosen by it, alone.
    if ((m_textures[stage] == nullptr) != (texture == nullptr))
        m_fixedPixelDirty = true;
    // A plain pointer: the caller keeps the texture, and its destructor clears the stage through
    // Forget.
    m_textures[stage] = static_cast<CGlTexture*>(texture);
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, texture != nullptr ? m_textures[stage]->m_name : 0);
    glBindSampler(stage, m_samplers[stage]);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

bool COpenGLDevice::SetTransform(TransformKind kind, const float matrix[16]) {
    const int index = static_cast<int>(kind);
    // The numbers 0, 1 and 2 are the order in which PrepareDraw multiplies the matrices.
    if (index < 0 || index > 2 || matrix == nullptr)
        return false;
    std::copy(matrix, matrix + 16, m_transforms[index].begin());
    return true;
}

// ---- vertex input ---------------------------------------------------------

std::unique_ptr<IGpuVertexDeclaration> COpenGLDevice::CreateVertexDeclaration(
    const std::vector<VertexElement>& elements) {
    if (elements.empty())
        return nullptr;
    return std::make_unique<CGlDeclaration>(this, elements);
}

bool COpenGLDevice::SetVertexDeclaration(IGpuVertexDeclaration* declaration) {
    m_declaration = static_cast<CGlDeclaration*>(declaration);
    // A declaration and a vertex format code exclude each other, and the one set last wins.
    // Setting null clears the declaration and leaves the format code as it is.
    if (m_declaration != nullptr)
        m_fvf = 0;
    return true;
}

bool COpenGLDevice::SetFvf(std::uint32_t fvf) {
    m_fvf = fvf;
    // A code of 0 clears the format without touching a declaration that is in use.
    if (fvf != 0)
        m_declaration = nullptr;
    return true;
}

std::unique_ptr<IGpuVertexBuffer> COpenGLDevice::CreateVertexBuffer(std::uint32_t length, bool dynamic) {
    if (length == 0)
        return nullptr;
    auto buffer = std::make_unique<CGlVertexBuffer>(this, length, dynamic);
    glGenBuffers(1, &buffer->m_name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->m_name);
    // Reserves the size without data; the first Unlock sends the contents.
    glBufferData(GL_ARRAY_BUFFER, length, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    return buffer;
}

std::unique_ptr<IGpuIndexBuffer> COpenGLDevice::CreateIndexBuffer(std::uint32_t length, bool bits32) {
    if (length == 0)
        return nullptr;
    auto buffer = std::make_unique<CGlIndexBuffer>(this, length, bits32);
    glGenBuffers(1, &buffer->m_name);
    // The element binding is stored in the bound vertex array, so ours is bound before the new
    // buffer is put there. The binding of the current index buffer is put back a few steps down.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->m_name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, length, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices != nullptr ? m_indices->m_name : 0);
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    return buffer;
}

bool COpenGLDevice::SetStreamSource(IGpuVertexBuffer* buffer, std::uint32_t stride) {
    m_stream = static_cast<CGlVertexBuffer*>(buffer);
    // A stride of 0 goes with no buffer, and PrepareDraw refuses to draw with either.
    m_stride = buffer != nullptr ? stride : 0;
    return true;
}

bool COpenGLDevice::SetIndices(IGpuIndexBuffer* buffer) {
    m_indices = static_cast<CGlIndexBuffer*>(buffer);
    return true;
}

std::vector<VertexElement> COpenGLDevice::CurrentLayout(bool& pretransformed, bool& hasColour0) const {
    std::vector<VertexElement> elements;
    if (m_declaration != nullptr) {
        elements = m_declaration->m_elements;
    } else if (m_fvf != 0) {
        // Elements follow one another without gaps in a fixed order: position, normal, diffuse
        // colour, texture coordinates. A position with colour and texture has them at 0, 12 and 16
        // in a vertex of 24 bytes.
        int offset = 0;
        auto add = [&](ElementType type, ElementUsage usage, int bytes) {
            elements.push_back(VertexElement{offset, type, usage, 0});
            offset += bytes;
        };
        // A transformed position takes precedence when both position bits are set, so a layout
        // gets one position at most.
        if (m_fvf & kFvfXyzRhw)
            add(ElementType::kFloat4, ElementUsage::kPositionT, 16);
        else if (m_fvf & kFvfXyz)
            add(ElementType::kFloat3, ElementUsage::kPosition, 12);
        if (m_fvf & kFvfNormal)
            add(ElementType::kFloat3, ElementUsage::kNormal, 12);
        if (m_fvf & kFvfDiffuse)
            add(ElementType::kColor, ElementUsage::kColor, 4);
        if (m_fvf & kFvfTex1)
            add(ElementType::kFloat2, ElementUsage::kTexCoord, 8);
    }
    pretransformed = false;
    hasColour0 = false;
    // Worked out from the finished list, so declarations and format codes are judged in the same
    // way.
    for (const auto& e : elements) {
        pretransformed |= e.usage == ElementUsage::kPositionT;
        hasColour0 |= e.usage == ElementUsage::kColor && e.usageIndex == 0;
    }
    return elements;
}

// ---- shaders --------------------------------------------------------------

std::unique_ptr<IGpuShader> COpenGLDevice::CreateShader(bool vertex, const std::uint8_t* code,
                                                        std::size_t length) {
    // Emptied on each attempt, so the log speaks of the last shader and not of an earlier failure.
    m_shaderLog.clear();
    if (code == nullptr || length == 0)
        return nullptr;
    std::string body;
    if (shader::IsByteCode(code, length)) {
        // Direct3D 9 byte code: translated once, here, into a body of ours.
        if (!shader::TranslateShader(code, length, vertex, body, m_shaderLog))
            return nullptr;
    } else {
        body.assign(reinterpret_cast<const char*>(code), length);
        // Text ends at the first zero byte, as a C string would.
        body.resize(std::strlen(body.c_str()));
    }
    const GLuint name = CompileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                     vertex ? glsl::VertexStage(body) : glsl::PixelStage(body), &m_shaderLog);
    if (name == 0)
        return nullptr;
    auto shader = std::make_unique<CGlShader>(this, vertex, name);
    // The body is kept for pixel stages alone: PixelStageOf needs it to build the version without
    // the alpha test.
    if (!vertex)
        shader->m_body = std::move(body);
    return shader;
}

std::unique_ptr<IGpuShader> COpenGLDevice::CreateVertexShader(const std::uint8_t* code, std::size_t length) {
    return CreateShader(true, code, length);
}

std::unique_ptr<IGpuShader> COpenGLDevice::CreatePixelShader(const std::uint8_t* code, std::size_t length) {
    return CreateShader(false, code, length);
}

bool COpenGLDevice::SetVertexShader(IGpuShader* shader) {
    auto* s = static_cast<CGlShader*>(shader);
    // A stage of the wrong kind is refused and the current one stays. Null is allowed and brings
    // back the fixed-function vertex stage.
    if (s != nullptr && !s->m_vertex)
        return false;
    m_vertexShader = s;
    return true;
}

bool COpenGLDevice::SetPixelShader(IGpuShader* shader) {
    auto* s = static_cast<CGlShader*>(shader);
    if (s != nullptr && s->m_vertex)
        return false;
    m_pixelShader = s;
    return true;
}

bool COpenGLDevice::SetVertexShaderConstantF(int firstRegister, const float* data, int registerCount) {
    if (data == nullptr || firstRegister < 0 || registerCount < 1 ||
        firstRegister + registerCount > glsl::kVertexRegisters)
        return false;
    // A register is four floats, so writing 2 registers from register 10 fills floats 40 to 47.
    // This is memory only; PrepareDraw sends them.
    std::copy(data, data + registerCount * 4, m_vertexConstants.begin() + firstRegister * 4);
    // Notes which registers changed since the last upload, so that PrepareDraw can send that part
    // to the program which already has the rest.
    m_vertexWritten.Add(firstRegister, firstRegister + registerCount);
    // Programs remember the version they were last sent. Raising it makes them all out of date
    // without visiting any of them.
    ++m_constantsVersion;
    return true;
}

bool COpenGLDevice::SetPixelShaderConstantF(int firstRegister, const float* data, int registerCount) {
    if (data == nullptr || firstRegister < 0 || registerCount < 1 ||
        firstRegister + registerCount > glsl::kPixelRegisters)
        return false;
    std::copy(data, data + registerCount * 4, m_pixelConstants.begin() + firstRegister * 4);
    m_pixelWritten.Add(firstRegister, firstRegister + registerCount);
    // The version is shared with the vertex registers, so a change to either has PrepareDraw look
    // at both; the two written ranges keep the uploads apart.
    ++m_constantsVersion;
    return true;
}

// The fixed-function table as the pixel stage sees it: stages after the
// first disabled one do nothing, so they are left out of the key.
void COpenGLDevice::FixedPixelTable(int colourOps[9], int alphaOps[9], int bound[3]) const {
    bool disabled = false;
    for (int stage = 0; stage < 3; ++stage) {
        const auto& s = m_stageStates[stage];
        // Stays true once set: with colour operations 4, 0, 5 the third stage is written as zeroes
        // although its states are set. Settings that cannot show thus do not produce further
        // programs.
        disabled = disabled || s[static_cast<int>(StageState::kColorOp)] == 0;
        colourOps[stage * 3 + 0] = disabled ? 0 : static_cast<int>(s[static_cast<int>(StageState::kColorOp)]);
        colourOps[stage * 3 + 1] =
            disabled ? 0 : static_cast<int>(s[static_cast<int>(StageState::kColorArg1)]);
        colourOps[stage * 3 + 2] =
            disabled ? 0 : static_cast<int>(s[static_cast<int>(StageState::kColorArg2)]);
        alphaOps[stage * 3 + 0] = disabled ? 0 : static_cast<int>(s[static_cast<int>(StageState::kAlphaOp)]);
        alphaOps[stage * 3 + 1] =
            disabled ? 0 : static_cast<int>(s[static_cast<int>(StageState::kAlphaArg1)]);
        alphaOps[stage * 3 + 2] =
            disabled ? 0 : static_cast<int>(s[static_cast<int>(StageState::kAlphaArg2)]);
        const auto& sampler = m_samplerStates[stage];
        // Counts as point sampling when magnifying and minifying both take the nearest pixel and
        // no mipmaps are used.
        const bool point =
            static_cast<Filter>(sampler[static_cast<int>(SamplerState::kMagFilter)]) == Filter::kPoint &&
            static_cast<Filter>(sampler[static_cast<int>(SamplerState::kMinFilter)]) == Filter::kPoint &&
            static_cast<Filter>(sampler[static_cast<int>(SamplerState::kMipFilter)]) == Filter::kNone;
        // 0 means no texture or a stage out of use, 2 a texture with plain point sampling, 1 any
        // other texture.
        bound[stage] = disabled || m_textures[stage] == nullptr ? 0 : point ? 2 : 1;
    }
}

GLuint COpenGLDevice::FixedPixelStage(const std::string& key, bool alphaTest, bool clampLast) {
    // The two switches become part of the key because they change the text of the stage, as in a
    // key ending "testclamp".
    const std::string stageKey = key + (alphaTest ? "test" : "plain") + (clampLast ? "clamp" : "");
    auto found = m_fixedPixels.find(stageKey);
    if (found != m_fixedPixels.end())
        return found->second;
    int colourOps[9], alphaOps[9], bound[3];
    // Reads the current states again instead of taking the key apart, so it must be called while
    // the key still matches them. CurrentProgram brings the key up to date just before.
    FixedPixelTable(colourOps, alphaOps, bound);
    const GLuint shader = CompileStage(
        GL_FRAGMENT_SHADER,
        glsl::PixelStage(glsl::FixedPixelBody(colourOps, alphaOps, bound, clampLast), alphaTest));
    // A stage that failed is not remembered, so the next draw that needs it compiles it again.
    if (shader != 0)
        m_fixedPixels.emplace(stageKey, shader);
    return shader;
}

GLuint COpenGLDevice::PixelStageOf(CGlShader* shader, bool alphaTest) {
    if (alphaTest)
        return shader->m_name;
    // The stage built by CreateShader includes the alpha test. The plain one is compiled the first
    // time a draw runs with the test off, and belongs to the shader, which deletes it.
    if (shader->m_plainName == 0)
        shader->m_plainName = CompileStage(GL_FRAGMENT_SHADER, glsl::PixelStage(shader->m_body, false));
    return shader->m_plainName;
}

// Programs are linked per pair of stages (null: the fixed-function stage,
// then also per fixed-function table). Pre-transformed vertices skip vertex
// processing: they take the fixed-function vertex stage even while a vertex
// program is bound (which stays bound for the next draw).
COpenGLDevice::Program* COpenGLDevice::CurrentProgram(bool pretransformed) {
    CGlShader* const vertexShader = pretransformed ? nullptr : m_vertexShader;
    // The key is rebuilt only when a fixed-function pixel stage is needed. While a pixel shader is
    // bound the flag stays set, and the changes are taken in at the first draw without one.
    if (m_pixelShader == nullptr && m_fixedPixelDirty) {
        int colourOps[9], alphaOps[9], bound[3];
        FixedPixelTable(colourOps, alphaOps, bound);
        m_fixedPixelKey.clear();
        // The commas keep neighbouring numbers apart: "1,12," and "11,2," would otherwise read the
        // same.
        for (int v : colourOps)
            m_fixedPixelKey += std::to_string(v) + ",";
        for (int v : alphaOps)
            m_fixedPixelKey += std::to_string(v) + ",";
        for (int v : bound)
            m_fixedPixelKey += std::to_string(v) + ",";
        m_fixedPixelDirty = false;
    }
    // Draws with the alpha test off use a pixel stage without it. The
    // fixed-function stage leaves its last clamp to a render target of bytes
    // (a pass over every pixel's four channels fewer); it keeps it for float
    // targets and for the window, whose format the display chooses.
    const bool alphaTest = m_renderStates[static_cast<int>(RenderState::kAlphaTestEnable)] != 0;
    const bool clampLast = m_renderTarget == nullptr || m_renderTarget->m_floatColour;
    // The table counts only without a pixel shader; with one it is left empty, so changes to the
    // stages do not link the same pair again.
    const auto key = std::make_tuple(
        vertexShader, m_pixelShader,
        (m_pixelShader == nullptr ? m_fixedPixelKey + (clampLast ? "clamp" : "") : std::string()) +
            (alphaTest ? "test" : "plain"));
    auto found = m_programs.find(key);
    // Points into the map, as m_constantsProgram does; DropPrograms clears that pointer before it
    // erases the entry.
    if (found != m_programs.end())
        return &found->second;
    const GLuint pixelStage = m_pixelShader != nullptr
                                  ? PixelStageOf(m_pixelShader, alphaTest)
                                  : FixedPixelStage(m_fixedPixelKey, alphaTest, clampLast);
    // No entry is made for a failed stage, nor for a failed link below, so the draw fails and the
    // next one tries again.
    if (pixelStage == 0)
        return nullptr;
    Program p;
    p.program = glCreateProgram();
    glAttachShader(p.program, vertexShader != nullptr ? vertexShader->m_name : m_fixedVertex);
    glAttachShader(p.program, pixelStage);
    glLinkProgram(p.program);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p.program);
        return nullptr;
    }
    p.fixedVertex = vertexShader == nullptr;
    p.fixedPixel = m_pixelShader == nullptr;
    // A uniform the linker dropped gets location -1, and OpenGL ignores values sent there. That is
    // why most uploads in PrepareDraw do without a test.
    p.vertexConstants = glGetUniformLocation(p.program, "vr_vsConst");
    p.pixelConstants = glGetUniformLocation(p.program, "vr_psConst");
    p.vertexConstantCount = RegisterArrayLength(p.program, "vr_vsConst", p.vertexConstants);
    p.pixelConstantCount = RegisterArrayLength(p.program, "vr_psConst", p.pixelConstants);
    p.halfPixel = glGetUniformLocation(p.program, "vr_halfPixel");
    p.fragRow = glGetUniformLocation(p.program, "vr_fragRow");
    p.alphaFunc = glGetUniformLocation(p.program, "vr_alphaFunc");
    p.alphaRef = glGetUniformLocation(p.program, "vr_alphaRef");
    p.ffPretransformed = glGetUniformLocation(p.program, "vr_ffPretransformed");
    p.ffMatrix = glGetUniformLocation(p.program, "vr_ffMatrix");
    p.ffViewport = glGetUniformLocation(p.program, "vr_ffViewport");
    p.ffLighting = glGetUniformLocation(p.program, "vr_ffLighting");
    p.ffHasColor0 = glGetUniformLocation(p.program, "vr_ffHasColor0");
    p.ffTFactor = glGetUniformLocation(p.program, "vr_ffTFactor");
    // glUniform acts on the program in use, so the new one is selected before its samplers are
    // set.
    glUseProgram(p.program);
    for (int i = 0; i < glsl::kSamplers; ++i) {
        // Sampler i reads texture unit i for as long as the program lives, so SetTexture only has
        // to bind to the unit of the stage.
        const std::string name = "vr_s" + std::to_string(i);
        glUniform1i(glGetUniformLocation(p.program, name.c_str()), i);
    }
    return &m_programs.emplace(key, p).first->second;
}

// For code that binds a texture just to create, fill or read it: without this, the next draw would
// sample that texture on stage 0.
void COpenGLDevice::RestoreStageZero() {
    // Unit 0 is the active unit outside the calls that switch it.
    glBindTexture(GL_TEXTURE_2D, m_textures[0] != nullptr ? m_textures[0]->m_name : 0);
}

// The keys hold shader addresses. A program left behind would be found again by a new shader that
// happens to get the same address, and would draw with the old stages.
void COpenGLDevice::DropPrograms(CGlShader* shader) {
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (std::get<0>(it->first) == shader || std::get<1>(it->first) == shader) {
            if (m_constantsProgram == &it->second)
                m_constantsProgram = nullptr;
            glDeleteProgram(it->second.program);
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
}

// Gets everything in place for one draw, in an order that matters. The layout tells whether
// vertices are pre-transformed, which picks the program; the back buffer leaves the window before
// the targets are bound and before the uniforms that depend on OnWindow are worked out; the vertex
// array comes last. False means the draw must not be made.
bool COpenGLDevice::PrepareDraw(int baseVertex) {
    if (!Usable() || m_stream == nullptr || m_stride == 0)
        return false;
    if (m_declaration == nullptr && m_fvf == 0)
        return false;
    // The vertex array keeps its layout while stream, stride, layout and base
    // vertex stay the same; the layout is only read when it changes (what it
    // holds decides the vertex stage).
    const LayoutKey layoutKey{m_stream, m_stride, m_declaration, m_fvf, baseVertex};
    const bool layoutKept = m_layoutValid && layoutKey == m_layoutKey;
    std::vector<VertexElement> layout;
    if (!layoutKept) {
        // Cleared while the layout is being replaced, so an early return cannot leave the old key
        // marked as current.
        m_layoutValid = false;
        layout = CurrentLayout(m_layoutPretransformed, m_layoutHasColour0);
        if (layout.empty())
            return false;
    }
    const bool pretransformed = m_layoutPretransformed, hasColour0 = m_layoutHasColour0;
    Program* p = CurrentProgram(pretransformed);
    if (p == nullptr)
        return false;
    // With the depth test off, depth plays no part: the back buffer may stay on the window and a
    // recorded clear may wait.
    if (m_renderStates[static_cast<int>(RenderState::kZEnable)] != 0) {
        if (OnWindow() && m_depthSurface != nullptr && !MoveBackBufferOffWindow())
            return false;
        // A clear recorded for another surface stays recorded until a draw tests depth with that
        // surface bound or a different clear pushes it out.
        if (m_pendingDepthClear.surface == m_depthSurface)
            FlushDepthClear();
    }
    glUseProgram(p->program);
    BindDrawTargets();

    // Equal versions mean the program already has the current registers, and nothing is sent.
    if (p->constantsVersion != m_constantsVersion) {
        // A program keeps what it was sent: the one that took the last upload
        // needs only the registers written since; any other takes them all.
        const bool sinceLast = p == m_constantsProgram;
        SendRegisters(p->vertexConstants, p->vertexConstantCount, m_vertexConstants, glsl::kVertexRegisters,
                      !sinceLast, m_vertexWritten.first, m_vertexWritten.end);
        SendRegisters(p->pixelConstants, p->pixelConstantCount, m_pixelConstants, glsl::kPixelRegisters,
                      !sinceLast, m_pixelWritten.first, m_pixelWritten.end);
        // The ranges start again for the program just served. Any other program has missed those
        // registers, which is why it takes the full arrays when its turn comes.
        m_vertexWritten = RegisterRange{};
        m_pixelWritten = RegisterRange{};
        m_constantsProgram = p;
        p->constantsVersion = m_constantsVersion;
    }
    // Clip space is 2 wide, so a pixel in a viewport 640 wide covers 2 / 640 and half a pixel is 1
    // / 640.
    const float halfPixel[2] = {1.0f / static_cast<float>(m_viewport.width),
                                1.0f / static_cast<float>(m_viewport.height)};
    // Uniforms belong to their program, so the last values sent are remembered per program, and a
    // repeated one costs no call.
    if (halfPixel[0] != p->sentHalfPixel[0] || halfPixel[1] != p->sentHalfPixel[1]) {
        glUniform2f(p->halfPixel, halfPixel[0], halfPixel[1]);
        p->sentHalfPixel[0] = halfPixel[0];
        p->sentHalfPixel[1] = halfPixel[1];
    }
    if (p->fragRow >= 0) {
        // An offset and a factor for the row: a window 480 high gives 480 and -1, which turns a
        // row counted from the bottom into one from the top, 0.5 into 479.5. Other targets take 0
        // and 1, which leaves the row as it is.
        const float fragRow[2] = {OnWindow() ? static_cast<float>(m_renderTarget->m_height) : 0.0f,
                                  OnWindow() ? -1.0f : 1.0f};
        if (fragRow[0] != p->sentFragRow[0] || fragRow[1] != p->sentFragRow[1]) {
            glUniform2f(p->fragRow, fragRow[0], fragRow[1]);
            p->sentFragRow[0] = fragRow[0];
            p->sentFragRow[1] = fragRow[1];
        }
    }

    const bool alphaTest = m_renderStates[static_cast<int>(RenderState::kAlphaTestEnable)] != 0;
    const GLint alphaFunc =
        alphaTest ? static_cast<GLint>(m_renderStates[static_cast<int>(RenderState::kAlphaFunc)])
                  : static_cast<GLint>(CompareFunc::kAlways);
    if (alphaFunc != p->sentAlphaFunc) {
        glUniform1i(p->alphaFunc, alphaFunc);
        p->sentAlphaFunc = alphaFunc;
    }
    // Only the low eight bits count: 0x180 is taken as 0x80.
    const GLint alphaRef =
        static_cast<GLint>(m_renderStates[static_cast<int>(RenderState::kAlphaRef)] & 0xFF);
    if (alphaRef != p->sentAlphaRef) {
        glUniform1i(p->alphaRef, alphaRef);
        p->sentAlphaRef = alphaRef;
    }

    if (p->fixedVertex) {
        glUniform1i(p->ffPretransformed, pretransformed ? 1 : 0);
        float wv[16], wvp[16];
        // Vertices are row vectors here, so transform 0 applies first, then 1, then 2, and the
        // product is written in that order.
        MultiplyRowMajor(m_transforms[0].data(), m_transforms[1].data(), wv);
        MultiplyRowMajor(wv, m_transforms[2].data(), wvp);
        // Row-major data read as column-major is the transpose, which applied
        // to a column vector is the row vector times the matrix.
        glUniformMatrix4fv(p->ffMatrix, 1, GL_FALSE, wvp);
        glUniform4f(p->ffViewport, static_cast<float>(m_viewport.x), static_cast<float>(m_viewport.y),
                    static_cast<float>(m_viewport.width), static_cast<float>(m_viewport.height));
        glUniform1i(p->ffLighting, m_renderStates[static_cast<int>(RenderState::kLighting)] != 0 ? 1 : 0);
        glUniform1i(p->ffHasColor0, hasColour0 ? 1 : 0);
    }
    if (p->fixedPixel) {
        float factor[4];
        ColourToFloats(m_renderStates[static_cast<int>(RenderState::kTextureFactor)], factor);
        glUniform4fv(p->ffTFactor, 1, factor);
    }

    glBindVertexArray(m_vao);
    // The vertex array still holds this layout, so the attribute calls below are skipped.
    if (layoutKept)
        return true;
    // glVertexAttribPointer records the buffer bound here for each attribute, so the stream has to
    // be bound before the loop over the elements.
    glBindBuffer(GL_ARRAY_BUFFER, m_stream->m_name);
    // Everything is switched off first: an attribute left on from an earlier layout would go on
    // reading from that layout's buffer.
    for (int location = 0; location < glsl::kAttributeCount; ++location)
        glDisableVertexAttribArray(location);
    // Elements a layout lacks read as the design's defaults: white diffuse.
    glVertexAttrib4f(glsl::kLocColor0, 1.0f, 1.0f, 1.0f, 1.0f);
    // These constants are read while the attribute's array is off: a missing second colour is zero
    // in all four parts, and missing texture coordinates are 0, 0, 0, 1.
    glVertexAttrib4f(glsl::kLocColor1, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int t = 0; t < glsl::kMaxTexCoords; ++t)
        glVertexAttrib4f(glsl::kLocTexCoord0 + t, 0.0f, 0.0f, 0.0f, 1.0f);
    // The base vertex is applied by moving the start of the attributes: base 100 with a stride of
    // 24 adds 2400 bytes to each offset. That is why it belongs to the layout key, and why the
    // indexed draw call is not told of it.
    const std::uintptr_t base =
        static_cast<std::uintptr_t>(static_cast<std::intptr_t>(baseVertex) * m_stride);
    for (const auto& element : layout) {
        GLenum type;
        GLboolean normalised;
        int bytes;
        const int components = ElementComponents(element.type, type, normalised, bytes);
        const int location = ElementLocation(element);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, type, normalised, static_cast<GLsizei>(m_stride),
                              reinterpret_cast<const void*>(base + element.offset));
    }
    // Recorded after all attributes are set, so the key does not describe a half-written array.
    m_layoutKey = layoutKey;
    m_layoutValid = true;
    return true;
}

bool COpenGLDevice::DrawPrimitive(Primitive type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    // A base of 0, because the start vertex goes to glDrawArrays. Draws from different places in
    // one buffer can so share the layout.
    if (!PrepareDraw(0))
        return false;
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex), VertexCount(type, primitiveCount));
    return glGetError() == GL_NO_ERROR;
}

bool COpenGLDevice::DrawIndexedPrimitive(Primitive type, int baseVertex, std::uint32_t, std::uint32_t,
                                         std::uint32_t startIndex, std::uint32_t primitiveCount) {
    // The two unnamed arguments, the vertex range, are not needed by glDrawElements.
    if (m_indices == nullptr || !PrepareDraw(baseVertex))
        return false;
    // Bound after PrepareDraw has bound the vertex array, which stores this binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->m_name);
    // The start is given to OpenGL in bytes: index 30 lies at byte 60 with 16-bit indices and at
    // 120 with 32-bit ones.
    const std::size_t width = m_indices->m_bits32 ? 4 : 2;
    glDrawElements(PrimitiveMode(type), VertexCount(type, primitiveCount),
                   m_indices->m_bits32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(startIndex * width));
    return glGetError() == GL_NO_ERROR;
}

// ---- objects going away ---------------------------------------------------

void COpenGLDevice::Forget(CGlSurface* surface) {
    // Our framebuffer lets go of the surface's object now: it is deleted
    // next, and would stay attached there (a new object may take its name).
    const Attached gone = AttachedOf(surface);
    // The window and surfaces without an object have the name 0, and an empty attachment point has
    // it too; the test keeps them from being taken for a match.
    if (gone.name != 0 && (gone == m_attachedColour || gone == m_attachedDepth)) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        if (gone == m_attachedColour)
            AttachAt(nullptr, GL_COLOR_ATTACHMENT0, m_attachedColour);
        if (gone == m_attachedDepth)
            AttachAt(nullptr, GL_DEPTH_ATTACHMENT, m_attachedDepth);
        // Makes the next BindDrawTargets compare again and attach what is then wanted in the place
        // of what went.
        m_targetsChanged = true;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFramebuffer());
    }
    if (m_renderTarget == surface) {
        // Drawing falls back to the back buffer. When the back buffer itself is going there is
        // nothing to fall back to, and the target becomes null.
        m_renderTarget = surface == m_backBuffer.get() ? nullptr : m_backBuffer.get();
        TargetsChanged();
    }
    // A clear recorded for this surface has nothing left to act on, and keeping it would leave a
    // pointer to a destroyed object.
    if (m_pendingDepthClear.surface == surface)
        m_pendingDepthClear = PendingDepthClear{};
    if (m_depthSurface == surface) {
        // Unlike the colour target this does not fall back to the device's own depth buffer; draws
        // go without depth until another is set.
        m_depthSurface = nullptr;
        TargetsChanged();
    }
}

void COpenGLDevice::Forget(CGlTexture* texture) {
    // A texture may sit on several stages, so the search goes through all of them. SetTexture also
    // unbinds the name and marks the fixed-function table.
    for (int stage = 0; stage < static_cast<int>(m_textures.size()); ++stage)
        if (m_textures[stage] == texture)
            SetTexture(stage, nullptr);
}

void COpenGLDevice::Forget(CGlVertexBuffer* buffer) {
    // The layout key compares addresses. A new buffer created at the same address would look
    // unchanged while the attributes still refer to the deleted one, so the layout is set anew.
    m_layoutValid = false;
    if (m_stream == buffer)
        SetStreamSource(nullptr, 0);
}

void COpenGLDevice::Forget(CGlIndexBuffer* buffer) {
    // The index buffer is not part of the layout key and is bound for each indexed draw, so the
    // layout can stay.
    if (m_indices == buffer)
        m_indices = nullptr;
}

void COpenGLDevice::Forget(CGlDeclaration* declaration) {
    // As for vertex buffers: another declaration could be given this address and pass for the one
    // that is gone.
    m_layoutValid = false;
    if (m_declaration == declaration)
        m_declaration = nullptr;
}

void COpenGLDevice::Forget(CGlShader* shader) {
    // Draws after this use the fixed-function stage in its place.
    if (m_vertexShader == shader)
        m_vertexShader = nullptr;
    if (m_pixelShader == shader)
        m_pixelShader = nullptr;
    // Comes before the destructor deletes the stages, so no program in the map refers to a shader
    // that no longer exists.
    DropPrograms(shader);
}

}  // namespace platform::gpu
