#pragma once
// The print spooler's calls and printer device contexts over a print backend chosen once per
// process: Qt's printers (CUPS), or the fake spooler when LUMDEX_SPOOLER=fake:<folder> is set at
// the backend's first use (two printers, each job a PDF file in the folder).
//
// Calls that fill a caller's buffer follow Windows' conventions: a buffer too small (or null with
// size 0) answers FALSE with ERROR_INSUFFICIENT_BUFFER and the bytes needed; a filled buffer holds
// the structures first and their strings (and device modes) after them, every pointer pointing
// into the buffer. Printer names compare without letter case. Printing runs on the UI thread.

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"

#include <cstddef>

struct HWND__;
using HWND = HWND__*;

inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_INVALID_LEVEL = 124;

// EnumPrintersW flags and printer attributes.
inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x1;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x2;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x4;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x4;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x40;

// DeviceCapabilitiesW.
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_COLORDEVICE = 32;

// DocumentPropertiesW modes.
inline constexpr DWORD DM_OUT_BUFFER = 2;
inline constexpr DWORD DM_IN_BUFFER = 8;

// Fields of a device mode.
inline constexpr DWORD DM_ORIENTATION = 0x1;
inline constexpr DWORD DM_PAPERSIZE = 0x2;
inline constexpr DWORD DM_PAPERLENGTH = 0x4;
inline constexpr DWORD DM_PAPERWIDTH = 0x8;
inline constexpr DWORD DM_COPIES = 0x100;
inline constexpr DWORD DM_PRINTQUALITY = 0x400;
inline constexpr DWORD DM_COLOR = 0x800;
inline constexpr DWORD DM_YRESOLUTION = 0x2000;
inline constexpr DWORD DM_FORMNAME = 0x10000;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_A3 = 8;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMPAPER_USER = 256;
inline constexpr short DMCOLOR_MONOCHROME = 1;
inline constexpr short DMCOLOR_COLOR = 2;

inline constexpr WORD DM_SPECVERSION = 0x0401;
inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

// The printer part of Windows' device mode, with its layout.
struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength; // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality; // dots per inch
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmNup;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
using LPDEVMODEW = DEVMODEW*;
using PDEVMODEW = DEVMODEW*;

// The head of a DEVNAMES block: offsets in characters from the block's start of the driver,
// device and output strings, which follow it; wDefault DN_DEFAULTPRN for the default printer.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
static_assert(sizeof(DEVNAMES) == 8);
inline constexpr WORD DN_DEFAULTPRN = 1;

struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};

struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct SIZEL {
  LONG cx;
  LONG cy;
};

struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

inline constexpr DWORD FORM_BUILTIN = 0x1;
inline constexpr DWORD FORM_PRINTER = 0x2;

// A form: its size and printable area in thousandths of a millimetre.
struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;
  RECTL ImageableArea;
};

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput; // not used: jobs go to the printer
  LPCWSTR lpszDatatype;
  DWORD fwType;
};

inline constexpr int SP_ERROR = -1;

struct PRINTER_DEFAULTSW;

// Level 4 (PRINTER_INFO_4W) and 2 (PRINTER_INFO_2W) of the local printers, in the backend's
// order, read again for each call; `name` must be null. No printers answers TRUE with 0 bytes
// needed and 0 printers.
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, BYTE* buffer, DWORD bufferSize,
                   DWORD* needed, DWORD* returned);
// FALSE with ERROR_INVALID_PRINTER_NAME for a name no printer has; `defaults` is not read.
BOOL OpenPrinterW(LPCWSTR printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
BOOL ClosePrinter(HANDLE printer);
// Level 2 with the printer's default device mode, or level 4.
BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed);
// The printer's name in `buffer` (*size characters with its zero); FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed, or ERROR_FILE_NOT_FOUND without printers.
BOOL GetDefaultPrinterW(LPWSTR buffer, DWORD* size);
// DC_PAPERNAMES (64-character slots), DC_PAPERS (WORD codes), DC_PAPERSIZE (POINT, tenths of a
// millimetre, portrait), DC_COLORDEVICE (1 or 0). Answers the count, also with a null output;
// -1 for an unknown printer or capability. `port` and `devMode` are not read.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                        const DEVMODEW* devMode);
// Level 1: the standard forms (paper codes 1 to 118) and the printer's papers without a
// standard code.
BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                DWORD* returned);
// Mode 0: the size of the printer's device mode (220). DM_OUT_BUFFER: the default device mode;
// with DM_IN_BUFFER the input's fields that its dmFields names merged into it, checked against
// the printer (input and output may be the same block; the input is read up to its dmSize): a
// paper code the printer lacks gives its default paper, DMPAPER_USER needs a positive length and
// width (else the default paper, upright), a form name alone picks the paper of that name,
// monochrome printers print monochrome. IDOK, or a negative value for an unknown printer or a
// missing block. The printer is `printer`, else the one named `deviceName`.
LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                         DEVMODEW* input, DWORD mode);

// A printer device context from the device mode (the printer's default where null or where a
// field is missing). `driver` is "WINSPOOL" or null; `output` is not read. Null for an unknown
// printer. Coordinates are device pixels from the printable area's top-left; nothing is drawn
// outside it. A device context deleted without StartDocW starts no job.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devMode);
// Applies another device mode before a job or between its pages; the device context, null
// inside a page or for a device context that is no printer's.
HDC ResetDCW(HDC hdc, const DEVMODEW* devMode);
// A job id > 0, or SP_ERROR when a job runs or the device cannot be opened.
int StartDocW(HDC hdc, const DOCINFOW* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// Hands the job to the printer: 1, or SP_ERROR when the device or the print server failed it.
int EndDoc(HDC hdc);
// Discards the job: nothing of it reaches the printer's output.
int AbortDoc(HDC hdc);
// The job's abort procedure: asked by QueryAbort whether the job goes on (TRUE) or is to be
// stopped (FALSE); null removes it. SP_ERROR for a device context that is no printer's.
using ABORTPROC = BOOL (*)(HDC hdc, int error);
int SetAbortProc(HDC hdc, ABORTPROC proc);
// The answer of the device context's abort procedure; TRUE without one.
BOOL QueryAbort(HDC hdc, DWORD reserved);

namespace lumdex::winspool {

// A device context over a page of its own rather than a printer's, for a plot device that writes
// PDF files: the device mode's user-defined paper size (dmPaperWidth by dmPaperLength) in its
// orientation, no hardware margins, `dotsPerInch`, colour. Its job writes the pages as one PDF
// file to `path`, under a name of its own beside it until the job ends well, which then replaces
// the file of that name; a job that fails or is aborted leaves any old file as it was. With an
// empty path it serves page layout and preview and refuses a job. Null for a paper without size.
HDC CreatePdfFileDC(LPCWSTR deviceName, const DEVMODEW& devMode, int dotsPerInch, LPCWSTR path);

} // namespace lumdex::winspool
