/*
 * Saves and restores an object made of a byte text and an ordered list of values, each written as
 * either an object id or a double. In DWG the list is preceded by its count and each value by a
 * kind byte; in DXF the group code tells the kind. Both writers stop early when the text is empty,
 * and the DWG reader stops at the same point. The second class defined here, CAseDLPNTableRecord,
 * adds no fields of its own.
 */
#include "database/services/objects/OdVLObject.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/OdValue.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <vector>

namespace {

// Written at the head of both formats; the readers do not compare it with anything.
constexpr OdInt32 kMarkerValue = -64512;
constexpr OdInt32 kDoubleType = 2;
// The type constants are compared with OdValue::dataType(), while the kind constants are the bytes
// stored in DWG. The two sets are not interchangeable: an id is 64 in memory but 1 in the file.
constexpr OdInt32 kIdType = 64;
constexpr OdInt8 kDoubleKind = 2;
constexpr OdInt8 kIdKind = 1;
// Text bytes are read in pieces of this size, so that a damaged length allocates no more than
// one piece beyond the data.
constexpr OdInt32 kTextPiece = 4096;

class OdVLObjectImpl : public OdDbObjectImpl {
public:
  OdAnsiString m_text;
  OdArray<OdValue> m_values;
};

class CAseDLPNTableRecordImpl : public OdDbObjectImpl {};

// Valid for OdVLObject only. The other class's implementation does not derive from OdVLObjectImpl,
// so this unchecked cast must not be used on it.
OdVLObjectImpl* vlImpl(const OdDbObject* object) {
  return static_cast<OdVLObjectImpl*>(OdDbObjectImpl::getImpl(object));
}

const OdChar kMarker[] = u"vlo_VL";

} // namespace

OD_RX_DEFINE_CLASS(OdVLObject, OdDbObject, &OdVLObject::pseudoConstructor, .dwgVersion = 22,
                   .maintVersion = 42, .proxyFlags = 129, .dxfName = u"VLO-VL",
                   .appName = u"VL|AutoLISP based application", .customFlags = 128,
                   .className = u"vlo_VL")

void OdVLObject::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdVLObject, OdVLObjectImpl)

OD_RX_DEFINE_CLASS(CAseDLPNTableRecord, OdDbObject, &CAseDLPNTableRecord::pseudoConstructor,
                   .dwgVersion = 19, .maintVersion = 0, .proxyFlags = 1, .dxfName = u"OBJECT_PTR",
                   .appName = u"ASE-LPNTableRecord", .customFlags = 128,
                   .className = u"CAseDLPNTableRecord")

void CAseDLPNTableRecord::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(CAseDLPNTableRecord, CAseDLPNTableRecordImpl)

OdAnsiString OdVLObject::text() const {
  requireOpenForRead();
  return vlImpl(this)->m_text;
}

OdArray<OdValue> OdVLObject::values() const {
  requireOpenForRead();
  return vlImpl(this)->m_values;
}

void OdVLObject::setText(const OdAnsiString& text) {
  requireOpenForWrite();
  vlImpl(this)->m_text = text;
}

void OdVLObject::setValues(const OdArray<OdValue>& values) {
  requireOpenForWrite();
  vlImpl(this)->m_values = values;
}

// A text "abc" with an id and 2.5 gives: marker, length 3, count 2, kind 1, the id, kind 2, 2.5,
// then three text bytes. The length comes well before the bytes it measures, so readDwgFields has
// to carry it past the values.
void OdVLObject::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdVLObjectImpl* impl = vlImpl(this);
  filer->writeInt32(kMarkerValue);
  const OdInt32 length = impl->m_text.length();
  filer->writeInt32(length);
  // An empty text ends the record here: neither the count nor the values are written.
  if (length == 0)
    return;
  filer->writeInt32(static_cast<OdInt32>(impl->m_values.length()));
  for (const OdValue& value : impl->m_values) {
    OdDbObjectId id;
    if (value.dataType() == kIdType && value.getObjectId(id)) {
      filer->writeInt8(kIdKind);
      filer->writeHardPointerId(id);
    } else {
      filer->writeInt8(kDoubleKind);
      // Each value must produce exactly one entry to match the count already written. One that is
      // neither a double nor a readable id is therefore stored as 0.0 instead of being skipped.
      filer->writeDouble(value.dataType() == kDoubleType ? value.getDouble() : 0.0);
    }
  }
  filer->writeBytes(impl->m_text.chars(), static_cast<OdUInt32>(length));
}

OdResult OdVLObject::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdVLObjectImpl* impl = vlImpl(this);
  // Cleared before anything is read, so that reading into an object already filled replaces its
  // contents and does not append to them.
  impl->m_values.clear();
  impl->m_text = OdAnsiString();
  try {
    filer->readInt32();
    const OdInt32 length = filer->readInt32();
    // No count follows a zero length, so reading on would take bytes that belong to whatever comes
    // next.
    if (length == 0)
      return eOk;
    const OdInt32 count = filer->readInt32();
    if (length < 0 || count < 0)
      return eMakeMeProxy;
    // Values are added as they are read: a damaged count allocates nothing ahead.
    for (OdInt32 i = 0; i < count; ++i) {
      const OdInt8 kind = filer->readInt8();
      if (kind == kIdKind)
        impl->m_values.append(OdValue(filer->readHardPointerId()));
      else if (kind == kDoubleKind)
        impl->m_values.append(OdValue(filer->readDouble()));
      else
        return eMakeMeProxy;
    }
    std::vector<char> bytes;
    // With a length of 10000 the pieces are 4096, 4096 and 1808 bytes. The buffer grows just
    // before each read, so a read that throws past the end of the data stops any further growth.
    for (OdInt32 done = 0; done < length;) {
      const OdInt32 piece = std::min(kTextPiece, length - done);
      bytes.resize(static_cast<std::size_t>(done + piece));
      filer->readBytes(bytes.data() + done, static_cast<OdUInt32>(piece));
      done += piece;
    }
    // The string is built from a bare pointer, and the stored bytes have no terminator of their
    // own.
    bytes.push_back('\0');
    impl->m_text = OdAnsiString(bytes.data());
  } catch (const OdError&) {
    // A count or length that runs past the record.
    return eMakeMeProxy;
  }
  return eOk;
}

void OdVLObject::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdVLObjectImpl* impl = vlImpl(this);
  filer->writeSubclassMarker(OdString(kMarker));
  filer->writeInt32(90, kMarkerValue);
  const OdInt32 length = impl->m_text.length();
  filer->writeInt32(91, length);
  if (length == 0)
    return;
  filer->writeInt32(92, static_cast<OdInt32>(impl->m_values.length()));
  // Codes 340 and 40 are mixed in list order, and that order is the only record of each value's
  // position.
  for (const OdValue& value : impl->m_values) {
    OdDbObjectId id;
    if (value.dataType() == kIdType && value.getObjectId(id))
      filer->writeObjectId(340, id);
    else
      filer->writeDouble(40, value.dataType() == kDoubleType ? value.getDouble() : 0.0);
  }
  filer->writeString(300, OdString(impl->m_text.chars(), CP_UNDEFINED));
}

OdResult OdVLObject::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kMarker)))
    return eBadDxfSequence;
  OdVLObjectImpl* impl = vlImpl(this);
  impl->m_values.clear();
  impl->m_text = OdAnsiString();
  // Values are appended as their codes arrive, so 340, 40, 340 restores an id, a double and an id.
  // If 300 is absent, the text stays empty.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 40:
      impl->m_values.append(OdValue(filer->readDouble()));
      break;
    case 340:
      impl->m_values.append(OdValue(filer->readObjectId()));
      break;
    case 300: {
      OdString text;
      filer->readString(text);
      impl->m_text = text;
      break;
    }
    default:
      // 90, 91 and the count 92 are not needed: values are added as they come.
      break;
    }
  }
  return eOk;
}
