#pragma once
// Carriers of data of applications this program does not run, kept untouched through load and
// save: OdVLObject ("vlo_VL", DXF "VLO-VL": a narrow text and a list of doubles and object ids)
// and CAseDLPNTableRecord ("OBJECT_PTR": no data of its own).

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/text/OdAnsiString.h"

class OdValue;

class OdVLObject : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdVLObject)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate.
  OdAnsiString text() const;
  OdArray<OdValue> values() const;
  // Write gate; values of data type 2 (double) and 64 (object id) are filed as such, any other
  // as the double 0.
  void setText(const OdAnsiString& text);
  void setValues(const OdArray<OdValue>& values);

  // -64512, the text length, then (for a text) the value count, per value a kind byte (2 double,
  // 1 id) and the value, and the text bytes. A kind other than 1 or 2, or a count or length the
  // record cannot hold, gives eMakeMeProxy.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "vlo_VL", 90 -64512, 91 the length, then 92 the count, 40 or 340 per value and 300 the text;
  // eBadDxfSequence without the marker.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdVLObject(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdVLObjectPtr = OdSmartPtr<OdVLObject>;

class CAseDLPNTableRecord : public OdDbObject {
  OD_DB_DECLARE_CLASS(CAseDLPNTableRecord)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit CAseDLPNTableRecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using CAseDLPNTableRecordPtr = OdSmartPtr<CAseDLPNTableRecord>;
