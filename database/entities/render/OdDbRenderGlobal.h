#pragma once
// The drawing's render environment ("AcDbRenderEnvironment"), render global settings
// ("AcDbRenderGlobal") and render entries ("AcDbRenderEntry", one finished rendering each), and
// the lookup of the drawing's render objects in the named-objects dictionary.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

// Strict DXF readers: a group out of order answers "Bad Dxf sequence", keeping what was read.
#define OD_DB_RENDER_OBJECT_FILING                                                                 \
  OdResult readDwgFields(OdDbDwgFiler* filer) override;                                            \
  void writeDwgFields(OdDbDwgFiler* filer) const override;                                         \
  OdResult readDxfFields(OdDbDxfFiler* filer) override;                                            \
  void writeDxfFields(OdDbDxfFiler* filer) const override;                                         \
  static void registerClass() {                                                                    \
    rxInit();                                                                                      \
  }                                                                                                \
  static void unregisterClass() {                                                                  \
    rxUninit();                                                                                    \
  }

class OdDbRenderEnvironment : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRenderEnvironment)

public:
  bool isFogEnabled() const;
  void setEnableFog(bool on);
  bool isFogBackgroundEnabled() const;
  void setEnableFogBackground(bool on);
  // Only red, green and blue are filed; a read keeps the method byte.
  OdCmPackedColor fogColor() const;
  void setFogColor(const OdCmPackedColor& color);
  // Index 0 near distance, 1 far distance, 2 near percentage, 3 far percentage.
  double value(int index) const;
  void setValue(int index, double value);
  bool isEnvironmentImageEnabled() const;
  void setEnvironmentImageEnabled(bool on);
  OdString environmentImageFileName() const;
  void setEnvironmentImageFileName(const OdString& fileName);

  OD_DB_RENDER_OBJECT_FILING

protected:
  // The switches, the colour, the four values and, when enabled, an image-file texture.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

  explicit OdDbRenderEnvironment(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRenderEnvironmentPtr = OdSmartPtr<OdDbRenderEnvironment>;

class OdDbRenderGlobal : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRenderGlobal)

public:
  OdInt32 procedure() const;
  OdInt32 destination() const;
  void setProcedureAndDestination(OdInt32 procedure, OdInt32 destination);
  bool saveEnabled() const;
  void setSaveEnabled(bool on);
  OdString saveFileName() const;
  void setSaveFileName(const OdString& fileName);
  OdInt32 dimensionWidth() const;
  OdInt32 dimensionHeight() const;
  void setDimensions(OdInt32 width, OdInt32 height);
  bool predefinedPresetsFirst() const;
  void setPredefinedPresetsFirst(bool on);
  bool highInfoLevel() const;
  void setHighInfoLevel(bool on);

  OD_DB_RENDER_OBJECT_FILING

protected:
  explicit OdDbRenderGlobal(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRenderGlobalPtr = OdSmartPtr<OdDbRenderGlobal>;

class OdDbRenderEntry : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbRenderEntry)

public:
  OdString renderFileName() const;
  void setRenderFileName(const OdString& fileName);
  OdString presetName() const;
  void setPresetName(const OdString& name);
  OdString viewName() const;
  void setViewName(const OdString& name);
  OdInt32 width() const;
  OdInt32 height() const;
  void setDimensions(OdInt32 width, OdInt32 height);
  OdJulianDateTime startTime() const;
  void setStartTime(const OdJulianDateTime& time);
  OdJulianDateTime endTime() const;
  void setEndTime(const OdJulianDateTime& time);
  float renderTime() const;
  void setRenderTime(float seconds);
  // Index 0 to 3.
  OdInt32 statistic(int index) const;
  void setStatistic(int index, OdInt32 value);
  OdInt32 displayIndex() const;
  void setDisplayIndex(OdInt32 index);

  // The times are filed as seven 16-bit values each (year, month, day, hour, minute, second,
  // millisecond); a read of values out of range throws OdError 145.
  OD_DB_RENDER_OBJECT_FILING

protected:
  explicit OdDbRenderEntry(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbRenderEntryPtr = OdSmartPtr<OdDbRenderEntry>;

#undef OD_DB_RENDER_OBJECT_FILING

// The id stored in the named-objects dictionary under "ACAD_RENDER_ACTIVE_SETTINGS" (mental-ray
// render settings), "ACAD_RENDER_ENVIRONMENT" or "ACAD_RENDER_GLOBAL"; with `create` a new
// object of the name's class is stored when there is none. Null without a database, for another
// name, or when there is none and `create` is false.
OdDbObjectId oddbGetRenderObjectId(OdDbDatabase* database, const OdString& name, bool create);
// The render-global object opened in the mode; null when there is none (or another class is
// stored under the name).
OdDbRenderGlobalPtr oddbOpenRenderGlobal(OdDbDatabase* database, OdDb::OpenMode mode, bool create);
// oddbGetRenderObjectId without creating, for the two names.
OdDbObjectId oddbGetRenderEnvironmentId(OdDbDatabase* database);
OdDbObjectId oddbGetActiveRenderSettingsId(OdDbDatabase* database);
