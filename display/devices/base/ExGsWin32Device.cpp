/*
 * Exposes the window, the device context and the resolution as dictionary properties and keeps the
 * logical palette. A property write goes through the setter named in its descriptor, so writing
 * the context id ends in setWindowDC and its dropContext hook, while writing the window id just
 * stores the handle. The stored window and device context are borrowed and are not released here;
 * the palette is owned and goes when it is replaced, at releaseContext or with the device.
 */
#include "display/devices/base/ExGsWin32Device.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinHandleTable.h"
#include "runtime/objects/OdRxPropDesc.h"

#include <algorithm>
#include <vector>

namespace {

OD_DEVICE_PROP_DESC(WindowHDC, ExGsWin32Device, Int32, windowDCId, setWindowDCId);
OD_DEVICE_PROP_DESC(WindowHWND, ExGsWin32Device, Int32, windowId, setWindowId);
OD_DEVICE_PROP_DESC(DPI, ExGsWin32Device, Int32, dpi, setDpi);

// The smaller of the horizontal and vertical logical pixels per inch of a device context.
int smallerLogPixels(HDC dc) {
  return std::min(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
}

} // namespace

ExGsWin32Device::~ExGsWin32Device() {
  deletePalette();
}

OdRxDictionaryPtr ExGsWin32Device::propertyMap() const {
  // The map is shared by the devices that use this override, so it holds descriptors and no
  // device's values.
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void ExGsWin32Device::fillPropertyMap(OdRxDictionary* map) const {
  // The base goes first so that the common properties keep ids 0 to 4 and these three get 5 to 7.
  OdCommonDeviceProps::fillPropertyMap(map);
  odrxAddProperty<_WindowHDC_PropDesc>(map);
  odrxAddProperty<_WindowHWND_PropDesc>(map);
  odrxAddProperty<_DPI_PropDesc>(map);
}

void ExGsWin32Device::dropContext() {}

int ExGsWin32Device::colorDepth() {
  return GetDeviceCaps(m_windowDC, BITSPIXEL);
}

bool ExGsWin32Device::isScreenDevice() const {
  return true;
}

void ExGsWin32Device::releaseContext() {
  deletePalette();
}

void ExGsWin32Device::deletePalette() {
  if (m_palette) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(m_palette));
    m_palette = nullptr;
  }
}

void ExGsWin32Device::createPalette(const OdUInt32* entries, OdUInt32 count) {
  if (!m_paletteMode)
    return;
  // palNumEntries is 16 bits: palette depths stay below 16.
  const int depth = std::clamp(m_colorDepth, 0, 15);
  // Depth 8 gives 256 entries; the limit of 15 gives 32768, while 16 would give 65536, which wraps
  // to 0 in palNumEntries.
  const OdUInt32 size = 1u << depth;
  std::vector<OdUInt32> buffer(1 + size, 0); // the header, then one word per entry
  auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(size);
  const OdUInt32 copied = entries ? std::min(size, count) : 0;
  for (OdUInt32 index = 0; index < copied; ++index) {
    // The lowest byte is red: 0xAB030201 gives red 1, green 2, blue 3 and flags 0xAB.
    const OdUInt32 word = entries[index];
    PALETTEENTRY& entry = palette->palPalEntry[index];
    entry.peRed = static_cast<BYTE>(word);
    entry.peGreen = static_cast<BYTE>(word >> 8);
    entry.peBlue = static_cast<BYTE>(word >> 16);
    entry.peFlags = static_cast<BYTE>(word >> 24);
  }
  // The old palette must go before m_palette is overwritten, or its handle would be lost.
  deletePalette();
  m_palette = CreatePalette(palette);
}

void ExGsWin32Device::setWindowDC(HDC dc) {
  // Stored before the hook runs, so an override of dropContext already sees the new context.
  m_windowDC = dc;
  dropContext();
}

OdInt32 ExGsWin32Device::dpi() const {
  if (m_dpi > 0)
    return m_dpi;
  if (m_windowDC)
    return smallerLogPixels(m_windowDC);
  if (m_window) {
    HDC dc = GetDC(m_window);
    if (dc) {
      const int measured = smallerLogPixels(dc);
      ReleaseDC(m_window, dc);
      return measured;
    }
  }
  return 1;
}

OdInt32 ExGsWin32Device::windowDCId() const {
  return static_cast<OdInt32>(lumdex::handleId(m_windowDC));
}

void ExGsWin32Device::setWindowDCId(OdInt32 id) {
  setWindowDC(lumdex::handleOf<HDC>(static_cast<std::uint32_t>(id)));
}

OdInt32 ExGsWin32Device::windowId() const {
  return static_cast<OdInt32>(lumdex::handleId(m_window));
}

void ExGsWin32Device::setWindowId(OdInt32 id) {
  m_window = lumdex::handleOf<HWND>(static_cast<std::uint32_t>(id));
}
