#pragma once
// Underlay definitions: one DWF sheet, DGN model or PDF page of an outside file, kept per kind in
// the named-objects dictionary ("ACAD_DWFDEFINITIONS", "ACAD_DGNDEFINITIONS",
// "ACAD_PDFDEFINITIONS"). Reading those files is the work of an underlay module ("TD_DwfUnderlay",
// "TD_DgnUnderlay", "PdfModuleVI"), loaded by name, which attaches OdDbUnderlayHostPE to its
// definition class; the program itself has none, so definitions stay unloaded unless one is
// supplied. The interfaces below are what such a module implements.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdGeMatrix3d;
class OdGiViewportDraw;
class OdGiWorldDraw;

// One layer of an underlay item: state 1 on, 0 off.
class OdUnderlayLayer {
public:
  enum State { kOff = 0, kOn = 1 };

  const OdString& name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  State state() const { return State(m_state); }
  void setState(State state) { m_state = OdInt32(state); }

private:
  OdString m_name;
  OdInt32 m_state = kOn;
};
using OdUnderlayLayerArray = OdArray<OdUnderlayLayer, OdObjectsAllocator<OdUnderlayLayer>>;

// What a reference hands its item to draw with.
struct OdUnderlayDrawParams {
  OdUInt8 contrast = 0;
  OdUInt8 fade = 0;
  bool monochrome = false;
  bool adjustColorForBackground = false;
  OdUnderlayLayerArray layers;
};

// One sheet, model or page of an underlay file, in its own coordinates.
class OdDbUnderlayItem : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbUnderlayItem);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  virtual OdResult getExtents(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const = 0;
  virtual bool worldDraw(OdGiWorldDraw* worldDraw, const OdUnderlayDrawParams& params) const = 0;
  virtual void viewportDraw(OdGiViewportDraw* viewportDraw,
                            const OdUnderlayDrawParams& params) const = 0;
  // Appends snap points in model space.
  virtual OdResult getOsnapPoints(const OdGeMatrix3d& transform, OdDb::OsnapMode snapMode,
                                  OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                  const OdGePoint3d& lastPoint, const OdGeMatrix3d& insertion,
                                  const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
                                  OdArray<OdInt32, OdMemoryAllocator<OdInt32>>& geomIds) const = 0;
  virtual OdUInt32 underlayLayerCount() const = 0;
  virtual OdResult getUnderlayLayer(OdUInt32 index, OdUnderlayLayer& layer) const = 0;
};
using OdDbUnderlayItemPtr = OdSmartPtr<OdDbUnderlayItem>;

class OdDbDgnUnderlayItem : public OdDbUnderlayItem {
  OD_RX_DECLARE_CLASS(OdDbDgnUnderlayItem);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
};

// An opened underlay file.
class OdDbUnderlayFile : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbUnderlayFile);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The item of that name, null when the file has none.
  virtual OdResult getItem(OdSmartPtr<OdDbUnderlayItem>& item, const OdString& name) const = 0;
};
using OdDbUnderlayFilePtr = OdSmartPtr<OdDbUnderlayFile>;

// What an underlay module attaches to its definition class.
class OdDbUnderlayHostPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbUnderlayHostPE);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // 0 with the file opened, 306 when it needs another password, else the module's code.
  virtual OdResult load(const OdString& fileName, const OdString& password,
                        OdDbUnderlayFilePtr& file) const = 0;
};
using OdDbUnderlayHostPEPtr = OdSmartPtr<OdDbUnderlayHostPE>;

class OdDbUnderlayDefinition : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbUnderlayDefinition)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdString sourceFileName() const;
  void setSourceFileName(const OdString& fileName);
  OdString itemName() const;
  void setItemName(const OdString& itemName);
  // The source file as the host finds it (hint 9), searched again while not found. OdError 122
  // outside a database.
  OdString activeFileName() const;

  // 0 with an item; 302 without a module supplying OdDbUnderlayHostPE; 306 when no password
  // works; 122 when a password is needed outside a database; 26 when the file has no item of the
  // name; any other code of the module.
  OdResult load(const OdString& password);
  // Runs the first load (empty password) once.
  bool isLoaded() const;
  OdDbUnderlayItemPtr getUnderlayItem() const;

  // Stores the definition under `name` in the dictionary of its kind (made when missing) and
  // returns its id; a resident definition returns its own id. OdError 5 for an empty name, 27
  // for a name in use.
  virtual OdDbObjectId postDefinitionToDb(OdDbDatabase* database, const OdString& name);

  // "ACAD_" + the class's DXF name + "S".
  static OdString dictionaryKey(const OdRxClass* definitionClass);

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbUnderlayDefinition(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbUnderlayDefinitionPtr = OdSmartPtr<OdDbUnderlayDefinition>;

#define OD_DB_DECLARE_UNDERLAY_DEFINITION(ClassName)                                               \
  class ClassName : public OdDbUnderlayDefinition {                                                \
    OD_DB_DECLARE_CLASS(ClassName)                                                                 \
  public:                                                                                          \
    static void registerClass() { rxInit(); }                                                      \
    static void unregisterClass() { rxUninit(); }                                                  \
                                                                                                   \
  protected:                                                                                       \
    explicit ClassName(OdDbObjectImpl* impl) noexcept : OdDbUnderlayDefinition(impl) {}            \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

OD_DB_DECLARE_UNDERLAY_DEFINITION(OdDbDwfDefinition)
OD_DB_DECLARE_UNDERLAY_DEFINITION(OdDbDgnDefinition)
OD_DB_DECLARE_UNDERLAY_DEFINITION(OdDbPdfDefinition)
#undef OD_DB_DECLARE_UNDERLAY_DEFINITION

// Forgets which underlay modules were tried, so that the next load asks for them again (tests).
void oddbResetUnderlayModuleFlags();
