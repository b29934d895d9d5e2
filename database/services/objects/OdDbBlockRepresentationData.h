#pragma once
// The objects that tie the blocks representing a dynamic block to it: OdDbBlockRepresentationData
// ("ACDB_BLOCKREPRESENTATION_DATA": a version and the id of a block record) and
// OdDbDynamicBlockPurgePreventer ("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION": its block is the
// record owning the dictionary that holds it).

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbBlockRepresentationData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbBlockRepresentationData)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate; 1 and null in a new object.
  OdInt16 version() const;
  OdDbObjectId blockId() const;
  // Write gate.
  void setBlockId(const OdDbObjectId& blockId);

  // The object's fields, the version (int16) and the block (hard pointer).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The marker, 70 the version, 340 the block; eBadDxfSequence without the marker.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockRepresentationData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbBlockRepresentationDataPtr = OdSmartPtr<OdDbBlockRepresentationData>;

class OdDbDynamicBlockPurgePreventer : public OdDbBlockRepresentationData {
  OD_DB_DECLARE_CLASS(OdDbDynamicBlockPurgePreventer)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // A purge filer (type 8) gets the object's fields alone: the block is no reference of it.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The marker and 70 the version; the block is the owner's owner. eBadDxfSequence without the
  // marker.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbDynamicBlockPurgePreventer(OdDbObjectImpl* impl) noexcept
      : OdDbBlockRepresentationData(impl) {}
};
using OdDbDynamicBlockPurgePreventerPtr = OdSmartPtr<OdDbDynamicBlockPurgePreventer>;

class OdRxModule;
// The entry of the module "TD_DynBlocks" for static module tables; defined by the module's library
// (modules/dynblocks), which a program links to read and write dynamic blocks as themselves.
OdRxModule* odrxCreateDynBlocksModule(const OdString& moduleName);
