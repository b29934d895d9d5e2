/*
 * Gives the device an offscreen OpenGL target on EGL: one display is set up per process, and each
 * context draws into its own framebuffer object instead of a window. GlContext::create makes a
 * context on the shared display, loads the framebuffer procedures on first use, sizes the back
 * buffer and leaves the context unbound. GL work then goes between makeCurrent and release, since
 * resize and readPixels act on whatever context is current. At exit the display is terminated,
 * after which create returns null.
 */
#include "platform/d3d9/internal/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <vector>

namespace lumdex::d3d9::internal {
namespace {

struct FramebufferProcs {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;

  // Succeeds only if all nine lookups gave a pointer, which spares callers a null check on each
  // one.
  bool load() {
    genFramebuffers = proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    deleteFramebuffers = proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    bindFramebuffer = proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    framebufferRenderbuffer = proc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
    checkFramebufferStatus = proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    genRenderbuffers = proc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
    deleteRenderbuffers = proc<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers");
    bindRenderbuffer = proc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
    renderbufferStorage = proc<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage");
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferRenderbuffer &&
           checkFramebufferStatus && genRenderbuffers && deleteRenderbuffers && bindRenderbuffer &&
           renderbufferStorage;
  }

  template <class Proc>
  static Proc proc(const char* name) {
    return reinterpret_cast<Proc>(eglGetProcAddress(name));
  }
};

// The process's one EGL display, initialised once; EGL_NO_DISPLAY when none can be had.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  bool noConfig = false;
  // Filled by the first create that has a context current, not by display().
  FramebufferProcs procs;
};

// Matches whole names in a space-separated list. For "ab" in "abc ab", the hit at 0 is followed by
// 'c' and rejected, and the search goes on to the hit at 4, between a space and the terminator. A
// null list, which eglQueryString gives on failure, holds nothing.
bool hasExtension(const char* list, const char* name) {
  if (!list)
    return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends)
      return true;
  }
  return false;
}

// Prefers Mesa's surfaceless platform, which needs no display server, and otherwise tries the
// default display. A display it returns is already initialised.
EGLDisplay openDisplay() {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay display =
          getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    }
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return EGL_NO_DISPLAY;
  // Contexts are made current with EGL_NO_SURFACE, so a default display without this extension is
  // shut down again and given up.
  if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    eglTerminate(display);
    return EGL_NO_DISPLAY;
  }
  return display;
}

// Reaches the record without starting the setup: calling display() from inside its own call_once
// would deadlock.
Display& sharedDisplay() {
  static Display instance;
  return instance;
}

// Keeps every library loaded so far mapped for good: terminating the display unloads the driver,
// and a driver's globals that still point at its allocations must outlive that.
void pinLoadedLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* list) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  // Outside the iteration, which holds the loader's lock.
  for (const std::string& name : names)
    dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// At exit the display is terminated, so the driver joins its worker threads before the process
// (and any leak checker walking its threads) ends; a context left over fails softly after it.
void terminateDisplay() {
  Display& state = sharedDisplay();
  if (state.display == EGL_NO_DISPLAY)
    return;
  // eglTerminate only marks a context that is still current for deletion, so this thread lets go
  // of it first.
  eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(state.display);
  eglReleaseThread();
  state.display = EGL_NO_DISPLAY;
}

// Runs the setup at the first call and remembers a failure too: an early return leaves
// EGL_NO_DISPLAY in place, and no later call tries again.
Display& display() {
  static std::once_flag once;
  std::call_once(once, [] {
    Display& shared = sharedDisplay();
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
      return;
    // EGL_SURFACE_TYPE keeps its default, EGL_WINDOW_BIT, so a display without window configs can
    // answer with count 0. Contexts are then created without a config, if the extension allows it.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, &config, 1, &count) && count > 0)
      shared.config = config;
    else if (hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
      shared.noConfig = true;
    else
      return;
    shared.display = display;
    pinLoadedLibraries();
    std::atexit(terminateDisplay);
  });
  return sharedDisplay();
}

} // namespace

std::unique_ptr<GlContext> GlContext::create(int width, int height) {
  Display& shared = display();
  if (shared.display == EGL_NO_DISPLAY)
    return nullptr;
  // The bound API is per-thread state, and the call in display() covered only the thread running
  // the setup.
  if (!eglBindAPI(EGL_OPENGL_API))
    return nullptr;
  // No attributes: a compatibility (or legacy) context, so fixed function is there.
  EGLContext context = eglCreateContext(
      shared.display, shared.noConfig ? EGL_NO_CONFIG_KHR : shared.config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT)
    return nullptr;
  std::unique_ptr<GlContext> result(new GlContext);
  result->m_context = context;
  if (!result->makeCurrent())
    return nullptr;
  // The procedures are the same for every context of the display; loaded once.
  static std::once_flag loaded;
  static bool haveProcs = false;
  std::call_once(loaded, [&] { haveProcs = shared.procs.load(); });
  if (!haveProcs) {
    result->release();
    return nullptr;
  }
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // Has to precede resize, which refuses every size while the limit is still 0.
  result->m_maxTextureSize = maxTexture;
  const FramebufferProcs& gl = shared.procs;
  gl.genFramebuffers(1, &result->m_framebuffer);
  gl.genRenderbuffers(1, &result->m_color);
  gl.genRenderbuffers(1, &result->m_depthStencil);
  const bool sized = result->resize(width, height);
  // Leaves no context bound to the thread. If the size was refused, the destructor binds it again
  // to delete the objects.
  result->release();
  return sized ? std::move(result) : nullptr;
}

// If the context can't be bound, the GL objects aren't deleted one by one but go with the context,
// which shares them with no other.
GlContext::~GlContext() {
  Display& shared = display();
  if (!m_context)
    return;
  if (makeCurrent()) {
    const FramebufferProcs& gl = shared.procs;
    if (m_framebuffer) {
      gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
      gl.deleteFramebuffers(1, &m_framebuffer);
    }
    if (m_color)
      gl.deleteRenderbuffers(1, &m_color);
    if (m_depthStencil)
      gl.deleteRenderbuffers(1, &m_depthStencil);
    release();
  }
  eglDestroyContext(shared.display, static_cast<EGLContext>(m_context));
}

bool GlContext::makeCurrent() {
  Display& shared = display();
  if (!eglMakeCurrent(shared.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                      static_cast<EGLContext>(m_context)))
    return false;
  // Without a surface there is no default framebuffer to draw to. During create the name is still
  // 0 here, so the procedure isn't called before it is loaded.
  if (m_framebuffer)
    shared.procs.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  return true;
}

// Unbinds whatever context the thread has, not specifically this one. The flush comes first, while
// there is still a context to take it.
void GlContext::release() {
  glFlush();
  eglMakeCurrent(display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Needs the context current. The object names stay and only their storage is replaced, so the old
// contents are lost. The new size is recorded once the framebuffer is complete.
bool GlContext::resize(int width, int height) {
  if (width <= 0 || height <= 0 || width > m_maxTextureSize || height > m_maxTextureSize)
    return false;
  const FramebufferProcs& gl = display().procs;
  gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  gl.bindRenderbuffer(GL_RENDERBUFFER, m_color);
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.bindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                             m_depthStencil);
  if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return false;
  m_width = width;
  m_height = height;
  glViewport(0, 0, width, height);
  return glGetError() == GL_NO_ERROR;
}

void GlContext::readPixels(std::uint8_t* out, int pitch) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL's row 0 is the bottom one: read it into the last row and step upwards.
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // A tightly packed copy, since GL delivers rows bottom-up and knows nothing of pitch. With a
  // height of 30, output row 0 comes from row 29 here. Bytes between rowBytes and pitch stay
  // untouched.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(m_width) * m_height * 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
  for (int y = 0; y < m_height; ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * pitch,
                rows.data() + static_cast<std::size_t>(m_height - 1 - y) * rowBytes, rowBytes);
}

} // namespace lumdex::d3d9::internal
