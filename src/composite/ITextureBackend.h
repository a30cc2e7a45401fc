#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "document/BlendMode.h"

namespace zamo {

// A rectangle in floating point: left, top, right, bottom.
struct TextureRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    friend bool operator==(const TextureRect&, const TextureRect&) = default;
};

// One texture the backend made from a tile; released with the object.
class IBackendTexture {
public:
    virtual ~IBackendTexture() = default;
};

// What the GPU lease compositor needs of a graphics context and the canvas
// it draws on for the length of one lease. The object's identity is the
// context's: a draw with another backend object is a draw on another context.
// Every call happens on the render thread.
class ITextureBackend {
public:
    virtual ~ITextureBackend() = default;

    virtual bool IsAbandoned() const = 0;
    // Compiles one mode's blender program (GpuBlendSkSl); false when
    // compiling fails.
    virtual bool CompileBlender(BlendMode mode, std::string_view program) = 0;
    // A 1 x 1 budgeted render target made, cleared and flushed.
    virtual bool ProbeSurface() = 0;
    // A texture of straight-alpha RGBA rows of width x 4 bytes; none on failure.
    virtual std::unique_ptr<IBackendTexture> Upload(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) = 0;
    // (Re)creates the front and back off-screen targets.
    virtual bool CreateTargets(int32_t width, int32_t height) = 0;
    virtual void ReleaseTargets() = 0;
    // Forgets compiled blenders.
    virtual void ReleaseBlenders() = 0;
    virtual void ClearFront() = 0;
    // Blends the texture's (0, 0, width, height) onto the front target at dst
    // with the mode's blender and a paint of the given alpha.
    virtual void DrawTexture(const IBackendTexture& texture, TextureRect source, TextureRect destination,
                             BlendMode mode, uint8_t alpha) = 0;
    // Draws the front target's (0, 0, width, height) onto the lease canvas at
    // destination, source-over with the alpha.
    virtual void PresentFront(int32_t width, int32_t height, TextureRect destination, uint8_t alpha) = 0;
};

}  // namespace zamo
