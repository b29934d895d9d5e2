#pragma once
// The file browser's document and frame: the frame carries the address tool bar (a label, the
// editable list of recent folders, refresh and the four file-type switches) and meets the folder
// tree of the main frame's pane.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CLocalResView;
class CLumdexView;

class CLumdexDoc : public CDocument {
  DECLARE_DYNCREATE(CLumdexDoc)
public:
  // Titled "图纸文件列表".
  BOOL OnNewDocument() override;
  afx_msg void OnUpdateUnavailable(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }

protected:
  DECLARE_MESSAGE_MAP()
};

// A tool bar button that shows its text only and never looks disabled.
class CToolbarLabel : public CMFCToolBarButton {
  DECLARE_SERIAL(CToolbarLabel)
public:
  CToolbarLabel() = default;
  CToolbarLabel(UINT id, LPCTSTR text);
  void OnDraw(CDC* dc, const CRect& rect, CMFCToolBarImages* images, BOOL horizontal = TRUE,
              BOOL customizeMode = FALSE, BOOL highlight = FALSE, BOOL drawBorder = TRUE,
              BOOL grayDisabledButtons = TRUE) override;
};

class CSeeFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CSeeFrame)
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The first combo-box button of the address command on any tool bar.
  static CMFCToolBarComboBoxButton* FindAddressCombo();
  // The folder selected in the folder tree ("" without one).
  CString GetTreeFolder();
  // Selects the folder in the folder tree, which then shows it through the tree's notification.
  void SelectTreeFolder(const CString& folder);
  // The recent folders of "Folders" into the address list, and back.
  void LoadRecentPaths();
  void SaveRecentPaths();
  // A folder exists when its listing finds at least one entry.
  static bool FolderExists(const CString& folder);
  // The list entry that begins with `text` (letter case ignored); -1 when none.
  static int FindAddressPrefix(CMFCToolBarComboBoxButton* combo, const CString& text);
  CLumdexView* GetBrowserView();
  // The address box's text when it names a folder (added to the list unless an entry begins
  // with it); else message 343 and false.
  bool TakeTypedFolder(CMFCToolBarComboBoxButton* combo, CString& text);

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnAddressEnter();
  afx_msg void OnAddressSelEndOk();
  afx_msg void OnAddressGo();
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
  afx_msg void OnUpdateUnavailable(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
  afx_msg LRESULT OnAfterShellCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnResetToolbar(WPARAM wParam, LPARAM lParam);

  CLocalResView* m_pLocalRes = nullptr;
  CMFCToolBar m_wndAddressBar;
  CMFCToolBarComboBoxButton* m_pAddressCombo = nullptr;

protected:
  DECLARE_MESSAGE_MAP()
};
