#pragma once
// Images of W2D streams: raster images over image definitions that carry the image's bytes in
// memory until the drawing is saved, when each is written beside the drawing.

#include "database/core/OdDbObjectId.h"
#include "database/core/events/OdRxEvent.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/RxModule.h"

#include <cstdint>
#include <map>

class OdDbDatabase;
class WT_Color_Map;
class WT_File;
class WT_Image;
class WT_PNG_Group4_Image;
struct WT_Logical_Point;
enum class WT_Result : std::int32_t;

namespace TD_DWF_IMPORT {

class DwfImporter;

// What a W2D image format becomes: a BMP of the given pixel size built by the importer (0 when
// the image's own bytes are kept), its file extension and whether it shows transparent.
struct W2dImageFormat {
  OdUInt32 bmpBytesPerPixel;
  const OdChar* extension;
  bool transparent;
};
// Codes outside 0 to 13 read as code 0.
const W2dImageFormat& w2dImageFormat(OdInt32 code);

// The image file of a W2D image: its bytes as they are, or a BMP of its pixels (the colour map
// as palette, the last row first, rows padded to 4 bytes, RGB written as BGR). Null when the data
// or colour map is shorter than the image needs.
OdStreamBufPtr buildImageStream(OdInt32 format, const OdUInt8* data, OdUInt32 size,
                                OdUInt32 columns, OdUInt32 rows, const WT_Color_Map* colorMap);

// An image definition holding its image file in memory; stored as an ordinary definition.
class EmbeddedImageDef : public OdDbRasterImageDef {
public:
  static OdSmartPtr<EmbeddedImageDef> createObject();
  ~EmbeddedImageDef() override;

  const OdString& extension() const { return m_extension; }
  void setExtension(const OdString& extension) { m_extension = extension; }
  const OdString& stableName() const { return m_stableName; }
  void setStableName(const OdString& name) { m_stableName = name; }
  OdStreamBuf* imageStream() const { return m_imageStream.get(); }
  void setImageStream(OdStreamBuf* stream) { m_imageStream = stream; }

  // Opened for write by the caller: writes the image beside the drawing file named (as
  // "image<n><ext>", the first free n from 0, or "<drawing>_<stable name><ext>", replaced) and
  // points the definition at it. Failures leave the definition as it was.
  void writeImageFile(const OdString& drawingFileName);

private:
  EmbeddedImageDef() = default;

  OdString m_extension;
  OdString m_stableName;
  OdStreamBufPtr m_imageStream;
};
using EmbeddedImageDefPtr = OdSmartPtr<EmbeddedImageDef>;

// Writes the embedded images of one database whenever that database is saved; one per database,
// from its first embedded image until it is destroyed.
class DwfEventReactor : public OdRxEventReactor {
public:
  // The database's reactor, made and attached to the engine's event object when missing.
  static OdSmartPtr<DwfEventReactor> forDatabase(OdDbDatabase* database);
  // The database's reactor or null.
  static OdSmartPtr<DwfEventReactor> find(const OdDbDatabase* database);

  // Keeps the id of the definition, which must be in the database already.
  void addImage(EmbeddedImageDef* definition);
  OdUInt32 numImages() const { return m_images.length(); }

  void onDatabaseDestroying(OdDbDatabase* database) override;
  void onSaveBegin(OdDbDatabase* database, const OdString& intendedName) override;

private:
  OdDbDatabase* m_database = nullptr;
  // Ids, not references: a held reference would keep the definition open.
  OdArray<OdDbObjectId> m_images;
  OdRxModulePtr m_module;
};

// A new definition in the image dictionary ("Image<n>") holding the image's file, decoded
// through "RxRasterServices" when that can, else described by its size only.
OdDbObjectId createEmbeddedImageDef(OdDbDatabase* database, OdInt32 format, const OdUInt8* data,
                                    OdUInt32 size, OdUInt32 columns, OdUInt32 rows,
                                    const WT_Color_Map* colorMap, bool stableNames);

// Image identifiers of one sheet and the definitions made for them.
class W2dImageCache {
public:
  void clear() { m_definitions.clear(); }
  void placeImage(DwfImporter& importer, WT_File& file, const OdUInt8* data, OdUInt32 size,
                  OdUInt32 columns, OdUInt32 rows, OdInt32 format, const WT_Color_Map* colorMap,
                  const WT_Logical_Point& lowerLeft, const WT_Logical_Point& upperRight,
                  OdInt32 identifier);

private:
  std::map<OdInt32, OdDbObjectId> m_definitions;
};

// Measure in the extents pass; place the image in the import pass.
WT_Result onImage(WT_Image& image, WT_File& file);
WT_Result onPngGroup4Image(WT_PNG_Group4_Image& image, WT_File& file);

} // namespace TD_DWF_IMPORT
