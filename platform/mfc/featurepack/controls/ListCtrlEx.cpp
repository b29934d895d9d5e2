// The Feature Pack's list: a header click sorts by the column through OnCompareItems, ascending
// first and descending on the next click, with the header's sort arrow.

#include "platform/mfc/featurepack/controls/AfxControlsEx.h"

IMPLEMENT_DYNAMIC(CMFCListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CMFCListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CMFCListCtrl::OnColumnClick)
END_MESSAGE_MAP()

namespace {

struct SortCall {
  CMFCListCtrl* list;
  int column;
  bool ascending;
};

int compareThrough(LPARAM first, LPARAM second, LPARAM data) {
  const auto* call = reinterpret_cast<const SortCall*>(data);
  // A descending sort reverses the answer by asking the other way round: a comparison that
  // answers only "greater or not" sorts both ways too.
  return call->ascending ? call->list->OnCompareItems(first, second, call->column)
                         : call->list->OnCompareItems(second, first, call->column);
}

} // namespace

void CMFCHeaderCtrl::SetSortColumn(int column, BOOL ascending, BOOL) {
  m_iSortColumn = column;
  m_bAscending = ascending;
  if (m_hList)
    lumdex::mfc::setListSortIndicator(m_hList, column, ascending != FALSE);
}

void CMFCHeaderCtrl::RemoveSortColumn(int column) {
  if (column == m_iSortColumn)
    SetSortColumn(-1, TRUE);
}

CMFCHeaderCtrl& CMFCListCtrl::GetHeaderCtrl() {
  m_wndHeader.m_hList = m_hWnd;
  return m_wndHeader;
}

int CMFCListCtrl::OnCompareItems(LPARAM, LPARAM, int) {
  return 0;
}

void CMFCListCtrl::Sort(int column, BOOL ascending, BOOL) {
  m_iSortedColumn = column;
  m_bAscending = ascending;
  GetHeaderCtrl().SetSortColumn(column, ascending);
  SortCall call{this, column, ascending != FALSE};
  SortItems(&compareThrough, reinterpret_cast<DWORD_PTR>(&call));
}

void CMFCListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
  // The same column again turns the order round.
  const BOOL ascending = click->iSubItem == m_iSortedColumn ? !m_bAscending : TRUE;
  Sort(click->iSubItem, ascending);
  *result = 0;
}

BOOL CMFCListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}
