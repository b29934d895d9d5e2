#pragma once
// Printing: the print dialog with its PRINTDLGW, and the print job's information that the view's
// print protocol (CView::OnFilePrint, OnFilePrintPreview, DoPreparePrinting) hands to its
// overrides. The printers are the spooler's (platform/winspool/WinSpool.h).

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/AfxWin.h"
#include "platform/win32/memory/WinMemory.h"
#include "platform/winspool/WinSpool.h"

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// The print dialog's record: the printer chosen (movable DEVNAMES and DEVMODE blocks), its device
// context and the page range.
struct PRINTDLGW {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  void* lpfnSetupHook;
  LPCWSTR lpPrintTemplateName;
  LPCWSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLGW = PRINTDLGW*;

// The print dialog: the backend's printers, the chosen printer's papers and the orientation
// (caption "打印", or "打印设置" in set-up mode). OK writes fresh DEVNAMES and DEVMODE blocks into
// m_pd (freeing the ones it held unless they are the application's printer). Under an answer
// script it takes "OK", "OK <printer name>" or "Cancel", logging its caption and printers.
class CPrintDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintDialog)
public:
  explicit CPrintDialog(BOOL printSetupOnly,
                        DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                      PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* parent = nullptr);
  ~CPrintDialog() override;

  // IDOK or IDCANCEL. With PD_RETURNDEFAULT the default printer's blocks, without a dialog;
  // with PD_RETURNDC also a device context in m_pd.hDC. Without any printer a message, then
  // IDCANCEL.
  INT_PTR DoModal() override;
  // The default printer's blocks into m_pd, without a dialog.
  BOOL GetDefaults();
  // A device context from m_pd's blocks, also stored in m_pd.hDC; null on failure.
  HDC CreatePrinterDC();
  // m_pd's device mode, locked; null without one.
  LPDEVMODEW GetDevMode() const;
  CString GetDeviceName() const;
  CString GetDriverName() const;
  CString GetPortName() const;

  PRINTDLGW m_pd{};

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  UINT AnswerFromScript() override;
  afx_msg void OnPrinterChange();

private:
  void fillPapers();
  // Selects the printer of that name (letter case ignored); false when the list has none.
  bool selectPrinter(const CString& name);

  CComboBox m_printers;
  CComboBox m_papers;
  // The device mode the dialog started from, and its user-defined paper size (tenths of a
  // millimetre; 0 when its paper is a printer's).
  DEVMODEW m_initial{};
  bool m_haveInitial = false;
  int m_userWidth = 0;
  int m_userLength = 0;
  int m_userPaper = 0; // the printer's paper of that size, shown in its place; 0 for none
  DECLARE_MESSAGE_MAP()
};

// The status window of a print job, shown by CView::OnFilePrint while the pages are drawn
// (caption "正在打印"): the document, the printer and 取消. 取消, Escape or the window's close
// stops the job: from then on the abort procedure that OnFilePrint gives the printer's device
// context answers FALSE (CDC::QueryAbort), the job is discarded after the page and nothing of it is
// printed. A view that draws a long page dispatches the window's messages between its steps.
class CPrintingDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintingDialog)
public:
  CPrintingDialog(const CString& document, const CString& printer, CWnd* parent = nullptr);
  ~CPrintingDialog() override;
  // The window of the job running now; null between jobs.
  static CPrintingDialog* Shown();
  BOOL Create();
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL UserAborted() const { return m_bUserAbort; }

  enum { kDocumentText = 1001, kPrinterText = 1002 };

private:
  CString m_strDocument;
  CString m_strPrinter;
  BOOL m_bUserAbort = FALSE;
  CPrintingDialog* m_pPrevious = nullptr;
  DECLARE_MESSAGE_MAP()
};

// A print job of a view (or its preview): the dialog with the printer's device context, the
// page range and the page being printed.
class CPrintInfo {
public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = static_cast<WORD>(page); }
  void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(page); }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

  // Owned, with the device context in its m_pd.hDC; never the DEVNAMES and DEVMODE blocks.
  CPrintDialog* m_pPD;
  BOOL m_bDirect = FALSE;
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  CRect m_rectDraw;
};

// The DEVNAMES and DEVMODE blocks of a printer, movable and zero-filled; null on failure.
HGLOBAL AfxMakeDevNames(LPCTSTR driver, LPCTSTR device, LPCTSTR port, BOOL isDefault);
HGLOBAL AfxMakeDevMode(const DEVMODEW& devMode);
// A printer device context from the blocks; null when they name no printer. Damaged blocks
// (offsets or sizes beyond the block) are refused.
HDC AfxCreateDC(HGLOBAL devNames, HGLOBAL devMode);
