#pragma once
// OdDbMlineStyleImpl: the implementation of OdDbMlineStyle.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbObject;

class OdDbMlineStyleImpl : public OdDbObjectImpl {
public:
  struct Element {
    OdCmColor m_color;
    OdDbObjectId m_linetypeId;
    double m_offset = 0.0;
  };

  OdString m_name;
  OdString m_description;
  OdCmColor m_fillColor{OdCmPackedColor::kByLayer};
  double m_startAngle = 1.5707963267948966;
  double m_endAngle = 1.5707963267948966;
  OdUInt16 m_flags = 0;
  OdArray<Element> m_elements;

  // Sorted: before the first element whose offset is not greater; else appended. The index.
  OdInt32 addElement(double offset, const OdCmColor& color, const OdDbObjectId& linetypeId,
                     bool sorted);

  // Fewer than 32 characters and no space.
  static bool isValidName(const OdString& name);
  // The first 31 characters of a longer name, spaces made "_".
  static OdString repairName(const OdString& name);
  // Repairs an invalid stored name (reported and counted with an audit info, left alone when
  // the audit does not fix), makes it unique in the owner dictionary and renames the entry.
  void fixName(OdDbObject* style, OdAuditInfo* auditInfo);

  // The in-memory flags in their DWG bit form and back.
  static OdUInt16 flagsToDwg(OdUInt16 flags);
  static OdUInt16 flagsFromDwg(OdUInt16 dwgFlags);
};
