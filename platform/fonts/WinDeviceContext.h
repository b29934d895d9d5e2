#pragma once
// The device-context record behind an HDC, for the platform's GDI code. One record serves text
// and drawing: the selected objects, the drawing state that SaveDC keeps, the path being recorded
// and the target drawn on.

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinGdiObjects.h"
#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinHandleTable.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace lumdex {

// What a device context draws on when it is no memory device context drawing on its selected
// bitmap: a window's image, a printer page. Made by the GDI library and the libraries above it.
class DrawingTarget {
public:
  virtual ~DrawingTarget() = default;
};

// What the GDI library keeps of a device context from one drawing call to the next; it makes it
// and checks that it still holds.
class DrawingCache {
public:
  virtual ~DrawingCache() = default;
};

// A clip region in device pixels: per row, from `top` down, the sorted and disjoint runs
// [left, right) of pixels inside.
struct ClipRegion {
  struct Run {
    int left;
    int right;
  };
  int top = 0;
  std::vector<std::vector<Run>> rows;

  bool empty() const;
  // The smallest rectangle around every run; all 0 when empty.
  RECT bounds() const;
};

struct PointD {
  double x;
  double y;
};

// The state SaveDC keeps and RestoreDC brings back.
struct DeviceState {
  // The selected objects: their ids and records, kept alive while named here. Null stands for
  // the stock object a new device context starts with (the font, the pen, the brush, the palette).
  std::uint32_t fontId = 0;
  std::shared_ptr<HandleObject> font;
  std::uint32_t penId = 0;
  std::shared_ptr<HandleObject> pen;
  std::uint32_t brushId = 0;
  std::shared_ptr<HandleObject> brush;
  std::uint32_t bitmapId = 0;
  std::shared_ptr<HandleObject> bitmap;
  std::uint32_t paletteId = 0;
  std::shared_ptr<HandleObject> palette;

  int mapMode = MM_TEXT;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int characterExtra = 0;
  // Null: no clip region.
  std::shared_ptr<const ClipRegion> clip;
  XFORM transform{1, 0, 0, 1, 0, 0};
  int graphicsMode = 1; // GM_COMPATIBLE
  POINT windowOrigin{0, 0};
  int backgroundMode = 2; // OPAQUE
  COLORREF backgroundColor = 0x00FFFFFF;
  COLORREF textColor = 0;
  int polyFillMode = 1; // ALTERNATE
  POINT currentPosition{0, 0};
};

// A path recorded between BeginPath and EndPath, in device coordinates, with PT_* point types.
struct DevicePath {
  enum class State { None, Open, Closed };
  State state = State::None;
  std::vector<PointD> points;
  std::vector<BYTE> types;
};

struct DeviceContext : HandleObject, DeviceState {
  DeviceContext();
  ~DeviceContext() override;

  // States pushed by SaveDC, the first the oldest.
  std::vector<DeviceState> saved;
  DevicePath path;
  // Position in a cosmetic pen's style pattern; MoveToEx starts it again.
  int styleStep = 0;
  // Device capabilities a test set, GetDeviceCaps index to value.
  std::vector<std::pair<int, int>> capabilities;
  // Null for a memory device context.
  std::unique_ptr<DrawingTarget> target;
  // Null until the GDI library draws.
  std::unique_ptr<DrawingCache> drawingCache;
};

// The record of `hdc`; null when it names no device context.
std::shared_ptr<DeviceContext> deviceContextOf(HDC hdc);

// Selection bookkeeping of the drawing state: counts the state's objects as selected (or no
// longer selected) and marks its bitmap as selected into the device context `contextId`.
void holdSelections(DeviceState& state, std::uint32_t contextId);
void releaseSelections(DeviceState& state, std::uint32_t contextId);

} // namespace lumdex
