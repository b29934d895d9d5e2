#pragma once
// The device-context record behind an HDC, for the platform's GDI code. One record serves text
// and drawing: the GDI layer adds its state and targets here.

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinHandleTable.h"

#include <cstdint>
#include <memory>

namespace lumdex {

struct DeviceContext : HandleObject {
  // The selected font: its id and the object, kept alive while selected.
  std::uint32_t fontId = 0;
  std::shared_ptr<HandleObject> font;
  int mapMode = MM_TEXT;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int characterExtra = 0;
};

// The record of `hdc`; null when it names no device context.
std::shared_ptr<DeviceContext> deviceContextOf(HDC hdc);

} // namespace lumdex
