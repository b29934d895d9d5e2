#pragma once
// The data of a data link (OdDbDataLink), read and set by the table code and the filers.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/tables/OdTableDataRecords.h"
#include "runtime/values/OdJulianDateTime.h"

class OdDbDataLink;

class OdDbDataLinkImpl : public OdDbObjectImpl {
public:
  // Bit of the option flags telling that custom data is present.
  static constexpr OdUInt32 kHasCustomData = 0x8;

  static OdDbDataLinkImpl* getImpl(const OdDbDataLink* link);

  OdString m_leadText;
  OdString m_secondText;
  OdString m_thirdText;
  OdString m_fourthText;
  OdUInt32 m_optionFlags = 0;
  OdInt32 m_firstSetting = 0;
  OdInt32 m_secondSetting = 0;
  OdInt32 m_thirdSetting = 0;
  OdString m_trailingText;
  OdJulianDateTime m_timeStamp;
  OdCustomDataMap m_customData;
  OdArray<OdDbObjectId> m_objectIds;
  // Hard owned.
  OdDbObjectId m_ownedObjectId;

  // The time stamp as filed: year, month, day, hour, minute, second, millisecond and a 0. A
  // Julian day of 0 gives 1 January 1990.
  void timeValues(OdInt16 values[8]) const;
  // From the first seven values; out-of-range values fail with OdError 145.
  void setTimeValues(const OdInt16 values[8]);

  // Erased for saves up to AC1009, and up to AC1014 unless the save is DWG with SAVEROUNDTRIP.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
};
