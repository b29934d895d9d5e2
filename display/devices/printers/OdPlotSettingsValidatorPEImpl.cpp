/*
 * Answers questions about plot devices, papers, margins and plot style files from the Windows
 * spooler, GDI and the file system, with a PDF device handled apart from the spooler's printers.
 * Opening a printer by name also fetches its port, and name and port together drive the capability
 * calls that list the papers. Their codes are then set one after another on a printer device
 * context to measure margins. The lists are matched by position, so they must stay in step.
 * Lengths are worked out in millimetres and divided by 25.4 for papers whose units value is 0.
 */
#include "display/devices/printers/OdPlotSettingsValidatorPEImpl.h"

#include "database/core/host/OdDbHostPaths.h"
#include "database/entities/objects/OdDbPlotSettingsValidatorImpl.h"

#include "platform/fonts/WinDC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/win32/fileinfo/WinFileInfo.h"
#include "platform/winspool/WinSpool.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr OdChar kPdfDevice[] = u"DWG To PDF.pc3";
// The driver fills one slot of this many characters per paper name, so the element type of
// Papers::names depends on this exact value.
constexpr int kPaperNameLength = 64;
constexpr int kStandardCodes = 119;
constexpr short kUserPaper = 256;
constexpr double kMmPerInch = 25.4;
constexpr DWORD kPrinterKinds = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;

struct PaperCode {
  OdInt32 units;
  const OdChar* name;
};

#define OD_PAPER_CODE(units, name) {units, name},
constexpr PaperCode kPaperCodes[] = {
#include "display/devices/printers/PaperCodes.def"
};
#undef OD_PAPER_CODE
// The table is indexed directly by paper code, so a missing row would let code 118 read past the
// end.
static_assert(std::size(kPaperCodes) == kStandardCodes);

bool isPdfDevice(const OdString& name) {
  return name.compareIgnoringCase(kPdfDevice) == 0;
}

// A buffer of `size` bytes; false when it cannot be had.
bool allocate(std::vector<BYTE>& buffer, DWORD size) {
  try {
    // A size of 0 succeeds with an empty buffer, so callers check the size themselves before
    // reading from it.
    buffer.assign(size, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Owns a printer handle, closed on every way out.
class AutoClosePrinter {
public:
  AutoClosePrinter() = default;
  virtual ~AutoClosePrinter() {
    if (m_printer)
      ClosePrinter(m_printer);
  }
  // A copy would close the same handle a second time.
  AutoClosePrinter(const AutoClosePrinter&) = delete;
  AutoClosePrinter& operator=(const AutoClosePrinter&) = delete;

protected:
  HANDLE m_printer = nullptr;
};

// An open printer with the names its queries need.
class CPrinterInfo : public AutoClosePrinter {
public:
  // 5 when the printer does not open or answers no port, 9 without memory.
  OdResult open(const OdString& deviceName) {
    if (!OpenPrinterW(deviceName.wideChars(), &m_printer, nullptr)) {
      // Keeps the destructor from closing a handle that was never opened.
      m_printer = nullptr;
      return eInvalidInput;
    }
    m_driverName = OdString(u"WINSPOOL");
    m_deviceName = deviceName;
    std::vector<BYTE> buffer;
    const OdResult result = printerInfo(buffer);
    if (result != eOk)
      return result;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    m_portName = OdString(info->pPortName ? info->pPortName : u"");
    return eOk;
  }

  // Level 2 of the printer into `buffer`.
  OdResult printerInfo(std::vector<BYTE>& buffer) const {
    DWORD needed = 0;
    // This call has no buffer and serves to learn the size. The size covers the strings and the
    // DEVMODEW that the structure points to, so the buffer must outlive any use of those pointers.
    GetPrinterW(m_printer, 2, nullptr, 0, &needed);
    if (!allocate(buffer, needed))
      return eOutOfMemory;
    // A size still at 0 means that the size query itself failed.
    if (needed == 0 || !GetPrinterW(m_printer, 2, buffer.data(), needed, &needed))
      return eInvalidInput;
    return eOk;
  }

  HANDLE handle() const { return m_printer; }
  const OdString& driverName() const { return m_driverName; }
  const OdString& deviceName() const { return m_deviceName; }
  const OdString& portName() const { return m_portName; }

private:
  OdString m_driverName;
  OdString m_deviceName;
  OdString m_portName;
};

struct Margins {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

// The papers of one printer, entry i of each array describing paper i.
struct Papers {
  std::vector<std::array<WCHAR, kPaperNameLength>> names;
  std::vector<WORD> codes;
  std::vector<POINT> sizes;
  std::vector<Margins> margins;
  std::vector<OdUInt32> custom;

  // Papers matched by position exist only up to the shortest of the three queries.
  std::size_t count() const { return std::min({names.size(), codes.size(), sizes.size()}); }
  OdString name(std::size_t index) const {
    const auto& slot = names[index];
    // A name that fills its whole slot has no terminating null; the search then stops at the
    // slot's end and all 64 characters are taken.
    const auto end = std::find(slot.begin(), slot.end(), u'\0');
    return OdString(slot.data(), static_cast<int>(end - slot.begin()));
  }
};

// Asks first for the number of entries, then for the entries. T must have the layout the driver
// writes for the capability: 64 characters for DC_PAPERNAMES, a WORD for DC_PAPERS, a POINT for
// DC_PAPERSIZE. The cast to LPWSTR hides a mismatch from the compiler, and a T that is too small
// would let the driver write past the vector.
template <class T>
bool capability(const CPrinterInfo& printer, WORD which, std::vector<T>& values) {
  const int count = DeviceCapabilitiesW(printer.deviceName().wideChars(),
                                        printer.portName().wideChars(), which, nullptr, nullptr);
  if (count < 0)
    return false;
  values.assign(static_cast<std::size_t>(count), T());
  // No entries counts as success. A second call would pass the data pointer of an empty vector,
  // which may be null and would merely ask for the count again.
  if (count == 0)
    return true;
  return DeviceCapabilitiesW(printer.deviceName().wideChars(), printer.portName().wideChars(),
                             which, reinterpret_cast<LPWSTR>(values.data()), nullptr) >= 0;
}

// Without sizes, papers.sizes stays empty and papers.count() returns 0, so such a caller has to
// take the shorter of names and codes itself.
OdResult queryPapers(const CPrinterInfo& printer, Papers& papers, bool withSizes) {
  if (!capability(printer, DC_PAPERNAMES, papers.names) ||
      !capability(printer, DC_PAPERS, papers.codes) ||
      (withSizes && !capability(printer, DC_PAPERSIZE, papers.sizes)))
    return eInvalidInput;
  return eOk;
}

// Flag 1 for papers of non-standard codes and papers no form of the spooler names.
void markCustomPapers(const CPrinterInfo& printer, Papers& papers) {
  // The list stays empty when the forms cannot be read, and then no paper matches and all are
  // flagged custom.
  std::vector<OdString> forms;
  DWORD needed = 0;
  DWORD returned = 0;
  EnumFormsW(printer.handle(), 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer;
  if (needed > 0 && allocate(buffer, needed) &&
      EnumFormsW(printer.handle(), 1, buffer.data(), needed, &needed, &returned)) {
    const auto* form = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
      forms.emplace_back(form[i].pName ? form[i].pName : u"");
  }
  papers.custom.assign(papers.count(), 0);
  for (std::size_t i = 0; i < papers.count(); ++i) {
    // Code 256 is custom whatever its name. Code 9 named "A4" is standard if the spooler has a
    // form "A4" in any letter case, and custom otherwise.
    if (papers.codes[i] >= kStandardCodes) {
      papers.custom[i] = 1;
      continue;
    }
    const OdString name = papers.name(i);
    const bool isForm = std::any_of(forms.begin(), forms.end(), [&](const OdString& form) {
      return form.compareIgnoringCase(name) == 0;
    });
    papers.custom[i] = isForm ? 0 : 1;
  }
}

// Deletes the device context on every way out.
struct DeviceContext {
  HDC hdc = nullptr;
  ~DeviceContext() {
    if (hdc)
      DeleteDC(hdc);
  }
};

// The margins in millimetres of each code, measured on a printer device context in portrait.
OdResult measureMargins(const CPrinterInfo& printer, const std::vector<WORD>& codes,
                        std::vector<Margins>& margins) {
  LPWSTR device = const_cast<LPWSTR>(printer.deviceName().wideChars());
  // The driver may keep private data behind the public DEVMODEW, so it is asked for the full size.
  // The check below also catches the negative result of a failed call.
  const LONG size = DocumentPropertiesW(nullptr, printer.handle(), device, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW)))
    return eInvalidInput;
  std::vector<BYTE> buffer;
  if (!allocate(buffer, static_cast<DWORD>(size)))
    return eOutOfMemory;
  auto* mode = reinterpret_cast<DEVMODEW*>(buffer.data());
  if (DocumentPropertiesW(nullptr, printer.handle(), device, mode, nullptr, DM_OUT_BUFFER) < 0)
    return eInvalidInput;
  // The driver heeds a DEVMODEW member when its bit is set here; without these bits the paper code
  // and orientation could be ignored.
  mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  mode->dmOrientation = DMORIENT_PORTRAIT;
  DeviceContext context;
  context.hdc =
      CreateDCW(printer.driverName().wideChars(), printer.deviceName().wideChars(), nullptr, mode);
  if (!context.hdc)
    return eInvalidInput;
  margins.assign(codes.size(), Margins());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Such a paper has no fixed size to select by code, so it keeps margins of zero and its place
    // in the array.
    if (codes[i] == kUserPaper)
      continue;
    mode->dmPaperSize = static_cast<short>(codes[i]);
    // The driver merges the new paper code into the rest of the settings, in the same buffer,
    // before the context takes them over. A refusal for one code fails the whole call.
    if (DocumentPropertiesW(nullptr, printer.handle(), device, mode, mode,
                            DM_IN_BUFFER | DM_OUT_BUFFER) < 0)
      return eInvalidInput;
    ResetDCW(context.hdc, mode);
    // Pixels per millimetre: 600 dots per inch give 600 / 25.4 = 23.62. The check below guards the
    // divisions that follow.
    const double px = GetDeviceCaps(context.hdc, LOGPIXELSX) / kMmPerInch;
    const double py = GetDeviceCaps(context.hdc, LOGPIXELSY) / kMmPerInch;
    if (px <= 0.0 || py <= 0.0)
      return eInvalidInput;
    const double physicalWidth = GetDeviceCaps(context.hdc, PHYSICALWIDTH) / px;
    const double physicalHeight = GetDeviceCaps(context.hdc, PHYSICALHEIGHT) / py;
    const double offsetX = GetDeviceCaps(context.hdc, PHYSICALOFFSETX) / px;
    const double offsetY = GetDeviceCaps(context.hdc, PHYSICALOFFSETY) / py;
    const double printableWidth = GetDeviceCaps(context.hdc, HORZRES) / px;
    const double printableHeight = GetDeviceCaps(context.hdc, VERTRES) / py;
    // Example at 600 dpi: a sheet 5100 pixels wide with 4900 printable and an offset of 100 has
    // 100 pixels left on either side, so left and right are both 4.23 mm.
    margins[i].left = offsetX;
    margins[i].right = physicalWidth - printableWidth - offsetX;
    margins[i].top = offsetY;
    margins[i].bottom = physicalHeight - printableHeight - offsetY;
  }
  return eOk;
}

// Appends bare file names without their folder, skipping directories. When nothing matches, the
// list stays as it was.
void appendMatchingFiles(const OdString& pattern, OdDbPlotNameArray& names) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.wideChars(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.append(OdString(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

} // namespace

// With table codes 0 to 118, a standard code gives the table's name, a custom paper with code 300
// gives "USER300", and a code outside the table that is not flagged custom falls back to the given
// name.
OdString OdPlotSettingsValidatorPEImpl::canonicalPaperName(int code, bool custom,
                                                           const OdString& paperName) {
  if (!custom && code >= 0 && code < kStandardCodes)
    return OdString(kPaperCodes[code].name);
  if (custom) {
    OdString name;
    name.format(u"USER%d", code);
    return name;
  }
  return paperName;
}

// Codes outside the table get 1, which the callers' divisors treat as millimetres.
OdInt32 OdPlotSettingsValidatorPEImpl::paperCodeUnits(int code) {
  return code >= 0 && code < kStandardCodes ? kPaperCodes[code].units : 1;
}

OdResult OdPlotSettingsValidatorPEImpl::appendDevices(OdDbPlotNameArray& devices) {
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrintersW(kPrinterKinds, nullptr, 4, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer;
  if (!allocate(buffer, needed))
    return eOutOfMemory;
  // With no printers installed the needed size can be 0, hence the null pointer for an empty
  // buffer; the list then gains just the PDF device.
  if (!EnumPrintersW(kPrinterKinds, nullptr, 4, buffer.empty() ? nullptr : buffer.data(), needed,
                     &needed, &returned))
    return eExtendedError;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    devices.append(OdString(printers[i].pPrinterName ? printers[i].pPrinterName : u""));
  devices.append(OdString(kPdfDevice));
  return eOk;
}

OdResult OdPlotSettingsValidatorPEImpl::appendMedia(const OdString& deviceName,
                                                    OdDbPlotMediaArray& media, bool withMargins) {
  // Decided before any spooler call, since the PDF device's media come from a built-in list.
  if (isPdfDevice(deviceName)) {
    oddbAppendPdfPlotMedia(media);
    return eOk;
  }
  CPrinterInfo printer;
  OdResult result = printer.open(deviceName);
  if (result != eOk)
    return result;
  Papers papers;
  result = queryPapers(printer, papers, true);
  if (result != eOk)
    return result;
  const std::size_t count = papers.count();
  // Cut to the common length first, so that margins get one entry per listed paper and no unlisted
  // code is measured.
  papers.codes.resize(count);
  if (withMargins) {
    result = measureMargins(printer, papers.codes, papers.margins);
    if (result != eOk)
      return result;
  }
  markCustomPapers(printer, papers);

  // Marks margins that were not measured, as distinct from a true margin of 0; fillPrintableArea
  // leaves the same value when its measurement fails.
  constexpr double kUnknown = -std::numeric_limits<double>::infinity();
  media.resize(static_cast<OdUInt32>(count));
  for (std::size_t i = 0; i < count; ++i) {
    OdDbPlotMediaRecord& record = media[static_cast<OdUInt32>(i)];
    const int code = papers.codes[i];
    record.m_localeName = papers.name(i);
    // Uses the flags set by markCustomPapers. A paper with a code below 119 can still be custom:
    // it is then named "USER" plus its code but takes its units from the table.
    record.m_canonicalName = canonicalPaperName(code, papers.custom[i] != 0, record.m_localeName);
    record.m_units = code >= kStandardCodes ? 1 : paperCodeUnits(code);
    const double divisor = record.m_units == 0 ? kMmPerInch : 1.0;
    // The driver reports tenths of a millimetre. A width of 2159 is 215.9 mm, stored as 8.5 when
    // the units value is 0; a width of 2100 with units 1 is stored as 210.
    record.m_paperWidth = papers.sizes[i].x / 10.0 / divisor;
    record.m_paperHeight = papers.sizes[i].y / 10.0 / divisor;
    if (withMargins) {
      record.m_leftMargin = papers.margins[i].left / divisor;
      record.m_topMargin = papers.margins[i].top / divisor;
      record.m_rightMargin = papers.margins[i].right / divisor;
      record.m_bottomMargin = papers.margins[i].bottom / divisor;
    } else {
      record.m_leftMargin = record.m_topMargin = record.m_rightMargin = record.m_bottomMargin =
          kUnknown;
    }
  }
  return eOk;
}

OdResult OdPlotSettingsValidatorPEImpl::defaultMedia(const OdString& deviceName,
                                                     OdString& localeName) {
  if (isPdfDevice(deviceName)) {
    localeName = OdString(u"ANSI A (11.00 x 8.50 Inches)");
    return eOk;
  }
  CPrinterInfo printer;
  OdResult result = printer.open(deviceName);
  if (result != eOk)
    return result;
  // Cleared after the printer has opened, so a failed open leaves the caller's text alone, while a
  // printer without default settings yields an empty name and eOk.
  localeName.makeEmpty();
  std::vector<BYTE> buffer;
  result = printer.printerInfo(buffer);
  if (result != eOk)
    return result;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (const DEVMODEW* mode = info->pDevMode) {
    // The form name is a fixed array that may be filled to its end without a null, so its length
    // is bounded here.
    const auto end = std::find(std::begin(mode->dmFormName), std::end(mode->dmFormName), u'\0');
    localeName = OdString(mode->dmFormName, static_cast<int>(end - std::begin(mode->dmFormName)));
  }
  return eOk;
}

// Finds the paper by media.m_localeName and measures that one alone. The caller must have set
// m_units as well, because it selects the unit of the result. When the printer does not open,
// media is left unchanged.
OdResult OdPlotSettingsValidatorPEImpl::fillPrintableArea(const OdString& deviceName,
                                                          OdDbPlotMediaRecord& media) {
  CPrinterInfo printer;
  OdResult result = printer.open(deviceName);
  if (result != eOk)
    return result;
  Papers papers;
  result = queryPapers(printer, papers, false);
  std::vector<Margins> margins;
  if (result == eOk) {
    // Stands as the result if no paper has the wanted name.
    result = eInvalidInput;
    const std::size_t count = std::min(papers.names.size(), papers.codes.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (papers.name(i) == media.m_localeName) {
        // A single code is passed, so its margins arrive at index 0. The first paper of that name
        // wins.
        result = measureMargins(printer, {papers.codes[i]}, margins);
        break;
      }
    }
  }
  if (result != eOk) {
    media.m_leftMargin = media.m_topMargin = media.m_rightMargin = media.m_bottomMargin =
        -std::numeric_limits<double>::infinity();
    return result;
  }
  const double divisor = media.m_units == 0 ? kMmPerInch : 1.0;
  media.m_leftMargin = margins[0].left / divisor;
  media.m_rightMargin = margins[0].right / divisor;
  media.m_topMargin = margins[0].top / divisor;
  media.m_bottomMargin = margins[0].bottom / divisor;
  return eOk;
}

OdResult OdPlotSettingsValidatorPEImpl::appendStyleSheets(OdDbPlotNameArray& styleSheets) {
  // Having no folder configured is not an error; the list simply gains nothing.
  const OdString folder = oddbHostWithSlashes(oddbHostEnvironmentText("DDPLOTSTYLEPATHS"));
  if (folder.isEmpty())
    return eOk;
  // The *.ctb names come before the *.stb names, in the order the file search returns them, with
  // no sorting here.
  appendMatchingFiles(oddbHostJoinFolder(folder, OdString(u"*.ctb")), styleSheets);
  appendMatchingFiles(oddbHostJoinFolder(folder, OdString(u"*.stb")), styleSheets);
  return eOk;
}
