#pragma once
// OdDbXrecord: a database object holding a list of tagged values, kept packed in one byte buffer
// (see OdDbXrecordIterator.h for the item layouts) and turned into result buffers on request.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdResBuf.h"

class OdDbXrecordIterator;
using OdDbXrecordIteratorPtr = OdSmartPtr<OdDbXrecordIterator>;

class OdDbXrecord : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbXrecord)

public:
  // An iterator over the items at their start (read gate). It keeps the xrecord alive.
  OdDbXrecordIteratorPtr newIterator(OdDbDatabase* database = nullptr) const;

  // How a clone meets an xrecord of the same name (the flags' low four bits); 1 for a new
  // xrecord. Read gate.
  OdInt32 mergeStyle() const;
  // Write gate. The value becomes the flags' low byte; the translate-references bit 0x80 is kept.
  void setMergeStyle(OdInt32 mergeStyle);
  OdInt32 getDuplicateRecordCloning() const override;

  // The items as a new chain owned by the caller; null for an empty xrecord. Read gate. When an
  // item cannot be read (OdError_InvalidIndex for a cut item, 67 for a code of no kind), with
  // `status` the code goes there and null is returned; without it the error is thrown on.
  OdResBufPtr getResBufChain(OdDbDatabase* database = nullptr, OdResult* status = nullptr) const;
  // Write gate; replaces the items by the chain's (null empties the xrecord). Buffers of code
  // 5000 are passed over; OdError 5 for a binary value of more than 255 bytes (nothing stored);
  // a code of no kind stops the append with OdError_InvalidIndex, the items before it kept.
  void setFromResBufChain(const OdResBuf* chain, OdDbDatabase* database = nullptr);
  // Write gate; appends the chain's items as setFromResBufChain stores them.
  void appendResBufChain(const OdResBuf* chain, OdDbDatabase* database = nullptr);

  // Filing. DWG: the byte count and the packed bytes (converted when the release's layout
  // differs), or for id-translating filers the chain itself; the merge style from release 22.
  // DXF: subclass "AcDbXrecord", 280 with the merge style from release 22, one group per item.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // The object base's audit, then the merge style (0..5) and the items (an unreadable buffer is
  // emptied).
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbXrecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;

// Whether every item's group code exists in the version: above 21, 420..998 do not but for the
// reals 460..469 (which the 2000 files of other programs hold, materials' among them); up to 21,
// 290..299 and 370..998 do not. False when the items cannot be read.
bool oddbXrecordFitsVersion(const OdDbXrecord* xrecord, OdDb::DwgVersion version);
// Tells the filer (addReference) of every soft-owner and hard-owner item, looked up by handle in
// the filer's database; an error on the way ends the walk.
void oddbXrecordReportOwnerReferences(const OdDbXrecord* xrecord, OdDbDwgFiler* filer);

// The xrecord at the end of a path of dictionary keys in the object's extension dictionary, open
// for write; null when the path does not lead there. With `create` the extension dictionary, the
// dictionaries along the path and the xrecord (given the merge style) are made when missing. An
// entry of another class on the path throws OdError_NotThatKindOfClass.
OdDbXrecordPtr oddbOpenXrecordByPath(OdDbObject* object, const OdArray<OdString>& keys, bool create,
                                     OdInt32 mergeStyle = 1);
// The same for a path of one key.
OdDbXrecordPtr oddbOpenXrecord(OdDbObject* object, const OdString& key, bool create,
                               OdInt32 mergeStyle = 1);
