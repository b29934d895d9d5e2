#pragma once
// Implementation of the multileader's per-scale data: a whole multileader context record after
// the common context-data fields.

#include "database/entities/leaders/OdDbMLeaderImpl.h"

class OdDbMLeaderObjectContextDataImpl : public OdDbMLeaderAnnotContextImpl {
public:
  // The common fields and the scale id, then the context record in its DWG form.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
};
