// The drawing state of device contexts and their capabilities.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/gdi/internal/Drawing.h"

#include <algorithm>
#include <cmath>

namespace {

using lumdex::DeviceContext;

// The display memory and window device contexts stand for.
constexpr int kDisplayWidth = 1920;
constexpr int kDisplayHeight = 1080;
// Pixels per inch, used both for the LOGPIXELS values and for deriving the physical size in
// millimetres.
constexpr int kDisplayDpi = 96;

int displayCaps(int index) {
  switch (index) {
  case TECHNOLOGY:
    return DT_RASDISPLAY;
  case HORZSIZE:
    // An inch is 25.4 mm, written as 254 / 10 to stay in integers. Multiplying first keeps the
    // precision: 1920 * 254 / 960 is 508 mm, and the height comes to 285 after truncation.
    return kDisplayWidth * 254 / (kDisplayDpi * 10);
  case VERTSIZE:
    return kDisplayHeight * 254 / (kDisplayDpi * 10);
  case HORZRES:
    return kDisplayWidth;
  case VERTRES:
    return kDisplayHeight;
  case BITSPIXEL:
    return 32;
  case PLANES:
    return 1;
  case NUMCOLORS:
    // The usual answer for devices with more than 8 bits per pixel, whose colour count is not
    // reported.
    return -1;
  case RASTERCAPS:
    return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  case LOGPIXELSX:
  case LOGPIXELSY:
    return kDisplayDpi;
  case SIZEPALETTE:
  case PHYSICALWIDTH:
  case PHYSICALHEIGHT:
  case PHYSICALOFFSETX:
  case PHYSICALOFFSETY:
  default:
    return 0;
  }
}

// Shared body of the simple setters: swaps one member, given as a pointer to member, and returns
// its old value. Range checks and masking are up to the caller; an unknown device context returns
// the failure value.
template <class Value, class Member>
Value exchange(HDC hdc, Member member, Value value, Value failure) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return failure;
  Value previous = (*context).*member;
  (*context).*member = value;
  return previous;
}

// Counterpart of exchange for the getters. The failure value also fixes the return type, which is
// why the colour getters pass an explicit COLORREF.
template <class Value, class Member>
Value read(HDC hdc, Member member, Value failure) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? (*context).*member : failure;
}

} // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return FALSE;
  // The old origin is handed out before it is overwritten; callers that do not need it may pass
  // null.
  if (previous)
    *previous = context->windowOrigin;
  context->windowOrigin = {x, y};
  return TRUE;
}

int SetGraphicsMode(HDC hdc, int mode) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
    return 0;
  // Back to compatible mode only after the world transform was reset.
  const XFORM& t = context->transform;
  // The comparison with identity is exact. To return to compatible mode, first call
  // ModifyWorldTransform with MWT_IDENTITY, which itself works only while the mode is still
  // advanced.
  if (mode == GM_COMPATIBLE &&
      !(t.eM11 == 1 && t.eM12 == 0 && t.eM21 == 0 && t.eM22 == 1 && t.eDx == 0 && t.eDy == 0))
    return 0;
  const int previous = context->graphicsMode;
  context->graphicsMode = mode;
  return previous;
}

int GetGraphicsMode(HDC hdc) {
  return read(hdc, &DeviceContext::graphicsMode, 0);
}

// Fails in compatible mode, so SetGraphicsMode has to come first. An unusable matrix is refused
// and the current one remains.
BOOL SetWorldTransform(HDC hdc, const XFORM* transform) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || !transform || context->graphicsMode != GM_ADVANCED ||
      !lumdex::gdi::usableTransform(*transform))
    return FALSE;
  context->transform = *transform;
  return TRUE;
}

BOOL GetWorldTransform(HDC hdc, XFORM* transform) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || !transform)
    return FALSE;
  *transform = context->transform;
  return TRUE;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* transform, DWORD mode) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || context->graphicsMode != GM_ADVANCED)
    return FALSE;
  XFORM result;
  // The result is built aside and stored only after the check below, so a failure leaves the
  // transform unchanged. MWT_IDENTITY does not look at the transform argument, which may then be
  // null.
  switch (mode) {
  case MWT_IDENTITY:
    result = {1, 0, 0, 1, 0, 0};
    break;
  // Left means the new transform acts before the current one. If the current one shifts by 10 and
  // the new one doubles, x = 3 becomes 16 here, but 26 with MWT_RIGHTMULTIPLY.
  case MWT_LEFTMULTIPLY:
    if (!transform)
      return FALSE;
    result = lumdex::gdi::composeTransforms(*transform, context->transform);
    break;
  case MWT_RIGHTMULTIPLY:
    if (!transform)
      return FALSE;
    result = lumdex::gdi::composeTransforms(context->transform, *transform);
    break;
  default:
    return FALSE;
  }
  // Two usable transforms can still multiply to an unusable one, for example when coefficients
  // overflow to infinity, so the product is tested too.
  if (!lumdex::gdi::usableTransform(result))
    return FALSE;
  context->transform = result;
  return TRUE;
}

int SetBkMode(HDC hdc, int mode) {
  // Both valid modes are nonzero, so a return of 0 clearly signals failure.
  if (mode != TRANSPARENT && mode != OPAQUE)
    return 0;
  return exchange(hdc, &DeviceContext::backgroundMode, mode, 0);
}

int GetBkMode(HDC hdc) {
  return read(hdc, &DeviceContext::backgroundMode, 0);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  // The stored colour is cut to 24 bits, so it can never equal the failure value 0xFFFFFFFF when
  // it is returned later.
  return exchange(hdc, &DeviceContext::backgroundColor, color & 0x00FFFFFF, COLORREF{0xFFFFFFFF});
}

COLORREF GetBkColor(HDC hdc) {
  return read(hdc, &DeviceContext::backgroundColor, COLORREF{0xFFFFFFFF});
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return exchange(hdc, &DeviceContext::textColor, color & 0x00FFFFFF, COLORREF{0xFFFFFFFF});
}

COLORREF GetTextColor(HDC hdc) {
  return read(hdc, &DeviceContext::textColor, COLORREF{0xFFFFFFFF});
}

// The mode decides how overlapping figures are filled, both when a path is painted and when
// SelectClipPath turns one into a region.
int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING)
    return 0;
  return exchange(hdc, &DeviceContext::polyFillMode, mode, 0);
}

int GetPolyFillMode(HDC hdc) {
  return read(hdc, &DeviceContext::polyFillMode, 0);
}

int GetDeviceCaps(HDC hdc, int index) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return 0;
  // Values are looked up in three steps: overrides from setDeviceCaps, then the paint target, then
  // the display defaults. An override of 0 still counts, because the match is on the index and not
  // on the value.
  for (const auto& [capability, value] : context->capabilities)
    if (capability == index)
      return value;
  if (lumdex::gdi::PaintTarget* target = lumdex::gdi::paintTargetOf(*context)) {
    int value = 0;
    if (target->deviceCaps(index, value))
      return value;
  }
  return displayCaps(index);
}

// Gives the transform that applies first and then second. The order matters: the offset of first
// passes through the matrix of second before the offset of second is added.
XFORM lumdex::gdi::composeTransforms(const XFORM& first, const XFORM& second) {
  XFORM result;
  result.eM11 = first.eM11 * second.eM11 + first.eM12 * second.eM21;
  result.eM12 = first.eM11 * second.eM12 + first.eM12 * second.eM22;
  result.eM21 = first.eM21 * second.eM11 + first.eM22 * second.eM21;
  result.eM22 = first.eM21 * second.eM12 + first.eM22 * second.eM22;
  result.eDx = first.eDx * second.eM11 + first.eDy * second.eM21 + second.eDx;
  result.eDy = first.eDx * second.eM12 + first.eDy * second.eM22 + second.eDy;
  return result;
}

bool lumdex::gdi::usableTransform(const XFORM& transform) {
  // Computed in double because small factors would vanish in float: 1e-30 * 1e-30 is 0 there but
  // stays nonzero here. Infinite or NaN coefficients make the determinant non-finite and are
  // caught by the same test.
  const double determinant = static_cast<double>(transform.eM11) * transform.eM22 -
                             static_cast<double>(transform.eM12) * transform.eM21;
  return std::isfinite(determinant) && determinant != 0 && std::isfinite(transform.eDx) &&
         std::isfinite(transform.eDy);
}

void lumdex::gdi::setDeviceCaps(HDC hdc, int index, int value) {
  const std::shared_ptr<DeviceContext> context = deviceContextOf(hdc);
  if (!context)
    return;
  // An existing entry is overwritten rather than added again, since GetDeviceCaps stops at the
  // first match and would never reach a later duplicate.
  for (auto& [capability, stored] : context->capabilities)
    if (capability == index) {
      stored = value;
      return;
    }
  context->capabilities.emplace_back(index, value);
}
