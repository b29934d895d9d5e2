/*
 * Lists a drawing's layers in an owner-drawn list and its layer filters in a tree, and edits both
 * in place. List rows hold layer ids and tree items hold filter pointers; cell contents are read
 * from the database at each paint, so after an edit the list is simply invalidated. A click goes
 * through the hit test to ToggleCell, which records the layer's flags before writing them. Edits
 * reach the database at once. Cancelling therefore runs an undo and then writes back the recorded
 * flags, the former current layer and the removed filters.
 */
#include "app/drawing/LayerManagerDlg.h"

#include "app/drawing/LayerTable.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/layerfilters/OdLyLayerFilter.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdPalette.h"

#include <cstdlib>

namespace {

constexpr UINT kSetCurrentButton = 1053;
constexpr UINT kCurrentLabel = 1050;
constexpr UINT kFilterTree = 1128;
constexpr UINT kLayerList = 321;
constexpr UINT kCountLabel = 1051;
// Posted at the end of the dialog's set-up: the dialog is shown when it arrives.
constexpr UINT kShownMessage = WM_APP + 0x31;

// The dialog now open, or null. It owns nothing: OnInitDialog sets it, and both OnDestroy and the
// destructor clear it if it still points to their dialog.
CLayerManagerDlg* s_pShown = nullptr;

// The test hook's screen map ("LUMDEX_UI_MAP") follows the dialog's cells.
void writeUiMap() {
  // Does nothing when the variable is unset or empty, or before there is a main frame.
  if (const char* map = std::getenv("LUMDEX_UI_MAP"); map && *map)
    if (CLumdexApp* app = lumdexApp())
      if (CMainFrame* frame = app->mainFrame())
        frame->WriteUiMap(map);
}

// Column titles (string ids) and widths.
constexpr struct {
  // The position in this array is the column number that ToggleCell, DrawCell and OnOffCells test,
  // so moving an entry means changing those numbers too.
  UINT title;
  int width;
} kColumns[CLayerManagerDlg::kColumnCount] = {{595, 45}, {374, 120}, {593, 45}, {592, 45},
                                              {591, 45}, {417, 45},  {369, 85}, {368, 50},
                                              {367, 80}, {366, 45},  {365, 120}};

// Images of the cell image list.
enum CellImage {
  // The values are positions in the bitmap IDB_LAYER_CELLS, so they must follow the order of its
  // pictures.
  kLocked = 0,
  kUnlocked = 1,
  kBulbOn = 2,
  kBulbOff = 3,
  kFrozen = 4,
  kThawed = 5,
  kPlotted = 6,
  kNotPlotted = 7,
  kCurrent = 8,
  kInUse = 9
};

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString text(const OdString& value) {
  return CString(value.wideChars());
}

// Null when the id does not open or names something other than a layer; the callers test for that.
// The record stays open for as long as the returned pointer lives.
OdSmartPtr<OdDbLayerTableRecord> openLayer(const OdDbObjectId& id, OdDb::OpenMode mode) {
  OdSmartPtr<OdDbObject> object = id.openObjectOrNull(mode);
  return OdSmartPtr<OdDbLayerTableRecord>(dynamic_cast<OdDbLayerTableRecord*>(object.get()));
}

// Works for layers and linetypes alike, as both are symbol table records. Anything else gives an
// empty text.
CString nameOf(const OdDbObjectId& id) {
  OdSmartPtr<OdDbObject> object = id.openObjectOrNull();
  auto* record = dynamic_cast<OdDbSymbolTableRecord*>(object.get());
  return record ? text(record->getName()) : CString();
}

COLORREF rgbOf(const OdCmColor& colour) {
  if (colour.isByColor())
    return RGB(colour.red(), colour.green(), colour.blue());
  const OdUInt16 index = colour.colorIndex();
  // Keeps the index within 0 to 255 before the palette is read. Special values such as 256, by
  // layer, show as white.
  if (index >= 256)
    return RGB(255, 255, 255);
  // Words 0x00BBGGRR, as COLORREF.
  return static_cast<COLORREF>(odcmPaletteForBackground(0)[index]);
}

} // namespace

// Weights are hundredths of a millimetre, so 25 becomes "0.25 mm". The three negative values are
// settings rather than widths and get words.
CString FormatLineWeight(int lineWeight) {
  switch (lineWeight) {
  case -3:
    return u"Default";
  case -2:
    return u"Block";
  case -1:
    return u"Layer";
  default: {
    CString shown;
    shown.Format(u"%1.2f mm", lineWeight / 100.0);
    return shown;
  }
  }
}

BEGIN_MESSAGE_MAP(CLayerManagerDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DRAWITEM()
ON_BN_CLICKED(kSetCurrentButton, &CLayerManagerDlg::OnSetCurrentLayer)
ON_NOTIFY(NM_CLICK, kLayerList, &CLayerManagerDlg::OnClickLayerList)
ON_NOTIFY(NM_DBLCLK, kLayerList, &CLayerManagerDlg::OnDblClickLayerList)
ON_NOTIFY(TVN_KEYDOWN, kFilterTree, &CLayerManagerDlg::OnKeyDownFilterTree)
ON_WM_DESTROY()
ON_MESSAGE(kShownMessage, &CLayerManagerDlg::OnShown)
END_MESSAGE_MAP()

CLayerManagerDlg::CLayerManagerDlg(OdDbDatabase* database, CWnd* parent)
    : CDialog(IDD_LAYER_MANAGER, parent), m_pDatabase(database) {}

CLayerManagerDlg::~CLayerManagerDlg() {
  if (s_pShown == this)
    s_pShown = nullptr;
}

// Ties the two members to their controls. It runs inside CDialog::OnInitDialog, so neither member
// can be used before that call.
void CLayerManagerDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kFilterTree, m_wndFilterTree);
  DDX_Control(exchange, kLayerList, m_wndLayerList);
}

int CLayerManagerDlg::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CDialog::OnCreate(createStruct) == -1)
    return -1;
  m_sizeInitial = CSize(createStruct->cx, createStruct->cy);
  // A width of 0 marks the dialog as not yet set up, and OnSize leaves the controls alone until
  // OnInitDialog stores the real size.
  m_sizeLast = CSize(0, 0);
  return 0;
}

BOOL CLayerManagerDlg::OnInitDialog() {
  if (m_pDatabase) {
    // The undo record starts before any edit is possible, so that OnCancel has a point to go back
    // to. The current layer is also kept separately, for RestoreOwnRecord.
    m_pDatabase->startUndoRecord();
    m_originalCurrent = m_pDatabase->getCLAYER();
  }
  CDialog::OnInitDialog();
  CRect window;
  GetWindowRect(&window);
  // The window's full size is the lower limit in OnSize, while the client size below is the base
  // for its shifts, because WM_SIZE reports client measures.
  m_sizeInitial = window.Size();
  CRect client;
  GetClientRect(&client);
  m_sizeLast = client.Size();
  m_wndLayerList.DeleteAllItems();
  for (int column = 0; column < kColumnCount; ++column)
    m_wndLayerList.InsertColumn(column, loaded(kColumns[column].title), LVCFMT_LEFT,
                                kColumns[column].width);
  int rows = 0;
  for (const OdDbObjectId& layer : LayerRecordIds(m_pDatabase)) {
    // The row that InsertItem returns is used for the data, not the one asked for, so the id stays
    // with its row even if the list places it elsewhere.
    const int row = m_wndLayerList.InsertItem(rows, u"");
    // The row's data is its layer's id.
    m_wndLayerList.SetItemData(row, reinterpret_cast<DWORD_PTR>(layer.stub()));
    ++rows;
  }
  CString count;
  count.Format(loaded(IDS_LAYER_COUNT).GetString(), rows);
  SetDlgItemText(kCountLabel, count);
  ShowCurrentLayer();
  // The last argument is the colour shown as transparent: black for the tree's pictures, dark blue
  // for those of the cells.
  m_imgTree.Create(IDB_LAYER_FILTERS, 16, 0, RGB(0, 0, 0));
  m_imgCells.Create(IDB_LAYER_CELLS, 12, 0, RGB(0, 0, 128));
  m_wndFilterTree.SetImageList(&m_imgTree, TVSIL_NORMAL);
  FillFilterTree();
  s_pShown = this;
  // Posted, not sent, so that it is handled after this function has returned.
  PostMessage(kShownMessage);
  return TRUE;
}

CLayerManagerDlg* CLayerManagerDlg::Shown() {
  return s_pShown;
}

// Gives each layer's name with the screen rectangle of its on/off cell, column 2. Rows whose
// rectangle cannot be had are left out, and the result is empty before the list exists.
std::vector<std::pair<CString, CRect>> CLayerManagerDlg::OnOffCells() const {
  std::vector<std::pair<CString, CRect>> cells;
  if (!m_wndLayerList.m_hWnd)
    return cells;
  for (int row = 0; row < m_wndLayerList.GetItemCount(); ++row) {
    CRect cell;
    if (!m_wndLayerList.GetSubItemRect(row, 2, LVIR_BOUNDS, cell))
      continue;
    m_wndLayerList.ClientToScreen(&cell);
    const OdDbObjectId layer(reinterpret_cast<OdDbStub*>(m_wndLayerList.GetItemData(row)));
    cells.emplace_back(nameOf(layer), cell);
  }
  return cells;
}

LRESULT CLayerManagerDlg::OnShown(WPARAM, LPARAM) {
  writeUiMap();
  return 0;
}

void CLayerManagerDlg::OnDestroy() {
  // Cleared before the map is written again, so that Shown() no longer offers a dialog that is
  // going away.
  if (s_pShown == this)
    s_pShown = nullptr;
  CDialog::OnDestroy();
  writeUiMap();
}

void CLayerManagerDlg::ShowCurrentLayer() {
  if (!m_pDatabase)
    return;
  CString shown;
  shown.Format(u"%s", nameOf(m_pDatabase->getCLAYER()).GetString());
  SetDlgItemText(kCurrentLabel, shown);
}

void CLayerManagerDlg::FillFilterTree() {
  m_wndFilterTree.DeleteAllItems();
  // The tree's items are deleted before the root is let go, since they carry bare pointers to
  // filters that the root keeps alive.
  m_pRootFilter = nullptr;
  if (!m_pDatabase)
    return;
  OdLyLayerFilterManagerPtr manager = oddbGetLayerFilterManager(m_pDatabase);
  OdLyLayerFilterPtr root;
  OdLyLayerFilterPtr current;
  if (manager.isNull() || manager->getFilters(root, current) != eOk || root.isNull())
    return;
  m_pRootFilter = root;
  AddFilterItem(root.get(), TVI_ROOT, current.get());
  // The root gets picture 0 in place of the one AddFilterItem gave it.
  if (HTREEITEM item = m_wndFilterTree.GetRootItem())
    m_wndFilterTree.SetItemImage(item, 0, 0);
}

void CLayerManagerDlg::AddFilterItem(OdLyLayerFilter* filter, HTREEITEM parent,
                                     OdLyLayerFilter* current) {
  // Picture 2 is for groups, 1 for other filters.
  const int image = filter->isGroup() ? 2 : 1;
  HTREEITEM item = m_wndFilterTree.InsertItem(text(filter->name()), image, image, parent);
  m_wndFilterTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(filter));
  if (filter == current)
    m_wndFilterTree.SelectItem(item);
  // Calls itself for the nested filters, so the whole tree is built from one call with the root.
  for (const OdLyLayerFilterPtr& nested : filter->nestedFilters())
    AddFilterItem(nested.get(), item, current);
  // Expanding comes after the children are in, because an item without children cannot be
  // expanded.
  m_wndFilterTree.Expand(item, TVE_EXPAND);
}

// Row and column are written only when the point is on a cell; otherwise they keep the caller's
// values.
bool CLayerManagerDlg::HitTestCell(CPoint point, int& row, int& column) {
  LVHITTESTINFO info{};
  info.pt = point;
  if (m_wndLayerList.SubItemHitTest(&info) < 0 || info.iItem < 0 || info.iSubItem < 0)
    return false;
  row = info.iItem;
  column = info.iSubItem;
  return true;
}

void CLayerManagerDlg::RememberLayer(const OdDbObjectId& layer) {
  // The first record counts. A layer switched off and on again keeps the flags it had before its
  // first change, which is what cancelling has to restore.
  for (const auto& [id, flags] : m_original)
    if (id == layer)
      return;
  OdSmartPtr<OdDbLayerTableRecord> record = openLayer(layer, OdDb::kForRead);
  if (record.isNull())
    return;
  m_original.emplace_back(layer, LayerFlags{record->isOff(), record->isFrozen(), record->isLocked(),
                                            record->isPlottable()});
}

void CLayerManagerDlg::ToggleCell(int row, int column) {
  if (row < 0 || row >= m_wndLayerList.GetItemCount())
    return;
  const OdDbObjectId layer(reinterpret_cast<OdDbStub*>(m_wndLayerList.GetItemData(row)));
  // Remembers whether the last click was on a name. A double click sends an ordinary click first,
  // so OnDblClickLayerList can tell from this flag whether to make the layer current.
  m_bNameColumn = 0;
  if (column == 1) {
    m_bNameColumn = 1;
    return;
  }
  // Columns 2, 3, 4 and 9 hold the on/off, frozen, locked and plottable flags; a click on other
  // columns changes nothing.
  if (column != 2 && column != 3 && column != 4 && column != 9)
    return;
  // Has to come before the change, and its read access has ended by the time the layer is opened
  // for writing.
  RememberLayer(layer);
  OdSmartPtr<OdDbLayerTableRecord> record = openLayer(layer, OdDb::kForWrite);
  if (record.isNull())
    return;
  switch (column) {
  case 2:
    record->setIsOff(!record->isOff());
    break;
  case 3:
    record->setIsFrozen(!record->isFrozen());
    break;
  case 4:
    record->setIsLocked(!record->isLocked());
    break;
  default:
    record->setIsPlottable(!record->isPlottable());
    break;
  }
  // Letting go of the record ends the write access before the list is repainted, when DrawCell
  // opens the same layer for reading.
  record = nullptr;
  m_wndLayerList.Invalidate();
  writeUiMap();
}

void CLayerManagerDlg::OnClickLayerList(NMHDR* header, LRESULT* result) {
  if (result)
    *result = 0;
  // The pointer position comes with the click (client coordinates): the last message's position
  // may belong to an earlier message.
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
  if (!click)
    return;
  int row = -1;
  int column = -1;
  if (HitTestCell(CPoint(click->ptAction.x, click->ptAction.y), row, column))
    ToggleCell(row, column);
}

void CLayerManagerDlg::OnDblClickLayerList(NMHDR*, LRESULT* result) {
  if (result)
    *result = 0;
  if (m_bNameColumn)
    OnSetCurrentLayer();
}

void CLayerManagerDlg::OnSetCurrentLayer() {
  const int row = m_wndLayerList.GetSelectionMark();
  if (!m_pDatabase || row < 0 || row >= m_wndLayerList.GetItemCount())
    return;
  const OdDbObjectId layer(reinterpret_cast<OdDbStub*>(m_wndLayerList.GetItemData(row)));
  // A layer that no longer opens is not made current.
  if (openLayer(layer, OdDb::kForRead).isNull())
    return;
  m_pDatabase->setCLAYER(layer);
  ShowCurrentLayer();
  // The mark of the current layer moves from one row to another, so the whole list is repainted.
  m_wndLayerList.Invalidate();
}

void CLayerManagerDlg::OnKeyDownFilterTree(NMHDR* header, LRESULT* result) {
  if (result)
    *result = 0;
  const auto* key = reinterpret_cast<NMTVKEYDOWN*>(header);
  if (key->wVKey == VK_DELETE)
    DeleteFilterItem(m_wndFilterTree.GetSelectedItem());
}

// True only when a filter was really removed: the root, a missing item or a "no" from the user
// give false.
bool CLayerManagerDlg::DeleteFilterItem(HTREEITEM item) {
  if (!item || !m_pDatabase)
    return false;
  auto* filter = reinterpret_cast<OdLyLayerFilter*>(m_wndFilterTree.GetItemData(item));
  // The root has no parent: it stays.
  OdLyLayerFilter* parent = filter ? filter->parent() : nullptr;
  if (!filter || !parent || m_pRootFilter.isNull())
    return false;
  if (AfxMessageBox(u"Delete this filter?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  unsigned index = 0;
  const OdLyLayerFilterArray& siblings = parent->nestedFilters();
  // The place among the siblings is kept for the way back. If the filter is not found the index
  // equals their number, which means the end.
  while (index < siblings.length() && siblings[index].get() != filter)
    ++index;
  // Recorded before the removal. The smart pointers keep the filter and its parent alive once the
  // tree no longer holds them.
  m_removedFilters.push_back(
      {OdSmartPtr<OdLyLayerFilter>(parent), OdSmartPtr<OdLyLayerFilter>(filter), index});
  parent->removeNested(filter);
  m_wndFilterTree.DeleteItem(item);
  OdLyLayerFilterManagerPtr manager = oddbGetLayerFilterManager(m_pDatabase);
  // The root is passed as the current filter too, because the removed one may have been current.
  if (!manager.isNull())
    manager->setFilters(m_pRootFilter.get(), m_pRootFilter.get());
  return true;
}

// Needs a database, which OnCancel has checked. Layers that no longer open are passed over and the
// others are still restored.
void CLayerManagerDlg::RestoreOwnRecord() {
  for (const auto& [layer, flags] : m_original) {
    OdSmartPtr<OdDbLayerTableRecord> record = openLayer(layer, OdDb::kForWrite);
    if (record.isNull())
      continue;
    record->setIsOff(flags.off);
    record->setIsFrozen(flags.frozen);
    record->setIsLocked(flags.locked);
    record->setIsPlottable(flags.plottable);
  }
  if (!m_originalCurrent.isNull() && m_pDatabase->getCLAYER() != m_originalCurrent)
    m_pDatabase->setCLAYER(m_originalCurrent);
  if (m_removedFilters.empty() || m_pRootFilter.isNull())
    return;
  // Each removed filter back at its place, the last removed first.
  for (auto it = m_removedFilters.rbegin(); it != m_removedFilters.rend(); ++it) {
    // An index holds for the list as it was at that removal. From A, B, C, removing A and then B
    // records 0 twice; putting back B and then A gives A, B, C, while the other order would give
    // B, A, C.
    std::vector<OdSmartPtr<OdLyLayerFilter>> order;
    for (const OdLyLayerFilterPtr& nested : it->parent->nestedFilters())
      order.emplace_back(nested.get());
    // The filters are put back with addNested in order, so the parent is emptied and refilled. The
    // copy in order keeps them alive meanwhile.
    for (const auto& nested : order)
      it->parent->removeNested(nested.get());
    // The index is limited to the present number of filters, in case the list has become shorter.
    order.insert(order.begin() + std::min<std::size_t>(it->index, order.size()), it->filter);
    for (const auto& nested : order)
      it->parent->addNested(nested.get());
  }
  // A second call would otherwise insert the same filters again.
  m_removedFilters.clear();
  OdLyLayerFilterManagerPtr manager = oddbGetLayerFilterManager(m_pDatabase);
  if (!manager.isNull())
    manager->setFilters(m_pRootFilter.get(), m_pRootFilter.get());
}

void CLayerManagerDlg::OnCancel() {
  if (m_pDatabase) {
    // Undo comes first and the own record after it: values that undo has already restored are
    // merely written once more. Separate try blocks let the second step run when the first fails.
    try {
      if (m_pDatabase->hasUndo())
        m_pDatabase->undo();
    } catch (const OdError&) {
      // No undo point: the dialog's own record serves.
    }
    try {
      RestoreOwnRecord();
    } catch (const OdError&) {
    }
  }
  CDialog::OnCancel();
}

void CLayerManagerDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (m_sizeLast.cx == 0 || !m_wndLayerList.m_hWnd)
    return;
  // Never smaller than it opened.
  CRect window;
  GetWindowRect(&window);
  if (window.Width() < m_sizeInitial.cx || window.Height() < m_sizeInitial.cy) {
    // This resize brings another WM_SIZE with the corrected size, and that call does the layout.
    // Hence the return before m_sizeLast is touched.
    SetWindowPos(nullptr, 0, 0, std::max<int>(window.Width(), m_sizeInitial.cx),
                 std::max<int>(window.Height(), m_sizeInitial.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Controls are shifted by the difference from the last size: a client width going from 500 to
  // 560 gives 60, which each control takes as movement or as growth.
  const int dw = cx - m_sizeLast.cx;
  const int dh = cy - m_sizeLast.cy;
  m_sizeLast = CSize(cx, cy);
  if (dw == 0 && dh == 0)
    return;
  auto change = [this](UINT id, int dx, int dy, int grow, int growHeight) {
    CWnd* control = GetDlgItem(id);
    if (!control)
      return;
    CRect rect;
    control->GetWindowRect(&rect);
    // SetWindowPos wants a child's place relative to its parent, so the screen rectangle is
    // converted first.
    ScreenToClient(&rect);
    control->SetWindowPos(nullptr, rect.left + dx, rect.top + dy, rect.Width() + grow,
                          rect.Height() + growHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The list takes up the growth in both directions. The labels widen, the count label also moves
  // down, and the buttons follow the lower right corner.
  change(kLayerList, 0, 0, dw, dh);
  change(kCurrentLabel, 0, 0, dw, 0);
  change(kCountLabel, 0, dh, dw, 0);
  for (UINT button : {UINT(IDOK), UINT(IDCANCEL)}) {
    // Hidden while it moves, so that it is drawn at its new place alone.
    if (CWnd* control = GetDlgItem(button))
      control->ShowWindow(SW_HIDE);
    change(button, dw, dh, 0, 0);
    if (CWnd* control = GetDlgItem(button))
      control->ShowWindow(SW_SHOW);
  }
}

void CLayerManagerDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT draw) {
  if (id != static_cast<int>(kLayerList) || !draw) {
    CDialog::OnDrawItem(id, draw);
    return;
  }
  CDC* dc = CDC::FromHandle(draw->hDC);
  const CRect row(draw->rcItem);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  if (draw->itemAction & ODA_DRAWENTIRE) {
    dc->FillSolidRect(row, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (draw->itemState & ODS_FOCUS)
      dc->DrawFocusRect(row);
    // An item number of -1 stands for an empty list: there is a focus to draw but no row to read.
    if (draw->itemID != static_cast<UINT>(-1)) {
      dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      dc->SetBkMode(TRANSPARENT);
      for (int column = 0; column < kColumnCount; ++column) {
        CRect cell;
        // LVIR_LABEL matters for column 0, where the full bounds would cover the entire row.
        if (m_wndLayerList.GetSubItemRect(static_cast<int>(draw->itemID), column, LVIR_LABEL, cell))
          DrawCell(dc, static_cast<int>(draw->itemID), column, cell, selected);
      }
    }
  } else if (draw->itemAction & ODA_SELECT) {
    // When just the selection changes the row's colours are inverted; a second inversion brings
    // the old picture back.
    dc->InvertRect(row);
  }
}

void CLayerManagerDlg::DrawCell(CDC* dc, int row, int column, const CRect& cell, bool selected) {
  const OdDbObjectId layer(reinterpret_cast<OdDbStub*>(m_wndLayerList.GetItemData(row)));
  OdSmartPtr<OdDbLayerTableRecord> record = openLayer(layer, OdDb::kForRead);
  if (record.isNull())
    return;
  // Stays -1 for columns that show text; a value from 0 up draws a picture and ends the cell.
  int image = -1;
  CString shown;
  switch (column) {
  case 0:
    // The mark for the current layer takes precedence over the one for a layer in use.
    if (m_pDatabase && m_pDatabase->getCLAYER() == layer)
      image = kCurrent;
    else if (record->isInUse())
      image = kInUse;
    break;
  case 1:
    shown = text(record->getName());
    break;
  case 2:
    image = record->isOff() ? kBulbOff : kBulbOn;
    break;
  case 3:
    image = record->isFrozen() ? kFrozen : kThawed;
    break;
  case 4:
    image = record->isLocked() ? kLocked : kUnlocked;
    break;
  case 5:
    // Released first, because DrawColourCell opens the same layer itself.
    record = nullptr;
    DrawColourCell(dc, layer, cell);
    return;
  case 6:
    shown = nameOf(record->linetypeObjectId());
    break;
  case 7:
    shown = FormatLineWeight(static_cast<int>(record->lineWeight()));
    break;
  case 8:
    shown = text(record->plotStyleName());
    break;
  case 9:
    image = record->isPlottable() ? kPlotted : kNotPlotted;
    break;
  default:
    shown = text(record->description());
    break;
  }
  record = nullptr;
  if (image >= 0) {
    m_imgCells.Draw(dc, image, cell.TopLeft(), ILD_TRANSPARENT);
    return;
  }
  const COLORREF previous = dc->GetTextColor();
  // With PSTYLEMODE 1 the plot style follows the colour and cannot be chosen, so it is greyed. A
  // selected row keeps its highlight colour so that the text stays readable.
  if (column == 8 && !selected && m_pDatabase && m_pDatabase->getPSTYLEMODE() != 0)
    dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  CRect place(cell.left + 6, cell.top + 1, cell.right, cell.bottom);
  dc->DrawText(shown, place, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The next cells are drawn with the same device context, so the grey must not carry over to
  // them.
  dc->SetTextColor(previous);
}

void CLayerManagerDlg::DrawColourCell(CDC* dc, const OdDbObjectId& layer, const CRect& cell) {
  OdSmartPtr<OdDbLayerTableRecord> record = openLayer(layer, OdDb::kForRead);
  if (record.isNull())
    return;
  const OdCmColor colour = record->color();
  // The colour has been copied into a local value, so the layer need not stay open while drawing.
  record = nullptr;
  // Leaves a pixel free above and below: a cell 16 high gets a square of 14, starting one pixel in
  // from the left.
  const int side = cell.Height() - 2;
  const CRect square(cell.left + 1, cell.top + 1, cell.left + 1 + side, cell.top + 1 + side);
  dc->FillSolidRect(square, rgbOf(colour));
  CBrush black(RGB(0, 0, 0));
  dc->FrameRect(square, &black);
  CRect place(square.right + 1, cell.top + 1, cell.right, cell.bottom);
  dc->DrawText(text(colour.getDisplayText()), place,
               DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}
