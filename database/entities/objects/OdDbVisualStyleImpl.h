#pragma once
// OdDbVisualStyleImpl: the data of a visual-style object, its file forms and its round trip
// through older releases.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "runtime/text/OdString.h"

class OdDbVisualStyleImpl : public OdDbObjectImpl {
public:
  // Before a save: the "ACAD" marker up to 2004; up to R14 the object erased or (DXF, with
  // SAVEROUNDTRIP) replaced by a proxy; for 2000 to 2010 with SAVEROUNDTRIP the operation codes
  // (up to 2007) and the properties 28 to 57 in the round-trip xrecord.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // After a load: the marker removed, "2dWireframe" given properties 28 and 30, the round-trip
  // xrecord applied (and erased when every item was taken).
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdStaticRxObject<OdGiVisualStyleImpl> m_style;
  OdString m_description;
  bool m_internalFlag = false;
  // Only the 2007 file forms carry it.
  double m_value45 = 0.0;
};
