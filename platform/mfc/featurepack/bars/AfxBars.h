#pragma once
// The Feature Pack's bars: the menu bar (the frame's menu), tool bars of buttons the application
// may draw itself, the status bar with icons, animation and progress, the caption bar, pop-up
// menus and desktop alerts.

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/featurepack/frame/AfxFrameEx.h"

#include <memory>
#include <vector>

class QWidget;

// Registered messages of the Feature Pack (their names as the framework registers them).
extern const UINT AFX_WM_RESETTOOLBAR;           // "TOOLBAR_RESETTOOLBAR"
extern const UINT AFX_WM_CHANGING_ACTIVE_TAB;    // "AFX_WM_ON_CHANGING_ACTIVE_TAB"
extern const UINT AFX_WM_CHANGE_ACTIVE_TAB;      // "AFX_WM_ONCHANGE_ACTIVE_TAB"
extern const UINT AFX_WM_ON_MOVE_TAB;            // "AFX_WM_ON_MOVE_TAB"
extern const UINT AFX_WM_ON_AFTER_SHELL_COMMAND; // "AFX_WM_ON_AFTER_SHELL_COMMAND"

// Tool bar button styles and states.
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_GROUP = 0x0004;
inline constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;
inline constexpr UINT TBBS_DROPDOWN = 0x0008;
inline constexpr UINT TBBS_CHECKED = 0x00010000;
inline constexpr UINT TBBS_PRESSED = 0x00020000;
inline constexpr UINT TBBS_DISABLED = 0x00040000;
inline constexpr UINT TBBS_HIDDEN = 0x00080000;
inline constexpr UINT TBBS_INDETERMINATE = 0x00100000;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

// The images of a tool bar: a strip of equal images from a bitmap resource.
class CMFCToolBarImages : public CObject {
public:
  CMFCToolBarImages() = default;
  ~CMFCToolBarImages() override;
  CMFCToolBarImages(const CMFCToolBarImages&) = delete;
  CMFCToolBarImages& operator=(const CMFCToolBarImages&) = delete;
  void SetImageSize(SIZE size) { m_sizeImage = size; }
  SIZE GetImageSize() const { return m_sizeImage; }
  // The images of the bitmap resource, one after the other; the first pixel's colour of a
  // bitmap without transparency is transparent when it is magenta or light grey.
  BOOL Load(UINT bitmapId);
  int AddImages(HIMAGELIST list);
  int GetCount() const;
  void Clear();
  // Draws image `index` at (x, y); a disabled image is drawn grey.
  BOOL Draw(CDC* dc, int x, int y, int index, BOOL highlight = FALSE, BOOL disabled = FALSE);
  HIMAGELIST GetImageList() const { return m_images.m_hImageList; }

protected:
  SIZE m_sizeImage{16, 15};
  CImageList m_images;
};

// A tool bar button; a derived button draws itself (OnDraw) or keeps other state.
class CMFCToolBarButton : public CObject {
  DECLARE_SERIAL(CMFCToolBarButton)
public:
  CMFCToolBarButton();
  CMFCToolBarButton(UINT id, int image, LPCTSTR text = nullptr, BOOL userButton = FALSE,
                    BOOL locked = FALSE);
  ~CMFCToolBarButton() override;
  // Copies what a button is made of (the tool bar copies the buttons it is given).
  virtual void CopyFrom(const CMFCToolBarButton& source);
  // Paints the button in `rect`: its hot or pressed background, its image (grey while
  // disabled) and its text.
  virtual void OnDraw(CDC* dc, const CRect& rect, CMFCToolBarImages* images, BOOL horizontal = TRUE,
                      BOOL customizeMode = FALSE, BOOL highlight = FALSE, BOOL drawBorder = TRUE,
                      BOOL grayDisabledButtons = TRUE);
  // The size the button takes in a bar of images of `imageSize`.
  virtual SIZE OnCalculateSize(CDC* dc, const CSize& imageSize, BOOL horizontal);
  // The button was put on `bar` (made its windows) or taken off it (null).
  virtual void OnChangeParentWnd(CWnd* parent);
  virtual BOOL IsEditable() const { return TRUE; }
  // The command is sent for a click; FALSE keeps it.
  virtual BOOL OnClick(CWnd* bar, BOOL delay = TRUE);
  virtual void SetImage(int image) { m_iImage = image; }
  int GetImage() const { return m_iImage; }
  virtual CWnd* GetHwnd() { return nullptr; }
  BOOL IsHidden() const { return (m_nStyle & TBBS_HIDDEN) != 0; }
  CWnd* GetParentWnd() const { return m_pWndParent; }
  CRect Rect() const { return m_rect; }
  void SetRect(const CRect& rect) { m_rect = rect; }

  UINT m_nID = 0;
  UINT m_nStyle = TBBS_BUTTON;
  CString m_strText;
  BOOL m_bText = FALSE;
  BOOL m_bImage = TRUE;
  BOOL m_bUserButton = FALSE;
  BOOL m_bLocked = FALSE;

protected:
  friend class CMFCToolBar;
  int m_iImage = -1;
  CWnd* m_pWndParent = nullptr;
  CRect m_rect;
};

// A button holding a combo box: its list, its text; Enter sends the command, a chosen entry
// CBN_SELENDOK.
class CMFCToolBarComboBoxButton : public CMFCToolBarButton {
  DECLARE_SERIAL(CMFCToolBarComboBoxButton)
public:
  CMFCToolBarComboBoxButton();
  CMFCToolBarComboBoxButton(UINT id, int image, DWORD style = CBS_DROPDOWNLIST, int width = 0);
  ~CMFCToolBarComboBoxButton() override;
  void CopyFrom(const CMFCToolBarButton& source) override;
  void OnChangeParentWnd(CWnd* parent) override;
  SIZE OnCalculateSize(CDC* dc, const CSize& imageSize, BOOL horizontal) override;
  void OnDraw(CDC* dc, const CRect& rect, CMFCToolBarImages* images, BOOL horizontal = TRUE,
              BOOL customizeMode = FALSE, BOOL highlight = FALSE, BOOL drawBorder = TRUE,
              BOOL grayDisabledButtons = TRUE) override;
  CWnd* GetHwnd() override { return m_pWndCombo; }

  INT_PTR AddItem(LPCTSTR item, DWORD_PTR data = 0);
  INT_PTR GetCount() const;
  LPCTSTR GetItem(int index = -1) const;
  DWORD_PTR GetItemData(int index = -1) const;
  int FindItem(LPCTSTR item) const;
  BOOL SelectItem(int index, BOOL notify = TRUE);
  BOOL SelectItem(DWORD_PTR data);
  BOOL SelectItem(LPCTSTR item);
  int GetCurSel() const;
  BOOL DeleteItem(int index);
  BOOL DeleteItem(LPCTSTR item);
  void RemoveAllItems();
  LPCTSTR GetText() const;
  void SetText(LPCTSTR text);
  CComboBox* GetComboBox() const { return m_pWndCombo; }
  int GetWidth() const { return m_iWidth; }
  DWORD GetComboStyle() const { return m_dwStyle; }

  // The first combo-box button of the command on any tool bar (the one with the focus when
  // asked); null when there is none.
  static CMFCToolBarComboBoxButton* GetByCmd(UINT id, BOOL withFocus = FALSE);
  static void SetFlatMode(BOOL flat = TRUE) { s_bFlat = flat; }
  static BOOL IsFlatMode() { return s_bFlat; }
  static void SetCenterVert(BOOL center = TRUE) { s_bCenterVert = center; }

protected:
  CComboBox* m_pWndCombo = nullptr;
  DWORD m_dwStyle = CBS_DROPDOWNLIST;
  int m_iWidth = 150;
  // Entries kept until the combo box exists.
  std::vector<std::pair<CString, DWORD_PTR>> m_pending;
  int m_pendingSelection = -1;
  mutable CString m_strText;
  mutable CString m_strItem;
  static BOOL s_bFlat;
  static BOOL s_bCenterVert;
};

class CMFCToolBar : public CPane {
  DECLARE_DYNAMIC(CMFCToolBar)
public:
  CMFCToolBar();
  ~CMFCToolBar() override;
  virtual BOOL Create(CWnd* parent, DWORD style = AFX_DEFAULT_TOOLBAR_STYLE,
                      UINT id = AFX_IDW_TOOLBAR);
  virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT,
                        DWORD style = AFX_DEFAULT_TOOLBAR_STYLE, CRect borders = CRect(1, 1, 1, 1),
                        UINT id = AFX_IDW_TOOLBAR);
  // The buttons of the tool bar resource with the images of its bitmap (or of `coldId`); sends
  // the frame the reset message with the resource id.
  virtual BOOL LoadToolBar(UINT resourceId, UINT coldId = 0, UINT menuId = 0, BOOL locked = FALSE,
                           UINT disabledId = 0, UINT menuDisabledId = 0, UINT hotId = 0);
  // The images of a bitmap resource in place of the tool bar's.
  virtual BOOL LoadBitmap(UINT resourceId, UINT coldId = 0, UINT menuId = 0, BOOL locked = FALSE,
                          UINT disabledId = 0, UINT menuDisabledId = 0);
  void CleanUpLockedImages();
  // Replaces the buttons of the command with a copy of `button`; how many were replaced.
  int ReplaceButton(UINT id, const CMFCToolBarButton& button, BOOL all = FALSE);
  int InsertButton(const CMFCToolBarButton& button, INT_PTR position = -1);
  int InsertSeparator(INT_PTR position = -1);
  BOOL RemoveButton(int index);
  void RemoveAllButtons();
  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  CMFCToolBarButton* GetButton(int index) const;
  int CommandToIndex(UINT id, int start = 0) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const;
  // The customise button at the end: a menu with the customise command.
  void EnableCustomizeButton(BOOL enable, int customizeCommand, const CString& text,
                             BOOL quickCustomize = TRUE);
  BOOL IsLocked() const { return m_bLocked; }
  void SetLockedSizes(CSize buttonSize, CSize imageSize);
  CSize GetButtonSize() const { return m_sizeButton; }
  CSize GetImageSize() const { return m_sizeImage; }
  CMFCToolBarImages* GetImages() { return &m_images; }
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // The button was clicked (its command goes to the command target).
  void OnButtonClicked(int index);
  // Repaints the buttons (after a change of their state).
  void InvalidateButtons();
  void AdjustLayout();

  // The buttons of the command on every tool bar.
  static int GetCommandButtons(UINT id, CObList& buttons);
  // The images of the tool bar resource serve the menus' items of its commands.
  static BOOL AddToolBarForImageCollection(UINT toolBarId, UINT bitmapId = 0, UINT coldId = 0,
                                           UINT menuId = 0, UINT disabledId = 0,
                                           UINT menuDisabledId = 0);
  static const std::vector<CMFCToolBar*>& GetAllToolbars();
  static void SetSizes(SIZE button, SIZE image);

  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void RebuildWidgets();
  BOOL LoadImagesOf(UINT bitmapId, UINT toolBarId);
  std::vector<std::unique_ptr<CMFCToolBarButton>> m_buttons;
  CMFCToolBarImages m_images;
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
  UINT m_uiOriginalResID = 0;
  BOOL m_bLocked = FALSE;
  BOOL m_bCustomizeButton = FALSE;
  int m_iCustomizeCommand = 0;
  CString m_strCustomizeText;
  DECLARE_MESSAGE_MAP()
};

// The frame's menu bar (the menu of the frame or of the active document's template), as a pane.
class CMFCMenuBar : public CPane {
  DECLARE_DYNAMIC(CMFCMenuBar)
public:
  virtual BOOL Create(CWnd* parent, DWORD style = AFX_DEFAULT_TOOLBAR_STYLE,
                      UINT id = AFX_IDW_MENUBAR);
  virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT,
                        DWORD style = AFX_DEFAULT_TOOLBAR_STYLE, CRect borders = CRect(1, 1, 1, 1),
                        UINT id = AFX_IDW_MENUBAR);
  void ShowPane(BOOL show, BOOL delay, BOOL activate) override;
  BOOL IsVisible() const override;
  HMENU GetHMenu() const;
  static void SetShowAllCommands(BOOL showAll = TRUE) { (void)showAll; }
};

// Status bar panes.
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_OWNERDRAW = 0x1000;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;
inline constexpr UINT SB_SETTEXTW = WM_USER + 11;
inline constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
inline constexpr UINT SB_GETTEXTW = WM_USER + 13;
inline constexpr UINT SB_SETTEXT = SB_SETTEXTW;
inline constexpr UINT SBT_NOBORDERS = 0x0100;
inline constexpr UINT SBT_POPOUT = 0x0200;

class CMFCStatusBar : public CPane {
  DECLARE_DYNAMIC(CMFCStatusBar)
public:
  CMFCStatusBar();
  ~CMFCStatusBar() override;
  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT id = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* parent, DWORD controlStyle = 0,
                DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  BOOL SetIndicators(const UINT* ids, int count);
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void SetPaneIcon(int index, HICON icon, BOOL update = TRUE);
  // A bitmap icon with a transparent colour.
  void SetPaneIcon(int index, HBITMAP bitmap, COLORREF transparent = RGB(255, 0, 255),
                   BOOL update = TRUE);
  // The images of the list shown one after the other, `frameTime` milliseconds each, looping;
  // a null list stops the animation.
  void SetPaneAnimation(int index, HIMAGELIST list, UINT frameTime = 500, BOOL update = TRUE);
  // A progress bar of 0 to `total` (text showing the percentage when asked); a total of -1
  // takes it away.
  void EnablePaneProgressBar(int index, long total = 100, BOOL displayText = FALSE,
                             COLORREF bar = static_cast<COLORREF>(-1),
                             COLORREF barDest = static_cast<COLORREF>(-1),
                             COLORREF progressText = static_cast<COLORREF>(-1));
  void SetPaneProgress(int index, long current, BOOL update = TRUE);
  long GetPaneProgress(int index) const;
  void SetPaneTextColor(int index, COLORREF color = static_cast<COLORREF>(-1), BOOL update = TRUE);
  void SetPaneBackgroundColor(int index, COLORREF color = static_cast<COLORREF>(-1),
                              BOOL update = TRUE);
  void SetTipText(int index, LPCTSTR text);
  void SetPaneWidth(int index, int width);
  // The animation's frame shown now (-1 without an animation).
  int GetPaneAnimationFrame(int index) const;
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  afx_msg LRESULT OnSetTextMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLengthMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

protected:
  struct Pane;
  void ShowPaneState(int index);
  std::vector<std::unique_ptr<Pane>> m_panes;
  QWidget* m_pBar = nullptr;
  DECLARE_MESSAGE_MAP()
};

// A bar above the document area with a button, a text and an image; in message-bar mode it has a
// close box.
class CMFCCaptionBar : public CPane {
  DECLARE_DYNAMIC(CMFCCaptionBar)
public:
  enum BarElementAlignment { ALIGN_INVALID, ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER };
  CMFCCaptionBar();
  ~CMFCCaptionBar() override;
  virtual BOOL Create(DWORD style, CWnd* parent, UINT id, int height = -1,
                      BOOL messageBarMode = FALSE);
  void SetButton(LPCTSTR label, UINT command, BarElementAlignment alignment = ALIGN_LEFT,
                 BOOL hasDropDownArrow = TRUE);
  void SetButtonToolTip(LPCTSTR tip, LPCTSTR description = nullptr);
  void EnableButton(BOOL enable = TRUE);
  void RemoveButton();
  void SetText(const CString& text, BarElementAlignment alignment = ALIGN_RIGHT);
  CString GetText() const { return m_strText; }
  void RemoveText();
  // The bitmap resource with `transparent` shown transparent.
  void SetBitmap(UINT bitmapId, COLORREF transparent, BOOL stretch = FALSE,
                 BarElementAlignment alignment = ALIGN_RIGHT);
  void SetBitmap(HBITMAP bitmap, COLORREF transparent, BOOL stretch = FALSE,
                 BarElementAlignment alignment = ALIGN_RIGHT);
  void SetImageToolTip(LPCTSTR tip, LPCTSTR description = nullptr);
  void RemoveBitmap();
  BOOL IsMessageBarMode() const { return m_bMessageBarMode; }
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

protected:
  void Rebuild();
  BOOL m_bMessageBarMode = FALSE;
  CString m_strButton;
  UINT m_uiButtonCommand = 0;
  BOOL m_bButtonEnabled = TRUE;
  CString m_strButtonTip;
  CString m_strButtonDescription;
  CString m_strText;
  CString m_strImageTip;
  CString m_strImageDescription;
  BarElementAlignment m_textAlignment = ALIGN_RIGHT;
  HBITMAP m_hBitmap = nullptr;
  COLORREF m_clrTransparent = RGB(255, 0, 255);
  int m_nHeight = -1;
  QWidget* m_pBar = nullptr;
};

// A menu shown at a screen point for an owner; its commands go through the owner's frame, whose
// update handlers run first. It deletes itself when it closes.
class CMFCPopupMenu : public CObject {
  DECLARE_DYNAMIC(CMFCPopupMenu)
public:
  enum ANIMATION_TYPE { NO_ANIMATION, UNFOLD, SLIDE, FADE, SYSTEM_DEFAULT_ANIMATION };
  CMFCPopupMenu() = default;
  ~CMFCPopupMenu() override = default;
  // Shows the menu and runs the chosen command; `ownMessage` sends it to the owner itself.
  virtual BOOL Create(CWnd* owner, int x, int y, HMENU menu, BOOL locked = FALSE,
                      BOOL ownMessage = FALSE);
  static void UpdateAllShadows(LPRECT = nullptr) {}
  static CMFCPopupMenu* GetActiveMenu() { return nullptr; }
  // The command chosen (0 for none) without running it; `update` asks the owner's frame for the
  // items' states first.
  static UINT TrackCommand(CWnd* owner, int x, int y, HMENU menu, BOOL update = TRUE);
};

class CMFCDesktopAlertWnd;

// The dialog a desktop alert hosts.
class CMFCDesktopAlertDialog : public CDialog {
  DECLARE_DYNCREATE(CMFCDesktopAlertDialog)
public:
  CMFCDesktopAlertDialog() = default;
  CMFCDesktopAlertWnd* GetParentAlert() const { return m_pParentAlert; }

protected:
  friend class CMFCDesktopAlertWnd;
  CMFCDesktopAlertWnd* m_pParentAlert = nullptr;
};

// A frameless top-most window at the screen's corner hosting a dialog template; it fades in,
// closes itself after a time and fades out. It deletes itself with its window.
class CMFCDesktopAlertWnd : public CWnd {
  DECLARE_DYNAMIC(CMFCDesktopAlertWnd)
public:
  CMFCDesktopAlertWnd();
  ~CMFCDesktopAlertWnd() override;
  // (-1, -1): the work area's bottom right corner.
  virtual BOOL Create(CWnd* owner, UINT dialogId, HMENU menu = nullptr,
                      CPoint position = CPoint(-1, -1), CRuntimeClass* dialogClass = nullptr);
  void SetAnimationType(CMFCPopupMenu::ANIMATION_TYPE type) { m_animation = type; }
  // Milliseconds between the steps of the fade.
  void SetAnimationSpeed(UINT speed) { m_nAnimationSpeed = speed; }
  void SetTransparency(BYTE transparency) { m_nTransparency = transparency; }
  void SetSmallCaption(BOOL small = TRUE) { m_bSmallCaption = small; }
  void SetAutoCloseTime(int milliseconds) { m_nAutoCloseTime = milliseconds; }
  void SetIcon(HICON icon, BOOL big);
  CMFCPopupMenu::ANIMATION_TYPE GetAnimationType() const { return m_animation; }
  UINT GetAnimationSpeed() const { return m_nAnimationSpeed; }
  BYTE GetTransparency() const { return m_nTransparency; }
  int GetAutoCloseTime() const { return m_nAutoCloseTime; }
  // The opacity shown now (0 to 255).
  BYTE GetOpacity() const { return m_nOpacity; }
  CDialog* GetDialog() const { return m_pDialog; }
  // The timers of the fade and of the auto-close.
  static constexpr UINT_PTR kFadeTimer = 1;
  static constexpr UINT_PTR kCloseTimer = 2;

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg void OnLButtonUp(UINT flags, CPoint point);

protected:
  void PostNcDestroy() override;
  void ApplyOpacity();
  int CaptionHeight() const;
  CMFCPopupMenu::ANIMATION_TYPE m_animation = CMFCPopupMenu::NO_ANIMATION;
  UINT m_nAnimationSpeed = 30;
  BYTE m_nTransparency = 255;
  BOOL m_bSmallCaption = TRUE;
  int m_nAutoCloseTime = 0;
  BYTE m_nOpacity = 255;
  BOOL m_bFadingOut = FALSE;
  HICON m_hIcon = nullptr;
  CDialog* m_pDialog = nullptr;
  DECLARE_MESSAGE_MAP()
};
