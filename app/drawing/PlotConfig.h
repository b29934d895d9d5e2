#pragma once
// "PlotConfig.ini": the settings of the last page set-up confirmed with OK, section "Config",
// one key per value in a fixed order. Integers are written with "%d", reals with "%.4f" (always
// "."); missing keys read as "", 0 and 0.0.

#include "runtime/text/OdString.h"

namespace lumdex::app {

struct PlotConfigValues {
  OdString deviceName;
  OdString mediaName;
  int plotPaperUnits = 0;
  OdString plotViewName;
  int shadePlot = 0;
  int shadePlotResLevel = 0;
  int printLineweights = 0;
  int plotPlotStyles = 0;
  int drawViewportsFirst = 0;
  int plotHidden = 0;
  int plotRotation = 0;
  int plotCentered = 0;
  int fitToPaper = 0;
  OdString styleSheet;
  int useStandardScale = 0;
  int shadePlotCustomDpi = 0;
  int stdScaleType = 0;
  int plotType = 0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  double leftMargin = 0.0;
  double rightMargin = 0.0;
  double topMargin = 0.0;
  double bottomMargin = 0.0;
  double customPrintScaleNum = 0.0;
  double customPrintScaleDen = 0.0;
  double stdScale = 0.0;
  int drawingOrientation = 0;
  int plotUpsideDown = 0;
};

// The file beside the program, or $XDG_CONFIG_HOME/Quenrix/Plenvo Plus/PlotConfig.ini
// ($HOME/.config without the variable): for writing when the program's folder is not writable
// (the folder is made), for reading when the file is not beside the program.
OdString PlotConfigFile(const OdString& programFolder, bool forWriting);
// Writes the 29 keys in their order; false when a key cannot be written.
bool SavePlotConfig(const PlotConfigValues& values, const OdString& file);
PlotConfigValues LoadPlotConfig(const OdString& file);

} // namespace lumdex::app
