// The property grid: groups and rows of names and values in a Qt tree, alphabetically when asked,
// with the chosen row's description below.

#include "platform/mfc/featurepack/controls/AfxControlsEx.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace lumdex::featurepack;

// Values.
CString COleVariant::ToString() const {
  CString text;
  // The type tag decides which member holds the value: text in m_text, whole numbers and booleans
  // in m_long, floating values in m_double. Types not listed, an empty value among them, give an
  // empty string.
  switch (vt) {
  case VT_BSTR:
    return m_text;
  case VT_I2:
  case VT_I4:
  case VT_INT:
  case VT_UI4:
    text.Format(u"%ld", m_long);
    return text;
  case VT_R4:
  case VT_R8:
    // The %g format keeps six significant digits and drops trailing zeros: 0.50 becomes "0.5" and
    // 1234567.0 becomes "1.23457e+06".
    text.Format(u"%g", m_double);
    return text;
  case VT_BOOL:
    return m_long ? CString(u"True") : CString(u"False");
  default:
    return text;
  }
}

bool COleVariant::operator==(const COleVariant& other) const {
  // Values of different types are never equal, even when the numbers agree: a VT_I2 of 5 differs
  // from a VT_I4 of 5.
  if (vt != other.vt)
    return false;
  switch (vt) {
  case VT_BSTR:
    return m_text == other.m_text;
  case VT_R4:
  case VT_R8:
    return m_double == other.m_double;
  case VT_EMPTY:
    return true;
  default:
    // Whole numbers and booleans share m_long, so one comparison serves them.
    return m_long == other.m_long;
  }
}

// Properties.
IMPLEMENT_DYNAMIC(CMFCPropertyGridProperty, CObject)

CMFCPropertyGridProperty::CMFCPropertyGridProperty(const CString& groupName, DWORD_PTR data, BOOL)
    : m_strName(groupName), m_dwData(data), m_bGroup(TRUE) {}

// The value is stored twice: m_value changes with SetValue, while m_original keeps the first one
// for ResetOriginalValue to return to.
CMFCPropertyGridProperty::CMFCPropertyGridProperty(const CString& name, const COleVariant& value,
                                                   LPCTSTR description, DWORD_PTR data, LPCTSTR,
                                                   LPCTSTR, LPCTSTR)
    : m_strName(name), m_strDescription(description ? description : u""), m_value(value),
      m_original(value), m_dwData(data) {}

// A property owns its sub-items, so deleting one deletes the whole branch below it.
CMFCPropertyGridProperty::~CMFCPropertyGridProperty() {
  for (CMFCPropertyGridProperty* item : m_items)
    delete item;
}

BOOL CMFCPropertyGridProperty::AddSubItem(CMFCPropertyGridProperty* item) {
  // An item may have only one parent, because each parent deletes its items; a second one would
  // delete it again. On FALSE nothing was taken over and the item stays with the caller.
  if (!item || item == this || item->m_pParent)
    return FALSE;
  item->m_pParent = this;
  item->m_pWndList = m_pWndList;
  m_items.push_back(item);
  Changed();
  return TRUE;
}

// An index outside the range gives null instead of reading past the list.
CMFCPropertyGridProperty* CMFCPropertyGridProperty::GetSubItem(int index) const {
  return index >= 0 && index < GetSubItemsCount() ? m_items[static_cast<std::size_t>(index)]
                                                  : nullptr;
}

void CMFCPropertyGridProperty::SetValue(const COleVariant& value) {
  m_value = value;
  Changed();
}

void CMFCPropertyGridProperty::ResetOriginalValue() {
  m_value = m_original;
  Changed();
}

void CMFCPropertyGridProperty::SetName(LPCTSTR name, BOOL) {
  m_strName = name ? name : u"";
  Changed();
}

void CMFCPropertyGridProperty::SetDescription(const CString& description) {
  m_strDescription = description;
  Changed();
}

void CMFCPropertyGridProperty::Enable(BOOL enable) {
  m_bEnabled = enable;
  Changed();
}

void CMFCPropertyGridProperty::Show(BOOL show, BOOL) {
  m_bVisible = show;
  Changed();
}

void CMFCPropertyGridProperty::Expand(BOOL expand) {
  m_bExpanded = expand;
  Changed();
}

// The setters end here. A property that is not yet in a grid has no m_pWndList and is only changed
// in memory; otherwise the whole tree is built anew, so tree items held from before are no longer
// valid.
void CMFCPropertyGridProperty::Changed() {
  if (m_pWndList)
    m_pWndList->RedrawGrid();
}

// The grid.
namespace {

// Null when there is no panel, which is the case before Create and after OnDestroy; callers take
// that as nothing to show.
QTreeWidget* treeOf(QWidget* panel) {
  return panel ? panel->findChild<QTreeWidget*>() : nullptr;
}

// The label is looked up by the object name it is given in Create, so the two strings must stay
// the same.
QLabel* descriptionOf(QWidget* panel) {
  return panel ? panel->findChild<QLabel*>(QStringLiteral("description")) : nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCPropertyGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CMFCPropertyGridCtrl, CWnd)
ON_WM_SETFOCUS()
ON_MESSAGE(WM_SETFONT, &CMFCPropertyGridCtrl::OnSetFontMessage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFCPropertyGridCtrl::CMFCPropertyGridCtrl() = default;

// The grid owns its top-level properties, and their destructors take care of the sub-items.
CMFCPropertyGridCtrl::~CMFCPropertyGridCtrl() {
  for (CMFCPropertyGridProperty* property : m_properties)
    delete property;
  if (m_hWnd)
    DestroyWindow();
}

BOOL CMFCPropertyGridCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A grid is created once: a second call while the window exists is refused.
  if (m_hWnd || !parent)
    return FALSE;
  if (!CWnd::CreateEx(0,
                      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                          ::GetSysColorBrush(COLOR_WINDOW)),
                      u"", style | WS_CHILD, rect, parent, id))
    return FALSE;
  // Without a widget binding the window exists but m_pPanel stays null, and the methods that need
  // the tree do nothing while the properties are still kept.
  if (lumdex::widgets::bindingInstalled()) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setRootIsDecorated(true);
    tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree->header()->setStretchLastSection(true);
    auto* description = new QLabel;
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setMinimumHeight(48);
    description->setFrameShape(QFrame::StyledPanel);
    description->hide();
    layout->addWidget(tree, 1);
    layout->addWidget(description);
    // The handler captures the window handle, not the object, and looks the grid up at each
    // signal; when no grid is attached to the handle any more, it simply returns.
    HWND self = m_hWnd;
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [self](QTreeWidgetItem* item) {
      auto* grid = dynamic_cast<CMFCPropertyGridCtrl*>(CWnd::FromHandlePermanent(self));
      if (!grid)
        return;
      // Each row carries the pointer to its property in the user role of column 0, put there by
      // Rebuild. This is the only link from a row back to its property.
      grid->m_pSel =
          item ? static_cast<CMFCPropertyGridProperty*>(item->data(0, Qt::UserRole).value<void*>())
               : nullptr;
      if (QLabel* label = descriptionOf(grid->m_pPanel)) {
        CMFCPropertyGridProperty* chosen = grid->m_pSel;
        // The label shows rich text, so name and description are escaped: a name such as "a<b"
        // would otherwise be read as markup.
        label->setText(chosen ? QStringLiteral("<b>%1</b><br>%2")
                                    .arg(qText(chosen->GetName()).toHtmlEscaped(),
                                         qText(chosen->GetDescription()).toHtmlEscaped())
                              : QString());
      }
    });
    // The two handlers below write m_bExpanded directly. Going through Expand would call Rebuild,
    // which clears the tree while it is still sending the signal.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [](QTreeWidgetItem* item) {
      if (auto* property =
              static_cast<CMFCPropertyGridProperty*>(item->data(0, Qt::UserRole).value<void*>()))
        property->m_bExpanded = TRUE;
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [](QTreeWidgetItem* item) {
      if (auto* property =
              static_cast<CMFCPropertyGridProperty*>(item->data(0, Qt::UserRole).value<void*>()))
        property->m_bExpanded = FALSE;
    });
    lumdex::widgets::hostWidget(m_hWnd, panel);
    m_pPanel = panel;
  }
  // Properties may be added before the window exists; this shows them.
  Rebuild();
  return TRUE;
}

void CMFCPropertyGridCtrl::OnDestroy() {
  // Cleared first, so that from here on treeOf and descriptionOf find nothing and later calls
  // touch no widget.
  m_pPanel = nullptr;
  Default();
}

// Takes over the property and returns its index, so the third one gives 2; null or a property
// already in the list gives -1.
int CMFCPropertyGridCtrl::AddProperty(CMFCPropertyGridProperty* property, BOOL redraw, BOOL) {
  if (!property ||
      std::find(m_properties.begin(), m_properties.end(), property) != m_properties.end())
    return -1;
  m_properties.push_back(property);
  // The grid shows the property and its rows from now on.
  std::vector<CMFCPropertyGridProperty*> pending{property};
  while (!pending.empty()) {
    CMFCPropertyGridProperty* at = pending.back();
    pending.pop_back();
    // Sub-items added before their parent joined the grid have no grid pointer yet. Without this
    // their later changes would not reach Rebuild.
    at->m_pWndList = this;
    for (CMFCPropertyGridProperty* item : at->m_items)
      pending.push_back(item);
  }
  if (redraw)
    Rebuild();
  return static_cast<int>(m_properties.size()) - 1;
}

// Only top-level properties are found here; a sub-item gives FALSE. The pointer is taken by
// reference so that the caller's copy becomes null along with the deletion.
BOOL CMFCPropertyGridCtrl::DeleteProperty(CMFCPropertyGridProperty*& property, BOOL redraw, BOOL) {
  const auto found = std::find(m_properties.begin(), m_properties.end(), property);
  if (found == m_properties.end())
    return FALSE;
  m_properties.erase(found);
  // Rebuild reads m_pSel, so it must not keep pointing at the deleted property.
  if (m_pSel == property)
    m_pSel = nullptr;
  delete property;
  property = nullptr;
  if (redraw)
    Rebuild();
  return TRUE;
}

void CMFCPropertyGridCtrl::RemoveAll() {
  for (CMFCPropertyGridProperty* property : m_properties)
    delete property;
  m_properties.clear();
  m_pSel = nullptr;
  Rebuild();
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::GetProperty(int index) const {
  return index >= 0 && index < GetPropertyCount() ? m_properties[static_cast<std::size_t>(index)]
                                                  : nullptr;
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::FindItemByData(DWORD_PTR data,
                                                               BOOL searchSubItems) const {
  // The list is put on the stack in reverse, as are the sub-items below, so that properties are
  // visited in display order: parent first, then its items from first to last. With equal data the
  // first in that order is returned.
  std::vector<CMFCPropertyGridProperty*> pending(m_properties.rbegin(), m_properties.rend());
  while (!pending.empty()) {
    CMFCPropertyGridProperty* at = pending.back();
    pending.pop_back();
    if (at->GetData() == data)
      return at;
    if (searchSubItems) {
      for (int i = at->GetSubItemsCount() - 1; i >= 0; --i)
        pending.push_back(at->GetSubItem(i));
    }
  }
  return nullptr;
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::GetCurSel() const {
  return m_pSel;
}

void CMFCPropertyGridCtrl::SetCurSel(CMFCPropertyGridProperty* property, BOOL) {
  QTreeWidget* tree = treeOf(m_pPanel);
  if (!tree)
    return;
  // The row is found by its stored pointer. A property without a row, such as a hidden one or a
  // group in alphabetic mode, leaves the selection as it was, and so does null.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).value<void*>() == property) {
      // m_pSel is not set here; the currentItemChanged handler from Create does that and fills the
      // description.
      tree->setCurrentItem(*it);
      return;
    }
  }
}

void CMFCPropertyGridCtrl::ExpandAll(BOOL expand) {
  std::vector<CMFCPropertyGridProperty*> pending(m_properties.begin(), m_properties.end());
  while (!pending.empty()) {
    CMFCPropertyGridProperty* at = pending.back();
    pending.pop_back();
    // Written directly rather than through Expand, so that the tree is rebuilt once at the end and
    // not for each property.
    at->m_bExpanded = expand;
    for (CMFCPropertyGridProperty* item : at->m_items)
      pending.push_back(item);
  }
  Rebuild();
}

void CMFCPropertyGridCtrl::EnableHeaderCtrl(BOOL enable, LPCTSTR left, LPCTSTR right) {
  m_bHeaderCtrl = enable;
  m_strHeaderLeft = left ? left : u"";
  m_strHeaderRight = right ? right : u"";
  Rebuild();
}

void CMFCPropertyGridCtrl::EnableDescriptionArea(BOOL enable) {
  m_bDescriptionArea = enable;
  if (QLabel* label = descriptionOf(m_pPanel))
    label->setVisible(enable != FALSE);
}

void CMFCPropertyGridCtrl::SetVSDotNetLook(BOOL set) {
  m_bVSDotNetLook = set;
  Rebuild();
}

void CMFCPropertyGridCtrl::MarkModifiedProperties(BOOL mark, BOOL) {
  m_bMarkModified = mark;
  Rebuild();
}

void CMFCPropertyGridCtrl::SetAlphabeticMode(BOOL alphabetic) {
  m_bAlphabetic = alphabetic;
  Rebuild();
}

void CMFCPropertyGridCtrl::AdjustLayout() {
  if (m_pPanel)
    m_pPanel->updateGeometry();
}

void CMFCPropertyGridCtrl::RedrawGrid() {
  Rebuild();
}

CString CMFCPropertyGridCtrl::FormatValue(const CMFCPropertyGridProperty& property) {
  return property.GetValue().ToString();
}

void CMFCPropertyGridCtrl::OnSetFocus(CWnd*) {
  if (QTreeWidget* tree = treeOf(m_pPanel))
    tree->setFocus();
}

LRESULT CMFCPropertyGridCtrl::OnSetFontMessage(WPARAM wParam, LPARAM) {
  // The default handling runs first and its result is returned, whether or not the tree takes the
  // font.
  const LRESULT result = Default();
  LOGFONTW description{};
  if (QTreeWidget* tree = treeOf(m_pPanel);
      tree && wParam &&
      ::GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof description, &description)) {
    QFont font = tree->font();
    font.setFamily(QString::fromUtf16(description.lfFaceName));
    // The height may be negative in a LOGFONT, and only its size counts here: -12 gives 12 pixels.
    // Zero means no wish, so the tree keeps its size.
    if (description.lfHeight != 0)
      font.setPixelSize(std::abs(description.lfHeight));
    // Weights from 600, semi-bold, count as bold, so 700 is bold and 400 is not.
    font.setBold(description.lfWeight >= 600);
    font.setItalic(description.lfItalic != 0);
    tree->setFont(font);
  }
  return result;
}

// The tree shows the properties again.
void CMFCPropertyGridCtrl::Rebuild() {
  QTreeWidget* tree = treeOf(m_pPanel);
  if (!tree)
    return;
  tree->setHeaderHidden(!m_bHeaderCtrl);
  tree->setHeaderLabels({qText(m_strHeaderLeft), qText(m_strHeaderRight)});
  CMFCPropertyGridProperty* current = m_pSel;
  // Changes made to the tree here must not come back through the handlers from Create as if the
  // user had made them. With signals blocked, m_pSel has to be set by hand at the end.
  const QSignalBlocker quiet(tree);
  tree->clear();
  const AfxLookColours& colours = CMFCVisualManager::GetInstance()->GetColours();
  const auto fill = [&](QTreeWidgetItem* item, CMFCPropertyGridProperty* property) {
    item->setText(0, qText(property->GetName()));
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(property));
    item->setToolTip(0, qText(property->GetDescription()));
    // A group has no value: its bold name spans both columns and the rest of the function is
    // skipped.
    if (property->IsGroup()) {
      QFont bold = tree->font();
      bold.setBold(true);
      item->setFont(0, bold);
      item->setFirstColumnSpanned(true);
      if (m_bVSDotNetLook) {
        item->setBackground(0, qColor(colours.face));
        item->setBackground(1, qColor(colours.face));
      }
      return;
    }
    item->setText(1, qText(FormatValue(*property)));
    if (m_bMarkModified && property->IsModified()) {
      QFont bold = tree->font();
      bold.setBold(true);
      item->setFont(1, bold);
    }
    // A row that is disabled or not editable shows its value in the palette's disabled text
    // colour; the name keeps its normal one.
    if (!property->IsEnabled() || !property->IsAllowEdit())
      item->setForeground(1, tree->palette().color(QPalette::Disabled, QPalette::Text));
  };
  QTreeWidgetItem* selected = nullptr;
  if (m_bAlphabetic) {
    // Every row, sorted by name, without its groups.
    std::vector<CMFCPropertyGridProperty*> rows;
    std::vector<CMFCPropertyGridProperty*> pending(m_properties.rbegin(), m_properties.rend());
    while (!pending.empty()) {
      CMFCPropertyGridProperty* at = pending.back();
      pending.pop_back();
      // Skipping before the sub-items are pushed hides the whole branch of an invisible property,
      // as the grouped view does too.
      if (!at->IsVisible())
        continue;
      if (!at->IsGroup())
        rows.push_back(at);
      for (int i = at->GetSubItemsCount() - 1; i >= 0; --i)
        pending.push_back(at->GetSubItem(i));
    }
    // The sort ignores case and is stable: names that differ only in case keep the order they have
    // in the groups.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
      return CString(a->GetName()).CompareNoCase(b->GetName()) < 0;
    });
    for (CMFCPropertyGridProperty* row : rows) {
      auto* item = new QTreeWidgetItem(tree);
      fill(item, row);
      if (row == current)
        selected = item;
    }
    tree->setRootIsDecorated(false);
  } else {
    // A std::function, since the lambda calls itself by name to add the sub-items.
    std::function<void(QTreeWidgetItem*, CMFCPropertyGridProperty*)> add =
        [&](QTreeWidgetItem* parent, CMFCPropertyGridProperty* property) {
          if (!property->IsVisible())
            return;
          auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
          fill(item, property);
          if (property == current)
            selected = item;
          for (int i = 0; i < property->GetSubItemsCount(); ++i)
            add(item, property->GetSubItem(i));
          item->setExpanded(property->IsExpanded() != FALSE);
        };
    for (CMFCPropertyGridProperty* property : m_properties)
      add(nullptr, property);
    tree->setRootIsDecorated(true);
  }
  // A chosen row inside a closed group: the group is chosen (the row is not shown).
  for (QTreeWidgetItem* above = selected ? selected->parent() : nullptr; above;
       above = above->parent()) {
    // The climb goes on to the top, so the outermost closed row wins: for a row in closed group B
    // inside closed group A, A is chosen.
    if (!above->isExpanded())
      selected = above;
  }
  if (selected) {
    tree->setCurrentItem(selected);
    m_pSel = static_cast<CMFCPropertyGridProperty*>(selected->data(0, Qt::UserRole).value<void*>());
  } else {
    // The former choice has no row any more, for example because it was hidden or deleted.
    m_pSel = nullptr;
  }
}
