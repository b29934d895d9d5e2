/*
 * Renders one frame off screen with Direct3D and keeps it in memory as a raster image that callers
 * read row by row. An update makes the hidden window and the 24-bit section if needed, lets the
 * base device draw, copies the back buffer into m_pixels and, for another requested depth, builds
 * a converted image. The raster methods all choose by m_convertedImage: while it is null they
 * describe the 24-bit frame, otherwise they forward to it. So update must drop the old converted
 * image before it reads or converts a new frame.
 */
#include "display/devices/directx/ExGsDirectXBitmapDevice.h"

#include "display/devices/directx/DXError.h"
#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "platform/d3d9/WinD3d9.h"
#include "platform/fonts/WinGdiObjects.h"
#include "platform/user/WinUser.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdRxPropDesc.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr LPCWSTR kWindowClass = u"Reroru DirectXRender Window";
constexpr OdUInt32 kAlignment = 4;

// "RasterImage": writing accepts any image and keeps nothing.
class _RasterImage_PropDesc : public OdRxPropDesc {
public:
  OdString name() const override {
    static const OdString text(u"RasterImage");
    return text;
  }
  OdRxObjectPtr get(const OdRxDispatchDictionary* object) const override {
    // The dictionary handed out by properties() is the ExGsWin32Device part of the device. The
    // cast therefore goes to that base first and then down to the bitmap device, so that the
    // pointer is adjusted for the multiple inheritance.
    const auto* device =
        static_cast<const ExGsDirectXBitmapDevice*>(static_cast<const ExGsWin32Device*>(object));
    return OdRxObjectPtr(device->rasterImage().get());
  }
  void put(OdRxDispatchDictionary* /*object*/, OdRxObject* value) const override {
    OdGiRasterImage::castChecked(value);
  }
};

OD_DEVICE_PROP_DESC(BitPerPixel, ExGsDirectXBitmapDevice, Int32, imageBitsPerPixel,
                    setBitsPerPixel);

// The colour-index palette as 256 entries of blue, green, red and 0.
const std::array<OdUInt8, 1024>& defaultPalette() {
  // Built once, on the first call. Entry i takes bytes 4i to 4i + 3, so index 2 has its blue at
  // byte 8 and its red at byte 10; the fourth byte keeps the zero of the initialisation.
  static const std::array<OdUInt8, 1024> palette = [] {
    std::array<OdUInt8, 1024> bytes{};
    const OdCmRgb* aci = odcmAciPalette();
    for (std::size_t i = 0; i < 256; ++i) {
      bytes[i * 4] = aci[i].blue;
      bytes[i * 4 + 1] = aci[i].green;
      bytes[i * 4 + 2] = aci[i].red;
    }
    return bytes;
  }();
  return palette;
}

} // namespace

ExGsDirectXBitmapDevice::~ExGsDirectXBitmapDevice() {
  releaseContext();
  if (m_windowCreated) {
    DestroyWindow(m_window);
    m_window = nullptr;
    // Only the device whose registration succeeded removes the class, and only after its own
    // window is gone, because Windows refuses to unregister a class that still has windows.
    if (m_classRegistered)
      UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  }
}

OdRxDictionaryPtr ExGsDirectXBitmapDevice::propertyMap() const {
  // A static of its own, apart from the one in ExGsDirectXDevice::propertyMap, because the two
  // devices list different properties.
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void ExGsDirectXBitmapDevice::fillPropertyMap(OdRxDictionary* map) const {
  // Goes straight to the window device and skips ExGsDirectXDevice::fillPropertyMap, so
  // "LockableBackBuffer" and "RegenCoef" are not listed here. The bitmap device needs the lockable
  // buffer and switches it on itself in update.
  ExGsWin32Device::fillPropertyMap(map);
  odrxAddProperty<_RasterImage_PropDesc>(map);
  odrxAddProperty<_BitPerPixel_PropDesc>(map);
  addSurfaceProperties(map);
}

OdGiRasterImagePtr ExGsDirectXBitmapDevice::rasterImage() const {
  if (!m_convertedImage.isNull())
    return m_convertedImage;
  // Without a converted image the caller gets the device itself, not a snapshot: the next update
  // overwrites the pixels seen through this pointer.
  return OdGiRasterImagePtr(
      const_cast<OdGiRasterImage*>(static_cast<const OdGiRasterImage*>(this)));
}

OdInt32 ExGsDirectXBitmapDevice::imageBitsPerPixel() const {
  // Reports the depth of the image at hand, not the requested one. After setBitsPerPixel(8) the
  // answer changes only once an update has produced a converted image.
  return OdInt32(rasterImage()->colorDepth());
}

void ExGsDirectXBitmapDevice::setBitsPerPixel(OdInt32 bitsPerPixel) {
  m_bitsPerPixel = bitsPerPixel;
  // The frame itself is always 24-bit; other depths are converted from it.
  m_colorDepth = 24;
  m_paletteMode = false;
}

void ExGsDirectXBitmapDevice::createContext() {
  releaseContext();
  // The base uses this context to find a window only when m_window is null. The section must exist
  // by now, which is why update creates it before calling the base.
  m_windowDC = m_image.memoryDC();
  ExGsDirectXDevice::createContext();
}

void ExGsDirectXBitmapDevice::createHiddenWindow(int width, int height) {
  m_windowCreated = true;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_NOCLOSE;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.cbWndExtra = 4;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  // Another device may have the class already; its windows serve this one too.
  m_classRegistered = RegisterClassExW(&windowClass) != 0;
  // Without WS_VISIBLE the window never shows by itself, and a bare popup has no frame, so its
  // client area is the full width by height that the back buffer takes over.
  m_window = CreateWindowExW(0, kWindowClass, kWindowClass, WS_POPUP, 0, 0, width, height,
                             GetDesktopWindow(), nullptr, instance, nullptr);
}

void ExGsDirectXBitmapDevice::update(OdGsDeviceRect* updatedRect) {
  if (m_colorDepth != 24)
    throw OdError(eNotImplementedYet);
  // From here on the raster methods describe the 24-bit frame again, which convert relies on when
  // it passes the device as the source image.
  m_convertedImage.release();
  // Has to come before the base update, since the flag is read only when the Direct3D device is
  // created or reset, and LockRect fails on a back buffer made without it.
  setLockableBackBuffer(true);
  const int frameWidth = width();
  const int frameHeight = height();
  if (!m_window)
    createHiddenWindow(frameWidth, frameHeight);
  m_image.create(frameWidth, frameHeight, 24);
  ExGsDirectXDevice::update(updatedRect);
  readBackBuffer(frameWidth, frameHeight);
  if (m_bitsPerPixel != 24)
    convert();
}

void ExGsDirectXBitmapDevice::readBackBuffer(int frameWidth, int frameHeight) {
  IDirect3DDevice9* d3d = d3dDevice();
  if (!d3d)
    throw DXError(false, E_POINTER);
  IDirect3DSurface9* surface = nullptr;
  HRESULT result = d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
  // Gives back the reference that d3dDevice() added. Doing it before the checks below means no
  // failure path has to remember it.
  d3d->Release();
  if (FAILED(result) || !surface)
    throw DXError(true, FAILED(result) ? result : E_POINTER);
  D3DLOCKED_RECT locked{};
  result = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(result)) {
    surface->Release();
    throw DXError(true, result);
  }
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  const OdUInt32 stride = m_image.scanLineSize();
  // The stride includes the padding at the end of each row: a 24-bit row of 5 pixels has 15 colour
  // bytes and takes 16 with 4-byte alignment. The product is formed in size_t.
  const std::size_t size = std::size_t(stride) * OdUInt32(frameHeight);
  // Grown rows start with zero fill bytes; afterwards the fill bytes are left as they are.
  if (m_pixels.size() != size)
    m_pixels.resize(size, 0);
  // Only what the surface holds is read.
  const int columns = std::min(frameWidth, int(desc.Width));
  const int rows = std::min(frameHeight, int(desc.Height));
  const auto* bits = static_cast<const OdUInt8*>(locked.pBits);
  for (int row = 0; row < frameHeight && bits; ++row) {
    // With a frame height of 4, image row 0 comes from surface row 3 and image row 3 from surface
    // row 0. If the surface has only 3 rows, image row 0 is skipped and keeps its former bytes.
    const int surfaceRow = frameHeight - 1 - row; // the first row of the image is the bottom one
    if (surfaceRow >= rows)
      continue;
    // Surface rows are Pitch bytes apart, which may be more than four bytes per pixel, so the step
    // must not be worked out from the width.
    const OdUInt8* source = bits + std::ptrdiff_t(surfaceRow) * locked.Pitch;
    OdUInt8* target = m_pixels.data() + std::size_t(row) * stride;
    for (int x = 0; x < columns; ++x) {
      // Four surface bytes become three: pixel 2 is read from bytes 8 to 10 and written to bytes 6
      // to 8, in the same order, and byte 11 is dropped.
      target[x * 3] = source[x * 4];
      target[x * 3 + 1] = source[x * 4 + 1];
      target[x * 3 + 2] = source[x * 4 + 2];
    }
  }
  surface->UnlockRect();
  surface->Release();
}

void ExGsDirectXBitmapDevice::convert() {
  const OdGiRasterImageDescPtr target = OdGiRasterImageDesc::createObject();
  target->setPixelWidth(pixelWidth());
  target->setPixelHeight(pixelHeight());
  target->setColorDepth(OdUInt32(m_bitsPerPixel));
  target->setPixelFormat(OdGiPixelFormat{16, 8, 8, 8, 0, 8, 24, 8, 32});
  target->setScanLinesAlignment(kAlignment);
  target->setPalette(OdUInt32(defaultPalette().size()), defaultPalette().data());
  // Without the raster processing module the frame stays as it is.
  const OdRasterProcessingServicesPtr services = OdRasterProcessingServices::cast(
      odrxGetDynamicLinker()->loadModule(u"RasterProcessor", true).get());
  if (services.isNull())
    return;
  // Assigned last, so that the services read the 24-bit frame through *this while they work. If
  // the result is null, the device goes on presenting that frame.
  m_convertedImage = services->adjustedImage(*this, 50.0, 50.0, 0.0, *target, 0xFFFFFF);
}

// The raster image: the converted one while it exists, else the 24-bit frame.

OdUInt32 ExGsDirectXBitmapDevice::pixelWidth() const {
  return m_convertedImage.isNull() ? OdUInt32(m_image.width()) : m_convertedImage->pixelWidth();
}

OdUInt32 ExGsDirectXBitmapDevice::pixelHeight() const {
  return m_convertedImage.isNull() ? OdUInt32(m_image.height()) : m_convertedImage->pixelHeight();
}

OdUInt32 ExGsDirectXBitmapDevice::colorDepth() const {
  return m_convertedImage.isNull() ? OdUInt32(m_image.bitsPerPixel())
                                   : m_convertedImage->colorDepth();
}

OdGiPixelFormat ExGsDirectXBitmapDevice::pixelFormat() const {
  return m_convertedImage.isNull() ? OdGiPixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24}
                                   : m_convertedImage->pixelFormat();
}

OdUInt32 ExGsDirectXBitmapDevice::scanLinesAlignment() const {
  return m_convertedImage.isNull() ? kAlignment : m_convertedImage->scanLinesAlignment();
}

OdUInt32 ExGsDirectXBitmapDevice::scanLineSize() const {
  return m_convertedImage.isNull() ? m_image.scanLineSize() : m_convertedImage->scanLineSize();
}

OdUInt32 ExGsDirectXBitmapDevice::numColors() const {
  return m_convertedImage.isNull() ? 0 : m_convertedImage->numColors();
}

OdUInt32 ExGsDirectXBitmapDevice::color(OdUInt32 index) const {
  // The 24-bit frame has no palette, as numColors() says with 0, so no index is valid.
  if (m_convertedImage.isNull())
    throw OdError(eInvalidIndex);
  return m_convertedImage->color(index);
}

OdUInt32 ExGsDirectXBitmapDevice::paletteDataSize() const {
  return m_convertedImage.isNull() ? 0 : m_convertedImage->paletteDataSize();
}

void ExGsDirectXBitmapDevice::paletteData(OdUInt8* buffer) const {
  // Without a converted image the buffer is left untouched, in line with a paletteDataSize() of 0.
  if (!m_convertedImage.isNull())
    m_convertedImage->paletteData(buffer);
}

void ExGsDirectXBitmapDevice::scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const {
  if (!m_convertedImage.isNull()) {
    m_convertedImage->scanLines(buffer, first, count);
    return;
  }
  const OdUInt32 stride = m_image.scanLineSize();
  // Counts the rows really held in m_pixels, not the height of the section: before the first frame
  // has been read this is 0 and any request for rows throws.
  const std::size_t rows = stride ? m_pixels.size() / stride : 0;
  // With 10 rows, first 8 and count 2 pass, while first 8 and count 3 give 11 and throw. Row 0 is
  // the bottom row of the picture.
  if (std::size_t(first) + count > rows)
    throw OdError(eInvalidInput);
  // A null buffer still gets the range check above but no copy.
  if (buffer && count)
    std::memcpy(buffer, m_pixels.data() + std::size_t(first) * stride, std::size_t(count) * stride);
}

const OdUInt8* ExGsDirectXBitmapDevice::scanLinesData() const {
  if (!m_convertedImage.isNull())
    return m_convertedImage->scanLinesData();
  // The pointer goes into m_pixels and is invalid once a frame of another size makes the vector
  // reallocate.
  return m_pixels.empty() ? nullptr : m_pixels.data();
}
