#pragma once
// The Feature Pack's frames and panes. A frame holds a Qt main window in its client area: its
// document area (the MDI client, or a child frame's view) in the middle, tool bars, docking panes
// and the status bar around it. Every bar and pane is a window of the frame; Qt places it and the
// window follows.

#include "platform/mfc/AfxWin.h"

class QMainWindow;
class QWidget;
class CMFCTabCtrl;
class CMFCToolBar;
class CMFCRibbonBar;

// Pane styles (the low bits of a bar's style; the rest is the window's).
inline constexpr DWORD CBRS_FLOATING = 0x00000001;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x00000002;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x00000004;
inline constexpr DWORD CBRS_HIDE_INPLACE = 0x00000008;
inline constexpr DWORD CBRS_TOOLTIPS = 0x00000010;
inline constexpr DWORD CBRS_FLYBY = 0x00000020;
inline constexpr DWORD CBRS_FLOAT_MULTI = 0x00000040;
inline constexpr DWORD CBRS_BORDER_3D = 0x00000080;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x00000100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x00000200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x00000400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x00000800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x00000F00;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x00001000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x00002000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x00004000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x00008000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0x0000F000;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_NOALIGN = 0x00000000;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_ALL = 0x0040FFFF;

// What a pane may do.
inline constexpr DWORD AFX_CBRS_FLOAT = 0x1;
inline constexpr DWORD AFX_CBRS_AUTOHIDE = 0x2;
inline constexpr DWORD AFX_CBRS_RESIZE = 0x4;
inline constexpr DWORD AFX_CBRS_CLOSE = 0x8;
inline constexpr DWORD AFX_CBRS_AUTO_ROLLUP = 0x10;
inline constexpr DWORD AFX_DEFAULT_DOCKING_PANE_STYLE =
    AFX_CBRS_FLOAT | AFX_CBRS_RESIZE | AFX_CBRS_CLOSE | AFX_CBRS_AUTOHIDE;
// How panes docked together show.
inline constexpr DWORD AFX_CBRS_REGULAR_TABS = 0x1;
inline constexpr DWORD AFX_CBRS_OUTLOOK_TABS = 0x2;

inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_MENUBAR = 0xE806;
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr DWORD AFX_DEFAULT_TOOLBAR_STYLE =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_HIDE_INPLACE;

// A bar or pane of a frame: a window the frame's Qt main window shows in one of its places.
class CBasePane : public CWnd {
  DECLARE_DYNAMIC(CBasePane)
public:
  CBasePane() = default;
  ~CBasePane() override;
  // Shown or hidden with the frame laid out again; `delay` and `activate` are accepted.
  virtual void ShowPane(BOOL show, BOOL delay, BOOL activate);
  virtual BOOL IsVisible() const;
  virtual void EnableDocking(DWORD alignment);
  DWORD GetEnabledAlignment() const { return m_dwEnabledAlignment; }
  virtual void SetPaneStyle(DWORD style) { m_dwPaneStyle = style; }
  virtual DWORD GetPaneStyle() const { return m_dwPaneStyle; }
  void SetControlBarStyle(DWORD style) { m_dwControlBarStyle = style; }
  DWORD GetControlBarStyle() const { return m_dwControlBarStyle; }
  virtual BOOL IsFloating() const;
  virtual BOOL IsDocked() const { return !IsFloating(); }
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // The idle pass: the pane's commands ask their handlers for their state.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
  CFrameWnd* GetDockSiteFrameWnd() const;
  // The widget Qt shows for the pane (its place in the frame); null before the pane is made.
  QWidget* GetPresenter() const { return m_pPresenter; }
  // Where the pane goes when docked without a place (CBRS_ALIGN_*).
  DWORD GetCurrentAlignment() const;
  void SetRestoredVisibility(BOOL visible) { m_bRestoredVisible = visible; }

  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  // Derived panes call it from their own destroy handlers.
  afx_msg void OnDestroy();

protected:
  friend class CMDIFrameWndEx;
  friend class CMDIChildWndEx;
  // Splits a style into the window's and the pane's.
  static DWORD windowStyleOf(DWORD style) { return style & ~CBRS_ALL; }
  static DWORD paneStyleOf(DWORD style) { return style & CBRS_ALL; }
  // Makes the bar's window: a hidden child of `parent` of the button face's class.
  BOOL CreateBarWindow(CWnd* parent, LPCTSTR name, DWORD style, const CRect& rect, UINT id);
  // Shows `presenter` for the bar: put into the frame's main window by `place` (the bar's own
  // window hidden inside it), else filling the bar's window. Whether it went into a main window.
  bool PresentBar(CWnd* parent, QWidget* presenter, void (*place)(QMainWindow*, QWidget*));
  void PostNcDestroy() override;
  DWORD m_dwPaneStyle = 0;
  DWORD m_dwControlBarStyle = 0;
  DWORD m_dwEnabledAlignment = 0;
  QWidget* m_pPresenter = nullptr;
  BOOL m_bRestoredVisible = TRUE;
  DECLARE_MESSAGE_MAP()
};

class CPane : public CBasePane {
  DECLARE_DYNAMIC(CPane)
public:
  // Commands of the pane's buttons go to the frame (TRUE) or to the owner.
  void SetRouteCommandsViaFrame(BOOL viaFrame) { m_bRouteCommandsViaFrame = viaFrame; }
  BOOL GetRouteCommandsViaFrame() const { return m_bRouteCommandsViaFrame; }
  // Where commands and updates go: the owner's frame, or the owner.
  CCmdTarget* GetCommandTarget() const;
  void SetMinSize(const CSize& size) { m_sizeMin = size; }

protected:
  BOOL m_bRouteCommandsViaFrame = TRUE;
  CSize m_sizeMin;
};

// A pane with a caption that docks at a side of its frame, floats, closes and sizes, and docks in
// tabs with other panes.
class CDockablePane : public CPane {
  DECLARE_DYNAMIC(CDockablePane)
public:
  CDockablePane() = default;
  ~CDockablePane() override;
  virtual BOOL Create(LPCTSTR caption, CWnd* parent, const RECT& rect, BOOL hasGripper, UINT id,
                      DWORD style, DWORD tabbedStyle = AFX_CBRS_REGULAR_TABS,
                      DWORD controlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE,
                      CCreateContext* context = nullptr);
  BOOL Create(LPCTSTR caption, CWnd* parent, CSize size, BOOL hasGripper, UINT id, DWORD style,
              DWORD tabbedStyle = AFX_CBRS_REGULAR_TABS,
              DWORD controlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);
  void EnableDocking(DWORD alignment) override;
  void ShowPane(BOOL show, BOOL delay, BOOL activate) override;
  void SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const { return big ? m_hIconBig : m_hIconSmall; }
  // Floats the pane at the screen rectangle.
  BOOL FloatPane(const RECT& rect);
  // Docks the pane in tabs with `other`.
  BOOL AttachToTabWnd(CDockablePane* other);
  BOOL DockToFrameWindow(DWORD alignment);
  CString GetCaption() const;
  BOOL CanBeClosed() const { return (m_dwControlBarStyle & AFX_CBRS_CLOSE) != 0; }
  // The size asked at creation.
  CSize GetInitialSize() const { return m_sizeInitial; }

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnSetTextMessage(WPARAM wParam, LPARAM lParam);

protected:
  void SetTitleFromWindow();
  CSize m_sizeInitial;
  HICON m_hIconSmall = nullptr;
  HICON m_hIconBig = nullptr;
  DECLARE_MESSAGE_MAP()
};

// Docking behaviour: accepted (Qt's docking offers no smart markers and no auto-hide pin).
enum AFX_DOCK_TYPE { DT_UNDEFINED = 0, DT_IMMEDIATE = 1, DT_STANDARD = 2, DT_SMART = 0x80 };

class CDockingManager : public CObject {
public:
  static void SetDockingMode(AFX_DOCK_TYPE mode) { s_mode = mode; }
  static AFX_DOCK_TYPE GetDockingMode() { return s_mode; }

private:
  static AFX_DOCK_TYPE s_mode;
};

// The tab groups' look.
class CMDITabInfo {
public:
  CMDITabInfo() = default;
  int m_style = 0; // a CMFCTabCtrl style
  int m_tabLocation = 1;
  BOOL m_bTabCloseButton = TRUE;
  BOOL m_bActiveTabCloseButton = FALSE;
  BOOL m_bTabIcons = FALSE;
  BOOL m_bAutoColor = FALSE;
  BOOL m_bDocumentMenu = FALSE;
  BOOL m_bEnableTabSwap = TRUE;
  BOOL m_bFlatFrame = TRUE;
  BOOL m_bTabCustomTooltips = FALSE;
  BOOL m_bReuseRemovedTabGroups = FALSE;
  int m_nTabBorderSize = 1;
};

// The MDI frame on a Qt main window: tab groups in the middle, bars and panes around, full
// screen, the windows dialog, and its state kept in the application's workspace.
class CMDIFrameWndEx : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWndEx)
public:
  CMDIFrameWndEx();
  ~CMDIFrameWndEx() override;
  // The ribbon of the frame (made by CMFCRibbonBar::Create); null in the classic look.
  CMFCRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
  void SetRibbonBar(CMFCRibbonBar* ribbon) { m_pRibbonBar = ribbon; }
  // Loads the frame, then the workspace state of the application (CWinAppEx).
  BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  BOOL OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // Tab groups.
  void EnableMDITabbedGroups(BOOL enable, const CMDITabInfo& params);
  void EnableMDITabs(BOOL enable = TRUE);
  BOOL AreMDITabs() const { return m_bMDITabs; }
  BOOL IsMDITabbedGroup() const { return m_bMDITabs; }
  // The active window into a new group beside (vertical) or below its group.
  void MDITabNewGroup(BOOL vertical = TRUE);
  // The active window into the next (or previous) group.
  void MDITabMoveToNextGroup(BOOL next = TRUE);
  const CObList& GetMDITabGroups() const;
  // The tab control of the active window's group (the first group's when none is active).
  CMFCTabCtrl& GetMDITabs();
  void UpdateMDITabbedBarsIcons();

  // The windows dialog: the document windows, to activate or close.
  void EnableWindowsDialog(UINT commandId, LPCTSTR menuText, BOOL showAlways = FALSE,
                           BOOL showHelp = FALSE);
  void EnableWindowsDialog(UINT commandId, UINT menuTextId, BOOL showAlways = FALSE,
                           BOOL showHelp = FALSE);
  void ShowWindowsDialog();

  // Full screen: the frame fills the screen without its bars, a small button leaves.
  void EnableFullScreenMode(UINT commandId) { m_uiFullScreenCommand = commandId; }
  void EnableFullScreenMainMenu(BOOL enable) { m_bFullScreenMainMenu = enable; }
  void ShowFullScreen();
  BOOL IsFullScreen() const { return m_bFullScreen; }

  // Docking.
  void EnableDocking(DWORD alignment);
  void EnableAutoHidePanes(DWORD alignment) { m_dwAutoHide = alignment; }
  // Docks the pane at its side (the first side its alignment allows).
  void DockPane(CBasePane* pane, UINT dockBarId = 0, LPCRECT rect = nullptr);
  void ShowPane(CBasePane* pane, BOOL show, BOOL delay, BOOL activate);
  // The bars' context menu: their names with check marks, then the customise command.
  BOOL EnablePaneMenu(BOOL enable, UINT customizeCommand, const CString& customizeLabel,
                      UINT viewToolbarsMenuEntryId, BOOL contextMenuToolbarsOnly = FALSE,
                      BOOL viewMenuToolbarsOnly = FALSE);
  BOOL IsPaneMenuEnabled() const { return m_bPaneMenu; }
  UINT GetCustomizeCommand() const { return m_uiCustomizeCommand; }
  const CString& GetCustomizeLabel() const { return m_strCustomizeLabel; }
  // The bar or pane of the id; null when none.
  CBasePane* GetPane(UINT id);
  // The bars and panes in the order they were made.
  const std::vector<CBasePane*>& GetPanes() const { return m_panes; }
  void AddPane(CBasePane* pane);
  void RemovePane(CBasePane* pane);
  // The customise dialog: each bar and pane with a check box that shows or hides it.
  void ShowCustomizeDialog();

  // The workspace state: window place, bars and panes, the ribbon's minimised flag.
  BOOL SaveWorkspaceState(std::vector<BYTE>& placement, std::vector<BYTE>& layout) const;
  BOOL RestoreWorkspaceState(const std::vector<BYTE>& placement, const std::vector<BYTE>& layout);

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnTabGroupMade(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnPaneCheck(UINT id);
  afx_msg void OnUpdatePaneMenu(CCmdUI* cmdUI);

protected:
  void AttachGroupTabs(HWND tabs);
  std::vector<CBasePane*> m_panes;
  BOOL m_bMDITabs = FALSE;
  CMDITabInfo m_tabInfo;
  mutable CObList m_tabGroups;
  UINT m_uiWindowsDialogCommand = 0;
  CString m_strWindowsDialogMenu;
  UINT m_uiFullScreenCommand = 0;
  BOOL m_bFullScreenMainMenu = TRUE;
  BOOL m_bFullScreen = FALSE;
  CMFCRibbonBar* m_pRibbonBar = nullptr;
  std::vector<std::pair<CBasePane*, BOOL>> m_fullScreenPanes;
  int m_fullScreenShow = SW_SHOWNORMAL;
  QWidget* m_pFullScreenButton = nullptr;
  DWORD m_dwDockingAlignment = 0;
  DWORD m_dwAutoHide = 0;
  BOOL m_bPaneMenu = FALSE;
  UINT m_uiCustomizeCommand = 0;
  CString m_strCustomizeLabel;
  DECLARE_MESSAGE_MAP()
};

// A document window of the MDI frame: a tab of its group while it is shown. It may dock tool bars.
class CMDIChildWndEx : public CMDIChildWnd {
  DECLARE_DYNCREATE(CMDIChildWndEx)
public:
  CMDIChildWndEx();
  ~CMDIChildWndEx() override;
  void RecalcLayout(BOOL notify = TRUE) override;
  void EnableDocking(DWORD alignment);
  void DockPane(CBasePane* pane, UINT dockBarId = 0, LPCRECT rect = nullptr);
  void ShowPane(CBasePane* pane, BOOL show, BOOL delay, BOOL activate);
  CMDIFrameWndEx* GetMDIFrameEx() const;
  void AddPane(CBasePane* pane);
  void RemovePane(CBasePane* pane);
  CBasePane* GetPane(UINT id);
  BOOL IsPrintPreview() const { return GetPreviewView() != nullptr; }

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnDestroy();

protected:
  std::vector<CBasePane*> m_panes;
  DWORD m_dwDockingAlignment = 0;
  DECLARE_MESSAGE_MAP()
};

// Shows the print preview of `view` in its child frame.
void AFXPrintPreview(CView* view);

namespace lumdex::featurepack {

// The frame whose Qt main window a pane of `parent` lives in (the parent itself, or the frame
// above a pane's parent pane); null for a parent without one.
CWnd* dockSiteFrameOf(CWnd* parent);
// Registers a bar or pane with its frame (for the idle pass, the state and the pane menu).
void registerPane(CWnd* frame, CBasePane* pane);
void unregisterPane(CBasePane* pane);

} // namespace lumdex::featurepack
