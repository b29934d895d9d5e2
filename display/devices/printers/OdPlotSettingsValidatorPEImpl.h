#pragma once
// The system's side of the plot settings validator over the print spooler: the printers and the
// device "DWG To PDF.pc3", their papers with sizes and printable areas measured on a printer
// device context, the default paper, and the CTB and STB files of the folder "DDPLOTSTYLEPATHS"
// names. Stateless: each operation opens and closes what it uses.

#include "database/core/host/OdDbPlotSettingsValidator.h"

class OdPlotSettingsValidatorPEImpl : public OdDbPlotSettingsValidatorPE {
public:
  // The printers in the spooler's order, then "DWG To PDF.pc3"; 312 (nothing appended) when the
  // printers cannot be listed.
  OdResult appendDevices(OdDbPlotNameArray& devices) override;
  // The device's papers (millimetres, or inches for inch paper codes); margins when asked, else
  // minus infinity. The PDF device's 48 media always carry theirs.
  OdResult appendMedia(const OdString& deviceName, OdDbPlotMediaArray& media,
                       bool withMargins) override;
  // The printer's default form name.
  OdResult defaultMedia(const OdString& deviceName, OdString& localeName) override;
  // The margins of the printer's paper whose name equals the medium's locale name exactly; on
  // failure all four become minus infinity.
  OdResult fillPrintableArea(const OdString& deviceName, OdDbPlotMediaRecord& media) override;
  // CTB files, then STB files, by name without folder; always 0.
  OdResult appendStyleSheets(OdDbPlotNameArray& styleSheets) override;

  // The canonical name of a paper: the paper-code table's name for a standard code (below 119)
  // that is a form, "USER<code>" for other codes and papers that are no form.
  static OdString canonicalPaperName(int code, bool custom, const OdString& paperName);
  // Units of a paper code: 0 inches, 1 millimetres (codes above 118 are millimetres).
  static OdInt32 paperCodeUnits(int code);
};
