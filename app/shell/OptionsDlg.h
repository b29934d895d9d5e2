#pragma once
// The options sheet: the general page (look, tool mode, display driver), the conversion page
// (the nine batch-conversion values) and, in ribbon mode, the ribbon customisation page.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

#include <memory>

class CMainFrame;

// A page's title strip: its text in the bold font on a menu-label background.
class CDlgBanner : public CStatic {
public:
  afx_msg void OnPaint();

protected:
  DECLARE_MESSAGE_MAP()
};

// What both own pages share: the title strip that follows the sheet's width.
class COptionsPageBase : public CPropertyPage {
public:
  explicit COptionsPageBase(UINT templateId) : CPropertyPage(templateId) {}
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  CDlgBanner m_wndBanner;

protected:
  DECLARE_MESSAGE_MAP()
};

class COptionsPage : public COptionsPageBase {
public:
  // The values as the application holds them now.
  explicit COptionsPage(int runningToolMode);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

  int m_nTheme = 0;    // look - 215
  int m_nToolMode = 1; // 0 ribbon, 1 classic
  int m_nDisplay = 0;  // 0 "WinGDI.txv", 1 "WinDirectX.txv"
  int m_nRunningToolMode = 1;
};

class CConvertPage : public COptionsPageBase {
public:
  CConvertPage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

  CMFCColorButton m_btnImageBg;
  int m_nCADVer = 0;
  int m_nImageType = 0;
  COLORREF m_crImageBg = 0;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  int m_nDwfCreateView = 0;
  int m_nPdfCreateView = 0;
  int m_nPdfPaperType = 0;
  int m_nPdfPaperDirect = 0;
};

class COptionsPropSheet : public CMFCPropertySheet {
public:
  COptionsPropSheet(CMainFrame* frame, UINT startPage);
  ~COptionsPropSheet() override;
  void OnDrawPageHeader(CDC* dc, int page, CRect rect) override;

  COptionsPage m_pageGeneral;
  CConvertPage m_pageConvert;
  std::unique_ptr<CMFCRibbonCustomizePropertyPage> m_pRibbonPage;

protected:
  CMFCControlRenderer m_headers[5];
};
