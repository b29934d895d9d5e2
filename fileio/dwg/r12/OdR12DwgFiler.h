#pragma once
// OdR12DwgFiler: the flat filer of R12 files. It knows the loader or writer it serves, whose
// database and file version it answers and with which it records references; its counted texts
// take the drawing code page of that database.

#include "database/core/objects/OdDbMemoryFilers.h"

class OdR12DwgFiler : public OdFlatFiler {
public:
  using OdFlatFiler::addReference;
  using OdRxObject::addReference;

  static OdSmartPtr<OdR12DwgFiler> createObject();

  // Binds the filer to a stream and to the loader or writer: OdError 5 when either is null.
  void attach(OdStreamBuf* stream, OdDbFilerController* controller);

  OdDbFilerController* controller() const override;
  OdDbDatabase* database() const override;
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  // A signed 16-bit byte count (negative: OdError 83) and that many bytes, tagged with the drawing
  // code page of the controller's database.
  OdString readString() override;

protected:
  OdR12DwgFiler() = default;

private:
  OdDbFilerController* m_pController = nullptr;
};
using OdR12DwgFilerPtr = OdSmartPtr<OdR12DwgFiler>;
