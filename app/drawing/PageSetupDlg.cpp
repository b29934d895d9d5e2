/*
 * Runs the page set-up dialog over one layout. A typical handler reads the controls into members
 * with UpdateData(TRUE), changes the layout through the plot settings validator or directly, reads
 * the result back with the Refresh and Fill methods and shows it with UpdateData(FALSE). The
 * layout is therefore the real state, and the members hold its displayed form, converted for paper
 * units and rotation. Changes reach the layout at once, and nothing in these methods takes them
 * back. OnOK also saves the settings to a configuration file that OnLoadLast can apply again,
 * while edited plot-style tables stay in memory by name.
 */
#include "app/drawing/PageSetupDlg.h"

#include "app/drawing/DwgViewer.h"
#include "app/drawing/PageSetup.h"
#include "app/plotstyle/PsTableEditorDlg.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"

#include <cmath>
#include <iterator>

using lumdex::app::LoadPlotConfig;
using lumdex::app::PlotConfigValues;
using lumdex::app::SavePlotConfig;

namespace {

// The layout's plot origin is handled in millimetres whatever the paper units are, so offsets
// shown in inches pass through this factor both ways.
constexpr double kMmPerInch = 25.4;
// Serves both as the device name for no printer and as entry 0 of the style list.
constexpr const char16_t* kNone = u"None";

struct AreaText {
  const char16_t* text;
  OdInt16 type;
};
// The text doubles as the key: OnSelChangeArea finds the type by comparing the selected text with
// these, so the texts must stay distinct. The position in the combo box cannot be used instead,
// because FillArea leaves out the areas that do not apply.
constexpr AreaText kAreaTexts[] = {
    {u"显示", 0}, {u"充满", 1}, {u"图形界限", 2}, {u"视口", 3}, {u"窗口", 4}, {u"布局", 5},
};
// In these two lists the position is the value: RefreshShade selects by the layout's mode and
// resolution level, and the change handlers cast the selected index back. Moving an entry would
// change what gets stored.
constexpr const char16_t* kShadeModes[] = {u"按显示", u"线框", u"消隐", u"渲染"};
constexpr const char16_t* kQualities[] = {u"草稿", u"预览", u"常规", u"演示", u"最大", u"自定义"};

OdString od(const CString& text) {
  return OdString(text.GetString());
}

CString cs(const OdString& text) {
  return CString(text.wideChars());
}

// Empty when nothing is selected. Callers then take their fallback: CanonicalOfLocale ends at the
// first paper unless a paper has an empty name, and OnSelChangeArea at type 0.
CString comboText(const CComboBox& combo) {
  CString text;
  const int index = combo.GetCurSel();
  if (index >= 0)
    combo.GetLBText(index, text);
  return text;
}

// A real as a field shows it: at most four decimals, no trailing zeros.
CString realText(double value) {
  CString text;
  text.Format(u"%.4f", value);
  // The zeros are trimmed only behind a decimal point, which also stops the trimming: 2.5000
  // becomes 2.5, and 100.0000 becomes "100." and then 100, never 1.
  if (text.Find(u'.') >= 0) {
    text.TrimRight(u'0');
    text.TrimRight(u'.');
  }
  // A tiny negative value such as -0.00001 is formatted as -0.0000 and trimmed to -0, so the sign
  // is dropped here.
  if (text == u"-0")
    text = u"0";
  return text;
}

// Real fields show at most four decimals; a field whose text is still the one shown keeps its
// value whole, an edited one is read as typed.
void DDX_Real(CDataExchange* exchange, int id, double& value) {
  if (!exchange->m_bSaveAndValidate) {
    if (HWND control = exchange->PrepareEditCtrl(id))
      ::SetWindowTextW(control, realText(value));
    return;
  }
  if (CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id)) {
    CString text;
    control->GetWindowText(text);
    // A value of 1/3 shows as 0.3333. While that text is untouched the member keeps 1/3 in full,
    // so reading the dialog again and again neither rounds it nor makes OnKillFocusScale see a
    // change.
    if (text.Trim() == realText(value))
      return;
  }
  DDX_Text(exchange, id, value);
}

} // namespace

// Edit fields are committed when they lose the focus, not at each keystroke. Controls that form
// one setting share a handler, which reads all of them again: both orientation buttons and the
// upside-down box, the two offsets, the two scale numbers and the four plot options.
BEGIN_MESSAGE_MAP(CPageSetupDlg, CDialog)
ON_BN_CLICKED(1257, &CPageSetupDlg::OnWindowPick)
ON_BN_CLICKED(1269, &CPageSetupDlg::OnEditStyle)
ON_CBN_SELCHANGE(1143, &CPageSetupDlg::OnSelChangePrinter)
ON_CBN_SELCHANGE(1135, &CPageSetupDlg::OnSelChangePaper)
ON_CBN_SELCHANGE(1148, &CPageSetupDlg::OnSelChangeArea)
ON_CBN_SELCHANGE(1149, &CPageSetupDlg::OnSelChangeView)
ON_EN_KILLFOCUS(1137, &CPageSetupDlg::OnKillFocusOffset)
ON_EN_KILLFOCUS(1138, &CPageSetupDlg::OnKillFocusOffset)
ON_BN_CLICKED(1258, &CPageSetupDlg::OnCenter)
ON_BN_CLICKED(1259, &CPageSetupDlg::OnFit)
ON_CBN_SELCHANGE(1136, &CPageSetupDlg::OnSelChangeScale)
ON_EN_KILLFOCUS(1139, &CPageSetupDlg::OnKillFocusScale)
ON_EN_KILLFOCUS(1140, &CPageSetupDlg::OnKillFocusScale)
ON_CBN_SELCHANGE(1282, &CPageSetupDlg::OnSelChangeUnits)
ON_BN_CLICKED(1260, &CPageSetupDlg::OnScaleLineweights)
ON_BN_CLICKED(1141, &CPageSetupDlg::OnOrientation)
ON_BN_CLICKED(1142, &CPageSetupDlg::OnOrientation)
ON_BN_CLICKED(1261, &CPageSetupDlg::OnOrientation)
ON_BN_CLICKED(1262, &CPageSetupDlg::OnOptions)
ON_BN_CLICKED(1263, &CPageSetupDlg::OnOptions)
ON_BN_CLICKED(1264, &CPageSetupDlg::OnOptions)
ON_BN_CLICKED(1265, &CPageSetupDlg::OnOptions)
ON_CBN_SELCHANGE(1268, &CPageSetupDlg::OnSelChangeStyle)
ON_BN_CLICKED(1276, &CPageSetupDlg::OnShowStyles)
ON_CBN_SELCHANGE(1150, &CPageSetupDlg::OnSelChangeShade)
ON_CBN_SELCHANGE(1275, &CPageSetupDlg::OnSelChangeQuality)
ON_EN_KILLFOCUS(1152, &CPageSetupDlg::OnKillFocusDpi)
ON_BN_CLICKED(1017, &CPageSetupDlg::OnLoadLast)
ON_BN_CLICKED(1003, &CPageSetupDlg::OnPreview)
END_MESSAGE_MAP()

CPageSetupDlg::CPageSetupDlg(OdDbLayout* layout) : CDialog(IDD), m_pLayout(layout) {}

// The first pass, made by CDialog::OnInitDialog, attaches the combo boxes to their members, so
// they cannot be filled before it. Combo selections are not exchanged here; the handlers read and
// set them directly.
void CPageSetupDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, 1268, m_cbStyle);
  DDX_Control(exchange, 1143, m_cbPrinter);
  DDX_Control(exchange, 1135, m_cbPaper);
  DDX_Control(exchange, 1148, m_cbArea);
  DDX_Control(exchange, 1136, m_cbScale);
  DDX_Control(exchange, 1275, m_cbQuality);
  DDX_Control(exchange, 1150, m_cbShade);
  DDX_Control(exchange, 1149, m_cbView);
  DDX_Control(exchange, 1282, m_cbUnits);
  DDX_Check(exchange, 1258, m_bCenter);
  DDX_Check(exchange, 1276, m_bShowStyles);
  DDX_Real(exchange, 1137, m_dOffsetX);
  DDX_Real(exchange, 1138, m_dOffsetY);
  // The radio group starting at 1141 gives 0 for its first button and 1 for 1142, the same numbers
  // that DisplayedOrientation returns and RotationFromDisplay takes.
  DDX_Radio(exchange, 1141, m_nOrientation);
  DDX_Check(exchange, 1261, m_bUpsideDown);
  DDX_Real(exchange, 1139, m_dNumerator);
  DDX_Real(exchange, 1140, m_dDenominator);
  DDX_Check(exchange, 1259, m_bFit);
  DDX_Check(exchange, 1260, m_bScaleLineweights);
  DDX_Check(exchange, 1262, m_bPrintLineweights);
  DDX_Check(exchange, 1263, m_bHidePaperSpace);
  DDX_Check(exchange, 1264, m_bPlotWithStyles);
  DDX_Check(exchange, 1265, m_bPaperSpaceLast);
  DDX_Text(exchange, 1152, m_nDpi);
  DDX_Text(exchange, 1145, m_strScaleUnit);
  DDX_Text(exchange, 1146, m_strUnitX);
  DDX_Text(exchange, 1147, m_strUnitY);
  DDX_Text(exchange, 1274, m_strMedia);
  DDX_Text(exchange, 1267, m_dImageX);
  DDX_Text(exchange, 1266, m_dImageY);
  // The ids of each group must stay consecutive: 1270 to 1273 show the margins in the order left,
  // right, top, bottom that RefreshOffsets fills in, and 1277 to 1280 show the plot window's two
  // corners.
  for (int i = 0; i < 4; ++i) {
    DDX_Text(exchange, 1270 + i, m_dMargins[i]);
    DDX_Text(exchange, 1277 + i, m_dWindow[i]);
  }
}

bool CPageSetupDlg::IsModel() const {
  return m_pLayout->isModelLayout();
}

// ---- opening and closing

BOOL CPageSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The preview button and the other caption appear only when the caller set m_nPrintAction to 1
  // before the dialog was opened.
  GetDlgItem(1003)->ShowWindow(m_nPrintAction == 1 ? SW_SHOW : SW_HIDE);
  if (m_nPrintAction == 1) {
    CString caption;
    caption.LoadString(366);
    SetWindowText(caption);
  }
  GetDlgItem(1269)->EnableWindow(FALSE);
  OdDbDatabase* database = m_pLayout->database();
  if (!database || !database->appServices())
    return TRUE;
  m_pValidator = database->appServices()->defaultPlotSettingsValidator();
  // Without a database, host services or a validator the dialog still opens, but with empty lists.
  // This is why the handlers that need the validator test it for null before they use it.
  if (m_pValidator.isNull())
    return TRUE;
  m_pValidator->refreshLists(m_pLayout.get());
  // Entries are added in type order, because RefreshScale and OnSelChangeScale use the combo index
  // directly as the standard scale type. A sorted combo box would break that link.
  for (int entry = 0; entry < lumdex::app::PageSetupScaleCount(); ++entry)
    m_cbScale.AddString(lumdex::app::PageSetupScaleText(entry));
  SetupDevice(m_pLayout->plotDeviceName(), m_pLayout->canonicalMediaName(), false);
  FillPrinters();
  // Called by hand, since selecting an entry from code sends no change message. It reads the
  // controls into the members first, so it must run before the calls below load the members from
  // the layout.
  OnSelChangePrinter();
  FillArea();
  RefreshOffsets();
  RefreshScale();
  RefreshOrientation();
  RefreshOptions();
  RefreshShade();
  FillStyles();
  FillViews();
  CopyWindow();
  // One update at the end shows everything the calls above have put into the members; without it
  // the fields would keep their earlier contents.
  UpdateData(FALSE);
  return TRUE;
}

void CPageSetupDlg::OnOK() {
  if (!UpdateData(TRUE))
    return;
  // By now the layout already holds what the handlers committed, so only the file is left to
  // write. A field that cannot be read keeps the dialog open and the file as it was.
  SavePlotConfig(CollectConfig(), ConfigFile(true));
  EndDialog(IDOK);
}

void CPageSetupDlg::OnPreview() {
  // A preview needs a real device, so "None" only brings up a message. Otherwise m_nPrintAction
  // becomes 2 before the dialog ends with IDOK, which sets this exit apart from OnOK; the
  // configuration file is not written here.
  if (comboText(m_cbPrinter) != kNone) {
    m_nPrintAction = 2;
    EndDialog(IDOK);
    return;
  }
  AfxMessageBox(608, MB_OK);
}

// ---- device and paper

void CPageSetupDlg::SetupDevice(const OdString& device, const OdString& media, bool skipUnchanged) {
  if (m_pValidator.isNull())
    return;
  // Skipping an unchanged pair spares the layout a second set-up of the same device. OnInitDialog
  // and OnLoadLast pass false, so there the validator gets the names even when they equal the
  // stored ones.
  if (skipUnchanged && device == m_pLayout->plotDeviceName() &&
      media == m_pLayout->canonicalMediaName())
    return;
  // Three attempts, each asking for less: the device with the wanted paper, the device with no
  // paper named, and finally no device at all. Callers must therefore read the device and paper
  // back from the layout instead of assuming the ones they asked for.
  if (m_pValidator->setPlotDevice(m_pLayout.get(), device, media) == eOk)
    return;
  if (m_pValidator->setPlotDevice(m_pLayout.get(), device, OdString()) == eOk)
    return;
  m_pValidator->setPlotDevice(m_pLayout.get(), OdString(kNone), OdString(u"none_user_media"));
}

// The combo box shows local paper names while the layout stores canonical ones, so the way back is
// a search through the current device's list. The first match wins. An unknown name gives the
// first paper of the list, and an empty list gives an empty name.
OdString CPageSetupDlg::CanonicalOfLocale(const CString& text) {
  OdDbPlotNameArray media;
  m_pValidator->getCanonicalMediaList(m_pLayout.get(), media);
  for (const OdString& name : media) {
    if (m_pValidator->getLocaleMediaName(m_pLayout.get(), name) == od(text))
      return name;
  }
  return media.isEmpty() ? OdString() : media[0];
}

void CPageSetupDlg::FillPrinters() {
  m_cbPrinter.ResetContent();
  OdDbPlotNameArray devices;
  m_pValidator->getPlotDeviceList(devices);
  for (const OdString& device : devices)
    m_cbPrinter.AddString(cs(device).GetString());
  m_cbPrinter.SetCurSel(m_cbPrinter.FindString(-1, cs(m_pLayout->plotDeviceName())));
}

void CPageSetupDlg::FillPapers() {
  m_cbPaper.ResetContent();
  OdDbPlotNameArray media;
  m_pValidator->getCanonicalMediaList(m_pLayout.get(), media);
  for (const OdString& name : media)
    m_cbPaper.AddString(cs(m_pValidator->getLocaleMediaName(m_pLayout.get(), name)));
  const CString current =
      cs(m_pValidator->getLocaleMediaName(m_pLayout.get(), m_pLayout->canonicalMediaName()));
  const int index = current.IsEmpty() ? -1 : m_cbPaper.FindStringExact(-1, current);
  // A paper found in the list is only selected. Otherwise the first paper is also written to the
  // layout, so filling this list can change the paper, and methods that show the paper's size or
  // margins have to run afterwards.
  if (index >= 0) {
    m_cbPaper.SetCurSel(index);
    return;
  }
  CString first;
  if (m_cbPaper.GetCount() > 0)
    m_cbPaper.GetLBText(0, first);
  if (!first.IsEmpty()) {
    m_pValidator->setCanonicalMediaName(m_pLayout.get(), CanonicalOfLocale(first));
    m_cbPaper.SetCurSel(0);
  }
}

void CPageSetupDlg::OnSelChangePrinter() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  SetupDevice(od(comboText(m_cbPrinter)), m_pLayout->canonicalMediaName(), true);
  // The selection follows the layout, not the click: if SetupDevice had to fall back, the combo
  // box now shows the device really in use.
  m_cbPrinter.SetCurSel(m_cbPrinter.FindStringExact(-1, cs(m_pLayout->plotDeviceName())));
  FillPapers();
  FillArea();
  RefreshOffsets();
  RefreshScale();
  RefreshOrientation();
  RefreshOptions();
  UpdateData(FALSE);
}

void CPageSetupDlg::OnSelChangePaper() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  const OdString media = CanonicalOfLocale(comboText(m_cbPaper));
  const int oldUnits = m_pLayout->paperUnits();
  // The same rotation can look different on the new paper, so it is worked out afresh from the
  // orientation on show. Portrait on 210 x 297 is rotation 0; on 297 x 210 it takes rotation 1.
  // This must happen before RefreshOrientation overwrites m_nOrientation.
  m_pValidator->setCanonicalMediaName(m_pLayout.get(), media);
  // The orientation the user sees stays.
  ApplyRotation();
  // The paper's own units: those a scratch page set-up takes from it.
  const OdDbPlotSettingsPtr scratch = OdDbPlotSettings::createObject();
  m_pValidator->setPlotDevice(scratch.get(), m_pLayout->plotDeviceName(), media);
  const int units = scratch->paperUnits();
  // Pixel units are not taken over from the paper. ChangeUnits runs only once the validator has
  // accepted the new units, and the last argument lets a chosen standard scale survive the change
  // of paper.
  if (units != OdDbPlotSettings::kPixels && units != oldUnits &&
      m_pValidator->setPaperUnits(m_pLayout.get(), static_cast<OdInt16>(units)) == eOk)
    ChangeUnits(oldUnits, units, true);
  FillPapers();
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

// ---- plot area

void CPageSetupDlg::FillArea() {
  m_cbArea.ResetContent();
  // The view list has to be filled first, because the view area is offered only when at least one
  // view can be chosen.
  const bool hasViews = [this] {
    FillViews();
    return m_cbView.GetCount() > 0;
  }();
  for (const AreaText& area : kAreaTexts) {
    // Limits (2) are offered for the model only, the layout area (5) for paper layouts only. If
    // the layout's own type is left out, no entry is selected.
    if ((area.type == 2 && !IsModel()) || (area.type == 5 && IsModel()) ||
        (area.type == 3 && !hasViews))
      continue;
    const int index = m_cbArea.AddString(area.text);
    if (area.type == m_pLayout->plotType())
      m_cbArea.SetCurSel(index);
  }
  const OdInt16 type = m_pLayout->plotType();
  // The view list and the pick button each belong to one area type and are hidden for the others.
  // The test uses the layout's type, so it must be set before this method is called.
  m_cbView.ShowWindow(type == OdDbPlotSettings::kView ? SW_SHOW : SW_HIDE);
  GetDlgItem(1257)->ShowWindow(type == OdDbPlotSettings::kWindow ? SW_SHOW : SW_HIDE);
}

void CPageSetupDlg::OnSelChangeArea() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  const CString text = comboText(m_cbArea);
  OdInt16 type = 0;
  for (const AreaText& area : kAreaTexts) {
    if (text == area.text)
      type = area.type;
  }
  // RefreshScale shows neither fit nor centre for the layout area and disables both boxes. Their
  // effects are therefore taken off first, while m_bFit and m_bCenter still tell what the user had
  // set.
  if (type == OdDbPlotSettings::kLayout) {
    if (m_bCenter)
      m_pValidator->setPlotOrigin(m_pLayout.get(), 0.0, 0.0);
    if (m_bFit)
      m_pValidator->setUseStandardScale(m_pLayout.get(), false);
  }
  m_pValidator->setPlotType(m_pLayout.get(), type);
  FillArea();
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

void CPageSetupDlg::FillViews() {
  m_cbView.ResetContent();
  OdDbDatabase* database = m_pLayout->database();
  if (!database)
    return;
  // A view table that cannot be opened or read ends the filling without a message; the list keeps
  // what it got so far, and with no entry it is disabled.
  try {
    const OdSmartPtr<OdDbSymbolTable> views = oddbOpenSymbolTable(database->getViewTableId());
    for (OdDbSymbolTableIteratorPtr it = views->newIterator(); !it->done(); it->step()) {
      const OdDbViewTableRecordPtr view = OdDbViewTableRecord::cast(it->getRecord().get());
      // The comparison pairs views with their space: the model lists views that are not paper
      // space views, and a paper layout lists those that are.
      if (view && view->isPaperspaceView() != IsModel())
        m_cbView.AddString(cs(view->getName()));
    }
  } catch (const OdError&) {
  }
  m_cbView.EnableWindow(m_cbView.GetCount() > 0);
  m_cbView.SetCurSel(m_cbView.FindStringExact(-1, cs(m_pLayout->plotViewName())));
}

void CPageSetupDlg::OnSelChangeView() {
  if (m_pValidator.isNull())
    return;
  m_pValidator->setPlotViewName(m_pLayout.get(), od(comboText(m_cbView)));
  // Filling the list again selects the name the layout now holds, so a name the validator did not
  // take does not stay selected.
  FillViews();
}

namespace {

// The drawing view active in the main window; null for any other view.
CDwgViewer* activeDrawingView() {
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  CFrameWnd* child = frame ? frame->GetActiveFrame() : nullptr;
  return child ? dynamic_cast<CDwgViewer*>(child->GetActiveView()) : nullptr;
}

// Runs the messages while the view takes its two corners in mode 8: until it is done, Esc was
// typed, the view went away or the program is asked to quit (the request is posted again).
// Waits for messages between them. True when the pick was done.
bool runWindowPick(CDwgViewer* view) {
  // The handle is copied while the view surely exists, because alive() must not read a view that
  // may be destroyed. A live handle alone proves little, since handles are reused, so the
  // permanent map must still lead to this same object.
  const HWND window = view->m_hWnd;
  const auto alive = [&] {
    return ::IsWindow(window) && CWnd::FromHandlePermanent(window) == view;
  };
  const int savedMode = view->m_nMode;
  if (CWinApp* app = AfxGetApp())
    if (HCURSOR cursor = app->LoadCursor(353))
      view->m_hViewCursor = cursor;
  view->m_nMode = 8;
  // A flag left from an earlier pick would end the loop below at once, and a leftover click count
  // would make the first click count as a later one.
  view->m_bPickDone = 0;
  view->m_nClickCount = 0;
  view->CancelTool();
  try {
    view->ShowSnapMarker(view->GetActiveGsView());
  } catch (const OdError&) {
  }
  bool done = false;
  while (alive()) {
    // The flag is read only after alive() has passed in the same round, as any dispatched message
    // may have destroyed the view.
    if (view->m_bPickDone) {
      done = true;
      break;
    }
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) {
      // PeekMessageW has already taken the quit message off the queue; without posting it again
      // the outer message loops would never see it.
      PostQuitMessage(int(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    // Tested after the dispatch, so the focused window receives the Esc as well. The pick then
    // counts as not done, and the mode is still restored below.
    if (message.message == WM_CHAR && message.wParam == 27)
      break;
  }
  if (!alive())
    return false;
  // The snap marker is taken off the graphics view before the old mode returns, or it could stay
  // on the drawing. A failing erase must not stop the rest of the restoring.
  if (view->m_bTrackerShown) {
    try {
      if (OdGsView* graphics = view->GetActiveGsView())
        graphics->erase(&view->m_snapManager);
    } catch (const OdError&) {
    }
    view->m_bTrackerShown = 0;
  }
  view->m_nClickCount = 0;
  view->m_nMode = savedMode;
  return done;
}

} // namespace

void CPageSetupDlg::OnWindowPick() {
  CWnd* owner = GetParent();
  // A modal dialog keeps its owner disabled, so the drawing could not be clicked. The dialog hides
  // and the owner is enabled for the length of the pick; both are reversed below whether or not
  // corners were picked.
  ShowWindow(SW_HIDE);
  if (owner) {
    owner->EnableWindow(TRUE);
    owner->BringWindowToTop();
  }
  if (CDwgViewer* view = activeDrawingView()) {
    OdGePoint3d first;
    OdGePoint3d second;
    if (runWindowPick(view) && view->PickedWindowCorners(first, second))
      ApplyPickedWindow(first, second);
  }
  // Disabling the owner again restores the modal state before the dialog reappears; otherwise the
  // main window would stay usable behind it.
  if (owner)
    owner->EnableWindow(FALSE);
  EnableWindow(TRUE);
  ShowWindow(SW_SHOW);
  CopyWindow();
  UpdateData(FALSE);
}

void CPageSetupDlg::ApplyPickedWindow(const OdGePoint3d& first, const OdGePoint3d& second) {
  if (m_pValidator.isNull())
    return;
  OdGePoint2d corners[2] = {OdGePoint2d(first.x, first.y), OdGePoint2d(second.x, second.y)};
  OdDbDatabase* database = m_pLayout->database();
  // In the model tab the picked world points are projected onto the plane of the active view.
  // Elsewhere their x and y are used as they stand. If the view cannot be read, the plot window
  // stays unchanged.
  if (database && database->getTILEMODE()) {
    try {
      const OdDbObjectPtr viewport = database->activeViewportId().openObjectOrThrow();
      const OdAbstractViewPEPtr view = OdAbstractViewPE::castChecked(viewport.get());
      const OdGePoint3d target = view->target(viewport.get());
      const OdGeVector3d up = view->upVector(viewport.get()).normal();
      // Up crossed with the view direction gives the axis pointing right on the screen: (0, 1, 0)
      // x (0, 0, 1) = (1, 0, 0) in a plan view.
      const OdGeVector3d x = up.crossProduct(view->direction(viewport.get())).normal();
      const OdGeVector2d centre = view->viewOffset(viewport.get());
      const OdGePoint3d* points[2] = {&first, &second};
      for (int i = 0; i < 2; ++i) {
        const OdGeVector3d rel = (*points[i] - target) + x * centre.x + up * centre.y;
        // The dot products are the coordinates along the view's own axes. In a plan view with
        // target (100, 50, 0) and no offset, the point (110, 55, 0) gives (10, 5).
        corners[i] = OdGePoint2d(rel.dotProduct(x), rel.dotProduct(up));
      }
    } catch (const OdError&) {
      return;
    }
  }
  m_pValidator->setPlotWindow(m_pLayout.get(), corners[0].x, corners[0].y, corners[1].x,
                              corners[1].y);
  CopyWindow();
}

void CPageSetupDlg::CopyWindow() {
  m_pLayout->plotWindow(m_dWindow[0], m_dWindow[1], m_dWindow[2], m_dWindow[3]);
}

// ---- offsets, orientation and units

void CPageSetupDlg::RefreshOffsets() {
  double x = 0.0;
  double y = 0.0;
  m_pLayout->plotOrigin(x, y);
  const int rotation = m_pLayout->plotRotation();
  // The fields follow the turned sheet, so a quarter turn swaps the two offsets. In inches at
  // rotation 1, a stored origin of (25.4, 50.8) shows as X 2 and Y 1. ApplyOffsets makes the same
  // steps backwards, and the two must be changed together.
  if (rotation == 1 || rotation == 3)
    std::swap(x, y);
  const int units = m_pLayout->paperUnits();
  if (units == OdDbPlotSettings::kInches) {
    x /= kMmPerInch;
    y /= kMmPerInch;
  }
  m_dOffsetX = x;
  m_dOffsetY = y;
  m_strUnitX = lumdex::app::PageSetupUnitWord(units, x);
  m_strUnitY = lumdex::app::PageSetupUnitWord(units, y);
  GetDlgItem(1137)->EnableWindow(!m_pLayout->isPlotCentered());
  GetDlgItem(1138)->EnableWindow(!m_pLayout->isPlotCentered());
  m_pLayout->paperImageOrigin(m_dImageX, m_dImageY);
  // The layout hands the margins out as left, bottom, right, top, while the fields run left,
  // right, top, bottom; hence the mixed indexes.
  m_pLayout->paperMargins(m_dMargins[0], m_dMargins[3], m_dMargins[1], m_dMargins[2]);
  m_strMedia = cs(m_pLayout->canonicalMediaName());
  SelectUnits(units);
}

void CPageSetupDlg::SelectUnits(int units) {
  m_cbUnits.ResetContent();
  // Pixel units offer no choice, so the list gets that single entry and is disabled.
  // OnSelChangeUnits recognises units by these texts, so both places must use the same words.
  if (units == OdDbPlotSettings::kPixels) {
    m_cbUnits.AddString(u"pixels");
    m_cbUnits.SetCurSel(0);
    m_cbUnits.EnableWindow(FALSE);
    return;
  }
  m_cbUnits.AddString(u"inches");
  m_cbUnits.AddString(u"mm");
  m_cbUnits.SetCurSel(units == OdDbPlotSettings::kMillimeters ? 1 : 0);
  m_cbUnits.EnableWindow(TRUE);
}

void CPageSetupDlg::ApplyOffsets() {
  // The members themselves are turned into millimetres here, so each call must be followed by
  // RefreshOffsets before the fields are shown or this method runs again; a second call would
  // multiply by 25.4 once more.
  if (m_pLayout->paperUnits() == OdDbPlotSettings::kInches) {
    m_dOffsetX *= kMmPerInch;
    m_dOffsetY *= kMmPerInch;
  }
  double x = m_dOffsetX;
  double y = m_dOffsetY;
  const int rotation = m_pLayout->plotRotation();
  if (rotation == 1 || rotation == 3)
    std::swap(x, y);
  m_pValidator->setPlotOrigin(m_pLayout.get(), x, y);
}

void CPageSetupDlg::OnKillFocusOffset() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  ApplyOffsets();
  RefreshOrientation();
  RefreshOffsets();
  RefreshScale();
  UpdateData(FALSE);
}

void CPageSetupDlg::RefreshOrientation() {
  double width = 0.0;
  double height = 0.0;
  m_pLayout->paperSize(width, height);
  const int rotation = m_pLayout->plotRotation();
  m_nOrientation = lumdex::app::DisplayedOrientation(width, height, rotation);
  m_bUpsideDown = lumdex::app::DisplayedUpsideDown(rotation) ? 1 : 0;
}

void CPageSetupDlg::ApplyRotation() {
  double width = 0.0;
  double height = 0.0;
  m_pLayout->paperSize(width, height);
  // Orientation and upside down are stored as one rotation, so both members must be current, even
  // if only one of the controls was touched.
  m_pValidator->setPlotRotation(m_pLayout.get(),
                                static_cast<OdInt16>(lumdex::app::RotationFromDisplay(
                                    width, height, m_nOrientation, m_bUpsideDown != 0)));
}

void CPageSetupDlg::OnOrientation() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  ApplyRotation();
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

// Carries a scale over between inches and millimetres so that the drawing keeps its plotted size.
// Expects the new units to be set already; equal units or pixels on either side leave everything
// as it is.
void CPageSetupDlg::ChangeUnits(int from, int to, bool keepStandardScale) {
  double c = 0.0;
  if (from == OdDbPlotSettings::kInches && to == OdDbPlotSettings::kMillimeters)
    c = kMmPerInch;
  else if (from == OdDbPlotSettings::kMillimeters && to == OdDbPlotSettings::kInches)
    c = 1.0 / kMmPerInch;
  else
    return;
  double x = 0.0;
  double y = 0.0;
  m_pLayout->paperImageOrigin(x, y);
  m_pLayout->setPaperImageOrigin(x / c, y / c);
  const bool standard = m_pLayout->isUseStandardScale();
  // Fit stays fit: the units change has already fitted the plot to the paper in the new units,
  // and its factor is no scale to carry over. A standard scale chosen stays chosen on a new paper.
  if (standard && (m_pLayout->standardScaleType() == 0 || keepStandardScale)) {
    m_pValidator->recomputePlotData(m_pLayout.get());
    return;
  }
  const double factor = m_pLayout->standardScaleFactor();
  if (standard && factor != 0.0) {
    // A factor of 0.5 in inches becomes 0.5 mm = 1/25.4 units, which is 12.7 mm or again half an
    // inch per unit. The scale is a custom one from then on.
    m_pValidator->setCustomScale(m_pLayout.get(), factor, 1.0 / c);
  } else {
    double numerator = 1.0;
    double denominator = 1.0;
    m_pLayout->customScale(numerator, denominator);
    // Dividing only the second number is enough: 1 inch = 1 unit becomes 1 mm = 0.03937 units.
    m_pValidator->setCustomScale(m_pLayout.get(), numerator, denominator / c);
  }
}

void CPageSetupDlg::OnSelChangeUnits() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  const CString text = comboText(m_cbUnits);
  const int units = text == u"mm" ? 1 : text == u"inches" ? 0 : 2;
  const int old = m_pLayout->paperUnits();
  // The old units are read before this call because the setter overwrites them, and ChangeUnits
  // needs both. The false lets a chosen standard scale turn into an equal custom one.
  if (m_pValidator->setPaperUnits(m_pLayout.get(), static_cast<OdInt16>(units)) == eOk)
    ChangeUnits(old, units, false);
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

// ---- scale

void CPageSetupDlg::RefreshScale() {
  const int type = m_pLayout->standardScaleType();
  const bool standard = m_pLayout->isUseStandardScale();
  const bool layoutType = m_pLayout->plotType() == OdDbPlotSettings::kLayout;
  // Fit is standard scale type 0 in use, so it has no setting of its own; with the layout area the
  // box stays clear whatever the type is.
  m_bFit = standard && !layoutType && type == 0 ? 1 : 0;
  m_bCenter = m_pLayout->isPlotCentered() && !layoutType ? 1 : 0;
  // Type 0 is left out on purpose: fit and custom scales show no list entry, and their numbers
  // come from the layout's custom scale.
  const bool listed = standard && type >= 1 && type < lumdex::app::PageSetupScaleCount();
  m_cbScale.SetCurSel(listed ? type : -1);
  if (listed && !m_bFit) {
    lumdex::app::PageSetupScaleRatio(type, m_dNumerator, m_dDenominator);
  } else {
    m_pLayout->customScale(m_dNumerator, m_dDenominator);
  }
  m_bScaleLineweights = m_pLayout->isScaleLineweights() ? 1 : 0;
  GetDlgItem(1260)->EnableWindow(!IsModel());
  GetDlgItem(1259)->EnableWindow(!layoutType);
  GetDlgItem(1258)->EnableWindow(!layoutType);
  // While the plot is fitted, the scale list and both numbers are disabled, since the ratio then
  // follows from the paper.
  for (int id : {1136, 1139, 1140})
    GetDlgItem(id)->EnableWindow(!m_bFit);
  m_strScaleUnit = lumdex::app::PageSetupUnitWord(3, 1.0);
}

void CPageSetupDlg::OnCenter() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  m_pValidator->setPlotCentered(m_pLayout.get(), m_bCenter != 0);
  RefreshOrientation();
  RefreshOffsets();
  RefreshScale();
  UpdateData(FALSE);
}

void CPageSetupDlg::OnFit() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  // Clearing the box only stops the use of a standard scale; RefreshScale then shows the custom
  // scale that the layout holds.
  if (m_bFit)
    m_pValidator->setStandardScaleType(m_pLayout.get(), 0);
  else
    m_pValidator->setUseStandardScale(m_pLayout.get(), false);
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

void CPageSetupDlg::OnSelChangeScale() {
  if (m_pValidator.isNull())
    return;
  UpdateData(TRUE);
  const int entry = m_cbScale.GetCurSel();
  // Entry 0, the custom scale, sets nothing: its ratio comes from the two number fields.
  // RefreshScale then puts the selection back to what the layout says.
  if (entry > 0)
    m_pValidator->setStandardScaleType(m_pLayout.get(), static_cast<OdInt16>(entry));
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

void CPageSetupDlg::OnKillFocusScale() {
  if (m_pValidator.isNull())
    return;
  const double numerator = m_dNumerator;
  const double denominator = m_dDenominator;
  UpdateData(TRUE);
  // Leaving a field without editing it must not turn a standard scale into a custom one. The exact
  // comparison works because DDX_Real leaves the member alone while its text is unchanged.
  if (numerator != m_dNumerator || denominator != m_dDenominator)
    m_pValidator->setCustomScale(m_pLayout.get(), m_dNumerator, m_dDenominator);
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

// ---- options, styles and shading

void CPageSetupDlg::OnScaleLineweights() {
  UpdateData(TRUE);
  m_pLayout->setScaleLineweights(m_bScaleLineweights != 0);
  RefreshOrientation();
  RefreshScale();
  RefreshOffsets();
  UpdateData(FALSE);
}

void CPageSetupDlg::RefreshOptions() {
  m_bPrintLineweights = m_pLayout->isPrintLineweights() ? 1 : 0;
  m_bPlotWithStyles = m_pLayout->isPlotWithStyles() ? 1 : 0;
  m_bPaperSpaceLast = m_pLayout->isPaperSpaceLast() ? 1 : 0;
  m_bHidePaperSpace = m_pLayout->isPlotHidden() ? 1 : 0;
  GetDlgItem(1265)->EnableWindow(!IsModel());
  GetDlgItem(1263)->EnableWindow(!IsModel());
  // With plot styles on, the lineweight box shows as checked and locked. Only the member is set
  // here, but the next OnOptions reads the box and so stores true in the layout as well.
  GetDlgItem(1262)->EnableWindow(!m_bPlotWithStyles);
  if (m_bPlotWithStyles)
    m_bPrintLineweights = 1;
}

void CPageSetupDlg::OnOptions() {
  UpdateData(TRUE);
  m_pLayout->setPrintLineweights(m_bPrintLineweights != 0);
  m_pLayout->setPlotHidden(m_bHidePaperSpace != 0);
  m_pLayout->setPlotWithStyles(m_bPlotWithStyles != 0);
  m_pLayout->setPaperSpaceLast(m_bPaperSpaceLast != 0);
  RefreshOptions();
  UpdateData(FALSE);
}

void CPageSetupDlg::FillStyles() {
  if (m_pValidator.isNull())
    return;
  m_cbStyle.ResetContent();
  m_cbStyle.AddString(kNone);
  OdDbPlotNameArray styleSheets;
  m_pValidator->getStyleSheetList(styleSheets);
  for (const OdString& name : styleSheets)
    m_cbStyle.AddString(cs(name));
  const CString current = cs(m_pLayout->styleSheetName());
  // An index of 0 would be the "None" entry, so only a higher one counts as a table. A sheet
  // missing from the list selects entry 0, and the call to OnSelChangeStyle below then clears it
  // from the layout too.
  const int index = current.IsEmpty() ? -1 : m_cbStyle.FindStringExact(0, current);
  m_cbStyle.SetCurSel(index > 0 ? index : 0);
  OnSelChangeStyle();
  m_bShowStyles = m_pLayout->isShowPlotStyles() ? 1 : 0;
  GetDlgItem(1276)->EnableWindow(!IsModel());
}

void CPageSetupDlg::OnSelChangeStyle() {
  if (m_pValidator.isNull())
    return;
  const int index = m_cbStyle.GetCurSel();
  // Entry 0 is stored as an empty name, not as the word shown, and has no table to edit, so the
  // edit button is disabled for it.
  m_pValidator->setStyleSheet(m_pLayout.get(), index > 0 ? od(comboText(m_cbStyle)) : OdString());
  GetDlgItem(1269)->EnableWindow(index > 0);
}

void CPageSetupDlg::OnEditStyle() {
  if (m_cbStyle.GetCurSel() <= 0)
    return;
  try {
    const CString name = comboText(m_cbStyle);
    CLumdexApp* app = lumdexApp();
    const OdString path = app ? app->findFile(od(name)) : OdString();
    OdRxSystemServices* system = odrxSystemServices();
    if (path.isEmpty() || !system || !system->accessFile(path, OdFile::kRead))
      return;
    const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
        odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
    if (services.isNull())
      return;
    // A table edited before starts from a copy of its edits (the one kept stays until this
    // edit is confirmed); others are read from their file (a file that is no plot-style table
    // loads as none).
    const std::u16string key(name.GetString());
    // Edits are kept under the name as listed, so choosing the same table again finds them,
    // whichever folder the file came from.
    const auto edited = m_editedStyleTables.find(key);
    OdStreamBufPtr source;
    if (edited != m_editedStyleTables.end() && !edited->second.isNull()) {
      const OdMemoryStreamPtr kept = OdMemoryStreamImpl<OdMemoryStream>::createObject();
      services->savePlotStyleTable(kept.get(), edited->second.get());
      // Saving leaves the stream at its end; loading has to start from the beginning.
      kept->rewind();
      source = kept;
    } else {
      source = system->createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    }
    // From here on m_pStyleTable is the newly loaded table even if the editor is cancelled.
    // Confirmed edits are kept in m_editedStyleTables, which changes only at the very end.
    m_pStyleTable = services->loadPlotStyleTable(source.get());
    if (m_pStyleTable.isNull())
      return;
    // The editor works on a copy of its own (styles included); the page set-up writes no file.
    const OdMemoryStreamPtr copy = OdMemoryStreamImpl<OdMemoryStream>::createObject();
    services->savePlotStyleTable(copy.get(), m_pStyleTable.get());
    copy->rewind();
    // The temporary smart pointer lives until the whole call has returned, so the raw pointer
    // passed to the editor stays valid while the editor is open.
    const OdPsPlotStyleTablePtr result =
        EditStyleTable(path, services->loadPlotStyleTable(copy.get()).get());
    if (result.isNull())
      return;
    // The result is copied into the page set-up's own table, and the map then shares that object,
    // replacing an earlier edit of the same name.
    m_pStyleTable->copyFromObject(result.get());
    m_editedStyleTables[key] = m_pStyleTable;
  } catch (const OdError&) {
    // Ends the action without a message.
  }
}

OdPsPlotStyleTablePtr CPageSetupDlg::EditStyleTable(const OdString& path,
                                                    OdPsPlotStyleTable* copy) {
  // Owned by the page set-up, which it disables while it runs (under the main window the page
  // set-up would stay usable, and could be closed, beneath its own editor).
  CPsTableEditorDlg editor(this);
  editor.SetFileName(path);
  editor.SetPlotStyleTable(copy);
  // Null means the edit was not confirmed, and the caller then keeps what it had.
  if (editor.DoModal() != IDOK)
    return OdPsPlotStyleTablePtr();
  return editor.GetPlotStyleTable();
}

void CPageSetupDlg::OnShowStyles() {
  UpdateData(TRUE);
  m_pLayout->setShowPlotStyles(m_bShowStyles != 0);
  FillStyles();
  UpdateData(FALSE);
}

void CPageSetupDlg::RefreshShade() {
  // The lists never change, so they are filled on the first call only; later calls would otherwise
  // add each entry again.
  if (m_cbShade.GetCount() == 0) {
    for (const char16_t* mode : kShadeModes)
      m_cbShade.AddString(mode);
    for (const char16_t* quality : kQualities)
      m_cbQuality.AddString(quality);
  }
  const int mode = m_pLayout->shadePlotMode();
  const int level = m_pLayout->shadePlotResolution();
  m_cbShade.SetCurSel(mode);
  m_cbQuality.SetCurSel(level);
  // The resolution is taken from the layout only at the custom level; at the others the field
  // keeps its last number and is disabled.
  if (level == OdDbPlotSettings::kCustom)
    m_nDpi = m_pLayout->shadePlotDpi();
  const bool custom = level == OdDbPlotSettings::kCustom;
  if (IsModel()) {
    // In the model the quality matters only for mode 0, as displayed, and mode 3, rendered. A
    // paper layout locks the mode but leaves the quality open.
    const bool shaded = mode == 0 || mode == 3;
    m_cbShade.EnableWindow(TRUE);
    m_cbQuality.EnableWindow(shaded);
    GetDlgItem(1152)->EnableWindow(custom && shaded);
  } else {
    m_cbShade.EnableWindow(FALSE);
    m_cbQuality.EnableWindow(TRUE);
    GetDlgItem(1152)->EnableWindow(custom);
  }
}

void CPageSetupDlg::OnSelChangeShade() {
  m_pLayout->setShadePlotMode(static_cast<OdDbPlotSettings::ShadePlotType>(m_cbShade.GetCurSel()));
  RefreshShade();
  UpdateData(FALSE);
}

void CPageSetupDlg::OnSelChangeQuality() {
  m_pLayout->setShadePlotResolution(
      static_cast<OdDbPlotSettings::ShadePlotResLevel>(m_cbQuality.GetCurSel()));
  RefreshShade();
  UpdateData(FALSE);
}

void CPageSetupDlg::OnKillFocusDpi() {
  UpdateData(TRUE);
  try {
    // This setter throws when it refuses a value, unlike the validator calls, which return a
    // status.
    m_pLayout->setShadePlotDpi(m_nDpi);
  } catch (const OdError&) {
    // Refused like the validator's refusals: the stored value shows again.
    m_nDpi = m_pLayout->shadePlotDpi();
  }
  RefreshShade();
  UpdateData(FALSE);
}

// ---- PlotConfig.ini

OdString CPageSetupDlg::ConfigFile(bool forWriting) const {
  // A path set in m_strConfigFile wins for reading and writing alike; otherwise the file is
  // located from the program's own directory.
  if (!m_strConfigFile.isEmpty())
    return m_strConfigFile;
  return lumdex::app::PlotConfigFile(OdString(CLumdexApp::GetExeDirectory().GetString()),
                                     forWriting);
}

PlotConfigValues CPageSetupDlg::CollectConfig() const {
  PlotConfigValues values;
  values.deviceName = m_pLayout->plotDeviceName();
  values.mediaName = m_pLayout->canonicalMediaName();
  values.plotPaperUnits = m_pLayout->paperUnits();
  values.plotViewName = m_pLayout->plotViewName();
  values.shadePlot = m_pLayout->shadePlotMode();
  values.shadePlotResLevel = m_pLayout->shadePlotResolution();
  values.printLineweights = m_pLayout->isPrintLineweights() ? 1 : 0;
  values.plotPlotStyles = m_pLayout->isPlotWithStyles() ? 1 : 0;
  values.drawViewportsFirst = m_pLayout->isPaperSpaceLast() ? 1 : 0;
  values.plotHidden = m_pLayout->isPlotHidden() ? 1 : 0;
  values.plotRotation = m_pLayout->plotRotation();
  values.plotCentered = m_pLayout->isPlotCentered() ? 1 : 0;
  values.fitToPaper = m_bFit;
  values.styleSheet = m_pLayout->styleSheetName();
  values.useStandardScale = m_pLayout->isUseStandardScale() ? 1 : 0;
  values.shadePlotCustomDpi = m_pLayout->shadePlotDpi();
  values.stdScaleType = m_pLayout->standardScaleType();
  values.plotType = m_pLayout->plotType();
  // The offsets are taken as shown, in paper units and along the turned axes, which is the form
  // ApplyOffsets expects. Fit, orientation and upside down also come from the members, so these
  // must be current when the method is called.
  values.offsetX = m_dOffsetX;
  values.offsetY = m_dOffsetY;
  m_pLayout->paperMargins(values.leftMargin, values.bottomMargin, values.rightMargin,
                          values.topMargin);
  m_pLayout->customScale(values.customPrintScaleNum, values.customPrintScaleDen);
  values.stdScale = m_pLayout->standardScaleFactor();
  values.drawingOrientation = m_nOrientation;
  values.plotUpsideDown = m_bUpsideDown;
  return values;
}

void CPageSetupDlg::OnLoadLast() {
  if (m_pValidator.isNull())
    return;
  const PlotConfigValues values = LoadPlotConfig(ConfigFile(false));
  // A missing device or paper name means there is nothing usable to load, and the layout stays
  // untouched.
  if (values.deviceName.isEmpty() || values.mediaName.isEmpty())
    return;
  m_pValidator->setPlotCentered(m_pLayout.get(), values.plotCentered != 0);
  SetupDevice(values.deviceName, values.mediaName, false);
  FillPrinters();
  OnSelChangePrinter();
  // If SetupDevice fell back to another device, the remaining values are not applied, since they
  // were saved for a different one. Upper and lower case do not matter in this comparison.
  if (m_pLayout->plotDeviceName().compareIgnoringCase(values.deviceName) != 0)
    return;
  m_cbUnits.SetCurSel(values.plotPaperUnits == 2 ? 0 : values.plotPaperUnits == 1 ? 1 : 0);
  if (m_cbView.GetCount() > 0)
    m_cbView.SetCurSel(m_cbView.FindStringExact(-1, cs(values.plotViewName)));
  m_cbShade.SetCurSel(values.shadePlot);
  m_cbQuality.SetCurSel(values.shadePlotResLevel);
  m_pLayout->setPrintLineweights(values.printLineweights == 1);
  m_pLayout->setPlotWithStyles(values.plotPlotStyles == 1);
  m_pLayout->setPaperSpaceLast(values.drawViewportsFirst == 1);
  m_pLayout->setPlotHidden(values.plotHidden == 1);
  if (values.fitToPaper != 0)
    m_pValidator->setStandardScaleType(m_pLayout.get(), 0);
  else
    m_pValidator->setUseStandardScale(m_pLayout.get(), false);
  m_pValidator->setStandardScaleType(m_pLayout.get(), static_cast<OdInt16>(values.stdScaleType));
  m_dOffsetX = values.offsetX;
  m_dOffsetY = values.offsetY;
  ApplyOffsets();
  m_pValidator->setPlotType(m_pLayout.get(), static_cast<OdInt16>(values.plotType));
  FillArea();
  const CString style = cs(values.styleSheet);
  const int index = style.IsEmpty() ? -1 : m_cbStyle.FindStringExact(0, style);
  m_cbStyle.SetCurSel(index > 0 ? index : 0);
  // Called directly because SetCurSel sends no change message; without it the layout would keep
  // its old style sheet.
  OnSelChangeStyle();
  m_nDpi = static_cast<short>(values.shadePlotCustomDpi);
  RefreshOffsets();
  RefreshScale();
  RefreshOptions();
  // OnSelChangePrinter has loaded both members from the layout, so the saved values are put in
  // only now, just before ApplyRotation uses them.
  m_nOrientation = values.drawingOrientation;
  m_bUpsideDown = values.plotUpsideDown;
  ApplyRotation();
  RefreshOrientation();
  // Needed a second time: the rotation decides whether the offsets are swapped for display, and it
  // may just have changed.
  RefreshOffsets();
  UpdateData(FALSE);
}
