#pragma once
// OdDbXrecordImpl: the implementation of OdDbXrecord: a flags byte (merge style in bits 0-3,
// translate references in bit 7), the layout of the items (1 pre-AC1021, 0 AC1021) and the packed
// items.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbDictionary;
class OdDbXrecord;
class OdDbXrecordIteratorImpl;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdDbXrecordImpl : public OdDbObjectImpl {
public:
  enum Flags : OdUInt8 {
    kMergeStyleMask = 0x0F,
    kXlateReferences = 0x80,
  };

  static OdDbXrecordImpl* getImpl(const OdDbXrecord* xrecord);

  OdUInt8 mergeStyle() const noexcept { return m_flags & kMergeStyleMask; }
  // The value becomes the low byte; bit 7 is kept.
  void setMergeStyle(OdUInt8 mergeStyle) noexcept {
    m_flags = static_cast<OdUInt8>(mergeStyle | (m_flags & kXlateReferences));
  }
  bool translatesReferences() const noexcept { return (m_flags & kXlateReferences) != 0; }
  bool isLegacyLayout() const noexcept { return m_layout != 0; }

  // A new iterator implementation of the stored layout over the items, at `start`.
  OdDbXrecordIteratorImpl* newIteratorImpl(OdUInt32 start = 0);
  // Appends the chain's items in the stored layout (see OdDbXrecord::setFromResBufChain).
  void appendChain(const OdResBuf* chain, OdDbDatabase* database);
  // Every item as a chain; errors thrown on.
  OdResBufPtr readChain(OdDbDatabase* database);
  // The items in the requested layout (a copy when the layouts differ).
  OdBinaryData itemsInLayout(bool legacy, OdDbDatabase* database);

  // Up to 16 the xrecord is erased; from 17 to 23 an xrecord whose items do not fit the release
  // is erased too (a DXF save only, format not 0): the proxy that would keep it for the round trip
  // is not made.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // Merge style and items (see OdDbXrecord::audit).
  void auditXrecord(OdDbXrecord* xrecord, OdAuditInfo* auditInfo);

  OdUInt8 m_flags = 0x81;
  OdUInt8 m_layout = 0;
  OdBinaryData m_data;
};

// The rules of a walk to an xrecord that differ between its two callers.
enum class OdDbXrecordPathRules {
  // oddbOpenXrecordByPath: a new xrecord gets the merge style; an entry of another class throws.
  kStyleNew,
  // OdDbObject::openOrCreateExtensionXrecord: an existing xrecord gets the merge style, a new
  // one keeps its own; an entry of another class is replaced.
  kStyleExisting,
};
OdSmartPtr<OdDbXrecord> oddbWalkXrecordPath(OdDbObject* object, const OdArray<OdString>& keys,
                                            bool create, OdInt32 mergeStyle,
                                            OdDbXrecordPathRules rules);

// One name of the round trip of long names: the short name a release up to AC1014 holds and the
// name it stands for.
struct OdDbLongName {
  OdString shortName;
  OdString longName;
};

// Puts the block 102 "EXTNAMES", then 1 (short name) and 2 (long name) for each pair, at the head
// of the data of the object's round-trip xrecord "ACAD_XREC_ROUNDTRIP" (made, with the extension
// dictionary, when missing).
void oddbStoreLongNames(OdDbObject* object, const OdArray<OdDbLongName>& names);
// Takes the "EXTNAMES" block out of the object's round-trip xrecord into `names`: every pair that
// follows it, or with `onePair` exactly one (OdError_InvalidResBuf when the block does not go on
// with 1 and 2; OdError_InvalidResBuf too for a 1 without its 2). The xrecord keeps the rest of
// its data, or is erased and leaves the extension dictionary when nothing is left. False when
// there is no block (nothing changes).
bool oddbTakeLongNames(OdDbObject* object, bool onePair, OdArray<OdDbLongName>& names);
