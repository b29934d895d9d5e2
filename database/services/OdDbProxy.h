#pragma once
// Proxies: what stands in the database for an object or entity whose class the engine lacks (or
// cannot read yet). OdProxyClass is the class record of a drawing's class list; OdProxyStuff the
// data a proxy keeps of the object (class, data version, data and string bits, references), filed
// back unchanged; OdDbProxyObject and OdDbProxyEntity the proxies ("AcDbProxyObject",
// "AcDbProxyEntity").

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/OdDbModuleExtensions.h"
#include "runtime/objects/RxClassImpl.h"
#include "runtime/objects/RxObjectImpl.h"

class OdDbDwgFiler;
class OdDbFiler;

// A class record of a drawing: names, versions and proxy flags; it stands in the database's class
// list for a class that is not registered. Counted (starts at 1).
class OdProxyClass : public OdDxfClassImpl {
public:
  static OdSmartPtr<OdProxyClass> createObject();
  static OdRxClass* classDescriptor();
  static void registerClass();
  static void unregisterClass();

  void addReference() override;
  void releaseReference() override;
  OdInt32 getReferenceCount() const override;

  // A new object of the registered class of this name when there is one by now, else a proxy
  // entity or proxy object keeping this class as its original class.
  OdRxObjectPtr createInstance() const override;
  // As OdDbEntity's descriptor when the record describes an entity class, else as OdDbObject's.
  bool isDerivedFrom(const OdRxClass* other) const override;
  OdRxClass* parentClass() const override;
  // Protocol extensions cannot be attached: OdError 4.
  OdRxObjectPtr attachExtension(OdRxClass* protocolClass, OdRxObject* extension) override;
  OdRxObjectPtr detachExtension(const OdRxClass* protocolClass) override;

  // Names, flags, entity test and versions of the other class; OdError 301 for null.
  void copyFrom(const OdRxClass* other);
  // Fills the record as a DWG class record gives it.
  void setRecord(const OdString& appName, const OdString& className, const OdString& dxfName,
                 OdUInt32 proxyFlags, bool wasProxy, bool isEntity, OdInt32 dwgVersion = 0,
                 OdInt32 maintVersion = 0);

  bool wasProxy() const { return m_wasProxy != 0; }
  bool isEntity() const { return m_isEntity != 0; }

private:
  OdProxyClass();

  OdAtomicCounter m_count{1};
  OdUInt8 m_wasProxy = 1;
  OdUInt8 m_isEntity = 0;
};
using OdProxyClassPtr = OdSmartPtr<OdProxyClass>;

// The data a proxy keeps of the object it stands for.
class OdDbEntityImpl;

class OdProxyStuff {
public:
  struct Reference {
    OdDbObjectId id;
    OdUInt8 kind = 0; // 0 soft pointer, 1 hard pointer, 2 soft owner, 3 hard owner
  };

  OdProxyStuff() = default;
  virtual ~OdProxyStuff();
  OdProxyStuff(const OdProxyStuff&) = delete;
  OdProxyStuff& operator=(const OdProxyStuff&) = delete;

  // Reads or writes the record after the proxy's common fields: file filers the proxy record of
  // the file, other filers the in-memory form.
  OdResult readDwg(OdDbDwgFiler* filer);
  void writeDwg(OdDbDwgFiler* filer) const;
  // DXF: every group after the common ones up to the extended data, kept in file order (ids as
  // their handles) and written back as they came. A proxy record of the file without an original
  // class takes the class its group 91 numbers, and answers eNoClassId when there is none.
  // A proxy record of the file ("ACAD_PROXY_ENTITY", "ACAD_PROXY_OBJECT") whose groups carry the
  // proxy's data (readRecordDxf) is read into the data; `entity` is the proxy entity's
  // implementation (its graphics), null for objects.
  OdResult readDxf(OdDbDxfFiler* filer, OdDbEntityImpl* entity = nullptr);
  // The groups kept, or for data in the DWG form the proxy record (writeRecordDxf).
  void writeDxf(OdDbDxfFiler* filer, const OdDbEntityImpl* entity = nullptr) const;
  // The proxy record in DXF groups after its subclass marker: item class id (90), class number
  // (91) or name (1), data version (95) and data form (70) above release 21, the graphics of an
  // entity (92 or 160, 310), strings of 2007 data (96 or 162, 311; from release 27 on, else
  // joined to the data), the data bits (93 or 161, 310) and the references (330 + 10 x kind,
  // then 94).
  void writeRecordDxf(OdDbDxfFiler* filer, const OdDbEntityImpl* entity) const;
  OdResult readRecordDxf(OdDbDxfFiler* filer, OdDbEntityImpl* entity);
  // A group of an old file's record that is not the entity's own.
  void keepDxfGroup(OdDbDxfFiler* filer);

  OdRxClass* originalClass() const { return m_pClass.get(); }
  void setOriginalClass(OdRxClass* objectClass) { m_pClass = objectClass; }

  // Before a write: whether the data goes out in the form of the object it stands for (no proxy
  // header, filed under the original class). Only for a file filer of the data's form (DXF or
  // DWG) whose release is the data's, or newer than it while being R14 or older. Kept in
  // m_writeOwnForm until the end of the next file write.
  bool checkOwnForm(const OdDbFiler* filer) const;
  // The class to file under: the original class in the own form, else the given one.
  OdRxClass* classForFiling(OdRxClass* defaultClass) const;
  // 498 (a proxy entity) when the original class derives from OdDbEntity, else 499.
  OdInt32 proxyClassNumber() const;

  // Before a save to release `version`: data of a later release saved to R14 or older goes out
  // as a wrapper, with the class number, data version and form as round-trip data
  // ("AcadProxyRoundTripData") in the owner's "ACAD" extended data.
  void decomposeForSave(OdDbObject* owner, OdDb::DwgVersion version);
  // After a load of a file of release `version`: a wrapper or DXF zombie whose round-trip data
  // names a class of the drawing takes back its class, data version and form, the round-trip
  // data goes and the owner is restored to that class (queued while a DWG file loads). R2007
  // data from an R14 or older file has its strings split off ("Proxy object of AC21 version
  // uses unexpected format of binary data" when they do not split, the data kept). Owned
  // proxies are converted too unless the loader converts each object as it reads it.
  void composeForLoad(OdDbObject* owner, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo);
  // The round-trip data of a wrapper or zombie taken back; true when it was.
  bool takeRoundTripData(OdDbObject* owner);
  // The strings split off the end of the data, or 787 reported and the data kept.
  void splitStringsOf(OdDbObject* owner);
  // Whether the record's class is one of the wrapper or zombie classes.
  bool hasWrapperClass() const;
  // R13 and R14 DXF files hold scales, multileader styles and multileaders as proxy records of
  // the objects' own data of the file's release (their DWG files hold the objects themselves):
  // such a record is restored as its class.
  bool restoresFromOldDxf(OdDb::SaveType format, OdDb::DwgVersion version) const;

  // Whether the owner is a proxy entity (else a proxy object).
  virtual bool isEntityProxy() const { return false; }
  // The class becomes the entity or object wrapper class ("AcDbProxyEntityWrapper",
  // "AcDbProxyObjectWrapper") and the record is marked a wrapper.
  void makeWrapper();
  // Adds the class to the database's class list when its name is not there.
  void ensureClassInDatabase(OdDbDatabase* database) const;

  // m_writeOwnForm for a dimension of a later DXF file written as an R12 DIMENSION record.
  static constexpr OdUInt8 kOwnFormR12Dimension = 2;
  // Whether the proxy stands for a dimension and keeps the groups of a DXF file.
  bool isDxfDimension() const;

  mutable OdUInt8 m_writeOwnForm = 0;
  // Set while the engine itself removes the proxy (a failed restore): the proxy flags, which
  // gate the user's edits, do not refuse that erase.
  OdUInt8 m_removing = 0;
  OdUInt8 m_dataIsDxfFormat = 0;
  OdUInt8 m_isWrapper = 0;
  OdUInt8 m_isDxfZombie = 0;
  OdSmartPtr<OdRxClass> m_pClass;
  OdInt32 m_dataVersion = 0;
  OdBinaryData m_data;
  OdUInt32 m_dataBits = 0;
  OdBinaryData m_stringData;
  OdUInt32 m_stringBits = 0;
  OdArray<Reference> m_references;
  // The groups a DXF file gave the proxy after its common ones.
  OdArray<OdResBufPtr> m_dxfGroups;

private:
  OdResult readFile(OdDbDwgFiler* filer);
  // The groups of an R12 DIMENSION record from those of a later file, the block and style names
  // as the drawing has them now.
  void writeR12DimensionDxf(OdDbDxfFiler* filer) const;
  void writeFile(OdDbDwgFiler* filer) const;
};

class OdDbProxyObject : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbProxyObject)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The common fields, then the proxy record.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The common fields, then the groups kept (OdProxyStuff::readDxf); a proxy standing for a
  // class's own DXF record is written under that class's name.
  void writeDxf(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

  OdUInt32 proxyFlags() const;
  OdString sourceClassName() const;
  OdString sourceDxfName() const;
  OdString sourceAppName() const;
  // The ids of the record's references, in order.
  OdDbObjectIdArray referencedIds() const;

  // Erasing needs proxy flag 0x1 (else 208).
  OdResult handleErase(bool erasing) override;
  // From the proxy flags: 0 gives 1; else 0x100 gives 2, else 0x200 gives 4, else 1.
  OdInt32 getDuplicateRecordCloning() const override;

protected:
  explicit OdDbProxyObject(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}

  // Without proxy flag 0x80: OdError 208.
  OdSmartPtr<OdDbObject> subDeepClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;
  // Allowed with flag 0x80, in clone contexts 9, 3, 6, 10 and 4, and in 7 when the mapping's
  // flag byte is set; else OdError 208.
  OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;
};
using OdDbProxyObjectPtr = OdSmartPtr<OdDbProxyObject>;

class OdDbProxyEntity : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbProxyEntity)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The common entity fields, then the proxy record; file filers set the graphics kind.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // As the proxy object's; an old file's record gives the entity its common groups (handle,
  // layer, linetype, colour, space) and keeps the others.
  void writeDxf(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

  // 0 no graphics, 1 bounding box only, 2 full graphics.
  OdInt32 graphicsKind() const;
  OdUInt32 proxyFlags() const;
  OdString sourceClassName() const;
  OdString sourceDxfName() const;
  OdString sourceAppName() const;
  // The ids of the record's references, in order.
  OdDbObjectIdArray referencedIds() const;

  // Erasing needs proxy flag 0x1 (else 208).
  OdResult handleErase(bool erasing) override;
  // Each setter needs its proxy flag (colour 0x4, layer 0x8, linetype 0x10, linetype scale
  // 0x20, lineweight 0x100, plot style 0x200, material 0x800); refused: 208, nothing changed.
  OdResult setColor(const OdCmColor& color, bool doSubents = true) override;
  OdResult setColorIndex(OdUInt16 colorIndex, bool doSubents = true) override;
  OdResult setColorObjectId(const OdDbObjectId& colorId, bool doSubents = true) override;
  OdResult setPlotStyleName(OdDb::PlotStyleNameType type,
                            const OdDbObjectId& plotStyleNameId = OdDbObjectId(),
                            bool doSubents = true) override;
  OdResult setPlotStyleByName(const OdString& name, bool doSubents = true) override;
  OdResult setLayerId(const OdDbObjectId& layerId, bool doSubents = true,
                      bool allowHiddenLayer = false) override;
  OdResult setLayerByName(const OdString& name, bool doSubents = true,
                          bool allowHiddenLayer = false) override;
  OdResult setLinetypeId(const OdDbObjectId& linetypeId, bool doSubents = true) override;
  OdResult setLinetypeByName(const OdString& name, bool doSubents = true) override;
  OdResult setMaterialId(const OdDbObjectId& materialId, bool doSubents = true) override;
  OdResult setMaterialByName(const OdString& name, bool doSubents = true) override;
  OdResult setLinetypeScale(double scale, bool doSubents = true) override;
  OdResult setLineWeight(OdDb::LineWeight lineWeight, bool doSubents = true) override;

protected:
  explicit OdDbProxyEntity(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // Visibility needs flag 0x40.
  OdResult subSetVisibility(OdDb::Visibility visibility, bool doSubents) override;
  // Needs flag 0x2 (208); a matrix that is not a uniform scaling gives 137, an entity outside a
  // database 138. The stored graphics are written anew transformed, and the transform is kept
  // (composed with an earlier one) under "ACAD_PROXY_DATA" of the extension dictionary.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // The entities the stored graphics draw.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // Without flag 0x80 no clone (and no error).
  OdSmartPtr<OdDbObject> subDeepClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;
  // As the proxy object's.
  OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;
};
using OdDbProxyEntityPtr = OdSmartPtr<OdDbProxyEntity>;

// The data record of a proxy object or entity; null for other objects.
OdProxyStuff* oddbProxyStuff(const OdDbObject* object);

// The two implementations of the proxy-extension protocol (OdDbProxyExt): the object's answers
// from the proxy object's class information and references, the entity's through the proxy
// entity's own operations. Each raises OdError_NotThatKindOfClass for an object of another
// class. The database module attaches them to OdDbProxyObject and OdDbProxyEntity once
// OdDbProxyExt is registered (oddbAttachProxyExtensions), and takes them off again.
class OdDbProxyObjectExt : public OdDbProxyExt {
public:
  OdUInt32 classFlags(const OdDbObject* proxy) const override;
  OdString className(const OdDbObject* proxy) const override;
  OdString dxfClassName(const OdDbObject* proxy) const override;
  OdString applicationName(const OdDbObject* proxy) const override;
  void referencedIds(const OdDbObject* proxy, OdArray<OdDbObjectId>& ids) const override;
};

class OdDbProxyEntityExt : public OdDbProxyExt {
public:
  OdUInt32 classFlags(const OdDbObject* proxy) const override;
  OdString className(const OdDbObject* proxy) const override;
  OdString dxfClassName(const OdDbObject* proxy) const override;
  OdString applicationName(const OdDbObject* proxy) const override;
  void referencedIds(const OdDbObject* proxy, OdArray<OdDbObjectId>& ids) const override;
};

void oddbAttachProxyExtensions();
void oddbDetachProxyExtensions();

// The class records of wrappers ("AcDbProxyEntityWrapper", "AcDbProxyObjectWrapper") and DXF
// zombies ("AcDbDxfZombieEntity", "AcDbDxfZombieObject"): their pseudo-constructors make a proxy
// entity or object marked as wrapper or zombie. Registered by the database module.
void oddbRegisterProxyWrapperClasses();
void oddbUnregisterProxyWrapperClasses();
