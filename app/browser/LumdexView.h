#pragma once
// The browser list: one folder shown as thumbnail tiles or as a details list, the open requests
// of its files, the browser's file commands and the first/next/previous/last file operations.

#include "app/browser/PreviewDib.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/win32/time/WinTime.h"

#include <cstdint>
#include <memory>
#include <vector>

// One listed file.
struct CFileItem {
  CString m_strName;
  CString m_strType;
  SYSTEMTIME m_modified{};
  OdUInt64 m_size = 0;
};

class CFilesListCtrl : public CMFCListCtrl {
  DECLARE_DYNAMIC(CFilesListCtrl)
public:
  int OnCompareItems(LPARAM first, LPARAM second, int column) override;
};

// Texts of the details view.
CString FormatFileDate(const SYSTEMTIME& time);
CString FormatFileSize(OdUInt64 bytes);
// The type switch (0 DWG/DXF, 1 pictures, 2 PDF, 3 DWF) that lists a type; -1 for none.
int FileTypeSwitch(const CString& type);
// The thumbnail size of a ThumbnailType 0..4; FALSE for another.
BOOL ThumbnailSizeOf(int type, int& width, int& height);
// A file's tile of W x H (the caller deletes it); null when none could be made.
HBITMAP CreatePictureThumbnail(HDC hdc, LPCTSTR path, int tileWidth, int tileHeight);
// The shell's thumbnail of a file at the size asked; the shell's result code.
HRESULT ExtractShellThumbnail(LPCTSTR path, int width, int height, HBITMAP* bitmap);

class CLumdexView : public CView {
  DECLARE_DYNCREATE(CLumdexView)
public:
  CLumdexView();
  ~CLumdexView() override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactivateView) override;

  // Shows the folder; a folder asked while a scan or tile build runs is shown after it.
  void BrowseFolder(LPCTSTR path);
  // Reads again the folder selected in the folder tree.
  void RefreshFolder();
  void OpenSelectedFile();
  CString GetFirstFile();
  CString GetNextFile();
  CString GetPrevFile();
  CString GetLastFile();
  void ApplyThumbnailType();
  BOOL ScanFolder();
  void BuildThumbnails();
  // The full paths of the selected items, in list order.
  CStringArray* GetSelectedPaths(CStringArray& paths);
  void CopySelectionToClipboard(BOOL copy);
  CString PathOf(int item);
  const CString& folder() const { return m_strFolder; }
  CFilesListCtrl& list() { return m_wndList; }

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDblClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnFileOpen();
  afx_msg void OnShellOpen();
  afx_msg void OnUpdateNeedsSelection(CCmdUI* cmdUI);
  afx_msg void OnEditCut() { CopySelectionToClipboard(FALSE); }
  afx_msg void OnEditCopy() { CopySelectionToClipboard(TRUE); }
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateEditPaste(CCmdUI* cmdUI);
  afx_msg void OnEditDelete();
  afx_msg void OnViewIcons();
  afx_msg void OnViewDetails();
  afx_msg void OnUpdateViewIcons(CCmdUI* cmdUI);
  afx_msg void OnUpdateViewDetails(CCmdUI* cmdUI);
  afx_msg void OnThumbnailSize(UINT id);
  afx_msg void OnUpdateThumbnailSize(CCmdUI* cmdUI);
  afx_msg void OnThumbnailBackground();
  afx_msg void OnShowFileType(UINT id);
  afx_msg void OnUpdateShowFileType(CCmdUI* cmdUI);
  afx_msg void OnConvert(UINT id);
  afx_msg void OnUpdateConvert(CCmdUI* cmdUI);

  CFilesListCtrl m_wndList;
  int m_nThumbWidth = 110;
  int m_nThumbHeight = 60;
  int m_nTileWidth = 116;
  int m_nTileHeight = 80;
  int m_bShowDwg = 1;
  int m_bShowImg = 1;
  int m_bShowPdf = 1;
  int m_bShowDwf = 1;
  int m_nSelected = -1;
  CString m_strFolder;
  CImageList m_images;
  std::vector<std::unique_ptr<CFileItem>> m_items;
  int m_nBrowse = -1;
  // Re-entrancy: a scan or build is running; the newest folder asked meanwhile.
  bool m_bBusy = false;
  bool m_bPending = false;
  bool m_bPendingRefresh = false;
  CString m_strPending;

protected:
  BOOL CreateImageList();
  int* SwitchOf(UINT id);
  DECLARE_MESSAGE_MAP()
};
