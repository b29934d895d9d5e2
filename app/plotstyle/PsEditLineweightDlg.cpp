/*
 * Edits a plot-style table's lineweights in a list and writes them back on OK. FillList makes one
 * record per width and hangs its pointer on the list row as item data; edits, unit changes and
 * sorting all reach the width through that pointer. Records hold millimetres whatever the display
 * shows. ApplyToTable sorts, then uses each record's old and new position to renumber the styles
 * before it stores the widths.
 */
#include "app/plotstyle/PsEditLineweightDlg.h"

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/text/OdDToStr.h"

#include <set>

namespace {

constexpr int kImageUnused = 385;
constexpr int kImageUsed = 382;

// The number at the start of the text; false when the text starts with none.
bool readNumber(const CString& text, double& value) {
  // Text after the number is ignored, and value is left untouched when no number is found.
  const OdChar* start = text.GetString();
  const OdChar* end = start;
  const double number = odrxWcsToD(start, &end);
  if (end == start)
    return false;
  value = number;
  return true;
}

// Ascending by the rows' values: 1 puts the second row first.
int compareRows(LPARAM first, LPARAM second, LPARAM) {
  const auto* a = reinterpret_cast<const PsLineweightRow*>(first);
  const auto* b = reinterpret_cast<const PsLineweightRow*>(second);
  return a && b && a->value > b->value ? 1 : 0;
}

} // namespace

IMPLEMENT_DYNAMIC(CPsEditLineweightDlg, CDialog)

BEGIN_MESSAGE_MAP(CPsEditLineweightDlg, CDialog)
ON_BN_CLICKED(CPsEditLineweightDlg::IDC_EDIT_LINEWEIGHT, &CPsEditLineweightDlg::OnEditLineweight)
ON_BN_CLICKED(CPsEditLineweightDlg::IDC_MILLIMETRES, &CPsEditLineweightDlg::OnUnits)
ON_BN_CLICKED(CPsEditLineweightDlg::IDC_INCHES, &CPsEditLineweightDlg::OnUnits)
ON_BN_CLICKED(CPsEditLineweightDlg::IDC_SORT, &CPsEditLineweightDlg::OnSort)
ON_NOTIFY(LVN_ENDLABELEDIT, CPsEditLineweightDlg::IDC_LINEWEIGHTS,
          &CPsEditLineweightDlg::OnEndLabelEdit)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPsEditLineweightDlg::CPsEditLineweightDlg(CWnd* parent) : CDialog(IDD, parent) {}

CPsEditLineweightDlg::~CPsEditLineweightDlg() = default;

void CPsEditLineweightDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LINEWEIGHTS, m_wndList);
  DDX_Control(exchange, IDC_MILLIMETRES, m_wndMillimetres);
  DDX_Control(exchange, IDC_INCHES, m_wndInches);
}

BOOL CPsEditLineweightDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the control members used below. The table
  // pointer must be set before the dialog opens; without it the list gets no columns or rows.
  CDialog::OnInitDialog();
  if (!m_pTable)
    return FALSE;
  const bool inch = m_pTable->isDisplayInches();
  m_wndInches.SetCheck(inch ? BST_CHECKED : BST_UNCHECKED);
  m_wndMillimetres.SetCheck(inch ? BST_UNCHECKED : BST_CHECKED);
  m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  // The order fixes the image indexes FillList uses: 0 for unused, 1 for used. White becomes the
  // transparent colour.
  for (int id : {kImageUnused, kImageUsed}) {
    CBitmap bitmap;
    bitmap.LoadBitmap(UINT(id));
    m_images.Add(&bitmap, RGB(255, 255, 255));
  }
  m_wndList.SetImageList(&m_images, LVSIL_SMALL);
  // Without this style the list shows no image in the "In Use" column.
  m_wndList.SetExtendedStyle(m_wndList.GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
  m_wndList.InsertColumn(0, u"Value", LVCFMT_LEFT, 75);
  m_wndList.InsertColumn(1, u"In Use", LVCFMT_LEFT, 75);
  FillList();
  return TRUE;
}

// Only the text is converted and rounded: 0.25 mm shows as 0.0098 in inches, while the record
// keeps 0.25.
CString CPsEditLineweightDlg::TextOf(double millimetres) const {
  CString text;
  if (inches())
    text.Format(u"%.4f", double(float(millimetres / 25.4)));
  else
    text.Format(u"%.4f", millimetres);
  return text;
}

// Until the button is attached to a window the answer is false, which means millimetres.
BOOL CPsEditLineweightDlg::inches() const {
  return m_wndInches.m_hWnd && m_wndInches.GetCheck() == BST_CHECKED;
}

void CPsEditLineweightDlg::FillList() {
  // The rows go before the records, so that no row is left pointing at a deleted one.
  m_wndList.DeleteAllItems();
  m_rows.clear();
  // The widths the styles point at (0, the object's own, points at none).
  std::set<OdInt32> used;
  for (OdUInt32 i = 0; i < m_pTable->plotStyleCount(); ++i) {
    OdPsPlotStyleValues values;
    m_pTable->plotStyleAt(i)->getValues(values);
    // A style's lineweight counts from 1: 3 means row 2, and 0 becomes -1, which matches no row.
    used.insert(OdInt32(values.m_lineweight) - 1);
  }
  for (OdUInt32 i = 0; i < m_pTable->lineweightCount(); ++i) {
    auto row = std::make_unique<PsLineweightRow>();
    row->startIndex = row->currentRow = OdInt32(i);
    row->value = m_pTable->lineweightAt(i);
    m_wndList.SetRedraw(FALSE);
    const int item = m_wndList.InsertItem(int(i), TextOf(row->value));
    // The record sits on the heap under its unique_ptr, so this pointer stays valid while m_rows
    // grows.
    m_wndList.SetItemData(item, reinterpret_cast<DWORD_PTR>(row.get()));
    m_wndList.SetItem(item, 1, LVIF_IMAGE, nullptr, used.count(OdInt32(i)) ? 1 : 0, 0, 0, 0);
    m_wndList.SetRedraw(TRUE);
    m_rows.push_back(std::move(row));
  }
  if (m_nInitialRow >= 0 && m_nInitialRow < m_wndList.GetItemCount())
    m_wndList.SetItemState(m_nInitialRow, LVIS_SELECTED | LVIS_FOCUSED,
                           LVIS_SELECTED | LVIS_FOCUSED);
}

void CPsEditLineweightDlg::OnEditLineweight() {
  // EditLabel works only with this style set and the focus on the list.
  m_wndList.ModifyStyle(0, LVS_EDITLABELS);
  m_wndList.SetFocus();
  const int row = m_wndList.GetNextItem(-1, LVNI_FOCUSED);
  if (row >= 0)
    m_wndList.EditLabel(row);
}

void CPsEditLineweightDlg::SetRowText(int row, const CString& text) {
  auto* record = reinterpret_cast<PsLineweightRow*>(m_wndList.GetItemData(row));
  double number = 0;
  // Text that is no number keeps the width as it was.
  if (!record || !readNumber(text, number))
    return;
  CString shown;
  shown.Format(u"%.4f", number);
  m_wndList.SetItemText(row, 0, shown);
  // Stores the number as typed, not the rounded text: 0.5 in inches becomes 12.7. The row keeps
  // its place until the next sort.
  record->value = inches() ? number * 25.4 : number;
}

// The result 0 makes the list discard the raw typed text, so the text written by SetRowText stays.
// A cancelled edit arrives with null text and changes nothing.
void CPsEditLineweightDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  *result = 0;
  if (info->item.pszText)
    SetRowText(info->item.iItem, info->item.pszText);
}

// Serves both unit buttons. It rewrites the texts from the stored millimetres, so switching back
// and forth loses no precision.
void CPsEditLineweightDlg::OnUnits() {
  for (int i = 0; i < m_wndList.GetItemCount(); ++i)
    if (auto* record = reinterpret_cast<PsLineweightRow*>(m_wndList.GetItemData(i)))
      m_wndList.SetItemText(i, 0, TextOf(record->value));
}

void CPsEditLineweightDlg::SortRows() {
  // The list hands compareRows the item data of two rows, which are the record pointers.
  m_wndList.SortItems(&compareRows, 0);
  for (int i = 0; i < m_wndList.GetItemCount(); ++i)
    if (auto* record = reinterpret_cast<PsLineweightRow*>(m_wndList.GetItemData(i)))
      record->currentRow = i;
}

void CPsEditLineweightDlg::ApplyToTable() {
  if (!m_pTable)
    return;
  // Sorting comes first because the renumbering below reads currentRow. startIndex is not renewed
  // here, so the mapping holds for one call after FillList.
  SortRows();
  m_pTable->setDisplayInches(inches() != FALSE);
  for (OdUInt32 i = 0; i < m_pTable->plotStyleCount(); ++i) {
    const OdPsPlotStylePtr style = m_pTable->plotStyleAt(i);
    OdPsPlotStyleValues values;
    style->getValues(values);
    const OdInt32 weight = OdInt32(values.m_lineweight);
    for (const auto& record : m_rows)
      if (weight == record->startIndex + 1) {
        if (record->currentRow != record->startIndex) {
          values.m_lineweight = double(record->currentRow + 1);
          style->setValues(values);
        }
        break;
      }
  }
  OdPsLineweightArray weights;
  // Read in row order, so the stored positions agree with the numbers just given to the styles.
  for (int i = 0; i < m_wndList.GetItemCount(); ++i)
    if (auto* record = reinterpret_cast<PsLineweightRow*>(m_wndList.GetItemData(i)))
      weights.append(record->value);
  m_pTable->setLineweights(weights);
}

void CPsEditLineweightDlg::OnOK() {
  // Runs before the dialog closes, as it reads the list and the unit button.
  ApplyToTable();
  CDialog::OnOK();
}

void CPsEditLineweightDlg::OnDestroy() {
  CDialog::OnDestroy();
  // The records live as long as the window; after this the rows' item data must not be followed.
  m_rows.clear();
}
