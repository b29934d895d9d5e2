#pragma once
// An OpenGL compatibility context on EGL without a native surface, rendering into an FBO.

#include <cstdint>
#include <memory>
#include <vector>

namespace lumdex::d3d9::internal {

class GlContext {
public:
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // A context with its back buffer, or null when no EGL display or GL context can be had.
  static std::unique_ptr<GlContext> create(int width, int height);

  // Binds the context and its FBO to the calling thread.
  bool makeCurrent();
  void release();
  // Replaces the back buffer (colour RGBA8, depth-stencil D24S8).
  bool resize(int width, int height);

  int width() const { return m_width; }
  int height() const { return m_height; }
  int maxTextureSize() const { return m_maxTextureSize; }

  // Rows top-down, B, G, R, A bytes, `pitch` bytes apart; the context must be current.
  void readPixels(std::uint8_t* out, int pitch);

private:
  GlContext() = default;

  void* m_context = nullptr;
  unsigned m_framebuffer = 0;
  unsigned m_color = 0;
  unsigned m_depthStencil = 0;
  int m_width = 0;
  int m_height = 0;
  int m_maxTextureSize = 0;
};

} // namespace lumdex::d3d9::internal
