/*
 * Checks the GPU blend programs first as text, then by running them. The text tests fix which
 * modes have a program and how its frame is put together. The last test rewrites each program as a
 * GLSL ES fragment shader, draws it over float textures holding many source and destination pairs,
 * and compares the pixels read back with the CPU blend. A current GL context must exist before any
 * of the shader or texture helpers is called, so that test creates the context object first and
 * stops if it reports a failure.
 */
#include "composite/GpuBlendSkSl.h"

#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "composite/BlendOps.h"
#include "composite/SupportedGpuBlendModes.h"

namespace zamo {
namespace {

// FragmentShader depends on this wording too: its rename looks for the return type, one space and
// main with its opening bracket.
constexpr std::string_view FirstLine = "half4 main(half4 src, half4 dst) {";

TEST(GpuBlendSkSlTest, EverySupportedModeHasAFramedProgramAndNoOtherModeHasOne) {
    const std::vector<BlendMode> modes = GpuBlendSkSl::SupportedModes();
    ASSERT_EQ(modes,
              (std::vector<BlendMode>{BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Overlay,
                                      BlendMode::Darken, BlendMode::Lighten, BlendMode::LinearDodge}));
    // Walks the enum by number so that unsupported modes are tested as well: a source must exist
    // exactly where the support list contains the mode.
    for (int32_t value = 0; value < 28; ++value) {
        const auto mode = static_cast<BlendMode>(value);
        const std::optional<std::string> source = GpuBlendSkSl::Source(mode);
        EXPECT_EQ(source.has_value(), SupportedGpuBlendModes::Contains(mode)) << value;
        if (source) {
            EXPECT_TRUE(source->starts_with(FirstLine)) << value;
        }
    }
    EXPECT_FALSE(GpuBlendSkSl::Source(BlendMode::PassThrough));
    // The list is the caller's own.
    std::vector<BlendMode> mine = GpuBlendSkSl::SupportedModes();
    mine.clear();
    EXPECT_EQ(GpuBlendSkSl::SupportedModes(), modes);
    EXPECT_TRUE(SupportedGpuBlendModes::Contains(BlendMode::Overlay));
}

TEST(GpuBlendSkSlTest, TheFrameJoinsPrologueBodyAndEpilogueWithNothingBetween) {
    const std::string frame = GpuBlendSkSl::BlendFrame("BODY");
    EXPECT_TRUE(frame.starts_with(FirstLine));
    // The prologue's last line is the body's indentation.
    EXPECT_NE(frame.find("    half dbs = da > 0.0 ? dst.b / da : 0.0;\n    BODY\n    half4 result;\n"),
              std::string::npos);
    EXPECT_TRUE(frame.ends_with("    return result;\n}"));
    // Compares the whole string, so a change of spacing or line breaks in the body fails here even
    // if the arithmetic stays the same.
    EXPECT_EQ(GpuBlendSkSl::Source(BlendMode::Multiply),
              GpuBlendSkSl::BlendFrame("half br = drs * srs;\nhalf bg = dgs * sgs;\nhalf bb = dbs * sbs;"));
}

// A GLES 3 context on Mesa's surfaceless platform, rendering in software, so
// the programs run the same on any machine with Mesa.
class SoftwareGles {
public:
    // Each failing step stores its reason and returns early, leaving later handles at their empty
    // values. The caller must check Failure() before making GL calls.
    SoftwareGles() {
        // Must come before the display is initialised, because Mesa reads the variable when it
        // picks a driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const auto platformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!platformDisplay) {
            failure_ = "no eglGetPlatformDisplayEXT";
            return;
        }
        display_ = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            failure_ = "no surfaceless EGL display";
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        // Surfaceless displays offer no window configurations.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The surface type has to be named in the attributes even as "don't care": when it is left
        // out, EGL asks for window support by default and would find nothing here.
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1) {
            failure_ = "no GLES 3 configuration";
            return;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
        // The context is made current without a surface, so there is no default framebuffer to
        // draw to; RunBlender supplies its own.
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            failure_ = "no current GLES 3 context";
            return;
        }
    }
    ~SoftwareGles() {
        // The context goes before the display that owns it. The checks against the empty values
        // let this run after a constructor that stopped halfway.
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
    }
    const std::string& Failure() const { return failure_; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::string failure_;
};

// The blender as a GLSL ES function: half precision is a precision hint
// there, so the half types become floats and main the blender's own name.
std::string FragmentShader(const std::string& blender) {
    std::string glsl = std::regex_replace(blender, std::regex(R"(\bhalf4\b)"), "vec4");
    glsl = std::regex_replace(glsl, std::regex(R"(\bhalf\b)"), "float");
    // Has to follow the first replacement, since it searches for vec4. GLSL's own main takes no
    // parameters, so the name must be freed: "half4 main(half4 src, half4 dst) {" ends up as "vec4
    // blender(vec4 src, vec4 dst) {".
    glsl = std::regex_replace(glsl, std::regex(R"(\bvec4 main\()"), "vec4 blender(");
    return "#version 300 es\n"
           "precision highp float;\n"
           "uniform highp sampler2D sourceColours;\n"
           "uniform highp sampler2D destinationColours;\n"
           "out vec4 colour;\n" +
           glsl +
           "\nvoid main() {\n"
           "    ivec2 p = ivec2(gl_FragCoord.xy);\n"
           "    colour = blender(texelFetch(sourceColours, p, 0), texelFetch(destinationColours, p, 0));\n"
           "}\n";
}

// Returns 0 on failure, a name GL never gives to a shader, and puts the compiler's message in log.
// On success log stays as it was, so an earlier message survives.
GLuint Compile(GLenum kind, const std::string& text, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 4096> buffer{};
        glGetShaderInfoLog(shader, buffer.size(), nullptr, buffer.data());
        log = buffer.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The texture stays bound to the active unit. Nearest filtering is required: the default minifying
// filter expects mipmaps, and without them the texture would be incomplete. Empty data allocates
// storage with undefined contents, which suits a target that is drawn over completely.
GLuint FloatTexture(int32_t width, int32_t height, const std::vector<float>& rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT,
                 rgba.empty() ? nullptr : rgba.data());
    return texture;
}

// Runs the program once per pixel of the two premultiplied images and reads
// the premultiplied results back.
std::vector<float> RunBlender(const std::string& blender, int32_t width, int32_t height,
                              const std::vector<float>& source, const std::vector<float>& destination,
                              std::string& log) {
    // Three vertices without any buffers: ids 0, 1 and 2 give corners (0,0), (2,0) and (0,2),
    // hence positions (-1,-1), (3,-1) and (-1,3). This one triangle covers the whole viewport, so
    // each pixel is shaded once.
    const GLuint vertex = Compile(GL_VERTEX_SHADER,
                                  "#version 300 es\n"
                                  "void main() {\n"
                                  "    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                                  "    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);\n"
                                  "}\n",
                                  log);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentShader(blender), log);
    // An empty result tells the caller that something failed, with the reason in log.
    if (!vertex || !fragment) return {};
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        log = "link failed";
        return {};
    }
    const GLuint sourceTexture = FloatTexture(width, height, source);
    const GLuint destinationTexture = FloatTexture(width, height, destination);
    const GLuint target = FloatTexture(width, height, {});
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // Core GLES 3.0 does not promise that a 32-bit float texture can be rendered to, so missing
    // support shows up here.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log = "no float render target";
        return {};
    }
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // Makes one fragment per texel, so the truncated gl_FragCoord is the texel's own index. A
    // context without a surface does not start with a usable viewport.
    glViewport(0, 0, width, height);
    glUseProgram(program);
    // FloatTexture left the target bound to unit 0, so both inputs must be bound again; otherwise
    // the program would sample the texture it is drawing to.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, destinationTexture);
    glUniform1i(glGetUniformLocation(program, "sourceColours"), 0);
    glUniform1i(glGetUniformLocation(program, "destinationColours"), 1);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<float> result(static_cast<size_t>(width) * height * 4);
    // Rows come back in the order they were uploaded, so result pixel i belongs to input pair i.
    // GL blending is off by default, which means these are the program's own outputs.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, result.data());
    const GLuint textures[] = {sourceTexture, destinationTexture, target};
    glDeleteTextures(3, textures);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return result;
}

using Pixel = std::array<uint8_t, 4>;

// Stays in float because rounding to bytes would destroy colour at low alpha: 200 at alpha 1
// becomes about 0.0031, and dividing by alpha still gives 200 back.
std::vector<float> Premultiplied(const std::vector<Pixel>& pixels) {
    std::vector<float> out;
    out.reserve(pixels.size() * 4);
    for (const Pixel& p : pixels) {
        const float a = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) out.push_back(p[c] / 255.0f * a);
        out.push_back(a);
    }
    return out;
}

// Rounds to the nearest level: 0.5 gives 127.5 + 0.5 = 128. The clamp catches quotients that land
// slightly above 1 after dividing by alpha.
uint8_t Level(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

TEST(GpuBlendShaderTest, EachProgramAgreesWithTheCpuBlendWithinOneLevel) {
    const SoftwareGles gles;
    ASSERT_EQ(gles.Failure(), "") << "Mesa's software GLES through EGL is needed";
    // Every pairing of these colours and alphas, the channels differing.
    const uint8_t colours[] = {0, 1, 64, 127, 128, 200, 254, 255};
    const uint8_t alphas[] = {0, 1, 77, 128, 254, 255};
    std::vector<Pixel> sources, destinations;
    for (uint8_t sc : colours)
        for (uint8_t sa : alphas)
            for (uint8_t dc : colours)
                for (uint8_t da : alphas) {
                    // Different formulas per channel expose swapped channels: 200 gives a source
                    // of 200, 55, 100 and a destination of 200, 66, 55.
                    sources.push_back({sc, static_cast<uint8_t>(255 - sc), static_cast<uint8_t>(sc / 2), sa});
                    destinations.push_back({dc, static_cast<uint8_t>(dc / 3), static_cast<uint8_t>(255 - dc), da});
                }
    const int32_t width = 48;
    const auto height = static_cast<int32_t>(sources.size() / width);
    // The 8 * 6 * 8 * 6 = 2304 pairs fill 48 rows of 48. Changing the lists to a count that 48
    // does not divide fails here instead of silently losing the last pairs.
    ASSERT_EQ(static_cast<size_t>(width) * height, sources.size());
    for (const BlendMode mode : GpuBlendSkSl::SupportedModes()) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::string log;
        const std::vector<float> gpu = RunBlender(*GpuBlendSkSl::Source(mode), width, height, Premultiplied(sources),
                                                  Premultiplied(destinations), log);
        ASSERT_FALSE(gpu.empty()) << log;
        int worst = 0;
        for (size_t i = 0; i < sources.size(); ++i) {
            Pixel cpu{};
            // The CPU blend takes the backdrop first, while the GPU program takes the source
            // first.
            BlendOps::BlendPixelsInto(destinations[i], sources[i], mode, nullptr, 1.0f, cpu);
            const float alpha = gpu[i * 4 + 3];
            // Skipping these pairs also avoids dividing by a zero alpha below.
            if (cpu[3] == 0) {
                // Both transparent: the program returns transparent black.
                for (int c = 0; c < 4; ++c) EXPECT_EQ(gpu[i * 4 + c], 0.0f) << i;
                continue;
            }
            Pixel shader{};
            // The program returns premultiplied colour and the CPU blend straight colour, so alpha
            // is divided out before comparing.
            for (int c = 0; c < 3; ++c) shader[c] = Level(gpu[i * 4 + c] / alpha);
            shader[3] = Level(alpha);
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(shader[c] - cpu[c]));
            // Over a transparent destination the source comes back unchanged.
            if (destinations[i][3] == 0) {
                // Stricter than the one-level tolerance: the bytes must match exactly, in every
                // mode. Pairs with a transparent source have already been skipped here.
                EXPECT_EQ(shader, sources[i]) << i;
            }
        }
        // Checked once per mode on the largest difference, so a bad program gives one failure,
        // named by the trace, instead of thousands.
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
}  // namespace zamo
