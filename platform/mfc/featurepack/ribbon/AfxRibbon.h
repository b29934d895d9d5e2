#pragma once
// The ribbon: a bar at the top of the frame with an application button and its main panel, a
// quick access toolbar, category tabs with panels of elements (buttons, check boxes, labels,
// separators, combo boxes) and elements beside the tabs; and the ribbon status bar. Elements take
// part in the frame's routing and idle update like tool bar buttons. Where the ribbon shows an
// element a second time (the quick access toolbar, a collapsed panel's popup) it shows a copy
// made through CopyFrom.

#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/frame/AfxFrameEx.h"

#include <memory>
#include <vector>

class QWidget;
class CMFCRibbonBar;
class CMFCRibbonCategory;
class CMFCRibbonPanel;

inline constexpr UINT AFX_IDW_RIBBON_BAR = 0xE80A;
// GetHideFlags: the elements are hidden (the ribbon is minimised), or the whole ribbon.
inline constexpr DWORD AFX_RIBBONBAR_HIDE_ELEMENTS = 0x0001;
inline constexpr DWORD AFX_RIBBONBAR_HIDE_ALL = 0x0002;

// A menu item for the drawing hooks of a combo box's list.
class CMFCToolBarMenuButton : public CMFCToolBarButton {
  DECLARE_SERIAL(CMFCToolBarMenuButton)
public:
  CMFCToolBarMenuButton() = default;
  CMFCToolBarMenuButton(UINT id, HMENU menu, int image, LPCTSTR text = nullptr);
  HMENU m_hMenu = nullptr;
};

class CMFCRibbonBaseElement : public CObject {
  DECLARE_DYNAMIC(CMFCRibbonBaseElement)
public:
  CMFCRibbonBaseElement();
  ~CMFCRibbonBaseElement() override;
  CMFCRibbonBaseElement(const CMFCRibbonBaseElement&) = delete;
  CMFCRibbonBaseElement& operator=(const CMFCRibbonBaseElement&) = delete;
  // Takes what the element is made of from `source` (a copy shows it a second time).
  virtual void CopyFrom(const CMFCRibbonBaseElement& source);
  UINT GetID() const { return m_nID; }
  void SetID(UINT id) { m_nID = id; }
  LPCTSTR GetText() const { return m_strText; }
  virtual void SetText(LPCTSTR text);
  LPCTSTR GetDescription() const { return m_strDescription; }
  virtual void SetDescription(LPCTSTR text) { m_strDescription = text; }
  LPCTSTR GetToolTipText() const { return m_strToolTip; }
  virtual void SetToolTipText(LPCTSTR text);
  virtual void SetKeys(LPCTSTR keys, LPCTSTR menuKeys = nullptr);
  LPCTSTR GetKeys() const { return m_strKeys; }
  LPCTSTR GetMenuKeys() const { return m_strMenuKeys; }
  BOOL IsDisabled() const { return m_bIsDisabled; }
  BOOL IsChecked() const { return m_bIsChecked; }
  BOOL IsVisible() const { return m_bIsVisible; }
  void SetVisible(BOOL visible) { m_bIsVisible = visible; }
  // The element (or a sub-item) of the command; null when none.
  virtual CMFCRibbonBaseElement* FindByID(UINT id);
  CMFCRibbonPanel* GetParentPanel() const { return m_pParentPanel; }
  CMFCRibbonCategory* GetParentCategory() const;
  CMFCRibbonBar* GetTopLevelRibbonBar() const { return m_pRibbonBar; }
  // The element this one was copied from by the ribbon; null for an element of its own.
  CMFCRibbonBaseElement* GetOriginal() const { return m_pOriginal; }
  // The widget showing the element now; null while it is not shown.
  QWidget* GetWidget() const;
  // The element's place in the ribbon bar's client area; empty while it is not shown.
  CRect GetRect() const;

  // How the ribbon shows an element: a large image above the text, a small image beside it, or
  // the image alone (the quick access toolbar).
  enum class Look { Large, Small, ImageOnly };
  // Makes the element's widget (replacing one before); null for an element that shows none.
  virtual QWidget* CreateWidget(QWidget* parent, Look look);
  // Shows the element's state (enabled, checked, text) in its widget.
  virtual void UpdateWidget();
  // The element was clicked: its command goes to the ribbon's frame.
  virtual void OnClick();
  // The idle pass's state; the widget shows a change.
  void SetState(BOOL disabled, BOOL checked);
  // Sets where the element lives (and its sub-items): its ribbon, panel and the bar whose frame
  // gets its commands.
  virtual void SetParents(CMFCRibbonBar* bar, CMFCRibbonPanel* panel, CPane* notifyBar);

protected:
  friend class CMFCRibbonBar;
  friend class CMFCRibbonPanel;
  friend class CMFCRibbonStatusBar;
  friend class CMFCRibbonButton;
  void SetWidget(QWidget* widget);
  UINT m_nID = 0;
  CString m_strText;
  CString m_strDescription;
  CString m_strToolTip;
  CString m_strKeys;
  CString m_strMenuKeys;
  BOOL m_bIsDisabled = FALSE;
  BOOL m_bIsChecked = FALSE;
  BOOL m_bIsVisible = TRUE;
  CMFCRibbonPanel* m_pParentPanel = nullptr;
  CMFCRibbonBar* m_pRibbonBar = nullptr;
  CMFCRibbonBaseElement* m_pOriginal = nullptr;
  // The bar whose frame gets the element's command (the ribbon or the ribbon status bar).
  CPane* m_pNotifyBar = nullptr;
  struct WidgetRef;
  std::unique_ptr<WidgetRef> m_pWidgetRef;
  // The images the element's indexes refer to (a category's, a status bar's none).
  CMFCToolBarImages* m_pSmallImages = nullptr;
  CMFCToolBarImages* m_pLargeImages = nullptr;
};

class CMFCRibbonButton : public CMFCRibbonBaseElement {
  DECLARE_DYNCREATE(CMFCRibbonButton)
public:
  CMFCRibbonButton();
  CMFCRibbonButton(UINT id, LPCTSTR text, int smallImage = -1, int largeImage = -1,
                   BOOL alwaysShowDescription = FALSE);
  CMFCRibbonButton(UINT id, LPCTSTR text, HICON icon, BOOL alwaysShowDescription = FALSE);
  ~CMFCRibbonButton() override;
  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  void SetImageIndex(int index, BOOL large);
  int GetImageIndex(BOOL large) const { return large ? m_nLargeImageIndex : m_nSmallImageIndex; }
  // Sub-items show in the button's drop-down menu; the button owns them.
  void AddSubItem(CMFCRibbonBaseElement* item, int index = -1);
  int GetSubItemCount() const { return static_cast<int>(m_arSubItems.size()); }
  CMFCRibbonBaseElement* GetSubItem(int index) const;
  void RemoveAllSubItems();
  // A menu resource's menu drops down from the button; `defaultCommand`: the button itself is a
  // command too (the arrow beside it opens the menu); `rightAlign`: the menu's right edge at the
  // button's.
  void SetMenu(HMENU menu, BOOL defaultCommand = FALSE, BOOL rightAlign = FALSE);
  // The first popup of the menu resource (the button keeps the loaded menu).
  void SetMenu(UINT menuResourceId, BOOL defaultCommand = FALSE, BOOL rightAlign = FALSE);
  HMENU GetMenu() const { return m_hMenu; }
  void SetDefaultCommand(BOOL on = TRUE) { m_bIsDefaultCommand = on; }
  BOOL IsDefaultCommand() const { return m_bIsDefaultCommand; }
  BOOL IsRightAlignMenu() const { return m_bRightAlignMenu; }
  void SetAlwaysLargeImage(BOOL on = TRUE) { m_bAlwaysLarge = on; }
  BOOL IsAlwaysLargeImage() const { return m_bAlwaysLarge; }
  BOOL IsAlwaysShowDescription() const { return m_bAlwaysShowDescription; }
  BOOL HasMenu() const { return m_hMenu != nullptr || !m_arSubItems.empty(); }
  CMFCRibbonBaseElement* FindByID(UINT id) override;
  QWidget* CreateWidget(QWidget* parent, Look look) override;
  void UpdateWidget() override;
  void SetParents(CMFCRibbonBar* bar, CMFCRibbonPanel* panel, CPane* notifyBar) override;
  // Opens the drop-down menu below the button; the chosen command goes to the frame.
  virtual void OnShowPopupMenu();

protected:
  int m_nSmallImageIndex = -1;
  int m_nLargeImageIndex = -1;
  HICON m_hIcon = nullptr;
  HMENU m_hMenu = nullptr;
  HMENU m_hLoadedMenu = nullptr; // loaded from a resource, destroyed with the button
  BOOL m_bIsDefaultCommand = TRUE;
  BOOL m_bRightAlignMenu = FALSE;
  BOOL m_bAlwaysLarge = FALSE;
  BOOL m_bAlwaysShowDescription = FALSE;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_arSubItems;
};

class CMFCRibbonCheckBox : public CMFCRibbonBaseElement {
  DECLARE_DYNCREATE(CMFCRibbonCheckBox)
public:
  CMFCRibbonCheckBox() = default;
  CMFCRibbonCheckBox(UINT id, LPCTSTR text);
  QWidget* CreateWidget(QWidget* parent, Look look) override;
  void UpdateWidget() override;
};

class CMFCRibbonLabel : public CMFCRibbonBaseElement {
  DECLARE_DYNCREATE(CMFCRibbonLabel)
public:
  CMFCRibbonLabel() = default;
  explicit CMFCRibbonLabel(LPCTSTR text, BOOL multiLine = FALSE);
  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  QWidget* CreateWidget(QWidget* parent, Look look) override;

protected:
  BOOL m_bIsMultiLine = FALSE;
};

class CMFCRibbonSeparator : public CMFCRibbonBaseElement {
  DECLARE_DYNCREATE(CMFCRibbonSeparator)
public:
  explicit CMFCRibbonSeparator(BOOL horizontal = FALSE);
  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  BOOL IsHorizontal() const { return m_bIsHorizontal; }
  QWidget* CreateWidget(QWidget* parent, Look look) override;

protected:
  BOOL m_bIsHorizontal = FALSE;
};

// A combo box: a list of texts with item data, with an edit box or not. A derived box may draw
// the list's items (OnDrawDropListItem answering TRUE) and size them.
class CMFCRibbonComboBox : public CMFCRibbonButton {
  DECLARE_DYNCREATE(CMFCRibbonComboBox)
public:
  CMFCRibbonComboBox();
  CMFCRibbonComboBox(UINT id, BOOL hasEditBox = TRUE, int width = -1, LPCTSTR label = nullptr,
                     int image = -1);
  ~CMFCRibbonComboBox() override;
  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  virtual INT_PTR AddItem(LPCTSTR item, DWORD_PTR data = 0);
  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_items.size()); }
  LPCTSTR GetItem(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int FindItem(LPCTSTR item) const;
  BOOL DeleteItem(int index);
  // Removes every item (ClearData first).
  void RemoveAllItems();
  BOOL SelectItem(int index);
  BOOL SelectItem(DWORD_PTR data);
  BOOL SelectItem(LPCTSTR item);
  int GetCurSel() const { return m_iSelIndex; }
  CString GetEditText() const { return m_strEdit; }
  void SetEditText(LPCTSTR text);
  BOOL HasEditBox() const { return m_bHasEditBox; }
  int GetWidth() const { return m_nWidth; }
  // The box's width in pixels (taken when the element is next shown).
  void SetWidth(int width, BOOL floatyMode = FALSE) {
    (void)floatyMode;
    m_nWidth = width > 0 ? width : m_nWidth;
  }

  // Drops the list down (the ribbon calls it when the user opens the list).
  virtual void DropDownList();
  // The user chose item `index`: it becomes the selection and the command goes to the frame.
  virtual void OnSelectItem(int index);
  // Frees what the items' data holds (nothing here).
  virtual void ClearData() {}
  // Paints item `index` in `item->Rect()`; FALSE leaves it to the list's own painting.
  virtual BOOL OnDrawDropListItem(CDC* dc, int index, CMFCToolBarMenuButton* item, BOOL highlight);
  // The size of item `index` in the list.
  virtual CSize OnGetDropListItemSize(CDC* dc, int index, CMFCToolBarMenuButton* item,
                                      CSize defaultSize);

  QWidget* CreateWidget(QWidget* parent, Look look) override;
  void UpdateWidget() override;
  void OnClick() override {}

protected:
  std::vector<std::pair<CString, DWORD_PTR>> m_items;
  int m_iSelIndex = -1;
  BOOL m_bHasEditBox = TRUE;
  int m_nWidth = 108;
  CString m_strEdit;
};

class CMFCRibbonPanel : public CObject {
  DECLARE_DYNCREATE(CMFCRibbonPanel)
public:
  explicit CMFCRibbonPanel(LPCTSTR name = nullptr, HICON icon = nullptr);
  ~CMFCRibbonPanel() override;
  CMFCRibbonPanel(const CMFCRibbonPanel&) = delete;
  CMFCRibbonPanel& operator=(const CMFCRibbonPanel&) = delete;
  // The panel owns its elements.
  virtual void Add(CMFCRibbonBaseElement* element);
  void AddSeparator();
  void SetKeys(LPCTSTR keys) { m_strKeys = keys; }
  LPCTSTR GetName() const { return m_strName; }
  HICON GetIcon() const { return m_hIcon; }
  int GetCount() const { return static_cast<int>(m_arElements.size()); }
  CMFCRibbonBaseElement* GetElement(int index) const;
  CMFCRibbonBaseElement* FindByID(UINT id);
  CMFCRibbonCategory* GetParentCategory() const { return m_pParent; }
  // The panel shows as its icon (opening as a popup) because space ran short.
  BOOL IsCollapsed() const { return m_bIsCollapsed; }

protected:
  friend class CMFCRibbonCategory;
  friend class CMFCRibbonBar;
  CString m_strName;
  CString m_strKeys;
  HICON m_hIcon = nullptr;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_arElements;
  CMFCRibbonCategory* m_pParent = nullptr;
  BOOL m_bIsCollapsed = FALSE;
};

class CMFCRibbonMainPanelButton : public CMFCRibbonButton {
  DECLARE_DYNCREATE(CMFCRibbonMainPanelButton)
public:
  using CMFCRibbonButton::CMFCRibbonButton;
  CMFCRibbonMainPanelButton() = default;
};

// The application button's panel: its commands, the recent files and buttons at the bottom.
class CMFCRibbonMainPanel : public CMFCRibbonPanel {
  DECLARE_DYNCREATE(CMFCRibbonMainPanel)
public:
  CMFCRibbonMainPanel() = default;
  ~CMFCRibbonMainPanel() override;
  // A list of the application's recent files beside the commands.
  void AddRecentFilesList(LPCTSTR label, int width = 300);
  void AddToBottom(CMFCRibbonMainPanelButton* button);
  int GetBottomCount() const { return static_cast<int>(m_arBottom.size()); }
  CMFCRibbonBaseElement* GetBottomElement(int index) const;
  BOOL HasRecentFilesList() const { return m_bRecentFiles; }
  LPCTSTR GetRecentFilesLabel() const { return m_strRecentLabel; }
  int GetRecentFilesWidth() const { return m_nRecentWidth; }

protected:
  friend class CMFCRibbonBar;
  friend class CMFCRibbonCategory;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_arBottom;
  BOOL m_bRecentFiles = FALSE;
  CString m_strRecentLabel;
  int m_nRecentWidth = 300;
};

class CMFCRibbonCategory : public CObject {
  DECLARE_DYNAMIC(CMFCRibbonCategory)
public:
  CMFCRibbonCategory(CMFCRibbonBar* bar, LPCTSTR name, UINT smallImagesId, UINT largeImagesId,
                     CSize smallSize, CSize largeSize);
  ~CMFCRibbonCategory() override;
  CMFCRibbonCategory(const CMFCRibbonCategory&) = delete;
  CMFCRibbonCategory& operator=(const CMFCRibbonCategory&) = delete;
  // A new panel (of `panelClass`, a CMFCRibbonPanel by default) at the end; the category owns it.
  CMFCRibbonPanel* AddPanel(LPCTSTR name, HICON icon = nullptr,
                            CRuntimeClass* panelClass = nullptr);
  int GetPanelCount() const { return static_cast<int>(m_arPanels.size()); }
  CMFCRibbonPanel* GetPanel(int index) const;
  LPCTSTR GetName() const { return m_strName; }
  void SetKeys(LPCTSTR keys) { m_strKeys = keys; }
  BOOL IsVisible() const { return m_bIsVisible; }
  void SetVisible(BOOL visible) { m_bIsVisible = visible; }
  CMFCRibbonBar* GetParentRibbonBar() const { return m_pParentRibbonBar; }
  CMFCRibbonBaseElement* FindByID(UINT id, BOOL visibleOnly = TRUE) const;
  CMFCToolBarImages& GetSmallImages() { return m_SmallImages; }
  CMFCToolBarImages& GetLargeImages() { return m_LargeImages; }

protected:
  friend class CMFCRibbonBar;
  CMFCRibbonBar* m_pParentRibbonBar = nullptr;
  CString m_strName;
  CString m_strKeys;
  BOOL m_bIsVisible = TRUE;
  CMFCToolBarImages m_SmallImages;
  CMFCToolBarImages m_LargeImages;
  std::vector<std::unique_ptr<CMFCRibbonPanel>> m_arPanels;
};

// The round button at the ribbon's top left; it opens the main category's panel.
class CMFCRibbonApplicationButton : public CMFCRibbonButton {
  DECLARE_DYNCREATE(CMFCRibbonApplicationButton)
public:
  CMFCRibbonApplicationButton() = default;
  ~CMFCRibbonApplicationButton() override;
  void SetImage(UINT bitmapId);
  void SetImage(HBITMAP bitmap);
  HBITMAP GetImage() const { return m_hBitmap; }

protected:
  HBITMAP m_hBitmap = nullptr;
};

class CMFCRibbonBar : public CPane {
  DECLARE_DYNAMIC(CMFCRibbonBar)
public:
  explicit CMFCRibbonBar(BOOL replaceFrameCaption = TRUE);
  ~CMFCRibbonBar() override;
  // At the top of the frame in place of its menu bar.
  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                      UINT id = AFX_IDW_RIBBON_BAR);
  virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = 0,
                        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                        UINT id = AFX_IDW_RIBBON_BAR);
  void SetApplicationButton(CMFCRibbonApplicationButton* button, CSize size);
  CMFCRibbonApplicationButton* GetApplicationButton() const { return m_pMainButton; }
  // The main category (the application button's panel); images from bitmap resources.
  CMFCRibbonMainPanel* AddMainCategory(LPCTSTR name, UINT smallImagesId, UINT largeImagesId,
                                       CSize smallSize = CSize(16, 16),
                                       CSize largeSize = CSize(32, 32));
  CMFCRibbonCategory* AddCategory(LPCTSTR name, UINT smallImagesId, UINT largeImagesId,
                                  CSize smallSize = CSize(16, 16), CSize largeSize = CSize(32, 32),
                                  int insertAt = -1);
  // An element right of the category tabs; the ribbon owns it.
  void AddToTabs(CMFCRibbonBaseElement* element);
  void SetQuickAccessCommands(const CList<UINT, UINT>& commands, BOOL recalc = TRUE);
  void GetQuickAccessCommands(CList<UINT, UINT>& commands) const;
  int GetCategoryCount() const { return static_cast<int>(m_arCategories.size()); }
  CMFCRibbonCategory* GetCategory(int index) const;
  int GetCategoryIndex(CMFCRibbonCategory* category) const;
  CMFCRibbonCategory* GetMainCategory() const { return m_pMainCategory.get(); }
  CMFCRibbonCategory* GetActiveCategory() const { return m_pActiveCategory; }
  BOOL SetActiveCategory(CMFCRibbonCategory* category, BOOL forceRestore = FALSE);
  // Category `index` becomes the active one when it exists and is visible.
  BOOL ActivateCategory(int index);
  // Minimises the ribbon to its tabs (a click on a tab shows that page until a command is
  // chosen), or restores it.
  void ToggleMimimizeState();
  DWORD GetHideFlags() const { return m_dwHideFlags; }
  void SetWindows7Look(BOOL on, BOOL recalc = TRUE);
  BOOL IsWindows7Look() const { return m_bIsWindows7Look; }
  BOOL IsVisible() const override;
  CMFCRibbonBaseElement* FindByID(UINT id, BOOL visibleOnly = TRUE, BOOL excludeQAT = FALSE) const;
  // Every element of the command (originals and the copies shown).
  void GetElementsByID(UINT id, CArray<CMFCRibbonBaseElement*, CMFCRibbonBaseElement*>& elements);
  // The commands of the ribbon's elements; `hiddenOnly`: those not shown on any category.
  void GetItemIDsList(CList<UINT, UINT>& ids, BOOL hiddenOnly = FALSE) const;
  // Lays the tabs, the active category and its panels out again (panels collapse when space runs
  // short).
  void RecalcLayout();
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // The command of an element went to the frame (posted).
  void NotifyCommand(UINT id);
  // An element's command was posted: the page a minimised ribbon showed closes.
  void OnCommandPosted();

  afx_msg void OnDestroy();

protected:
  friend class CMFCRibbonBaseElement;
  friend class CMFCRibbonButton;
  struct Widgets;
  void BuildCategoryPage(CMFCRibbonCategory* category);
  void BuildQuickAccess();
  void BuildTabs();
  void ShowMainPanel();
  void ShowCollapsedPanel(CMFCRibbonPanel* panel, QWidget* button);
  void ApplyMinimized();
  // A copy of `element` shown a second time; the ribbon owns it until the copies are rebuilt.
  CMFCRibbonBaseElement* MakeCopy(const CMFCRibbonBaseElement& element,
                                  std::vector<std::unique_ptr<CMFCRibbonBaseElement>>& into);
  // Every element shown now, for the idle pass.
  void CollectShown(std::vector<CMFCRibbonBaseElement*>& elements) const;
  std::unique_ptr<Widgets> m_pWidgets;
  CMFCRibbonApplicationButton* m_pMainButton = nullptr;
  CSize m_sizeMainButton{45, 45};
  std::unique_ptr<CMFCRibbonCategory> m_pMainCategory;
  std::vector<std::unique_ptr<CMFCRibbonCategory>> m_arCategories;
  CMFCRibbonCategory* m_pActiveCategory = nullptr;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_arTabElements;
  std::vector<UINT> m_quickAccess;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_quickAccessCopies;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_popupCopies;
  DWORD m_dwHideFlags = 0;
  BOOL m_bIsWindows7Look = FALSE;
  DECLARE_MESSAGE_MAP()
};

// A pane of the ribbon status bar: a text (static or a command).
class CMFCRibbonStatusBarPane : public CMFCRibbonButton {
  DECLARE_DYNCREATE(CMFCRibbonStatusBarPane)
public:
  CMFCRibbonStatusBarPane() = default;
  CMFCRibbonStatusBarPane(UINT id, LPCTSTR text, BOOL isStatic = TRUE, HICON icon = nullptr,
                          LPCTSTR almostLargeText = nullptr);
  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  BOOL IsStatic() const { return m_bIsStatic; }
  void SetAlmostLargeText(LPCTSTR text) { m_strAlmostLargeText = text; }
  QWidget* CreateWidget(QWidget* parent, Look look) override;
  void UpdateWidget() override;

protected:
  BOOL m_bIsStatic = TRUE;
  CString m_strAlmostLargeText;
};

class CMFCRibbonProgressBar : public CMFCRibbonBaseElement {
  DECLARE_DYNCREATE(CMFCRibbonProgressBar)
public:
  CMFCRibbonProgressBar() = default;
  CMFCRibbonProgressBar(UINT id, int width = 90, int height = 22);
  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  void SetRange(int minimum, int maximum);
  int GetRangeMin() const { return m_nMin; }
  int GetRangeMax() const { return m_nMax; }
  void SetPos(int position, BOOL redraw = TRUE);
  int GetPos() const { return m_nPos; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  QWidget* CreateWidget(QWidget* parent, Look look) override;
  void UpdateWidget() override;
  void OnClick() override {}

protected:
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nPos = 0;
  int m_nWidth = 90;
  int m_nHeight = 22;
};

// The status bar of a ribbon frame: elements from the left and extended elements from the right.
class CMFCRibbonStatusBar : public CPane {
  DECLARE_DYNAMIC(CMFCRibbonStatusBar)
public:
  CMFCRibbonStatusBar();
  ~CMFCRibbonStatusBar() override;
  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT id = AFX_IDW_STATUS_BAR);
  // The bar owns the elements.
  void AddElement(CMFCRibbonBaseElement* element, LPCTSTR label, BOOL visible = TRUE);
  void AddExtendedElement(CMFCRibbonBaseElement* element, LPCTSTR label, BOOL visible = TRUE);
  void AddSeparator();
  // Removes (and deletes) the element of the command; FALSE when there is none.
  BOOL RemoveElement(UINT id);
  void RemoveAll();
  CMFCRibbonBaseElement* FindByID(UINT id);
  int GetCount() const { return static_cast<int>(m_arElements.size()); }
  int GetExCount() const { return static_cast<int>(m_arExElements.size()); }
  CMFCRibbonBaseElement* GetElement(int index) const;
  CMFCRibbonBaseElement* GetExElement(int index) const;
  // The bar's width not taken by its elements.
  int GetSpace() const;
  void RecalcLayout();
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  afx_msg void OnDestroy();

protected:
  void Add(std::vector<std::unique_ptr<CMFCRibbonBaseElement>>& into,
           CMFCRibbonBaseElement* element, LPCTSTR label, BOOL visible);
  void Rebuild();
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_arElements;
  std::vector<std::unique_ptr<CMFCRibbonBaseElement>> m_arExElements;
  QWidget* m_pBar = nullptr;
  DECLARE_MESSAGE_MAP()
};

// The options' page listing the commands of a chosen category beside the quick access toolbar's
// commands, with add and remove.
class CMFCRibbonCustomizePropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CMFCRibbonCustomizePropertyPage)
public:
  explicit CMFCRibbonCustomizePropertyPage(CMFCRibbonBar* ribbon = nullptr);
  ~CMFCRibbonCustomizePropertyPage() override;
  void AddCustomCategory(LPCTSTR name, const CList<UINT, UINT>& commands);
  BOOL OnInitDialog() override;
  // The quick access toolbar takes the page's list.
  void OnOK() override;
  // The page's controls (for the tests): the category list, the commands, the toolbar's.
  enum {
    IDC_CATEGORY = 1001,
    IDC_COMMANDS = 1002,
    IDC_QUICK_ACCESS = 1003,
    IDC_ADD = 1004,
    IDC_REMOVE = 1005
  };
  // The template the page is made from.
  static constexpr UINT kTemplateId = 0x7F50;

  afx_msg void OnCategoryChanged();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  // The commands the page lists now.
  const std::vector<UINT>& GetShownCommands() const { return m_shown; }
  const std::vector<UINT>& GetQuickAccessCommands() const { return m_quickAccess; }

protected:
  void FillCommands();
  void FillQuickAccess();
  CString LabelOf(UINT id) const;
  CMFCRibbonBar* m_pRibbonBar = nullptr;
  std::vector<std::pair<CString, std::vector<UINT>>> m_categories;
  std::vector<UINT> m_shown;
  std::vector<UINT> m_quickAccess;
  DECLARE_MESSAGE_MAP()
};
