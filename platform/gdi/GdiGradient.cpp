// Shaded triangles and the "msimg32" module that hands them out.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/win32/module/WinModule.h"

// Fills each mesh triangle by looking up its three vertices, mapping their positions through the
// canvas and handing corners and colours to gradientTriangle. Only the triangle mode is accepted,
// and an empty mesh succeeds without drawing. registerImageLibrary publishes the function by name
// under "msimg32".
BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, DWORD vertexCount, void* mesh, DWORD meshCount,
                  DWORD mode) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || mode != GRADIENT_FILL_TRIANGLE || (meshCount > 0 && (!vertices || !mesh))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* triangles = static_cast<const GRADIENT_TRIANGLE*>(mesh);
  // Every index is checked before the first triangle is drawn, so a bad mesh fails with nothing
  // painted. With four vertices, index 3 passes and index 4 is refused.
  for (DWORD i = 0; i < meshCount; ++i)
    if (triangles[i].Vertex1 >= vertexCount || triangles[i].Vertex2 >= vertexCount ||
        triangles[i].Vertex3 >= vertexCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  lumdex::gdi::Canvas canvas(*context);
  for (DWORD i = 0; i < meshCount; ++i) {
    std::array<lumdex::PointD, 3> corners;
    std::array<std::array<std::uint32_t, 3>, 3> colors;
    const DWORD indices[] = {triangles[i].Vertex1, triangles[i].Vertex2, triangles[i].Vertex3};
    for (std::size_t k = 0; k < 3; ++k) {
      const TRIVERTEX& vertex = vertices[indices[k]];
      corners[k] = canvas.toDevice(vertex.x, vertex.y);
      colors[k] = {vertex.Red, vertex.Green, vertex.Blue};
    }
    canvas.gradientTriangle(corners, colors);
  }
  return TRUE;
}

void lumdex::gdi::registerImageLibrary() {
  registerModule(
      u"msimg32",
      {{"GradientFill", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GradientFill))}});
}
