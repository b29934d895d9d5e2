#pragma once
// Small database objects: the VBA project, groups, place holders, long transactions and the id
// buffer. Their operations come with their own code; here they are the class tree.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdBinaryData.h"
#include "database/services/index/OdDbIdBuffer.h"
#include "database/services/index/OdDbPlaceHolder.h"
#include "database/services/longtrans/OdDbLongTransaction.h"

// The drawing's macro project, the "VBAProject" entry of the "ACAD_VBA" dictionary: one opaque
// byte block, kept as it came and written back.
class OdDbVbaProject : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbVbaProject)

public:
  // DWG: the byte count, then the bytes; a file of AC1018 or later keeps them in its
  // "AcDb:VBAProject" section instead, which the loader (an OdDbVbaProjectSource) reads (a
  // loader that cannot: "Make me proxy").
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF: 100 "AcDbVbaProject", 90 the byte count, 310 the bytes; nothing at all for AC1014 or
  // earlier. A record without the marker keeps the data.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // The project's bytes (shared), through the read gate.
  OdBinaryData getVbaProjectData() const;

protected:
  explicit OdDbVbaProject(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbVbaProjectPtr = OdSmartPtr<OdDbVbaProject>;

// A named, ordered set of entities ("GROUP"), kept as an entry of a dictionary whose key is its
// name ("*A…" for anonymous groups). The group is a persistent reactor of each member.
class OdDbGroup : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbGroup)

public:
  // The owner dictionary's key for the group; "*A" without an owner or entry.
  // OdError_NotThatKindOfClass for an owner that is not a dictionary.
  OdString name() const;
  // Renames the owner's entry; 187 without an owner. An anonymous group given a name that begins
  // with "*" is left as it is.
  void setName(const OdString& name);
  OdString description() const;
  void setDescription(const OdString& description);
  bool isSelectable() const;
  void setSelectable(bool selectable);
  bool isAnonymous() const;
  // The members in order, erased and null ids included.
  OdUInt32 numEntities() const;
  OdArray<OdDbObjectId> allEntityIds() const;
  bool has(const OdDbObjectId& id) const;
  // 200 when the id is a member already; a group in a database becomes a persistent reactor
  // of the entity.
  void append(const OdDbObjectId& id);

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // File filers leave null and erased members out.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // A clone is stored anonymous under "*A"; 187 for an owner that is not a dictionary.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;
  // A copy of a member is not a member: the group leaves the copy's reactors.
  void onCopied(const OdDbObject* object, const OdDbObject* newObject) override;
  // The object's audit, then the members'.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbGroup(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}

  // A new or un-erased group joins its members' persistent reactors, an erased one leaves them.
  void handleClose() override;
};
using OdDbGroupPtr = OdSmartPtr<OdDbGroup>;

// The class name "OdDbGroupIterator" (parent OdRxObject, no constructor): 312 when registered
// already, 254 on removal when not registered.
void oddbRegisterGroupIteratorClass();
void oddbUnregisterGroupIteratorClass();
