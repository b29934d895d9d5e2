// The ribbon status bar: elements from the left, extended elements from the right.

#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/ribbon/internal/RibbonInternal.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QStatusBar>

using namespace lumdex::featurepack;

namespace {

// Both values go into the layout in rowOf and into the sum in GetSpace, so a change here keeps the
// reported free width in step with the row.
constexpr int kMargin = 2;
constexpr int kSpacing = 4;

// The row inside the status bar that holds the elements and the space between them.
QHBoxLayout* rowOf(QWidget* bar) {
  // qobject_cast gives null for a null pointer as well, so callers may pass m_pBar before there is
  // a presenter and need only test the result.
  auto* status = qobject_cast<QStatusBar*>(bar);
  if (!status)
    return nullptr;
  auto* row = status->findChild<QWidget*>(QStringLiteral("ribbon-status-row"));
  if (!row) {
    row = new QWidget;
    row->setObjectName(QStringLiteral("ribbon-status-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kMargin, 0, kMargin, 0);
    layout->setSpacing(kSpacing);
    // The stretch of 1 lets the row take the bar's width. Without it the row would shrink to its
    // contents and the extended elements would not reach the right edge.
    status->addWidget(row, 1);
  }
  return qobject_cast<QHBoxLayout*>(row->layout());
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCRibbonStatusBar, CPane)

BEGIN_MESSAGE_MAP(CMFCRibbonStatusBar, CPane)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFCRibbonStatusBar::CMFCRibbonStatusBar() = default;

// Add gave each element a pointer to this bar, so the elements go first, while the bar is still
// whole.
CMFCRibbonStatusBar::~CMFCRibbonStatusBar() {
  m_arElements.clear();
  m_arExElements.clear();
}

BOOL CMFCRibbonStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  // A second Create on a live pane fails here, before anything is changed.
  if (m_hWnd || !parent || !CreateBarWindow(parent, u"状态栏", style, CRect(0, 0, 200, 22), id))
    return FALSE;
  SetOwner(parent);
  // Without a widget binding the pane is still created and registered. m_pBar then stays unset,
  // and the methods below that need a widget test for that.
  if (lumdex::widgets::bindingInstalled()) {
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("ribbon-statusbar-%1").arg(id));
    bar->setSizeGripEnabled(false);
    bar->setAutoFillBackground(true);
    PresentBar(parent, bar, [](QMainWindow* main, QWidget* widget) {
      main->setStatusBar(static_cast<QStatusBar*>(widget));
    });
    m_pBar = bar;
    rowOf(bar);
  }
  registerPane(parent, this);
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

void CMFCRibbonStatusBar::OnDestroy() {
  CPane::OnDestroy();
}

void CMFCRibbonStatusBar::AddElement(CMFCRibbonBaseElement* element, LPCTSTR label, BOOL visible) {
  Add(m_arElements, element, label, visible);
}

void CMFCRibbonStatusBar::AddExtendedElement(CMFCRibbonBaseElement* element, LPCTSTR label,
                                             BOOL visible) {
  Add(m_arExElements, element, label, visible);
}

void CMFCRibbonStatusBar::Add(std::vector<std::unique_ptr<CMFCRibbonBaseElement>>& into,
                              CMFCRibbonBaseElement* element, LPCTSTR label, BOOL visible) {
  // A null element is ignored. Any other is owned by the list from here on, so the caller passes
  // one made with new and must not delete it.
  if (!element)
    return;
  element->SetParents(nullptr, nullptr, this);
  element->SetVisible(visible);
  // The label names the element in its tool tip.
  if (label && element->GetToolTipText()[0] == u'\0')
    element->SetToolTipText(label);
  into.emplace_back(element);
  Rebuild();
}

void CMFCRibbonStatusBar::AddSeparator() {
  AddElement(new CMFCRibbonSeparator(FALSE), u"");
}

// Compares each element's own ID and removes the first match, plain elements before extended ones.
// The element is destroyed with its list entry, so pointers to it end here. The return straight
// after the erase matters, since the loop's iterator is no longer valid.
BOOL CMFCRibbonStatusBar::RemoveElement(UINT id) {
  for (auto* list : {&m_arElements, &m_arExElements}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if ((*it)->GetID() == id) {
        list->erase(it);
        Rebuild();
        return TRUE;
      }
    }
  }
  return FALSE;
}

void CMFCRibbonStatusBar::RemoveAll() {
  m_arElements.clear();
  m_arExElements.clear();
  Rebuild();
}

CMFCRibbonBaseElement* CMFCRibbonStatusBar::FindByID(UINT id) {
  for (auto* list : {&m_arElements, &m_arExElements}) {
    for (const auto& element : *list) {
      if (CMFCRibbonBaseElement* found = element->FindByID(id))
        return found;
    }
  }
  return nullptr;
}

CMFCRibbonBaseElement* CMFCRibbonStatusBar::GetElement(int index) const {
  return index >= 0 && index < GetCount() ? m_arElements[static_cast<std::size_t>(index)].get()
                                          : nullptr;
}

CMFCRibbonBaseElement* CMFCRibbonStatusBar::GetExElement(int index) const {
  return index >= 0 && index < GetExCount() ? m_arExElements[static_cast<std::size_t>(index)].get()
                                            : nullptr;
}

// Does nothing until the bar has a presenter. Deleting a layout item frees the layout's entry
// only, not the widget it refers to.
void CMFCRibbonStatusBar::Rebuild() {
  QHBoxLayout* row = rowOf(m_pBar);
  if (!row)
    return;
  // The elements' widgets are made again in their order; a stretch parts the two groups.
  while (QLayoutItem* item = row->takeAt(0))
    delete item;
  QWidget* parent = row->parentWidget();
  for (const auto& element : m_arElements) {
    if (QWidget* widget = element->CreateWidget(parent, CMFCRibbonBaseElement::Look::Small)) {
      // A hidden element gets a widget too, which is why GetSpace asks IsVisible and does not rely
      // on the widget alone.
      widget->setVisible(element->IsVisible() != FALSE);
      row->addWidget(widget);
    }
  }
  row->addStretch(1);
  for (const auto& element : m_arExElements) {
    if (QWidget* widget = element->CreateWidget(parent, CMFCRibbonBaseElement::Look::Small)) {
      widget->setVisible(element->IsVisible() != FALSE);
      row->addWidget(widget);
    }
  }
}

// Takes margins, widths and one spacing per shown element from the row's width. With a row 1000
// wide and elements of 60 and 40, 4 + 100 + 8 are taken and 888 are left.
int CMFCRibbonStatusBar::GetSpace() const {
  if (!m_pBar)
    return 0;
  const QHBoxLayout* row = rowOf(m_pBar);
  const QWidget* holder = row ? row->parentWidget() : nullptr;
  int taken = 2 * kMargin;
  int shown = 0;
  for (const auto* list : {&m_arElements, &m_arExElements}) {
    for (const auto& element : *list) {
      const QWidget* widget = element->GetWidget();
      if (!widget || !element->IsVisible())
        continue;
      // As the layout sizes it: the hint within the widget's limits.
      taken += widget->sizeHint()
                   .expandedTo(widget->minimumSize())
                   .boundedTo(widget->maximumSize())
                   .width();
      ++shown;
    }
  }
  taken += kSpacing * shown;
  // A row that has not been laid out may have no width yet, so the bar's own width stands in. The
  // result never falls below 0, even when the elements overflow.
  const int width = holder && holder->width() > 0 ? holder->width() : m_pBar->width();
  return std::max(0, width - taken);
}

void CMFCRibbonStatusBar::RecalcLayout() {
  if (QHBoxLayout* row = rowOf(m_pBar)) {
    // invalidate drops the cached sizes and activate lays the row out at once, so geometry read
    // after this call is current.
    row->invalidate();
    row->activate();
  }
  if (m_pBar)
    m_pBar->update();
}

CSize CMFCRibbonStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  if (m_pBar)
    return CSize(m_pBar->sizeHint().width(), m_pBar->sizeHint().height());
  return CPane::CalcFixedLayout(stretch, horizontal);
}

void CMFCRibbonStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL disableIfNoHandler) {
  // Plain pointers gathered afresh for each pass. The two lists keep ownership, and an element
  // removed earlier cannot turn up here.
  std::vector<CMFCRibbonBaseElement*> elements;
  for (const auto* list : {&m_arElements, &m_arExElements}) {
    for (const auto& element : *list)
      elements.push_back(element.get());
  }
  updateRibbonElements(elements, GetCommandTarget(), disableIfNoHandler);
}
