/*
 * Shows the table's styles and writes edits straight back into the style they concern. Selecting a
 * row leads through OnStyleChanged to ShowRow, which sets m_pCurrentStyle and loads its values;
 * the property handlers then change their fields through EditValues. Each list row carries a
 * heap-made PsColorSelection as item data, freed in OnDeleteStyle or OnDestroy. m_bUpdating keeps
 * text the page writes itself from being taken for typing. m_pTable must be set before the page's
 * window is created. The dialog that names a new style comes last.
 */
#include "app/plotstyle/PsTbEditFormViewPage.h"

#include "app/plotstyle/PsEditLineweightDlg.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleNames.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/values/OdPalette.h"

namespace {

CString textOf(CWnd* control) {
  CString text;
  if (control)
    control->GetWindowText(text);
  return text;
}

CString lowered(CString text) {
  text.MakeLower();
  return text;
}

// A 16 x 16 picture of one colour.
HBITMAP colourPicture(COLORREF colour) {
  // The bitmap is made from the screen's DC because a fresh memory DC holds a monochrome bitmap,
  // and one compatible with that would lose the colour.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, 16, 16};
  FillRect(dc, &all, brush);
  // The bitmap has to leave the DC before the DC is deleted and before an image list can read it.
  // The caller owns the handle returned.
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

} // namespace

IMPLEMENT_DYNAMIC(CPsTbEditFormViewPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CPsTbEditFormViewPage, CPropertyPage)
ON_NOTIFY(LVN_ITEMCHANGED, CPsTbEditFormViewPage::IDC_STYLES,
          &CPsTbEditFormViewPage::OnStyleChanged)
ON_EN_CHANGE(CPsTbEditFormViewPage::IDC_DESCRIPTION, &CPsTbEditFormViewPage::OnDescriptionChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_COLOR, &CPsTbEditFormViewPage::OnColorChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_DITHER, &CPsTbEditFormViewPage::OnDitherChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_GRAYSCALE, &CPsTbEditFormViewPage::OnGrayscaleChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_ADAPTIVE, &CPsTbEditFormViewPage::OnAdaptiveChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_LINETYPE, &CPsTbEditFormViewPage::OnLinetypeChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_LINEWEIGHT, &CPsTbEditFormViewPage::OnLineweightChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_END_STYLE, &CPsTbEditFormViewPage::OnEndStyleChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_JOIN_STYLE, &CPsTbEditFormViewPage::OnJoinStyleChanged)
ON_CBN_SELCHANGE(CPsTbEditFormViewPage::IDC_FILL_STYLE, &CPsTbEditFormViewPage::OnFillStyleChanged)
ON_EN_CHANGE(CPsTbEditFormViewPage::IDC_PEN, &CPsTbEditFormViewPage::OnPenChanged)
ON_EN_CHANGE(CPsTbEditFormViewPage::IDC_VIRTUAL_PEN, &CPsTbEditFormViewPage::OnVirtualPenChanged)
ON_EN_CHANGE(CPsTbEditFormViewPage::IDC_SCREENING, &CPsTbEditFormViewPage::OnScreeningChanged)
ON_BN_CLICKED(CPsTbEditFormViewPage::IDC_ADD_STYLE, &CPsTbEditFormViewPage::OnAddStyle)
ON_BN_CLICKED(CPsTbEditFormViewPage::IDC_DELETE_STYLE, &CPsTbEditFormViewPage::OnDeleteStyle)
ON_BN_CLICKED(CPsTbEditFormViewPage::IDC_EDIT_LINEWEIGHTS,
              &CPsTbEditFormViewPage::OnEditLineweights)
ON_BN_CLICKED(CPsTbEditFormViewPage::IDC_SAVE_AS, &CPsTbEditFormViewPage::OnSaveAs)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPsTbEditFormViewPage::CPsTbEditFormViewPage() : CPropertyPage(IDD) {}

CPsTbEditFormViewPage::~CPsTbEditFormViewPage() {
  FreeColorItems(m_colorItems);
}

void CPsTbEditFormViewPage::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_STYLES, m_wndStyles);
  DDX_Control(exchange, IDC_COLOR, m_wndColor);
  DDX_Control(exchange, IDC_DITHER, m_wndDither);
  DDX_Control(exchange, IDC_GRAYSCALE, m_wndGrayscale);
  DDX_Control(exchange, IDC_ADAPTIVE, m_wndAdaptive);
  DDX_Control(exchange, IDC_LINETYPE, m_wndLinetype);
  DDX_Control(exchange, IDC_LINEWEIGHT, m_wndLineweight);
  DDX_Control(exchange, IDC_END_STYLE, m_wndEndStyle);
  DDX_Control(exchange, IDC_JOIN_STYLE, m_wndJoinStyle);
  DDX_Control(exchange, IDC_FILL_STYLE, m_wndFillStyle);
  DDX_Control(exchange, IDC_PEN_SPIN, m_wndPenSpin);
  DDX_Control(exchange, IDC_VIRTUAL_PEN_SPIN, m_wndVirtualPenSpin);
  DDX_Control(exchange, IDC_SCREENING_SPIN, m_wndScreeningSpin);
}

BOOL CPsTbEditFormViewPage::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the m_wnd members to their controls; none of
  // them can be used before it.
  CPropertyPage::OnInitDialog();
  if (!m_pTable)
    return FALSE;
  m_wndPenSpin.SetBuddy(GetDlgItem(IDC_PEN));
  // The upper ends 32, 255 and 100 appear again in ShowRow and in the calls of NumericChanged, and
  // the three places have to agree.
  m_wndPenSpin.SetRange32(0, 32);
  m_wndVirtualPenSpin.SetBuddy(GetDlgItem(IDC_VIRTUAL_PEN));
  m_wndVirtualPenSpin.SetRange32(0, 255);
  m_wndScreeningSpin.SetBuddy(GetDlgItem(IDC_SCREENING));
  m_wndScreeningSpin.SetRange32(0, 100);
  // The colour items come before the rows, since AddRow hands each row's PsColorSelection a
  // pointer to this array.
  BuildColorItems(m_colorItems);
  const bool colorDependent = m_pTable->isColorDependent();
  if (colorDependent) {
    m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, int(m_pTable->plotStyleCount()), 0);
    for (OdUInt32 i = 0; i < m_pTable->plotStyleCount(); ++i) {
      // Palette entries are taken one ahead of the row: style 0 gets colour 1 and style 254 gets
      // colour 255. The modulo keeps the index inside 256 entries, so a row 255 would wrap to
      // colour 0.
      const COLORREF aci = odcmLightBackgroundPalette()[(i + 1) % 256]; // 0x00BBGGRR
      CBitmap picture;
      // The image list copies the picture, and the CBitmap deletes the attached handle at the end
      // of each pass. Pictures are added in row order, so AddRow can use the row number as the
      // image number.
      picture.Attach(colourPicture(aci));
      // No mask: the whole icon is opaque.
      m_images.Add(&picture, static_cast<CBitmap*>(nullptr));
    }
    m_wndStyles.SetImageList(&m_images, LVSIL_SMALL);
  }
  m_wndStyles.InsertColumn(0, u"", LVCFMT_CENTER, 120);
  for (OdUInt32 i = 0; i < m_pTable->plotStyleCount(); ++i)
    AddRow(int(i));
  // "On" is entry 0 and "Off" entry 1; ShowRow and the three on/off handlers rely on that order.
  for (CComboBox* onOff : {&m_wndGrayscale, &m_wndDither, &m_wndAdaptive}) {
    onOff->AddString(u"On");
    onOff->AddString(u"Off");
    onOff->SetCurSel(0);
  }
  for (const OdChar* name : odpsLinetypeNames())
    m_wndLinetype.AddString(name);
  m_wndLinetype.SetCurSel(31);
  FillLineweights();
  m_wndLineweight.SetCurSel(0);
  for (const OdChar* name : odpsEndStyleNames())
    m_wndEndStyle.AddString(name);
  for (const OdChar* name : odpsJoinStyleNames())
    m_wndJoinStyle.AddString(name);
  for (const OdChar* name : odpsFillStyleNames())
    m_wndFillStyle.AddString(name);
  for (CComboBox* list : {&m_wndEndStyle, &m_wndJoinStyle, &m_wndFillStyle})
    list->SetCurSel(0);
  FillColorCombo(m_wndColor, m_colorItems);
  // The view kinds are values within LVS_TYPEMASK, not separate flags, so the old one must be
  // cleared first: report (1) combined with small icon (2) would read as list (3).
  m_wndStyles.ModifyStyle(LVS_TYPEMASK, WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SMALLICON |
                                            LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE);
  // The first row is selected only now because ShowRow picks combo entries by index, which needs
  // the combos already filled.
  if (m_wndStyles.GetItemCount() > 0) {
    m_wndStyles.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowRow(0);
  }
  m_wndStyles.SetFocus();
  GetDlgItem(IDC_ADD_STYLE)->EnableWindow(!colorDependent);
  // For a colour-dependent table EnableForRow returns at once, so this keeps Delete disabled for
  // as long as the page is open. For a named table, selecting a row other than the first enables
  // it again.
  GetDlgItem(IDC_DELETE_STYLE)->EnableWindow(FALSE);
  return TRUE;
}

// Entry 0 is a fixed text borrowed from the linetype names, so lineweight i of the table sits at
// entry i + 1. Table values are in millimetres; with inches on, 0.25 is divided by 25.4 and shown
// as 0.0098''. ResetContent also drops the selection, which callers must set again.
void CPsTbEditFormViewPage::FillLineweights() {
  m_wndLineweight.ResetContent();
  m_wndLineweight.AddString(odpsLinetypeNames()[31]);
  const bool inches = m_pTable->isDisplayInches();
  for (OdUInt32 i = 0; i < m_pTable->lineweightCount(); ++i) {
    const double value = m_pTable->lineweightAt(i);
    CString text;
    if (inches)
      text.Format(u"%.4f%s", double(float(value / 25.4)), u"''");
    else
      text.Format(u"%.4f%s", value, u" mm");
    m_wndLineweight.AddString(text);
  }
}

void CPsTbEditFormViewPage::AddRow(int index) {
  const OdPsPlotStylePtr style = m_pTable->plotStyleAt(OdUInt32(index));
  m_wndStyles.SetRedraw(FALSE);
  const int row = m_pTable->isColorDependent()
                      ? m_wndStyles.InsertItem(index, style->name().wideChars(), index)
                      : m_wndStyles.InsertItem(index, style->name().wideChars());
  // The list control does not own item data. This object must be deleted by the page when its row
  // goes, or when the page is destroyed.
  m_wndStyles.SetItemData(row, reinterpret_cast<DWORD_PTR>(new PsColorSelection(
                                   style.get(), &m_colorItems, OdUInt8(index & 0xFF))));
  m_wndStyles.SetRedraw(TRUE);
}

PsColorSelection* CPsTbEditFormViewPage::SelectionOf(int row) const {
  return row < 0 ? nullptr : reinterpret_cast<PsColorSelection*>(m_wndStyles.GetItemData(row));
}

// The row the handlers act on is the focused one, or -1 when no row has the focus; SelectionOf
// turns that -1 into nullptr.
int CPsTbEditFormViewPage::AnchorRow() const {
  return m_wndStyles.GetNextItem(-1, LVNI_FOCUSED);
}

void CPsTbEditFormViewPage::OnStyleChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  // A selection move sends one notice for the row losing the selection and another for the row
  // gaining it, and focus changes send more. Only the step from unselected to selected loads a
  // style.
  if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
      !(change->uOldState & LVIS_SELECTED))
    ShowRow(change->iItem);
}

void CPsTbEditFormViewPage::ShowRow(int row) {
  PsColorSelection* selection = SelectionOf(row);
  if (!selection)
    return;
  // SetDlgItemText sends EN_CHANGE before it returns, and without the flag the handlers would
  // write half-loaded controls back into the style. The combo handlers need no such check, since
  // SetCurSel sends no CBN_SELCHANGE.
  m_bUpdating = 1;
  m_pCurrentStyle = selection->style;
  OdPsPlotStyleValues values;
  m_pCurrentStyle->getValues(values);
  SetDlgItemText(IDC_DESCRIPTION, m_pCurrentStyle->description().wideChars());
  m_wndDither.SetCurSel((values.m_colorPolicy & OdPsPlotStyleValues::kDither) ? 0 : 1);
  m_wndGrayscale.SetCurSel((values.m_colorPolicy & OdPsPlotStyleValues::kGrayscale) ? 0 : 1);
  m_wndAdaptive.SetCurSel(values.m_adaptiveLinetype ? 0 : 1);
  // The numeric fields show their value, or "Automatic" for 0 and what is out of range.
  const auto showNumber = [this](UINT id, CSpinButtonCtrl& spin, int value, int high) {
    const int shown = value >= 0 && value <= high ? value : 0;
    spin.SetPos(shown);
    CString text;
    if (shown)
      text.Format(u"%d", shown);
    else
      text = u"Automatic";
    SetDlgItemText(id, text);
  };
  showNumber(IDC_PEN, m_wndPenSpin, values.m_physicalPenNumber, 32);
  showNumber(IDC_VIRTUAL_PEN, m_wndVirtualPenSpin, values.m_virtualPenNumber, 255);
  showNumber(IDC_SCREENING, m_wndScreeningSpin, values.m_screening, 100);
  m_wndLinetype.SetCurSel(values.m_linetype);
  // The stored lineweight is a combo entry number, not a width: 3 selects entry 3, which is the
  // table's lineweight 2. Zero and negative values select the fixed first entry.
  m_wndLineweight.SetCurSel(values.m_lineweight > 0 ? int(values.m_lineweight) : 0);
  m_wndEndStyle.SetCurSel(values.m_endStyle);
  // Stored join styles 0 to 4 are their own entry numbers, while 5 and above show as entry 4.
  // OnJoinStyleChanged turns the entry back into the stored value.
  m_wndJoinStyle.SetCurSel(values.m_joinStyle < 5 ? values.m_joinStyle : 4);
  m_wndFillStyle.SetCurSel(values.m_fillStyle - OdPsPlotStyleValues::kFirstFillStyle);
  // More than 9 entries means the previous row left its custom colour at position 8. It is removed
  // first, and this row's custom colour, if it has one, takes the same place, so the entry that
  // opens the colour dialog stays last.
  if (m_wndColor.GetCount() > 9)
    m_wndColor.DeleteString(8);
  if (selection->custom) {
    m_wndColor.InsertBitmapItem(8, &selection->custom->swatch, selection->custom->name);
    m_wndColor.SetCurSel(8);
  } else {
    m_wndColor.SetCurSel(selection->index);
  }
  m_bUpdating = 0;
  EnableForRow(row);
}

// Disables or enables all child controls in one sweep, then turns back on what has to work on any
// row. Without the list among these, selecting the first style would leave no way to select
// another.
void CPsTbEditFormViewPage::EnableForRow(int row) {
  if (m_pTable->isColorDependent())
    return;
  // The first style of a named table (its default) can be neither changed nor deleted.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    child->EnableWindow(row != 0);
  m_wndStyles.EnableWindow(TRUE);
  for (UINT id : {IDC_EDIT_LINEWEIGHTS, IDC_SAVE_AS, IDC_ADD_STYLE})
    GetDlgItem(id)->EnableWindow(TRUE);
}

template <class Change>
void CPsTbEditFormViewPage::EditValues(Change change) {
  if (!m_pCurrentStyle)
    return;
  // Starting from the style's present values preserves the fields that `change` does not touch,
  // because setValues writes the whole set.
  OdPsPlotStyleValues values;
  m_pCurrentStyle->getValues(values);
  change(values);
  m_pCurrentStyle->setValues(values);
}

void CPsTbEditFormViewPage::OnDitherChanged() {
  const bool on = m_wndDither.GetCurSel() == 0;
  EditValues([on](OdPsPlotStyleValues& v) {
    v.m_colorPolicy = OdInt16(on ? v.m_colorPolicy | OdPsPlotStyleValues::kDither
                                 : v.m_colorPolicy & ~OdPsPlotStyleValues::kDither);
  });
}

void CPsTbEditFormViewPage::OnGrayscaleChanged() {
  const bool on = m_wndGrayscale.GetCurSel() == 0;
  EditValues([on](OdPsPlotStyleValues& v) {
    v.m_colorPolicy = OdInt16(on ? v.m_colorPolicy | OdPsPlotStyleValues::kGrayscale
                                 : v.m_colorPolicy & ~OdPsPlotStyleValues::kGrayscale);
  });
}

void CPsTbEditFormViewPage::OnAdaptiveChanged() {
  const bool on = m_wndAdaptive.GetCurSel() == 0;
  EditValues([on](OdPsPlotStyleValues& v) { v.m_adaptiveLinetype = on; });
}

void CPsTbEditFormViewPage::OnLinetypeChanged() {
  const int entry = m_wndLinetype.GetCurSel();
  EditValues([entry](OdPsPlotStyleValues& v) { v.m_linetype = OdInt16(entry); });
}

// Stores the entry number itself, with 0 for the fixed first entry. The width is looked up in the
// table's lineweights, so editing those alters what existing styles refer to.
void CPsTbEditFormViewPage::OnLineweightChanged() {
  const int entry = m_wndLineweight.GetCurSel();
  EditValues([entry](OdPsPlotStyleValues& v) { v.m_lineweight = double(entry); });
}

void CPsTbEditFormViewPage::OnEndStyleChanged() {
  const int entry = m_wndEndStyle.GetCurSel();
  EditValues([entry](OdPsPlotStyleValues& v) { v.m_endStyle = OdInt16(entry); });
}

void CPsTbEditFormViewPage::OnJoinStyleChanged() {
  // The last entry is the object's join style, whose stored value is 5.
  const OdInt16 value = odpsJoinStyleValue(OdUInt32(std::max(0, m_wndJoinStyle.GetCurSel())));
  EditValues([value](OdPsPlotStyleValues& v) { v.m_joinStyle = value; });
}

// Fill styles are stored from kFirstFillStyle upwards, so entry 0 becomes kFirstFillStyle and
// entry 2 becomes kFirstFillStyle + 2. ShowRow subtracts the same constant.
void CPsTbEditFormViewPage::OnFillStyleChanged() {
  const int entry = m_wndFillStyle.GetCurSel();
  EditValues([entry](OdPsPlotStyleValues& v) {
    v.m_fillStyle = OdInt16(entry + OdPsPlotStyleValues::kFirstFillStyle);
  });
}

void CPsTbEditFormViewPage::NumericChanged(UINT editId, CSpinButtonCtrl& spin, int high,
                                           OdInt16 OdPsPlotStyleValues::*field) {
  if (m_bUpdating || !m_pCurrentStyle)
    return;
  CString text = textOf(GetDlgItem(editId));
  if (text == u"Automatic")
    text = u"0";
  const OdChar* start = text.GetString();
  const OdChar* end = start;
  const double number = odrxWcsToD(start, &end);
  // Text that is no number keeps the field.
  if (end == start)
    return;
  // Setting the spin position and the edit text can send EN_CHANGE again, and the flag stops that
  // from re-entering this method.
  m_bUpdating = 1;
  // Fractions are cut off and values out of range become 0. For the pen, with high 32, 12.7 is
  // stored as 12 and shown as "12", while 40 is stored as 0 and shown as "Automatic".
  int value = number >= 0 && number <= high ? int(number) : 0;
  spin.SetPos(value);
  EditValues([&](OdPsPlotStyleValues& v) { v.*field = OdInt16(value); });
  CString shown;
  if (spin.GetPos() != 0)
    shown.Format(u"%d", value);
  else
    shown = u"Automatic";
  SetDlgItemText(editId, shown);
  m_bUpdating = 0;
}

void CPsTbEditFormViewPage::OnPenChanged() {
  NumericChanged(IDC_PEN, m_wndPenSpin, 32, &OdPsPlotStyleValues::m_physicalPenNumber);
}

void CPsTbEditFormViewPage::OnVirtualPenChanged() {
  NumericChanged(IDC_VIRTUAL_PEN, m_wndVirtualPenSpin, 255,
                 &OdPsPlotStyleValues::m_virtualPenNumber);
}

void CPsTbEditFormViewPage::OnScreeningChanged() {
  NumericChanged(IDC_SCREENING, m_wndScreeningSpin, 100, &OdPsPlotStyleValues::m_screening);
}

void CPsTbEditFormViewPage::OnDescriptionChanged() {
  if (m_bUpdating || !m_pCurrentStyle || AnchorRow() < 0)
    return;
  m_pCurrentStyle->setDescription(OdString(textOf(GetDlgItem(IDC_DESCRIPTION)).GetString()));
}

void CPsTbEditFormViewPage::OnColorChanged() {
  const int row = AnchorRow();
  PsColorSelection* selection = SelectionOf(row);
  if (!selection)
    return;
  const int entry = m_wndColor.GetCurSel();
  // The last entry opens the colour dialog, wherever a custom colour has pushed it. Position 8 is
  // kept for the custom colour, which SetSelectionColor may or may not produce: without one, the
  // selection's own index is shown.
  if (entry == m_wndColor.GetCount() - 1) {
    CColorDialog dialog(RGB(0, 0, 0), 0, this);
    if (dialog.DoModal() == IDOK) {
      if (m_wndColor.GetCount() > 9)
        m_wndColor.DeleteString(8);
      SetSelectionColor(*selection, dialog.GetColor(), OdUInt8(row & 0xFF));
      if (selection->custom) {
        m_wndColor.InsertBitmapItem(8, &selection->custom->swatch, selection->custom->name);
        m_wndColor.SetCurSel(8);
      } else {
        m_wndColor.SetCurSel(selection->index);
      }
    }
  } else if (entry >= 0 && entry <= int(m_colorItems.length()) - 2) {
    selection->index = entry;
    delete selection->custom;
    selection->custom = nullptr;
  }
  const OdUInt32 word = SelectionColor(*selection);
  if (!m_pCurrentStyle)
    return;
  EditValues([word](OdPsPlotStyleValues& v) {
    v.m_color = OdCmPackedColor(word);
    // Only the low 24 bits are compared, so the top byte has no say. White clears kUseStyleColor
    // and any other colour sets it, which keeps m_color and m_colorPolicy in step.
    const bool white = (word & 0xFFFFFF) == 0xFFFFFF;
    v.m_colorPolicy = OdInt16(white ? v.m_colorPolicy & ~OdPsPlotStyleValues::kUseStyleColor
                                    : v.m_colorPolicy | OdPsPlotStyleValues::kUseStyleColor);
  });
}

void CPsTbEditFormViewPage::AddStyle(const CString& name) {
  const OdPsPlotStylePtr style = m_pTable->addNewPlotStyle(OdString(name.GetString()));
  m_pCurrentStyle = style.get();
  // The new style is expected at the end of the table, so its row is the count less one: with four
  // styles after the addition it is row 3. Selecting that row makes OnStyleChanged load it into
  // the controls.
  const int row = int(m_pTable->plotStyleCount()) - 1;
  AddRow(row);
  m_wndStyles.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CPsTbEditFormViewPage::OnAddStyle() {
  if (m_pTable->isColorDependent())
    return;
  CPsAddStyleDlg dialog(m_pTable, this);
  if (dialog.DoModal() == IDOK)
    AddStyle(dialog.m_strName);
  m_wndStyles.SetFocus();
}

void CPsTbEditFormViewPage::OnDeleteStyle() {
  const int row = AnchorRow();
  PsColorSelection* selection = SelectionOf(row);
  // Named tables only, and never their first style.
  if (!selection || row == 0 || m_pTable->isColorDependent())
    return;
  // The style is taken out of the table first, since selection->style is still needed for the
  // call; only then are the selection object and its row removed.
  m_pCurrentStyle = m_pTable->deletePlotStyle(selection->style).get();
  delete selection;
  m_wndStyles.DeleteItem(row);
  // Row 0 was refused above, so row - 1 exists. Selecting it runs ShowRow, which sets
  // m_pCurrentStyle to that row's style.
  m_wndStyles.SetItemState(row - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_wndStyles.SetFocus();
}

void CPsTbEditFormViewPage::OnEditLineweights() {
  CPsEditLineweightDlg dialog(this);
  dialog.m_pTable = m_pTable;
  // The combo has one entry more than the table has lineweights, so entry 3 opens the dialog at
  // row 2. Entry 0 has no row of its own and opens at row 0; no selection at all is passed on as
  // -1.
  dialog.m_nInitialRow = std::max(0, m_wndLineweight.GetCurSel() - 1);
  if (m_wndLineweight.GetCurSel() < 0)
    dialog.m_nInitialRow = -1;
  if (dialog.DoModal() != IDOK)
    return;
  // The list is built again because values or units may have changed, and the current style's
  // entry is then selected anew. The style itself is not modified.
  FillLineweights();
  if (m_pCurrentStyle) {
    OdPsPlotStyleValues values;
    m_pCurrentStyle->getValues(values);
    m_wndLineweight.SetCurSel(values.m_lineweight > 0 ? int(values.m_lineweight) : 0);
  }
}

BOOL CPsTbEditFormViewPage::SaveTable(CString path) {
  return WriteTable(path, m_pTable);
}

BOOL CPsTbEditFormViewPage::WriteTable(CString path, OdPsPlotStyleTable* table) {
  if (!table)
    return FALSE;
  if (path.Find(u'.') < 0)
    path += table->isColorDependent() ? u".ctb" : u".stb";
  try {
    // The services are looked up before the file is created, because kCreateAlways empties an
    // existing file: when they are not available, the old file keeps its contents.
    OdRxSystemServices* system = odrxSystemServices();
    const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
        odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
    if (!system || services.isNull())
      return FALSE;
    // Created anew: an older, longer file must leave no tail behind the table.
    const OdStreamBufPtr file = system->createFile(OdString(path.GetString()), OdFile::kWrite,
                                                   OdFile::kDenyWrite, OdFile::kCreateAlways);
    services->savePlotStyleTable(file.get(), table);
    return TRUE;
  } catch (...) {
    // Nothing is shown; the caller decides.
    return FALSE;
  }
}

CString CPsTbEditFormViewPage::AskTablePath(const CString& fileName, bool colorDependent,
                                            CWnd* parent) {
  // The suggested name loses its extension, so "/plot/mono.ctb" starts the dialog at "/plot/mono".
  // WriteTable adds the extension of the table's kind when the path chosen has no dot.
  CString start = fileName;
  if (const int dot = start.ReverseFind(u'.'); dot >= 0)
    start = start.Left(dot);
  const CString filter = colorDependent ? u"Color-Dependent Style Table Files (*.ctb)|*.ctb||"
                                        : u"Style Table Files (*.stb)|*.stb||";
  CFileDialog dialog(FALSE, nullptr, nullptr,
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER,
                     filter, parent);
  // The dialog reads its starting name from this buffer and writes the chosen path into it, so it
  // needs room for both: at least 260 characters, or 301 for a starting name of 300 with its
  // terminator. It has to live until GetPathName has been called.
  std::u16string buffer(std::max(260, start.GetLength() + 1), u'\0');
  std::copy(start.GetString(), start.GetString() + start.GetLength(), buffer.begin());
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = DWORD(buffer.size());
  dialog.m_ofn.lpstrTitle = u"Save As";
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CPsTbEditFormViewPage::OnSaveAs() {
  const CString path = AskTablePath(m_strFileName, m_pTable->isColorDependent(), this);
  if (!path.IsEmpty())
    SaveTable(path);
}

void CPsTbEditFormViewPage::OnDestroy() {
  // The list still exists here, as a parent receives WM_DESTROY before its children. Setting the
  // data to 0 makes SelectionOf return nullptr for any late notice, so ShowRow then does nothing.
  for (int i = 0; i < m_wndStyles.GetItemCount(); ++i) {
    delete SelectionOf(i);
    m_wndStyles.SetItemData(i, 0);
  }
  CPropertyPage::OnDestroy();
  FreeColorItems(m_colorItems);
}

// The add-style dialog.

BEGIN_MESSAGE_MAP(CPsAddStyleDlg, CDialog)
ON_EN_CHANGE(CPsAddStyleDlg::IDC_NAME, &CPsAddStyleDlg::OnNameChanged)
END_MESSAGE_MAP()

CPsAddStyleDlg::CPsAddStyleDlg(OdPsPlotStyleTable* table, CWnd* parent)
    : CDialog(IDD, parent), m_pTable(table) {}

BOOL CPsAddStyleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString name;
  // The count serves as the number, so a table holding "Normal" and two more styles suggests
  // "Style 3". That name may be in use already; the OnNameChanged call below checks it and sets
  // the OK button.
  name.Format(u"Style %d", int(m_pTable ? m_pTable->plotStyleCount() : 0));
  SetDlgItemText(IDC_NAME, name);
  OnNameChanged();
  return TRUE;
}

void CPsAddStyleDlg::OnNameChanged() {
  // The limit of 99 characters is the same as in OnOK, so the name checked here is the name handed
  // back. An empty name skips the search and disables OK without showing the notes.
  const CString typed = textOf(GetDlgItem(IDC_NAME)).Left(99);
  const CString name = lowered(typed);
  bool taken = false;
  for (OdUInt32 i = 0; m_pTable && !name.IsEmpty() && i < m_pTable->plotStyleCount(); ++i)
    taken = taken || lowered(CString(m_pTable->plotStyleAt(i)->name().wideChars())) == name;
  if (taken) {
    CString text;
    text.Format(u"A style named <%s> already exists.", typed);
    SetDlgItemText(IDC_EXISTS, text);
  }
  for (UINT id : {IDC_EXISTS, IDC_PROMPT})
    if (CWnd* note = GetDlgItem(id))
      note->ShowWindow(taken ? SW_SHOW : SW_HIDE);
  if (CWnd* ok = GetDlgItem(IDOK))
    ok->EnableWindow(!name.IsEmpty() && !taken);
}

void CPsAddStyleDlg::OnOK() {
  // The name is copied out while the edit control still exists; the caller reads m_strName after
  // DoModal has returned.
  m_strName = textOf(GetDlgItem(IDC_NAME)).Left(99);
  CDialog::OnOK();
}
