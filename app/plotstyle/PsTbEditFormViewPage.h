#pragma once
// The second page of the plot-style table editor: the table's styles in a list and one control
// per property of the selected style, each change written into the style at once; adding and
// deleting styles of named tables, the lineweight table and Save As.

#include "app/plotstyle/BitmapPickerCombo.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/dialogs/AfxDlgs.h"

class OdPsPlotStyle;
class OdPsPlotStyleTable;
struct OdPsPlotStyleValues;

class CPsTbEditFormViewPage : public CPropertyPage {
  DECLARE_DYNAMIC(CPsTbEditFormViewPage)
public:
  static constexpr UINT IDD = 379;
  enum : UINT {
    IDC_VIRTUAL_PEN = 1019,
    IDC_STYLES = 1207,
    IDC_DESCRIPTION = 1210,
    IDC_COLOR = 1223,
    IDC_EDIT_LINEWEIGHTS = 1224,
    IDC_DELETE_STYLE = 1225,
    IDC_ADD_STYLE = 1226,
    IDC_SAVE_AS = 1227,
    IDC_DITHER = 1228,
    IDC_GRAYSCALE = 1229,
    IDC_ADAPTIVE = 1230,
    IDC_LINETYPE = 1233,
    IDC_LINEWEIGHT = 1234,
    IDC_END_STYLE = 1235,
    IDC_JOIN_STYLE = 1236,
    IDC_FILL_STYLE = 1237,
    IDC_PEN_SPIN = 1238,
    IDC_VIRTUAL_PEN_SPIN = 1239,
    IDC_SCREENING = 1240,
    IDC_SCREENING_SPIN = 1241,
    IDC_PEN = 1242
  };

  CPsTbEditFormViewPage();
  ~CPsTbEditFormViewPage() override;
  BOOL OnInitDialog() override;

  // A new style of the name, appended, selected and current.
  void AddStyle(const CString& name);
  // Loads the row's style into the controls (the row being selected).
  void ShowRow(int row);
  // Writes the table to the file (".ctb" or ".stb" added to a name without a '.'); the file is
  // written whole, an older longer file leaves nothing behind.
  BOOL SaveTable(CString path);
  // The same for any table.
  static BOOL WriteTable(CString path, OdPsPlotStyleTable* table);
  // The save dialog for a table of the kind, starting at `fileName` less its extension: the path
  // chosen, empty when cancelled.
  static CString AskTablePath(const CString& fileName, bool colorDependent, CWnd* parent);
  CListCtrl& styles() { return m_wndStyles; }
  CBitmapPickerCombo& colorCombo() { return m_wndColor; }
  OdPsPlotStyle* currentStyle() const { return m_pCurrentStyle; }

  afx_msg void OnStyleChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDescriptionChanged();
  afx_msg void OnColorChanged();
  afx_msg void OnDitherChanged();
  afx_msg void OnGrayscaleChanged();
  afx_msg void OnAdaptiveChanged();
  afx_msg void OnLinetypeChanged();
  afx_msg void OnLineweightChanged();
  afx_msg void OnEndStyleChanged();
  afx_msg void OnJoinStyleChanged();
  afx_msg void OnFillStyleChanged();
  afx_msg void OnPenChanged();
  afx_msg void OnVirtualPenChanged();
  afx_msg void OnScreeningChanged();
  afx_msg void OnAddStyle();
  afx_msg void OnDeleteStyle();
  afx_msg void OnEditLineweights();
  afx_msg void OnSaveAs();
  afx_msg void OnDestroy();

  OdPsPlotStyleTable* m_pTable = nullptr;
  OdPsPlotStyle* m_pCurrentStyle = nullptr;
  PsColorItemArray m_colorItems;
  CString m_strFileName;
  // Set while the page writes into its own controls: the edit handlers then do nothing.
  OdUInt8 m_bUpdating = 0;
  CImageList m_images;

protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void FillLineweights();
  void AddRow(int index);
  int AnchorRow() const;
  PsColorSelection* SelectionOf(int row) const;
  // Reads the current style's values, lets `change` edit them and writes them back.
  template <class Change>
  void EditValues(Change change);
  // A numeric edit: "Automatic" reads 0, a value outside [0, high] becomes 0; text that is no
  // number keeps the field.
  void NumericChanged(UINT editId, CSpinButtonCtrl& spin, int high, OdInt16 OdPsPlotStyleValues::*);
  void EnableForRow(int row);

  CListCtrl m_wndStyles;
  CBitmapPickerCombo m_wndColor;
  CComboBox m_wndDither, m_wndGrayscale, m_wndAdaptive, m_wndLinetype, m_wndLineweight,
      m_wndEndStyle, m_wndJoinStyle, m_wndFillStyle;
  CSpinButtonCtrl m_wndPenSpin, m_wndVirtualPenSpin, m_wndScreeningSpin;
  DECLARE_MESSAGE_MAP()
};

// The add-style dialog: a name, refused while it is empty or some style has it (letter case
// ignored).
class CPsAddStyleDlg : public CDialog {
public:
  static constexpr UINT IDD = 378;
  enum : UINT { IDC_NAME = 1245, IDC_EXISTS = 1246, IDC_PROMPT = 1247 };
  CPsAddStyleDlg(OdPsPlotStyleTable* table, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnNameChanged();
  CString m_strName;

protected:
  OdPsPlotStyleTable* m_pTable;
  DECLARE_MESSAGE_MAP()
};
