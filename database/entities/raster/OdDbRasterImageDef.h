#pragma once
// OdDbRasterImageDef ("AcDbRasterImageDef", DXF "IMAGEDEF"): one raster image file used by a
// drawing, kept in the named-objects dictionary's "ACAD_IMAGE_DICT". It finds its file through
// the host services and loads it on demand through the module "RxRasterServices".
// OdDbRasterImageDefReactor ("IMAGEDEF_REACTOR") links one image entity (its owner) to the
// definition so that a change of the definition redraws the entity.

#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdGiRasterImage.h"

class OdDbDatabase;

// Millimetres per unit of a resolution units code (1 mm, 2 cm, 3 m, 4 km, 5 inch, 6 foot …
// 20 parsec); 1 for an unknown code; OdError 5 for 0.
double oddbUnitsToMillimetres(OdInt32 units);

class OdDbRasterImageDef : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRasterImageDef)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Loads the file unless an image is held: 0 with an image, 5 without, or the code of an
  // OdError raised by the module. `modifyDatabase` opens for write first.
  virtual OdResult load(bool modifyDatabase = true);
  // Drops the image and clears the loaded and load-failed flags.
  virtual void unload(bool modifyDatabase = true);
  virtual bool isLoaded() const;
  // Width and height in pixels; (1, 1) for a new definition.
  virtual OdGeVector2d size() const;
  // The default size of one pixel.
  virtual OdGeVector2d resolutionMMPerPixel() const;
  virtual OdResult setResolutionMMPerPixel(const OdGeVector2d& size);
  virtual OdInt32 resolutionUnits() const;
  virtual void setResolutionUnits(OdInt32 units);
  // The held image; with `load` a missing image is loaded unless the last load failed.
  virtual OdGiRasterImagePtr image(bool load = true);
  // Takes the image over: its size, resolution and units.
  virtual void setImage(OdGiRasterImage* image, bool modifyDatabase = true);

  OdString sourceFileName() const;
  // Stores the name even when the file is not found: 0, or 53 when it is not found.
  OdResult setSourceFileName(const OdString& fileName);
  // 5 when the path cannot be accessed (nothing changes), else 0.
  OdResult setActiveFileName(const OdString& path);
  OdString activeFileName() const;
  // Whether the last load attempt gave no image.
  bool isLoadFailed() const;
  OdInt32 classVersion() const;
  void setClassVersion(OdInt32 version);

  // The id under "ACAD_IMAGE_DICT" (null when missing); OdError 122 for a null database.
  static OdDbObjectId imageDictionary(OdDbDatabase* database);
  // The same, creating the dictionary when it is missing.
  static OdDbObjectId createImageDictionary(OdDbDatabase* database);

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void audit(OdAuditInfo* auditInfo) override;
  void handleClose() override;
  OdResult handleErase(bool erasing) override;
  void handOverDataTo(OdDbObject* newObject) override;

protected:
  explicit OdDbRasterImageDef(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
  // For derived classes: a definition owning an implementation of its own, which reports this
  // class and is stored as an ordinary definition.
  OdDbRasterImageDef();
};
using OdDbRasterImageDefPtr = OdSmartPtr<OdDbRasterImageDef>;

inline OdDbObjectId oddbImageDictionary(OdDbDatabase* database) {
  return OdDbRasterImageDef::createImageDictionary(database);
}

class OdDbRasterImageDefReactor : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRasterImageDefReactor)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdInt32 classVersion() const;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // The definition changed: the owner is marked modified so that it is drawn again.
  void onModifiedGraphics(const OdDbObject* object) override;
  void onModified(const OdDbObject* object) override;

protected:
  explicit OdDbRasterImageDefReactor(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRasterImageDefReactorPtr = OdSmartPtr<OdDbRasterImageDefReactor>;

// Registered only; no instance is made.
class OdDbRasterImageDefTransReactor : public OdDbObjectReactor {
  OD_RX_DECLARE_CLASS(OdDbRasterImageDefTransReactor);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
};
