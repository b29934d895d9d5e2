#pragma once
// The Feature Pack's controls: the tab control, the list with header sorting, the shell tree of
// folders, the property grid, the link and colour buttons, the colour dialog and the property
// sheet in list look.

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/win32/com/WinAutomation.h"

#include <memory>
#include <vector>

class QWidget;

// Tabs with a page window each; the parent is asked before the active tab changes
// ("AFX_WM_ON_CHANGING_ACTIVE_TAB", a non-zero answer refuses) and told after it
// ("AFX_WM_ONCHANGE_ACTIVE_TAB"), wParam the index, lParam the control. The tab strips of the MDI
// frame's groups are controls of this class too.
class CMFCTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CMFCTabCtrl)
public:
  enum Style {
    STYLE_3D = 0,
    STYLE_FLAT = 1,
    STYLE_FLAT_SHARED_HORZ_SCROLL = 2,
    STYLE_3D_SCROLLED = 3,
    STYLE_3D_ONENOTE = 4,
    STYLE_3D_VS2005 = 5,
    STYLE_3D_ROUNDED = 6,
    STYLE_3D_ROUNDED_SCROLL = 7
  };
  enum Location { LOCATION_BOTTOM = 0, LOCATION_TOP = 1 };
  CMFCTabCtrl();
  ~CMFCTabCtrl() override;
  virtual BOOL Create(Style style, const RECT& rect, CWnd* parent, UINT id,
                      Location location = LOCATION_BOTTOM, BOOL closeButton = FALSE);
  // The page window shows while its tab is active.
  void AddTab(CWnd* page, LPCTSTR label, UINT image = static_cast<UINT>(-1),
              BOOL detachable = TRUE);
  void InsertTab(CWnd* page, LPCTSTR label, int index, UINT image = static_cast<UINT>(-1),
                 BOOL detachable = TRUE);
  BOOL RemoveTab(int index, BOOL recalcLayout = TRUE);
  void RemoveAllTabs();
  int GetTabsNum() const;
  int GetVisibleTabsNum() const { return GetTabsNum(); }
  int GetActiveTab() const;
  // FALSE when the index is out of range or the parent refused.
  virtual BOOL SetActiveTab(int index);
  CWnd* GetActiveWnd() const;
  CWnd* GetTabWnd(int index) const;
  BOOL GetTabLabel(int index, CString& label) const;
  // The tab's rectangle in the control's client coordinates; FALSE for an index out of range.
  BOOL GetTabRect(int index, CRect& rect) const;
  BOOL SetTabLabel(int index, const CString& label);
  void EnableTabSwap(BOOL enable);
  BOOL SetImageList(UINT bitmapId, int width = 15, COLORREF transparent = RGB(255, 0, 255));
  Location GetLocation() const { return m_location; }
  // The height of the tab strip.
  int GetTabsHeight() const;
  // A tab strip of an MDI frame's group.
  BOOL IsMDITabGroup() const { return m_bMdiGroup; }
  void AttachToMdiGroup(HWND tabs);

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();

protected:
  struct Tab;
  // A group's tab strip object goes with its window.
  void PostNcDestroy() override;
  void LayoutPages();
  void ShowActive();
  std::vector<Tab> m_tabs;
  int m_iActive = -1;
  Location m_location = LOCATION_BOTTOM;
  Style m_style = STYLE_3D;
  BOOL m_bTabSwap = FALSE;
  BOOL m_bMdiGroup = FALSE;
  CImageList m_images;
  QWidget* m_pBar = nullptr;
  DECLARE_MESSAGE_MAP()
};

// The header of CMFCListCtrl's report view.
class CMFCHeaderCtrl : public CObject {
public:
  void SetSortColumn(int column, BOOL ascending = TRUE, BOOL add = FALSE);
  int GetSortColumn() const { return m_iSortColumn; }
  BOOL IsAscending() const { return m_bAscending; }
  void RemoveSortColumn(int column);

private:
  friend class CMFCListCtrl;
  HWND m_hList = nullptr;
  int m_iSortColumn = -1;
  BOOL m_bAscending = TRUE;
};

// A list whose header click sorts by the column: ascending first, then descending, through
// OnCompareItems (asked with the items the other way round for a descending sort).
class CMFCListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CMFCListCtrl)
public:
  virtual void Sort(int column, BOOL ascending = TRUE, BOOL add = FALSE);
  // Negative, zero or positive as the first item's data comes before, with or after the second.
  virtual int OnCompareItems(LPARAM first, LPARAM second, int column);
  CMFCHeaderCtrl& GetHeaderCtrl();
  void EnableMultipleSort(BOOL enable = TRUE) { (void)enable; }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  CMFCHeaderCtrl m_wndHeader;
  int m_iSortedColumn = -1;
  BOOL m_bAscending = TRUE;
  DECLARE_MESSAGE_MAP()
};

// A tree of the file system's folders: "/" and the home folder at the top, filled on demand when
// an item first opens (through the reflected expanding notification). Its context menu refreshes:
// "AFX_WM_ON_AFTER_SHELL_COMMAND" goes to the owner with 18 (the parent folder) or 27 (the
// folder).
class CMFCShellTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CMFCShellTreeCtrl)
public:
  CMFCShellTreeCtrl();
  ~CMFCShellTreeCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL GetItemPath(CString& path, HTREEITEM item) const;
  // Opens the folders down to the path and selects it; FALSE for a path that is no folder.
  BOOL SelectPath(LPCTSTR path);
  void Refresh();
  void EnableShellContextMenu(BOOL enable = TRUE) { m_bContextMenu = enable; }
  static constexpr UINT kRefreshParentCommand = 18;
  static constexpr UINT kRefreshCommand = 27;

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnItemExpanding(NMHDR* header, LRESULT* result);
  afx_msg void OnDeleteItem(NMHDR* header, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);

protected:
  void FillRoots();
  // Adds the subfolders of the item's folder.
  void FillItem(HTREEITEM item);
  BOOL m_bContextMenu = TRUE;
  std::vector<std::unique_ptr<CString>> m_paths; // owned, the items' data
  DECLARE_MESSAGE_MAP()
};

// The values of property grid rows (of the automation's VT_* kinds).
class COleVariant {
public:
  COleVariant() = default;
  COleVariant(LPCTSTR text) : vt(VT_BSTR), m_text(text ? text : u"") {}
  COleVariant(const CString& text) : vt(VT_BSTR), m_text(text) {}
  COleVariant(long value) : vt(VT_I4), m_long(value) {}
  COleVariant(int value) : vt(VT_I4), m_long(value) {}
  COleVariant(short value) : vt(VT_I2), m_long(value) {}
  COleVariant(double value) : vt(VT_R8), m_double(value) {}
  COleVariant(float value) : vt(VT_R4), m_double(value) {}
  COleVariant(bool value) : vt(VT_BOOL), m_long(value ? -1 : 0) {}
  // The value as text (numbers in the C format, booleans "True"/"False").
  CString ToString() const;
  bool operator==(const COleVariant& other) const;
  bool operator!=(const COleVariant& other) const { return !(*this == other); }
  VARTYPE vt = VT_EMPTY;
  long lVal() const { return m_long; }
  double dblVal() const { return m_double; }
  const CString& bstrVal() const { return m_text; }

private:
  CString m_text;
  long m_long = 0;
  double m_double = 0;
};

class CMFCPropertyGridCtrl;

// A row of a property grid, or a group of rows.
class CMFCPropertyGridProperty : public CObject {
  DECLARE_DYNAMIC(CMFCPropertyGridProperty)
public:
  // A group.
  explicit CMFCPropertyGridProperty(const CString& groupName, DWORD_PTR data = 0,
                                    BOOL valueList = FALSE);
  // A row with a value.
  CMFCPropertyGridProperty(const CString& name, const COleVariant& value,
                           LPCTSTR description = nullptr, DWORD_PTR data = 0,
                           LPCTSTR editMask = nullptr, LPCTSTR editTemplate = nullptr,
                           LPCTSTR validChars = nullptr);
  ~CMFCPropertyGridProperty() override;
  BOOL AddSubItem(CMFCPropertyGridProperty* item);
  int GetSubItemsCount() const { return static_cast<int>(m_items.size()); }
  CMFCPropertyGridProperty* GetSubItem(int index) const;
  CMFCPropertyGridProperty* GetParent() const { return m_pParent; }
  BOOL IsGroup() const { return m_bGroup; }
  const COleVariant& GetValue() const { return m_value; }
  virtual void SetValue(const COleVariant& value);
  const COleVariant& GetOriginalValue() const { return m_original; }
  void ResetOriginalValue();
  BOOL IsModified() const { return m_value != m_original; }
  LPCTSTR GetName() const { return m_strName; }
  void SetName(LPCTSTR name, BOOL redraw = TRUE);
  LPCTSTR GetDescription() const { return m_strDescription; }
  void SetDescription(const CString& description);
  DWORD_PTR GetData() const { return m_dwData; }
  void SetData(DWORD_PTR data) { m_dwData = data; }
  void AllowEdit(BOOL allow = TRUE) { m_bAllowEdit = allow; }
  BOOL IsAllowEdit() const { return m_bAllowEdit; }
  void Enable(BOOL enable = TRUE);
  BOOL IsEnabled() const { return m_bEnabled; }
  void Show(BOOL show = TRUE, BOOL adjustLayout = TRUE);
  BOOL IsVisible() const { return m_bVisible; }
  void Expand(BOOL expand = TRUE);
  BOOL IsExpanded() const { return m_bExpanded; }
  CMFCPropertyGridCtrl* GetGrid() const { return m_pWndList; }

protected:
  friend class CMFCPropertyGridCtrl;
  void Changed();
  CString m_strName;
  CString m_strDescription;
  COleVariant m_value;
  COleVariant m_original;
  DWORD_PTR m_dwData = 0;
  BOOL m_bGroup = FALSE;
  BOOL m_bAllowEdit = TRUE;
  BOOL m_bEnabled = TRUE;
  BOOL m_bVisible = TRUE;
  BOOL m_bExpanded = TRUE;
  CMFCPropertyGridProperty* m_pParent = nullptr;
  CMFCPropertyGridCtrl* m_pWndList = nullptr;
  std::vector<CMFCPropertyGridProperty*> m_items; // owned
};

// A grid of named values in groups (or alphabetically) with a description area.
class CMFCPropertyGridCtrl : public CWnd {
  DECLARE_DYNAMIC(CMFCPropertyGridCtrl)
public:
  CMFCPropertyGridCtrl();
  ~CMFCPropertyGridCtrl() override;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The grid owns the property from now on; its index, -1 on failure.
  int AddProperty(CMFCPropertyGridProperty* property, BOOL redraw = TRUE, BOOL adjustLayout = TRUE);
  BOOL DeleteProperty(CMFCPropertyGridProperty*& property, BOOL redraw = TRUE,
                      BOOL adjustLayout = TRUE);
  void RemoveAll();
  int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }
  CMFCPropertyGridProperty* GetProperty(int index) const;
  CMFCPropertyGridProperty* FindItemByData(DWORD_PTR data, BOOL searchSubItems = TRUE) const;
  CMFCPropertyGridProperty* GetCurSel() const;
  void SetCurSel(CMFCPropertyGridProperty* property, BOOL redraw = TRUE);
  void ExpandAll(BOOL expand = TRUE);
  void EnableHeaderCtrl(BOOL enable = TRUE, LPCTSTR left = u"Property", LPCTSTR right = u"Value");
  BOOL IsHeaderCtrl() const { return m_bHeaderCtrl; }
  void EnableDescriptionArea(BOOL enable = TRUE);
  BOOL IsDescriptionArea() const { return m_bDescriptionArea; }
  void SetVSDotNetLook(BOOL set = TRUE);
  BOOL IsVSDotNetLook() const { return m_bVSDotNetLook; }
  void MarkModifiedProperties(BOOL mark = TRUE, BOOL redraw = TRUE);
  BOOL IsMarkModifiedProperties() const { return m_bMarkModified; }
  void SetAlphabeticMode(BOOL alphabetic = TRUE);
  BOOL IsAlphabeticMode() const { return m_bAlphabetic; }
  void AdjustLayout();
  void RedrawGrid();
  // The text the row shows for its value.
  static CString FormatValue(const CMFCPropertyGridProperty& property);

  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg LRESULT OnSetFontMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();

protected:
  friend class CMFCPropertyGridProperty;
  void Rebuild();
  std::vector<CMFCPropertyGridProperty*> m_properties; // owned
  CString m_strHeaderLeft = u"Property";
  CString m_strHeaderRight = u"Value";
  BOOL m_bHeaderCtrl = TRUE;
  BOOL m_bDescriptionArea = FALSE;
  BOOL m_bVSDotNetLook = FALSE;
  BOOL m_bMarkModified = FALSE;
  BOOL m_bAlphabetic = FALSE;
  CMFCPropertyGridProperty* m_pSel = nullptr;
  QWidget* m_pPanel = nullptr;
  DECLARE_MESSAGE_MAP()
};

// A push button of the Feature Pack.
class CMFCButton : public CButton {
  DECLARE_DYNAMIC(CMFCButton)
public:
  void SetTooltip(LPCTSTR tip);
  void SetFaceColor(COLORREF color, BOOL redraw = TRUE);
  void SetTextColor(COLORREF color);
  BOOL m_bTransparent = FALSE;
  int m_nFlatStyle = 0;
};

// A button drawn as a link: blue underlined text and a hand cursor; a click is the button's.
class CMFCLinkCtrl : public CMFCButton {
  DECLARE_DYNAMIC(CMFCLinkCtrl)
public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetURL(LPCTSTR url) { m_strURL = url; }
  void SetURLPrefix(LPCTSTR prefix) { m_strPrefix = prefix; }
  // Draws the button as a link (after it was made or subclassed).
  void ApplyLinkLook();
  void PreSubclassWindow() override { ApplyLinkLook(); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
  CString m_strURL;
  CString m_strPrefix;
  BOOL m_bLook = FALSE;
};

// The colour dialog of the Feature Pack (the platform's colour dialog).
class CMFCColorDialog : public CColorDialog {
  DECLARE_DYNAMIC(CMFCColorDialog)
public:
  explicit CMFCColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr,
                           HPALETTE palette = nullptr);
  void SetCurrentColor(COLORREF color) { CColorDialog::SetCurrentColor(color); }
  void SetNewColor(COLORREF color) { CColorDialog::SetCurrentColor(color); }
};

// A button showing a colour; a click opens a palette of colours in columns with the automatic
// colour and "Other", which opens the colour dialog. The parent gets BN_CLICKED after a choice.
class CMFCColorButton : public CMFCButton {
  DECLARE_DYNAMIC(CMFCColorButton)
public:
  CMFCColorButton();
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color);
  COLORREF GetAutomaticColor() const { return m_colorAutomatic; }
  void EnableAutomaticButton(LPCTSTR label, COLORREF automatic, BOOL enable = TRUE);
  void EnableOtherButton(LPCTSTR label, BOOL altColorDialog = TRUE, BOOL enable = TRUE);
  void SetColumnsNumber(int columns) { m_nColumns = std::max(1, columns); }
  int GetColumnsNumber() const { return m_nColumns; }
  // The palette's colours.
  const std::vector<COLORREF>& GetPalette() const { return m_colors; }
  // Opens the palette (answered by the answer script as "Automatic", "Other" or a colour).
  void OpenPalette();
  void PreSubclassWindow() override { ShowColor(); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
  void ShowColor();
  void Choose(COLORREF color);
  COLORREF m_color = static_cast<COLORREF>(-1);
  COLORREF m_colorAutomatic = 0;
  CString m_strAutomatic;
  CString m_strOther;
  BOOL m_bAutomatic = FALSE;
  BOOL m_bOther = FALSE;
  int m_nColumns = 8;
  std::vector<COLORREF> m_colors;
  BOOL m_bNotifying = FALSE;
};

// A property sheet whose pages are named in a list (with icons) beside them, with a header
// above the page that the sheet paints.
class CMFCPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CMFCPropertySheet)
public:
  enum PropSheetLook {
    PropSheetLook_Tabs,
    PropSheetLook_OutlookBar,
    PropSheetLook_Tree,
    PropSheetLook_OneNoteTabs,
    PropSheetLook_List
  };
  CMFCPropertySheet();
  explicit CMFCPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
  explicit CMFCPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT startPage = 0);
  ~CMFCPropertySheet() override;
  void SetLook(PropSheetLook look, int navigationWidth = 100);
  PropSheetLook GetLook() const { return m_look; }
  BOOL SetIconsList(UINT bitmapId, int width, COLORREF transparent = RGB(255, 0, 255));
  void SetIconsList(HIMAGELIST list);
  void EnablePageHeader(int height);
  int GetHeaderHeight() const { return m_nHeaderHeight; }
  // Paints the active page's header (the default fills it with the bar colour).
  virtual void OnDrawPageHeader(CDC* dc, int page, CRect rect);
  // The header's rectangle in client coordinates.
  CRect GetHeaderRect() const;
  // The list's window (list look).
  HWND GetNavigationWindow() const { return m_hList; }

  afx_msg void OnPaint();

protected:
  void CreateNavigation() override;
  void LayoutSheet() override;
  void OnActivePageChanged() override;
  PropSheetLook m_look = PropSheetLook_Tabs;
  int m_nNavigationWidth = 100;
  int m_nHeaderHeight = 0;
  CImageList m_icons;
  HIMAGELIST m_hIcons = nullptr;
  HWND m_hList = nullptr;
  DECLARE_MESSAGE_MAP()
};
