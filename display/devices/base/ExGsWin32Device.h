#pragma once
// ExGsWin32Device: the part of a display device that holds the Windows drawing context given by
// the host ("WindowHDC", "WindowHWND"), the colour depth found there, a logical palette for
// palette targets and the resolution ("DPI").

#include "display/devices/base/OdCommonDeviceProps.h"
#include "platform/fonts/WinGdiTypes.h"

struct HWND__;
using HWND = HWND__*;

class ExGsWin32Device : public OdCommonDeviceProps {
public:
  ExGsWin32Device() = default;
  ~ExGsWin32Device() override;
  ExGsWin32Device(const ExGsWin32Device&) = delete;
  ExGsWin32Device& operator=(const ExGsWin32Device&) = delete;

  OdRxDictionaryPtr propertyMap() const override;
  // The five common properties, then "WindowHDC", "WindowHWND", "DPI".
  void fillPropertyMap(OdRxDictionary* map) const override;

  // Forgets what was built on the window DC; nothing here.
  virtual void dropContext();
  // Bits per pixel of the window DC.
  virtual int colorDepth();
  virtual bool isScreenDevice() const;
  // Prepares drawing on the device context.
  virtual void createContext() = 0;
  // Deletes the logical palette.
  virtual void releaseContext();
  // In palette mode: a logical palette of 2^depth entries from the device's palette words (bytes
  // red, green, blue, flags), the entries beyond them 0, replacing the previous one.
  virtual void createPalette(const OdUInt32* entries, OdUInt32 count);

  HDC windowDC() const { return m_windowDC; }
  // Stores the device context and drops what was built on the previous one.
  void setWindowDC(HDC dc);
  HWND window() const { return m_window; }
  void setWindow(HWND window) { m_window = window; }
  HPALETTE paletteHandle() const { return m_palette; }
  int depth() const { return m_colorDepth; }
  void setDepth(int depth) { m_colorDepth = depth; }
  bool paletteMode() const { return m_paletteMode; }
  void setPaletteMode(bool on) { m_paletteMode = on; }

  // The stored resolution when above 0; else the smaller of the logical pixels per inch of the
  // window DC, or of the window's DC (taken and released); else 1.
  OdInt32 dpi() const;
  OdInt32 storedDpi() const { return m_dpi; }
  void setDpi(OdInt32 dpi) { m_dpi = dpi; }

  // Handles as the 32-bit integers the properties carry.
  OdInt32 windowDCId() const;
  void setWindowDCId(OdInt32 id);
  OdInt32 windowId() const;
  void setWindowId(OdInt32 id);

protected:
  HDC m_windowDC = nullptr;
  HWND m_window = nullptr;
  HPALETTE m_palette = nullptr;
  int m_colorDepth = 24;
  bool m_paletteMode = false;
  OdInt32 m_dpi = 0;

private:
  void deletePalette();
};
