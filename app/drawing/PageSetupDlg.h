#pragma once
// The page set-up dialog (375, "打印页面设置"): edits the plot settings of one layout, which the
// caller holds open for write inside a transaction. Every change goes into the layout at once,
// through the plot settings validator or the layout's flag setters, and the controls are then
// refreshed from the layout. OK also writes PlotConfig.ini, from which "获取上一次打印设置"
// loads the settings into another layout.

#include "app/drawing/PlotConfig.h"

#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/entities/objects/OdDbLayout.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "platform/mfc/AfxDialog.h"

#include <map>
#include <string>

class OdGePoint3d;

class CPageSetupDlg : public CDialog {
public:
  enum { IDD = 375 };
  explicit CPageSetupDlg(OdDbLayout* layout);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // 1 print (set by the caller before DoModal), 2 print preview (the preview button).
  int m_nPrintAction = 0;
  // PlotConfig.ini; empty: beside the program, else in the user's configuration folder.
  OdString m_strConfigFile;

  CComboBox m_cbStyle;
  CComboBox m_cbPrinter;
  CComboBox m_cbPaper;
  CComboBox m_cbArea;
  CComboBox m_cbScale;
  CComboBox m_cbQuality;
  CComboBox m_cbShade;
  CComboBox m_cbView;
  CComboBox m_cbUnits;

  int m_bCenter = 0;
  int m_bShowStyles = 0;
  double m_dOffsetX = 0.0;
  double m_dOffsetY = 0.0;
  int m_nOrientation = 0;
  int m_bUpsideDown = 0;
  double m_dNumerator = 1.0;
  double m_dDenominator = 1.0;
  int m_bFit = 0;
  int m_bScaleLineweights = 0;
  int m_bPrintLineweights = 0;
  int m_bHidePaperSpace = 0;
  int m_bPlotWithStyles = 0;
  int m_bPaperSpaceLast = 0;
  short m_nDpi = 0;
  CString m_strScaleUnit;
  CString m_strUnitX;
  CString m_strUnitY;
  CString m_strMedia;
  double m_dImageX = 0.0;
  double m_dImageY = 0.0;
  double m_dMargins[4] = {};
  double m_dWindow[4] = {};

  afx_msg void OnSelChangePrinter();
  afx_msg void OnSelChangePaper();
  afx_msg void OnSelChangeArea();
  afx_msg void OnSelChangeView();
  afx_msg void OnKillFocusOffset();
  afx_msg void OnCenter();
  afx_msg void OnFit();
  afx_msg void OnSelChangeScale();
  afx_msg void OnKillFocusScale();
  afx_msg void OnSelChangeUnits();
  afx_msg void OnScaleLineweights();
  afx_msg void OnOrientation();
  afx_msg void OnOptions();
  afx_msg void OnSelChangeStyle();
  afx_msg void OnShowStyles();
  afx_msg void OnSelChangeShade();
  afx_msg void OnSelChangeQuality();
  afx_msg void OnKillFocusDpi();
  afx_msg void OnLoadLast();
  afx_msg void OnPreview();
  // "开窗<": hides the dialog while the active drawing view takes two corners (its mode 8); a
  // done pick becomes the plot window.
  afx_msg void OnWindowPick();
  // "...": the selected plot-style table, found and read, in the table editor.
  afx_msg void OnEditStyle();
  // The table "..." loaded last; the editor's table is copied into it after OK.
  OdPsPlotStyleTablePtr m_pStyleTable;
  // The tables whose edits the editor's OK confirmed, by the name shown in the plot-style list;
  // "..." starts from them again. Their files stay as they were; the caller takes them after OK
  // for the print and the next page set-up.
  std::map<std::u16string, OdPsPlotStyleTablePtr> m_editedStyleTables;
  // The plot window from two picked world corners; with TILEMODE on they are turned into the
  // coordinates of the active viewport's view.
  void ApplyPickedWindow(const OdGePoint3d& first, const OdGePoint3d& second);

protected:
  void DoDataExchange(CDataExchange* exchange) override;
  // The plot-style table editor on `copy` (the table of the file `path`): the edited table after
  // OK, else null.
  virtual OdPsPlotStyleTablePtr EditStyleTable(const OdString& path, OdPsPlotStyleTable* copy);
  DECLARE_MESSAGE_MAP()

private:
  bool IsModel() const;
  // Device and paper, falling back to the device alone and then to "None" with the user size.
  void SetupDevice(const OdString& device, const OdString& media, bool skipUnchanged);
  OdString CanonicalOfLocale(const CString& text);
  void FillPrinters();
  void FillPapers();
  void FillArea();
  void FillStyles();
  void FillViews();
  void RefreshOffsets();
  void RefreshScale();
  void RefreshOrientation();
  void RefreshOptions();
  void RefreshShade();
  void CopyWindow();
  void ApplyRotation();
  void ApplyOffsets();
  // Inches to millimetres or back: the paper image origin and the scale follow; fit stays fit,
  // and a standard scale stays when `keepStandardScale` (a paper change), else it becomes the
  // custom scale of the same size on paper.
  void ChangeUnits(int from, int to, bool keepStandardScale);
  void SelectUnits(int units);
  lumdex::app::PlotConfigValues CollectConfig() const;
  OdString ConfigFile(bool forWriting) const;

  OdDbLayoutPtr m_pLayout;
  OdDbPlotSettingsValidatorPtr m_pValidator;
  OdInt16 m_nLastPlotType = -1;
};
