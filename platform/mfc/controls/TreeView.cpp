// The tree view "SysTreeView32": items with text, images and data on Qt's tree view. Its window
// procedure answers the TVM_ messages and notifies the parent with WM_NOTIFY: selection changes,
// expansion (filled on demand: an item may have children it has not got yet), keys and clicks.

#include "platform/mfc/controls/AfxCmn.h"

#include "platform/mfc/controls/internal/ControlWindows.h"
#include "platform/mfc/internal/AfxInternal.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

DWORD styleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

// Copies at most capacity - 1 characters and ends them with a zero, returning the length without
// that zero. With capacity 4, "hello" becomes "hel" and the result is 3. A null buffer or a
// capacity below 1 writes nothing and returns 0.
int copyOut(const std::u16string& text, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0)
    return 0;
  const int length = std::min<int>(capacity - 1, static_cast<int>(text.size()));
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
  return length;
}

// One item of the tree. The parent and children pointers do not own anything: the nodes map of the
// control does, and since it holds each node through a unique_ptr, a node's address stays the same
// while other items come and go. The Qt indexes rely on that address.
struct Node {
  UINT id = 0;
  Node* parent = nullptr;
  std::vector<Node*> children;
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  LPARAM data = 0;
  // TVIS_ bits. select() and expand() keep TVIS_SELECTED and TVIS_EXPANDED in step with the view,
  // so other code should change those two through them.
  UINT state = 0;
  int childrenHint = 0; // TVIF_CHILDREN: non-zero shows a button before children exist
};

// The handle given to callers is the id, not the address, so a handle to a deleted item can be
// looked up and found missing without touching freed memory. The root has id 0 and therefore
// yields a null handle, like a null node.
HTREEITEM handleOf(const Node* node) {
  return node ? reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(node->id)) : nullptr;
}

class TreeControl;

// Presents the Node tree to Qt without a copy. Each index carries the Node pointer as its internal
// pointer, and the hidden root corresponds to the invalid index. Changes to a children vector must
// be bracketed by the begin and end calls that are made public below.
class TreeModel : public QAbstractItemModel {
public:
  explicit TreeModel(std::shared_ptr<TreeControl> control)
      : m_owner(std::move(control)), m_control(*m_owner) {}
  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QModelIndex indexOf(const Node* node) const;
  Node* nodeOf(const QModelIndex& index) const;
  using QAbstractItemModel::beginInsertRows;
  using QAbstractItemModel::beginRemoveRows;
  using QAbstractItemModel::endInsertRows;
  using QAbstractItemModel::endRemoveRows;
  void changed(const Node* node) {
    const QModelIndex at = indexOf(node);
    if (at.isValid())
      emit dataChanged(at, at);
  }

private:
  // Must stay declared before m_control: members are initialised in declaration order, and the
  // reference is taken from this pointer.
  std::shared_ptr<TreeControl> m_owner; // the Qt objects keep the state alive
  TreeControl& m_control;
};

// The state behind one window. Messages from the program and signals from the Qt view both end in
// select(), expand(), insert() and remove(), which change the nodes, bring the view in line and
// notify the parent. Qt objects share ownership of this object, while it refers to them by plain
// pointers, so no ownership cycle arises.
class TreeControl : public std::enable_shared_from_this<TreeControl> {
public:
  explicit TreeControl(HWND window) : m_window(window) { root.id = 0; }
  LRESULT create();
  LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window;
  Node root;
  std::map<UINT, std::unique_ptr<Node>> nodes;
  // Counts upwards from 1: 0 is kept for the root and the null handle, and the id of a deleted
  // item is not given out again unless the counter wraps.
  UINT nextId = 1;
  // Indexed by the TVSIL_ kind, 0 to 2. All are stored and returned on request, but drawing and
  // icon size use the TVSIL_NORMAL entry alone.
  HIMAGELIST lists[3] = {nullptr, nullptr, nullptr};
  TreeModel* model = nullptr;
  QTreeView* view = nullptr;
  Node* selected = nullptr;
  // Above zero while this code itself moves the view. The signal handlers then ignore what Qt
  // emits, which would otherwise come back as a second user action. It is a counter and not a flag
  // because guarded sections can nest.
  int syncing = 0;
  // Tells the selection handler whether a change came from the mouse or the keyboard.
  bool mouseDown = false;

  // Null for a handle that is unknown, deleted or zero, since no id in the map is 0.
  Node* find(HTREEITEM item) {
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(item));
    const auto found = nodes.find(id);
    return found == nodes.end() ? nullptr : found->second.get();
  }
  // Resolves a handle that names a parent: null and TVI_ROOT both mean the top level. An unknown
  // handle still gives null, so callers must check.
  Node* parentOf(HTREEITEM item) {
    if (!item || item == TVI_ROOT)
      return &root;
    return find(item);
  }
  // Fills the common header and sends it synchronously, returning the parent's answer. The header
  // is the first member of the larger notification structures, so its address also serves as
  // theirs. Without a window or a parent the answer is 0, which select() and expand() take as
  // consent.
  LRESULT notify(int code, NMHDR* header) const {
    if (!m_window)
      return 0;
    HWND parent = GetParent(m_window);
    header->hwndFrom = m_window;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_window));
    header->code = static_cast<UINT>(code);
    return parent
               ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header))
               : 0;
  }
  // Fills an item description for a notification. For a null node, such as the old item when
  // nothing was selected, only the mask and a null handle are set, so the caller must pass a
  // zeroed structure. The text is not included, and the mask says so.
  static void describe(const Node* node, TVITEMW& item) {
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = handleOf(node);
    if (node) {
      item.lParam = node->data;
      item.state = node->state;
      item.iImage = node->image;
      item.iSelectedImage = node->selectedImage;
    }
  }
  // Position of the viewport inside the view. The TVM_ messages use the view's coordinates,
  // whereas indexAt() and visualRect() use those of the viewport. Subtract this on the way in and
  // add it on the way out.
  QPoint clientOffset() const { return view->viewport()->mapTo(view, QPoint(0, 0)); }
  Node* insert(const TVINSERTSTRUCTW& insert);
  void remove(Node* node);
  bool select(Node* node, UINT action);
  bool expand(Node* node, UINT code, bool byUser);
  void showExpanded(Node* node, bool expanded);
  void notifyMouse(int code, QPoint position);
  void applyStyle();
};

TreeControl* controlOf(HWND window) {
  return lumdex::mfc::ControlWindows<TreeControl>::of(window);
}

// An invalid parent stands for the root, so its children are the top-level rows. Rows or columns
// out of range give an invalid index.
QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* owner = parent.isValid() ? nodeOf(parent) : &m_control.root;
  if (!owner || column != 0 || row < 0 || row >= static_cast<int>(owner->children.size()))
    return {};
  return createIndex(row, 0, owner->children[static_cast<std::size_t>(row)]);
}

// For a top-level item the parent is the root, which indexOf() turns into the invalid index, as Qt
// expects.
QModelIndex TreeModel::parent(const QModelIndex& child) const {
  const Node* node = nodeOf(child);
  return node ? indexOf(node->parent) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  const Node* owner = parent.isValid() ? nodeOf(parent) : &m_control.root;
  return owner ? static_cast<int>(owner->children.size()) : 0;
}

// Also true for an item without children whose hint is set. Qt then draws the expand button
// although rowCount() is 0, and the parent gets the chance to fill the item when it is opened.
bool TreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* owner = parent.isValid() ? nodeOf(parent) : &m_control.root;
  return owner && (!owner->children.empty() || owner->childrenHint != 0);
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  const Node* node = nodeOf(index);
  if (!node)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return QString::fromUtf16(node->text.data(), static_cast<qsizetype>(node->text.size()));
  case Qt::DecorationRole: {
    // The picture depends on the selection, so select() has to report both the old and the new
    // item as changed.
    const int image = node == m_control.selected ? node->selectedImage : node->image;
    const QImage picture = lumdex::mfc::imageListImage(m_control.lists[TVSIL_NORMAL], image);
    return picture.isNull() ? QVariant() : QVariant(QPixmap::fromImage(picture));
  }
  case Qt::FontRole:
    if (node->state & TVIS_BOLD) {
      QFont font;
      font.setBold(true);
      return font;
    }
    return {};
  default:
    return {};
  }
}

// Nodes do not store their row, so it is searched among the siblings each time. The cost grows
// with the number of siblings. The root, a null node and a node already taken out of its parent
// give the invalid index.
QModelIndex TreeModel::indexOf(const Node* node) const {
  if (!node || node == &m_control.root || !node->parent)
    return {};
  const auto& siblings = node->parent->children;
  const auto found = std::find(siblings.begin(), siblings.end(), node);
  if (found == siblings.end())
    return {};
  return createIndex(static_cast<int>(found - siblings.begin()), 0, const_cast<Node*>(node));
}

Node* TreeModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// Builds the node first, then finds its position, and only then touches the tree between the
// model's begin and end calls. An unknown parent handle gives null. The view and model must exist,
// so create() has to run before this.
Node* TreeControl::insert(const TVINSERTSTRUCTW& insert) {
  Node* parent = parentOf(insert.hParent);
  if (!parent || nodes.size() >= 0x7FFFFFF0)
    return nullptr;
  auto made = std::make_unique<Node>();
  made->id = nextId++;
  made->parent = parent;
  const TVITEMW& item = insert.item;
  if ((item.mask & TVIF_TEXT) && item.pszText)
    made->text = item.pszText;
  if (item.mask & TVIF_IMAGE)
    made->image = item.iImage;
  // Without an image of its own for the selected state, the item keeps its normal one when
  // selected.
  made->selectedImage = (item.mask & TVIF_SELECTEDIMAGE) ? item.iSelectedImage : made->image;
  if (item.mask & TVIF_PARAM)
    made->data = item.lParam;
  // Selection and expansion cannot be set at insertion, because the view and the parent would not
  // learn of them. Only bits named in stateMask are taken.
  if (item.mask & TVIF_STATE)
    made->state = item.state & item.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
  if (item.mask & TVIF_CHILDREN)
    made->childrenHint = item.cChildren;
  auto& siblings = parent->children;
  std::size_t position = siblings.size();
  if (insert.hInsertAfter == TVI_FIRST) {
    position = 0;
  } else if (insert.hInsertAfter == TVI_SORT) {
    position = 0;
    // Walks past every sibling that compares less or equal, ignoring case, so an equal text lands
    // after the existing ones. Inserting "banana" into "Apple", "Cherry" passes "Apple" and stops
    // at position 1. This assumes siblings that are already sorted, as the walk ends at the first
    // greater text.
    const QString text =
        QString::fromUtf16(made->text.data(), static_cast<qsizetype>(made->text.size()));
    while (position < siblings.size() &&
           QString::fromUtf16(siblings[position]->text.data(),
                              static_cast<qsizetype>(siblings[position]->text.size()))
                   .compare(text, Qt::CaseInsensitive) <= 0)
      ++position;
  } else if (insert.hInsertAfter && insert.hInsertAfter != TVI_LAST) {
    // Takes the place right behind the named sibling. If the handle is unknown or belongs to
    // another parent, position keeps its initial value and the item goes to the end.
    if (Node* after = find(insert.hInsertAfter); after && after->parent == parent) {
      position = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), after) -
                                          siblings.begin() + 1);
    }
  }
  Node* node = made.get();
  // Qt must be told the row before the vector changes, and endInsertRows() must follow once the
  // new child can be reached.
  model->beginInsertRows(model->indexOf(parent), static_cast<int>(position),
                         static_cast<int>(position));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), node);
  nodes[node->id] = std::move(made);
  model->endInsertRows();
  return node;
}

// Deletes an item with its whole subtree, deepest items first. Called with the root it empties the
// tree but keeps the root itself.
void TreeControl::remove(Node* node) {
  // Children first; each deleted item is reported.
  while (!node->children.empty())
    remove(node->children.back());
  if (node == &root)
    return;
  // Sent while the node is still in the tree and the map, so the parent can read its data value
  // from itemOld, for example to free what it points to.
  NMTREEVIEWW deleted{};
  describe(node, deleted.itemOld);
  notify(TVN_DELETEITEMW, &deleted.hdr);
  if (selected == node)
    selected = nullptr;
  Node* parent = node->parent;
  auto& siblings = parent->children;
  // The row is looked up after the notification, not before, because the parent's handler may have
  // changed the siblings.
  const auto found = std::find(siblings.begin(), siblings.end(), node);
  if (found == siblings.end())
    return;
  const int row = static_cast<int>(found - siblings.begin());
  // Qt may move its current item to a neighbour when the row goes. The guard keeps that from being
  // treated as a selection by the user.
  ++syncing;
  model->beginRemoveRows(model->indexOf(parent), row, row);
  siblings.erase(found);
  model->endRemoveRows();
  // Destroys the node, so this has to come after endRemoveRows() and the node must not be used
  // below.
  nodes.erase(node->id);
  // Drops the neighbour that Qt may have chosen, so that the view shows no current item when the
  // control has none.
  if (!selected)
    view->selectionModel()->clearCurrentIndex();
  --syncing;
}

// Makes the node the selected item, or clears the selection for null. The parent is asked first
// and can refuse, then told afterwards. Returns false only on refusal.
bool TreeControl::select(Node* node, UINT action) {
  if (node == selected) {
    // No notification is sent for an unchanged selection, but the view is still set in case its
    // current item differs.
    ++syncing;
    view->setCurrentIndex(model->indexOf(node));
    --syncing;
    return true;
  }
  NMTREEVIEWW change{};
  change.action = action;
  describe(selected, change.itemOld);
  describe(node, change.itemNew);
  // A non-zero answer refuses the change. When the user clicked, Qt has already moved its current
  // item, so the view is put back on the old selection.
  if (notify(TVN_SELCHANGINGW, &change.hdr)) {
    ++syncing;
    view->setCurrentIndex(model->indexOf(selected));
    --syncing;
    return false;
  }
  Node* old = selected;
  if (old)
    old->state &= ~TVIS_SELECTED;
  selected = node;
  if (node) {
    node->state |= TVIS_SELECTED;
    // The parents open so that the item shows.
    for (Node* parent = node->parent; parent && parent != &root; parent = parent->parent) {
      // Not a user action, so a parent item that was already expanded once opens without being
      // reported again.
      if (!(parent->state & TVIS_EXPANDED))
        expand(parent, TVE_EXPAND, false);
    }
  }
  ++syncing;
  view->setCurrentIndex(model->indexOf(node));
  if (node)
    view->scrollTo(model->indexOf(node));
  --syncing;
  // Both items are redrawn because data() picks the picture by comparing with the selected node,
  // which has just changed.
  if (old)
    model->changed(old);
  if (node)
    model->changed(node);
  // The structure is filled anew: the state bits have changed since the first notification, and
  // the parent's handler could have written to it.
  change = NMTREEVIEWW{};
  change.action = action;
  describe(old, change.itemOld);
  describe(node, change.itemNew);
  notify(TVN_SELCHANGEDW, &change.hdr);
  return true;
}

// Changes only the view, under the guard, so that Qt's expanded and collapsed signals do not lead
// back into expand(). The state bits are left to the caller.
void TreeControl::showExpanded(Node* node, bool expanded) {
  ++syncing;
  const QModelIndex at = model->indexOf(node);
  if (expanded)
    view->expand(at);
  else
    view->collapse(at);
  --syncing;
}

// TVM_EXPAND and the user's clicks. An item expanded once is not reported again to TVM_EXPAND
// until a collapse with TVE_COLLAPSERESET removed its children.
bool TreeControl::expand(Node* node, UINT code, bool byUser) {
  if (!node || node == &root)
    return false;
  // The low two bits hold the action and the higher ones are flags. TVE_COLLAPSE with
  // TVE_COLLAPSERESET is 0x8001, which leaves 1, TVE_COLLAPSE. The flag itself is tested further
  // down on the full code.
  UINT action = code & 3;
  if (action == TVE_TOGGLE)
    action = (node->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
  if (action == TVE_EXPAND) {
    // Nothing to show and nothing promised: the view is folded again, as a click may have opened
    // it already.
    if (node->children.empty() && node->childrenHint == 0) {
      showExpanded(node, false);
      return false;
    }
    // A user's click is always reported. TVM_EXPAND reports only while the item has never been
    // expanded, which is when its children may have to be supplied.
    const bool report = byUser || !(node->state & TVIS_EXPANDEDONCE);
    if (report) {
      // The parent can insert the missing children while it handles this notification, before the
      // view opens the item. A non-zero answer refuses the expansion.
      NMTREEVIEWW expanding{};
      expanding.action = TVE_EXPAND;
      describe(node, expanding.itemNew);
      if (notify(TVN_ITEMEXPANDINGW, &expanding.hdr) || !find(handleOf(node))) {
        if (find(handleOf(node)))
          showExpanded(node, false);
        return false;
      }
    }
    // Set before the second notification, so the parent sees the item as expanded in
    // itemNew.state.
    node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    showExpanded(node, true);
    if (report) {
      NMTREEVIEWW expanded{};
      expanded.action = TVE_EXPAND;
      describe(node, expanded.itemNew);
      notify(TVN_ITEMEXPANDEDW, &expanded.hdr);
    }
    return true;
  }
  if (action != TVE_COLLAPSE)
    return false;
  // An item with only a hint has no children to hide, so the collapse fails without a
  // notification.
  if (node->children.empty())
    return false;
  const bool report = byUser || !(node->state & TVIS_EXPANDEDONCE);
  if (report) {
    NMTREEVIEWW collapsing{};
    collapsing.action = TVE_COLLAPSE;
    describe(node, collapsing.itemNew);
    if (notify(TVN_ITEMEXPANDINGW, &collapsing.hdr)) {
      // On refusal the view follows the unchanged state bit, which reopens an item that the user's
      // click had already folded.
      showExpanded(node, (node->state & TVIS_EXPANDED) != 0);
      return false;
    }
  }
  node->state &= ~TVIS_EXPANDED;
  showExpanded(node, false);
  if (code & TVE_COLLAPSERESET) {
    // The children go; the next expansion asks for them again.
    if (selected && selected != node) {
      // Looks upwards from the selected item. If it lies below the collapsing node, the selection
      // moves to that node while the old item still exists. Should the parent refuse, remove()
      // clears the selection when it reaches the item.
      for (Node* up = selected->parent; up; up = up->parent) {
        if (up == node) {
          select(node, TVC_UNKNOWN);
          break;
        }
      }
    }
    while (!node->children.empty())
      remove(node->children.back());
    // Makes the next TVM_EXPAND report again. With its children gone, the item keeps its button
    // and can be expanded only if its childrenHint is non-zero.
    node->state &= ~TVIS_EXPANDEDONCE;
  }
  if (report) {
    NMTREEVIEWW collapsed{};
    collapsed.action = TVE_COLLAPSE;
    describe(node, collapsed.itemNew);
    notify(TVN_ITEMEXPANDEDW, &collapsed.hdr);
  }
  return true;
}

// Sends the bare header, which has no field for a point. A parent that needs the item under the
// mouse has to find it, for instance with TVM_HITTEST.
void TreeControl::notifyMouse(int code, QPoint position) {
  NMHDR header{};
  (void)position;
  notify(code, &header);
}

// Brings the view in line with the window style and the normal image list. It runs at creation, on
// WM_STYLECHANGED and after a list is set, because a new list can change the icon size. Without a
// list the size is 16 by 16.
void TreeControl::applyStyle() {
  const DWORD style = styleOf(m_window);
  view->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
  view->setItemsExpandable((style & TVS_HASBUTTONS) != 0 || (style & TVS_LINESATROOT) != 0);
  int width = 16;
  int height = 16;
  if (lists[TVSIL_NORMAL])
    ImageList_GetIconSize(lists[TVSIL_NORMAL], &width, &height);
  view->setIconSize(QSize(width, height));
}

// Watches the view's input and turns it into notifications. Its filter returns false throughout,
// so Qt still handles each event afterwards, and the parent hears of a click or key before the
// view reacts to it.
class TreeInput : public QObject {
public:
  explicit TreeInput(std::shared_ptr<TreeControl> control)
      : m_owner(std::move(control)), m_control(*m_owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (!m_control.m_window)
      return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Set before Qt handles the press, so a selection change caused by it is reported as
      // TVC_BYMOUSE.
      m_control.mouseDown = true;
      return false;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      m_control.mouseDown = false;
      if (mouse->button() == Qt::LeftButton) {
        m_control.notifyMouse(NM_CLICK, mouse->position().toPoint());
      } else if (mouse->button() == Qt::RightButton) {
        m_control.notifyMouse(NM_RCLICK, mouse->position().toPoint());
        const QPoint screen = mouse->globalPosition().toPoint();
        // The screen position travels as two 16-bit halves. On a monitor left of the main one x
        // can be negative: -5 is packed as 0xFFFB, so the receiver must read the halves as signed.
        SendMessageW(m_control.m_window, WM_CONTEXTMENU,
                     reinterpret_cast<WPARAM>(m_control.m_window),
                     MAKELPARAM(static_cast<WORD>(screen.x()), static_cast<WORD>(screen.y())));
      }
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        m_control.notifyMouse(NM_DBLCLK, static_cast<QMouseEvent*>(event)->position().toPoint());
      return false;
    case QEvent::KeyPress: {
      NMTVKEYDOWN down{};
      down.wVKey =
          static_cast<WORD>(lumdex::widgets::virtualKeyOf(static_cast<QKeyEvent*>(event)->key()));
      // Keys without a virtual key code are not reported.
      if (down.wVKey)
        m_control.notify(TVN_KEYDOWN, &down.hdr);
      return false;
    }
    default:
      return false;
    }
  }

private:
  std::shared_ptr<TreeControl> m_owner;
  TreeControl& m_control;
};

// Builds the Qt side. The object must already be held by a shared_ptr, since shared_from_this() is
// used, so this cannot move into the constructor. The model and the input filter become children
// of the view and are deleted with it.
LRESULT TreeControl::create() {
  view = new QTreeView;
  model = new TreeModel(shared_from_this());
  model->setParent(view);
  view->setModel(model);
  view->setHeaderHidden(true);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFocusPolicy(Qt::StrongFocus);
  auto* filter = new TreeInput(shared_from_this());
  filter->setParent(view);
  // Mouse events arrive at the viewport and key events at the view, so the filter is needed on
  // both.
  view->viewport()->installEventFilter(filter);
  view->installEventFilter(filter);
  // The handlers capture the window and look the control up on each signal, so a signal that comes
  // when the window has no control any more is ignored.
  HWND window = m_window;
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                   [window](const QModelIndex& current) {
                     TreeControl* control = controlOf(window);
                     if (!control || control->syncing)
                       return;
                     control->select(control->model->nodeOf(current),
                                     control->mouseDown ? TVC_BYMOUSE : TVC_BYKEYBOARD);
                   });
  // Qt has already opened or closed the item when these two signals arrive. expand() therefore
  // only confirms the state, or undoes it if the parent refuses.
  QObject::connect(view, &QTreeView::expanded, view, [window](const QModelIndex& index) {
    TreeControl* control = controlOf(window);
    if (control && !control->syncing)
      control->expand(control->model->nodeOf(index), TVE_EXPAND, true);
  });
  QObject::connect(view, &QTreeView::collapsed, view, [window](const QModelIndex& index) {
    TreeControl* control = controlOf(window);
    if (control && !control->syncing)
      control->expand(control->model->nodeOf(index), TVE_COLLAPSE, true);
  });
  lumdex::widgets::hostWidget(window, view);
  applyStyle();
  return 0;
}

// Answers the control's messages. Handles are resolved through find(), so an unknown one leads to
// a failure result. What is not handled goes to DefWindowProcW.
LRESULT TreeControl::message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case TVM_INSERTITEMW: {
    const auto* insertion = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
    return insertion ? reinterpret_cast<LRESULT>(handleOf(insert(*insertion))) : 0;
  }
  case TVM_DELETEITEM: {
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    // Null and TVI_ROOT both mean the whole tree, as remove() on the root deletes all items.
    Node* node = (!item || item == TVI_ROOT) ? &root : find(item);
    if (!node)
      return FALSE;
    remove(node);
    return TRUE;
  }
  case TVM_EXPAND:
    return expand(find(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false);
  case TVM_GETCOUNT:
    // The root is not in the map and so is not counted.
    return static_cast<LRESULT>(nodes.size());
  case TVM_SETIMAGELIST: {
    const auto kind = static_cast<int>(wParam);
    if (kind < 0 || kind > 2)
      return 0;
    HIMAGELIST old = lists[kind];
    // Only the handle is stored. The previous one goes back to the caller, and neither list is
    // destroyed here.
    lists[kind] = reinterpret_cast<HIMAGELIST>(lParam);
    applyStyle();
    view->viewport()->update();
    return reinterpret_cast<LRESULT>(old);
  }
  case TVM_GETIMAGELIST: {
    const auto kind = static_cast<int>(wParam);
    return kind >= 0 && kind <= 2 ? reinterpret_cast<LRESULT>(lists[kind]) : 0;
  }
  case TVM_GETNEXTITEM: {
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    Node* node = find(item);
    const auto sibling = [](Node* of, int step) -> Node* {
      if (!of || !of->parent)
        return nullptr;
      auto& siblings = of->parent->children;
      // Moves by position among the siblings. With A, B, C, a step of 1 from B gives index 2, C;
      // from C it gives 3, outside the vector, so the result is null.
      const auto at = std::find(siblings.begin(), siblings.end(), of) - siblings.begin() + step;
      return at >= 0 && at < static_cast<std::ptrdiff_t>(siblings.size())
                 ? siblings[static_cast<std::size_t>(at)]
                 : nullptr;
    };
    Node* result = nullptr;
    switch (static_cast<UINT>(wParam)) {
    case TVGN_ROOT:
      result = root.children.empty() ? nullptr : root.children.front();
      break;
    case TVGN_NEXT:
      result = sibling(node, 1);
      break;
    case TVGN_PREVIOUS:
      result = sibling(node, -1);
      break;
    case TVGN_PARENT:
      // A top-level item has no parent as far as callers can see, as the root is internal.
      result = node && node->parent != &root ? node->parent : nullptr;
      break;
    case TVGN_CHILD: {
      Node* owner = (!item || item == TVI_ROOT) ? &root : node;
      result = owner && !owner->children.empty() ? owner->children.front() : nullptr;
      break;
    }
    case TVGN_CARET:
      result = selected;
      break;
    case TVGN_FIRSTVISIBLE:
      // Probes a point just inside the top left corner of the viewport; an empty view gives null.
      result = model->nodeOf(view->indexAt(QPoint(1, 1)));
      break;
    case TVGN_NEXTVISIBLE:
      result = node ? model->nodeOf(view->indexBelow(model->indexOf(node))) : nullptr;
      break;
    case TVGN_PREVIOUSVISIBLE:
      result = node ? model->nodeOf(view->indexAbove(model->indexOf(node))) : nullptr;
      break;
    default:
      break;
    }
    return reinterpret_cast<LRESULT>(handleOf(result));
  }
  case TVM_SELECTITEM:
    if (static_cast<UINT>(wParam) != TVGN_CARET)
      return TRUE;
    {
      auto item = reinterpret_cast<HTREEITEM>(lParam);
      // A null handle clears the selection. A handle that is not null but unknown fails and leaves
      // the selection as it was.
      Node* node = item ? find(item) : nullptr;
      if (item && !node)
        return FALSE;
      return select(node, TVC_UNKNOWN);
    }
  case TVM_GETITEMW: {
    auto* item = reinterpret_cast<TVITEMW*>(lParam);
    Node* node = item ? find(item->hItem) : nullptr;
    if (!node)
      return FALSE;
    // Only the fields named in the mask are written. The text is cut to the caller's buffer.
    if (item->mask & TVIF_TEXT)
      copyOut(node->text, item->pszText, item->cchTextMax);
    if (item->mask & TVIF_IMAGE)
      item->iImage = node->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
      item->iSelectedImage = node->selectedImage;
    if (item->mask & TVIF_PARAM)
      item->lParam = node->data;
    // A stateMask of 0 is taken as a request for all bits.
    if (item->mask & TVIF_STATE)
      item->state = node->state & (item->stateMask ? item->stateMask : 0xFFFFFFFFu);
    // Existing children count first and the hint only matters without them. The answer for real
    // children is 1, not their number.
    if (item->mask & TVIF_CHILDREN)
      item->cChildren = node->children.empty() ? node->childrenHint : 1;
    return TRUE;
  }
  case TVM_SETITEMW: {
    const auto* item = reinterpret_cast<const TVITEMW*>(lParam);
    Node* node = item ? find(item->hItem) : nullptr;
    if (!node)
      return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText)
      node->text = item->pszText;
    if (item->mask & TVIF_IMAGE)
      node->image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE)
      node->selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_PARAM)
      node->data = item->lParam;
    if (item->mask & TVIF_CHILDREN)
      node->childrenHint = item->cChildren;
    if (item->mask & TVIF_STATE) {
      // Selection and expansion change through their own messages.
      const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
      // Replaces just the bits in the mask. With state 0x10, mask 0x14 and new value 0x04, the old
      // bit is cleared and the result is 0x04.
      node->state = (node->state & ~mask) | (item->state & mask);
    }
    model->changed(node);
    return TRUE;
  }
  case TVM_HITTEST: {
    auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
    if (!info)
      return 0;
    const QPoint at = QPoint(info->pt.x, info->pt.y) - clientOffset();
    const QModelIndex index = view->indexAt(at);
    Node* node = model->nodeOf(index);
    info->hItem = handleOf(node);
    info->flags = TVHT_NOWHERE;
    if (node) {
      const QRect item = view->visualRect(index);
      // Everything left of the icon's right edge counts as the icon, provided there is an image
      // list. With the item starting at 20 and icons 16 wide, x = 35 is on the icon and x = 36 on
      // the label.
      info->flags = at.x() < item.left() + view->iconSize().width() && lists[TVSIL_NORMAL]
                        ? TVHT_ONITEMICON
                        : TVHT_ONITEMLABEL;
    }
    return reinterpret_cast<LRESULT>(info->hItem);
  }
  case TVM_GETITEMRECT: {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect)
      return FALSE;
    // The structure works both ways: on entry its first bytes hold the item handle, on return it
    // holds the rectangle. The handle must be read before the rectangle is written.
    HTREEITEM item = *reinterpret_cast<HTREEITEM*>(rect);
    Node* node = find(item);
    if (!node)
      return FALSE;
    QRect area = view->visualRect(model->indexOf(node));
    // An item inside a collapsed parent has no visible rectangle, so the call fails.
    if (!area.isValid())
      return FALSE;
    // With wParam zero the rectangle covers the full width of the row. Right and bottom are then
    // computed from width and height because RECT excludes its far edge: left 20 and width 50 give
    // 70, whereas QRect::right() would give 69.
    if (!wParam)
      area = QRect(0, area.top(), view->viewport()->width(), area.height());
    area.translate(clientOffset());
    *rect = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
  }
  case TVM_ENSUREVISIBLE: {
    Node* node = find(reinterpret_cast<HTREEITEM>(lParam));
    if (!node)
      return FALSE;
    // Opens the ancestors first, since scrollTo() can only bring an item into view that is not
    // hidden in a collapsed parent.
    for (Node* parent = node->parent; parent && parent != &root; parent = parent->parent) {
      if (!(parent->state & TVIS_EXPANDED))
        expand(parent, TVE_EXPAND, false);
    }
    view->scrollTo(model->indexOf(node));
    return TRUE;
  }
  case TVM_SORTCHILDREN: {
    Node* node = parentOf(reinterpret_cast<HTREEITEM>(lParam));
    if (!node)
      return FALSE;
    emit model->layoutAboutToBeChanged();
    // Sorts the direct children only and ignores case. The sort is stable, so items with equal
    // texts keep their order.
    std::stable_sort(node->children.begin(), node->children.end(), [](Node* a, Node* b) {
      return QString::fromUtf16(a->text.data(), static_cast<qsizetype>(a->text.size()))
                 .compare(
                     QString::fromUtf16(b->text.data(), static_cast<qsizetype>(b->text.size())),
                     Qt::CaseInsensitive) < 0;
    });
    emit model->layoutChanged();
    return TRUE;
  }
  case WM_STYLECHANGED:
    applyStyle();
    return 0;
  case WM_SETREDRAW:
    view->setUpdatesEnabled(wParam != 0);
    return 0;
  case WM_SETFOCUS:
    view->setFocus();
    return DefWindowProcW(m_window, message, wParam, lParam);
  default:
    return DefWindowProcW(m_window, message, wParam, lParam);
  }
}

} // namespace

namespace lumdex::mfc {

void registerTreeView() {
  ControlWindows<TreeControl>::registerClass(u"SysTreeView32");
}

} // namespace lumdex::mfc

// Registers the list and tree window classes. The static initialiser runs once, so calling this
// before each creation is harmless.
void AfxRegisterCommonControlClasses() {
  static const bool registered = [] {
    lumdex::mfc::registerListView();
    lumdex::mfc::registerTreeView();
    return true;
  }();
  (void)registered;
}

// CTreeCtrl.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The window class has to be registered before CreateEx can create a window from it.
  AfxRegisterCommonControlClasses();
  return CWnd::CreateEx(0, u"SysTreeView32", nullptr, style | WS_CHILD, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
  return reinterpret_cast<HTREEITEM>(
      SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
}

// The mask decides which of the arguments count; a value whose flag is missing is ignored. The
// const_cast is needed because the structure's text pointer also serves for reading back, but an
// insertion only reads from it.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = mask;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = data;
  return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0,
                    0, parent, after);
}

// Returns the list that was set before. Passing null removes the current one.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                  reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
}

CImageList* CTreeCtrl::GetImageList(int kind) const {
  return CImageList::FromHandle(
      reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

// Also true for an item whose children have only been announced through TVIF_CHILDREN.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_CHILDREN;
  description.hItem = item;
  return GetItem(&description) && description.cChildren != 0;
}

// Returns at most 1023 characters, as the buffer also holds the closing zero. An unknown item
// gives an empty string.
CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  std::u16string buffer(1024, u'\0');
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_TEXT;
  description.hItem = item;
  description.pszText = buffer.data();
  description.cchTextMax = static_cast<int>(buffer.size());
  if (!GetItem(&description))
    return CString();
  return CString(buffer.c_str());
}

// A null text leaves the item's text as it is, because TVM_SETITEMW skips a null pointer.
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_TEXT;
  description.hItem = item;
  description.pszText = const_cast<LPWSTR>(text);
  return SetItem(&description);
}

// Returns 0 for an unknown item as well as for a stored 0, so the result alone does not tell the
// two apart.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_PARAM;
  description.hItem = item;
  return GetItem(&description) ? static_cast<DWORD_PTR>(description.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_PARAM;
  description.hItem = item;
  description.lParam = static_cast<LPARAM>(data);
  return SetItem(&description);
}

// On failure both output values stay untouched.
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  description.hItem = item;
  if (!GetItem(&description))
    return FALSE;
  image = description.iImage;
  selectedImage = description.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  description.hItem = item;
  description.iImage = image;
  description.iSelectedImage = selectedImage;
  return SetItem(&description);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_STATE;
  description.hItem = item;
  description.stateMask = mask;
  return GetItem(&description) ? description.state & mask : 0;
}

// Only bits in the mask change. TVIS_SELECTED, TVIS_EXPANDED and TVIS_EXPANDEDONCE are filtered
// out by TVM_SETITEMW, so this cannot select or expand an item.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMW description{};
  description.mask = TVIF_HANDLE | TVIF_STATE;
  description.hItem = item;
  description.state = state;
  description.stateMask = mask;
  return SetItem(&description);
}

// The point is in the control's coordinates. Null means that no item is there, and flags may be
// null if the caller does not need the part that was hit.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info{};
  info.pt = point;
  HTREEITEM item = HitTest(&info);
  if (flags)
    *flags = info.flags;
  return item;
}

// Writes the item handle into the caller's rectangle, where TVM_GETITEMRECT expects it. If the
// call fails, the rectangle still holds those bytes and must not be used.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!rect)
    return FALSE;
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return static_cast<BOOL>(
      SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}
