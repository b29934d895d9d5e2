// W2D images as raster images over embedded image definitions, and the files those definitions
// write beside a saved drawing.

#include "modules/dwfimport/w2d/W2dImages.h"

#include "modules/dwfimport/OdDwfImport.h"
#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfProperties.h"
#include "modules/dwfimport/w2d/W2dImportState.h"
#include "modules/dwfimport/w2d/W2dTables.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "platform/dwf/W2dFile.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"

#include <atomic>
#include <map>

namespace TD_DWF_IMPORT {

namespace {

// The 14 bytes of the BMP file header and the 40 bytes of the info header; a palette, when there
// is one, follows them.
constexpr OdUInt32 kBmpHeaderSize = 54;
constexpr OdUInt32 kBmpPageSize = 2048;
constexpr int kMaxFileNameLength = 1024;
constexpr OdInt32 kFirstAnonymousIdentifier = 65535;
const OdChar* const kRasterServicesName = u"RxRasterServices";

// Indexed by format code.
constexpr W2dImageFormat kFormats[] = {
    {1, u"", false},     {1, u"", false},     {0, u".bmp", false}, {0, u".g3x", false},
    {1, u".bmp", false}, {1, u".bmp", false}, {3, u".bmp", false}, {4, u".bmp", true},
    {0, u".jpg", false}, {0, u".tif", true},  {1, u"", false},     {1, u"", false},
    {0, u".png", true},  {0, u".tif", true},
};

// BMP fields are little endian, so the low byte goes first whatever the byte order of the host: 24
// is written as 18 00 in hexadecimal.
void putUInt16(OdStreamBuf& stream, OdUInt32 value) {
  const OdUInt8 bytes[2] = {OdUInt8(value), OdUInt8(value >> 8)};
  stream.putBytes(bytes, 2);
}

void putUInt32(OdStreamBuf& stream, OdUInt32 value) {
  const OdUInt8 bytes[4] = {OdUInt8(value), OdUInt8(value >> 8), OdUInt8(value >> 16),
                            OdUInt8(value >> 24)};
  stream.putBytes(bytes, 4);
}

// A module that cannot be loaded gives null instead of an exception, so importing and saving go on
// without a decoder.
OdRxRasterServicesPtr rasterServices() {
  try {
    return OdRxRasterServices::cast(odrxGetDynamicLinker()->loadModule(kRasterServicesName, true));
  } catch (const OdError&) {
    return OdRxRasterServicesPtr();
  }
}

// Null means that the image could not be decoded, for want of a service, a stream or a readable
// format; the caller then falls back to a description by size. The stream is rewound on both sides
// of the attempt, since the same stream is later copied to disk.
OdGiRasterImagePtr decode(OdStreamBuf* stream) {
  OdRxRasterServicesPtr services = rasterServices();
  if (services.isNull() || !stream)
    return OdGiRasterImagePtr();
  stream->rewind();
  OdGiRasterImagePtr image;
  try {
    image = services->loadRasterImage(stream);
  } catch (const OdError&) {
    image.release();
  }
  stream->rewind();
  return image;
}

// Numbers for images that come with identifier 0. The counter is shared by every cache in the
// process, hence atomic, and is not reset between sheets.
std::atomic<OdInt32> s_anonymousIdentifier{kFirstAnonymousIdentifier};

// Finds the reactor of a database. The pointers are plain and keep nothing alive, so an entry has
// to be erased before its reactor goes, which onDatabaseDestroying does. The lock guards each
// access to the map.
struct ReactorMap {
  OdMutex lock;
  std::map<const OdDbDatabase*, DwfEventReactor*> reactors;
};

ReactorMap& reactorMap() {
  static ReactorMap map;
  return map;
}

} // namespace

const W2dImageFormat& w2dImageFormat(OdInt32 code) {
  if (code < 0 || code >= OdInt32(std::size(kFormats)))
    code = 0;
  return kFormats[code];
}

OdStreamBufPtr buildImageStream(OdInt32 format, const OdUInt8* data, OdUInt32 size,
                                OdUInt32 columns, OdUInt32 rows, const WT_Color_Map* colorMap) {
  const OdUInt32 pixelBytes = w2dImageFormat(format).bmpBytesPerPixel;
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(kBmpPageSize);
  // A format without a pixel size already is a complete image file, so its bytes pass unchanged;
  // absent or empty data gives an empty stream, not null.
  if (pixelBytes == 0) {
    if (data && size)
      stream->putBytes(data, size);
    stream->rewind();
    return stream;
  }
  // The products are formed in 64 bits because columns times pixel size can exceed 32 bits.
  // Missing data is accepted only for an image without pixels, which then consists of its headers
  // and palette.
  const std::uint64_t rowBytes = std::uint64_t(columns) * pixelBytes;
  if (std::uint64_t(size) < rowBytes * rows || (rowBytes * rows != 0 && !data))
    return OdStreamBufPtr();
  // Fills each row to a multiple of 4 bytes: 10 pixels of 3 bytes make 30, (30 + 3) % 4 is 1, and
  // 3 - 1 leaves 2 bytes, for a row of 32. A row of 8 bytes gets none.
  const OdUInt32 padding = OdUInt32(3 - (rowBytes + 3) % 4);
  const OdUInt32 paletteSize = colorMap ? OdUInt32(colorMap->size()) * 4 : 0;
  const std::uint64_t fileSize = std::uint64_t(rows) * (rowBytes + padding) + paletteSize + 54;
  // The size field of the BMP header has 32 bits, so a larger file cannot be described.
  if (fileSize > 0xFFFFFFFFu)
    return OdStreamBufPtr();

  stream->putBytes("BM", 2);
  putUInt32(*stream, OdUInt32(fileSize));
  putUInt32(*stream, 0);
  // Offset of the first pixel row from the start of the file: with a palette of 256 entries, 54 +
  // 1024 = 1078.
  putUInt32(*stream, kBmpHeaderSize + paletteSize);
  putUInt32(*stream, 40);
  putUInt32(*stream, columns);
  // A positive height tells BMP readers that the rows run from the bottom up, which is why the
  // loop below starts with the last row.
  putUInt32(*stream, rows);
  putUInt16(*stream, 1);
  putUInt16(*stream, 8 * pixelBytes);
  // Six zero fields complete the info header: 4 + 4 + 4 + 2 + 2 bytes before them and 24 here make
  // the 40 announced above.
  for (int i = 0; i < 6; ++i)
    putUInt32(*stream, 0);
  if (colorMap) {
    for (int i = 0; i < colorMap->size(); ++i) {
      // BMP palette entries are stored as blue, green, red and a fourth byte, the same channel
      // order as the pixels below.
      const WT_RGBA32 entry = colorMap->map(i);
      const OdUInt8 bytes[4] = {entry.blue, entry.green, entry.red, entry.alpha};
      stream->putBytes(bytes, 4);
    }
  }
  const OdUInt8 zeros[3] = {0, 0, 0};
  // The test reads the row and then lowers it, so three rows are visited as 2, 1, 0, and an image
  // with no rows skips the loop without the unsigned counter wrapping.
  for (OdUInt32 row = rows; row-- > 0;) {
    const OdUInt8* source = data + rowBytes * row;
    // One byte per pixel is an index into the palette and needs no reordering, so the row is
    // copied whole.
    if (pixelBytes == 1) {
      stream->putBytes(source, OdUInt32(rowBytes));
    } else {
      for (OdUInt32 column = 0; column < columns; ++column, source += pixelBytes) {
        OdUInt8 pixel[4] = {source[2], source[1], source[0], 0};
        if (pixelBytes == 4)
          pixel[3] = source[3];
        stream->putBytes(pixel, pixelBytes);
      }
    }
    stream->putBytes(zeros, padding);
  }
  stream->rewind();
  return stream;
}

// ---------------------------------------------------------------------------------------------
// The definition

OdSmartPtr<EmbeddedImageDef> EmbeddedImageDef::createObject() {
  // The smart pointer takes over the reference that the new object starts with, so none is added.
  return OdSmartPtr<EmbeddedImageDef>(new EmbeddedImageDef, kOdRxObjAttach);
}

EmbeddedImageDef::~EmbeddedImageDef() {
  m_imageStream.release();
}

void EmbeddedImageDef::writeImageFile(const OdString& drawingFileName) {
  if (drawingFileName.isEmpty() || m_imageStream.isNull())
    return;
  try {
    // The later of the two separators ends the folder; with neither, the index is -1, the folder
    // is empty and the whole name is the base. "C:\out\plan.dwg" splits into "C:\out\" and "plan",
    // so stable name "Image1" with extension ".png" gives "C:\out\plan_Image1.png".
    const int slash =
        std::max(drawingFileName.findLastChar(u'\\'), drawingFileName.findLastChar(u'/'));
    const OdString folder = drawingFileName.leftPart(slash + 1);
    OdString base = drawingFileName.midPart(slash + 1);
    const int dot = base.findLastChar(u'.');
    if (dot >= 0)
      base = base.leftPart(dot);

    OdRxSystemServices* services = odrxSystemServices();
    // A drawing written to a stream that names no file (a memory stream) has no folder.
    if (!services || !services->accessFile(drawingFileName, 0))
      return;
    OdString target;
    if (m_stableName.isEmpty()) {
      // Tries image0, image1 and so on until a name is free, so existing files are not
      // overwritten. The length limit also ends the search.
      for (int n = 0;; ++n) {
        target.format(u"%ls"
                      u"image%d%ls",
                      folder.wideChars(), n, m_extension.wideChars());
        if (target.length() > kMaxFileNameLength)
          return;
        if (!services->accessFile(target, 0))
          break;
      }
    } else {
      target.format(u"%ls%ls_%ls%ls", folder.wideChars(), base.wideChars(),
                    m_stableName.wideChars(), m_extension.wideChars());
      if (target.length() > kMaxFileNameLength)
        return;
    }

    OdStreamBufPtr file =
        services->createFile(target, OdFile::kWrite, OdFile::kDenyNo, OdFile::kCreateAlways);
    if (file.isNull())
      return;
    m_imageStream->rewind();
    m_imageStream->copyDataTo(file.get());
    m_imageStream->rewind();
    // The file is let go before the definition points at it, because the raster services may read
    // it back below.
    file.release();

    setSourceFileName(target);
    OdGiRasterImagePtr held = image(false);
    // Without an image, or with one that is only a size description, the definition gets a second
    // chance to be decoded, now from the file on disk. An image that was decoded at import stays
    // as it is.
    if (held.isNull() || !OdGiRasterImageDesc::cast(held).isNull()) {
      OdRxRasterServicesPtr raster = rasterServices();
      if (!raster.isNull()) {
        OdGiRasterImagePtr loaded = raster->loadRasterImage(target);
        if (!loaded.isNull())
          setImage(loaded.get(), true);
      }
    }
  } catch (const OdError&) {
    // The save goes on without this image's file.
  }
}

// ---------------------------------------------------------------------------------------------
// The reactor

OdSmartPtr<DwfEventReactor> DwfEventReactor::find(const OdDbDatabase* database) {
  ReactorMap& map = reactorMap();
  // The smart pointer returned is made while the lock is held, so the entry cannot be erased
  // between the lookup and the taking of the reference.
  const OdMutexAutoLock<OdMutex> held(map.lock);
  const auto found = map.reactors.find(database);
  return found == map.reactors.end() ? OdSmartPtr<DwfEventReactor>()
                                     : OdSmartPtr<DwfEventReactor>(found->second);
}

OdSmartPtr<DwfEventReactor> DwfEventReactor::forDatabase(OdDbDatabase* database) {
  OdSmartPtr<DwfEventReactor> reactor = find(database);
  if (!reactor.isNull())
    return reactor;
  reactor = OdRxObjectImpl<DwfEventReactor>::createObject();
  reactor->m_database = database;
  // The reference to the import module is held for as long as the reactor serves its database;
  // onDatabaseDestroying gives it back as its last step.
  reactor->m_module = odrxGetDynamicLinker()->getModule(OdDwfImportModule::kModuleName);
  OdRxEventPtr event = odrxGetEvent();
  if (!event.isNull())
    event->addReactor(reactor.get());
  ReactorMap& map = reactorMap();
  const OdMutexAutoLock<OdMutex> held(map.lock);
  map.reactors[database] = reactor.get();
  return reactor;
}

void DwfEventReactor::addImage(EmbeddedImageDef* definition) {
  m_images.append(definition->objectId());
}

void DwfEventReactor::onDatabaseDestroying(OdDbDatabase* database) {
  // The event object reports on every database, so events of other databases are passed over, here
  // and in onSaveBegin.
  if (database != m_database)
    return;
  // Held while this reactor leaves the event object and the map.
  OdSmartPtr<DwfEventReactor> self(this);
  {
    // The entry goes first, so that a later database at the same address cannot be given this
    // reactor. The inner scope frees the lock before the event object is called.
    ReactorMap& map = reactorMap();
    const OdMutexAutoLock<OdMutex> held(map.lock);
    map.reactors.erase(database);
  }
  m_images.clear();
  m_database = nullptr;
  OdRxEventPtr event = odrxGetEvent();
  if (!event.isNull())
    event->removeReactor(this);
  m_module.release();
}

void DwfEventReactor::onSaveBegin(OdDbDatabase* database, const OdString& intendedName) {
  if (database != m_database)
    return;
  for (const OdDbObjectId& id : m_images) {
    // Each definition has its own try block, so one that cannot be opened does not keep the others
    // from being written.
    try {
      const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
      // An id may open as an ordinary definition, which has no stream to write, so the class is
      // checked first.
      if (auto* definition = dynamic_cast<EmbeddedImageDef*>(object.get()))
        definition->writeImageFile(intendedName);
    } catch (const OdError&) {
      // An erased definition writes nothing; the save goes on.
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Definitions and images

OdDbObjectId createEmbeddedImageDef(OdDbDatabase* database, OdInt32 format, const OdUInt8* data,
                                    OdUInt32 size, OdUInt32 columns, OdUInt32 rows,
                                    const WT_Color_Map* colorMap, bool stableNames) {
  // Builds the definition, stores it in the dictionary, registers it with the reactor and then
  // gives it an image. Pixel data that buildImageStream refuses still yields a definition: its
  // stream is null, decode returns null, the image is described by its size, and writeImageFile
  // later finds nothing to write.
  OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
      OdDbRasterImageDef::createImageDictionary(database).openObjectOrThrow(OdDb::kForWrite));
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  EmbeddedImageDefPtr definition = EmbeddedImageDef::createObject();
  // The definition takes its own reference to the stream within this statement, before the
  // temporary pointer is gone.
  definition->setImageStream(buildImageStream(format, data, size, columns, rows, colorMap).get());
  const OdString name = makeUniqueDictionaryName(u"Image", dictionary.get(), 1);
  // The entry must exist before addImage is called, since only a definition in the database has an
  // id that can be kept.
  const OdDbObjectId id = dictionary->setEntry(name, definition.get());
  if (stableNames)
    definition->setStableName(name);
  DwfEventReactor::forDatabase(database)->addImage(definition.get());

  OdGiRasterImagePtr image = decode(definition->imageStream());
  if (image.isNull())
    image = OdGiRasterImageDesc::createObject(columns, rows);
  definition->setImage(image.get(), true);
  return id;
}

void W2dImageCache::placeImage(DwfImporter& importer, WT_File& file, const OdUInt8* data,
                               OdUInt32 size, OdUInt32 columns, OdUInt32 rows, OdInt32 format,
                               const WT_Color_Map* colorMap, const WT_Logical_Point& lowerLeft,
                               const WT_Logical_Point& upperRight, OdInt32 identifier) {
  // An image without an identifier gets a fresh number, so it is not taken for an earlier
  // unnumbered image and does not share its definition.
  if (identifier == 0)
    identifier = s_anonymousIdentifier.fetch_add(1);
  if (file.rendition().blockref().get_format() == WT_BlockRef::Thumbnail)
    return;
  const W2dImageFormat& kind = w2dImageFormat(format);
  OdDbObjectId definitionId;
  const auto cached = m_definitions.find(identifier);
  // A repeated identifier on the same sheet reuses the first definition; the data, size and format
  // passed with the repeat are then not looked at, and only a new raster image is placed.
  if (cached != m_definitions.end()) {
    definitionId = cached->second;
  } else {
    definitionId = createEmbeddedImageDef(importer.database(), format, data, size, columns, rows,
                                          colorMap, importer.dwfProperties().useStableImageNames());
    // The extension is set once the definition exists, because createEmbeddedImageDef does not set
    // it; writeImageFile needs it for the file name at the next save.
    const OdDbObjectPtr object = definitionId.openObjectOrThrow(OdDb::kForWrite);
    if (auto* definition = dynamic_cast<EmbeddedImageDef*>(object.get()))
      definition->setExtension(kind.extension);
    m_definitions[identifier] = definitionId;
  }

  OdDbRasterImagePtr raster = newImportEntity<OdDbRasterImage>(importer);
  importer.tables().addEntity(raster.get(), file);
  raster->setImageDefId(definitionId);
  const OdGePoint3d origin = importer.mapper().mapPoint(lowerLeft);
  const OdGePoint3d corner = importer.mapper().mapPoint(upperRight);
  // The two vectors span the image along the drawing's axes. Corners mapped to (1,2) and (5,4)
  // give the origin (1,2), a width vector (4,0,0) and a height vector (0,2,0).
  raster->setOrientation(origin, OdGeVector3d(corner.x - origin.x, 0.0, 0.0),
                         OdGeVector3d(0.0, corner.y - origin.y, 0.0));
  raster->setDisplayOpt(OdDbRasterImage::kShow | OdDbRasterImage::kShowUnAligned, true);
  raster->setBrightness(50);
  raster->setContrast(50);
  raster->setDisplayOpt(OdDbRasterImage::kTransparent, kind.transparent);
  OdGePoint2dArray clip;
  // The clip boundary is given in pixels, not drawing units: two opposite corners cover the whole
  // image.
  clip.append(OdGePoint2d(0.0, 0.0));
  clip.append(OdGePoint2d(columns, rows));
  raster->setClipBoundary(clip);
}

namespace {

// Shared by both image classes, which offer the same accessors but have no common handler; the
// format is passed separately as a plain code, since each class has its own format type.
template <class Raster>
WT_Result placeRaster(Raster& image, WT_File& file, OdInt32 format) {
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass()) {
    importer.mapper().addToExtents(image, file);
    return WT_Result::Success;
  }
  importer.images().placeImage(importer, file, image.data(), OdUInt32(image.data_size()),
                               image.columns(), image.rows(), format, image.color_map(),
                               image.min_corner(), image.max_corner(), image.identifier());
  return WT_Result::Success;
}

} // namespace

WT_Result onImage(WT_Image& image, WT_File& file) {
  return placeRaster(image, file, OdInt32(image.format()));
}

WT_Result onPngGroup4Image(WT_PNG_Group4_Image& image, WT_File& file) {
  return placeRaster(image, file, OdInt32(image.format()));
}

} // namespace TD_DWF_IMPORT
