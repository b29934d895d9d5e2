/*
 * Wrappers answer each image query by passing it to the image they hold, and a derived wrapper
 * overrides just the answers it changes. The held image is shared, not copied, so a parameter set
 * through the forwarding setters changes it for its other holders too. Cloning is deep: the held
 * image is cloned first and the new wrapper takes that clone. The crop keeps a rectangle that was
 * clamped when it was made, and its line reading relies on that. The colour-index look-ups at the
 * end are independent of the wrappers.
 */
#include "graphics/vectorise/raster/OdGiRasterImageWrappers.h"

#include "graphics/vectorise/raster/OdGiRasterColors.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cstring>
#include <vector>

// --- Forwarding ---------------------------------------------------------------------------------

void OdGiRasterImageWrapperItl::setWrappedImage(const OdGiRasterImage* image) {
  // The const is dropped because the parameter setters write to the held image through this
  // pointer.
  if (image != m_wrapped.get())
    m_wrapped = const_cast<OdGiRasterImage*>(image);
}

OdUInt32 OdGiRasterImageWrapperItl::pixelWidth() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->pixelWidth();
}

OdUInt32 OdGiRasterImageWrapperItl::pixelHeight() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->pixelHeight();
}

OdInt32 OdGiRasterImageWrapperItl::defaultResolution(double& xPerUnit, double& yPerUnit) const {
  if (m_wrapped.isNull())
    return OdGiRasterImage::defaultResolution(xPerUnit, yPerUnit);
  return m_wrapped->defaultResolution(xPerUnit, yPerUnit);
}

OdUInt32 OdGiRasterImageWrapperItl::colorDepth() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->colorDepth();
}

OdUInt32 OdGiRasterImageWrapperItl::numColors() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->numColors();
}

OdInt32 OdGiRasterImageWrapperItl::transparentColor() const {
  return m_wrapped.isNull() ? -1 : m_wrapped->transparentColor();
}

OdUInt32 OdGiRasterImageWrapperItl::color(OdUInt32 index) const {
  // An empty wrapper reports 0 colours, so every index is out of range.
  if (m_wrapped.isNull())
    throw OdError(eInvalidIndex);
  return m_wrapped->color(index);
}

OdUInt32 OdGiRasterImageWrapperItl::paletteDataSize() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->paletteDataSize();
}

void OdGiRasterImageWrapperItl::paletteData(OdUInt8* buffer) const {
  if (!m_wrapped.isNull())
    m_wrapped->paletteData(buffer);
}

OdUInt32 OdGiRasterImageWrapperItl::scanLineSize() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->scanLineSize();
}

void OdGiRasterImageWrapperItl::scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const {
  if (m_wrapped.isNull())
    OdGiRasterImage::scanLines(buffer, first, count);
  else
    m_wrapped->scanLines(buffer, first, count);
}

const OdUInt8* OdGiRasterImageWrapperItl::scanLinesData() const {
  return m_wrapped.isNull() ? nullptr : m_wrapped->scanLinesData();
}

OdGiPixelFormat OdGiRasterImageWrapperItl::pixelFormat() const {
  return m_wrapped.isNull() ? OdGiPixelFormat() : m_wrapped->pixelFormat();
}

OdUInt32 OdGiRasterImageWrapperItl::scanLinesAlignment() const {
  return m_wrapped.isNull() ? 1 : m_wrapped->scanLinesAlignment();
}

OdInt32 OdGiRasterImageWrapperItl::imageSource() const {
  return m_wrapped.isNull() ? -1 : m_wrapped->imageSource();
}

OdInt32 OdGiRasterImageWrapperItl::rasterParamB() const {
  return m_wrapped.isNull() ? -1 : m_wrapped->rasterParamB();
}

OdUInt32 OdGiRasterImageWrapperItl::rasterQueryA() const {
  return m_wrapped.isNull() ? 0 : m_wrapped->rasterQueryA();
}

OdUInt32 OdGiRasterImageWrapperItl::supportedParams() const {
  // The cast looks for the parameter interface on the held image; a null result means no parameter
  // can be set, hence mask 0.
  const OdGiRasterImageParamPtr param = OdGiRasterImageParam::cast(m_wrapped.get());
  return param.isNull() ? 0 : param->supportedParams();
}

void OdGiRasterImageWrapperItl::setImageSource(OdInt32 source) {
  const OdGiRasterImageParamPtr param = OdGiRasterImageParam::cast(m_wrapped.get());
  if (!param.isNull())
    param->setImageSource(source);
}

void OdGiRasterImageWrapperItl::setRasterParamB(OdInt32 value) {
  const OdGiRasterImageParamPtr param = OdGiRasterImageParam::cast(m_wrapped.get());
  if (!param.isNull())
    param->setRasterParamB(value);
}

// Shared by the cloneObject overrides. A held wrapper clones its own image in turn, so a chain of
// wrappers is copied to its end.
OdGiRasterImagePtr OdGiRasterImageWrapperItl::clonedWrapped() const {
  if (m_wrapped.isNull())
    return OdGiRasterImagePtr();
  const OdRxObjectPtr clone = m_wrapped->cloneObject();
  const OdGiRasterImagePtr image = OdGiRasterImage::cast(clone.get());
  // A null clone has no class to report, so the error then names the class of the held image
  // instead.
  if (image.isNull())
    throw OdError_NotThatKindOfClass(clone.isNull() ? m_wrapped->getRxClass() : clone->getRxClass(),
                                     OdGiRasterImage::classDescriptor());
  return image;
}

// --- The plain wrapper --------------------------------------------------------------------------

OdSmartPtr<OdGiRasterImageWrapper> OdGiRasterImageWrapper::createObject() {
  return OdRxObjectImpl<OdGiRasterImageWrapper>::createObject();
}

OdRxObjectPtr OdGiRasterImageWrapper::cloneObject() const {
  OdGiRasterImageWrapperPtr copy = createObject();
  // The temporary lives to the end of this statement, by which time the copy holds its own count
  // on the clone.
  copy->setWrappedImage(clonedWrapped().get());
  return OdRxObjectPtr(copy.get());
}

// --- Crop ---------------------------------------------------------------------------------------

OdSmartPtr<OdGiRasterImageCropWrapper> OdGiRasterImageCropWrapper::createObject() {
  return OdRxObjectImpl<OdGiRasterImageCropWrapper>::createObject();
}

OdGiRasterImagePtr OdGiRasterImageCropWrapper::create(const OdGiRasterImage* image, OdUInt32 x,
                                                      OdUInt32 y, OdUInt32 width, OdUInt32 height) {
  OdGiRasterImageCropWrapperPtr crop = createObject();
  crop->setWrappedImage(image);
  const OdUInt32 w = image ? image->pixelWidth() : 0;
  const OdUInt32 h = image ? image->pixelHeight() : 0;
  // The origin is clamped before the size, so the subtractions below cannot go under zero. For an
  // image 100 wide, x = 90 and width = 50 give 90 and 10; x = 120 gives 100 and an empty crop. A
  // null image gives an empty rectangle.
  crop->m_x = std::min(x, w);
  crop->m_y = std::min(y, h);
  // Compared without the sum, which wraps for large widths.
  crop->m_width = std::min(width, w - crop->m_x);
  crop->m_height = std::min(height, h - crop->m_y);
  return OdGiRasterImagePtr(crop.get());
}

OdUInt32 OdGiRasterImageCropWrapper::scanLineSize() const {
  // Bypasses the forwarding override, whose answer is the line size of the whole held image rather
  // than of the crop.
  return OdGiRasterImage::scanLineSize();
}

// Reads the held image one line at a time into a scratch line and copies the crop's part out. The
// buffer needs room for `count` lines of scanLineSize() bytes each.
void OdGiRasterImageCropWrapper::scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const {
  if (m_width == 0 || m_height == 0 || m_wrapped.isNull() || count == 0)
    return;
  // The sum is made in 64 bits, so a `first` near the 32-bit limit cannot wrap round and pass the
  // test.
  if (OdUInt64(first) + count > m_height)
    throw OdError(eInvalidInput);
  const OdUInt64 target = scanLineSize();
  const OdUInt64 source = m_wrapped->scanLineSize();
  // The left edge as a bit position, since pixels can be smaller than a byte. At 1 bit per pixel x
  // = 10 gives byte 1 and shift 2; at 24 bits x = 10 gives byte 30 and shift 0.
  const OdUInt64 bitOffset = OdUInt64(m_x) * m_wrapped->colorDepth();
  const OdUInt64 byteOffset = bitOffset / 8;
  const unsigned shift = unsigned(bitOffset % 8);
  if (byteOffset >= source)
    return;
  // Bytes taken from each wrapped line; with a shift the byte after them lends its high bits
  // when it lies inside the line.
  const OdUInt64 n = std::min(target, source - byteOffset);
  std::vector<OdUInt8> line(std::size_t(source), 0);
  for (OdUInt32 i = 0; i < count; ++i) {
    // m_y + first + i stays inside the held image because the rectangle was clamped to its height.
    m_wrapped->scanLines(line.data(), m_y + first + i, 1);
    OdUInt8* out = buffer + i * target;
    const OdUInt8* in = line.data() + byteOffset;
    if (shift == 0) {
      std::memcpy(out, in, std::size_t(n));
    } else {
      for (OdUInt64 j = 0; j < n; ++j) {
        // Pixels are packed from the high bit down. With shift 2, an output byte is the low 6 bits
        // of one source byte followed by the top 2 bits of the next; past the line's end zeros
        // come in.
        const OdUInt8 next = byteOffset + j + 1 < source ? in[j + 1] : 0;
        out[j] = OdUInt8((in[j] << shift) | (next >> (8 - shift)));
      }
    }
    // The held line can end before the crop's line does, so the rest is zeroed rather than left as
    // the caller had it.
    if (n < target)
      std::memset(out + n, 0, std::size_t(target - n));
  }
}

const OdUInt8* OdGiRasterImageCropWrapper::scanLinesData() const {
  // Comparing sizes is enough: a clamped crop as wide and high as the image can only start at 0,
  // 0.
  if (m_wrapped.isNull() || m_width != m_wrapped->pixelWidth() ||
      m_height != m_wrapped->pixelHeight())
    return nullptr;
  return m_wrapped->scanLinesData();
}

OdRxObjectPtr OdGiRasterImageCropWrapper::cloneObject() const {
  OdGiRasterImageCropWrapperPtr copy = createObject();
  copy->setWrappedImage(clonedWrapped().get());
  // The rectangle was already clamped to the image being cloned, so it is copied as it stands.
  copy->m_x = m_x;
  copy->m_y = m_y;
  copy->m_width = m_width;
  copy->m_height = m_height;
  return OdRxObjectPtr(copy.get());
}

// --- Image source -------------------------------------------------------------------------------

OdSmartPtr<OdGiRasterImageSourceWrapper> OdGiRasterImageSourceWrapper::createObject() {
  return OdRxObjectImpl<OdGiRasterImageSourceWrapper>::createObject();
}

OdGiRasterImagePtr OdGiRasterImageSourceWrapper::create(const OdGiRasterImage* image,
                                                        OdInt32 source) {
  OdGiRasterImageSourceWrapperPtr wrapper = createObject();
  wrapper->setWrappedImage(image);
  // The code stays in the wrapper; the held image keeps its own, and so do its other holders.
  wrapper->m_source = source;
  return OdGiRasterImagePtr(wrapper.get());
}

OdUInt32 OdGiRasterImageSourceWrapper::supportedParams() const {
  // The source can be set here whatever the held image supports: mask 0 becomes 1 and mask 2
  // becomes 3.
  return OdGiRasterImageWrapperItl::supportedParams() | kImageSource;
}

OdRxObjectPtr OdGiRasterImageSourceWrapper::cloneObject() const {
  OdGiRasterImageSourceWrapperPtr copy = createObject();
  copy->setWrappedImage(clonedWrapped().get());
  copy->m_source = m_source;
  return OdRxObjectPtr(copy.get());
}

// --- Colour indices -----------------------------------------------------------------------------

OdUInt32 odcmLookupRGB(OdUInt32 colorIndex) {
  // The mask keeps the look-up inside 256 entries: index 257 reads entry 1.
  const OdCmRgb& entry = odcmAciPalette()[colorIndex & 0xFF];
  return OdUInt32(entry.red) << 16 | OdUInt32(entry.green) << 8 | entry.blue;
}

OdUInt32 OdCmNearestColorPalette::nearestIndex(OdUInt32 colorRef) {
  // Red is the low byte here, whereas odcmLookupRGB returns it in bits 16-23. Passing that result
  // straight in would swap red and blue: orange 255, 128, 0 is 0xFF8000 there and 0x0080FF here.
  return OdCmPackedColor::nearestColorIndex(OdUInt8(colorRef), OdUInt8(colorRef >> 8),
                                            OdUInt8(colorRef >> 16));
}
