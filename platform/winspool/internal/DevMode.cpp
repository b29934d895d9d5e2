// Device modes: the printer's default, merging a caller's fields into it, and the page they
// choose; the standard forms.

#include "platform/winspool/internal/Backend.h"

#include "platform/win32/text/WinCase.h"

#include <QPageSize>
#include <QSizeF>

#include <algorithm>
#include <cstring>

namespace lumdex::winspool {

namespace {

constexpr std::u16string_view kFormNames[] = {
    u"",
#define LUMDEX_FORM(code, name) name,
#include "platform/winspool/internal/StandardForms.def"
};
static_assert(std::size(kFormNames) == 119);

// The form name of a paper that has a size of its own.
constexpr std::u16string_view kUserFormName = u"Custom";

void copyName(WCHAR (&target)[32], std::u16string_view name) {
  std::fill(std::begin(target), std::end(target), u'\0');
  const std::size_t count = std::min<std::size_t>(name.size(), 31);
  std::copy_n(name.begin(), count, target);
}

std::u16string_view nameIn(const WCHAR (&field)[32]) {
  std::size_t length = 0;
  while (length < 32 && field[length] != u'\0')
    ++length;
  return {field, length};
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) == 0;
}

const Paper* paperByCode(const Printer& printer, int code) {
  for (const Paper& paper : printer.papers)
    if (paper.code == code)
      return &paper;
  return nullptr;
}

const Paper* paperByName(const Printer& printer, std::u16string_view name) {
  for (const Paper& paper : printer.papers)
    if (sameName(paper.name, name))
      return &paper;
  return nullptr;
}

void setPaper(DEVMODEW& mode, const Paper& paper) {
  mode.dmPaperSize = static_cast<short>(paper.code);
  mode.dmPaperLength = static_cast<short>(std::clamp(paper.length, 0, 32767));
  mode.dmPaperWidth = static_cast<short>(std::clamp(paper.width, 0, 32767));
  copyName(mode.dmFormName, paper.name);
}

// Whether the input holds the field at `offset` of `size` bytes and names it in dmFields.
bool given(const DEVMODEW& input, std::size_t inputSize, DWORD field, std::size_t offset,
           std::size_t size) {
  return (input.dmFields & field) != 0 && offset + size <= inputSize;
}

} // namespace

std::u16string_view standardFormName(int code) {
  return code >= 1 && code <= 118 ? kFormNames[code] : std::u16string_view{};
}

bool standardFormSize(int code, int& width, int& length) {
  width = length = 0;
  const std::u16string_view name = standardFormName(code);
  if (name.empty())
    return false;
  QSizeF size;
  if (code == 14) // Folio: 8.5 x 13 inches, which Qt does not know by its Windows code
    size = QSizeF(215.9, 330.2);
  else if (const QPageSize::PageSizeId id = QPageSize::id(code); id != QPageSize::Custom)
    size = QPageSize::size(id, QPageSize::Millimeter);
  if (size.isEmpty())
    return false;
  // Qt knows a rotated form by its upright paper.
  if (name.ends_with(u"Rotated"))
    size.transpose();
  width = static_cast<int>(std::lround(size.width() * 10));
  length = static_cast<int>(std::lround(size.height() * 10));
  return true;
}

int PageSetup::physicalWidth() const {
  const int side = landscape ? paper.length : paper.width;
  return static_cast<int>((static_cast<long long>(side) * resolution + 127) / 254);
}

int PageSetup::physicalHeight() const {
  const int side = landscape ? paper.width : paper.length;
  return static_cast<int>((static_cast<long long>(side) * resolution + 127) / 254);
}

std::array<int, 4> PageSetup::margins() const {
  const auto& m = paper.margins;
  // Landscape turns the paper a quarter left: its top is the upright paper's left edge.
  return landscape ? std::array<int, 4>{m[3], m[0], m[1], m[2]} : m;
}

DEVMODEW defaultDevMode(const Printer& printer) {
  DEVMODEW mode{};
  copyName(mode.dmDeviceName, printer.name);
  mode.dmSpecVersion = DM_SPECVERSION;
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmDriverExtra = 0;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                  DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_FORMNAME;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  if (printer.defaultPaper < printer.papers.size())
    setPaper(mode, printer.papers[printer.defaultPaper]);
  mode.dmScale = 100;
  mode.dmCopies = 1;
  mode.dmPrintQuality = static_cast<short>(printer.resolution);
  mode.dmYResolution = static_cast<short>(printer.resolution);
  mode.dmColor = printer.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  return mode;
}

DEVMODEW mergeDevMode(const Printer& printer, const DEVMODEW* input) {
  DEVMODEW mode = defaultDevMode(printer);
  if (!input)
    return mode;
  // Only what the input's own size covers is read; the caller's block may be an older, shorter
  // layout.
  const std::size_t inputSize = std::min<std::size_t>(input->dmSize, sizeof(DEVMODEW));
  if (inputSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD))
    return mode;
  DEVMODEW in{};
  std::memcpy(&in, input, inputSize);

  const bool paperGiven =
      given(in, inputSize, DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), sizeof(short));
  // A user size without its size falls back to the default paper as it stands, upright: the
  // orientation was chosen for the size.
  bool orientationApplies = true;
  if (paperGiven) {
    const bool lengthGiven =
        given(in, inputSize, DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength), sizeof(short));
    const bool widthGiven =
        given(in, inputSize, DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth), sizeof(short));
    if (in.dmPaperSize == DMPAPER_USER) {
      if (lengthGiven && widthGiven && in.dmPaperLength > 0 && in.dmPaperWidth > 0) {
        mode.dmPaperSize = DMPAPER_USER;
        mode.dmPaperLength = in.dmPaperLength;
        mode.dmPaperWidth = in.dmPaperWidth;
        copyName(mode.dmFormName, kUserFormName);
      } else {
        orientationApplies = false;
      }
    } else if (const Paper* paper = paperByCode(printer, in.dmPaperSize)) {
      setPaper(mode, *paper);
    }
  } else if (given(in, inputSize, DM_FORMNAME, offsetof(DEVMODEW, dmFormName),
                   sizeof(in.dmFormName))) {
    if (const Paper* paper = paperByName(printer, nameIn(in.dmFormName)))
      setPaper(mode, *paper);
  }
  if (orientationApplies &&
      given(in, inputSize, DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), sizeof(short)))
    mode.dmOrientation =
        in.dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (given(in, inputSize, DM_COLOR, offsetof(DEVMODEW, dmColor), sizeof(short)) &&
      (in.dmColor == DMCOLOR_MONOCHROME || in.dmColor == DMCOLOR_COLOR))
    mode.dmColor = printer.color ? in.dmColor : DMCOLOR_MONOCHROME;
  return mode;
}

PageSetup pageOf(const Printer& printer, const DEVMODEW& devMode) {
  PageSetup page;
  page.resolution = printer.resolution;
  page.landscape = devMode.dmOrientation == DMORIENT_LANDSCAPE;
  page.color = printer.color && devMode.dmColor != DMCOLOR_MONOCHROME;
  if (devMode.dmPaperSize == DMPAPER_USER && devMode.dmPaperLength > 0 &&
      devMode.dmPaperWidth > 0) {
    page.paper.code = DMPAPER_USER;
    page.paper.name = kUserFormName;
    page.paper.width = devMode.dmPaperWidth;
    page.paper.length = devMode.dmPaperLength;
    // A size of its own keeps the default paper's hardware margins.
    if (printer.defaultPaper < printer.papers.size())
      page.paper.margins = printer.papers[printer.defaultPaper].margins;
  } else if (const Paper* paper = paperByCode(printer, devMode.dmPaperSize)) {
    page.paper = *paper;
  } else if (printer.defaultPaper < printer.papers.size()) {
    page.paper = printer.papers[printer.defaultPaper];
  }
  return page;
}

} // namespace lumdex::winspool
