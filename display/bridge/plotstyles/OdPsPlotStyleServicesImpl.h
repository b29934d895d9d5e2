#pragma once
// The module "PlotStyleServices", linked into the program: creates plot-style tables and reads
// and writes CTB and STB files. While it runs, the table and style classes create objects of
// their own and every table made holds a reference to the module.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"

class OdPsPlotStyleServicesImpl : public OdPsPlotStyleServices {
public:
  // Remembers the module for the tables and gives the table and style classes their
  // pseudo-constructors; uninitApp undoes both.
  void initApp() override;
  void uninitApp() override;

  OdPsPlotStyleTablePtr createPlotStyleTable() override;
  OdPsPlotStyleTablePtr loadPlotStyleTable(OdStreamBuf* stream) override;
  void savePlotStyleTable(OdStreamBuf* stream, OdPsPlotStyleTable* table) override;

  // The module's entry point for the program's module table: a new module holding the name.
  static OdRxModule* createModule(const OdString& moduleName);
};
