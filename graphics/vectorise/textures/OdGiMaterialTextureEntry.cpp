/*
 * Turns an image file, a procedural description or an opacity value into 32-bit pixels and hands
 * them to a texture data object of the caller's class. loadFromMap narrows a map to a texture or
 * file name, loadFromTexture picks the route by the texture's type, and loadFromFile and
 * loadProcedural do the work. Both ask the manager first and adopt what it finds; otherwise they
 * create new data, fill it, and link it with the manager once it has pixels. Opacity patterns
 * bypass the manager and come from a table built at compile time.
 */
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"

#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/values/OdRoundToInt.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using PatternTable = OdGiMaterialTextureEntryImpl::OpacityPatterns;

// The order in which the 64 cells of a pattern fill: four phases of 16 cells (even scan lines'
// even columns, odd lines' odd columns, even lines' odd columns, odd lines' even columns), each
// phase dispersed by a 4 by 4 ordered-dither matrix.
constexpr std::array<int, 64> fillOrder() {
  constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  constexpr int phases[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}}; // {line parity, column parity}
  std::array<int, 64> order{};
  for (int phase = 0; phase < 4; ++phase)
    for (int line = 0; line < 4; ++line)
      for (int column = 0; column < 4; ++column) {
        const int cell = (2 * line + phases[phase][0]) * 8 + 2 * column + phases[phase][1];
        order[phase * 16 + bayer[line][column]] = cell;
      }
  return order;
}

// Cells set in each row: 0 for rows 0 and 1, then rising about 0.64 a row through 16 (row 25),
// 32 (row 50), 48 (row 75) and 63 (row 98) to 64.
constexpr int cellsOfRow(int row) {
  // Integer interpolation rounded to the nearest cell by adding half the divisor. Row 10 gives 1 +
  // (15 * 8 * 2 + 23) / 46 = 1 + 5 = 6 cells. Neighbouring ranges share their end row and value,
  // so the count does not jump between them.
  const auto step = [](int from, int to, int r0, int r1, int r) {
    return from + ((to - from) * (r - r0) * 2 + (r1 - r0)) / (2 * (r1 - r0));
  };
  if (row < 2)
    return 0;
  if (row <= 25)
    return step(1, 16, 2, 25, row);
  if (row <= 50)
    return step(16, 32, 25, 50, row);
  if (row <= 75)
    return step(32, 48, 50, 75, row);
  if (row <= 98)
    return step(48, 63, 75, 98, row);
  return 64;
}

// A row sets the first cellsOfRow(row) cells of one common order, which is what nests the
// patterns: a cell set in one row stays set in the denser ones. Cell 36 becomes bit 4 of byte 4.
constexpr PatternTable buildPatterns() {
  PatternTable table{};
  const std::array<int, 64> order = fillOrder();
  for (int row = 0; row < 100; ++row)
    for (int k = 0; k < cellsOfRow(row); ++k)
      table[row][order[k] / 8] =
          static_cast<OdUInt8>(table[row][order[k] / 8] | 1u << (order[k] % 8));
  return table;
}

// Being constexpr, the table exists before any run-time initialisation, so static objects
// elsewhere may use opacityPatterns at once.
constexpr PatternTable kPatterns = buildPatterns();

OdRxObjectPtr createEntry() {
  return OdRxObjectImpl<OdGiMaterialTextureEntryImpl, OdGiMaterialTextureEntry>::createObject();
}

// A colour for the generator: red in bits 16-23, green 8-15, blue 0-7.
OdUInt32 generatorColor(const OdGiMaterialColor& color, OdUInt32 otherwise) {
  const OdCmPackedColor packed = color.m_color;
  switch (packed.colorMethod()) {
  case OdCmPackedColor::kByColor:
    return packed.color() & 0x00FFFFFFu;
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kLayerFrozen: {
    const OdUInt32 index = packed.color() & 0xFFFFu;
    // Keeps the palette lookup within 0 to 255; the mask above still lets larger 16-bit indices
    // through.
    if (index > 255)
      return otherwise;
    const OdCmRgb rgb = odcmAciPalette()[index];
    return (OdUInt32(rgb.red) << 16) | (OdUInt32(rgb.green) << 8) | rgb.blue;
  }
  default:
    return otherwise;
  }
}

// Pixel counts beyond this are refused: the texture data's array counts in 32 bits.
constexpr std::uint64_t kMaxPixels = 0x7FFFFFFFu / sizeof(OdUInt32);

} // namespace

OD_RX_DEFINE_CLASS(OdGiMaterialTextureEntry, OdRxObject, createEntry)

const OdGiMaterialTextureEntryImpl::OpacityPatterns&
OdGiMaterialTextureEntryImpl::opacityPatterns() {
  return kPatterns;
}

OdUInt32 OdGiMaterialTextureEntryImpl::opacityLevel(double opacity) {
  // Opacity 0.5 gives 3 + 50 = row 53, 0 gives row 3, and 1 gives 103, held at 99. The subtraction
  // runs in 64 bits because 3 minus the lowest 32-bit integer would overflow an int.
  const std::int64_t level = 3 - std::int64_t(odrxTruncateToInt(opacity * -100.0));
  return static_cast<OdUInt32>(level < 0 ? 0 : (level > 99 ? 99 : level));
}

OdGiMaterialTextureData* OdGiMaterialTextureEntryImpl::createTextureData(OdRxClass* dataClass) {
  OdGiMaterialTextureDataPtr data;
  if (dataClass) {
    const OdRxObjectPtr created = dataClass->createInstance();
    if (!created.isNull())
      data = OdGiMaterialTextureData::castChecked(created.get());
  }
  // The old object is replaced, not refilled, since a manager may have shared it with other
  // entries. This happens even when nothing was created: the entry then holds null. The returned
  // pointer is owned by m_data and lasts only while the entry or another holder keeps the object.
  m_data = data;
  return m_data.get();
}

bool OdGiMaterialTextureEntryImpl::loadOpacityPattern(const OdGiTextureDeviceInfo& info,
                                                      OdRxClass* dataClass, OdGiContext*,
                                                      double opacity) {
  OdGiMaterialTextureData* data = createTextureData(dataClass);
  if (!data)
    return false;
  const auto& row = kPatterns[opacityLevel(opacity)];
  OdUInt32 pixels[64];
  // Unpacks in the layout buildPatterns wrote: byte k / 8, bit k % 8. The array is local, so a
  // data class must take its copy within setTextureData.
  for (int k = 0; k < 64; ++k)
    pixels[k] = (row[k / 8] >> (k % 8)) & 1u ? 0xFFFFFFFFu : 0u;
  OdGiTextureImage image;
  image.pixels = pixels;
  image.width = image.height = 8;
  data->setTextureData(info, image);
  return isTextureLoaded();
}

bool OdGiMaterialTextureEntryImpl::loadFromFile(const OdGiTextureDeviceInfo& info,
                                                OdRxClass* dataClass, OdGiContext* context,
                                                const OdString& fileName,
                                                OdGiMaterialTextureManager* manager) {
  // A hit ends the load here, so the load listener hears nothing about data that is shared or
  // supplied by the manager's extension.
  if (manager) {
    const OdGiMaterialTextureDataPtr found =
        manager->obtainByFileName(info, dataClass, context, this, fileName);
    if (!found.isNull()) {
      setTextureData(found.get());
      return true;
    }
  }
  OdGiMaterialTextureData* data = createTextureData(dataClass);
  if (!data)
    return false;
  OdRxClass* peClass = OdGiMaterialTextureLoadPE::classDescriptor();
  const OdGiMaterialTextureLoadPEPtr pe =
      peClass ? OdGiMaterialTextureLoadPE::cast(queryProtocol(peClass).get())
              : OdGiMaterialTextureLoadPEPtr();
  OdRxObject* database = context ? context->database() : nullptr;
  if (!pe.isNull())
    pe->textureLoadStarted(fileName, database);

  OdGiRasterImagePtr image =
      OdGiRasterImageLoader::createObject()->loadRasterImage(fileName, context, 10);
  if (image.isNull()) {
    if (!pe.isNull())
      pe->textureLoadFailed(fileName, database);
    return false;
  }

  // One outcome per load: an image that cannot be held or converted is reported failed only.
  const OdUInt32 w = image->pixelWidth();
  const OdUInt32 h = image->pixelHeight();
  // Leaves the entry with the new data object still unfilled; the texture held before this load is
  // not brought back.
  const auto fail = [&]() {
    if (!pe.isNull())
      pe->textureLoadFailed(fileName, database);
    return false;
  };
  // Sizes are multiplied in 64 bits: a large image must not wrap to a small buffer.
  if (std::uint64_t(w) * h > kMaxPixels)
    return fail();
  const OdSmartPtr<OdGiRasterImageDesc> target = OdGiRasterImageDesc::createObject(w, h);
  target->setColorDepth(32);
  OdGiPixelFormat format;
  // Offsets are bit positions in the word, matching the layout OdGiTextureImage data is expected
  // in: blue lowest, alpha highest.
  format.redOffset = 16;
  format.greenOffset = 8;
  format.blueOffset = 0;
  format.alphaOffset = 24;
  format.numRedBits = format.numGreenBits = format.numBlueBits = format.numAlphaBits = 8;
  format.bitsPerPixel = 32;
  target->setPixelFormat(format);
  image = image->convert(true, 50.0, 50.0, 0.0, 0, false, false, false, target.get(), false);
  // The copy loop below relies on w and h taken before the conversion, so a result of another size
  // is refused.
  if (image.isNull() || image->pixelWidth() != w || image->pixelHeight() != h)
    return fail();
  const std::size_t rowBytes = std::size_t(w) * 4;
  // A scan line may be longer than its pixels, for instance through padding. The line buffer takes
  // the full length, while only w * 4 bytes are copied; a shorter line would make the copy read
  // past the buffer.
  const std::size_t lineSize = image->scanLineSize();
  if (lineSize < rowBytes)
    return fail();
  std::vector<OdUInt32> pixels(std::size_t(w) * h);
  std::vector<OdUInt8> line(lineSize);
  for (OdUInt32 i = 0; i < h; ++i) {
    image->scanLines(line.data(), i, 1);
    std::memcpy(pixels.data() + std::size_t(i) * w, line.data(), rowBytes);
  }
  // Comes before the pixels reach the data object, so a listener cannot yet count on finding them
  // in the entry.
  if (!pe.isNull())
    pe->textureLoaded(fileName, database);
  OdGiTextureImage picture;
  picture.pixels = pixels.data();
  picture.width = w;
  picture.height = h;
  data->setTextureData(info, picture);
  // Linked only once it has pixels, so a later load of the same file is not served an empty
  // object.
  if (manager && isTextureLoaded())
    manager->linkFileName(fileName, data);
  return isTextureLoaded();
}

bool OdGiMaterialTextureEntryImpl::loadFromTexture(const OdGiTextureDeviceInfo& info,
                                                   OdRxClass* dataClass, OdGiContext* context,
                                                   OdGiMaterialTexturePtr texture,
                                                   OdGiMaterialTextureManager* manager) {
  if (const OdSmartPtr<OdGiProceduralTexture> procedural =
          OdGiProceduralTexture::cast(texture.get());
      !procedural.isNull())
    return loadProcedural(info, dataClass, context, procedural.get(), manager);
  if (const OdSmartPtr<OdGiImageFileTexture> file = OdGiImageFileTexture::cast(texture.get());
      !file.isNull())
    return loadFromFile(info, dataClass, context, file->sourceFileName(), manager);
  // Reached without touching m_data: an unsupported texture type leaves the entry's former texture
  // in place.
  return false;
}

bool OdGiMaterialTextureEntryImpl::loadProcedural(const OdGiTextureDeviceInfo& info,
                                                  OdRxClass* dataClass, OdGiContext* context,
                                                  OdGiProceduralTexture* texture,
                                                  OdGiMaterialTextureManager* manager) {
  if (manager) {
    const OdGiMaterialTextureDataPtr found =
        manager->obtainByTexture(info, dataClass, context, this, texture);
    if (!found.isNull()) {
      setTextureData(found.get());
      return true;
    }
  }
  OdGiMaterialTextureData* data = createTextureData(dataClass);
  if (!data)
    return false;
  const OdGiProceduralGeneratorPtr generator = OdGiProceduralGenerator::createObject();
  if (std::uint64_t(m_width) * m_height > kMaxPixels)
    return false;
  // Zero-filled, so pixels the generator does not write stay 0.
  std::vector<OdUInt32> pixels(std::size_t(m_width) * m_height, 0u);
  OdGiTextureImage image;
  image.pixels = pixels.data();
  image.width = m_width;
  image.height = m_height;
  const OdGiProceduralTexturePtr held(texture);
  // The general generator goes first. Wood and marble have a second way, with their colours
  // resolved here (0 and 0xFFFFFFFF standing in for unresolvable ones), and count as generated
  // either way. For other types its answer decides.
  bool generated = generator->generateProceduralTexture(held, image, m_scale);
  if (const auto* wood = dynamic_cast<const OdGiWoodTexture*>(texture)) {
    if (!generated)
      generator->generateWoodTexture(
          generatorColor(wood->color1(), 0u), generatorColor(wood->color2(), 0xFFFFFFFFu),
          wood->parameter1(), wood->parameter2(), wood->parameter3(), image, m_scale);
    generated = true;
  } else if (const auto* marble = dynamic_cast<const OdGiMarbleTexture*>(texture)) {
    if (!generated)
      generator->generateMarbleTexture(generatorColor(marble->color1(), 0u),
                                       generatorColor(marble->color2(), 0xFFFFFFFFu),
                                       marble->parameter1(), marble->parameter2(), image, m_scale);
    generated = true;
  }
  // Without generated pixels the new data object is left unfilled and is handed on to
  // isTextureLoaded as it is.
  if (generated)
    data->setTextureData(info, image);
  if (isTextureLoaded() && manager)
    manager->linkTexture(texture, data);
  return isTextureLoaded();
}

bool OdGiMaterialTextureEntryImpl::loadFromMap(const OdGiTextureDeviceInfo& info,
                                               OdRxClass* dataClass, OdGiContext* context,
                                               const OdGiMaterialMapValue& map,
                                               OdGiMaterialTextureManager* manager) {
  if (map.m_source != OdGiMaterialMapValue::kSourceFile &&
      map.m_source != OdGiMaterialMapValue::kSourceProcedural)
    return false;
  // A texture object takes precedence over the map's file name, which serves only file maps
  // without one. If that texture's load fails, the file name is not tried.
  const OdGiMaterialTexturePtr texture = OdGiMaterialTexture::cast(map.m_texture.get());
  if (!texture.isNull())
    return loadFromTexture(info, dataClass, context, texture, manager);
  if (map.m_source == OdGiMaterialMapValue::kSourceFile && !map.m_fileName.isEmpty())
    return loadFromFile(info, dataClass, context, map.m_fileName, manager);
  return false;
}
