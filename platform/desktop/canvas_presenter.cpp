/*
 * Uploads the canvas into a texture, attaches that texture to a framebuffer object and blits it
 * upside down into the window's framebuffer, so no shader or vertex is involved. Draw first notes
 * the GL state it is about to change, makes the texture anew only when the size differs, and can
 * copy the drawn rows back from the window. The GL functions are looked up again in every call.
 */
#include "platform/desktop/canvas_presenter.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace platform::desktop {
namespace {

// These are OpenGL's standard enum values. No GL header is included, so the compiler cannot check
// them.
constexpr unsigned kTexture2D = 0x0DE1;
constexpr unsigned kTextureBinding2D = 0x8069;
constexpr unsigned kRgba8 = 0x8058;
// Together with kUnsignedByte this means bytes in the memory order B, G, R, A, which is the
// canvas's layout; upload and read-back both use the pair.
constexpr unsigned kBgra = 0x80E1;
constexpr unsigned kUnsignedByte = 0x1401;
constexpr unsigned kTextureMinFilter = 0x2801;
constexpr unsigned kTextureMagFilter = 0x2800;
constexpr int kNearest = 0x2600;
constexpr unsigned kReadFramebuffer = 0x8CA8;
constexpr unsigned kDrawFramebuffer = 0x8CA9;
constexpr unsigned kReadFramebufferBinding = 0x8CAA;
constexpr unsigned kDrawFramebufferBinding = 0x8CA6;
constexpr unsigned kColorAttachment0 = 0x8CE0;
constexpr unsigned kColorBufferBit = 0x4000;
constexpr unsigned kUnpackAlignment = 0x0CF5;
constexpr unsigned kUnpackRowLength = 0x0CF2;
constexpr unsigned kPackAlignment = 0x0D05;
constexpr unsigned kScissorTest = 0x0C11;
constexpr unsigned kReadBuffer = 0x0C02;
constexpr unsigned kBack = 0x0405;

// GL functions fetched at run time, so this code needs no GL library at link time. The signatures
// must match GL's own, because the cast in Load hides a mismatch.
struct Gl {
    void (*genTextures)(int, unsigned*);
    void (*deleteTextures)(int, const unsigned*);
    void (*bindTexture)(unsigned, unsigned);
    void (*texImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    void (*texSubImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    void (*texParameteri)(unsigned, unsigned, int);
    void (*genFramebuffers)(int, unsigned*);
    void (*deleteFramebuffers)(int, const unsigned*);
    void (*bindFramebuffer)(unsigned, unsigned);
    void (*framebufferTexture2D)(unsigned, unsigned, unsigned, unsigned, int);
    void (*blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned);
    void (*getIntegerv)(unsigned, int*);
    void (*pixelStorei)(unsigned, int);
    unsigned char (*isEnabled)(unsigned);
    void (*enable)(unsigned);
    void (*disable)(unsigned);
    void (*readBuffer)(unsigned);
    void (*readPixels)(int, int, int, int, unsigned, unsigned, void*);

    // Stops at the first missing name and leaves the later pointers null, so the struct is usable
    // only after a true result. A GL context must be current.
    bool Load() {
        const auto get = [](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(SDL_GL_GetProcAddress(name));
            return f != nullptr;
        };
        return get(genTextures, "glGenTextures") && get(deleteTextures, "glDeleteTextures") &&
               get(bindTexture, "glBindTexture") && get(texImage2D, "glTexImage2D") &&
               get(texSubImage2D, "glTexSubImage2D") && get(texParameteri, "glTexParameteri") &&
               get(genFramebuffers, "glGenFramebuffers") && get(deleteFramebuffers, "glDeleteFramebuffers") &&
               get(bindFramebuffer, "glBindFramebuffer") &&
               get(framebufferTexture2D, "glFramebufferTexture2D") &&
               get(blitFramebuffer, "glBlitFramebuffer") && get(getIntegerv, "glGetIntegerv") &&
               get(pixelStorei, "glPixelStorei") && get(isEnabled, "glIsEnabled") &&
               get(enable, "glEnable") && get(disable, "glDisable") && get(readBuffer, "glReadBuffer") &&
               get(readPixels, "glReadPixels");
    }
};

}  // namespace

bool CCanvasPresenter::Draw(int drawableHeight, int barHeight, const std::uint32_t* pixels, int width,
                            int height, std::uint32_t* readBack) {
    Gl gl{};
    // Tested before any GL state is touched, so a false result leaves the context as it was. An
    // empty canvas is refused here too.
    if (!pixels || width < 1 || height < 1 || !gl.Load())
        return false;
    int read = 0, draw = 0, texture = 0, alignment = 4, rowLength = 0, packAlignment = 4, readBuffer = 0;
    gl.getIntegerv(kReadFramebufferBinding, &read);
    gl.getIntegerv(kDrawFramebufferBinding, &draw);
    gl.getIntegerv(kTextureBinding2D, &texture);
    gl.getIntegerv(kUnpackAlignment, &alignment);
    gl.getIntegerv(kUnpackRowLength, &rowLength);
    gl.getIntegerv(kPackAlignment, &packAlignment);
    const bool scissor = gl.isEnabled(kScissorTest) != 0;

    // True on the first call and after a resize. While the size stays, both objects are reused and
    // only the pixels are sent.
    if (width != m_width || height != m_height || !m_texture) {
        if (m_texture)
            gl.deleteTextures(1, &m_texture);
        if (m_framebuffer)
            gl.deleteFramebuffers(1, &m_framebuffer);
        gl.genTextures(1, &m_texture);
        gl.bindTexture(kTexture2D, m_texture);
        // Only level 0 is ever filled. GL's default minifying filter expects mipmaps, and the
        // nearest filter does not.
        gl.texParameteri(kTexture2D, kTextureMinFilter, kNearest);
        gl.texParameteri(kTexture2D, kTextureMagFilter, kNearest);
        // The null pointer only reserves storage; the pixels follow in texSubImage2D below, on
        // this call as on later ones.
        gl.texImage2D(kTexture2D, 0, static_cast<int>(kRgba8), width, height, 0, kBgra, kUnsignedByte,
                      nullptr);
        gl.genFramebuffers(1, &m_framebuffer);
        gl.bindFramebuffer(kReadFramebuffer, m_framebuffer);
        gl.framebufferTexture2D(kReadFramebuffer, kColorAttachment0, kTexture2D, m_texture, 0);
        m_width = width;
        m_height = height;
    }
    gl.bindTexture(kTexture2D, m_texture);
    // The canvas rows are packed without gaps. With an alignment of 8 left by the caller, a canvas
    // 3 pixels wide would be read as 16 bytes a row instead of 12.
    gl.pixelStorei(kUnpackAlignment, 4);
    gl.pixelStorei(kUnpackRowLength, 0);
    gl.texSubImage2D(kTexture2D, 0, 0, 0, width, height, kBgra, kUnsignedByte, pixels);
    gl.bindFramebuffer(kReadFramebuffer, m_framebuffer);
    gl.bindFramebuffer(kDrawFramebuffer, 0);
    // A blit is clipped by the scissor box, so a box left by the caller could cut the picture.
    if (scissor)
        gl.disable(kScissorTest);
    // Texture row 0 is the picture's top row: it goes to the client's top,
    // right under the bar (OpenGL counts rows from the bottom).
    const int top = drawableHeight - barHeight;
    // The destination's y runs downwards, which flips the picture. With a drawable of 620 rows, a
    // bar of 20 and a canvas of 600, top is 600: the target spans 600 to 0, and texture row 0
    // lands in GL row 599, just under the bar.
    gl.blitFramebuffer(0, 0, width, height, 0, top, width, top - height, kColorBufferBit, kNearest);
    if (readBack) {
        gl.getIntegerv(kReadBuffer, &readBuffer);
        gl.bindFramebuffer(kReadFramebuffer, 0);
        gl.readBuffer(kBack);
        gl.pixelStorei(kPackAlignment, 4);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * height);
        // The same rectangle the blit has just filled, given by its lower edge. GL delivers the
        // lowest row first, so the rows go through a temporary and are copied in reverse: at a
        // height of 600, row 0 of readBack comes from row 599.
        gl.readPixels(0, top - height, width, height, kBgra, kUnsignedByte, rows.data());
        for (int y = 0; y < height; ++y)
            std::memcpy(readBack + static_cast<std::size_t>(y) * width,
                        rows.data() + static_cast<std::size_t>(height - 1 - y) * width,
                        static_cast<std::size_t>(width) * 4);
        gl.readBuffer(static_cast<unsigned>(readBuffer));
        gl.pixelStorei(kPackAlignment, packAlignment);
    }
    if (scissor)
        gl.enable(kScissorTest);
    // Reading and drawing are put back separately, since the caller may have had a different
    // framebuffer bound to each.
    gl.bindFramebuffer(kReadFramebuffer, static_cast<unsigned>(read));
    gl.bindFramebuffer(kDrawFramebuffer, static_cast<unsigned>(draw));
    gl.bindTexture(kTexture2D, static_cast<unsigned>(texture));
    gl.pixelStorei(kUnpackAlignment, alignment);
    gl.pixelStorei(kUnpackRowLength, rowLength);
    return true;
}

}  // namespace platform::desktop
