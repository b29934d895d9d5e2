#pragma once
// The print backend behind the spooler calls: its printers with their papers, and the paint
// device of a job. Two implementations, chosen once per process at the first use: Qt's printers
// (CUPS), or the fake spooler of LUMDEX_SPOOLER=fake:<folder>. The list of printers may be read
// again; a printer object stays valid as long as a handle or device context holds it.

#include "platform/winspool/WinSpool.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace lumdex::winspool {

struct Paper {
  int code = 0;        // Windows paper code; from 257 up for papers without one
  std::u16string name; // at most 63 characters
  int width = 0;       // tenths of a millimetre, portrait
  int length = 0;
  // Hardware margins in dots at the printer's resolution, portrait: left, top, right, bottom.
  std::array<int, 4> margins{};
};

struct Printer {
  std::u16string name;
  std::u16string port;
  std::u16string driver;
  std::u16string location;
  bool isDefault = false;
  bool color = true;
  int resolution = 300; // dots per inch
  std::vector<Paper> papers;
  std::size_t defaultPaper = 0;
};

// The page of a printer device context: what its device mode chose.
struct PageSetup {
  Paper paper;
  bool landscape = false;
  bool color = true;
  int resolution = 300;

  int physicalWidth() const; // dots, in the page's orientation
  int physicalHeight() const;
  // Margins in dots in the page's orientation: left, top, right, bottom.
  std::array<int, 4> margins() const;
};

// A job's paint device between StartDocW and EndDoc or AbortDoc.
class Job {
public:
  virtual ~Job() = default;
  virtual QPrinter& device() = 0;
  // While the painter is still active: the job is being abandoned.
  virtual void cancel() {}
  // After the painter ended well: the job goes out. False when it could not.
  virtual bool finish() = 0;
  // After the painter ended: nothing of the job goes out.
  virtual void discard() = 0;
};

using PrinterPtr = std::shared_ptr<const Printer>;

class Backend {
public:
  virtual ~Backend() = default;
  // The printers as last read.
  virtual std::vector<PrinterPtr> printers() = 0;
  // Reads the printers again, for printers added or removed since.
  virtual void refresh() {}
  // A device for a job on `printer`, set up for `page`; null when it cannot be opened.
  virtual std::unique_ptr<Job> startJob(const Printer& printer, const PageSetup& page,
                                        std::u16string_view document) = 0;
};

// The process's backend.
Backend& backend();
// Tests: `replacement` serves in place of the process's backend until this is called again with
// null.
void setBackendForTesting(Backend* replacement);
// The printer of that name (letter case ignored); null when none.
PrinterPtr findPrinter(std::u16string_view name);
// Makes the backends (each in its own source).
std::unique_ptr<Backend> makeQtBackend();
std::unique_ptr<Backend> makeFakeBackend(const std::string& folder);
// A job written as a PDF file to `path` (see CreatePdfFileDC), set up for `page`.
std::unique_ptr<Job> makePdfFileJob(std::u16string_view path, const PageSetup& page,
                                    std::u16string_view document);

// Sets up a paint device for the page: resolution, paper, orientation, colour mode, drawing
// over the whole paper (the target's painter moves to the printable area itself).
void setUpDevice(QPrinter& printer, const PageSetup& page);
// The paper and orientation alone, which may change between the pages of a job.
void setPageLayout(QPrinter& printer, const PageSetup& page);

// The standard forms, paper codes 1 to 118: name (empty for another code) and portrait size in
// tenths of a millimetre (0 where unknown).
std::u16string_view standardFormName(int code);
bool standardFormSize(int code, int& width, int& length);

// Device modes.
DEVMODEW defaultDevMode(const Printer& printer);
// The printer's default with the fields of `input` that its dmFields names (and its dmSize
// holds), each checked against the printer.
DEVMODEW mergeDevMode(const Printer& printer, const DEVMODEW* input);
PageSetup pageOf(const Printer& printer, const DEVMODEW& devMode);

} // namespace lumdex::winspool
