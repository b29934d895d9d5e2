/*
 * Runs a GDI device's update in a fixed order: settings are copied from the properties, the
 * context is made if missing, the background is painted, the views draw through the shared
 * geometry, and the picture is blitted to the window. m_store names the device context drawn to,
 * and a null m_backBuffer means there is nothing to blit. With partial updates the painting and
 * the blit happen in updateScreen(), otherwise in update() itself. A successful resize swaps the
 * bitmap inside the existing store, while dropContext() discards both until the next update.
 */
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"

#include "platform/gdi/WinGdi.h"
#include "runtime/objects/OdRxPropDesc.h"
#include "runtime/system/OdMutex.h"

#include <algorithm>
#include <vector>

namespace {

OD_DEVICE_PROP_DESC(ClearScreen, ExGsGDIVectorizeDevice, Bool, clearScreen, setClearScreen);
OD_DEVICE_PROP_DESC(EnableSoftwareHLR, ExGsGDIVectorizeDevice, Bool, softwareHLR, setSoftwareHLR);
OD_DEVICE_PROP_DESC(UseTextOut, ExGsGDIVectorizeDevice, Bool, useTextOut, setUseTextOut);

OdInt32 minX(const OdGsDeviceRect& rect) {
  return std::min(rect.x0, rect.x1);
}
OdInt32 minY(const OdGsDeviceRect& rect) {
  return std::min(rect.y0, rect.y1);
}
OdInt32 maxX(const OdGsDeviceRect& rect) {
  return std::max(rect.x0, rect.x1);
}
OdInt32 maxY(const OdGsDeviceRect& rect) {
  return std::max(rect.y0, rect.y1);
}

} // namespace

// --- The simple device --------------------------------------------------------------------------

ExGsGDISimpleVectorizeDevice::ExGsGDISimpleVectorizeDevice() {
  m_deviceInput.setDestGeometry(static_cast<ExGiGDIGeometry&>(*this));
}

ExGsGDISimpleVectorizeDevice::~ExGsGDISimpleVectorizeDevice() = default;

void ExGsGDISimpleVectorizeDevice::onSize(const OdGsDeviceRect& outputRect) {
  // The corners are sorted, so (0, 0, 40, 30) and (0, 30, 40, 0) both reach the geometry as (0,
  // 30, 40, 0). The base gets the rectangle as it was passed.
  setOutputRect(minX(outputRect), maxY(outputRect), maxX(outputRect), minY(outputRect));
  OdGsBaseVectorizeDevice::onSize(outputRect);
}

bool ExGsGDISimpleVectorizeDevice::setBackgroundColor(OdUInt32 color) {
  return OdGsBaseVectorizeDevice::setBackgroundColor(color & 0x00FFFFFFu);
}

void ExGsGDISimpleVectorizeDevice::setLogicalPalette(const OdUInt32* colors, OdInt32 count) {
  // A null pointer or a count of zero or less gives an empty range, so the base is called with
  // count 0.
  std::vector<OdUInt32> cleared(colors && count > 0 ? colors : nullptr,
                                colors && count > 0 ? colors + count : nullptr);
  for (OdUInt32& entry : cleared)
    entry &= 0x00FFFFFFu;
  OdGsBaseVectorizeDevice::setLogicalPalette(cleared.data(), static_cast<OdInt32>(cleared.size()));
  // The geometry takes the palette the base now holds, since the local copy dies with this call.
  // The clamp keeps the 16-bit count from wrapping: 65536 entries would turn into 0.
  const PaletteArray& palette = logicalPalette();
  setPalette(palette.asArrayPtr(),
             static_cast<OdUInt16>(std::min<OdUInt32>(palette.length(), 0xFFFFu)));
}

OdGiPlotGenerator& ExGsGDISimpleVectorizeDevice::plotGenerator() {
  // The connection to the device input is made only together with the generator, so later calls
  // don't add the same source again.
  if (m_plotGenerator.isNull()) {
    m_plotGenerator = OdGiPlotGenerator::createObject();
    m_deviceInput.addSourceNode(m_plotGenerator->output());
    OdGeDoubleArray deviations;
    for (int kind = 0; kind < 5; ++kind)
      deviations.append(0.5);
    m_plotGenerator->setDeviation(deviations);
    m_plotGenerator->setExternalPolylineOut(this);
  }
  return *m_plotGenerator;
}

// --- The GDI device -----------------------------------------------------------------------------

ExGsGDIVectorizeDevice::HDCAutoDestroyStore::~HDCAutoDestroyStore() {
  if (m_dc)
    DeleteDC(m_dc);
}

ExGsGDIVectorizeDevice::ExGsGDIVectorizeDevice() {
  setFlags(kSortRenderTypes | kModelFlag3 | kModelFlag6 | kDisplayDevice, true);
}

ExGsGDIVectorizeDevice::~ExGsGDIVectorizeDevice() {
  destroyBackBuffer();
}

OdRxObjectPtr ExGsGDIVectorizeDevice::queryProtocol(const OdRxClass* protocolClass) const {
  // The vectorise base is asked first; the window part answers only for what the base doesn't
  // know.
  if (OdRxObjectPtr found = OdGsBaseVectorizeDevice::queryProtocol(protocolClass))
    return found;
  return ExGsWin32Device::queryProtocol(protocolClass);
}

OdRxClass* ExGsGDIVectorizeDevice::getRxClass() const {
  return OdGsBaseVectorizeDevice::getRxClass();
}

OdSmartPtr<OdRxDictionary> ExGsGDIVectorizeDevice::properties() {
  return OdSmartPtr<OdRxDictionary>(static_cast<ExGsWin32Device*>(this));
}

OdRxDictionaryPtr ExGsGDIVectorizeDevice::propertyMap() const {
  // Function-local, so the devices that use this override share one map. The bitmap device has its
  // own override because its property set differs.
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void ExGsGDIVectorizeDevice::fillPropertyMap(OdRxDictionary* map) const {
  ExGsWin32Device::fillPropertyMap(map);
  odrxAddProperty<_ClearScreen_PropDesc>(map);
  odrxAddProperty<_EnableSoftwareHLR_PropDesc>(map);
  odrxAddProperty<_UseTextOut_PropDesc>(map);
}

OdMutex& ExGsGDIVectorizeDevice::deviceLock() {
  if (!m_lock)
    m_lock = std::make_unique<OdMutex>();
  return *m_lock;
}

bool ExGsGDIVectorizeDevice::userContextPlots() const {
  OdGiContext* context = userGiContext();
  return context && context->isPlotGeneration();
}

void ExGsGDIVectorizeDevice::update(OdGsDeviceRect* updatedRect) {
  setFlags(kModelFlag6, OdCommonDeviceProps::blocksCache());
  m_multithread = OdCommonDeviceProps::multithreadEnabled();
  // Options are cleared first, so the multithread option is the only one that survives from here
  // into the base's update.
  setOptions(0xFFFFFFFFu, false);
  setOptions(kMtRegen, m_multithread);
  const bool partial = supportPartialUpdate();
  // Without partial updates this method paints the background once, before the base lets the views
  // draw. With them, updateScreen() does the same work.
  if (!partial) {
    if (!m_contextCreated)
      createContext();
    if (!OdCommonDeviceProps::doubleBufferEnabled())
      invalidate();
    paintBackground();
  }
  ExGsCompositeClientDevice<ExGsGDISimpleVectorizeDevice>::update(updatedRect);
  if (!partial) {
    if (m_backgroundClip) {
      // The clip comes off while the device context is still attached. The flag is reset so that a
      // later update without invalid rectangles pops nothing.
      popClip();
      m_backgroundClip = false;
    }
    detachDC();
    present();
  }
}

void ExGsGDIVectorizeDevice::updateScreen() {
  if (!m_contextCreated)
    createContext();
  // Drawing straight into the window invalidates the whole device first; a composite client is
  // left out of this.
  if (!OdCommonDeviceProps::doubleBufferEnabled() && !isCompositeClient())
    invalidate();
  paintBackground();
  OdGsBaseVectorizeDevice::updateScreen();
  if (m_backgroundClip) {
    popClip();
    m_backgroundClip = false;
  }
  detachDC();
  present();
}

void ExGsGDIVectorizeDevice::paintBackground() {
  setColor(getBackgroundColor());
  // The context has to be attached before the clip is pushed and the views draw, and it stays
  // attached until the caller detaches it.
  attachDC(drawingDC());
  ExGiGDIGeometry::setDrawSelection(OdCommonDeviceProps::drawSelection());
  ExGiGDIGeometry::setDrawDragging(OdCommonDeviceProps::drawDragging());
  const RectArray& invalid = invalidRects();
  if (!invalid.isEmpty()) {
    std::vector<RECT> rectangles;
    rectangles.reserve(invalid.length());
    for (const OdGsDeviceRect& rect : invalid)
      rectangles.push_back({rect.x0, rect.y0, rect.x1, rect.y1});
    pushClipRectangles(rectangles.data(), static_cast<int>(rectangles.size()));
    m_backgroundClip = true;
  }
  // Comes after the clip, so only the invalid rectangles are cleared when there are some. A valid
  // device keeps its old picture.
  if (m_clearScreen && !isValid()) {
    const OdGsDeviceRect& rect = outputRect();
    Rectangle(drawingDC(), minX(rect), maxY(rect), maxX(rect), minY(rect));
  }
}

void ExGsGDIVectorizeDevice::present() {
  // No back buffer means the drawing already went to its final place.
  if (!m_backBuffer || !m_store)
    return;
  if (OdGsBaseVectorizeDevice::regenAborted())
    return;
  const OdGsDeviceRect& rect = outputRect();
  HDC source = m_store->dc();
  // While drawing, the window origin maps the output's minimum corner to bitmap pixel (0, 0): for
  // a corner at (100, 50), device point (100, 50) lands there. The blit reads from (0, 0), so the
  // origin is set to zero for it.
  SetWindowOrgEx(source, 0, 0, nullptr);
  BitBlt(m_windowDC, minX(rect), minY(rect), width(), height(), source, 0, 0, SRCCOPY);
  // Device pixels land on the bitmap's origin again for the next paint.
  SetWindowOrgEx(source, minX(rect), minY(rect), nullptr);
}

void ExGsGDIVectorizeDevice::createContext() {
  // The depth decides the mode: 8 bits uses the palette, 16 bits doesn't.
  m_paletteMode = m_colorDepth < 16;
  const PaletteArray& palette = OdGsBaseVectorizeDevice::logicalPalette();
  createPalette(palette.asArrayPtr(), palette.length());
  createBackBuffer();
  m_contextCreated = true;
}

void ExGsGDIVectorizeDevice::dropContext() {
  // Clearing the flag makes the next update() or updateScreen() call createContext(); until then
  // drawingDC() is null.
  m_contextCreated = false;
  destroyBackBuffer();
}

void ExGsGDIVectorizeDevice::destroyBackBuffer() {
  m_store.reset();
  if (m_backBuffer) {
    DeleteObject(m_backBuffer);
    m_backBuffer = nullptr;
  }
}

HDC ExGsGDIVectorizeDevice::createBackBuffer() {
  destroyBackBuffer();
  // All three conditions must hold for a memory context. This store owns its context and deletes
  // it, unlike the plain HDCStore used below for the window's.
  if (OdCommonDeviceProps::doubleBufferEnabled() && !userContextPlots() && !m_offScreen) {
    m_store = std::make_unique<HDCAutoDestroyStore>(CreateCompatibleDC(m_windowDC));
    m_backBuffer = makeBackBufferBitmap();
    if (m_backBuffer) {
      SelectObject(m_store->dc(), m_backBuffer);
      const OdGsDeviceRect& rect = outputRect();
      SetWindowOrgEx(m_store->dc(), minX(rect), minY(rect), nullptr);
    } else {
      // Without a bitmap the memory context is useless, so it is dropped and the fallback below
      // draws to the window.
      m_store.reset();
    }
  }
  if (!m_store)
    m_store = std::make_unique<HDCStore>(m_windowDC);
  return m_store->dc();
}

HBITMAP ExGsGDIVectorizeDevice::makeBackBufferBitmap() {
  // At 8 bits or fewer the buffer copies the size, planes and depth of the bitmap selected into
  // the window context. If none can be read, the caller falls back to direct drawing.
  if (m_colorDepth < 9) {
    HGDIOBJ selected = GetCurrentObject(m_windowDC, OBJ_BITMAP);
    BITMAP info{};
    if (!selected || !GetObjectW(selected, sizeof(info), &info))
      return nullptr;
    return CreateBitmap(info.bmWidth, info.bmHeight,
                        static_cast<UINT>(GetDeviceCaps(m_windowDC, PLANES)),
                        static_cast<UINT>(GetDeviceCaps(m_windowDC, BITSPIXEL)), nullptr);
  }
  const OdInt32 w = width();
  const OdInt32 h = height();
  if (w <= 0 || h <= 0)
    return nullptr;
  // Made from the window context, because a fresh memory context holds a monochrome bitmap and
  // would give a monochrome buffer.
  return CreateCompatibleBitmap(m_windowDC, w, h);
}

void ExGsGDIVectorizeDevice::onSize(const OdGsDeviceRect& outputRect) {
  ExGsGDISimpleVectorizeDevice::onSize(outputRect);
  if (!m_backBuffer)
    return;
  HBITMAP fresh = makeBackBufferBitmap();
  if (fresh) {
    // SelectObject returns the old bitmap, now deselected and therefore deletable.
    DeleteObject(SelectObject(m_store->dc(), fresh));
    m_backBuffer = fresh;
    SetWindowOrgEx(m_store->dc(), minX(outputRect), minY(outputRect), nullptr);
  } else {
    // Going on without double buffering.
    m_store = std::make_unique<HDCStore>(m_windowDC);
    DeleteObject(m_backBuffer);
    m_backBuffer = nullptr;
  }
}
