#pragma once
// OdValue: the typed value of fields, table cells and data tables: one number, text, date, point,
// object id or byte block, with its unit, the format string by which it is shown and the text it
// was last shown as. OdFieldValue is the same value as fields hold it.
//
// The value is filed in DWG, DXF and result-buffer form. Files from AC1021 on carry flags, unit,
// format and shown text; older ones only the data type and the data.

#include "database/core/values/OdBinaryData.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbObjectId;
class OdGePoint2d;
class OdGePoint3d;
class OdResBuf;
class OdValueImpl;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// The data type of a value; the numbers are stored in files.
enum OdValueDataKind : OdInt32 {
  kOdValueUnknown = 0,
  kOdValueLong = 1,
  kOdValueDouble = 2,
  kOdValueString = 4,
  kOdValueDate = 8, // seconds since 1970-01-01 00:00 UTC
  kOdValuePoint2d = 16,
  kOdValuePoint3d = 32,
  kOdValueObjectId = 64,
  kOdValueGeneral = 512, // raw bytes
};

// Unit of a value; other numbers are kept and count as linear.
enum OdValueUnitKind : OdInt32 {
  kOdValueUnitless = 0,
  kOdValueAngle = 2,
};

enum OdValueFlags : OdInt32 {
  // The value has no content yet: from AC1021 on its data is not filed.
  kOdValueNotSet = 1,
  // Set with the first; no meaning of its own.
  kOdValueFlag2 = 2,
};

// The flags of OdValue::format; other bits are ignored.
enum OdValueFormatFlags : OdInt32 {
  kOdValueFormatDefault = 0,
  // Text for programs to read back: no conversion factor, "." as decimal separator, no thousands
  // separator, full precision, no prefix or suffix, points in brackets.
  kOdValueFormatPlain = 2,
  // Precision 16 for distances, angles and points.
  kOdValueFormatMaxPrecision = 4,
};

class OdValue : public OdStaticRxObject<OdRxObject> {
  OD_RX_DECLARE_CLASS(OdValue);

public:
  // A counted value (count 1).
  static OdRxObjectPtr pseudoConstructor();

  // Data type 0, flags 3.
  OdValue();
  OdValue(const OdValue& source);
  // Data type 2 or 64; the value counts as set.
  explicit OdValue(double value);
  explicit OdValue(const OdDbObjectId& value);
  ~OdValue() override;
  OdValue& operator=(const OdValue& source);

  // Each setter sets the data type and marks the value set; unit, format and shown text stay.
  void setLong(OdInt32 value);
  void setDouble(double value);
  void setString(const OdString& value);
  // The first eight bytes, little-endian, as seconds since 1970 (missing bytes count as 0).
  void setDate(const OdBinaryData& value);
  void setObjectId(const OdDbObjectId& value);

  // True with the value when the data type matches; the out argument is untouched otherwise.
  bool getLong(OdInt32& value) const;
  bool getString(OdString& value) const;
  bool getDate(OdInt64& seconds) const;
  bool getPoint2d(OdGePoint2d& value) const;
  bool getPoint3d(OdGePoint3d& value) const;
  bool getObjectId(OdDbObjectId& value) const;
  // 0.0 for another data type.
  double getDouble() const;
  // The null id for another data type.
  OdDbObjectId objectIdOrNull() const;

  OdInt32 dataType() const;
  OdInt32 unitType() const;
  // The data type is not 0.
  bool isValid() const;
  // Data type 0; the content, flags, format and shown text stay. Returns true.
  bool reset();
  OdString getFormat() const;
  void setFormat(const OdString& format);

  // The value as text by the codes of `formatString` ("%lu2%pr3", "%tc1", a date picture ...);
  // empty for data types without a text form (0, 512 and numbers not listed). The value is not
  // changed. A variant that does not hold what the data type names throws OdError 68. Format
  // strings come from files: printf conversions in them are bounded (one conversion of the
  // argument's kind, widths and precisions up to 1000, no %n).
  OdString format(const OdString& formatString, OdInt32 flags) const;
  // The value by its own format; the text is kept as the value's shown text and returned.
  OdString format();
  // The same with flags. With kOdValueFormatPlain a double without a format of its own gives its
  // full-precision text, an angle its decimal degrees of precision 16.
  OdString format(OdInt32 flags);

  // Filing. The readers return eOk; damaged data throws OdError 83 before anything is sized by
  // it, and a date record out of range OdError 145. Reading a variant by a data type it does not
  // hold (a damaged value written back) throws OdError 68.
  virtual OdResult dwgInFields(OdDbDwgFiler* filer);
  virtual void dwgOutFields(OdDbDwgFiler* filer) const;
  virtual OdResult dxfInFields(OdDbDxfFiler* filer);
  virtual void dxfOutFields(OdDbDxfFiler* filer) const;

  // The value as a chain of result buffers (flags, type, data, unit, format, shown text).
  bool toResBuf(OdResBufPtr& chain) const;
  // Takes the data of a chain; each group that carries a value sets its data type.
  bool fromResBuf(const OdResBuf* chain);

private:
  friend class OdValueImpl;
  OdValueImpl* m_pImpl;
};

// The value of fields and field results.
class OdFieldValue : public OdValue {
  OD_RX_DECLARE_CLASS(OdFieldValue);

public:
  static OdRxObjectPtr pseudoConstructor();

  OdFieldValue() = default;
  OdFieldValue(const OdFieldValue& source) = default;
  OdFieldValue(const OdValue& source) : OdValue(source) {}
  explicit OdFieldValue(double value) : OdValue(value) {}
  OdFieldValue& operator=(const OdFieldValue& source) = default;
  OdFieldValue& operator=(const OdValue& source) {
    OdValue::operator=(source);
    return *this;
  }
};

// Registers OdValue and OdFieldValue (312 when registered already); the second unregisters them.
void oddbRegisterValueClasses();
void oddbUnregisterValueClasses();
