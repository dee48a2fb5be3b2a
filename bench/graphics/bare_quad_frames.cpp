// The baseline of the second-screen frame time: a bare SDL2 + OpenGL program that opens the hidden
// window the program opens (OpenGL 3.3 core, double-buffered) and, frame after frame, pumps SDL's
// events, draws the second screen's textured quads in one batch (one vertex upload, one draw a
// texture, alpha blended) and swaps, waiting WAIT_MS after each frame as the sample's script does
// with the sprite engine's frame wait. It runs until first_frame_probe ends it, or FRAMES frames.
//
// Usage: bare_quad_frames [WIDTH HEIGHT WAIT_MS FRAMES]
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Quad {
    int x, y, width, height;
};

// The second screen once its motions are done, as the program draws it (its draws' pixel counts
// taken once with occlusion queries): the background, the full gauge, the numeral's three digits
// (64-pixel glyphs with a 2-pixel edge: 36 x 68), the box and its child.
const Quad kQuads[] = {{0, 0, 1280, 720},  {320, 192, 640, 48},  {592, 280, 36, 68}, {628, 280, 36, 68},
                       {664, 280, 36, 68}, {900, 440, 160, 120}, {956, 476, 48, 48}};

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 texel;
uniform vec2 screen;
void main() {
    texel = uv;
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
})";
const char* kFragmentShader = R"(#version 330 core
in vec2 texel;
out vec4 colour;
uniform sampler2D picture;
void main() { colour = texture(picture, texel); })";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
    const int height = argc > 2 ? std::atoi(argv[2]) : 720;
    const int waitMs = argc > 3 ? std::atoi(argv[3]) : 1;
    const long frames = argc > 4 ? std::atol(argv[4]) : 100000;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "screen"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1i(glGetUniformLocation(program, "picture"), 0);

    // One texture a quad, of the quad's size, translucent at the edges as the sample's pictures are.
    std::vector<GLuint> textures(std::size(kQuads));
    glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const Quad& quad = kQuads[i];
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(quad.width) * quad.height);
        for (int y = 0; y < quad.height; ++y)
            for (int x = 0; x < quad.width; ++x)
                pixels[static_cast<std::size_t>(y) * quad.width + x] =
                    (x < 2 || y < 2 ? 0x80000000u : 0xFF000000u) |
                    static_cast<std::uint32_t>(x * 7 + y * 3 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, quad.width, quad.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
    }
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size(kQuads) * 6 * 4 * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);

    std::vector<float> vertices;
    for (long frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        // The batch is rebuilt every frame, as a sprite renderer does for a scene that may move.
        vertices.clear();
        for (const Quad& q : kQuads) {
            const float l = static_cast<float>(q.x), t = static_cast<float>(q.y);
            const float r = l + static_cast<float>(q.width), b = t + static_cast<float>(q.height);
            for (const float v : {l, t, 0.f, 0.f, r, t, 1.f, 0.f, l, b, 0.f, 1.f,
                                  r, t, 1.f, 0.f, r, b, 1.f, 1.f, l, b, 0.f, 1.f})
                vertices.push_back(v);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                        vertices.data());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        }
        SDL_GL_SwapWindow(window);
        if (waitMs > 0)
            SDL_Delay(static_cast<Uint32>(waitMs));
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
