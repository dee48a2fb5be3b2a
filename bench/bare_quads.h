#pragma once

// The bare programs' drawing (bench/graphics/bare_quad_frames, bench/startup/bare_idle_frames): textured
// quads drawn the plain OpenGL 3.3 way a hand-written game loop draws pictures. One program, one
// texture a picture (of the quad's size, RGBA8, nearest or linear filtering as the quad asks), and
// each frame one batch: the quads' vertices rebuilt and uploaded in one call, the target cleared,
// then one draw a texture, in order, with blending (source alpha over) switched on only for the
// quads that are drawn blended. A blended quad's picture is translucent in its 2-pixel edge; an
// unblended one's is opaque throughout. The caller's OpenGL context must be current.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barequads {

struct Quad {
    int x = 0;  // top-left corner in pixels, from the window's top-left
    int y = 0;
    int width = 0;
    int height = 0;
    bool blended = true;
    bool linear = false;  // linear filtering (else nearest)
};

class CQuadBatch {
public:
    // The program, the quads' textures (one a quad, of its size) and the vertex buffer for `quads` on
    // a target of width x height. False when the program does not link.
    bool Init(const std::vector<Quad>& quads, int width, int height) {
        m_program = glCreateProgram();
        glAttachShader(m_program, Compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(m_program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glLinkProgram(m_program);
        GLint linked = GL_FALSE;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
            return false;
        glUseProgram(m_program);
        glUniform2f(glGetUniformLocation(m_program, "screen"), static_cast<float>(width),
                    static_cast<float>(height));
        glUniform1i(glGetUniformLocation(m_program, "picture"), 0);

        m_textures.resize(quads.size());
        glGenTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const Quad& quad = quads[i];
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(quad.width) * quad.height);
            for (int y = 0; y < quad.height; ++y)
                for (int x = 0; x < quad.width; ++x)
                    pixels[static_cast<std::size_t>(y) * quad.width + x] =
                        (quad.blended && (x < 2 || y < 2) ? 0x80000000u : 0xFF000000u) |
                        static_cast<std::uint32_t>(x * 7 + y * 3 + static_cast<int>(i));
            glBindTexture(GL_TEXTURE_2D, m_textures[i]);
            const GLint filter = quad.linear ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, quad.width, quad.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         pixels.data());
        }
        glGenVertexArrays(1, &m_vertexArray);
        glBindVertexArray(m_vertexArray);
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * 6 * 4 * sizeof(float)), nullptr,
                     GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<void*>(2 * sizeof(float)));
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, width, height);
        return true;
    }

    // One frame of the quads as they stand now (the same count and pictures as at Init, anywhere).
    void Draw(const std::vector<Quad>& quads) {
        // The batch is rebuilt every frame, as a sprite renderer does for a scene that may move.
        m_vertices.clear();
        for (const Quad& q : quads) {
            const float l = static_cast<float>(q.x), t = static_cast<float>(q.y);
            const float r = l + static_cast<float>(q.width), b = t + static_cast<float>(q.height);
            for (const float v : {l, t, 0.f, 0.f, r, t, 1.f, 0.f, l, b, 0.f, 1.f,
                                  r, t, 1.f, 0.f, r, b, 1.f, 1.f, l, b, 0.f, 1.f})
                m_vertices.push_back(v);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)),
                        m_vertices.data());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        bool blending = false;
        glDisable(GL_BLEND);
        for (std::size_t i = 0; i < m_textures.size() && i < quads.size(); ++i) {
            if (quads[i].blended != blending) {
                blending = quads[i].blended;
                if (blending)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            glBindTexture(GL_TEXTURE_2D, m_textures[i]);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        }
    }

private:
    static constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 texel;
uniform vec2 screen;
void main() {
    texel = uv;
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
})";
    static constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 texel;
out vec4 colour;
uniform sampler2D picture;
void main() { colour = texture(picture, texel); })";

    static GLuint Compile(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
    std::vector<GLuint> m_textures;
    std::vector<float> m_vertices;
};

}  // namespace barequads
