// The GPU pass of Scene3D views: one prepared frame drawn offscreen with OpenGL ES 3 on a
// surfaceless EGL display (Mesa; its software rasteriser where there is no GPU) and read back.
//
// Each thread that draws keeps one context with the two programs and their vertex layouts; a frame
// renders into a 4-sample colour and depth buffer, resolves into a one-sample image and copies that
// back row by row. The projection the renderer makes maps depth to 0..1; the vertex stage stretches
// it to the -w..w clip range of GL so that near and far clip exactly where the renderer put them.
#include "ui/paint/scene3d.hpp"

#include "ui/paint/render.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace ui {

namespace {

const char* kVertexSource = R"(#version 300 es
layout(std140) uniform Scene {
    mat4 seen;
    vec4 eye;
    // The light everywhere, and (in w) how many lights there are.
    vec4 ambient;
    vec4 light_from[4];
    vec4 light_color[4];
};
#ifdef SOLID
layout(location = 0) in vec3 at;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
out vec3 corner_at;
out vec3 corner_normal;
out vec4 corner_color;
void main() {
    gl_Position = seen * vec4(at, 1.0);
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    corner_at = at;
    corner_normal = normal;
    corner_color = color;
}
#else
layout(location = 0) in vec3 at;
layout(location = 1) in vec4 color;
out vec4 end_color;
void main() {
    gl_Position = seen * vec4(at, 1.0);
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    end_color = color;
}
#endif
)";

const char* kFragmentSource = R"(#version 300 es
precision highp float;
layout(std140) uniform Scene {
    mat4 seen;
    vec4 eye;
    vec4 ambient;
    vec4 light_from[4];
    vec4 light_color[4];
};
out vec4 outColor;
#ifdef SOLID
in vec3 corner_at;
in vec3 corner_normal;
in vec4 corner_color;
void main() {
    vec3 towards = normalize(eye.xyz - corner_at);
    vec3 n = normalize(corner_normal);
    // (A sheet is lit on the side it's seen from.)
    if (dot(n, towards) < 0.0) n = -n;
    vec3 light = ambient.xyz;
    vec3 shine = vec3(0.0);
    int count = int(ambient.w);
    for (int i = 0; i < 4; ++i) {
        if (i >= count) break;
        vec3 source = normalize(light_from[i].xyz);
        float facing = max(dot(n, source), 0.0);
        light += facing * light_color[i].xyz;
        if (facing > 0.0) {
            vec3 middle = normalize(source + towards);
            shine += pow(max(dot(n, middle), 0.0), 40.0) * 0.22 * light_color[i].xyz;
        }
    }
    outColor = vec4(corner_color.rgb * light + shine, corner_color.a);
}
#else
in vec4 end_color;
void main() {
    outColor = vec4(end_color.rgb, 1.0);
}
#endif
)";

struct Program {
    GLuint program = 0;
    GLuint vertexArray = 0;
};

struct GpuContext {
    bool tried = false;
    bool ready = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    Program solid;
    Program line;
    GLint samples = 4;
};

thread_local GpuContext tGpu;

GLuint compile(GLenum stage, const char* kind, const char* source) {
    GLuint shader = glCreateShader(stage);
    const char* parts[2] = {nullptr, source};
    // The #version line must come first, so the kind goes in right after it.
    const char* newline = std::strchr(source, '\n');
    std::string head(source, size_t(newline - source + 1));
    head += kind;
    parts[0] = head.c_str();
    parts[1] = newline + 1;
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ui_render_diagnostic("the scene shader", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool makeProgram(Program& p, bool solid) {
    const char* kind = solid ? "#define SOLID 1\n" : "";
    GLuint vs = compile(GL_VERTEX_SHADER, kind, kVertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kind, kFragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    p.program = glCreateProgram();
    glAttachShader(p.program, vs);
    glAttachShader(p.program, fs);
    glLinkProgram(p.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        ui_render_diagnostic("the scene program", log);
        return false;
    }
    GLuint block = glGetUniformBlockIndex(p.program, "Scene");
    if (block == GL_INVALID_INDEX) return false;
    glUniformBlockBinding(p.program, block, 0);
    glGenVertexArrays(1, &p.vertexArray);
    return true;
}

void releaseContext(GpuContext& g) {
    if (g.display == EGL_NO_DISPLAY) return;
    if (g.context != EGL_NO_CONTEXT && eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g.context)) {
        for (Program* p : {&g.solid, &g.line}) {
            if (p->vertexArray) glDeleteVertexArrays(1, &p->vertexArray);
            if (p->program) glDeleteProgram(p->program);
            *p = Program{};
        }
    }
    eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (g.context != EGL_NO_CONTEXT) eglDestroyContext(g.display, g.context);
    eglReleaseThread();
    g.context = EGL_NO_CONTEXT;
    g.display = EGL_NO_DISPLAY;
}

// A display that needs no window system: Mesa's surfaceless platform, else the default display.
EGLDisplay openDisplay() {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

bool makeContext(GpuContext& g) {
    g.display = openDisplay();
    if (g.display == EGL_NO_DISPLAY) return false;
    const char* ext = eglQueryString(g.display, EGL_EXTENSIONS);
    if (!ext || !std::strstr(ext, "EGL_KHR_surfaceless_context")) return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
    EGLConfig config = nullptr;
    if (!std::strstr(ext, "EGL_KHR_no_config_context")) {
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(g.display, want, &config, 1, &count) || count < 1) return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    g.context = eglCreateContext(g.display, config, EGL_NO_CONTEXT, attributes);
    if (g.context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g.context)) return false;
    if (!makeProgram(g.solid, true) || !makeProgram(g.line, false)) return false;

    // Four samples, or as many as the colour format allows.
    GLint most = 0;
    glGetInternalformativ(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, GL_SAMPLES, 1, &most);
    g.samples = std::max(0, std::min<GLint>(4, most));

    glBindVertexArray(g.solid.vertexArray);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindVertexArray(g.line.vertexArray);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

// The thread's context, made on first use; false when there is no device (said once).
bool ensureContext() {
    GpuContext& g = tGpu;
    if (g.tried) {
        return g.ready && eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g.context);
    }
    g.tried = true;
    g.ready = makeContext(g);
    if (!g.ready) {
        releaseContext(g);
        std::fputs("warning: there's no graphics card to draw a Scene3D with\n", stderr);
        std::fflush(stderr);
    }
    return g.ready;
}

// GL names made for one frame and deleted with it.
struct FrameObjects {
    GLuint framebuffers[2] = {};
    GLuint renderbuffers[2] = {};
    GLuint resolve = 0;
    GLuint buffers[4] = {}; // uniforms, solids, clear, lines
    ~FrameObjects() {
        glDeleteFramebuffers(2, framebuffers);
        glDeleteRenderbuffers(2, renderbuffers);
        if (resolve) glDeleteTextures(1, &resolve);
        glDeleteBuffers(4, buffers);
    }
};

void bindSolidLayout(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SolidVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SolidVertex), reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SolidVertex), reinterpret_cast<void*>(24));
}

void bindLineLayout(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));
}

template <class T> GLuint upload(GLuint name, std::span<const T> items) {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size_bytes()), items.data(), GL_STATIC_DRAW);
    return name;
}

} // namespace

std::optional<std::vector<uint8_t>> ui_scene3d_gpu_draw(const Scene3DJob& job) {
    if (!ensureContext()) return std::nullopt;
    GpuContext& g = tGpu;
    const GLsizei w = GLsizei(job.pixelWidth), h = GLsizei(job.pixelHeight);
    if (w < 1 || h < 1) return std::nullopt;
    while (glGetError() != GL_NO_ERROR) {
    }

    FrameObjects f;
    glGenFramebuffers(2, f.framebuffers);
    glGenRenderbuffers(2, f.renderbuffers);
    glGenTextures(1, &f.resolve);
    glGenBuffers(4, f.buffers);

    // The multisampled target: colour and depth.
    glBindRenderbuffer(GL_RENDERBUFFER, f.renderbuffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, g.samples, GL_SRGB8_ALPHA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, f.renderbuffers[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, g.samples, GL_DEPTH_COMPONENT32F, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f.renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ui_render_diagnostic("the scene target", "incomplete framebuffer");
        return std::nullopt;
    }

    // The one-sample image the frame resolves into.
    glBindTexture(GL_TEXTURE_2D, f.resolve);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_SRGB8_ALPHA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffers[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.resolve, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ui_render_diagnostic("the scene image", "incomplete framebuffer");
        return std::nullopt;
    }

    glBindBuffer(GL_UNIFORM_BUFFER, f.buffers[0]);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Scene), &job.uniforms, GL_STATIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, f.buffers[0]);

    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffers[0]);
    glViewport(0, 0, w, h);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(job.clear[0], job.clear[1], job.clear[2], job.clear[3]);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glDisable(GL_BLEND);
    if (!job.opaque.empty()) {
        glUseProgram(g.solid.program);
        glBindVertexArray(g.solid.vertexArray);
        bindSolidLayout(upload(f.buffers[1], job.opaque));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(job.opaque.size()));
    }
    if (!job.lines.empty()) {
        glUseProgram(g.line.program);
        glBindVertexArray(g.line.vertexArray);
        bindLineLayout(upload(f.buffers[3], job.lines));
        glDrawArrays(GL_LINES, 0, GLsizei(job.lines.size()));
    }
    if (!job.translucent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(g.solid.program);
        glBindVertexArray(g.solid.vertexArray);
        bindSolidLayout(upload(f.buffers[2], job.translucent));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(job.translucent.size()));
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glUseProgram(0);

    // Resolve the samples, then read the image back through a pitch-aligned row buffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.framebuffers[1]);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffers[1]);
    uint32_t pitch = ui_scene3d_readback_pitch(job.pixelWidth);
    std::vector<uint8_t> staged(size_t(pitch) * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / 4));
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, staged.data());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        char text[32];
        std::snprintf(text, sizeof text, "GL error 0x%04x", unsigned(error));
        ui_render_diagnostic("the scene frame", text);
        return std::nullopt;
    }

    // GL rows run from the bottom; the picture's from the top.
    size_t row = size_t(w) * 4;
    std::vector<uint8_t> pixels(row * size_t(h));
    for (GLsizei y = 0; y < h; ++y)
        std::memcpy(pixels.data() + size_t(y) * row, staged.data() + size_t(h - 1 - y) * pitch, row);
    return pixels;
}

void ui_scene3d_gpu_drop() {
    GpuContext& g = tGpu;
    releaseContext(g);
    g = GpuContext{};
}

} // namespace ui
