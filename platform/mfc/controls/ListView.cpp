// The list view "SysListView32": items with texts per column, images and data in an icon view on a
// grid of tiles or a report view with columns, on Qt's item views. Its window procedure answers
// the LVM_ messages (so calls from other threads arrive as sent messages) and notifies the parent
// with WM_NOTIFY; owner-drawn report rows are painted by the parent through WM_DRAWITEM.

#include "platform/mfc/controls/AfxCmn.h"

#include "platform/gdi/WinPaintTarget.h"
#include "platform/mfc/controls/internal/ControlWindows.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The length is passed explicitly, so an embedded null character stays in the result instead of
// ending it.
QString qText(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// QString holds UTF-16 already, so the units are copied without conversion. The pointer belongs to
// text and is used only while text is alive.
std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

DWORD styleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

// Copies text into a caller's buffer; the units copied.
int copyOut(const std::u16string& text, LPWSTR buffer, int capacity) {
  // A missing buffer or a capacity below 1 has no room even for the terminator, so nothing is
  // written and 0 is returned.
  if (!buffer || capacity <= 0)
    return 0;
  // The capacity counts the terminator. With a capacity of 128 and a text of 200 units, 127 are
  // copied, buffer[127] becomes 0 and 127 is returned. CListCtrl::GetItemText relies on this: a
  // result of capacity - 1 may mean the text was cut.
  const int length = std::min<int>(capacity - 1, static_cast<int>(text.size()));
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
  return length;
}

// Adapts an existing QPainter for createDC, so that window code can paint with a device context
// during a Qt paint. The painter is borrowed and has to outlive the device context.
class PainterTarget : public lumdex::gdi::PainterTarget {
public:
  explicit PainterTarget(QPainter* painter) : m_painter(painter) {}
  QPainter* painter() override { return m_painter; }

private:
  QPainter* m_painter;
};

// The defaults apply when a column is inserted without LVCF_WIDTH or LVCF_FMT. The width also
// follows the user's dragging, through the sectionResized connection made in create().
struct Column {
  std::u16string text;
  int width = 100;
  int format = LVCFMT_LEFT;
};

// Both vectors may be shorter than the list of columns, or longer when a sub-item beyond the
// columns was set. Readers therefore check the column against the vector's size and take a missing
// entry as empty text or -1.
struct Item {
  std::vector<std::u16string> texts; // per column
  std::vector<int> images;           // per column; -1 none
  LPARAM data = 0;
  UINT state = 0;
};

class ListControl;

// Presents the control's items and columns to both views as a flat table. It stores no rows
// itself: the control changes its own vectors between the begin and end calls, which are made
// public here for that purpose.
class ListModel : public QAbstractTableModel {
public:
  // The reference is bound to *m_owner, not to the moved-from parameter. This needs m_owner to be
  // declared before m_control, because members are initialised in order of declaration.
  explicit ListModel(std::shared_ptr<ListControl> control)
      : m_owner(std::move(control)), m_control(*m_owner) {}
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void reset() {
    beginResetModel();
    endResetModel();
  }
  // An empty range sends no signal. In a list without items, LVM_SETIMAGELIST calls this with 0
  // and -1, and index(-1, 0) would not be a valid corner.
  void changed(int first, int last) {
    if (first <= last)
      emit dataChanged(index(first, 0), index(last, columnCount({}) - 1));
  }
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveRows;
  using QAbstractTableModel::endResetModel;
  using QAbstractTableModel::headerDataChanged;
  using QAbstractTableModel::layoutAboutToBeChanged;
  using QAbstractTableModel::layoutChanged;

private:
  std::shared_ptr<ListControl> m_owner; // the Qt objects keep the state alive
  ListControl& m_control;
};

// A tree view without branches that serves as the report. It replaces the painting of a row so
// that owner-drawn lists can leave it to the parent and other lists can get grid lines.
class ReportView : public QTreeView {
public:
  explicit ReportView(std::shared_ptr<ListControl> control)
      : m_owner(std::move(control)), m_control(*m_owner) {}

protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
  std::shared_ptr<ListControl> m_owner;
  ListControl& m_control;
};

// The state of one list window and the answers to its messages. The items here are the truth for
// texts, images, data and selection; the two Qt views only show them. The Qt objects hold shared
// pointers to this object while it holds plain pointers to them, so they form no ownership cycle.
// create() calls shared_from_this(), so a shared pointer must own the object before then.
class ListControl : public std::enable_shared_from_this<ListControl> {
public:
  explicit ListControl(HWND window) : m_window(window) {}

  LRESULT create();
  LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

  // While this is null, notify() sends nothing and the input filter ignores events.
  HWND m_window;
  std::vector<Item> items;
  std::vector<Column> columns;
  // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. The handles are stored and handed back
  // but not destroyed here, so they must stay valid as long as they are set.
  HIMAGELIST lists[3] = {nullptr, nullptr, nullptr};
  DWORD exStyle = 0;
  // A row index or -1 for none. Inserting, deleting and sorting move it so that it stays with the
  // same item.
  int mark = -1;
  COLORREF background = CLR_DEFAULT;
  // The default QSize is invalid, which makes applyStyle() compute the grid from the icon size and
  // the font.
  QSize spacing;
  QStackedWidget* stack = nullptr;
  QListView* icons = nullptr;
  ReportView* report = nullptr;
  ListModel* model = nullptr;
  // True while showStates() writes to the selection model. Its signals would otherwise run
  // selectionFromView() and be taken for actions of the user.
  bool syncing = false;
  // The row whose label is being edited, or -1. ListModel::flags() makes only this row editable,
  // so it has to be set before a view is asked to open the editor.
  int editing = -1;

  // The style is read from the window on each call, so a style change counts at once, even before
  // applyStyle() has switched the visible view.
  bool reportMode() const { return (styleOf(m_window) & LVS_TYPEMASK) == LVS_REPORT; }
  QAbstractItemView* view() const {
    return reportMode() ? static_cast<QAbstractItemView*>(report) : icons;
  }
  // The row must be valid, as only the column is checked. A column the item has no text for reads
  // as empty.
  QString text(int row, int column) const {
    const Item& item = items[static_cast<std::size_t>(row)];
    return column < static_cast<int>(item.texts.size())
               ? qText(item.texts[static_cast<std::size_t>(column)])
               : QString();
  }
  int image(int row, int column) const {
    const Item& item = items[static_cast<std::size_t>(row)];
    return column < static_cast<int>(item.images.size())
               ? item.images[static_cast<std::size_t>(column)]
               : -1;
  }
  QPixmap picture(int row, int column) const;
  LRESULT notify(int code, NMHDR* header) const;
  // The distance from the client area's corner to a viewport's corner. In the report the header
  // lies above the viewport: with a header 24 pixels high and no frame, client y 30 is viewport y
  // 6.
  QPoint clientOffset(QWidget* viewport) const { return viewport->mapTo(stack, QPoint(0, 0)); }
  int rowAt(QPoint client) const;
  int columnAt(QPoint client) const;
  QRect itemRect(int row, int column, int area) const;
  // State changes with their notifications; false when the parent refused.
  bool changeState(int row, UINT state, UINT mask);
  void showStates();
  void selectionFromView();
  void applyStyle();
  void notifyMouse(int code, QWidget* viewport, QPoint position);
  bool endLabelEdit(int row, const QString* text);
  bool insertItem(LVITEMW& item, int& position);
  bool setItem(const LVITEMW& item);
  void getItem(LVITEMW& item) const;
  void sortItems(PFNLVCOMPARE compare, LPARAM data);
  bool deleteItem(int row);
  void deleteAll();
};

ListControl* controlOf(HWND window) {
  return lumdex::mfc::ControlWindows<ListControl>::of(window);
}

// A valid parent is an item, and items have no children. Answering 0 for them keeps the tree view
// flat.
int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_control.items.size());
}

// At least one column is reported, because without any column the views would show no items, while
// an icon view needs no columns at all.
int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(m_control.columns.size()));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_control.items.size()))
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return m_control.text(index.row(), index.column());
  case Qt::DecorationRole: {
    const QPixmap picture = m_control.picture(index.row(), index.column());
    return picture.isNull() ? QVariant() : QVariant(picture);
  }
  case Qt::ToolTipRole: {
    // The parent's info tip for the row.
    if (!(m_control.exStyle & LVS_EX_INFOTIP))
      return {};
    // The buffer starts zeroed, so it reads as an empty string when the parent writes nothing.
    // After the call it is cut at the first null, and an empty result gives no tool tip.
    std::u16string buffer(1024, u'\0');
    NMLVGETINFOTIPW tip{};
    tip.dwFlag = LVGIT_UNFOLDED;
    tip.pszText = buffer.data();
    tip.cchTextMax = static_cast<int>(buffer.size());
    tip.iItem = index.row();
    tip.iSubItem = index.column();
    tip.lParam = m_control.items[static_cast<std::size_t>(index.row())].data;
    m_control.notify(LVN_GETINFOTIPW, &tip.hdr);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer.empty() ? QVariant() : QVariant(QString::fromStdU16String(buffer));
  }
  case Qt::TextAlignmentRole:
    if (m_control.reportMode() && index.column() < static_cast<int>(m_control.columns.size())) {
      // The low two bits hold the justification; other format flags are masked off. For example,
      // LVCFMT_CENTER | LVCFMT_IMAGE is 0x802, and 0x802 & 3 is 2, which is LVCFMT_CENTER.
      const int format = m_control.columns[static_cast<std::size_t>(index.column())].format & 3;
      return static_cast<int>((format == LVCFMT_RIGHT    ? Qt::AlignRight
                               : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                         : Qt::AlignLeft) |
                              Qt::AlignVCenter);
    }
    return QVariant();
  default:
    return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole ||
      section >= static_cast<int>(m_control.columns.size()))
    return {};
  // Reached only for real columns. The single column reported for a list without columns has no
  // entry here and gets no heading.
  return qText(m_control.columns[static_cast<std::size_t>(section)].text);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0 && index.row() == m_control.editing)
    result |= Qt::ItemIsEditable;
  return result;
}

// Called when the label editor commits its text. The parent decides through LVN_ENDLABELEDIT, so
// false can also mean that it turned the new text down.
bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 0)
    return false;
  const QString text = value.toString();
  return m_control.endLabelEdit(index.row(), &text);
}

// Chooses the image list by view: the normal list for tiles, the small one for report cells.
// Report columns after the first have pictures only with LVS_EX_SUBITEMIMAGES. A missing list or a
// negative image index gives a null pixmap, which data() turns into no decoration.
QPixmap ListControl::picture(int row, int column) const {
  int index = -1;
  HIMAGELIST list = nullptr;
  if (!reportMode() && column == 0) {
    list = lists[LVSIL_NORMAL];
    index = image(row, 0);
  } else if (reportMode() && (column == 0 || (exStyle & LVS_EX_SUBITEMIMAGES))) {
    list = lists[LVSIL_SMALL];
    index = image(row, column);
  }
  if (!list || index < 0)
    return {};
  const QImage picture = lumdex::mfc::imageListImage(list, index);
  return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
}

// Fills in the sender fields and sends the notification synchronously. The header must be the
// first member of its notification structure, since the parent casts the address back to the whole
// structure. The parent may change the list before this returns, so row indexes and references to
// items need a new check afterwards. Without a parent the answer is 0, which refuses no state
// change and accepts no edited label.
LRESULT ListControl::notify(int code, NMHDR* header) const {
  if (!m_window)
    return 0;
  HWND parent = GetParent(m_window);
  header->hwndFrom = m_window;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_window));
  header->code = static_cast<UINT>(code);
  return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header))
                : 0;
}

int ListControl::rowAt(QPoint client) const {
  QAbstractItemView* current = view();
  // indexAt() expects viewport coordinates, so the viewport's offset is taken off the client point
  // first. Empty space gives an invalid index and so -1.
  const QModelIndex index = current->indexAt(client - clientOffset(current->viewport()));
  return index.isValid() ? index.row() : -1;
}

int ListControl::columnAt(QPoint client) const {
  if (!reportMode())
    return 0;
  const int x = client.x() - clientOffset(report->viewport()).x();
  // The header accounts for horizontal scrolling itself, so only the viewport's offset is removed.
  // To the right of the last column the result is -1, which the callers turn into 0.
  const int column = report->header()->logicalIndexAt(x);
  return column;
}

// The rectangle of an item or a sub-item in client coordinates.
QRect ListControl::itemRect(int row, int column, int area) const {
  QAbstractItemView* current = view();
  const QPoint offset = clientOffset(current->viewport());
  if (!reportMode()) {
    QRect bounds = icons->visualRect(model->index(row, 0)).translated(offset);
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(lists[LVSIL_NORMAL], &width, &height);
    // The icon is centred at the top of the tile: in a tile 75 wide, an icon 32 wide starts at (75
    // - 32) / 2 = 21.
    const QRect icon(bounds.left() + (bounds.width() - width) / 2, bounds.top(), width, height);
    if (area == LVIR_ICON)
      return icon;
    if (area == LVIR_LABEL)
      return QRect(bounds.left(), icon.bottom() + 1, bounds.width(),
                   std::max(0, bounds.bottom() - icon.bottom()));
    // The label takes what is left below the icon. QRect::bottom() is the last row inside, so with
    // a tile from 0 to 79 and an icon from 0 to 31 the label starts at 32 and is 79 - 31 = 48
    // high.
    return bounds;
  }
  QRect cell = report->visualRect(model->index(row, std::max(0, column))).translated(offset);
  if (column == 0 && area == LVIR_BOUNDS) {
    // The whole row for the item itself.
    const int last = std::max(0, model->columnCount({}) - 1);
    const QRect end = report->visualRect(model->index(row, last)).translated(offset);
    cell = cell.united(end);
    // The row starts where the scrolled columns start. With an offset of 1 and the report scrolled
    // by 40 pixels, the left edge is -39. setLeft() keeps the right edge.
    cell.setLeft(offset.x() - report->horizontalScrollBar()->value());
    return cell;
  }
  // The width stays 0 where a cell shows no small image. The icon area is then empty and the label
  // of the first column starts at the cell's left edge.
  int iconWidth = 0;
  if (lists[LVSIL_SMALL] && (column == 0 || (exStyle & LVS_EX_SUBITEMIMAGES)))
    ImageList_GetIconSize(lists[LVSIL_SMALL], &iconWidth, nullptr);
  if (area == LVIR_ICON)
    return QRect(cell.left(), cell.top(), iconWidth, cell.height());
  if (area == LVIR_LABEL && column == 0)
    return QRect(cell.left() + iconWidth, cell.top(), std::max(0, cell.width() - iconWidth),
                 cell.height());
  return cell;
}

// Only the bits in mask change. With old LVIS_SELECTED (2), state LVIS_FOCUSED (1) and mask 1 the
// result is 3; with mask 3 it is 1. An unchanged state returns true without any notification. The
// views are not touched here: callers that change states by message call showStates() afterwards.
bool ListControl::changeState(int row, UINT state, UINT mask) {
  Item& item = items[static_cast<std::size_t>(row)];
  const UINT old = item.state;
  const UINT wanted = (old & ~mask) | (state & mask);
  if (wanted == old)
    return true;
  // LVN_ITEMCHANGING comes before the change, and a non-zero answer keeps the old state.
  NMLISTVIEW change{};
  change.iItem = row;
  change.uNewState = wanted;
  change.uOldState = old;
  change.uChanged = LVIF_STATE;
  change.lParam = item.data;
  if (notify(LVN_ITEMCHANGING, &change.hdr))
    return false;
  // The parent may have deleted items meanwhile.
  if (row >= static_cast<int>(items.size()))
    return false;
  // The item is looked up again, because the reference taken at the top may dangle once the parent
  // has inserted or deleted items during the notification.
  items[static_cast<std::size_t>(row)].state = wanted;
  if ((wanted & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    // One item has the focus.
    for (std::size_t other = 0; other < items.size(); ++other) {
      if (static_cast<int>(other) != row)
        items[other].state &= ~LVIS_FOCUSED;
    }
  }
  // The structure is built anew, as the parent could write to the first one while handling it.
  change = NMLISTVIEW{};
  change.iItem = row;
  change.uNewState = wanted;
  change.uOldState = old;
  change.uChanged = LVIF_STATE;
  change.lParam = items[static_cast<std::size_t>(row)].data;
  notify(LVN_ITEMCHANGED, &change.hdr);
  return true;
}

// The views show the items' states.
void ListControl::showStates() {
  if (!model)
    return;
  // Both select() and setCurrentIndex() emit signals, so the flag has to cover the two calls.
  syncing = true;
  // The two views share this selection model, so one update serves both.
  QItemSelectionModel* selection = icons->selectionModel();
  QItemSelection selected;
  QModelIndex focused;
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    // The selection spans all columns because the report selects whole rows.
    if (items[static_cast<std::size_t>(row)].state & LVIS_SELECTED)
      selected.select(model->index(row, 0), model->index(row, model->columnCount({}) - 1));
    if (items[static_cast<std::size_t>(row)].state & LVIS_FOCUSED)
      focused = model->index(row, 0);
  }
  // ClearAndSelect replaces the old selection, so rows that lost the flag are deselected too.
  // NoUpdate then moves the current row without changing the selection; with no focused item the
  // index is invalid and the current row is cleared.
  selection->select(selected, QItemSelectionModel::ClearAndSelect);
  selection->setCurrentIndex(focused, QItemSelectionModel::NoUpdate);
  syncing = false;
}

// The user changed the selection in a view: the items follow, with their notifications.
void ListControl::selectionFromView() {
  if (syncing || !model)
    return;
  QItemSelectionModel* selection = icons->selectionModel();
  const int current = selection->currentIndex().isValid() ? selection->currentIndex().row() : -1;
  bool refused = false;
  // Losses first, then gains, as a click reports them.
  for (int pass = 0; pass < 2; ++pass) {
    for (int row = 0; row < static_cast<int>(items.size()); ++row) {
      const UINT old = items[static_cast<std::size_t>(row)].state;
      UINT wanted = old & ~(LVIS_SELECTED | LVIS_FOCUSED);
      // The icon view selects the first column only, whatever the report's columns.
      if (selection->isSelected(model->index(row, 0)))
        wanted |= LVIS_SELECTED;
      if (row == current)
        wanted |= LVIS_FOCUSED;
      // Any bit that goes away makes the change a loss. If a click moves the selection from row 1
      // to row 4, row 1 goes from 3 to 0 in the first pass and row 4 from 0 to 3 in the second. A
      // row that both loses and gains a bit belongs to the first pass.
      const bool loss = (old & ~wanted) != 0;
      if (wanted == old || (pass == 0) != loss)
        continue;
      if (!changeState(row, wanted, LVIS_SELECTED | LVIS_FOCUSED))
        refused = true;
      if (row >= static_cast<int>(items.size()))
        break;
    }
  }
  // Checked after the notifications, since the parent may have removed rows or refused the
  // selection.
  if (current >= 0 && current < static_cast<int>(items.size()) &&
      (items[static_cast<std::size_t>(current)].state & LVIS_SELECTED))
    mark = current;
  // The view already shows what the user chose, so after a refusal it is set back to the states
  // the items kept.
  if (refused)
    showStates();
}

// Brings both views in line with the window style, extended style, image lists, spacing and
// background. It can be called again at any time, but only after create() has made the views.
void ListControl::applyStyle() {
  const DWORD style = styleOf(m_window);
  // Both views exist all the time and share model and selection, so switching the mode loses
  // neither items nor selection.
  stack->setCurrentWidget(reportMode() ? static_cast<QWidget*>(report) : icons);
  const auto mode = (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                            : QAbstractItemView::ExtendedSelection;
  icons->setSelectionMode(mode);
  report->setSelectionMode(mode);
  report->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
  // Without clickable sections the header emits no sectionClicked, so the parent gets no
  // LVN_COLUMNCLICK.
  report->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
  const auto triggers = (style & LVS_EDITLABELS)
                            ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            : QAbstractItemView::NoEditTriggers;
  icons->setEditTriggers(triggers);
  report->setEditTriggers(triggers);
  int width = 32;
  int height = 32;
  ImageList_GetIconSize(lists[LVSIL_NORMAL], &width, &height);
  const int line = icons->fontMetrics().height();
  // A tile leaves room for the icon, two lines of text and a margin. A 32 by 32 icon with a line
  // height of 16 gives max(44, 75) = 75 by 32 + 32 + 12 = 76. A 64-pixel icon widens the tile to
  // 76.
  const QSize grid =
      spacing.isValid() ? spacing : QSize(std::max(width + 12, 75), height + 2 * line + 12);
  icons->setIconSize(QSize(width, height));
  icons->setGridSize(grid);
  int smallWidth = 16;
  int smallHeight = 16;
  if (lists[LVSIL_SMALL])
    ImageList_GetIconSize(lists[LVSIL_SMALL], &smallWidth, &smallHeight);
  report->setIconSize(QSize(smallWidth, smallHeight));
  report->setAllColumnsShowFocus((exStyle & LVS_EX_FULLROWSELECT) != 0);
  // The base is the stack's own palette, which this function leaves alone. Going back to
  // CLR_DEFAULT therefore restores the normal background instead of keeping the last colour.
  QPalette palette = stack->palette();
  if (background != CLR_DEFAULT && background != CLR_NONE)
    palette.setColor(QPalette::Base,
                     QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
  icons->setPalette(palette);
  report->setPalette(palette);
  report->viewport()->update();
  icons->viewport()->update();
}

// The position is relative to the given widget and is converted to client coordinates for the hit
// test and for the parent. A click on empty space is reported too, with item -1 and sub-item 0.
void ListControl::notifyMouse(int code, QWidget* viewport, QPoint position) {
  const QPoint client = position + clientOffset(viewport);
  NMITEMACTIVATE click{};
  click.iItem = rowAt(client);
  click.iSubItem = click.iItem >= 0 ? std::max(0, columnAt(client)) : 0;
  click.ptAction = {client.x(), client.y()};
  if (click.iItem >= 0)
    click.lParam = items[static_cast<std::size_t>(click.iItem)].data;
  notify(code, &click.hdr);
}

// Reports the end of editing to the parent. A null text means cancelled; an empty text is a real
// answer and is passed as a pointer to an empty string. Returns true only when the parent took the
// text and the row still exists.
bool ListControl::endLabelEdit(int row, const QString* text) {
  // Cleared before the notification, so that the closeEditor signal that follows a commit does not
  // report the same edit a second time.
  editing = -1;
  if (row < 0 || row >= static_cast<int>(items.size()))
    return false;
  std::u16string edited = text ? u16(*text) : std::u16string();
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.pszText = text ? edited.data() : nullptr;
  info.item.cchTextMax = static_cast<int>(edited.size());
  info.item.lParam = items[static_cast<std::size_t>(row)].data;
  // A non-zero answer takes the text.
  if (notify(LVN_ENDLABELEDITW, &info.hdr) && text && row < static_cast<int>(items.size())) {
    Item& item = items[static_cast<std::size_t>(row)];
    if (item.texts.empty())
      item.texts.resize(1);
    item.texts[0] = edited;
    model->changed(row, row);
    return true;
  }
  return false;
}

// Adds the row and then tells the parent, so that the parent can already query the item. Only the
// first column can be filled here; sub-items are set later through setItem().
bool ListControl::insertItem(LVITEMW& item, int& position) {
  // An index out of range is moved to the nearest end: with 3 items, 99 appends at 3 and -1
  // inserts at 0. The index really used goes back through position.
  position = std::clamp(item.iItem, 0, static_cast<int>(items.size()));
  Item made;
  const std::size_t width = std::max<std::size_t>(1, columns.size());
  made.texts.resize(width);
  made.images.assign(width, -1);
  if ((item.mask & LVIF_TEXT) && item.pszText)
    made.texts[0] = item.pszText;
  if (item.mask & LVIF_IMAGE)
    made.images[0] = item.iImage;
  if (item.mask & LVIF_PARAM)
    made.data = item.lParam;
  if (item.mask & LVIF_STATE)
    made.state = item.state & item.stateMask;
  model->beginInsertRows({}, position, position);
  items.insert(items.begin() + position, std::move(made));
  model->endInsertRows();
  // A mark at or after the new row moves with its item: with the mark at 2, inserting at 1 makes
  // it 3.
  if (mark >= position)
    ++mark;
  showStates();
  NMLISTVIEW inserted{};
  inserted.iItem = position;
  inserted.lParam = items[static_cast<std::size_t>(position)].data;
  notify(LVN_INSERTITEM, &inserted.hdr);
  return true;
}

// Writes the fields named by the mask. Data and state belong to the whole item, so they are taken
// only with sub-item 0. A sub-item beyond the stored ones is accepted and makes room for itself.
bool ListControl::setItem(const LVITEMW& item) {
  if (item.iItem < 0 || item.iItem >= static_cast<int>(items.size()) || item.iSubItem < 0)
    return false;
  Item& target = items[static_cast<std::size_t>(item.iItem)];
  const auto column = static_cast<std::size_t>(item.iSubItem);
  // Texts and images grow together and keep equal lengths, which is why one check serves both.
  // Setting sub-item 3 on an item with one text leaves empty texts and -1 images in between.
  if (column >= target.texts.size()) {
    target.texts.resize(column + 1);
    target.images.resize(column + 1, -1);
  }
  if ((item.mask & LVIF_TEXT))
    target.texts[column] = item.pszText ? item.pszText : u"";
  if (item.mask & LVIF_IMAGE)
    target.images[column] = item.iImage;
  if ((item.mask & LVIF_PARAM) && item.iSubItem == 0)
    target.data = item.lParam;
  model->changed(item.iItem, item.iItem);
  // The state comes last because changeState() notifies the parent, which may delete items. The
  // reference to the item must not be used after that.
  if ((item.mask & LVIF_STATE) && item.iSubItem == 0) {
    changeState(item.iItem, item.state, item.stateMask);
    showStates();
  }
  return true;
}

// The caller checks the row and that the sub-item is not negative. Text goes into the caller's
// buffer and is cut to its capacity; a sub-item without an entry gives empty text and image -1.
// Data and state are those of the item, whatever the sub-item.
void ListControl::getItem(LVITEMW& item) const {
  const Item& source = items[static_cast<std::size_t>(item.iItem)];
  const auto column = static_cast<std::size_t>(item.iSubItem);
  if (item.mask & LVIF_TEXT)
    copyOut(column < source.texts.size() ? source.texts[column] : std::u16string(), item.pszText,
            item.cchTextMax);
  if (item.mask & LVIF_IMAGE)
    item.iImage = column < source.images.size() ? source.images[column] : -1;
  if (item.mask & LVIF_PARAM)
    item.lParam = source.data;
  if (item.mask & LVIF_STATE)
    item.state = source.state & item.stateMask;
}

// A stable merge sort: the second of two items goes first only when the comparison answers > 0.
void ListControl::sortItems(PFNLVCOMPARE compare, LPARAM data) {
  if (!compare || items.size() < 2)
    return;
  emit model->layoutAboutToBeChanged();
  const int markedRow = mark;
  // Row numbers are sorted, not the items, so the items stay in place and readable while the
  // callback runs. The callback receives the items' data values, not their indexes.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::vector<std::size_t> merged(order.size());
  // Runs of doubled length are merged. Five items take the widths 1, 2 and 4: first 0-1 and 2-3,
  // then 0-3, then all. The min() calls cut the last run short, so row 4 is simply copied until
  // the final merge. A comparison that contradicts itself can spoil the order but cannot lead out
  // of range.
  for (std::size_t width = 1; width < order.size(); width *= 2) {
    for (std::size_t left = 0; left < order.size(); left += 2 * width) {
      const std::size_t middle = std::min(left + width, order.size());
      const std::size_t right = std::min(left + 2 * width, order.size());
      std::size_t a = left;
      std::size_t b = middle;
      std::size_t out = left;
      while (a < middle && b < right) {
        if (compare(items[order[a]].data, items[order[b]].data, data) > 0)
          merged[out++] = order[b++];
        else
          merged[out++] = order[a++];
      }
      while (a < middle)
        merged[out++] = order[a++];
      while (b < right)
        merged[out++] = order[b++];
    }
    order.swap(merged);
  }
  std::vector<Item> sorted;
  sorted.reserve(items.size());
  for (std::size_t index : order) {
    // Compared with the saved mark, not with mark itself. If the order is 2, 0, 1 and the mark is
    // 2, the first step sets mark to 0; comparing with that would match row 0 next and move the
    // mark to 1.
    if (static_cast<int>(index) == markedRow)
      mark = static_cast<int>(sorted.size());
    sorted.push_back(std::move(items[index]));
  }
  items.swap(sorted);
  emit model->layoutChanged();
  // Selection and focus moved with the items, so the views have to select the rows again at their
  // new places.
  showStates();
}

bool ListControl::deleteItem(int row) {
  if (row < 0 || row >= static_cast<int>(items.size()))
    return false;
  NMLISTVIEW deleted{};
  deleted.iItem = row;
  deleted.lParam = items[static_cast<std::size_t>(row)].data;
  // Sent while the item still exists, so the parent can release what its data refers to. The row
  // is checked again afterwards because the parent may have deleted items itself.
  notify(LVN_DELETEITEM, &deleted.hdr);
  if (row >= static_cast<int>(items.size()))
    return false;
  model->beginRemoveRows({}, row, row);
  items.erase(items.begin() + row);
  model->endRemoveRows();
  // With the mark at 5, deleting row 2 makes it 4 and deleting row 5 makes it -1.
  if (mark == row)
    mark = -1;
  else if (mark > row)
    --mark;
  showStates();
  return true;
}

void ListControl::deleteAll() {
  NMLISTVIEW all{};
  all.iItem = -1;
  // A non-zero answer asks for no notification per item.
  if (!notify(LVN_DELETEALLITEMS, &all.hdr)) {
    // No item is removed during the loop, so the indexes count up and each still names its item.
    // The size is read again for every row because the parent may act on the list in between.
    for (int row = 0; row < static_cast<int>(items.size()); ++row) {
      NMLISTVIEW deleted{};
      deleted.iItem = row;
      deleted.lParam = items[static_cast<std::size_t>(row)].data;
      notify(LVN_DELETEITEM, &deleted.hdr);
    }
  }
  // The reset also clears the shared selection, so no showStates() is needed.
  model->beginResetModel();
  items.clear();
  model->endResetModel();
  mark = -1;
}

void ReportView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  HWND window = m_control.m_window;
  if (!(styleOf(window) & LVS_OWNERDRAWFIXED)) {
    QTreeView::drawRow(painter, option, index);
    if (m_control.exStyle & LVS_EX_GRIDLINES) {
      painter->save();
      painter->setPen(QColor(0xD0, 0xD0, 0xD0));
      const QRect row = option.rect;
      painter->drawLine(row.bottomLeft(), row.bottomRight());
      // Starts left of the viewport by the scrolled distance. Unscrolled sections of 100 and 50
      // pixels get their lines at 99 and 149, the last pixel of each. Adding up the sizes in this
      // order is right because sections cannot be moved.
      int x = -horizontalScrollBar()->value();
      for (int section = 0; section < header()->count(); ++section) {
        x += header()->sectionSize(section);
        painter->drawLine(x - 1, row.top(), x - 1, row.bottom());
      }
      painter->restore();
    }
    return;
  }
  // The parent paints the row through a device context in the list's client coordinates.
  HDC hdc = lumdex::gdi::createDC(std::make_unique<PainterTarget>(painter));
  if (!hdc)
    return;
  const QPoint offset = m_control.clientOffset(viewport());
  // The painter works in viewport coordinates. With this origin the logical point offset lands on
  // the viewport's corner, so the parent can draw with the client rectangle it receives.
  SetWindowOrgEx(hdc, offset.x(), offset.y(), nullptr);
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  const int row = index.row();
  const QRect bounds = m_control.itemRect(row, 0, LVIR_BOUNDS);
  UINT state = 0;
  if (m_control.items[static_cast<std::size_t>(row)].state & LVIS_SELECTED)
    state |= ODS_SELECTED;
  // The focus state is passed on only while the report has the keyboard focus, so an inactive list
  // shows no focus mark.
  if ((m_control.items[static_cast<std::size_t>(row)].state & LVIS_FOCUSED) && hasFocus())
    state |= ODS_FOCUS;
  const int id = GetDlgCtrlID(window);
  // A RECT excludes its right and bottom edges, while QRect::right() and bottom() lie inside. The
  // edges are therefore computed as left + width and top + height.
  DRAWITEMSTRUCT draw{
      ODT_LISTVIEW,
      static_cast<UINT>(id),
      static_cast<UINT>(row),
      ODA_DRAWENTIRE,
      state,
      window,
      hdc,
      {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()},
      static_cast<ULONG_PTR>(m_control.items[static_cast<std::size_t>(row)].data)};
  if (HWND parent = GetParent(window))
    SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&draw));
  DeleteDC(hdc);
}

// Mouse and keys of the views' viewports become the list's notifications.
class InputFilter : public QObject {
public:
  explicit InputFilter(std::shared_ptr<ListControl> control)
      : m_owner(std::move(control)), m_control(*m_owner) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!m_control.m_window)
      return false;
    auto* widget = static_cast<QWidget*>(object);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        m_control.notifyMouse(NM_CLICK, widget, mouse->position().toPoint());
      } else if (mouse->button() == Qt::RightButton) {
        m_control.notifyMouse(NM_RCLICK, widget, mouse->position().toPoint());
        const QPoint screen = mouse->globalPosition().toPoint();
        // The list sends the message to itself, with the screen position that WM_CONTEXTMENU
        // carries. The casts keep negative coordinates, found on monitors to the left of or above
        // the main one: -10 is packed as 65526 and reads as -10 again when taken as a signed
        // 16-bit value.
        SendMessageW(m_control.m_window, WM_CONTEXTMENU,
                     reinterpret_cast<WPARAM>(m_control.m_window),
                     MAKELPARAM(static_cast<WORD>(screen.x()), static_cast<WORD>(screen.y())));
      }
      return false;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton)
        m_control.notifyMouse(NM_DBLCLK, widget, mouse->position().toPoint());
      return false;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Keys of the label editor are its own.
      QWidget* focus = QApplication::focusWidget();
      // The filter sits on the view and on its viewport, so the focus may be on the watched widget
      // or on its parent. Any other focused widget keeps its keys to itself.
      if (m_control.editing >= 0 || (focus && focus != widget && focus != widget->parentWidget()))
        return false;
      NMLVKEYDOWN down{};
      down.wVKey = static_cast<WORD>(lumdex::widgets::virtualKeyOf(key->key()));
      // A key without a virtual key code is not reported.
      if (down.wVKey)
        m_control.notify(LVN_KEYDOWN, &down.hdr);
      return false;
    }
    default:
      return false;
    }
  }

private:
  std::shared_ptr<ListControl> m_owner;
  ListControl& m_control;
};

// Ends label editing: a cancelled editor reports no text.
class EditDelegate : public QStyledItemDelegate {
public:
  EditDelegate(std::shared_ptr<ListControl> control, QObject* parent)
      : QStyledItemDelegate(parent), m_owner(std::move(control)), m_control(*m_owner) {
    connect(this, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
              // Escape closes the editor with RevertModelCache. After a commit, setData() has
              // already set editing to -1, so only an edit that was really abandoned is reported
              // here.
              if (hint == QAbstractItemDelegate::RevertModelCache && m_control.editing >= 0)
                m_control.endLabelEdit(m_control.editing, nullptr);
              // Also covers an editor that closes without a commit or a revert: the row stops
              // being editable.
              m_control.editing = -1;
            });
  }
  // Icon view items fill their tile of the grid.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (m_control.icons && !m_control.reportMode() && m_control.icons->gridSize().isValid())
      return m_control.icons->gridSize();
    return QStyledItemDelegate::sizeHint(option, index);
  }

private:
  std::shared_ptr<ListControl> m_owner;
  ListControl& m_control;
};

// Builds the two views over one model and connects their signals. The stack is the parent of the
// model and the views, and each view owns its delegate and filter, so deleting the stack releases
// them all together with their shared pointers to this object.
LRESULT ListControl::create() {
  stack = new QStackedWidget;
  model = new ListModel(shared_from_this());
  model->setParent(stack);
  icons = new QListView;
  icons->setViewMode(QListView::IconMode);
  icons->setMovement(QListView::Static);
  icons->setResizeMode(QListView::Adjust);
  icons->setWrapping(true);
  icons->setUniformItemSizes(true);
  icons->setWordWrap(true);
  icons->setModel(model);
  report = new ReportView(shared_from_this());
  report->setModel(model);
  // Has to come after both setModel() calls, since each gives its view a new selection model.
  // Sharing the icon view's model lets one set of connections and one showStates() serve both
  // views.
  report->setSelectionModel(icons->selectionModel());
  report->setRootIsDecorated(false);
  report->setItemsExpandable(false);
  report->setUniformRowHeights(true);
  report->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A stretched last section would change its size with the window, and sectionResized would store
  // that as the column's width.
  report->header()->setStretchLastSection(false);
  // Fixed sections keep visual and logical order equal, on which itemRect() and the grid lines
  // rely.
  report->header()->setSectionsMovable(false);
  for (QAbstractItemView* each :
       {static_cast<QAbstractItemView*>(icons), static_cast<QAbstractItemView*>(report)}) {
    each->setItemDelegate(new EditDelegate(shared_from_this(), each));
    auto* filter = new InputFilter(shared_from_this());
    filter->setParent(each);
    each->viewport()->installEventFilter(filter);
    each->installEventFilter(filter);
    each->setFocusPolicy(Qt::StrongFocus);
  }
  stack->addWidget(icons);
  stack->addWidget(report);
  // The connections capture the handle and look the control up on each signal instead of keeping a
  // pointer to it. If no control is found, the signal is ignored.
  HWND window = m_window;
  QObject::connect(icons->selectionModel(), &QItemSelectionModel::selectionChanged, stack,
                   [window] {
                     if (ListControl* control = controlOf(window))
                       control->selectionFromView();
                   });
  QObject::connect(icons->selectionModel(), &QItemSelectionModel::currentChanged, stack, [window] {
    if (ListControl* control = controlOf(window))
      control->selectionFromView();
  });
  QObject::connect(report->header(), &QHeaderView::sectionClicked, stack, [window](int section) {
    if (ListControl* control = controlOf(window)) {
      NMLISTVIEW click{};
      click.iItem = -1;
      click.iSubItem = section;
      control->notify(LVN_COLUMNCLICK, &click.hdr);
    }
  });
  QObject::connect(report->header(), &QHeaderView::sectionResized, stack,
                   [window](int section, int, int size) {
                     ListControl* control = controlOf(window);
                     // The check on the section is needed because a list without columns still
                     // shows one, and that one has no entry in columns.
                     if (control && section < static_cast<int>(control->columns.size()))
                       control->columns[static_cast<std::size_t>(section)].width = size;
                   });
  lumdex::widgets::hostWidget(window, stack);
  applyStyle();
  return 0;
}

LRESULT ListControl::message(UINT message, WPARAM wParam, LPARAM lParam) {
  // The index is read as signed, as some messages use -1 to mean all rows or the start of a
  // search.
  const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  // Counted before the message is handled. Branches that notify the parent inside a loop compare
  // with items.size() again.
  const int count = static_cast<int>(items.size());
  switch (message) {
  case LVM_GETITEMCOUNT:
    return count;
  case LVM_INSERTCOLUMNW: {
    const auto* description = reinterpret_cast<const LVCOLUMNW*>(lParam);
    if (!description || index < 0)
      return -1;
    Column column;
    if ((description->mask & LVCF_TEXT) && description->pszText)
      column.text = description->pszText;
    if (description->mask & LVCF_WIDTH)
      column.width = description->cx;
    if (description->mask & LVCF_FMT)
      column.format = description->fmt;
    // An index past the end appends the column.
    const int position = std::min(index, static_cast<int>(columns.size()));
    // Sub-item texts and images stay with their items' column numbers.
    const bool first = columns.empty();
    model->beginResetModel();
    columns.insert(columns.begin() + position, column);
    // Before the first column exists, items already keep their label in entry 0, and that label
    // becomes the first column's text. Later columns open a gap: inserting at 1 turns "a", "b"
    // into "a", "", "b". An item with fewer entries is left alone, since missing ones read as
    // empty.
    if (!first) {
      for (Item& item : items) {
        if (static_cast<std::size_t>(position) <= item.texts.size())
          item.texts.insert(item.texts.begin() + position, std::u16string());
        if (static_cast<std::size_t>(position) <= item.images.size())
          item.images.insert(item.images.begin() + position, -1);
      }
    }
    model->endResetModel();
    // The new section exists only after the reset has ended, so the widths are applied here. The
    // reset also cleared the selection, which showStates() puts back.
    for (std::size_t i = 0; i < columns.size(); ++i)
      report->header()->resizeSection(static_cast<int>(i), columns[i].width);
    showStates();
    return position;
  }
  case LVM_DELETECOLUMN: {
    if (index < 0 || index >= static_cast<int>(columns.size()))
      return FALSE;
    model->beginResetModel();
    columns.erase(columns.begin() + index);
    for (Item& item : items) {
      // The last remaining text and image are kept, so an item still has its label when all
      // columns are gone and gets it back in the first column inserted later.
      if (static_cast<std::size_t>(index) < item.texts.size() && item.texts.size() > 1)
        item.texts.erase(item.texts.begin() + index);
      if (static_cast<std::size_t>(index) < item.images.size() && item.images.size() > 1)
        item.images.erase(item.images.begin() + index);
    }
    model->endResetModel();
    for (std::size_t i = 0; i < columns.size(); ++i)
      report->header()->resizeSection(static_cast<int>(i), columns[i].width);
    showStates();
    return TRUE;
  }
  case LVM_GETCOLUMNW:
  case LVM_SETCOLUMNW: {
    auto* description = reinterpret_cast<LVCOLUMNW*>(lParam);
    if (!description || index < 0 || index >= static_cast<int>(columns.size()))
      return FALSE;
    Column& column = columns[static_cast<std::size_t>(index)];
    if (message == LVM_GETCOLUMNW) {
      if (description->mask & LVCF_TEXT)
        copyOut(column.text, description->pszText, description->cchTextMax);
      if (description->mask & LVCF_WIDTH)
        description->cx = column.width;
      if (description->mask & LVCF_FMT)
        description->fmt = column.format;
      return TRUE;
    }
    if ((description->mask & LVCF_TEXT) && description->pszText)
      column.text = description->pszText;
    if (description->mask & LVCF_FMT)
      column.format = description->fmt;
    if (description->mask & LVCF_WIDTH) {
      column.width = description->cx;
      report->header()->resizeSection(index, column.width);
    }
    emit model->headerDataChanged(Qt::Horizontal, index, index);
    return TRUE;
  }
  case LVM_GETCOLUMNWIDTH:
    return index >= 0 && index < static_cast<int>(columns.size())
               ? columns[static_cast<std::size_t>(index)].width
               : 0;
  case LVM_SETCOLUMNWIDTH: {
    if (index < 0 || index >= static_cast<int>(columns.size()))
      return FALSE;
    int width = static_cast<int>(lParam);
    // Both automatic widths are handled alike: the view fits the column to its contents, and the
    // resulting size is read back so that the stored width is a real number of pixels.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
      report->resizeColumnToContents(index);
      width = report->header()->sectionSize(index);
    }
    columns[static_cast<std::size_t>(index)].width = width;
    report->header()->resizeSection(index, width);
    return TRUE;
  }
  case LVM_INSERTITEMW: {
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    int position = -1;
    if (!item || !insertItem(*item, position))
      return -1;
    return position;
  }
  case LVM_SETITEMW:
    return lParam && setItem(*reinterpret_cast<const LVITEMW*>(lParam));
  case LVM_GETITEMW: {
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    if (!item || item->iItem < 0 || item->iItem >= count || item->iSubItem < 0)
      return FALSE;
    getItem(*item);
    return TRUE;
  }
  case LVM_SETITEMTEXTW: {
    const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
    if (!given)
      return FALSE;
    // The row comes from wParam and the caller's iItem is not read. A fresh structure with only
    // LVIF_TEXT keeps the other fields of the given one out of the change.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.iSubItem = given->iSubItem;
    item.pszText = given->pszText;
    return setItem(item);
  }
  case LVM_GETITEMTEXTW: {
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    if (!item || index < 0 || index >= count || item->iSubItem < 0)
      return 0;
    const Item& source = items[static_cast<std::size_t>(index)];
    const auto column = static_cast<std::size_t>(item->iSubItem);
    return copyOut(column < source.texts.size() ? source.texts[column] : std::u16string(),
                   item->pszText, item->cchTextMax);
  }
  case LVM_SETITEMSTATE: {
    const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
    if (!given || index < -1 || index >= count)
      return FALSE;
    // An index of -1 means every row; index 3 runs from 3 to below 4. The size is checked in the
    // loop because each change notifies the parent, which may delete rows. A refused change still
    // ends in TRUE.
    for (int row = index < 0 ? 0 : index; row < (index < 0 ? count : index + 1); ++row) {
      if (row < static_cast<int>(items.size()))
        changeState(row, given->state, given->stateMask);
    }
    showStates();
    return TRUE;
  }
  case LVM_GETITEMSTATE:
    return index >= 0 && index < count
               ? items[static_cast<std::size_t>(index)].state & static_cast<UINT>(lParam)
               : 0;
  case LVM_DELETEITEM:
    return deleteItem(index);
  case LVM_DELETEALLITEMS:
    deleteAll();
    return TRUE;
  case LVM_GETNEXTITEM: {
    // Only these two flags take part; with neither, the next row matches. The search starts after
    // the given row and does not wrap. With rows 2 and 5 selected, -1 finds 2, 2 finds 5 and 5
    // gives -1.
    const UINT flags = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int row = std::max(-1, index) + 1; row < count; ++row) {
      const UINT state = items[static_cast<std::size_t>(row)].state;
      if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
        continue;
      if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
        continue;
      return row;
    }
    return -1;
  }
  case LVM_GETSELECTEDCOUNT:
    return std::count_if(items.begin(), items.end(),
                         [](const Item& item) { return item.state & LVIS_SELECTED; });
  case LVM_GETSELECTIONMARK:
    return mark;
  case LVM_SETSELECTIONMARK: {
    const int old = mark;
    // An index past the last item clears the mark instead of pointing at a row that does not
    // exist.
    mark = static_cast<int>(lParam) < count ? static_cast<int>(lParam) : -1;
    return old;
  }
  case LVM_SETIMAGELIST: {
    if (index < LVSIL_NORMAL || index > LVSIL_STATE)
      return 0;
    HIMAGELIST old = lists[index];
    lists[index] = reinterpret_cast<HIMAGELIST>(lParam);
    // The new list may have another icon size, which changes the grid and the report's icons. The
    // old handle is returned, and the caller decides what happens to it.
    applyStyle();
    model->changed(0, count - 1);
    return reinterpret_cast<LRESULT>(old);
  }
  case LVM_GETIMAGELIST:
    return index >= LVSIL_NORMAL && index <= LVSIL_STATE ? reinterpret_cast<LRESULT>(lists[index])
                                                         : 0;
  case LVM_HITTEST:
  case LVM_SUBITEMHITTEST: {
    auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
    if (!info)
      return -1;
    const QPoint client(info->pt.x, info->pt.y);
    info->iItem = rowAt(client);
    info->iSubItem = info->iItem >= 0 ? std::max(0, columnAt(client)) : 0;
    info->flags = LVHT_NOWHERE;
    if (info->iItem >= 0) {
      const QRect icon = itemRect(info->iItem, info->iSubItem, LVIR_ICON);
      // A hit outside the icon counts as the label, including the empty part of a cell.
      info->flags = icon.contains(client) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    }
    return info->iItem;
  }
  case LVM_GETITEMRECT:
  case LVM_GETSUBITEMRECT: {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect || index < 0 || index >= count)
      return FALSE;
    // The rectangle carries input as well: left holds the area code and, for a sub-item, top holds
    // the column. Both are read before the result overwrites them.
    const int column = message == LVM_GETSUBITEMRECT ? rect->top : 0;
    if (column < 0 ||
        (reportMode() && column >= std::max<int>(1, static_cast<int>(columns.size()))))
      return FALSE;
    const QRect found = itemRect(index, column, rect->left);
    *rect = {found.left(), found.top(), found.left() + found.width(), found.top() + found.height()};
    return TRUE;
  }
  case LVM_ENSUREVISIBLE:
    if (index >= 0 && index < count)
      view()->scrollTo(model->index(index, 0));
    return TRUE;
  case LVM_REDRAWITEMS:
    // The range is cut to the existing rows. With no items it becomes empty and changed() sends no
    // signal.
    model->changed(std::max(0, index), std::min(count - 1, static_cast<int>(lParam)));
    view()->viewport()->update();
    return TRUE;
  case LVM_ARRANGE:
    icons->doItemsLayout();
    return TRUE;
  case LVM_GETTOPINDEX: {
    // The point lies slightly inside the corner of the viewport. When no item is there, the answer
    // is 0.
    const QModelIndex top = view()->indexAt(QPoint(2, 2));
    return top.isValid() ? top.row() : 0;
  }
  case LVM_GETCOUNTPERPAGE: {
    // At least 1, because the size hint can be negative and the next line divides by it. Partly
    // visible rows do not count: 205 pixels with rows of 20 give 10.
    const int row = count > 0 ? std::max(1, report->sizeHintForRow(0)) : 16;
    return view()->viewport()->height() / row;
  }
  case LVM_SETEXTENDEDLISTVIEWSTYLE: {
    const DWORD old = exStyle;
    // A mask of 0 stands for all bits. With style 0x21, mask 0x20 and value 0 only that bit is
    // cleared and 0x01 remains.
    const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
    exStyle = (exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
    applyStyle();
    return old;
  }
  case LVM_GETEXTENDEDLISTVIEWSTYLE:
    return exStyle;
  case LVM_SETBKCOLOR:
    background = static_cast<COLORREF>(lParam);
    applyStyle();
    return TRUE;
  case LVM_GETBKCOLOR:
    return background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : background;
  case LVM_SETICONSPACING: {
    const LRESULT old = MAKELRESULT(static_cast<WORD>(icons->gridSize().width()),
                                    static_cast<WORD>(icons->gridSize().height()));
    // The halves are read as signed, so -1 and -1 arrive as negative numbers and restore the
    // computed spacing. The old value returned is the grid in use, whether computed or set.
    const int cx = static_cast<SHORT>(LOWORD(lParam));
    const int cy = static_cast<SHORT>(HIWORD(lParam));
    spacing = cx > 0 && cy > 0 ? QSize(cx, cy) : QSize();
    applyStyle();
    return old;
  }
  case LVM_SORTITEMS:
    sortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
    return TRUE;
  case LVM_FINDITEMW: {
    const auto* info = reinterpret_cast<const LVFINDINFOW*>(lParam);
    if (!info)
      return -1;
    // The search begins after the given row, or at the first row for -1. When both data and text
    // are asked for, either match is enough. Texts are compared without regard to case, and
    // LVFI_PARTIAL accepts a prefix: "ab" finds "Abc".
    for (int row = std::max(-1, index) + 1; row < count; ++row) {
      const Item& item = items[static_cast<std::size_t>(row)];
      if ((info->flags & LVFI_PARAM) && item.data == info->lParam)
        return row;
      if ((info->flags & (LVFI_STRING | LVFI_PARTIAL)) && info->psz && !item.texts.empty()) {
        const QString wanted = QString::fromUtf16(info->psz);
        const QString text = qText(item.texts[0]);
        if ((info->flags & LVFI_PARTIAL) ? text.startsWith(wanted, Qt::CaseInsensitive)
                                         : text.compare(wanted, Qt::CaseInsensitive) == 0)
          return row;
      }
    }
    return -1;
  }
  case LVM_EDITLABELW: {
    if (index < 0 || index >= count)
      return 0;
    NMLVDISPINFOW info{};
    info.item.iItem = index;
    info.item.lParam = items[static_cast<std::size_t>(index)].data;
    // A non-zero answer from the parent forbids the editing.
    if (notify(LVN_BEGINLABELEDITW, &info.hdr))
      return 0;
    // Set before edit(), which opens an editor only for an item that flags() calls editable. The
    // editor is a Qt widget, so 0 is returned even when it opens.
    editing = index;
    view()->setFocus();
    view()->edit(model->index(index, 0));
    return 0;
  }
  case LVM_GETEDITCONTROL:
  case LVM_GETHEADER:
    return 0;
  case WM_SETREDRAW:
    // While updates are off the views do not repaint, so a full update is asked for when they are
    // turned on again.
    stack->setUpdatesEnabled(wParam != 0);
    if (wParam)
      stack->update();
    return 0;
  case WM_STYLECHANGED:
    applyStyle();
    return 0;
  case WM_SETFONT:
    if (HFONT font = reinterpret_cast<HFONT>(wParam)) {
      LOGFONTW description{};
      if (GetObjectW(font, sizeof description, &description)) {
        QFont qtFont = stack->font();
        qtFont.setFamily(QString::fromUtf16(description.lfFaceName));
        // A font height may be negative, which gives the character height. Its absolute value is
        // used as the pixel size, so -12 becomes 12. A height of 0 keeps the current size.
        if (description.lfHeight != 0)
          qtFont.setPixelSize(std::abs(description.lfHeight));
        stack->setFont(qtFont);
      }
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
  case WM_SETFOCUS:
    // The window's focus is passed on to the visible Qt view, which is what receives the keys.
    view()->setFocus();
    return DefWindowProcW(m_window, message, wParam, lParam);
  default:
    return DefWindowProcW(m_window, message, wParam, lParam);
  }
}

} // namespace

namespace lumdex::mfc {

void registerListView() {
  ControlWindows<ListControl>::registerClass(u"SysListView32");
}

// A negative column hides the arrow. Only the header changes; the items are not sorted here. A
// window that is no list view is left alone.
void setListSortIndicator(HWND window, int column, bool ascending) {
  if (ListControl* control = controlOf(window)) {
    control->report->header()->setSortIndicatorShown(column >= 0);
    control->report->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder
                                                                  : Qt::DescendingOrder);
  }
}

} // namespace lumdex::mfc

// CListCtrl.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, style, rect, parent, id);
}

// The window class has to be registered before a window of it can be created. WS_CHILD is added,
// so the caller need not give it.
BOOL CListCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  AfxRegisterCommonControlClasses();
  return CWnd::CreateEx(exStyle, u"SysListView32", nullptr, style | WS_CHILD, rect, parent, id);
}

// A width or sub-item of -1 means not given, and its mask bit stays off. Without a width the list
// uses the default of 100 pixels.
int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int subItem) {
  LVCOLUMNW description{};
  description.mask = LVCF_TEXT | LVCF_FMT;
  description.pszText = const_cast<LPWSTR>(heading ? heading : u"");
  description.fmt = format;
  if (width != -1) {
    description.mask |= LVCF_WIDTH;
    description.cx = width;
  }
  if (subItem != -1) {
    description.mask |= LVCF_SUBITEM;
    description.iSubItem = subItem;
  }
  return InsertColumn(column, &description);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* description) {
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                                      reinterpret_cast<LPARAM>(description)));
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* description) const {
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                                       reinterpret_cast<LPARAM>(description)));
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* description) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                                       reinterpret_cast<LPARAM>(description)));
}

int CListCtrl::InsertItem(int item, LPCTSTR text) {
  return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int item, LPCTSTR text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

int CListCtrl::InsertItem(const LVITEM* item) {
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
}

// The other overloads with separate arguments end here. Fields whose bit is missing in mask are
// ignored by the list, so callers pass 0 for them. The text is only read, which is why the
// const_cast is harmless to the caller's string.
int CListCtrl::InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image,
                          LPARAM data) {
  LVITEMW description{};
  description.mask = mask;
  description.iItem = item;
  description.pszText = const_cast<LPWSTR>(text);
  description.state = state;
  description.stateMask = stateMask;
  description.iImage = image;
  description.lParam = data;
  return InsertItem(&description);
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
  return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state,
                        UINT stateMask, LPARAM data) {
  LVITEMW description{};
  description.mask = mask;
  description.iItem = item;
  description.iSubItem = subItem;
  description.pszText = const_cast<LPWSTR>(text);
  description.iImage = image;
  description.state = state;
  description.stateMask = stateMask;
  description.lParam = data;
  return SetItem(&description);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text) {
  // No row or mask is set, because LVM_SETITEMTEXTW takes the row from wParam and supplies the
  // mask itself.
  LVITEMW description{};
  description.iSubItem = subItem;
  description.pszText = const_cast<LPWSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                                       reinterpret_cast<LPARAM>(&description)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  // The buffer grows until the text fits.
  std::u16string buffer(128, u'\0');
  while (true) {
    LVITEMW description{};
    description.iSubItem = subItem;
    description.pszText = buffer.data();
    description.cchTextMax = static_cast<int>(buffer.size());
    const int length = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                                    reinterpret_cast<LPARAM>(&description)));
    // A length of size - 1 may be a cut text, so the buffer is doubled and the text read again. A
    // text of 127 units fills the first buffer of 128 and is returned only from the one of 256.
    // Growth stops once the buffer exceeds 2^20 units, and a longer text is then returned cut. A
    // row that does not exist gives length 0 and an empty string.
    if (length < static_cast<int>(buffer.size()) - 1 || buffer.size() > (1u << 20))
      return CString(buffer.data(), length);
    buffer.assign(buffer.size() * 2, u'\0');
  }
}

int CListCtrl::GetItemText(int item, int subItem, LPTSTR buffer, int capacity) const {
  LVITEMW description{};
  description.iSubItem = subItem;
  description.pszText = buffer;
  description.cchTextMax = capacity;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                      reinterpret_cast<LPARAM>(&description)));
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMW description{};
  description.mask = LVIF_PARAM;
  description.iItem = item;
  // A row that does not exist gives 0, which cannot be told from an item whose data is 0.
  return GetItem(&description) ? static_cast<DWORD_PTR>(description.lParam) : 0;
}

// An item of -1 changes every row. TRUE means that the row was valid, not that the parent accepted
// the change.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW description{};
  description.state = state;
  description.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                                       reinterpret_cast<LPARAM>(&description)));
}

// Returns the list that was set before. A null argument removes the current one.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                  reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
}

CImageList* CListCtrl::GetImageList(int kind) const {
  return CImageList::FromHandle(
      reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // The position is the item's index plus one.
  const int first = GetNextItem(-1, LVNI_SELECTED);
  // With no selection the index is -1, so the sum is 0 and the position is null, which ends the
  // usual loop.
  return reinterpret_cast<POSITION>(static_cast<std::intptr_t>(first + 1));
}

// Returns the row held by the position and looks up the one after it. With rows 2 and 5 selected
// the first position is 3; the call returns 2 and sets 6, and the next returns 5 and sets null. As
// the next row is found ahead, deselecting the returned row does not disturb the walk, but
// deleting it shifts the rows that follow.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  const int item = static_cast<int>(reinterpret_cast<std::intptr_t>(position)) - 1;
  const int next = GetNextItem(item, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next + 1));
  return item;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  const int item = HitTest(&info);
  if (flags)
    *flags = info.flags;
  return item;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT code) const {
  if (!rect)
    return FALSE;
  // The message reads the wanted area from left and then overwrites the whole rectangle with the
  // result.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(
      SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const {
  // The column goes in through top and the area through left, so whatever the caller's rectangle
  // held before is lost.
  rect.top = subItem;
  rect.left = area;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item),
                                       reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect))));
}

CEdit* CListCtrl::EditLabel(int item) {
  return static_cast<CEdit*>(CWnd::FromHandle(
      reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELW, static_cast<WPARAM>(item)))));
}

CSize CListCtrl::SetIconSpacing(int cx, int cy) {
  const auto old = static_cast<std::uintptr_t>(
      SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy))));
  return CSize(LOWORD(old), HIWORD(old));
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  // The data travels in wParam and the function in lParam, the reverse of the parameter order
  // here.
  return static_cast<BOOL>(
      SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}

// Does nothing by default. A derived class overrides it to paint the rows of an LVS_OWNERDRAWFIXED
// list.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Receives the WM_DRAWITEM that ReportView::drawRow() sent to the parent once it is reflected back
// to the control. Returning TRUE marks it as handled; other messages go to the base class.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
      *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// CListView.
IMPLEMENT_DYNCREATE(CListView, CView)

BEGIN_MESSAGE_MAP(CListView, CView)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CListView::~CListView() {
  // The alias only borrows the view's handle. It is cleared before the member is destroyed, so its
  // own destructor finds no window to act on.
  m_listAlias.m_hWnd = nullptr;
}

BOOL CListView::PreCreateWindow(CREATESTRUCTW& cs) {
  AfxRegisterCommonControlClasses();
  // The view's window itself is the list control, so the view and the list share one handle.
  cs.lpszClass = u"SysListView32";
  return CView::PreCreateWindow(cs);
}

CListCtrl& CListView::GetListCtrl() const {
  // The handle is copied on each call, so the alias follows the view's window. Before the window
  // exists, the returned control has a null handle.
  m_listAlias.m_hWnd = m_hWnd;
  return m_listAlias;
}
