#pragma once
// The local-resources pane: the folder tree whose chosen folder the file browser shows, and the
// re-reading of the tree after its shell commands.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

// Private message of a selection change, tree to pane.
inline constexpr UINT WM_TREE_SELCHANGED = 0x0400 + 177;

class CFloderTree : public CMFCShellTreeCtrl {
  DECLARE_DYNAMIC(CFloderTree)
public:
  // Every selection change with a selected item goes to the parent as message 1201.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int m_bNotify = 1;
};

class CLocalResView : public CDockablePane {
  DECLARE_DYNAMIC(CLocalResView)
public:
  void AdjustLayout();
  // Collapses `item` with its children reset and opens it again; FALSE when it cannot collapse.
  BOOL Reread(HTREEITEM item);

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg LRESULT OnTreeSelChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAfterShellCommand(WPARAM wParam, LPARAM lParam);

  CFloderTree m_wndTree;

protected:
  DECLARE_MESSAGE_MAP()
};
