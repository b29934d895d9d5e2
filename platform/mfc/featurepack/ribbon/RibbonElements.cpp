// The ribbon's elements and the widgets that show them.

#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/ribbon/internal/RibbonInternal.h"
#include "platform/user/WinMenu.h"
#include "platform/user/widgets/WinImages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace lumdex::featurepack;

// Tracks the element's widget without owning it in Qt's sense: the QPointer turns null when Qt
// destroys the widget along with its parent, so the element never holds a stale pointer.
struct CMFCRibbonBaseElement::WidgetRef {
  QPointer<QWidget> widget;
};

namespace lumdex::featurepack {

// Gives the visible part of a text, before the line break that introduces the key tip: "Paste\nV"
// becomes "Paste". The temporary made by Left lives until qText has returned, so the pointer
// passed to it stays valid.
QString ribbonText(const CString& text) {
  const int end = text.Find(u'\n');
  return qText(end < 0 ? static_cast<LPCTSTR>(text) : static_cast<LPCTSTR>(text.Left(end)));
}

// A missing image list or an index outside 0 to count - 1 gives a null icon. CreateWidget relies
// on this, testing isNull to fall back to another image or to text alone.
QIcon ribbonIcon(CMFCToolBarImages* images, int index) {
  if (!images || index < 0 || index >= images->GetCount())
    return {};
  return QIcon(QPixmap::fromImage(lumdex::mfc::imageListImage(images->GetImageList(), index)));
}

QIcon iconOfHandle(HICON icon) {
  const QImage image = icon ? lumdex::widgets::iconImage(icon) : QImage();
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Sends a command to the top-level frame, or to the bar's owner when there is no frame. The
// message is posted, so the caller's Qt signal handler returns before the command runs. Id 0
// stands for no command and is dropped.
void postCommand(CWnd* bar, UINT id) {
  if (!bar || !bar->m_hWnd || id == 0)
    return;
  CWnd* target = bar->GetTopLevelFrame();
  if (!target)
    target = bar->GetOwner();
  if (target && target->m_hWnd)
    target->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  if (auto* ribbon = dynamic_cast<CMFCRibbonBar*>(bar))
    ribbon->OnCommandPosted();
}

// Brings a menu's items up to date by running MFC's command update for each action that carries an
// id. Separators have no data and so read as id 0; they are skipped, as are actions that open a
// submenu.
void updateMenuCommands(QMenu* menu, CWnd* bar) {
  CFrameWnd* frame = bar ? bar->GetTopLevelFrame() : nullptr;
  if (!frame)
    return;
  class ActionCmdUI : public CCmdUI {
  public:
    QAction* action = nullptr;
    void Enable(BOOL on) override {
      m_bEnableChanged = TRUE;
      action->setEnabled(on != FALSE);
    }
    void SetCheck(int check) override {
      // Qt ignores setChecked on an action that is not checkable, so this has to come first.
      action->setCheckable(true);
      action->setChecked(check != 0);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // A handler's text is ignored, so the item keeps the caption it was built with.
    void SetText(LPCTSTR) override {}
  };
  for (QAction* action : menu->actions()) {
    const UINT id = action->data().toUInt();
    if (id == 0 || action->menu())
      continue;
    ActionCmdUI state;
    state.action = action;
    state.m_nID = id;
    // TRUE asks for an item without a command handler to be disabled.
    state.DoUpdate(frame, TRUE);
  }
}

// Copies a Win32 menu into a Qt menu, calling itself for submenus. The id is stored in the
// action's data, where updateMenuCommands finds it, and is captured by value in the handler
// because item lasts only for one turn of the loop.
void addMenuItems(QMenu* menu, HMENU source, CWnd* bar) {
  for (const auto& item : lumdex::user::menuItems(source)) {
    const QString text = QString::fromStdU16String(item.text);
    if (item.type & MFT_SEPARATOR) {
      menu->addSeparator();
    } else if (item.subMenu) {
      addMenuItems(menu->addMenu(text), item.subMenu, bar);
    } else {
      QAction* action = menu->addAction(text);
      action->setData(item.id);
      action->setEnabled(!(item.state & MFS_GRAYED));
      const UINT id = item.id;
      QObject::connect(action, &QAction::triggered, menu, [bar, id] { postCommand(bar, id); });
    }
  }
}

} // namespace lumdex::featurepack

// A menu item of a combo box's list.
IMPLEMENT_SERIAL(CMFCToolBarMenuButton, CMFCToolBarButton, 1)

CMFCToolBarMenuButton::CMFCToolBarMenuButton(UINT id, HMENU menu, int image, LPCTSTR text)
    : CMFCToolBarButton(id, image, text), m_hMenu(menu) {}

// The element.
IMPLEMENT_DYNAMIC(CMFCRibbonBaseElement, CObject)

CMFCRibbonBaseElement::CMFCRibbonBaseElement() : m_pWidgetRef(std::make_unique<WidgetRef>()) {}

CMFCRibbonBaseElement::~CMFCRibbonBaseElement() {
  // The widget's signal handlers capture this element, so the widget must not outlive it. If Qt
  // has already destroyed the widget, the pointer is null and the delete does nothing.
  delete m_pWidgetRef->widget.data();
}

QWidget* CMFCRibbonBaseElement::GetWidget() const {
  return m_pWidgetRef->widget.data();
}

// Gives the widget's place in client coordinates of the ribbon bar, going through screen
// coordinates because the widget may be nested in others. The rectangle is empty while the widget
// is absent or hidden, or the bar has no window.
CRect CMFCRibbonBaseElement::GetRect() const {
  QWidget* widget = GetWidget();
  if (!widget || !widget->isVisible() || !m_pRibbonBar || !m_pRibbonBar->m_hWnd)
    return CRect();
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  POINT corner{origin.x(), origin.y()};
  ::ScreenToClient(m_pRibbonBar->m_hWnd, &corner);
  return CRect(corner.x, corner.y, corner.x + widget->width(), corner.y + widget->height());
}

void CMFCRibbonBaseElement::SetWidget(QWidget* widget) {
  // A widget made again replaces the one before (which may be handling the click that did it).
  if (QWidget* old = m_pWidgetRef->widget.data(); old && old != widget) {
    // The deletion waits for the event loop, so the old widget is hidden now to keep it from
    // showing beside its replacement.
    old->hide();
    old->deleteLater();
  }
  m_pWidgetRef->widget = widget;
}

// Copies what describes the element, but not its parents or its widget. The copy therefore needs
// its own SetParents and CreateWidget calls before it can be shown and can post commands.
void CMFCRibbonBaseElement::CopyFrom(const CMFCRibbonBaseElement& source) {
  m_nID = source.m_nID;
  m_strText = source.m_strText;
  m_strDescription = source.m_strDescription;
  m_strToolTip = source.m_strToolTip;
  m_strKeys = source.m_strKeys;
  m_strMenuKeys = source.m_strMenuKeys;
  m_bIsDisabled = source.m_bIsDisabled;
  m_bIsChecked = source.m_bIsChecked;
  m_bIsVisible = source.m_bIsVisible;
  m_pSmallImages = source.m_pSmallImages;
  m_pLargeImages = source.m_pLargeImages;
}

// m_strText keeps the whole string, line break included, and ribbonText cuts it for display. A key
// tip in the text is taken only while m_strKeys is empty, so one set through SetKeys is not
// overwritten: "Paste\nV" sets "V" only if no key was there.
void CMFCRibbonBaseElement::SetText(LPCTSTR text) {
  m_strText = text;
  // The key tip stands after a line break.
  if (const int end = m_strText.Find(u'\n'); end >= 0 && m_strKeys.IsEmpty())
    m_strKeys = m_strText.Mid(end + 1);
  UpdateWidget();
}

void CMFCRibbonBaseElement::SetToolTipText(LPCTSTR text) {
  m_strToolTip = text;
  UpdateWidget();
}

void CMFCRibbonBaseElement::SetKeys(LPCTSTR keys, LPCTSTR menuKeys) {
  m_strKeys = keys;
  m_strMenuKeys = menuKeys;
}

// Id 0 matches nothing, so elements without a command are not found by it. Classes that hold
// sub-items extend the search to them.
CMFCRibbonBaseElement* CMFCRibbonBaseElement::FindByID(UINT id) {
  return id != 0 && m_nID == id ? this : nullptr;
}

CMFCRibbonCategory* CMFCRibbonBaseElement::GetParentCategory() const {
  return m_pParentPanel ? m_pParentPanel->GetParentCategory() : nullptr;
}

void CMFCRibbonBaseElement::SetParents(CMFCRibbonBar* bar, CMFCRibbonPanel* panel,
                                       CPane* notifyBar) {
  m_pRibbonBar = bar;
  m_pParentPanel = panel;
  m_pNotifyBar = notifyBar;
  // The image lists are borrowed from the category, which must outlive their use here. Without a
  // panel or category the pointers stay as they were, so an element made by CopyFrom keeps the
  // images of its source.
  if (CMFCRibbonCategory* category = panel ? panel->GetParentCategory() : nullptr) {
    m_pSmallImages = &category->GetSmallImages();
    m_pLargeImages = &category->GetLargeImages();
  }
}

QWidget* CMFCRibbonBaseElement::CreateWidget(QWidget*, Look) {
  return nullptr;
}

void CMFCRibbonBaseElement::UpdateWidget() {
  if (QWidget* widget = GetWidget())
    widget->setEnabled(!m_bIsDisabled);
}

// Compares the flags as truth values, since BOOL is an int and 1 and 2 both mean true. When
// nothing changes it returns early, which spares the widget a refresh on repeated updates.
void CMFCRibbonBaseElement::SetState(BOOL disabled, BOOL checked) {
  if ((disabled != FALSE) == (m_bIsDisabled != FALSE) &&
      (checked != FALSE) == (m_bIsChecked != FALSE))
    return;
  m_bIsDisabled = disabled;
  m_bIsChecked = checked;
  UpdateWidget();
}

// The command goes through m_pNotifyBar, the bar given to SetParents, which need not be the ribbon
// itself.
void CMFCRibbonBaseElement::OnClick() {
  if (!m_bIsDisabled)
    postCommand(m_pNotifyBar, m_nID);
}

// Buttons.
IMPLEMENT_DYNCREATE(CMFCRibbonButton, CMFCRibbonBaseElement)

CMFCRibbonButton::CMFCRibbonButton() = default;

// SetText also calls UpdateWidget, which does nothing here because no widget exists yet.
CMFCRibbonButton::CMFCRibbonButton(UINT id, LPCTSTR text, int smallImage, int largeImage,
                                   BOOL alwaysShowDescription)
    : m_nSmallImageIndex(smallImage), m_nLargeImageIndex(largeImage),
      m_bAlwaysShowDescription(alwaysShowDescription) {
  m_nID = id;
  SetText(text);
}

CMFCRibbonButton::CMFCRibbonButton(UINT id, LPCTSTR text, HICON icon, BOOL alwaysShowDescription)
    : m_hIcon(icon), m_bAlwaysShowDescription(alwaysShowDescription) {
  m_nID = id;
  SetText(text);
}

// Only the menu loaded from a resource belongs to the button. A handle passed to SetMenu stays
// with the caller.
CMFCRibbonButton::~CMFCRibbonButton() {
  if (m_hLoadedMenu)
    ::DestroyMenu(m_hLoadedMenu);
}

// Takes over the button's settings and makes a deep copy of its sub-items. The menu handle is
// shared while m_hLoadedMenu is not copied, so the copy will not destroy the source's menu, and
// the source has to live as long as the copy uses that menu.
void CMFCRibbonButton::CopyFrom(const CMFCRibbonBaseElement& source) {
  CMFCRibbonBaseElement::CopyFrom(source);
  const auto* button = dynamic_cast<const CMFCRibbonButton*>(&source);
  if (!button)
    return;
  m_nSmallImageIndex = button->m_nSmallImageIndex;
  m_nLargeImageIndex = button->m_nLargeImageIndex;
  m_hIcon = button->m_hIcon;
  m_hMenu = button->m_hMenu;
  m_bIsDefaultCommand = button->m_bIsDefaultCommand;
  m_bRightAlignMenu = button->m_bRightAlignMenu;
  m_bAlwaysLarge = button->m_bAlwaysLarge;
  m_bAlwaysShowDescription = button->m_bAlwaysShowDescription;
  m_arSubItems.clear();
  for (const auto& item : button->m_arSubItems) {
    // The runtime class creates an object of the item's real type, so the virtual CopyFrom below
    // copies the fields of derived classes too. An item whose class does not support dynamic
    // creation is left out.
    auto* copy = static_cast<CMFCRibbonBaseElement*>(item->GetRuntimeClass()->CreateObject());
    if (!copy)
      continue;
    copy->CopyFrom(*item);
    // Links the copy to the element it was made from; the pointer owns nothing.
    copy->m_pOriginal = item.get();
    m_arSubItems.emplace_back(copy);
  }
}

void CMFCRibbonButton::SetImageIndex(int index, BOOL large) {
  (large ? m_nLargeImageIndex : m_nSmallImageIndex) = index;
}

// Takes ownership of the item, which must come from new. A negative index or one past the end
// appends: with three sub-items, index 1 inserts before the second, while -1, 3 or more adds at
// the end. The item gets the button's present parents, and SetParents passes on later ones.
void CMFCRibbonButton::AddSubItem(CMFCRibbonBaseElement* item, int index) {
  if (!item)
    return;
  item->SetParents(m_pRibbonBar, m_pParentPanel, m_pNotifyBar);
  if (index < 0 || index >= GetSubItemCount())
    m_arSubItems.emplace_back(item);
  else
    m_arSubItems.emplace(m_arSubItems.begin() + index, item);
}

CMFCRibbonBaseElement* CMFCRibbonButton::GetSubItem(int index) const {
  return index >= 0 && index < GetSubItemCount()
             ? m_arSubItems[static_cast<std::size_t>(index)].get()
             : nullptr;
}

void CMFCRibbonButton::RemoveAllSubItems() {
  // Destroys the sub-items, so pointers obtained from GetSubItem are no longer valid.
  m_arSubItems.clear();
}

// Only records the handle and the options. CreateWidget reads them when it builds the drop-down,
// so a later change shows once the widget is made again.
void CMFCRibbonButton::SetMenu(HMENU menu, BOOL defaultCommand, BOOL rightAlign) {
  m_hMenu = menu;
  m_bIsDefaultCommand = defaultCommand;
  m_bRightAlignMenu = rightAlign;
}

void CMFCRibbonButton::SetMenu(UINT menuResourceId, BOOL defaultCommand, BOOL rightAlign) {
  if (m_hLoadedMenu)
    ::DestroyMenu(m_hLoadedMenu);
  m_hLoadedMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuResourceId));
  // The popup is the first submenu of the loaded menu and belongs to it, so m_hLoadedMenu has to
  // be kept for as long as the popup is used. If loading failed, the button is left without a
  // menu.
  SetMenu(m_hLoadedMenu ? ::GetSubMenu(m_hLoadedMenu, 0) : nullptr, defaultCommand, rightAlign);
}

// Checks the button itself, then its sub-items in order, each searching its own, so the first
// match depth first is returned.
CMFCRibbonBaseElement* CMFCRibbonButton::FindByID(UINT id) {
  if (CMFCRibbonBaseElement* found = CMFCRibbonBaseElement::FindByID(id))
    return found;
  for (const auto& item : m_arSubItems) {
    if (CMFCRibbonBaseElement* found = item->FindByID(id))
      return found;
  }
  return nullptr;
}

// Sub-items need the same bars as the button: their OnClick posts through their own m_pNotifyBar.
void CMFCRibbonButton::SetParents(CMFCRibbonBar* bar, CMFCRibbonPanel* panel, CPane* notifyBar) {
  CMFCRibbonBaseElement::SetParents(bar, panel, notifyBar);
  for (const auto& item : m_arSubItems)
    item->SetParents(bar, panel, notifyBar);
}

namespace {

// The drop-down menu of a button: its sub-items, then its menu resource's items.
QMenu* buildMenu(CMFCRibbonButton& button, CWnd* bar, QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (int i = 0; i < button.GetSubItemCount(); ++i) {
    CMFCRibbonBaseElement* item = button.GetSubItem(i);
    if (dynamic_cast<CMFCRibbonSeparator*>(item)) {
      menu->addSeparator();
    } else if (dynamic_cast<CMFCRibbonLabel*>(item)) {
      menu->addSection(ribbonText(item->GetText()));
    } else {
      QString text = ribbonText(item->GetText());
      auto* sub = dynamic_cast<CMFCRibbonButton*>(item);
      // A sub-button that always shows its description gets it as a second line in the item's
      // text.
      if (sub && sub->IsAlwaysShowDescription() && *item->GetDescription())
        text += QStringLiteral("\n") + qText(item->GetDescription());
      QAction* action = menu->addAction(text);
      action->setData(item->GetID());
      // The click goes through the element's virtual OnClick, so its disabled state and any
      // override apply. The handler holds a plain pointer, so the sub-item has to outlive the
      // menu.
      QObject::connect(action, &QAction::triggered, menu, [item] { item->OnClick(); });
    }
  }
  if (button.GetMenu())
    addMenuItems(menu, button.GetMenu(), bar);
  // Command states are refreshed each time the menu is about to open, since they may have changed
  // since it was built.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, bar] { updateMenuCommands(menu, bar); });
  return menu;
}

} // namespace

// Builds the tool button for the given look. An icon handle comes before the image lists;
// otherwise the list matching the size is used, and a large button without a large image falls
// back to its small one. The widget is registered before UpdateWidget, which looks it up through
// GetWidget.
QWidget* CMFCRibbonButton::CreateWidget(QWidget* parent, Look look) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setObjectName(QStringLiteral("ribbon-%1").arg(m_nID));
  QIcon icon = m_hIcon ? iconOfHandle(m_hIcon) : QIcon();
  const bool large = look == Look::Large;
  if (icon.isNull())
    icon = ribbonIcon(large ? m_pLargeImages : m_pSmallImages,
                      large ? m_nLargeImageIndex : m_nSmallImageIndex);
  if (icon.isNull() && large)
    icon = ribbonIcon(m_pSmallImages, m_nSmallImageIndex);
  button->setIcon(icon);
  button->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
  button->setText(ribbonText(m_strText));
  // Without an icon the text stands alone in every look. With one, large buttons put the text
  // below, small ones beside it, and the remaining look shows the icon only.
  button->setToolButtonStyle(icon.isNull()         ? Qt::ToolButtonTextOnly
                             : large               ? Qt::ToolButtonTextUnderIcon
                             : look == Look::Small ? Qt::ToolButtonTextBesideIcon
                                                   : Qt::ToolButtonIconOnly);
  if (HasMenu()) {
    QMenu* menu = buildMenu(*this, m_pNotifyBar, button);
    button->setMenu(menu);
    // A button with both a default command and an id is split: the main part runs the command and
    // the arrow opens the menu. In other cases a press anywhere opens the menu.
    button->setPopupMode(m_bIsDefaultCommand && m_nID ? QToolButton::MenuButtonPopup
                                                      : QToolButton::InstantPopup);
    if (m_bRightAlignMenu) {
      QObject::connect(menu, &QMenu::aboutToShow, button, [menu, button] {
        // aboutToShow comes before Qt has placed the menu, so the move is put off to the next turn
        // of the event loop, when the menu has its final width. With a button 60 wide and a menu
        // 150 wide, x is 60 - 150 = -90 from the button's left edge, which lines up the right
        // edges.
        QTimer::singleShot(0, menu, [menu, button] {
          menu->move(
              button->mapToGlobal(QPoint(button->width() - menu->width(), button->height())));
        });
      });
    }
  }
  QObject::connect(button, &QToolButton::clicked, button, [this] {
    // A button that only opens a menu posts no command of its own.
    if (!HasMenu() || (m_bIsDefaultCommand && m_nID))
      OnClick();
  });
  SetWidget(button);
  UpdateWidget();
  return button;
}

void CMFCRibbonButton::UpdateWidget() {
  auto* button = qobject_cast<QToolButton*>(GetWidget());
  if (!button)
    return;
  button->setEnabled(!m_bIsDisabled);
  // setCheckable has to come before setChecked, which Qt ignores on a button that is not
  // checkable. An unchecked button is made plain again, so a click does not latch it.
  button->setCheckable(m_bIsChecked != FALSE);
  button->setChecked(m_bIsChecked != FALSE);
  button->setText(ribbonText(m_strText));
  // The tooltip falls back to the visible text, and the description, if there is one, follows on a
  // new line.
  QString tip = m_strToolTip.IsEmpty() ? ribbonText(m_strText) : qText(m_strToolTip);
  if (!m_strDescription.IsEmpty())
    tip += QStringLiteral("\n") + qText(m_strDescription);
  button->setToolTip(tip);
}

void CMFCRibbonButton::OnShowPopupMenu() {
  if (auto* button = qobject_cast<QToolButton*>(GetWidget()); button && button->menu())
    button->showMenu();
}

// Check boxes, labels, separators.
IMPLEMENT_DYNCREATE(CMFCRibbonCheckBox, CMFCRibbonBaseElement)

CMFCRibbonCheckBox::CMFCRibbonCheckBox(UINT id, LPCTSTR text) {
  m_nID = id;
  SetText(text);
}

QWidget* CMFCRibbonCheckBox::CreateWidget(QWidget* parent, Look) {
  auto* box = new QCheckBox(ribbonText(m_strText), parent);
  box->setObjectName(QStringLiteral("ribbon-%1").arg(m_nID));
  // clicked is emitted for a user's click but not by setChecked, so a refresh from UpdateWidget
  // does not post the command again.
  QObject::connect(box, &QCheckBox::clicked, box, [this] { OnClick(); });
  SetWidget(box);
  UpdateWidget();
  return box;
}

void CMFCRibbonCheckBox::UpdateWidget() {
  auto* box = qobject_cast<QCheckBox*>(GetWidget());
  if (!box)
    return;
  // Keeps setChecked from emitting toggled while the element's state is copied to the box.
  const QSignalBlocker quiet(box);
  box->setEnabled(!m_bIsDisabled);
  box->setChecked(m_bIsChecked != FALSE);
}

// Dynamic creation is what lets CMFCRibbonButton::CopyFrom make a new label for a sub-item of this
// class; without it the item would be missing from the copy.
IMPLEMENT_DYNCREATE(CMFCRibbonLabel, CMFCRibbonBaseElement)

CMFCRibbonLabel::CMFCRibbonLabel(LPCTSTR text, BOOL multiLine) : m_bIsMultiLine(multiLine) {
  SetText(text);
}

void CMFCRibbonLabel::CopyFrom(const CMFCRibbonBaseElement& source) {
  CMFCRibbonBaseElement::CopyFrom(source);
  if (const auto* label = dynamic_cast<const CMFCRibbonLabel*>(&source))
    m_bIsMultiLine = label->m_bIsMultiLine;
}

QWidget* CMFCRibbonLabel::CreateWidget(QWidget* parent, Look) {
  auto* label = new QLabel(ribbonText(m_strText), parent);
  label->setWordWrap(m_bIsMultiLine != FALSE);
  SetWidget(label);
  return label;
}

IMPLEMENT_DYNCREATE(CMFCRibbonSeparator, CMFCRibbonBaseElement)

CMFCRibbonSeparator::CMFCRibbonSeparator(BOOL horizontal) : m_bIsHorizontal(horizontal) {}

void CMFCRibbonSeparator::CopyFrom(const CMFCRibbonBaseElement& source) {
  CMFCRibbonBaseElement::CopyFrom(source);
  if (const auto* separator = dynamic_cast<const CMFCRibbonSeparator*>(&source))
    m_bIsHorizontal = separator->m_bIsHorizontal;
}

QWidget* CMFCRibbonSeparator::CreateWidget(QWidget* parent, Look) {
  auto* line = new QFrame(parent);
  // A horizontal separator is a lying line, otherwise a standing one.
  line->setFrameShape(m_bIsHorizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  SetWidget(line);
  return line;
}

// Combo boxes.
namespace {

// The list drops down through the element, which may fill it first.
class RibbonComboWidget : public QComboBox {
public:
  RibbonComboWidget(CMFCRibbonComboBox* element, QWidget* parent)
      : QComboBox(parent), m_element(element) {}
  // Qt calls showPopup when the user opens the list. It is passed to the element, whose
  // DropDownList comes back through dropDown; that calls the base class directly, as calling
  // showPopup there would recurse without end.
  void showPopup() override { m_element->DropDownList(); }
  void dropDown() { QComboBox::showPopup(); }

private:
  CMFCRibbonComboBox* m_element;
};

// Items drawn and sized by the element's hooks, through a device context on the painter.
class RibbonItemDelegate : public QStyledItemDelegate {
public:
  RibbonItemDelegate(CMFCRibbonComboBox* element, QObject* parent)
      : QStyledItemDelegate(parent), m_element(element) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool highlight = (option.state & QStyle::State_Selected) != 0;
    // The background is painted before the hook runs, so an element's own drawing starts on the
    // right colour for a selected or a normal row.
    if (highlight)
      painter->fillRect(option.rect, option.palette.highlight());
    else
      painter->fillRect(option.rect, option.palette.base());
    CMFCToolBarMenuButton item(m_element->GetID(), nullptr, -1, m_element->GetItem(index.row()));
    const QRect rect = option.rect;
    // QRect's right and bottom are the last pixels inside, while CRect's lie one past them, hence
    // the + 1. A row from x = 10 with width 100 has right() 109 and becomes 10 to 110.
    item.SetRect(CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
    painter->save();
    HDC hdc = painterDC(painter);
    CDC dc;
    dc.Attach(hdc);
    const BOOL drawn = m_element->OnDrawDropListItem(&dc, index.row(), &item, highlight);
    // Detached before the handle is deleted, as the CDC would otherwise delete it a second time in
    // its destructor. The painter's save and restore around the hook undo the changes it makes to
    // the painter's state.
    dc.Detach();
    DeleteDC(hdc);
    painter->restore();
    // FALSE from the hook means it drew nothing, and Qt paints the item in the usual way.
    if (!drawn)
      QStyledItemDelegate::paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Qt's own size is offered to the hook as the default, and the base hook returns it unchanged.
    // The memory device context gives the hook something to measure text with, since there is no
    // painter here.
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    CMFCToolBarMenuButton item(m_element->GetID(), nullptr, -1, m_element->GetItem(index.row()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CSize size = m_element->OnGetDropListItemSize(&dc, index.row(), &item,
                                                        CSize(base.width(), base.height()));
    return QSize(size.cx, size.cy);
  }

private:
  CMFCRibbonComboBox* m_element;
};

// A combo element's widget is a box that also holds the icon and the label, so the combo itself
// has to be looked up among its children. The result is null while there is no widget.
RibbonComboWidget* comboOf(QWidget* widget) {
  return widget ? widget->findChild<RibbonComboWidget*>() : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CMFCRibbonComboBox, CMFCRibbonButton)

CMFCRibbonComboBox::CMFCRibbonComboBox() = default;

// A width of zero or less is replaced by 108. The width covers the combo alone, without the icon
// and label beside it.
CMFCRibbonComboBox::CMFCRibbonComboBox(UINT id, BOOL hasEditBox, int width, LPCTSTR label,
                                       int image)
    : CMFCRibbonButton(id, label, image), m_bHasEditBox(hasEditBox),
      m_nWidth(width > 0 ? width : 108) {}

CMFCRibbonComboBox::~CMFCRibbonComboBox() = default;

void CMFCRibbonComboBox::CopyFrom(const CMFCRibbonBaseElement& source) {
  CMFCRibbonButton::CopyFrom(source);
  if (const auto* combo = dynamic_cast<const CMFCRibbonComboBox*>(&source)) {
    // The copy lists the same items with the same data.
    m_items = combo->m_items;
    m_iSelIndex = combo->m_iSelIndex;
    m_bHasEditBox = combo->m_bHasEditBox;
    m_nWidth = combo->m_nWidth;
    m_strEdit = combo->m_strEdit;
  }
}

INT_PTR CMFCRibbonComboBox::AddItem(LPCTSTR item, DWORD_PTR data) {
  m_items.emplace_back(item, data);
  // Brings an existing widget's list into line; before CreateWidget this has no effect, and the
  // items are shown once the widget is built.
  UpdateWidget();
  return GetCount() - 1;
}

LPCTSTR CMFCRibbonComboBox::GetItem(int index) const {
  return index >= 0 && index < GetCount()
             ? static_cast<LPCTSTR>(m_items[static_cast<std::size_t>(index)].first)
             : nullptr;
}

// An index out of range gives 0, which callers cannot tell from an item whose data is 0.
DWORD_PTR CMFCRibbonComboBox::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].second : 0;
}

// Ignores case and returns the first match, or -1, which SelectItem by text relies on.
int CMFCRibbonComboBox::FindItem(LPCTSTR item) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_items[static_cast<std::size_t>(i)].first.CompareNoCase(item) == 0)
      return i;
  }
  return -1;
}

BOOL CMFCRibbonComboBox::DeleteItem(int index) {
  if (index < 0 || index >= GetCount())
    return FALSE;
  m_items.erase(m_items.begin() + index);
  // Keeps the selection on the same item as the ones behind the gap move up. With item 3 selected,
  // deleting item 1 makes it 2; deleting item 3 itself leaves nothing selected.
  if (m_iSelIndex == index)
    m_iSelIndex = -1;
  else if (m_iSelIndex > index)
    --m_iSelIndex;
  UpdateWidget();
  return TRUE;
}

void CMFCRibbonComboBox::RemoveAllItems() {
  // Runs before m_items is emptied, while the items' data can still be reached.
  ClearData();
  m_items.clear();
  m_iSelIndex = -1;
  m_strEdit.Empty();
  UpdateWidget();
}

// Sets both the selection and the edit text; -1 is allowed and clears both. No command is posted,
// so code can select an item without triggering its handler. OnSelectItem is the path for a user's
// choice.
BOOL CMFCRibbonComboBox::SelectItem(int index) {
  if (index < -1 || index >= GetCount())
    return FALSE;
  m_iSelIndex = index;
  m_strEdit = index >= 0 ? m_items[static_cast<std::size_t>(index)].first : CString();
  UpdateWidget();
  return TRUE;
}

BOOL CMFCRibbonComboBox::SelectItem(DWORD_PTR data) {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_items[static_cast<std::size_t>(i)].second == data)
      return SelectItem(i);
  }
  return FALSE;
}

BOOL CMFCRibbonComboBox::SelectItem(LPCTSTR item) {
  const int index = FindItem(item);
  return index >= 0 && SelectItem(index);
}

void CMFCRibbonComboBox::SetEditText(LPCTSTR text) {
  m_strEdit = text;
  UpdateWidget();
}

void CMFCRibbonComboBox::DropDownList() {
  if (RibbonComboWidget* combo = comboOf(GetWidget()))
    combo->dropDown();
}

// The selection is stored before the command is posted, so the handler already reads the new item.
void CMFCRibbonComboBox::OnSelectItem(int index) {
  SelectItem(index);
  postCommand(m_pNotifyBar, m_nID);
}

// By default nothing is drawn here, and returning FALSE leaves the painting to RibbonItemDelegate.
BOOL CMFCRibbonComboBox::OnDrawDropListItem(CDC*, int, CMFCToolBarMenuButton*, BOOL) {
  return FALSE;
}

CSize CMFCRibbonComboBox::OnGetDropListItemSize(CDC*, int, CMFCToolBarMenuButton*,
                                                CSize defaultSize) {
  return defaultSize;
}

// Builds a row of optional icon, optional label and combo box inside one container, which becomes
// the element's widget. The look is ignored, so the layout is the same in each place.
QWidget* CMFCRibbonComboBox::CreateWidget(QWidget* parent, Look) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("ribbon-%1").arg(m_nID));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(3);
  const QIcon icon = ribbonIcon(m_pSmallImages, m_nSmallImageIndex);
  if (!icon.isNull()) {
    auto* picture = new QLabel(box);
    picture->setPixmap(icon.pixmap(16, 16));
    row->addWidget(picture);
  }
  if (!ribbonText(m_strText).isEmpty())
    row->addWidget(new QLabel(ribbonText(m_strText), box));
  auto* combo = new RibbonComboWidget(this, box);
  combo->setEditable(m_bHasEditBox != FALSE);
  combo->setFixedWidth(m_nWidth);
  combo->setItemDelegate(new RibbonItemDelegate(this, combo));
  row->addWidget(combo);
  // activated is emitted for the user's choice only, not when UpdateWidget sets the index, so a
  // refresh cannot post a command.
  QObject::connect(combo, &QComboBox::activated, box, [this](int index) { OnSelectItem(index); });
  if (QLineEdit* edit = combo->lineEdit()) {
    QObject::connect(edit, &QLineEdit::returnPressed, box, [this, edit] {
      // The typed text is stored before the command is posted, so the handler can read it from the
      // element.
      m_strEdit = CString(u16(edit->text()).c_str());
      postCommand(m_pNotifyBar, m_nID);
    });
  }
  SetWidget(box);
  UpdateWidget();
  return box;
}

void CMFCRibbonComboBox::UpdateWidget() {
  QWidget* box = GetWidget();
  RibbonComboWidget* combo = comboOf(box);
  if (!combo)
    return;
  // Refilling the list and setting the index would otherwise emit change signals as if the user
  // had made them.
  const QSignalBlocker quiet(combo);
  box->setEnabled(!m_bIsDisabled);
  // The list is rebuilt only if the count or a text differs, so a mere change of selection or
  // state leaves its rows alone.
  bool same = combo->count() == GetCount();
  for (int i = 0; same && i < GetCount(); ++i)
    same = combo->itemText(i) == qText(GetItem(i));
  if (!same) {
    combo->clear();
    for (const auto& [text, data] : m_items)
      combo->addItem(qText(text));
  }
  // The index is set before the edit text, because setting it on an editable combo replaces the
  // text with that item's. In the other order, text from SetEditText would be lost.
  combo->setCurrentIndex(m_iSelIndex);
  if (combo->isEditable())
    combo->setEditText(qText(m_strEdit));
}

// Status bar panes and progress bars.
IMPLEMENT_DYNCREATE(CMFCRibbonStatusBarPane, CMFCRibbonButton)

CMFCRibbonStatusBarPane::CMFCRibbonStatusBarPane(UINT id, LPCTSTR text, BOOL isStatic, HICON icon,
                                                 LPCTSTR almostLargeText)
    : CMFCRibbonButton(id, text, icon), m_bIsStatic(isStatic),
      m_strAlmostLargeText(almostLargeText) {}

void CMFCRibbonStatusBarPane::CopyFrom(const CMFCRibbonBaseElement& source) {
  CMFCRibbonButton::CopyFrom(source);
  if (const auto* pane = dynamic_cast<const CMFCRibbonStatusBarPane*>(&source)) {
    m_bIsStatic = pane->m_bIsStatic;
    m_strAlmostLargeText = pane->m_strAlmostLargeText;
  }
}

QWidget* CMFCRibbonStatusBarPane::CreateWidget(QWidget* parent, Look) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("ribbon-%1").arg(m_nID));
  // Reserves room for the sample text, so the pane does not change size while its text stays
  // shorter than that.
  if (!m_strAlmostLargeText.IsEmpty())
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(qText(m_strAlmostLargeText)));
  SetWidget(label);
  UpdateWidget();
  return label;
}

// The widget is a QLabel, which the inherited button version would not recognise and would leave
// unchanged.
void CMFCRibbonStatusBarPane::UpdateWidget() {
  auto* label = qobject_cast<QLabel*>(GetWidget());
  if (!label)
    return;
  label->setEnabled(!m_bIsDisabled);
  label->setText(ribbonText(m_strText));
  label->setToolTip(qText(m_strToolTip));
}

IMPLEMENT_DYNCREATE(CMFCRibbonProgressBar, CMFCRibbonBaseElement)

CMFCRibbonProgressBar::CMFCRibbonProgressBar(UINT id, int width, int height)
    : m_nWidth(width), m_nHeight(height) {
  m_nID = id;
}

void CMFCRibbonProgressBar::CopyFrom(const CMFCRibbonBaseElement& source) {
  CMFCRibbonBaseElement::CopyFrom(source);
  if (const auto* bar = dynamic_cast<const CMFCRibbonProgressBar*>(&source)) {
    m_nMin = bar->m_nMin;
    m_nMax = bar->m_nMax;
    m_nPos = bar->m_nPos;
    m_nWidth = bar->m_nWidth;
    m_nHeight = bar->m_nHeight;
  }
}

// Keeps the minimum at or below the maximum, which std::clamp requires here and in SetPos. A range
// of 10 to 5 becomes 10 to 10, and a position of 3 is then moved to 10.
void CMFCRibbonProgressBar::SetRange(int minimum, int maximum) {
  m_nMin = minimum;
  m_nMax = std::max(minimum, maximum);
  m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
  UpdateWidget();
}

void CMFCRibbonProgressBar::SetPos(int position, BOOL) {
  // A position outside the range is moved to its nearest end: 150 in a range of 0 to 100 becomes
  // 100.
  m_nPos = std::clamp(position, m_nMin, m_nMax);
  UpdateWidget();
}

QWidget* CMFCRibbonProgressBar::CreateWidget(QWidget* parent, Look) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QStringLiteral("ribbon-%1").arg(m_nID));
  bar->setTextVisible(false);
  // The bar is 6 pixels lower than the element's height but at least 4 high: a height of 22 gives
  // 16, and 8 gives 4 instead of 2.
  bar->setFixedSize(m_nWidth, std::max(4, m_nHeight - 6));
  SetWidget(bar);
  UpdateWidget();
  return bar;
}

void CMFCRibbonProgressBar::UpdateWidget() {
  if (auto* bar = qobject_cast<QProgressBar*>(GetWidget())) {
    // The range has to come first, because QProgressBar ignores a value outside its current range.
    bar->setRange(m_nMin, m_nMax);
    bar->setValue(m_nPos);
  }
}
