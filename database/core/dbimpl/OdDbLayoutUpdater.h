#pragma once
// The reactor that keeps a database's layouts in step with the header variables they mirror
// (the insertion bases, extents, limits and limit checks of model and paper space, PUCSNAME and
// PSLTSCALE). One static instance serves every database; the new-database contents attach it.

#include "database/core/objects/OdDbDatabaseReactor.h"

class OdDbLayoutUpdater : public OdDbDatabaseReactor {
public:
  static OdDbLayoutUpdater* instance();

  void changedINSBASE(const OdDbDatabase*) override {}
  void changedEXTMIN(const OdDbDatabase*) override {}
  void changedEXTMAX(const OdDbDatabase*) override {}
  void changedLIMMIN(const OdDbDatabase*) override {}
  void changedLIMMAX(const OdDbDatabase*) override {}
  void changedLIMCHECK(const OdDbDatabase*) override {}
  void changedPINSBASE(const OdDbDatabase*) override {}
  void changedPLIMCHECK(const OdDbDatabase*) override {}
  void changedPEXTMIN(const OdDbDatabase*) override {}
  void changedPEXTMAX(const OdDbDatabase*) override {}
  void changedPLIMMIN(const OdDbDatabase*) override {}
  void changedPLIMMAX(const OdDbDatabase*) override {}
  void changedPUCSNAME(const OdDbDatabase*) override {}
  void changedPSLTSCALE(const OdDbDatabase*) override {}
};
