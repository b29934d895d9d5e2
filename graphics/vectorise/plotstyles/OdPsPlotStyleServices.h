#pragma once
// OdPsPlotStyleServices: the module "PlotStyleServices" that creates plot-style tables and reads
// and writes them as CTB and STB files.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "runtime/system/RxModule.h"

class OdStreamBuf;

class OdPsPlotStyleServices : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdPsPlotStyleServices);

public:
  // The module's name in the module table.
  static constexpr const OdChar* kModuleName = u"PlotStyleServices";

  // A new empty table.
  virtual OdPsPlotStyleTablePtr createPlotStyleTable() = 0;
  // A table read from a CTB or STB stream; null when the stream cannot be read as one.
  virtual OdPsPlotStyleTablePtr loadPlotStyleTable(OdStreamBuf* stream) = 0;
  // Writes the table: CTB for a colour-dependent table, else STB.
  virtual void savePlotStyleTable(OdStreamBuf* stream, OdPsPlotStyleTable* table) = 0;
};
using OdPsPlotStyleServicesPtr = OdSmartPtr<OdPsPlotStyleServices>;
