#pragma once
// The common dialogs and property sheets: CFileDialog (open and save, on Qt's file dialog),
// CColorDialog (on Qt's colour dialog), CPropertySheet with its CPropertyPage pages made from the
// application's dialog templates. With an answer script (platform/user/WinResponder.h) no dialog
// waits: a file dialog takes "OK" or "Cancel" with the chosen paths and "filter=<n>" as tab
// separated fields (a line that names no button is one chosen path), a colour dialog "OK" or
// "Cancel" with "#RRGGBB" or "r,g,b" (a colour alone is OK with it), a property sheet "OK",
// "Cancel" or a button id.

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/AfxWin.h"

#include <vector>

// File dialogs.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;
// CommDlgExtendedError: the names chosen do not fit the caller's buffer, whose first unit then
// holds the size it needs.
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter; // pairs of texts and patterns, each ended by 0, the last pair by two
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex; // 1-based
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using OPENFILENAME = OPENFILENAMEW;

// The error of the last common dialog of this thread; 0 for none.
DWORD CommDlgExtendedError();

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
public:
  // `filter` is "text|patterns|text|patterns||" (patterns separated by ";"); the Vista style is
  // the only one.
  explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr,
                       LPCTSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LPCTSTR filter = nullptr, CWnd* parent = nullptr, DWORD size = 0,
                       BOOL vistaStyle = TRUE);
  // IDOK with the chosen path in m_ofn.lpstrFile and the filter index in m_ofn.nFilterIndex;
  // IDCANCEL when cancelled or when the names do not fit m_ofn.nMaxFile (FNERR_BUFFERTOOSMALL).
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // Multiple selection: the paths one after the other.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& position) const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

  OPENFILENAMEW m_ofn{};
  BOOL m_bOpenFileDialog;

protected:
  CString m_strFilter; // the filter with 0 in place of "|"
  CString m_strDefExt;
  std::u16string m_fileName; // the default buffer, 260 units
};

// Colour dialogs.
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
};

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)
public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }

  CHOOSECOLORW m_cc{};

protected:
  COLORREF m_customColors[16]{};
};

// Property sheets: the pages' templates as tabs above a page area, OK, Cancel and Apply below.
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr int PSBTN_OK = 1;
inline constexpr int PSBTN_CANCEL = 2;
inline constexpr int PSBTN_APPLYNOW = 3;
inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  LPCWSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
};

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  LPCWSTR pszTitle;
};
inline constexpr DWORD PSP_USETITLE = 0x00000008;

class CPropertySheet;

namespace lumdex::mfc {
// The id of the dialog template made a child window (a property page, a hosted dialog): the
// template itself when it is one, else a copy without its caption and frame.
UINT childDialogTemplate(UINT id);
// A template's size in pixels of its own font.
SIZE dialogTemplateSize(UINT id);
} // namespace lumdex::mfc

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
public:
  explicit CPropertyPage(UINT templateId = 0, UINT captionId = 0);
  // The page becomes the active one; FALSE keeps the one before.
  virtual BOOL OnSetActive();
  // The page is left; FALSE (its data failed validation) keeps it.
  virtual BOOL OnKillActive();
  // The sheet closes with OK or Apply: called for each page made while the sheet was open.
  void OnOK() override;
  void OnCancel() override;
  virtual BOOL OnApply();
  virtual void OnReset();
  // Enables the sheet's Apply button while a page is modified.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bModified; }
  CPropertySheet* GetSheet() const { return m_pSheet; }
  // The page's window as a child of the sheet (its template made a child).
  BOOL CreatePage(CPropertySheet* sheet);
  BOOL PreTranslateMessage(MSG* msg) override;

  PROPSHEETPAGEW m_psp{};
  CString m_strCaption;

protected:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bFirstSetActive = TRUE;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
public:
  CPropertySheet();
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
  explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT startPage = 0);
  ~CPropertySheet() override;
  void Construct(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
  void Construct(LPCTSTR caption, CWnd* parent = nullptr, UINT startPage = 0);

  void AddPage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_nActive; }
  // The screen rectangle of page `index`'s tab; FALSE when the sheet shows no such tab.
  BOOL GetTabScreenRect(int index, CRect& rect) const;
  // FALSE when the page left or the page asked refused.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(LPCTSTR title);
  // Modal: the result of the button that closed it (IDOK, IDCANCEL), -1 when it could not be made.
  virtual INT_PTR DoModal();
  // Modeless.
  virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1),
                      DWORD exStyle = 0);
  void PressButton(int button);
  void EndDialog(int result);
  BOOL PreTranslateMessage(MSG* msg) override;
  virtual BOOL OnInitDialog();

  PROPSHEETHEADERW m_psh{};

  afx_msg void OnOK();
  afx_msg void OnCancel();
  afx_msg void OnApplyNow();
  afx_msg void OnClose();

protected:
  // The sheet's parts; a derived sheet shows its pages another way. The navigation is made when
  // the sheet is, laid out with the page area and the buttons, and follows the active page.
  virtual void CreateNavigation();
  virtual void LayoutSheet();
  virtual void OnActivePageChanged();
  // Size of the largest page's template in pixels.
  CSize PageSize() const;
  BOOL CreateSheet(CWnd* parent, DWORD style);
  void CreateButtons();
  BOOL ActivatePage(int index);
  void UpdateApply();

  std::vector<CPropertyPage*> m_pages;
  CWnd* m_pParentWnd = nullptr;
  CString m_strCaption;
  int m_nActive = -1;
  CRect m_rectPage; // the area each page fills, in client coordinates
  HWND m_hTabs = nullptr;
  BOOL m_bModeless = FALSE;
  friend class CPropertyPage;
  DECLARE_MESSAGE_MAP()
};
