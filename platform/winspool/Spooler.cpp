// The spooler's calls on printers, papers, forms and device modes.

#include "platform/winspool/WinSpool.h"

#include "platform/win32/WinHandleTable.h"
#include "platform/winspool/internal/Backend.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using lumdex::winspool::Paper;
using lumdex::winspool::Printer;
using lumdex::winspool::PrinterPtr;

// DocumentPropertiesW's success (IDOK).
constexpr LONG kDocumentPropertiesOk = 1;
// Counted in characters, terminator included, so a paper name keeps at most 63 of its own.
constexpr std::size_t kPaperNameSlot = 64;

// What a printer HANDLE stands for in the handle table. It holds its own share of the printer, so
// an open handle keeps its Printer object whatever the backend's list does later.
struct PrinterHandle : lumdex::HandleObject {
  PrinterPtr printer;
};

// Null for an unknown handle and for one of another kind. The returned pointer is a share too, so
// the printer lasts for the whole call that asked.
PrinterPtr printerOf(HANDLE handle) {
  const auto object = lumdex::findHandleAs<PrinterHandle>(handle, lumdex::HandleKind::Printer);
  return object ? object->printer : nullptr;
}

// A string view must not be built from a null pointer, so null becomes empty text.
// DocumentPropertiesW relies on this, as it looks the name up before it tests for null.
std::u16string_view textOf(LPCWSTR text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Lays out a caller's buffer: the records first, then their strings and device modes, each
// aligned as an address for its type. Only counts the bytes unless it writes.
class Packer {
public:
  Packer(BYTE* buffer, std::size_t recordBytes, bool write)
      : m_buffer(buffer), m_used(recordBytes), m_write(write) {}

  // Record bytes plus everything reserved so far, padding included; after the measuring pass this
  // is the size the caller needs.
  std::size_t used() const { return m_used; }

  // Reserves room for the text and a terminator, and answers null when only measuring.
  LPWSTR string(std::u16string_view text) {
    auto* place = static_cast<WCHAR*>(reserve((text.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
    if (place) {
      std::copy(text.begin(), text.end(), place);
      place[text.size()] = u'\0';
    }
    return place;
  }

  DEVMODEW* devMode(const DEVMODEW& mode) {
    auto* place = static_cast<DEVMODEW*>(reserve(sizeof(DEVMODEW), alignof(DEVMODEW)));
    if (place)
      std::memcpy(place, &mode, sizeof(DEVMODEW));
    return place;
  }

private:
  // Alignment is worked out on the real address, not the offset, so both passes must start from
  // the same buffer. With a buffer at 1000 and 110 bytes used, a device mode (alignment 4) would
  // land at 1110; two bytes of padding move it to 1112, and 332 bytes are then used.
  void* reserve(std::size_t bytes, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(m_buffer) + m_used;
    if (const std::size_t misalignment = address % alignment)
      m_used += alignment - misalignment;
    void* place = m_write ? m_buffer + m_used : nullptr;
    m_used += bytes;
    return place;
  }

  BYTE* m_buffer;
  std::size_t m_used;
  bool m_write;
};

// `count` records of `Record` and what `fill(packer, records)` adds after them: measured at the
// caller's address (records null), then written when the buffer holds it all.
template <class Record, class Fill>
BOOL packRecords(BYTE* buffer, DWORD bufferSize, DWORD* needed, std::size_t count, Fill fill) {
  // The strings start right after the last record, so the count must be final before anything is
  // packed.
  const std::size_t recordBytes = count * sizeof(Record);
  Packer measure(buffer, recordBytes, false);
  // Null records tell `fill` to count only. It must make the same packer calls in the same order
  // in both passes, or the bytes written would not match the bytes measured.
  fill(measure, static_cast<Record*>(nullptr));
  *needed = static_cast<DWORD>(measure.used());
  // *needed is already set here, so a caller can ask with a null buffer, allocate and call again.
  if (!buffer || bufferSize < measure.used()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clears the records only, so each field that `fill` leaves alone reads as null or 0.
  std::memset(buffer, 0, recordBytes);
  Packer write(buffer, recordBytes, true);
  fill(write, reinterpret_cast<Record*>(buffer));
  return TRUE;
}

DWORD attributesOf(const Printer& printer) {
  return PRINTER_ATTRIBUTE_LOCAL | (printer.isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
}

// Fills record `record` (when writing) of a printer at level 2 or 4.
template <class Record>
void fillPrinter(Packer& packer, Record* record, const Printer& printer);

// The string is packed outside the `if`, because the measuring pass has to count it as well.
template <>
void fillPrinter(Packer& packer, PRINTER_INFO_4W* record, const Printer& printer) {
  LPWSTR name = packer.string(printer.name);
  if (record) {
    record->pPrinterName = name;
    record->pServerName = nullptr;
    record->Attributes = attributesOf(printer);
  }
}

// Strings and device mode are packed in both passes; only the field writes depend on `record`.
// Fields not set here, such as pServerName or Status, stay zero from packRecords' clearing.
template <>
void fillPrinter(Packer& packer, PRINTER_INFO_2W* record, const Printer& printer) {
  LPWSTR name = packer.string(printer.name);
  LPWSTR port = packer.string(printer.port);
  LPWSTR driver = packer.string(printer.driver);
  LPWSTR location = packer.string(printer.location);
  DEVMODEW* mode = packer.devMode(lumdex::winspool::defaultDevMode(printer));
  if (record) {
    record->pPrinterName = name;
    record->pPortName = port;
    record->pDriverName = driver;
    record->pLocation = location;
    record->pDevMode = mode;
    record->Attributes = attributesOf(printer);
    record->Priority = 1;
    record->DefaultPriority = 1;
  }
}

template <class Record>
BOOL packPrinters(const std::vector<const Printer*>& printers, BYTE* buffer, DWORD bufferSize,
                  DWORD* needed) {
  // The fill step runs once per pass, and passes null for each record while measuring.
  return packRecords<Record>(buffer, bufferSize, needed, printers.size(),
                             [&](Packer& packer, Record* records) {
                               for (std::size_t i = 0; i < printers.size(); ++i)
                                 fillPrinter(packer, records ? records + i : nullptr, *printers[i]);
                             });
}

// A form of EnumFormsW.
struct Form {
  DWORD flags;
  // Borrowed text: EnumFormsW holds the printer until the names have been copied into the caller's
  // buffer.
  std::u16string_view name;
  LONG width; // thousandths of a millimetre
  LONG length;
  RECTL printable;
};

// Builds the standard forms first, then the printer's own. Sizes go from tenths to thousandths of
// a millimetre by a factor of 100, so a width of 2100 becomes 210000. A standard form's printable
// area is its whole sheet.
std::vector<Form> formsOf(const Printer& printer) {
  std::vector<Form> forms;
  for (int code = 1; code <= 118; ++code) {
    int width = 0;
    int length = 0;
    lumdex::winspool::standardFormSize(code, width, length);
    forms.push_back({FORM_BUILTIN, lumdex::winspool::standardFormName(code), width * 100,
                     length * 100, RECTL{0, 0, width * 100, length * 100}});
  }
  // The printer's papers that no standard form names.
  for (const Paper& paper : printer.papers) {
    // A paper with a standard name is already in the list from the loop above; adding it again
    // would show it twice.
    if (!lumdex::winspool::standardFormName(paper.code).empty())
      continue;
    // An inch is 25400 micrometres: 100 dots at 600 dpi give 2540000 / 600 = 4233, rounded down.
    // The product is taken in 64 bits because 32 would overflow above 84546 dots. The resolution
    // must not be 0.
    const auto micrometres = [&printer](int dots) {
      return static_cast<LONG>(static_cast<long long>(dots) * 25400 / printer.resolution);
    };
    const LONG width = paper.width * 100;
    const LONG length = paper.length * 100;
    // Margins are read as left, top, right, bottom. The last two are subtracted from the paper's
    // size, since a RECTL holds edges and not distances: a 210000 wide sheet with a right margin
    // of 4233 ends at 205767.
    forms.push_back(
        {FORM_PRINTER, paper.name, width, length,
         RECTL{micrometres(paper.margins[0]), micrometres(paper.margins[1]),
               width - micrometres(paper.margins[2]), length - micrometres(paper.margins[3])}});
  }
  return forms;
}

} // namespace

BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, BYTE* buffer, DWORD bufferSize,
                   DWORD* needed, DWORD* returned) {
  // An empty name counts as no name.
  if (!needed || !returned || (name && *name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  *returned = 0;
  if (level != 2 && level != 4) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Printers come and go while the program runs.
  lumdex::winspool::backend().refresh();
  // Owns the printers while the raw pointers below are in use, so it must outlive the packing.
  const std::vector<PrinterPtr> known = lumdex::winspool::backend().printers();
  std::vector<const Printer*> printers;
  // Either flag lists every known printer, default or not. With PRINTER_ENUM_DEFAULT alone just
  // the default one is kept, and with none of the three flags the list stays empty.
  const bool all = flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
  for (const PrinterPtr& printer : known)
    if (all || ((flags & PRINTER_ENUM_DEFAULT) && printer->isDefault))
      printers.push_back(printer.get());
  // Must come before the packing, which would answer a null buffer with ERROR_INSUFFICIENT_BUFFER
  // even for 0 bytes.
  if (printers.empty())
    return TRUE;
  const BOOL filled = level == 2
                          ? packPrinters<PRINTER_INFO_2W>(printers, buffer, bufferSize, needed)
                          : packPrinters<PRINTER_INFO_4W>(printers, buffer, bufferSize, needed);
  if (filled)
    *returned = static_cast<DWORD>(printers.size());
  return filled;
}

BOOL OpenPrinterW(LPCWSTR printerName, HANDLE* printer, PRINTER_DEFAULTSW*) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  // A null name is treated like an unknown one and fails with the same error.
  PrinterPtr found = printerName ? lumdex::winspool::findPrinter(printerName) : nullptr;
  if (!found) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  auto object = std::make_shared<PrinterHandle>();
  object->printer = std::move(found);
  // The table takes over the object; an id of 0 means that it was not added.
  const std::uint32_t id = lumdex::addHandle(lumdex::HandleKind::Printer, std::move(object));
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *printer = lumdex::handleOf<HANDLE>(id);
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  // Naming the kind keeps a handle of another kind from being removed here.
  if (!lumdex::removeHandle(lumdex::handleId(printer), {lumdex::HandleKind::Printer})) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  const PrinterPtr found = printerOf(printer);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (level == 2)
    return packPrinters<PRINTER_INFO_2W>({found.get()}, buffer, bufferSize, needed);
  if (level == 4)
    return packPrinters<PRINTER_INFO_4W>({found.get()}, buffer, bufferSize, needed);
  SetLastError(ERROR_INVALID_LEVEL);
  return FALSE;
}

BOOL GetDefaultPrinterW(LPWSTR buffer, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Walks the backend's list without calling refresh() first, unlike EnumPrintersW.
  for (const PrinterPtr& known : lumdex::winspool::backend().printers()) {
    const Printer& printer = *known;
    if (!printer.isDefault)
      continue;
    // Counts the terminator: an 11-character name needs 12. *size receives this number on success
    // and when the buffer is too small.
    const auto length = static_cast<DWORD>(printer.name.size() + 1);
    if (!buffer || *size < length) {
      *size = length;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::copy(printer.name.begin(), printer.name.end(), buffer);
    buffer[printer.name.size()] = u'\0';
    *size = length;
    return TRUE;
  }
  // Reached when no known printer is marked as default, even if there are printers.
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW*) {
  const PrinterPtr printer = device ? lumdex::winspool::findPrinter(device) : nullptr;
  if (!printer) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  // Names, codes and sizes are all written in this list's order, so index i means the same paper
  // in each answer.
  const auto& papers = printer->papers;
  const int count = static_cast<int>(papers.size());
  switch (capability) {
  case DC_PAPERNAMES:
    // No buffer size is passed in, so the caller must first ask with a null output and then
    // provide room for the full count: 64 characters a paper here, one WORD or one POINT in the
    // cases below.
    if (output) {
      for (std::size_t i = 0; i < papers.size(); ++i) {
        WCHAR* slot = output + i * kPaperNameSlot;
        std::fill_n(slot, kPaperNameSlot, u'\0');
        // Copying at most 63 characters leaves the slot's last zero in place, so a 70-character
        // name is cut but still terminated.
        const std::size_t length = std::min(papers[i].name.size(), kPaperNameSlot - 1);
        std::copy_n(papers[i].name.begin(), length, slot);
      }
    }
    return count;
  case DC_PAPERS:
    if (output) {
      auto* codes = reinterpret_cast<WORD*>(output);
      for (std::size_t i = 0; i < papers.size(); ++i)
        codes[i] = static_cast<WORD>(papers[i].code);
    }
    return count;
  case DC_PAPERSIZE:
    if (output) {
      auto* sizes = reinterpret_cast<POINT*>(output);
      for (std::size_t i = 0; i < papers.size(); ++i)
        sizes[i] = POINT{papers[i].width, papers[i].length};
    }
    return count;
  case DC_COLORDEVICE:
    // A yes or no answer, not a count; `output` is not touched.
    return printer->color ? 1 : 0;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
}

BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                DWORD* returned) {
  const PrinterPtr found = printerOf(printer);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  *returned = 0;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Built once before packing, so the measuring and the writing pass see the same forms.
  const std::vector<Form> forms = formsOf(*found);
  const BOOL filled = packRecords<FORM_INFO_1W>(
      buffer, bufferSize, needed, forms.size(), [&](Packer& packer, FORM_INFO_1W* records) {
        for (std::size_t i = 0; i < forms.size(); ++i) {
          LPWSTR name = packer.string(forms[i].name);
          if (records)
            records[i] = {forms[i].flags, name, SIZEL{forms[i].width, forms[i].length},
                          forms[i].printable};
        }
      });
  if (filled)
    *returned = static_cast<DWORD>(forms.size());
  return filled;
}

LONG DocumentPropertiesW(HWND, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode) {
  const PrinterPtr found =
      printer ? printerOf(printer) : lumdex::winspool::findPrinter(textOf(deviceName));
  // The second test refuses a call with neither handle nor name, whatever the look-up of empty
  // text gave. The error names whichever of the two was used.
  if (!found || (!printer && !deviceName)) {
    SetLastError(printer ? ERROR_INVALID_HANDLE : ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  // The size query comes before the buffer checks and needs no block, only a known printer.
  if (mode == 0)
    return static_cast<LONG>(sizeof(DEVMODEW));
  if (((mode & DM_OUT_BUFFER) && !output) || ((mode & DM_IN_BUFFER) && !input)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Built apart first: the input and the output may be one block.
  const DEVMODEW result = (mode & DM_IN_BUFFER) ? lumdex::winspool::mergeDevMode(*found, input)
                                                : lumdex::winspool::defaultDevMode(*found);
  // Writes a full 220-byte device mode, so the output block needs that much room whatever the
  // input's dmSize was. Without DM_OUT_BUFFER nothing is written and the call still succeeds.
  if (mode & DM_OUT_BUFFER)
    std::memcpy(output, &result, sizeof(DEVMODEW));
  return kDocumentPropertiesOk;
}
