#pragma once
// The data of a typed value: the variant that holds the content and the value's own fields.

#include "database/entities/tables/OdFieldVariant.h"
#include "database/entities/tables/OdValue.h"
#include "runtime/text/OdString.h"

class OdValueImpl : public OdFieldVariant {
public:
  OdInt32 m_dataType = kOdValueUnknown;
  OdInt32 m_unitType = kOdValueUnitless;
  OdString m_format;
  // The text of the last formatting through m_format; filed.
  OdString m_formattedText;
  OdInt32 m_flags = kOdValueNotSet | kOdValueFlag2;

  static OdValueImpl* getImpl(const OdValue* value) { return value->m_pImpl; }

  // Copies content and fields.
  void assign(const OdValueImpl& source);
  // The data type with the content every setter gives it; flag 1 cleared.
  void setData(OdInt32 dataType);
  // The content "no value" reading leaves for the data type: 0, 0.0, "", date 0 or the origin.
  void setEmptyOf(OdInt32 dataType);
};

// Dates in their file forms: eight bytes of little-endian seconds, or from AC1021 a record of
// eight 16-bit numbers (year, month, day of week, day, hour, minute, second, milliseconds) in UTC.
OdBinaryData oddbValueDateBytes(OdInt64 seconds);
OdInt64 oddbValueDateFromBytes(const OdUInt8* bytes, OdUInt32 count);
OdBinaryData oddbValueDateRecord(OdInt64 seconds);
// OdError 145 for a field out of range.
OdInt64 oddbValueDateFromRecord(const OdUInt8* bytes, OdUInt32 count);
