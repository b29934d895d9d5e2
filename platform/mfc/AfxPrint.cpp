// Printing: the printer blocks, the print dialog, the job's information, the view's print protocol
// and the application's printer.

#include "platform/mfc/AfxPrint.h"

#include "platform/mfc/internal/AfxInternal.h"
#include "platform/mfc/internal/AfxPreview.h"
#include "platform/user/WinResources.h"
#include "platform/user/WinResponder.h"
#include "platform/win32/text/WinCase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The print dialog's template and controls.
constexpr UINT kPrintDialogId = 0xE700;
// Control ids of the print dialog. CheckRadioButton is given kPortrait and kLandscape as the ends
// of a range, so the two must stay next to each other in this order.
constexpr int kPrinterList = 1001;
constexpr int kPaperList = 1002;
constexpr int kPortrait = 1003;
constexpr int kLandscape = 1004;

// The order of the items is the tab order. WS_GROUP on the portrait button and again on the OK
// button makes the two orientation buttons one group, so checking one clears the other. Items with
// id -1 are labels and frames that the code does not address.
constexpr lumdex::user::DialogItemResource kPrintDialogItems[] = {
    {-1, u"Static", u"打印机(&N):", 7, 9, 46, 8, WS_VISIBLE},
    {kPrinterList, u"ComboBox", u"", 56, 7, 150, 100,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {-1, u"Static", u"纸张(&Z):", 7, 27, 46, 8, WS_VISIBLE},
    {kPaperList, u"ComboBox", u"", 56, 25, 150, 100,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {-1, u"Button", u"方向", 7, 43, 199, 28, WS_VISIBLE | BS_GROUPBOX},
    {kPortrait, u"Button", u"纵向", 16, 55, 60, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {kLandscape, u"Button", u"横向", 90, 55, 60, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {IDOK, u"Button", u"确定", 102, 79, 50, 14,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 156, 79, 50, 14, WS_VISIBLE | WS_TABSTOP},
};

// Sizes are in dialog units: the Cancel button ends at 156 + 50 = 206 across and 79 + 14 = 93
// down, which leaves a margin of 7 inside 213 by 100. A moved or added control needs these two
// numbers adjusted.
const lumdex::user::DialogResource kPrintDialog{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                    WS_SYSMENU,
                                                0,
                                                0,
                                                0,
                                                213,
                                                100,
                                                u"打印",
                                                9,
                                                u"MS Shell Dlg",
                                                kPrintDialogItems};

// The print job's status window.
constexpr UINT kPrintingDialogId = 0xE701;

// The two texts left empty here are filled by CPrintingDialog::OnInitDialog through their ids.
constexpr lumdex::user::DialogItemResource kPrintingDialogItems[] = {
    {-1, u"Static", u"正在打印", 7, 7, 176, 8, WS_VISIBLE},
    {CPrintingDialog::kDocumentText, u"Static", u"", 7, 19, 176, 8, WS_VISIBLE},
    {CPrintingDialog::kPrinterText, u"Static", u"", 7, 31, 176, 8, WS_VISIBLE},
    {IDCANCEL, u"Button", u"取消", 70, 45, 50, 14,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
};

const lumdex::user::DialogResource kPrintingDialog{DS_SETFONT | DS_MODALFRAME | WS_POPUP |
                                                       WS_CAPTION | WS_SYSMENU,
                                                   0,
                                                   0,
                                                   0,
                                                   190,
                                                   66,
                                                   u"正在打印",
                                                   9,
                                                   u"MS Shell Dlg",
                                                   kPrintingDialogItems};

// The abort procedure of a job with its status window: FALSE once the user stopped it.
BOOL printingAbortProc(HDC, int) {
  // Without a status window on this thread nobody can have stopped the job, so the answer is to go
  // on.
  const CPrintingDialog* status = CPrintingDialog::Shown();
  return status && status->UserAborted() ? FALSE : TRUE;
}

// A printer's blocks read back: its strings and device mode.
struct PrinterBlocks {
  std::u16string driver;
  std::u16string device;
  std::u16string output;
  bool isDefault = false;
  // Meaningful while hasMode is set; otherwise it stays zeroed and callers pass a null device mode
  // instead.
  DEVMODEW mode{};
  bool hasMode = false;
};

// The strings of a DEVNAMES block; false when an offset or a string runs past the block.
bool readDevNames(HGLOBAL block, PrinterBlocks& blocks) {
  const std::size_t size = block ? GlobalSize(block) : 0;
  if (size < sizeof(DEVNAMES))
    return false;
  const auto* base = static_cast<const BYTE*>(GlobalLock(block));
  if (!base)
    return false;
  // The header is copied out rather than read in place, so nothing depends on how the block is
  // aligned.
  DEVNAMES names;
  std::memcpy(&names, base, sizeof(names));
  // Whole characters in the block; an odd last byte is not counted.
  const std::size_t characters = size / sizeof(WCHAR);
  // Offsets count characters from the start of the block, not bytes. With "WINSPOOL" at offset 4
  // the terminator is found at 12 and the string gets 12 - 4 = 8 characters. An offset at or past
  // the end skips the loop and reports failure.
  auto text = [&](WORD offset, std::u16string& out) {
    for (std::size_t end = offset; end < characters; ++end) {
      WCHAR c;
      std::memcpy(&c, base + end * sizeof(WCHAR), sizeof(c));
      if (c == u'\0') {
        out.resize(end - offset);
        std::memcpy(out.data(), base + offset * sizeof(WCHAR), out.size() * sizeof(WCHAR));
        return true;
      }
    }
    return false;
  };
  // Reading stops at the first bad string, but the result is kept in a variable so that the block
  // is unlocked on failure too.
  const bool read = text(names.wDriverOffset, blocks.driver) &&
                    text(names.wDeviceOffset, blocks.device) &&
                    text(names.wOutputOffset, blocks.output);
  blocks.isDefault = names.wDefault & DN_DEFAULTPRN;
  GlobalUnlock(block);
  return read;
}

// A DEVMODE block read no further than the block and its own dmSize.
bool readDevMode(HGLOBAL block, DEVMODEW& mode) {
  // The block must reach at least through dmFields, because those flags tell which of the other
  // members count. Shorter structures than the current DEVMODEW are accepted beyond that point.
  const std::size_t size = block ? GlobalSize(block) : 0;
  if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD))
    return false;
  const void* memory = GlobalLock(block);
  if (!memory)
    return false;
  // Zeroed first, so members that a short block does not reach read as zero. Bytes past the
  // structure, such as a driver's private data, are left out.
  mode = DEVMODEW{};
  const std::size_t copied = std::min(size, sizeof(DEVMODEW));
  std::memcpy(&mode, memory, copied);
  // The size is cut to what was really copied: a block of 100 bytes that claims a dmSize of 220
  // comes out with 100.
  mode.dmSize = static_cast<WORD>(std::min<std::size_t>(mode.dmSize, copied));
  // The name is later read as a terminated string when it is compared with a printer's name, so a
  // terminator is forced into its last place.
  mode.dmDeviceName[CCHDEVICENAME - 1] = u'\0';
  GlobalUnlock(block);
  return true;
}

// The names are required, the device mode is optional: a block that cannot be read just leaves
// hasMode false.
bool readPrinterBlocks(HGLOBAL devNames, HGLOBAL devMode, PrinterBlocks& blocks) {
  if (!readDevNames(devNames, blocks))
    return false;
  blocks.hasMode = readDevMode(devMode, blocks.mode);
  return true;
}

// Compares without regard to case and by explicit lengths, so the views need no terminator.
bool sameName(std::u16string_view a, std::u16string_view b) {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// The printers' names in the backend's order.
std::vector<std::u16string> printerNames() {
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<std::u16string> names;
  // The first call asks for the buffer size. Success with no buffer means there is nothing to
  // list, and an error other than a short buffer ends the same way, with an empty list.
  if (EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                    &count) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return names;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(),
                     needed, &needed, &count))
    return names;
  // The records point at strings stored in the same buffer, so the names are copied out before it
  // is released.
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    names.emplace_back(printers[i].pPrinterName);
  return names;
}

// The code of the printer's paper of the size (tenths of a millimetre, the shorter side first);
// 0 when it has none.
int paperOfSize(const std::u16string& printer, int width, int length) {
  // Called without an output buffer, DeviceCapabilitiesW returns the number of papers, which sizes
  // both arrays below.
  const int count = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
  if (count <= 0)
    return 0;
  std::vector<WORD> codes(static_cast<std::size_t>(count));
  std::vector<POINT> sizes(static_cast<std::size_t>(count));
  // Codes and sizes are matched by index, so both calls must return the count the arrays were made
  // for; any other result gives up rather than pair a code with the wrong size.
  if (DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS,
                          reinterpret_cast<LPWSTR>(codes.data()), nullptr) != count ||
      DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERSIZE,
                          reinterpret_cast<LPWSTR>(sizes.data()), nullptr) != count)
    return 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Sorting the two sides lets a paper listed in landscape match as well. A request for 2100 by
    // 2970 matches a listed 2970 by 2099, since each side may differ by 1.
    const LONG shorter = std::min(sizes[i].x, sizes[i].y);
    const LONG longer = std::max(sizes[i].x, sizes[i].y);
    // The sizes were cut to whole tenths.
    if (codes[i] != DMPAPER_USER && std::abs(shorter - width) <= 1 &&
        std::abs(longer - length) <= 1)
      return codes[i];
  }
  return 0;
}

std::u16string defaultPrinterName() {
  // The first call reports the length including the terminator; it stays 0 when there is no
  // default printer, and the result is then empty.
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  std::u16string name(size, u'\0');
  if (size == 0 || !GetDefaultPrinterW(name.data(), &size))
    return {};
  // Drops the terminator from the string's length, otherwise comparisons with listed names would
  // fail.
  name.resize(size - 1);
  return name;
}

// Fresh blocks of `printer` with `request` merged into its default device mode (null: the
// default as it is); false when the printer cannot be opened.
bool makePrinterBlocks(const std::u16string& printer, const DEVMODEW* request, HGLOBAL& devNames,
                       HGLOBAL& devMode) {
  // Cleared before anything can fail, so a caller never sees stale handles next to a false result.
  devNames = devMode = nullptr;
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr))
    return false;
  std::u16string port;
  bool isDefault = false;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  // Port and default flag are extras: if this query fails, the port stays empty, the flag false,
  // and the blocks are still made.
  if (needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    port = info.pPortName ? info.pPortName : u"";
    isDefault = info.Attributes & PRINTER_ATTRIBUTE_DEFAULT;
  }
  DEVMODEW mode{};
  // With a request, the driver starts from its defaults, takes over the members flagged in
  // dmFields and writes the merged mode out. The cast is there because the function's input
  // parameter is not const.
  const LONG merged =
      request ? DocumentPropertiesW(nullptr, handle, nullptr, &mode, const_cast<DEVMODEW*>(request),
                                    DM_IN_BUFFER | DM_OUT_BUFFER)
              : DocumentPropertiesW(nullptr, handle, nullptr, &mode, nullptr, DM_OUT_BUFFER);
  // Closed before the result is tested, so the failure path releases the printer as well.
  ClosePrinter(handle);
  if (merged != IDOK)
    return false;
  devNames = AfxMakeDevNames(u"WINSPOOL", printer.c_str(), port.c_str(), isDefault);
  devMode = AfxMakeDevMode(mode);
  // The caller gets both blocks or neither; one that was made without its partner is freed here.
  if (!devNames || !devMode) {
    GlobalFree(devNames);
    GlobalFree(devMode);
    devNames = devMode = nullptr;
    return false;
  }
  return true;
}

// Puts fresh blocks into the dialog's record; the ones it held are freed unless they are the
// application's printer, which the application frees when it selects another.
void replaceBlocks(PRINTDLGW& pd, HGLOBAL devNames, HGLOBAL devMode) {
  // While the print dialog runs, its record may hold the application's own handles, lent by
  // DoPrintDialog. Freeing them here would leave the application with dead handles that
  // SelectPrinter frees a second time. A handle that is put back unchanged is kept too.
  const CWinApp* app = AfxGetApp();
  if (pd.hDevNames && pd.hDevNames != devNames && !(app && app->m_hDevNames == pd.hDevNames))
    GlobalFree(pd.hDevNames);
  if (pd.hDevMode && pd.hDevMode != devMode && !(app && app->m_hDevMode == pd.hDevMode))
    GlobalFree(pd.hDevMode);
  pd.hDevNames = devNames;
  pd.hDevMode = devMode;
}

// Strips spaces and tabs from both ends and leaves inner ones alone, so printer names of several
// words survive. The result is a copy, independent of the text the view pointed to.
std::u16string trimmed(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return std::u16string(text);
}

} // namespace

// Builds one block: the DEVNAMES header, then driver, device and port, each with its terminator.
// Null texts are stored as empty strings. The caller owns the block; null means the strings were
// too long or memory ran out.
HGLOBAL AfxMakeDevNames(LPCTSTR driver, LPCTSTR device, LPCTSTR port, BOOL isDefault) {
  const std::u16string_view texts[] = {driver ? driver : u"", device ? device : u"",
                                       port ? port : u""};
  constexpr std::size_t kHead = sizeof(DEVNAMES) / sizeof(WCHAR);
  // For "WINSPOOL", "PDF" and an empty port this gives 4 + 9 + 4 + 1 = 18 characters, or 36 bytes,
  // with the strings at offsets 4, 13 and 17.
  std::size_t characters = kHead;
  for (const std::u16string_view text : texts)
    characters += text.size() + 1;
  // The offsets are 16-bit.
  if (characters > 0xFFFF)
    return nullptr;
  // GHND hands out zeroed memory, which is why the copying below writes no terminators and merely
  // steps over their places.
  HGLOBAL block = GlobalAlloc(GHND, characters * sizeof(WCHAR));
  auto* memory = static_cast<BYTE*>(GlobalLock(block));
  if (!memory) {
    GlobalFree(block);
    return nullptr;
  }
  DEVNAMES names{};
  WORD* offsets[] = {&names.wDriverOffset, &names.wDeviceOffset, &names.wOutputOffset};
  std::size_t at = kHead;
  for (std::size_t i = 0; i < 3; ++i) {
    *offsets[i] = static_cast<WORD>(at);
    std::memcpy(memory + at * sizeof(WCHAR), texts[i].data(), texts[i].size() * sizeof(WCHAR));
    at += texts[i].size() + 1;
  }
  names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  // The header goes in last, once the loop has filled in its offsets.
  std::memcpy(memory, &names, sizeof(names));
  GlobalUnlock(block);
  return block;
}

// Copies exactly the fixed structure, so the block is always large enough for
// CPrintDialog::GetDevMode. The caller owns it.
HGLOBAL AfxMakeDevMode(const DEVMODEW& devMode) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODEW));
  void* memory = GlobalLock(block);
  if (!memory) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(memory, &devMode, sizeof(DEVMODEW));
  GlobalUnlock(block);
  return block;
}

// Null when the names cannot be read or the printer cannot be opened. A missing device mode is
// passed as null, which selects the printer's default settings. The caller must delete the
// context.
HDC AfxCreateDC(HGLOBAL devNames, HGLOBAL devMode) {
  PrinterBlocks blocks;
  if (!readPrinterBlocks(devNames, devMode, blocks))
    return nullptr;
  return CreateDCW(blocks.driver.empty() ? nullptr : blocks.driver.c_str(), blocks.device.c_str(),
                   nullptr, blocks.hasMode ? &blocks.mode : nullptr);
}

// If the object does not take the new context, it is deleted here, as nobody else knows the
// handle.
BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData) {
  HDC hdc = CreateDCW(driver, device, output, static_cast<const DEVMODEW*>(initData));
  if (!hdc || !Attach(hdc)) {
    if (hdc)
      ::DeleteDC(hdc);
    return FALSE;
  }
  // Marks a context this object created itself, in contrast to one merely attached, such as the
  // job's context in CView::OnFilePrint.
  m_owned = true;
  return TRUE;
}

// The print dialog.
IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

BEGIN_MESSAGE_MAP(CPrintDialog, CDialog)
ON_CBN_SELCHANGE(kPrinterList, &CPrintDialog::OnPrinterChange)
END_MESSAGE_MAP()

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : CDialog(kPrintDialogId, parent) {
  // The static makes the registration run once, on the first construction, and therefore before
  // any dialog is created from the template.
  static const bool registered = (lumdex::user::registerDialog(kPrintDialogId, kPrintDialog), true);
  (void)registered;
  m_pd.lStructSize = sizeof(PRINTDLGW);
  m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.nCopies = 1;
}

// The blocks stay with whoever holds them; the device context with the job's information.
CPrintDialog::~CPrintDialog() = default;

// Fills the record in one of two ways: silently from the default printer when PD_RETURNDEFAULT is
// set, or through the dialog, whose OnOK stores the blocks. IDCANCEL covers a cancelled dialog, a
// missing printer and a printer that cannot be opened.
INT_PTR CPrintDialog::DoModal() {
  if (m_pd.Flags & PD_RETURNDEFAULT) {
    HGLOBAL devNames = nullptr;
    HGLOBAL devMode = nullptr;
    const std::u16string printer = defaultPrinterName();
    if (printer.empty() || !makePrinterBlocks(printer, nullptr, devNames, devMode))
      return IDCANCEL;
    replaceBlocks(m_pd, devNames, devMode);
  } else {
    // An empty list would leave nothing to choose, so the user gets a message instead of the
    // dialog.
    if (printerNames().empty()) {
      AfxMessageBox(AFX_IDP_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION);
      return IDCANCEL;
    }
    if (CDialog::DoModal() != IDOK)
      return IDCANCEL;
  }
  // The result is IDOK whether or not the context could be made; callers that need one test
  // m_pd.hDC.
  if (m_pd.Flags & PD_RETURNDC)
    CreatePrinterDC();
  return IDOK;
}

BOOL CPrintDialog::GetDefaults() {
  // The flag is set for this one call and the old flags are put back, so a later DoModal shows the
  // dialog again.
  const DWORD flags = m_pd.Flags;
  m_pd.Flags |= PD_RETURNDEFAULT;
  const bool found = DoModal() == IDOK;
  m_pd.Flags = flags;
  return found;
}

HDC CPrintDialog::CreatePrinterDC() {
  m_pd.hDC = AfxCreateDC(m_pd.hDevNames, m_pd.hDevMode);
  return m_pd.hDC;
}

// Returns the block locked: the caller must unlock m_pd.hDevMode when done. Blocks shorter than
// the full structure give null, because the caller reads the members directly.
LPDEVMODEW CPrintDialog::GetDevMode() const {
  if (!m_pd.hDevMode || GlobalSize(m_pd.hDevMode) < sizeof(DEVMODEW))
    return nullptr;
  return static_cast<LPDEVMODEW>(GlobalLock(m_pd.hDevMode));
}

// Empty when the record holds no names block or a damaged one; the driver and port getters behave
// alike.
CString CPrintDialog::GetDeviceName() const {
  PrinterBlocks blocks;
  return readDevNames(m_pd.hDevNames, blocks) ? CString(blocks.device.c_str()) : CString();
}

CString CPrintDialog::GetDriverName() const {
  PrinterBlocks blocks;
  return readDevNames(m_pd.hDevNames, blocks) ? CString(blocks.driver.c_str()) : CString();
}

CString CPrintDialog::GetPortName() const {
  PrinterBlocks blocks;
  return readDevNames(m_pd.hDevNames, blocks) ? CString(blocks.output.c_str()) : CString();
}

// Works out the printer first, then its starting device mode, then fills the lists. fillPapers
// depends on that order: it reads the selected printer, m_initial and the user's paper size.
BOOL CPrintDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText((m_pd.Flags & PD_PRINTSETUP) ? u"打印设置" : u"打印");
  m_printers.SubclassDlgItem(kPrinterList, this);
  m_papers.SubclassDlgItem(kPaperList, this);

  // The printer and device mode the record holds, else the default printer's.
  PrinterBlocks blocks;
  std::u16string chosen = readDevNames(m_pd.hDevNames, blocks) ? blocks.device : u"";
  // A remembered printer that is no longer listed gives way to the default one.
  const std::vector<std::u16string> printers = printerNames();
  if (std::none_of(printers.begin(), printers.end(),
                   [&](const std::u16string& name) { return sameName(name, chosen); }))
    chosen = defaultPrinterName();
  // A device mode belongs to one printer, so the record's mode is used when its name matches the
  // chosen printer; otherwise that printer's own defaults are fetched.
  m_haveInitial = readDevMode(m_pd.hDevMode, m_initial) &&
                  sameName(std::u16string_view(m_initial.dmDeviceName), chosen);
  if (!m_haveInitial)
    m_haveInitial = DocumentPropertiesW(nullptr, nullptr, chosen.data(), &m_initial, nullptr,
                                        DM_OUT_BUFFER) == IDOK;
  // Zero means the user has no paper size of their own. A size is taken over when the mode says
  // DMPAPER_USER and both sides are positive.
  m_userWidth = m_userLength = 0;
  if (m_haveInitial && m_initial.dmPaperSize == DMPAPER_USER && m_initial.dmPaperWidth > 0 &&
      m_initial.dmPaperLength > 0) {
    m_userWidth = m_initial.dmPaperWidth;
    m_userLength = m_initial.dmPaperLength;
  }

  for (const std::u16string& name : printers)
    m_printers.AddString(name.c_str());
  if (!selectPrinter(chosen.c_str()))
    m_printers.SetCurSel(0);
  fillPapers();
  CheckRadioButton(kPortrait, kLandscape,
                   m_haveInitial && m_initial.dmOrientation == DMORIENT_LANDSCAPE ? kLandscape
                                                                                  : kPortrait);
  return TRUE;
}

// Rebuilds the paper list for the selected printer and tries to keep the paper. The first fill has
// no selection yet and takes the paper of the starting device mode instead.
void CPrintDialog::fillPapers() {
  const int selected = m_papers.GetCurSel();
  int wanted = selected >= 0 ? static_cast<int>(m_papers.GetItemData(selected))
                             : (m_haveInitial ? m_initial.dmPaperSize : 0);
  // The selection had to be read before this line, which discards the entries with their codes.
  m_papers.ResetContent();
  CString printer;
  if (m_printers.GetCurSel() >= 0)
    m_printers.GetLBText(m_printers.GetCurSel(), printer);
  // A size of the user's own that is one of the printer's papers shows as that paper.
  m_userPaper = m_userWidth > 0 ? paperOfSize(printer.str(), std::min(m_userWidth, m_userLength),
                                              std::max(m_userWidth, m_userLength))
                                : 0;
  // For a user size of 2100 by 2970 on a printer that offers A4, m_userPaper is 9 and the A4 entry
  // gets selected, with no separate custom entry added.
  if (wanted == DMPAPER_USER && m_userPaper)
    wanted = m_userPaper;
  const int count = DeviceCapabilitiesW(printer, nullptr, DC_PAPERS, nullptr, nullptr);
  if (count > 0) {
    std::vector<WORD> codes(static_cast<std::size_t>(count));
    // The names come in slots of 64 characters, so the name at index 2 starts at character 128.
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * 64);
    DeviceCapabilitiesW(printer, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()),
                        nullptr);
    DeviceCapabilitiesW(printer, nullptr, DC_PAPERNAMES, names.data(), nullptr);
    for (int i = 0; i < count; ++i) {
      // The paper's code travels with its entry as item data; the selection below and OnOK work
      // with the code, not with the position.
      const int index = m_papers.AddString(names.data() + static_cast<std::size_t>(i) * 64);
      m_papers.SetItemData(index, codes[static_cast<std::size_t>(i)]);
    }
  }
  // A size of the user's own shows as one entry and stays until another paper is picked.
  if (m_userWidth > 0 && !m_userPaper) {
    CString text;
    // Sizes are held in tenths of a millimetre, so 2100 is shown as 210.0.
    text.Format(u"自定义 (%.1f x %.1f 毫米)", m_userWidth / 10.0, m_userLength / 10.0);
    const int index = m_papers.AddString(text);
    m_papers.SetItemData(index, DMPAPER_USER);
  }
  // If the printer lacks the wanted paper, the first entry is selected.
  int pick = 0;
  for (int i = 0; i < m_papers.GetCount(); ++i)
    if (static_cast<int>(m_papers.GetItemData(i)) == wanted)
      pick = i;
  m_papers.SetCurSel(pick);
}

// Leaves the selection alone when no name matches. Selecting from code sends no change
// notification, so callers have to refill the paper list themselves.
bool CPrintDialog::selectPrinter(const CString& name) {
  for (int i = 0; i < m_printers.GetCount(); ++i) {
    CString text;
    m_printers.GetLBText(i, text);
    if (sameName(text.str(), name.str())) {
      m_printers.SetCurSel(i);
      return true;
    }
  }
  return false;
}

void CPrintDialog::OnPrinterChange() {
  fillPapers();
}

void CPrintDialog::OnOK() {
  CString printer;
  // Without a selected printer the dialog simply stays open.
  if (m_printers.GetCurSel() < 0)
    return;
  m_printers.GetLBText(m_printers.GetCurSel(), printer);
  // The device mode the dialog started from when it is this printer's; the choice merged in.
  DEVMODEW request{};
  // For a different printer the request starts out empty, so settings of the first printer are not
  // carried over to it.
  if (m_haveInitial && sameName(std::u16string_view(m_initial.dmDeviceName), printer.str()))
    request = m_initial;
  request.dmSize = sizeof(DEVMODEW);
  // The merge takes over flagged members, so paper and orientation must be flagged to have any
  // effect.
  request.dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  const int paper =
      m_papers.GetCurSel() >= 0 ? static_cast<int>(m_papers.GetItemData(m_papers.GetCurSel())) : 0;
  // The paper that stands for the user's size keeps that size.
  request.dmPaperSize = static_cast<short>(paper == m_userPaper && paper ? DMPAPER_USER : paper);
  // If A4, code 9, stands for the user's size, picking it arrives here as DMPAPER_USER, and the
  // exact width and length are sent along instead of the code.
  if (request.dmPaperSize == DMPAPER_USER) {
    request.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    request.dmPaperWidth = static_cast<short>(m_userWidth);
    request.dmPaperLength = static_cast<short>(m_userLength);
  }
  request.dmOrientation =
      IsDlgButtonChecked(kLandscape) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  HGLOBAL devNames = nullptr;
  HGLOBAL devMode = nullptr;
  // On failure the dialog ends as cancelled and the record keeps its earlier blocks.
  if (!makePrinterBlocks(printer.str(), &request, devNames, devMode)) {
    EndDialog(IDCANCEL);
    return;
  }
  replaceBlocks(m_pd, devNames, devMode);
  CDialog::OnOK();
}

// Lets a scripted answer stand in for the user. It returns the id of the button to press,
// kWaitForPerson to leave the dialog to a person, or 0 when there is no answer. The caption and
// the printer names, one per line, are passed along with the request.
UINT CPrintDialog::AnswerFromScript() {
  CString caption;
  GetWindowText(caption);
  std::u16string printers;
  for (int i = 0; i < m_printers.GetCount(); ++i) {
    CString text;
    m_printers.GetLBText(i, text);
    printers += (i ? u"\n" : u"") + text.str();
  }
  const auto answer = lumdex::user::takeAnswer(u"Dialog", caption.str(), printers);
  if (!answer)
    return 0;
  if (lumdex::user::waitsForPerson(*answer))
    return kWaitForPerson;
  const std::u16string text = trimmed(*answer);
  // "OK" with a printer's name picks that printer first; a name the list lacks cancels.
  if (text.size() > 2 && sameName(std::u16string_view(text).substr(0, 2), u"OK") &&
      (text[2] == u' ' || text[2] == u'\t')) {
    // "OK  Office" leaves " Office" after the third character and picks the printer "Office". A
    // plain "OK", or a word such as "OKAY", does not get here and is treated as an ordinary button
    // answer.
    if (!selectPrinter(trimmed(std::u16string_view(text).substr(3)).c_str()))
      return IDCANCEL;
    // Brings the papers in line with the printer just selected, since OnOK reads both lists.
    fillPapers();
    return IDOK;
  }
  return static_cast<UINT>(lumdex::user::messageBoxAnswer(text));
}

// The job's information.
CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE)) {
  // A last page of 0xFFFF means that the length is not known. Once a view sets the maximum to 3,
  // the print loop clamps the range 1 to 0xFFFF down to 1 to 3.
  m_pPD->m_pd.nMinPage = 1;
  m_pPD->m_pd.nMaxPage = 0xFFFF;
  m_pPD->m_pd.nFromPage = 1;
  m_pPD->m_pd.nToPage = 0xFFFF;
}

// Deletes the job's printer context, so a CDC that was attached to it must be detached earlier.
// The printer blocks are not freed here, as they may be the application's.
CPrintInfo::~CPrintInfo() {
  if (m_pPD->m_pd.hDC)
    ::DeleteDC(m_pPD->m_pd.hDC);
  delete m_pPD;
}

BOOL CDC::QueryAbort() const {
  // A preview page draws on an output context of its own; the job's state is its printer's.
  return ::QueryAbort(m_hDC, 0) &&
         (!m_hAttribDC || m_hAttribDC == m_hDC || ::QueryAbort(m_hAttribDC, 0));
}

// The print job's status window.
IMPLEMENT_DYNAMIC(CPrintingDialog, CDialog)

BEGIN_MESSAGE_MAP(CPrintingDialog, CDialog)
END_MESSAGE_MAP()

namespace {
// The innermost status window of this thread. Nested ones are chained through m_pPrevious, and the
// abort procedures reach the current one through Shown.
thread_local CPrintingDialog* t_shownPrintingDialog = nullptr;
} // namespace

CPrintingDialog::CPrintingDialog(const CString& document, const CString& printer, CWnd* parent)
    : CDialog(kPrintingDialogId, parent), m_strDocument(document), m_strPrinter(printer) {
  static const bool registered =
      (lumdex::user::registerDialog(kPrintingDialogId, kPrintingDialog), true);
  (void)registered;
}

// Takes itself off the chain before its window goes, so Shown cannot return a dialog that is being
// destroyed.
CPrintingDialog::~CPrintingDialog() {
  if (t_shownPrintingDialog == this)
    t_shownPrintingDialog = m_pPrevious;
  if (m_hWnd)
    DestroyWindow();
}

CPrintingDialog* CPrintingDialog::Shown() {
  return t_shownPrintingDialog;
}

BOOL CPrintingDialog::Create() {
  if (!CDialog::Create(kPrintingDialogId, m_pParentWnd))
    return FALSE;
  // Linked in after the window exists; a failed Create leaves the chain as it was.
  m_pPrevious = t_shownPrintingDialog;
  t_shownPrintingDialog = this;
  ShowWindow(SW_SHOW);
  // With the focus on the button, the keyboard can stop the job at once.
  if (CWnd* cancel = GetDlgItem(IDCANCEL))
    cancel->SetFocus();
  return TRUE;
}

BOOL CPrintingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kDocumentText, m_strDocument);
  // The word before the printer's name is left out when there is no name to follow it.
  SetDlgItemText(kPrinterText, m_strPrinter.IsEmpty() ? CString() : u"在 " + m_strPrinter);
  return TRUE;
}

void CPrintingDialog::OnCancel() {
  // Recorded before the window closes. The dialog object lives on in the function that renders the
  // pages, which can still ask for the flag afterwards.
  m_bUserAbort = TRUE;
  CDialog::OnCancel();
}

// The view's print protocol.
BOOL CView::OnPreparePrinting(CPrintInfo* info) {
  return DoPreparePrinting(info);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* info) {
  // Without a last page the job is one page long.
  if (info && info->GetMaxPage() == 0xFFFF)
    info->m_bContinuePrinting = info->m_nCurPage == 1;
}

// By default paper and screen share the same drawing code; a view with several pages can override
// this and use the page number in the job's information.
void CView::OnPrint(CDC* dc, CPrintInfo*) {
  OnDraw(dc);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Makes sure the job has a printer context. Preview and direct printing take the application's
// printer without asking; otherwise the dialog decides. FALSE means cancelled or no usable
// printer, and the latter has been reported to the user already.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  CWinApp* app = AfxGetApp();
  PRINTDLGW& pd = info->m_pPD->m_pd;
  if (info->m_bPreview || info->m_bDirect) {
    if (pd.hDC)
      return TRUE;
    // These handles are lent by the application and stay its property.
    if (!pd.hDevNames && !(app && app->GetPrinterDeviceDefaults(&pd))) {
      AfxMessageBox(AFX_IDP_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
  } else {
    const INT_PTR chosen = app ? app->DoPrintDialog(info->m_pPD) : info->m_pPD->DoModal();
    if (chosen != IDOK)
      return FALSE;
    // A context the dialog may have made is dropped, so that exactly one is created below from the
    // chosen blocks.
    if (pd.hDC) {
      ::DeleteDC(pd.hDC);
      pd.hDC = nullptr;
    }
  }
  pd.hDC = AfxCreateDC(pd.hDevNames, pd.hDevMode);
  if (!pd.hDC) {
    AfxMessageBox(AFX_IDP_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

// Runs a whole job: prepare, begin, one pass per page, end. Once OnBeginPrinting has returned,
// OnEndPrinting is called on success, failure, user stop and an exception from a page alike, so a
// view can release there what it set up.
void CView::OnFilePrint() {
  CPrintInfo info;
  // The same handler serves both print commands; the low word of wParam tells which one was sent.
  if (const MSG* message = GetCurrentMessage();
      message && message->message == WM_COMMAND && LOWORD(message->wParam) == ID_FILE_PRINT_DIRECT)
    info.m_bDirect = TRUE;
  if (!OnPreparePrinting(&info) || !info.m_pPD->m_pd.hDC)
    return;
  HDC printer = info.m_pPD->m_pd.hDC;
  CDC dc;
  dc.Attach(printer);
  dc.m_bPrinting = TRUE;
  // Runs on any exit, before the destructor of info deletes the context, because info was declared
  // first.
  struct Detach {
    CDC& dc;
    ~Detach() { dc.Detach(); }
  } detach{dc};

  OnBeginPrinting(&dc, &info);
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  if (title.IsEmpty())
    title = AfxGetAppName();
  const DOCINFOW document{sizeof(DOCINFOW), title, nullptr, nullptr, 0};
  // A failed start skips the page loop but still goes through the common ending below.
  bool failed = StartDocW(printer, &document) <= 0;
  {
    // While the pages are drawn the status window offers to stop the job and the main window
    // waits for it (disabled first, as for a modal dialog, so that the status window stays usable).
    CWnd* main = AfxGetMainWnd();
    // Remembers whether this job is the one disabling the window; a window that was disabled
    // before stays so afterwards.
    const bool mainEnabled = !failed && main && main->m_hWnd && ::IsWindowEnabled(main->m_hWnd);
    if (mainEnabled)
      main->EnableWindow(FALSE);
    CPrintingDialog status(title,
                           info.m_pPD->m_pd.hDevNames ? info.m_pPD->GetDeviceName() : CString(),
                           main && main->m_hWnd ? main : this);
    // If the status window cannot be made, printing goes on without an abort procedure.
    if (!failed && status.Create())
      SetAbortProc(printer, &printingAbortProc);
    // Undoes the set-up even when a page throws. The main window is enabled before the status
    // window is destroyed, since otherwise the system could activate some other window in its
    // place.
    struct EndOfJob {
      HDC printer;
      CWnd* main;
      bool enable;
      CPrintingDialog& status;
      ~EndOfJob() {
        SetAbortProc(printer, nullptr);
        if (enable && ::IsWindow(main->m_hWnd))
          main->EnableWindow(TRUE);
        if (status.m_hWnd)
          status.DestroyWindow();
        if (enable && ::IsWindow(main->m_hWnd))
          ::SetActiveWindow(main->m_hWnd);
      }
    } endOfJob{printer, main, mainEnabled, status};
    bool aborted = false;
    const UINT first = std::clamp(info.GetFromPage(), info.GetMinPage(), info.GetMaxPage());
    const UINT last = std::clamp(info.GetToPage(), info.GetMinPage(), info.GetMaxPage());
    try {
      for (info.m_nCurPage = first; !failed && info.m_nCurPage <= last; ++info.m_nCurPage) {
        // Set afresh for each page, so changes a view made to the rectangle for one page do not
        // carry over.
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        // Asked before StartPage, so a view that ends the job here leaves no blank page behind.
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
          break;
        if (StartPage(printer) <= 0) {
          failed = true;
          break;
        }
        OnPrint(&dc, &info);
        failed = EndPage(printer) <= 0;
        // A job stopped by the user is discarded whole: no page of it is printed.
        if (!failed && !dc.QueryAbort()) {
          // Kept apart from failed: stopping the job is the user's wish and brings up no error
          // message.
          aborted = true;
          break;
        }
      }
    } catch (...) {
      // The document is discarded and the view's job ended before the exception travels on; the
      // guards then restore the windows and detach the context.
      AbortDoc(printer);
      OnEndPrinting(&dc, &info);
      throw;
    }
    // The document is completed just when all pages went through; EndDoc itself can still fail and
    // then counts as a failed job.
    if (failed || aborted)
      AbortDoc(printer);
    else
      failed = EndDoc(printer) <= 0;
    // The view's end of the job still sees whether it was stopped (CDC::QueryAbort).
    OnEndPrinting(&dc, &info);
  }
  // Shown after the inner block, when the status window is gone and the main window is usable
  // again.
  if (failed)
    AfxMessageBox(AFX_IDP_PRINT_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview() {
  CPreviewView::Start(this);
}

// The application's printer.
void CWinApp::SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld) {
  // Handles passed in again are not freed, as the dialog may return the very blocks it was lent.
  // From here on the application owns the new ones.
  if (freeOld) {
    if (m_hDevNames && m_hDevNames != devNames)
      GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != devMode)
      GlobalFree(m_hDevMode);
  }
  m_hDevNames = devNames;
  m_hDevMode = devMode;
}

// Looks up the default printer on first use and keeps it. With a null pd the printer is still
// loaded, but the answer is FALSE. The handles put into pd remain the application's and must not
// be freed by the caller.
BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGW* pd) {
  if (!m_hDevNames) {
    CPrintDialog dialog(FALSE);
    // The dialog does not free its blocks on destruction, so they can be handed over here; nothing
    // was held before, hence no freeing.
    if (dialog.GetDefaults())
      SelectPrinter(dialog.m_pd.hDevNames, dialog.m_pd.hDevMode, FALSE);
  }
  if (!m_hDevNames || !pd)
    return FALSE;
  pd->hDevNames = m_hDevNames;
  pd->hDevMode = m_hDevMode;
  return TRUE;
}

// The strings and the mode are copies, so the new context does not depend on the application's
// blocks staying as they are.
BOOL CWinApp::CreatePrinterDC(CDC& dc) {
  PRINTDLGW pd{};
  PrinterBlocks blocks;
  if (!GetPrinterDeviceDefaults(&pd) || !readPrinterBlocks(pd.hDevNames, pd.hDevMode, blocks))
    return FALSE;
  return dc.CreateDC(blocks.driver.empty() ? nullptr : blocks.driver.c_str(), blocks.device.c_str(),
                     nullptr, blocks.hasMode ? &blocks.mode : nullptr);
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* dialog) {
  // The dialog opens on the application's printer unless it brings its own. On OK the new blocks
  // become the application's and SelectPrinter frees the lent ones; on cancel the application's
  // printer is unchanged.
  if (!dialog->m_pd.hDevNames) {
    dialog->m_pd.hDevNames = m_hDevNames;
    dialog->m_pd.hDevMode = m_hDevMode;
  }
  const INT_PTR result = dialog->DoModal();
  if (result == IDOK)
    SelectPrinter(dialog->m_pd.hDevNames, dialog->m_pd.hDevMode, TRUE);
  return result;
}

void CWinApp::OnFilePrintSetup() {
  // The setup dialog starts no job: its effect is the printer that DoPrintDialog stores for later
  // ones.
  CPrintDialog dialog(TRUE);
  DoPrintDialog(&dialog);
}
