// The ribbon bar: the application button with the main panel, the quick access toolbar, the
// category tabs with their panels (collapsing to their icons when space runs short) and the
// elements beside the tabs.

#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/ribbon/internal/RibbonInternal.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

using namespace lumdex::featurepack;

// Panels.
IMPLEMENT_DYNCREATE(CMFCRibbonPanel, CObject)

CMFCRibbonPanel::CMFCRibbonPanel(LPCTSTR name, HICON icon) : m_strName(name), m_hIcon(icon) {}

CMFCRibbonPanel::~CMFCRibbonPanel() = default;

// Takes ownership of the element, so the same pointer must not be added twice or deleted by the
// caller. The ribbon bar is looked up through the parent category at the time of the call, which
// is why a panel should have its category before elements go in; without one the element gets a
// null bar. A null element is ignored.
void CMFCRibbonPanel::Add(CMFCRibbonBaseElement* element) {
  if (!element)
    return;
  CMFCRibbonBar* bar = m_pParent ? m_pParent->GetParentRibbonBar() : nullptr;
  m_arElements.emplace_back(element);
  element->SetParents(bar, this, bar);
}

void CMFCRibbonPanel::AddSeparator() {
  Add(new CMFCRibbonSeparator(FALSE));
}

// Gives null for an index outside 0 to GetCount() - 1, so callers that probe past the end must
// check the result. The panel keeps ownership of what it returns.
CMFCRibbonBaseElement* CMFCRibbonPanel::GetElement(int index) const {
  return index >= 0 && index < GetCount() ? m_arElements[static_cast<std::size_t>(index)].get()
                                          : nullptr;
}

// The ids are not compared here: each element is asked in the order of adding, and the first one
// that reports a match wins. With duplicate ids the earlier element hides the later one.
CMFCRibbonBaseElement* CMFCRibbonPanel::FindByID(UINT id) {
  for (const auto& element : m_arElements) {
    if (CMFCRibbonBaseElement* found = element->FindByID(id))
      return found;
  }
  return nullptr;
}

IMPLEMENT_DYNCREATE(CMFCRibbonMainPanelButton, CMFCRibbonButton)

IMPLEMENT_DYNCREATE(CMFCRibbonMainPanel, CMFCRibbonPanel)

CMFCRibbonMainPanel::~CMFCRibbonMainPanel() = default;

// Only records the request. The list itself is filled from the application's recent files each
// time ShowMainPanel opens the popup, so it needs no refresh in between.
void CMFCRibbonMainPanel::AddRecentFilesList(LPCTSTR label, int width) {
  m_bRecentFiles = TRUE;
  m_strRecentLabel = label;
  m_nRecentWidth = width;
}

// Same ownership and parent rules as Add, but the button goes into a separate list. GetCount and
// GetElement do not see it, so code that walks the whole main panel has to visit the bottom
// buttons as well, as FindByID of the category and CollectShown do.
void CMFCRibbonMainPanel::AddToBottom(CMFCRibbonMainPanelButton* button) {
  if (!button)
    return;
  CMFCRibbonBar* bar = m_pParent ? m_pParent->GetParentRibbonBar() : nullptr;
  m_arBottom.emplace_back(button);
  button->SetParents(bar, this, bar);
}

CMFCRibbonBaseElement* CMFCRibbonMainPanel::GetBottomElement(int index) const {
  return index >= 0 && index < GetBottomCount() ? m_arBottom[static_cast<std::size_t>(index)].get()
                                                : nullptr;
}

// Categories.
IMPLEMENT_DYNAMIC(CMFCRibbonCategory, CObject)

CMFCRibbonCategory::CMFCRibbonCategory(CMFCRibbonBar* bar, LPCTSTR name, UINT smallImagesId,
                                       UINT largeImagesId, CSize smallSize, CSize largeSize)
    : m_pParentRibbonBar(bar), m_strName(name) {
  m_SmallImages.SetImageSize(smallSize);
  m_LargeImages.SetImageSize(largeSize);
  if (smallImagesId)
    m_SmallImages.Load(smallImagesId);
  if (largeImagesId)
    m_LargeImages.Load(largeImagesId);
  // A name may carry its keys after a line feed. For "Home\nH" the feed is at index 4, so Mid(5)
  // gives the keys "H" and Left(4) leaves the name "Home". The keys must be cut out first, because
  // the next assignment shortens the string they come from.
  if (const int end = m_strName.Find(u'\n'); end >= 0) {
    m_strKeys = m_strName.Mid(end + 1);
    m_strName = m_strName.Left(end);
  }
}

CMFCRibbonCategory::~CMFCRibbonCategory() = default;

// Creates the panel through its runtime class when one is given that derives from CMFCRibbonPanel.
// An unrelated class, or one whose CreateObject yields null, falls back to a plain panel, so the
// result is not null. The category owns the panel; the caller may only borrow the pointer.
CMFCRibbonPanel* CMFCRibbonCategory::AddPanel(LPCTSTR name, HICON icon, CRuntimeClass* panelClass) {
  CMFCRibbonPanel* panel = nullptr;
  if (panelClass && panelClass->IsDerivedFrom(RUNTIME_CLASS(CMFCRibbonPanel)))
    panel = static_cast<CMFCRibbonPanel*>(panelClass->CreateObject());
  if (!panel)
    panel = new CMFCRibbonPanel;
  panel->m_strName = name;
  panel->m_hIcon = icon;
  // Elements added later find the ribbon bar through this link, so it is set before the panel is
  // handed out.
  panel->m_pParent = this;
  m_arPanels.emplace_back(panel);
  return panel;
}

CMFCRibbonPanel* CMFCRibbonCategory::GetPanel(int index) const {
  return index >= 0 && index < GetPanelCount() ? m_arPanels[static_cast<std::size_t>(index)].get()
                                               : nullptr;
}

// With visibleOnly a hidden category answers null without looking at its panels. Otherwise the
// first match in panel order is returned.
CMFCRibbonBaseElement* CMFCRibbonCategory::FindByID(UINT id, BOOL visibleOnly) const {
  if (visibleOnly && !m_bIsVisible)
    return nullptr;
  for (const auto& panel : m_arPanels) {
    if (CMFCRibbonBaseElement* found = panel->FindByID(id))
      return found;
    // The bottom buttons of a main panel are kept outside its element list, so the panel's own
    // FindByID above does not reach them.
    if (auto* main = dynamic_cast<CMFCRibbonMainPanel*>(panel.get())) {
      for (const auto& element : main->m_arBottom) {
        if (CMFCRibbonBaseElement* found = element->FindByID(id))
          return found;
      }
    }
  }
  return nullptr;
}

// The application button.
IMPLEMENT_DYNCREATE(CMFCRibbonApplicationButton, CMFCRibbonButton)

CMFCRibbonApplicationButton::~CMFCRibbonApplicationButton() {
  if (m_hBitmap)
    ::DeleteObject(m_hBitmap);
}

// A bitmap that fails to load arrives as null and still replaces the previous one, which leaves
// the button without a picture.
void CMFCRibbonApplicationButton::SetImage(UINT bitmapId) {
  SetImage(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId)));
}

// The button owns the bitmap from here on and deletes it on replacement or destruction, so the
// caller must not delete it.
void CMFCRibbonApplicationButton::SetImage(HBITMAP bitmap) {
  // Setting the handle already held must not delete it, or the button would be left with a dead
  // handle.
  if (m_hBitmap && m_hBitmap != bitmap)
    ::DeleteObject(m_hBitmap);
  m_hBitmap = bitmap;
}

// The bar.
struct CMFCRibbonBar::Widgets {
  // A guarded pointer, because the main window that hosts the ribbon may delete this widget before
  // the bar goes away. The raw pointers below belong to the tree under it and live no longer than
  // it does.
  QPointer<QWidget> root;
  QToolButton* appButton = nullptr;
  QWidget* quickAccess = nullptr;
  QTabBar* tabs = nullptr;
  QWidget* tabElements = nullptr;
  QStackedWidget* pages = nullptr;
  // Each category's page; each panel's frame and its collapsed button.
  std::map<CMFCRibbonCategory*, QWidget*> pageOf;
  // What each page was built from: its panels' and elements' count.
  std::map<CMFCRibbonCategory*, int> builtFrom;
  // Both widgets exist for a panel from the moment its page is built: first the full frame, second
  // the collapsed button. RecalcLayout shows one and hides the other.
  std::map<CMFCRibbonPanel*, std::pair<QWidget*, QToolButton*>> panelWidgets;
  // The popup deletes itself on closing, which turns this pointer null. Deleting it before opening
  // another popup is therefore harmless when none is open.
  QPointer<QWidget> popup;
  // A minimised ribbon shows the clicked category's page until a command is chosen.
  bool pagePopped = false;
};

namespace {

// Lays the ribbon out again when its width changes.
class ResizeWatch : public QObject {
public:
  explicit ResizeWatch(CMFCRibbonBar* bar, QObject* parent) : QObject(parent), m_bar(bar) {}
  // Only reacts and never swallows the event: the base filter's result lets the watched widget
  // handle it as usual. Show is watched besides Resize so that the panels are fitted again when
  // the pages become visible.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
      m_bar->RecalcLayout();
    return QObject::eventFilter(watched, event);
  }

private:
  CMFCRibbonBar* m_bar;
};

// A popup frame at a screen point that deletes itself when it closes.
QFrame* makePopup(QWidget* parent) {
  auto* popup = new QFrame(parent, Qt::Popup);
  // Closing destroys the popup together with its child widgets, so nobody should keep a raw
  // pointer to it past the close.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::StyledPanel);
  return popup;
}

// The elements of a panel laid out: a large element takes a column, small ones stack in threes.
void layOutElements(QHBoxLayout* row, const std::vector<CMFCRibbonBaseElement*>& elements,
                    QWidget* parent) {
  // The column being filled, or null when the next small element has to start a new one. For small
  // a, b, c, d, then large E, then small f, the row becomes: a column of a, b, c; a column of d;
  // E; a column of f.
  QVBoxLayout* column = nullptr;
  int stacked = 0;
  for (CMFCRibbonBaseElement* element : elements) {
    if (!element->IsVisible())
      continue;
    const auto* button = dynamic_cast<CMFCRibbonButton*>(element);
    // A combo box stays small even with a large image, since it is a button by class but must
    // stack like the other small elements.
    const bool large = button && !dynamic_cast<const CMFCRibbonComboBox*>(button) &&
                       (button->GetImageIndex(TRUE) >= 0 || button->IsAlwaysLargeImage());
    const bool separator = dynamic_cast<CMFCRibbonSeparator*>(element) != nullptr;
    QWidget* widget = element->CreateWidget(parent, large ? CMFCRibbonBaseElement::Look::Large
                                                          : CMFCRibbonBaseElement::Look::Small);
    // An element without a widget takes no place in the stack, so the count of three covers real
    // widgets only.
    if (!widget)
      continue;
    if (large || separator) {
      row->addWidget(widget);
      // Ends the current column, so small elements after a large one or a separator appear to its
      // right and not back in the column before it.
      column = nullptr;
      continue;
    }
    if (!column || stacked == 3) {
      column = new QVBoxLayout;
      column->setSpacing(1);
      row->addLayout(column);
      stacked = 0;
    }
    column->addWidget(widget, 0, Qt::AlignLeft);
    ++stacked;
  }
  if (column)
    column->addStretch();
}

std::vector<CMFCRibbonBaseElement*> elementsOf(const CMFCRibbonPanel& panel) {
  std::vector<CMFCRibbonBaseElement*> elements;
  for (int i = 0; i < panel.GetCount(); ++i)
    elements.push_back(panel.GetElement(i));
  return elements;
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCRibbonBar, CPane)

BEGIN_MESSAGE_MAP(CMFCRibbonBar, CPane)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFCRibbonBar::CMFCRibbonBar(BOOL) : m_pWidgets(std::make_unique<Widgets>()) {}

CMFCRibbonBar::~CMFCRibbonBar() {
  // The elements' widgets go with the bar's before the elements do.
  m_popupCopies.clear();
  m_quickAccessCopies.clear();
  // The widget tree is deleted here, in the destructor body, while m_pWidgets is still alive,
  // because the tree's callbacks reach into it through the bar. If the main window has already
  // deleted the tree, the guarded pointer is null and nothing happens.
  delete m_pWidgets->root.data();
}

BOOL CMFCRibbonBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, id);
}

BOOL CMFCRibbonBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
  // The checks run left to right: a bar that already has a window, or a missing parent, returns
  // before any window is created.
  if (m_hWnd || !parent || !CreateBarWindow(parent, u"功能区", style, CRect(0, 0, 400, 120), id))
    return FALSE;
  SetOwner(parent);
  // Without the widget binding only the bar's own window is made and the pointers in Widgets stay
  // null. That is why the methods below test them before use and still keep their data up to date.
  if (lumdex::widgets::bindingInstalled()) {
    Widgets& w = *m_pWidgets;
    auto* root = new QFrame;
    root->setObjectName(QStringLiteral("ribbon"));
    root->setFrameShape(QFrame::NoFrame);
    root->setAutoFillBackground(true);
    w.root = root;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    column->addLayout(top);
    w.appButton = new QToolButton(root);
    w.appButton->setObjectName(QStringLiteral("ribbon-application"));
    w.appButton->setAutoRaise(true);
    w.appButton->hide();
    QObject::connect(w.appButton, &QToolButton::clicked, root, [this] { ShowMainPanel(); });
    top->addWidget(w.appButton);
    // Beside the application button: the quick access toolbar above the category tabs.
    auto* beside = new QVBoxLayout;
    beside->setSpacing(1);
    top->addLayout(beside, 1);
    w.quickAccess = new QWidget(root);
    w.quickAccess->setObjectName(QStringLiteral("ribbon-quick-access"));
    auto* quickRow = new QHBoxLayout(w.quickAccess);
    quickRow->setContentsMargins(0, 0, 0, 0);
    quickRow->setSpacing(1);
    beside->addWidget(w.quickAccess, 0, Qt::AlignLeft);
    auto* tabRow = new QHBoxLayout;
    beside->addLayout(tabRow);
    w.tabs = new QTabBar(root);
    w.tabs->setObjectName(QStringLiteral("ribbon-tabs"));
    w.tabs->setDrawBase(false);
    w.tabs->setExpanding(false);
    // Reacts to tab changes made by the user. SetActiveCategory and BuildTabs block the tab bar's
    // signals when they move the current tab themselves, so this does not call back into them.
    QObject::connect(w.tabs, &QTabBar::currentChanged, root, [this](int index) {
      if (CMFCRibbonCategory* category = GetCategory(index);
          category && category != m_pActiveCategory)
        SetActiveCategory(category);
    });
    QObject::connect(w.tabs, &QTabBar::tabBarDoubleClicked, root,
                     [this] { ToggleMimimizeState(); });
    // Matters only while the ribbon is minimised; an index below 0 means the click missed the
    // tabs.
    QObject::connect(w.tabs, &QTabBar::tabBarClicked, root, [this](int index) {
      if (!(m_dwHideFlags & AFX_RIBBONBAR_HIDE_ELEMENTS) || index < 0)
        return;
      Widgets& widgets = *m_pWidgets;
      // Clicking the active category's tab while its page is popped up folds the page away. In the
      // other cases the page is shown: popped or not, a click on another tab opens it, and so does
      // a click on the active tab when nothing is popped.
      widgets.pagePopped = !(widgets.pagePopped && GetCategory(index) == m_pActiveCategory);
      ApplyMinimized();
    });
    tabRow->addWidget(w.tabs);
    tabRow->addStretch(1);
    w.tabElements = new QWidget(root);
    auto* elementRow = new QHBoxLayout(w.tabElements);
    elementRow->setContentsMargins(0, 0, 0, 0);
    elementRow->setSpacing(1);
    tabRow->addWidget(w.tabElements);
    w.pages = new QStackedWidget(root);
    w.pages->setObjectName(QStringLiteral("ribbon-pages"));
    w.pages->setMinimumHeight(92);
    // The filter is a child of the pages widget and goes with it, so it needs no removal.
    w.pages->installEventFilter(new ResizeWatch(this, w.pages));
    column->addWidget(w.pages);
    // setMenuWidget makes the main window the owner of the ribbon's widget tree, which is the
    // reason root is held by a guarded pointer.
    if (PresentBar(parent, root,
                   [](QMainWindow* main, QWidget* widget) { main->setMenuWidget(widget); })) {
      // The ribbon stands in place of the menu bar.
      lumdex::widgets::setMenuBarVisible(dockSiteFrameOf(parent)->m_hWnd, false);
    }
  }
  if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(parent))
    frame->SetRibbonBar(this);
  registerPane(parent, this);
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

void CMFCRibbonBar::OnDestroy() {
  // The frame's link is cleared only if it still points to this bar, so that destroying an old bar
  // does not detach one set after it.
  if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(GetParent());
      frame && frame->GetRibbonBar() == this)
    frame->SetRibbonBar(nullptr);
  CPane::OnDestroy();
}

// The bar stores the pointer without owning it, so the button must outlive its use here. Passing
// null hides the widget.
void CMFCRibbonBar::SetApplicationButton(CMFCRibbonApplicationButton* button, CSize size) {
  m_pMainButton = button;
  m_sizeMainButton = size;
  QToolButton* widget = m_pWidgets->appButton;
  if (!widget)
    return;
  widget->setVisible(button != nullptr);
  if (!button)
    return;
  button->SetParents(this, nullptr, this);
  const QPixmap picture = pixmapOfBitmap(button->GetImage(), static_cast<COLORREF>(-1));
  widget->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
  // The icon is 6 pixels smaller than the button in both directions: a size of 45 by 45 gives a 39
  // by 39 icon. The text serves as a replacement only when there is no picture.
  widget->setIconSize(QSize(size.cx - 6, size.cy - 6));
  widget->setFixedSize(size.cx, size.cy);
  if (picture.isNull())
    widget->setText(ribbonText(button->GetText()));
  widget->setToolTip(qText(button->GetToolTipText()));
}

// Replaces an earlier main category and destroys its panels and elements, so pointers into it
// become invalid. The main category is kept apart from m_arCategories: it gets no tab and has no
// category index.
CMFCRibbonMainPanel* CMFCRibbonBar::AddMainCategory(LPCTSTR name, UINT smallImagesId,
                                                    UINT largeImagesId, CSize smallSize,
                                                    CSize largeSize) {
  m_pMainCategory = std::make_unique<CMFCRibbonCategory>(this, name, smallImagesId, largeImagesId,
                                                         smallSize, largeSize);
  // The cast relies on CMFCRibbonMainPanel being creatable through its runtime class; otherwise
  // AddPanel would have returned a plain panel.
  return static_cast<CMFCRibbonMainPanel*>(
      m_pMainCategory->AddPanel(name, nullptr, RUNTIME_CLASS(CMFCRibbonMainPanel)));
}

CMFCRibbonCategory* CMFCRibbonBar::AddCategory(LPCTSTR name, UINT smallImagesId, UINT largeImagesId,
                                               CSize smallSize, CSize largeSize, int insertAt) {
  auto category = std::make_unique<CMFCRibbonCategory>(this, name, smallImagesId, largeImagesId,
                                                       smallSize, largeSize);
  CMFCRibbonCategory* made = category.get();
  // An index outside the existing categories appends. With three categories, -1 and 3 both add at
  // the end, while 1 puts the new one before the second.
  if (insertAt < 0 || insertAt >= GetCategoryCount())
    m_arCategories.push_back(std::move(category));
  else
    m_arCategories.insert(m_arCategories.begin() + insertAt, std::move(category));
  // The tabs are rebuilt before a category is activated, because SetActiveCategory selects the tab
  // by the category's index. The first visible category added becomes active.
  BuildTabs();
  if (!m_pActiveCategory)
    SetActiveCategory(made);
  return made;
}

// Takes ownership of the element. The parents are set before its widget is created, so the element
// already knows its bar by then.
void CMFCRibbonBar::AddToTabs(CMFCRibbonBaseElement* element) {
  if (!element)
    return;
  element->SetParents(this, nullptr, this);
  m_arTabElements.emplace_back(element);
  if (QWidget* row = m_pWidgets->tabElements) {
    if (QWidget* widget = element->CreateWidget(row, CMFCRibbonBaseElement::Look::ImageOnly))
      row->layout()->addWidget(widget);
  }
}

// Replaces the whole list. The commands must already be in the ribbon when this is called, since
// BuildQuickAccess copies the elements it finds at that moment and skips ids without one.
void CMFCRibbonBar::SetQuickAccessCommands(const CList<UINT, UINT>& commands, BOOL) {
  m_quickAccess.clear();
  for (POSITION position = commands.GetHeadPosition(); position;)
    m_quickAccess.push_back(commands.GetNext(position));
  BuildQuickAccess();
}

void CMFCRibbonBar::GetQuickAccessCommands(CList<UINT, UINT>& commands) const {
  commands.RemoveAll();
  for (UINT id : m_quickAccess)
    commands.AddTail(id);
}

CMFCRibbonCategory* CMFCRibbonBar::GetCategory(int index) const {
  return index >= 0 && index < GetCategoryCount()
             ? m_arCategories[static_cast<std::size_t>(index)].get()
             : nullptr;
}

// Returns -1 for null and for a category that is not among the tabs, such as the main category.
int CMFCRibbonBar::GetCategoryIndex(CMFCRibbonCategory* category) const {
  for (int i = 0; i < GetCategoryCount(); ++i) {
    if (m_arCategories[static_cast<std::size_t>(i)].get() == category)
      return i;
  }
  return -1;
}

BOOL CMFCRibbonBar::SetActiveCategory(CMFCRibbonCategory* category, BOOL forceRestore) {
  const int index = GetCategoryIndex(category);
  // The index is tested first because category may be null or foreign; only a category found in
  // the bar is dereferenced.
  if (index < 0 || !category->IsVisible())
    return FALSE;
  m_pActiveCategory = category;
  if (forceRestore && (m_dwHideFlags & AFX_RIBBONBAR_HIDE_ELEMENTS))
    ToggleMimimizeState();
  Widgets& w = *m_pWidgets;
  if (w.tabs && w.tabs->currentIndex() != index) {
    // Keeps currentChanged from firing for a change made by the code, since the new category is
    // already stored and laid out below.
    const QSignalBlocker quiet(w.tabs);
    w.tabs->setCurrentIndex(index);
  }
  RecalcLayout();
  return TRUE;
}

BOOL CMFCRibbonBar::ActivateCategory(int index) {
  CMFCRibbonCategory* category = GetCategory(index);
  return category && SetActiveCategory(category);
}

void CMFCRibbonBar::ToggleMimimizeState() {
  m_dwHideFlags ^= AFX_RIBBONBAR_HIDE_ELEMENTS;
  // A page popped up while minimised must not carry over into the next minimised state, where it
  // would show without a click.
  m_pWidgets->pagePopped = false;
  ApplyMinimized();
}

void CMFCRibbonBar::ApplyMinimized() {
  // The pages are hidden in one case only: the ribbon is minimised and no page is popped up.
  if (QStackedWidget* pages = m_pWidgets->pages)
    pages->setVisible(!(m_dwHideFlags & AFX_RIBBONBAR_HIDE_ELEMENTS) || m_pWidgets->pagePopped);
}

// Folds a popped-up page away once a command is chosen. The minimise flag stays set, so the ribbon
// returns to showing its tabs alone.
void CMFCRibbonBar::OnCommandPosted() {
  if (m_pWidgets->pagePopped) {
    m_pWidgets->pagePopped = false;
    ApplyMinimized();
  }
}

void CMFCRibbonBar::SetWindows7Look(BOOL on, BOOL recalc) {
  m_bIsWindows7Look = on;
  // The Windows 7 look has a square application button.
  if (QToolButton* button = m_pWidgets->appButton)
    button->setAutoRaise(!on);
  if (recalc)
    RecalcLayout();
}

BOOL CMFCRibbonBar::IsVisible() const {
  // isHidden tells whether the ribbon itself was hidden. Unlike isVisible it does not turn false
  // merely because the main window is not on screen yet.
  return m_pWidgets->root && !m_pWidgets->root->isHidden();
}

// The search order matters for duplicate ids: category panels, main category, elements beside the
// tabs, and last the quick access copies. An original is thus preferred to its copy. visibleOnly
// applies to the tab categories alone.
CMFCRibbonBaseElement* CMFCRibbonBar::FindByID(UINT id, BOOL visibleOnly, BOOL excludeQAT) const {
  for (const auto& category : m_arCategories) {
    if (CMFCRibbonBaseElement* found = category->FindByID(id, visibleOnly))
      return found;
  }
  if (m_pMainCategory) {
    if (CMFCRibbonBaseElement* found = m_pMainCategory->FindByID(id, FALSE))
      return found;
  }
  for (const auto& element : m_arTabElements) {
    if (CMFCRibbonBaseElement* found = element->FindByID(id))
      return found;
  }
  if (!excludeQAT) {
    for (const auto& element : m_quickAccessCopies) {
      if (CMFCRibbonBaseElement* found = element->FindByID(id))
        return found;
    }
  }
  return nullptr;
}

// Unlike FindByID this collects all elements with the id, including the quick access and popup
// copies, so a caller can change every place a command appears in.
void CMFCRibbonBar::GetElementsByID(UINT id,
                                    CArray<CMFCRibbonBaseElement*, CMFCRibbonBaseElement*>& found) {
  found.RemoveAll();
  std::vector<CMFCRibbonBaseElement*> shown;
  CollectShown(shown);
  for (CMFCRibbonBaseElement* element : shown) {
    if (element->GetID() == id)
      found.Add(element);
  }
}

void CMFCRibbonBar::GetItemIDsList(CList<UINT, UINT>& ids, BOOL hiddenOnly) const {
  ids.RemoveAll();
  std::vector<CMFCRibbonBaseElement*> all;
  CollectShown(all);
  std::vector<UINT> seen;
  for (CMFCRibbonBaseElement* element : all) {
    const UINT id = element->GetID();
    // Leaves out elements without a command id, copies made by MakeCopy, whose original is listed
    // on its own, and ids already taken.
    if (id == 0 || id == static_cast<UINT>(-1) || element->GetOriginal() ||
        std::find(seen.begin(), seen.end(), id) != seen.end())
      continue;
    // Hidden: not on a category's panels (the main panel, the tabs' and sub-items' commands).
    bool onCategory = false;
    for (const auto& category : m_arCategories) {
      for (int p = 0; !onCategory && p < category->GetPanelCount(); ++p) {
        for (int e = 0; e < category->GetPanel(p)->GetCount(); ++e) {
          // Only elements placed directly on a panel count. A command found solely in a button's
          // sub-items is therefore reported as hidden.
          if (category->GetPanel(p)->GetElement(e)->GetID() == id)
            onCategory = true;
        }
      }
    }
    if (hiddenOnly && onCategory)
      continue;
    seen.push_back(id);
    ids.AddTail(id);
  }
}

// Gathers the top-level elements into a work list and then unfolds the sub-items. Elements are
// appended to the output without clearing it, and copies are included so that their state is
// updated too.
void CMFCRibbonBar::CollectShown(std::vector<CMFCRibbonBaseElement*>& elements) const {
  std::vector<CMFCRibbonBaseElement*> pending;
  const auto addPanel = [&](const CMFCRibbonPanel& panel) {
    for (int i = 0; i < panel.GetCount(); ++i)
      pending.push_back(panel.GetElement(i));
    if (const auto* main = dynamic_cast<const CMFCRibbonMainPanel*>(&panel)) {
      for (int i = 0; i < main->GetBottomCount(); ++i)
        pending.push_back(main->GetBottomElement(i));
    }
  };
  if (m_pMainCategory) {
    for (int p = 0; p < m_pMainCategory->GetPanelCount(); ++p)
      addPanel(*m_pMainCategory->GetPanel(p));
  }
  for (const auto& category : m_arCategories) {
    for (int p = 0; p < category->GetPanelCount(); ++p)
      addPanel(*category->GetPanel(p));
  }
  for (const auto& element : m_arTabElements)
    pending.push_back(element.get());
  for (const auto& element : m_quickAccessCopies)
    pending.push_back(element.get());
  for (const auto& element : m_popupCopies)
    pending.push_back(element.get());
  // Taking from the back makes the order run from last to first. For a panel with A and B, where B
  // has sub-items b1 and b2, the output is B, b2, b1, A. Sub-items are pushed in turn, so nested
  // menus of any depth are reached without recursion.
  while (!pending.empty()) {
    CMFCRibbonBaseElement* element = pending.back();
    pending.pop_back();
    elements.push_back(element);
    if (auto* button = dynamic_cast<CMFCRibbonButton*>(element)) {
      for (int i = 0; i < button->GetSubItemCount(); ++i)
        pending.push_back(button->GetSubItem(i));
    }
  }
}

// Makes a second element of the same runtime class, because one command may show in several places
// at once. The list passed in owns the copy. Null comes back when the class cannot be created
// dynamically, and callers must allow for that.
CMFCRibbonBaseElement*
CMFCRibbonBar::MakeCopy(const CMFCRibbonBaseElement& element,
                        std::vector<std::unique_ptr<CMFCRibbonBaseElement>>& into) {
  auto* copy = static_cast<CMFCRibbonBaseElement*>(element.GetRuntimeClass()->CreateObject());
  if (!copy)
    return nullptr;
  copy->CopyFrom(element);
  // Marks the element as a copy; GetItemIDsList uses this link to skip it. The original has to
  // stay alive as long as the link is followed.
  copy->m_pOriginal = const_cast<CMFCRibbonBaseElement*>(&element);
  copy->SetParents(this, element.GetParentPanel(), this);
  into.emplace_back(copy);
  return copy;
}

void CMFCRibbonBar::BuildTabs() {
  QTabBar* tabs = m_pWidgets->tabs;
  if (!tabs)
    return;
  // Removing and adding tabs changes the current index. Unblocked, the signal would reach the
  // handler set in CreateEx and switch the active category in the middle of the rebuild.
  const QSignalBlocker quiet(tabs);
  while (tabs->count() > 0)
    tabs->removeTab(0);
  for (const auto& category : m_arCategories) {
    const int index = tabs->addTab(ribbonText(category->GetName()));
    // A hidden category keeps an invisible tab rather than none, so that tab indexes and category
    // indexes stay equal. The tab handlers and SetActiveCategory depend on that.
    tabs->setTabVisible(index, category->IsVisible() != FALSE);
  }
  // Looked up again, because inserting a category before the active one moves its index.
  const int active = GetCategoryIndex(m_pActiveCategory);
  if (active >= 0)
    tabs->setCurrentIndex(active);
  // The bar keeps the tabs' height (the main window's layout would squeeze them).
  tabs->setMinimumHeight(tabs->sizeHint().height());
}

void CMFCRibbonBar::BuildQuickAccess() {
  QWidget* row = m_pWidgets->quickAccess;
  m_quickAccessCopies.clear();
  if (!row)
    return;
  for (UINT id : m_quickAccess) {
    // Copies are excluded from the search, so that the new copy comes from the ribbon's own
    // element. An id that is not found stays in m_quickAccess but shows no button.
    const CMFCRibbonBaseElement* original = FindByID(id, FALSE, TRUE);
    if (!original)
      continue;
    CMFCRibbonBaseElement* copy = MakeCopy(*original, m_quickAccessCopies);
    if (auto* button = dynamic_cast<CMFCRibbonButton*>(copy))
      button->RemoveAllSubItems(); // the toolbar runs the command only
    if (QWidget* widget =
            copy ? copy->CreateWidget(row, CMFCRibbonBaseElement::Look::ImageOnly) : nullptr)
      row->layout()->addWidget(widget);
  }
}

// Builds the page from scratch, giving each panel both its full frame and its collapsed button.
// RecalcLayout decides which is seen and records what the page was built from.
void CMFCRibbonBar::BuildCategoryPage(CMFCRibbonCategory* category) {
  Widgets& w = *m_pWidgets;
  if (!w.pages)
    return;
  if (auto found = w.pageOf.find(category); found != w.pageOf.end()) {
    // Deleting the page takes its frames and collapsed buttons along. The stale entries in
    // panelWidgets are overwritten below for the panels of this category.
    delete found->second;
    w.pageOf.erase(found);
  }
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(3);
  for (int p = 0; p < category->GetPanelCount(); ++p) {
    CMFCRibbonPanel* panel = category->GetPanel(p);
    auto* frame = new QFrame(page);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setObjectName(QStringLiteral("ribbon-panel"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(3, 2, 3, 1);
    column->setSpacing(1);
    auto* content = new QHBoxLayout;
    content->setSpacing(2);
    column->addLayout(content, 1);
    layOutElements(content, elementsOf(*panel), frame);
    auto* name = new QLabel(ribbonText(panel->GetName()), frame);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    row->addWidget(frame);
    // Collapsed: the panel's icon and name; a click shows the panel as a popup.
    auto* collapsed = new QToolButton(page);
    collapsed->setObjectName(QStringLiteral("ribbon-collapsed-panel"));
    collapsed->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    collapsed->setIcon(iconOfHandle(panel->GetIcon()));
    collapsed->setIconSize(QSize(16, 16));
    collapsed->setText(ribbonText(panel->GetName()));
    collapsed->setAutoRaise(true);
    collapsed->hide();
    // The collapsed button is also the connection's context, so the handler and its captured
    // pointers go when the page is rebuilt.
    QObject::connect(collapsed, &QToolButton::clicked, collapsed,
                     [this, panel, collapsed] { ShowCollapsedPanel(panel, collapsed); });
    row->addWidget(collapsed);
    w.panelWidgets[panel] = {frame, collapsed};
  }
  row->addStretch(1);
  w.pages->addWidget(page);
  w.pageOf[category] = page;
}

// Fits the active category's page to the width at hand. It runs on resizing, on category changes
// and in each idle pass, so it has to be cheap when nothing has changed: the page is rebuilt only
// if its count differs.
void CMFCRibbonBar::RecalcLayout() {
  Widgets& w = *m_pWidgets;
  if (!w.pages || !m_pActiveCategory)
    return;
  // The page is built again when panels or elements came since.
  int elements = m_pActiveCategory->GetPanelCount();
  for (int p = 0; p < m_pActiveCategory->GetPanelCount(); ++p)
    elements += m_pActiveCategory->GetPanel(p)->GetCount();
  if (!w.pageOf.count(m_pActiveCategory) || w.builtFrom[m_pActiveCategory] != elements) {
    BuildCategoryPage(m_pActiveCategory);
    w.builtFrom[m_pActiveCategory] = elements;
  }
  if (w.pages->currentWidget() != w.pageOf[m_pActiveCategory])
    w.pages->setCurrentWidget(w.pageOf[m_pActiveCategory]);
  const int available = w.pages->width();
  // Expanded first; then panels collapse from the right while the page is too wide.
  std::vector<CMFCRibbonPanel*> panels;
  for (int p = 0; p < m_pActiveCategory->GetPanelCount(); ++p)
    panels.push_back(m_pActiveCategory->GetPanel(p));
  // The width with all panels expanded. Frames of 100, 120 and 150 pixels need 8 + 103 + 123 + 153
  // = 387.
  int needed = 8;
  for (CMFCRibbonPanel* panel : panels)
    needed += w.panelWidgets[panel].first->sizeHint().width() + 3;
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    CMFCRibbonPanel* panel = *it;
    auto [frame, collapsed] = w.panelWidgets[panel];
    // A width of 0 means there is no size to fit into yet, so nothing collapses.
    const bool collapse = available > 0 && needed > available;
    // Collapsing saves the difference between frame and button. With 387 needed, 300 available and
    // a 40 pixel button for the 150 pixel frame on the right, 387 - 110 = 277 fits and the other
    // panels stay expanded.
    if (collapse)
      needed -= frame->sizeHint().width() - collapsed->sizeHint().width();
    panel->m_bIsCollapsed = collapse;
    // Both widgets are set on every pass, so a panel also expands again when the window grows.
    frame->setVisible(!collapse);
    collapsed->setVisible(collapse);
  }
}

void CMFCRibbonBar::ShowCollapsedPanel(CMFCRibbonPanel* panel, QWidget* button) {
  Widgets& w = *m_pWidgets;
  // The old popup has to go before the copies are cleared, as its widgets were created from them.
  delete w.popup.data();
  m_popupCopies.clear();
  QFrame* popup = makePopup(button);
  popup->setObjectName(QStringLiteral("ribbon-panel-popup"));
  auto* column = new QVBoxLayout(popup);
  auto* content = new QHBoxLayout;
  column->addLayout(content);
  // The popup shows copies of the panel's elements.
  std::vector<CMFCRibbonBaseElement*> copies;
  for (int i = 0; i < panel->GetCount(); ++i) {
    // Copies are needed since the originals already have their widgets in the panel's hidden
    // frame. They stay in m_popupCopies after the popup closes, until the next collapsed panel
    // opens or the bar is destroyed.
    if (CMFCRibbonBaseElement* copy = MakeCopy(*panel->GetElement(i), m_popupCopies))
      copies.push_back(copy);
  }
  layOutElements(content, copies, popup);
  auto* name = new QLabel(ribbonText(panel->GetName()), popup);
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(name);
  w.popup = popup;
  popup->adjustSize();
  popup->move(button->mapToGlobal(QPoint(0, button->height())));
  popup->show();
}

// Opens the main panel as a popup under the application button. Without a main category, or if its
// first panel is not a main panel, the click does nothing. The widgets come from the panel's own
// elements, not from copies.
void CMFCRibbonBar::ShowMainPanel() {
  Widgets& w = *m_pWidgets;
  auto* panel = m_pMainCategory && m_pMainCategory->GetPanelCount() > 0
                    ? dynamic_cast<CMFCRibbonMainPanel*>(m_pMainCategory->GetPanel(0))
                    : nullptr;
  if (!panel || !w.appButton)
    return;
  delete w.popup.data();
  QFrame* popup = makePopup(w.appButton);
  popup->setObjectName(QStringLiteral("ribbon-main-panel"));
  auto* column = new QVBoxLayout(popup);
  auto* middle = new QHBoxLayout;
  column->addLayout(middle);
  auto* commands = new QVBoxLayout;
  middle->addLayout(commands);
  for (int i = 0; i < panel->GetCount(); ++i) {
    CMFCRibbonBaseElement* element = panel->GetElement(i);
    if (QWidget* widget = element->CreateWidget(popup, CMFCRibbonBaseElement::Look::Large)) {
      if (auto* button = qobject_cast<QToolButton*>(widget)) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Choosing a command dismisses the popup. Widgets that are not tool buttons get no such
        // connection and leave it open.
        QObject::connect(button, &QToolButton::clicked, popup, &QWidget::close);
      }
      commands->addWidget(widget);
    }
  }
  commands->addStretch();
  if (panel->HasRecentFilesList()) {
    auto* recent = new QVBoxLayout;
    recent->addWidget(new QLabel(ribbonText(panel->GetRecentFilesLabel()), popup));
    auto* list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("ribbon-recent-files"));
    list->setFixedWidth(panel->GetRecentFilesWidth());
    if (CWinApp* app = AfxGetApp()) {
      int number = 1;
      // The path is filled in last, so a percent sign followed by a digit in a file name is not
      // taken for a placeholder.
      for (const CString& path : app->m_recentFiles)
        list->addItem(QStringLiteral("%1 %2").arg(number++).arg(qText(path)));
    }
    QObject::connect(list, &QListWidget::itemActivated, popup,
                     [this, list, popup](QListWidgetItem* item) {
                       // Rows count from 0 while the labels count from 1: the entry labelled 3 is
                       // row 2 and posts ID_FILE_MRU_FILE1 + 2. The row is read before the popup
                       // closes, because the list is destroyed with it.
                       postCommand(this, ID_FILE_MRU_FILE1 + static_cast<UINT>(list->row(item)));
                       popup->close();
                     });
    recent->addWidget(list);
    middle->addLayout(recent);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  for (int i = 0; i < panel->GetBottomCount(); ++i) {
    if (QWidget* widget =
            panel->GetBottomElement(i)->CreateWidget(popup, CMFCRibbonBaseElement::Look::Small)) {
      if (auto* button = qobject_cast<QToolButton*>(widget))
        QObject::connect(button, &QToolButton::clicked, popup, &QWidget::close);
      bottom->addWidget(widget);
    }
  }
  column->addLayout(bottom);
  w.popup = popup;
  popup->adjustSize();
  popup->move(w.appButton->mapToGlobal(QPoint(0, w.appButton->height())));
  popup->show();
}

CSize CMFCRibbonBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  // The size the widgets ask for decides once they exist; the base class answers only when there
  // is no ribbon widget.
  if (QWidget* root = m_pWidgets->root)
    return CSize(root->sizeHint().width(), root->sizeHint().height());
  return CPane::CalcFixedLayout(stretch, horizontal);
}

void CMFCRibbonBar::NotifyCommand(UINT id) {
  postCommand(this, id);
}

namespace lumdex::featurepack {

// The idle pass over ribbon elements: their handlers set their state.
void updateRibbonElements(const std::vector<CMFCRibbonBaseElement*>& elements, CCmdTarget* target,
                          BOOL disableIfNoHandler) {
  class ElementCmdUI : public CCmdUI {
  public:
    CMFCRibbonBaseElement* element = nullptr;
    BOOL disabled = FALSE;
    BOOL checked = FALSE;
    void Enable(BOOL on) override {
      // Tells DoUpdate that a handler has decided about enabling, so that it does not disable the
      // element for want of a handler.
      m_bEnableChanged = TRUE;
      disabled = !on;
    }
    void SetCheck(int check) override { checked = check != 0; }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // Text from handlers is dropped on purpose: the pass carries over only the enabled and checked
    // state.
    void SetText(LPCTSTR) override {}
  };
  if (!target)
    return;
  for (CMFCRibbonBaseElement* element : elements) {
    const UINT id = element->GetID();
    // These elements stand for no command, so the pass must not touch them; with
    // disableIfNoHandler they would be greyed for lack of a handler.
    if (id == 0 || id == static_cast<UINT>(-1) || dynamic_cast<CMFCRibbonLabel*>(element) ||
        dynamic_cast<CMFCRibbonSeparator*>(element) ||
        (dynamic_cast<CMFCRibbonStatusBarPane*>(element) &&
         static_cast<CMFCRibbonStatusBarPane*>(element)->IsStatic()) ||
        dynamic_cast<CMFCRibbonProgressBar*>(element))
      continue;
    ElementCmdUI state;
    state.element = element;
    // The element's present state is the starting point, so a handler that sets only the check
    // mark leaves the enabled state as it was, and the reverse.
    state.disabled = element->IsDisabled();
    state.checked = element->IsChecked();
    state.m_nID = id;
    state.DoUpdate(target, disableIfNoHandler);
    element->SetState(state.disabled, state.checked);
  }
}

} // namespace lumdex::featurepack

void CMFCRibbonBar::OnUpdateCmdUI(CFrameWnd*, BOOL disableIfNoHandler) {
  // Laying out first lets panels and elements added since the last idle pass appear without an
  // explicit call. The state update then covers the quick access and popup copies along with the
  // originals.
  RecalcLayout();
  std::vector<CMFCRibbonBaseElement*> elements;
  CollectShown(elements);
  updateRibbonElements(elements, GetCommandTarget(), disableIfNoHandler);
}
