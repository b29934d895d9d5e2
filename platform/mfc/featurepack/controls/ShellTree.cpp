// The shell tree: the file system's folders, read when a folder first opens (the reflected
// expanding notification), with a context menu whose refresh commands reach the owner.

#include "platform/mfc/featurepack/controls/AfxControlsEx.h"

#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace lumdex::featurepack;

namespace {

// Whether the folder holds a folder (the item's button).
bool hasSubfolders(const QString& path) {
  // Only the first entry is asked for, so the cost doesn't grow with the folder's size. The
  // Readable flag leaves out folders the process may not read.
  QDirIterator entries(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable);
  return entries.hasNext();
}

QString normalised(const QString& path) {
  QString result = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
  return result.isEmpty() ? QStringLiteral("/") : result;
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCShellTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CMFCShellTreeCtrl, CTreeCtrl)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, &CMFCShellTreeCtrl::OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_DELETEITEMW, &CMFCShellTreeCtrl::OnDeleteItem)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CMFCShellTreeCtrl::CMFCShellTreeCtrl() = default;

CMFCShellTreeCtrl::~CMFCShellTreeCtrl() = default;

BOOL CMFCShellTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CTreeCtrl::Create(style, rect, parent, id);
}

int CMFCShellTreeCtrl::OnCreate(LPCREATESTRUCTW createStruct) {
  // The base goes first, and -1 gives up the creation, so the roots are read only for a window
  // that stays.
  if (CWnd::OnCreate(createStruct) == -1)
    return -1;
  FillRoots();
  return 0;
}

void CMFCShellTreeCtrl::FillRoots() {
  // The old items report their deletion to OnDeleteItem, which frees their path strings. Opened
  // folders and the selection go too; the folders are read again when they next open.
  DeleteAllItems();
  // The file system's root and the home folder.
  const QString home = QDir::homePath();
  for (const QString& path : {QStringLiteral("/"), home}) {
    if (path.isEmpty())
      continue;
    // The item keeps only this string's address as its data. The string stays at that address when
    // m_paths grows, and it passes to m_paths only once the item exists; after a failed insert it
    // dies with this turn of the loop.
    auto owned = std::make_unique<CString>(u16(path).c_str());
    TVINSERTSTRUCT insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    // The file name of "/" is empty, so the root gets its text here.
    const std::u16string name =
        path == QLatin1String("/") ? std::u16string(u"/") : u16(QFileInfo(path).fileName());
    insert.item.pszText = const_cast<LPWSTR>(name.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(owned.get());
    // Gives a button to an item without children; opening it is what makes OnItemExpanding read
    // the folder.
    insert.item.cChildren = hasSubfolders(path) ? 1 : 0;
    if (InsertItem(&insert))
      m_paths.push_back(std::move(owned));
  }
}

void CMFCShellTreeCtrl::Refresh() {
  FillRoots();
}

BOOL CMFCShellTreeCtrl::GetItemPath(CString& path, HTREEITEM item) const {
  // A null item or one without data gives FALSE and leaves the caller's path as it was.
  const auto* owned = item ? reinterpret_cast<const CString*>(GetItemData(item)) : nullptr;
  if (!owned)
    return FALSE;
  path = *owned;
  return TRUE;
}

// Appends without looking for items already there, so the caller must make sure the item has no
// children, or they would show twice.
void CMFCShellTreeCtrl::FillItem(HTREEITEM item) {
  CString path;
  if (!GetItemPath(path, item))
    return;
  QDir folder(qText(path));
  // Hidden folders aren't asked for, so they get no items and SelectPath can't descend through
  // them.
  const QFileInfoList entries = folder.entryInfoList(
      QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  SetRedraw(FALSE);
  for (const QFileInfo& entry : entries) {
    auto owned = std::make_unique<CString>(u16(entry.absoluteFilePath()).c_str());
    TVINSERTSTRUCT insert{};
    insert.hParent = item;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    const std::u16string name = u16(entry.fileName());
    insert.item.pszText = const_cast<LPWSTR>(name.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(owned.get());
    insert.item.cChildren = hasSubfolders(entry.absoluteFilePath()) ? 1 : 0;
    if (InsertItem(&insert))
      m_paths.push_back(std::move(owned));
  }
  if (entries.isEmpty()) {
    // No button for a folder without folders.
    TVITEM state{};
    state.mask = TVIF_HANDLE | TVIF_CHILDREN;
    state.hItem = item;
    state.cChildren = 0;
    SetItem(&state);
  }
  SetRedraw(TRUE);
}

void CMFCShellTreeCtrl::OnItemExpanding(NMHDR* header, LRESULT* result) {
  const auto* expanding = reinterpret_cast<const NMTREEVIEWW*>(header);
  *result = 0;
  // The low two bits hold the action, the higher ones flags such as TVE_COLLAPSERESET. Collapses
  // leave here, and the zero result lets them go on.
  if ((expanding->action & 3) != TVE_EXPAND)
    return;
  HTREEITEM item = expanding->itemNew.hItem;
  // Filled once until a collapse with reset drops the children.
  if (!GetChildItem(item))
    FillItem(item);
}

void CMFCShellTreeCtrl::OnDeleteItem(NMHDR* header, LRESULT* result) {
  const auto* deleted = reinterpret_cast<const NMTREEVIEWW*>(header);
  const auto* owned = reinterpret_cast<const CString*>(deleted->itemOld.lParam);
  // Matches by address, not by text: the home folder can stand both as a root and below "/", and
  // each of the two items has its own string.
  m_paths.erase(std::remove_if(m_paths.begin(), m_paths.end(),
                               [owned](const auto& path) { return path.get() == owned; }),
                m_paths.end());
  *result = 0;
}

BOOL CMFCShellTreeCtrl::SelectPath(LPCTSTR path) {
  if (!path || !*path)
    return FALSE;
  // For "/home/u/docs" with the roots "/" and "/home/u", both hold the path; the lengths 1 and 7
  // choose the home root.
  const QString wanted = normalised(qText(path));
  if (!QFileInfo(wanted).isDir())
    return FALSE;
  // From the root whose folder holds the path (the deeper root first), down the folders.
  HTREEITEM best = nullptr;
  int bestLength = -1;
  for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) {
    CString rootPath;
    GetItemPath(rootPath, root);
    const QString base = normalised(qText(rootPath));
    // The added slash keeps "/home/user2" out of "/home/user". "/" has its own test, since "//"
    // would begin no cleaned path.
    const bool inside =
        wanted == base || base == QLatin1String("/") || wanted.startsWith(base + QLatin1Char('/'));
    if (inside && base.size() > bestLength) {
      best = root;
      bestLength = static_cast<int>(base.size());
    }
  }
  HTREEITEM item = best;
  while (item) {
    CString itemPath;
    GetItemPath(itemPath, item);
    const QString current = normalised(qText(itemPath));
    if (current == wanted) {
      EnsureVisible(item);
      return SelectItem(item);
    }
    // Expanding makes OnItemExpanding read the folder, so the children exist before the search
    // below. Each turn goes one level down, and without a fitting child the loop ends in FALSE.
    Expand(item, TVE_EXPAND);
    HTREEITEM next = nullptr;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
      CString childPath;
      GetItemPath(childPath, child);
      const QString candidate = normalised(qText(childPath));
      if (wanted == candidate || wanted.startsWith(candidate + QLatin1Char('/'))) {
        next = child;
        break;
      }
    }
    item = next;
  }
  return FALSE;
}

void CMFCShellTreeCtrl::OnContextMenu(CWnd*, CPoint point) {
  if (!m_bContextMenu)
    return;
  // The item under the pointer becomes the selected one.
  CPoint client = point;
  // HitTest takes client coordinates, while the menu below still needs the screen point, hence the
  // copy.
  ScreenToClient(&client);
  if (HTREEITEM item = HitTest(client))
    SelectItem(item);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kRefreshCommand, u"刷新(&R)");
  menu.AppendMenu(MF_STRING, kRefreshParentCommand, u"刷新上级文件夹(&P)");
  // The choice comes back as the return value. It is posted, not sent, so the owner acts on it
  // after this handler is done and may then delete the items by Refresh.
  const UINT command = CMFCPopupMenu::TrackCommand(this, point.x, point.y, menu.m_hMenu, FALSE);
  // The owner re-reads the folders.
  if ((command == kRefreshCommand || command == kRefreshParentCommand) && GetOwner())
    GetOwner()->PostMessage(AFX_WM_ON_AFTER_SHELL_COMMAND, command, 0);
}
