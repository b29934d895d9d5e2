/*
 * Draws into a memory bitmap through the GDI device and offers the result as a raster image. An
 * update first creates m_image at the current size and depth, then lets the base class paint;
 * createContext() gives the base class the bitmap's memory DC in place of a window's. The raster
 * getters read m_image, so they describe the bitmap last created and need an update() first. The
 * property descriptors expose the image, the depth and the software HLR switch by name.
 */
#include "display/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdRxPropDesc.h"

#include <cstring>
#include <utility>

namespace {

// "RasterImage": the device itself as an OdGiRasterImage; writing accepts any image and keeps
// nothing.
class _RasterImage_PropDesc : public OdRxPropDesc {
public:
  OdString name() const override {
    static const OdString text(u"RasterImage");
    return text;
  }
  // The cast goes through ExGsWin32Device, the type behind the dictionary pointer, because base
  // classes may sit at different addresses in the object. Nothing is checked at run time, so this
  // descriptor must only be used with this device class.
  OdRxObjectPtr get(const OdRxDispatchDictionary* object) const override {
    const auto* device = static_cast<const ExGsGDIBitmapVectorizeDevice*>(
        static_cast<const ExGsWin32Device*>(object));
    return OdRxObjectPtr(const_cast<OdGiRasterImage*>(static_cast<const OdGiRasterImage*>(device)));
  }
  void put(OdRxDispatchDictionary* /*object*/, OdRxObject* value) const override {
    OdGiRasterImage::castChecked(value);
  }
};

OD_DEVICE_PROP_DESC(BitPerPixel, ExGsGDIBitmapVectorizeDevice, Int32, imageBitsPerPixel,
                    setBitsPerPixel);
OD_DEVICE_PROP_DESC(EnableSoftwareHLR, ExGsGDIBitmapVectorizeDevice, Bool, softwareHLR,
                    setSoftwareHLR);

} // namespace

// Runs before the members are destroyed, so the context is released while m_image and its memory
// DC still exist.
ExGsGDIBitmapVectorizeDevice::~ExGsGDIBitmapVectorizeDevice() {
  releaseContext();
}

OdRxDictionaryPtr ExGsGDIBitmapVectorizeDevice::propertyMap() const {
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void ExGsGDIBitmapVectorizeDevice::fillPropertyMap(OdRxDictionary* map) const {
  ExGsWin32Device::fillPropertyMap(map);
  odrxAddProperty<_RasterImage_PropDesc>(map);
  odrxAddProperty<_BitPerPixel_PropDesc>(map);
  odrxAddProperty<_EnableSoftwareHLR_PropDesc>(map);
}

void ExGsGDIBitmapVectorizeDevice::setBitsPerPixel(OdInt32 bitsPerPixel) {
  // Setting the same depth again keeps the existing context.
  if (bitsPerPixel != m_colorDepth && m_contextCreated)
    dropContext(); // the back buffer and palette follow the new depth
  m_colorDepth = bitsPerPixel;
  // Depths below 16 work through a palette: 8 turns the mode on, 16 and 24 turn it off.
  m_paletteMode = bitsPerPixel < 16;
}

void ExGsGDIBitmapVectorizeDevice::update(OdGsDeviceRect* updatedRect) {
  // The bitmap has to come first, since createContext() takes its memory DC as the drawing target.
  m_image.create(width(), height(), m_colorDepth);
  ExGsGDIVectorizeDevice::update(updatedRect);
}

void ExGsGDIBitmapVectorizeDevice::onSize(const OdGsDeviceRect& outputRect) {
  OdGsDeviceRect rect = outputRect;
  // The base class is given y0 as the larger value: 0 and 600 become 600 and 0.
  if (rect.y0 < rect.y1)
    std::swap(rect.y0, rect.y1);
  ExGsGDIVectorizeDevice::onSize(rect);
}

void ExGsGDIBitmapVectorizeDevice::createContext() {
  releaseContext();
  m_windowDC = m_image.memoryDC();
  ExGsGDIVectorizeDevice::createContext();
}

void ExGsGDIBitmapVectorizeDevice::createPalette(const OdUInt32* entries, OdUInt32 count) {
  ExGsWin32Device::createPalette(entries, count);
  // Copies the device palette into the bitmap's colour table so that its pixel indices refer to
  // the same colours. Without a palette handle the table is left alone.
  if (HPALETTE palette = paletteHandle())
    m_image.setColorTable(palette);
}

OdUInt32 ExGsGDIBitmapVectorizeDevice::pixelWidth() const {
  return static_cast<OdUInt32>(m_image.width());
}

OdUInt32 ExGsGDIBitmapVectorizeDevice::pixelHeight() const {
  return static_cast<OdUInt32>(m_image.height());
}

// The depth of the existing bitmap, which can differ from m_colorDepth between setBitsPerPixel()
// and the next update().
OdUInt32 ExGsGDIBitmapVectorizeDevice::colorDepth() const {
  return static_cast<OdUInt32>(m_image.bitsPerPixel());
}

OdGiPixelFormat ExGsGDIBitmapVectorizeDevice::pixelFormat() const {
  // The same description is returned whatever the bitmap's depth.
  return OdGiPixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24};
}

OdUInt32 ExGsGDIBitmapVectorizeDevice::scanLineSize() const {
  return m_image.scanLineSize();
}

OdUInt32 ExGsGDIBitmapVectorizeDevice::color(OdUInt32 index) const {
  const std::vector<OdUInt32>& table = m_image.colorTable();
  // A bitmap with an empty colour table throws for every index.
  if (index >= table.size())
    throw OdError(eInvalidIndex);
  const OdUInt32 entry = table[index]; // bytes blue, green, red, flags
  // Swaps the first and third bytes to get from table order to COLORREF order: 0x00112233 becomes
  // 0x00332211. The top byte is kept.
  return (entry & 0xFF000000u) | (entry & 0x0000FF00u) | ((entry & 0xFFu) << 16) |
         ((entry >> 16) & 0xFFu);
}

OdUInt32 ExGsGDIBitmapVectorizeDevice::paletteDataSize() const {
  return static_cast<OdUInt32>(m_image.colorTable().size() * 4);
}

// Copies the entries in table order, without the swap color() makes. The buffer must hold
// paletteDataSize() bytes, 1024 for 256 entries.
void ExGsGDIBitmapVectorizeDevice::paletteData(OdUInt8* buffer) const {
  const std::vector<OdUInt32>& table = m_image.colorTable();
  if (buffer && !table.empty())
    std::memcpy(buffer, table.data(), table.size() * 4);
}

void ExGsGDIBitmapVectorizeDevice::scanLines(OdUInt8* buffer, OdUInt32 first,
                                             OdUInt32 count) const {
  m_image.copyScanLines(buffer, first, count);
}

// Passes on the bitmap's own pointer, so fetch it again after an update(), which creates the
// bitmap anew.
const OdUInt8* ExGsGDIBitmapVectorizeDevice::scanLinesData() const {
  return m_image.bits();
}
