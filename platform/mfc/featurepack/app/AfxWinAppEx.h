#pragma once
// The Feature Pack's application: its managers (context menus, keyboard, tool tips, shell) and
// the workspace, a key below the application's registry key that keeps the frame's state.

#include "platform/mfc/AfxShellManager.h"
#include "platform/mfc/AfxWin.h"

#include <map>
#include <vector>

class CMDIFrameWndEx;
class CMFCPopupMenu;

// Context menus registered by name and resource, shown as pop-up menus.
class CContextMenuManager : public CObject {
public:
  CContextMenuManager() = default;
  ~CContextMenuManager() override;
  // The menu resource's first submenu under the name; FALSE for a missing resource.
  BOOL AddMenu(LPCTSTR name, UINT resourceId);
  BOOL AddMenu(UINT nameId, UINT resourceId);
  HMENU GetMenuById(UINT resourceId) const;
  HMENU GetMenuByName(LPCTSTR name, UINT* resourceId = nullptr) const;
  // Shows the menu at the screen point; its command goes through the owner's frame (or to the
  // owner with `ownMessage`). FALSE for a menu not registered.
  virtual BOOL ShowPopupMenu(UINT resourceId, int x, int y, CWnd* owner, BOOL ownMessage = FALSE,
                             BOOL rightAlign = FALSE);
  virtual CMFCPopupMenu* ShowPopupMenu(HMENU menu, int x, int y, CWnd* owner,
                                       BOOL ownMessage = FALSE, BOOL autoDestroy = TRUE,
                                       BOOL rightAlign = FALSE);
  // Shows the menu and answers the chosen command without running it.
  virtual UINT TrackPopupMenu(HMENU menu, int x, int y, CWnd* owner, BOOL rightAlign = FALSE);

private:
  struct Entry {
    CString name;
    HMENU menu;
  };
  std::map<UINT, Entry> m_menus;
};

class CKeyboardManager : public CObject {
public:
  static BOOL IsKeyPrintable(UINT key) { return key >= 0x20 && key != 0x7F; }
  static BOOL IsShowAllAccelerators() { return TRUE; }
};

// Tool tips in the look of the visual manager.
class CMFCToolTipInfo {
public:
  BOOL m_bBoldLabel = TRUE;
  BOOL m_bDrawDescription = TRUE;
  BOOL m_bDrawIcon = TRUE;
  BOOL m_bRoundedCorners = FALSE;
  BOOL m_bDrawSeparator = FALSE;
  BOOL m_bVislManagerTheme = FALSE;
  int m_nMaxDescrWidth = 200;
  int m_nGradientAngle = -1;
  COLORREF m_clrFill = static_cast<COLORREF>(-1);
  COLORREF m_clrFillGradient = static_cast<COLORREF>(-1);
  COLORREF m_clrText = static_cast<COLORREF>(-1);
  COLORREF m_clrBorder = static_cast<COLORREF>(-1);
};

class CMFCToolTipCtrl : public CWnd {
  DECLARE_DYNCREATE(CMFCToolTipCtrl)
public:
  explicit CMFCToolTipCtrl(CMFCToolTipInfo* params = nullptr);
  void SetParams(CMFCToolTipInfo* params);
  const CMFCToolTipInfo& GetParams() const { return m_params; }

protected:
  CMFCToolTipInfo m_params;
};

inline constexpr UINT AFX_TOOLTIP_TYPE_DEFAULT = 0x0001;
inline constexpr UINT AFX_TOOLTIP_TYPE_TOOLBAR = 0x0002;
inline constexpr UINT AFX_TOOLTIP_TYPE_TAB = 0x0004;
inline constexpr UINT AFX_TOOLTIP_TYPE_MINIFRAME = 0x0008;
inline constexpr UINT AFX_TOOLTIP_TYPE_DOCKBAR = 0x0010;
inline constexpr UINT AFX_TOOLTIP_TYPE_EDIT = 0x0020;
inline constexpr UINT AFX_TOOLTIP_TYPE_BUTTON = 0x0040;
inline constexpr UINT AFX_TOOLTIP_TYPE_TOOLBOX = 0x0080;
inline constexpr UINT AFX_TOOLTIP_TYPE_PLANNER = 0x0100;
inline constexpr UINT AFX_TOOLTIP_TYPE_RIBBON = 0x0200;
inline constexpr UINT AFX_TOOLTIP_TYPE_CAPTIONBAR = 0x0400;
inline constexpr UINT AFX_TOOLTIP_TYPE_ALL = 0xFFFF;

class CTooltipManager : public CObject {
public:
  // Tips of the kinds in `types` are drawn by `tipClass` with the parameters (their colours from
  // the visual manager when m_bVislManagerTheme).
  void SetTooltipParams(UINT types, CRuntimeClass* tipClass = nullptr,
                        CMFCToolTipInfo* params = nullptr);
  const CMFCToolTipInfo& GetParams() const { return m_params; }
  CRuntimeClass* GetTipClass() const { return m_pTipClass; }
  // The tips' colours follow the look in use.
  void ApplyLook();

private:
  UINT m_types = 0;
  CRuntimeClass* m_pTipClass = nullptr;
  CMFCToolTipInfo m_params;
};

class CWinAppEx : public CWinApp {
  DECLARE_DYNAMIC(CWinAppEx)
public:
  explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE);
  ~CWinAppEx() override;

  BOOL InitContextMenuManager();
  BOOL InitKeyboardManager();
  BOOL InitTooltipManager();
  BOOL InitShellManager();
  CContextMenuManager* GetContextMenuManager();
  CKeyboardManager* GetKeyboardManager();
  CTooltipManager* GetTooltipManager();
  CShellManager* GetShellManager();

  // The workspace: values below HKCU\Software\<key>\<application>\<registry base>.
  LPCTSTR SetRegistryBase(LPCTSTR base = nullptr);
  LPCTSTR GetRegistryBase() const { return m_strRegSection; }
  int GetInt(LPCTSTR entry, int defaultValue = 0);
  BOOL WriteInt(LPCTSTR entry, int value);
  CString GetString(LPCTSTR entry, LPCTSTR defaultValue = u"");
  BOOL WriteString(LPCTSTR entry, LPCTSTR value);
  // *data is new[]'d and the caller's.
  BOOL GetBinary(LPCTSTR entry, LPBYTE* data, UINT* bytes);
  BOOL WriteBinary(LPCTSTR entry, LPBYTE data, UINT bytes);
  int GetSectionInt(LPCTSTR section, LPCTSTR entry, int defaultValue = 0);
  BOOL WriteSectionInt(LPCTSTR section, LPCTSTR entry, int value);

  // The frame's state: window place, bars and panes, the ribbon's minimised flag. A state that
  // does not restore leaves the frame as it is.
  virtual BOOL LoadState(CMDIFrameWndEx* frame, LPCTSTR section = nullptr);
  virtual BOOL SaveState(CMDIFrameWndEx* frame, LPCTSTR section = nullptr);
  BOOL CleanState(LPCTSTR section = nullptr);
  // Before the frame's state is loaded (the application registers its context menus here).
  virtual void PreLoadState() {}
  virtual void LoadCustomState() {}
  virtual void SaveCustomState() {}
  virtual void OnClosingMainFrame(CMDIFrameWndEx* frame);

  BOOL m_bSaveState = TRUE;
  BOOL m_bForceDockStateLoad = FALSE;

protected:
  CString m_strRegSection = u"Workspace";
  CContextMenuManager* m_pContextMenuManager = nullptr;
  CKeyboardManager* m_pKeyboardManager = nullptr;
  CTooltipManager* m_pTooltipManager = nullptr;
  CShellManager* m_pShellManager = nullptr;
  BOOL m_bStateLoaded = FALSE;
};

CWinAppEx* AfxGetAppEx();
