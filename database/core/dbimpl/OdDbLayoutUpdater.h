#pragma once
// The reactor that keeps a database's layouts in step with the header variables they mirror:
// the insertion bases, extents, limits and limit checks of model and paper space, PUCSNAME and
// PSLTSCALE. The model layout follows the model-space variables, the layout of the paper-space
// block the paper-space ones; the values go straight into the fields, without the layouts'
// setters and without undo. One static instance serves every database and keeps no state; the
// new-database contents and the file reading attach it.

#include "database/core/objects/OdDbDatabaseReactor.h"

class OdDbLayoutUpdater : public OdDbDatabaseReactor {
public:
  static OdDbLayoutUpdater* instance();

  void changedINSBASE(const OdDbDatabase* database) override;
  void changedEXTMIN(const OdDbDatabase* database) override;
  void changedEXTMAX(const OdDbDatabase* database) override;
  void changedLIMMIN(const OdDbDatabase* database) override;
  void changedLIMMAX(const OdDbDatabase* database) override;
  void changedLIMCHECK(const OdDbDatabase* database) override;
  void changedPINSBASE(const OdDbDatabase* database) override;
  void changedPLIMCHECK(const OdDbDatabase* database) override;
  void changedPEXTMIN(const OdDbDatabase* database) override;
  void changedPEXTMAX(const OdDbDatabase* database) override;
  void changedPLIMMIN(const OdDbDatabase* database) override;
  void changedPLIMMAX(const OdDbDatabase* database) override;
  void changedPUCSNAME(const OdDbDatabase* database) override;
  void changedPSLTSCALE(const OdDbDatabase* database) override;
};

// The process-wide updater.
OdDbLayoutUpdater* oddbGetLayoutUpdater();
