// Printers, papers and forms of the spooler calls, on the fake spooler.

#include "platform/winspool/WinSpool.h"

#include "platform/gdi/WinGdi.h"
#include "platform/win32/text/WinCase.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the spooler calls for listing printers, opening them, and asking for their papers, forms
// and device modes against the fixed printers of the fake spooler. Most queries return records
// with pointers into a buffer the caller supplies, so queryTwice tests the size protocol and hands
// back the filled buffer, and inside and stringInside verify that those pointers stay within it.
// One test starts this executable again with another spooler setting, to exercise Qt's printers
// without disturbing the rest. The last part measures margins through a device context.
const std::u16string kColorPrinter = u"Lumdex Test Printer";
const std::u16string kMonoPrinter = u"Lumdex Mono Printer";

// Whether [pointer, pointer + bytes) lies inside the buffer, aligned for `alignment`.
bool inside(const std::vector<BYTE>& buffer, const void* pointer, std::size_t bytes,
            std::size_t alignment) {
  // A null pointer fails the first comparison. Both ends are tested, so a record that starts
  // inside but runs past the end is refused as well.
  const auto* at = static_cast<const BYTE*>(pointer);
  return at >= buffer.data() && at + bytes <= buffer.data() + buffer.size() &&
         reinterpret_cast<std::uintptr_t>(at) % alignment == 0;
}

bool stringInside(const std::vector<BYTE>& buffer, const WCHAR* text) {
  // Checks that the first character lies in the buffer before the text is read to find its length.
  // The second check counts the terminator too: A4 needs 3 * 2 = 6 bytes.
  if (!inside(buffer, text, sizeof(WCHAR), alignof(WCHAR)))
    return false;
  const std::size_t length = std::u16string_view(text).size();
  return inside(buffer, text, (length + 1) * sizeof(WCHAR), alignof(WCHAR));
}

// Size query, then a buffer one byte short (refused with the same size), then the fill.
template <class Query>
std::vector<BYTE> queryTwice(Query query, DWORD& returned) {
  DWORD needed = 0;
  // Expects at least one record to exist, since an empty answer would succeed at once with a size
  // of 0.
  EXPECT_FALSE(query(nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_GT(needed, 0u);
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  // The buffer is really one byte larger than stated, so this tests how the call judges the size
  // it is told.
  EXPECT_FALSE(query(buffer.data(), needed - 1, &again, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(again, needed);
  EXPECT_TRUE(query(buffer.data(), needed, &again, &returned));
  // The records point into this buffer. Returning the local vector keeps its storage in place, so
  // the pointers stay valid for the caller, whereas a copy of the vector would leave them pointing
  // at the old bytes.
  return buffer;
}

std::vector<std::u16string> paperNames(const std::u16string& printer) {
  const int count = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
  // Each name has a slot of 64 characters. A failed count of -1 is raised to 0 before it becomes a
  // size, and the filler x makes a missing terminator visible as trailing letters in the name.
  std::vector<WCHAR> nameSlots(static_cast<std::size_t>(std::max(count, 0)) * 64, u'x');
  EXPECT_EQ(DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERNAMES, nameSlots.data(), nullptr),
            count);
  std::vector<std::u16string> names;
  for (int i = 0; i < count; ++i)
    names.emplace_back(nameSlots.data() + i * 64);
  return names;
}

TEST(SpoolerEnum, ListsThePrintersInBothLevels) {
  for (const DWORD level : {4u, 2u}) {
    SCOPED_TRACE(level);
    DWORD returned = 0;
    const std::vector<BYTE> buffer = queryTwice(
        [level](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
          return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level,
                               buffer, size, needed, count);
        },
        returned);
    ASSERT_EQ(returned, 2u);
    if (level == 4) {
      const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
      EXPECT_EQ(std::u16string(printers[0].pPrinterName), kColorPrinter);
      EXPECT_EQ(std::u16string(printers[1].pPrinterName), kMonoPrinter);
      EXPECT_NE(printers[0].Attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
      EXPECT_EQ(printers[1].Attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
      for (DWORD i = 0; i < returned; ++i)
        EXPECT_TRUE(stringInside(buffer, printers[i].pPrinterName));
    } else {
      const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      for (DWORD i = 0; i < returned; ++i) {
        const PRINTER_INFO_2W& printer = printers[i];
        EXPECT_TRUE(stringInside(buffer, printer.pPrinterName));
        EXPECT_TRUE(stringInside(buffer, printer.pPortName));
        EXPECT_EQ(std::u16string(printer.pPortName), u"FAKE:");
        // Fatal, because the lines below read through the pDevMode pointer.
        ASSERT_TRUE(inside(buffer, printer.pDevMode, sizeof(DEVMODEW), alignof(DEVMODEW)));
        EXPECT_EQ(printer.pDevMode->dmSize, sizeof(DEVMODEW));
        EXPECT_EQ(std::u16string(printer.pDevMode->dmDeviceName),
                  std::u16string(printer.pPrinterName));
      }
    }
  }
  // Only the default printer.
  DWORD needed = 0;
  DWORD returned = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_DEFAULT, nullptr, 4, nullptr, 0, &needed, &returned));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(
      EnumPrintersW(PRINTER_ENUM_DEFAULT, nullptr, 4, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(returned, 1u);
  WCHAR name[64];
  // Counts characters, not bytes. On return it includes the terminator: the name has 19
  // characters, so 20 is expected.
  DWORD size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), kColorPrinter);
  EXPECT_EQ(size, kColorPrinter.size() + 1);
  // Errors: an unknown level, a server name.
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  // A writable array, since the parameter is not a pointer to const.
  WCHAR server[] = u"\\\\server";
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, server, 4, nullptr, 0, &needed, &returned));
}

TEST(SpoolerEnum, OpensPrintersByNameIgnoringCase) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"lumdex MONO printer", &printer, nullptr));
  DWORD returned = 0;
  const std::vector<BYTE> buffer =
      queryTwice([printer](BYTE* buffer, DWORD size, DWORD* needed,
                           DWORD*) { return GetPrinterW(printer, 2, buffer, size, needed); },
                 returned);
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info.pPrinterName), kMonoPrinter);
  EXPECT_EQ(std::u16string(info.pPortName), u"FAKE:");
  ASSERT_TRUE(inside(buffer, info.pDevMode, sizeof(DEVMODEW), alignof(DEVMODEW)));
  // The default form is one of the printer's paper names.
  const std::u16string form(info.pDevMode->dmFormName);
  EXPECT_EQ(form, u"A4");
  const auto names = paperNames(kMonoPrinter);
  EXPECT_NE(std::find(names.begin(), names.end(), form), names.end());
  EXPECT_TRUE(ClosePrinter(printer));
  // Closing invalidates the handle: a second close and a query on it must both fail rather than
  // reach the printer again.
  EXPECT_FALSE(ClosePrinter(printer));
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &returned));

  EXPECT_FALSE(OpenPrinterW(u"No Such Printer", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // The variable still held the closed handle before this call, so a failed open has to reset it
  // to null.
  EXPECT_EQ(printer, nullptr);
}

// Run in a process of its own (below): Qt's printers, whatever the machine has.
TEST(SpoolerEnum, DISABLED_QtPrintersInTheirOwnProcess) {
  // Both start at 1 so that the zeros expected below must have been written by the call.
  DWORD needed = 1;
  DWORD returned = 1;
  // Success without a buffer can only mean an empty list. Either outcome is accepted, because the
  // printers depend on the machine.
  if (EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                    &returned)) {
    // No printers: nothing needed, nothing listed.
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
    return;
  }
  ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4,
                            buffer.data(), needed, &needed, &returned));
  EXPECT_GT(returned, 0u);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    const std::u16string name(printers[i].pPrinterName);
    const int count = DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    EXPECT_GT(count, 0) << std::string(name.begin(), name.end());
    // The three lists are read in parallel by index, so their counts have to agree for every
    // printer.
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr), count);
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERSIZE, nullptr, nullptr), count);
  }
}

TEST(SpoolerEnum, QtBackendAnswersConsistentlyWithOrWithoutAPrintServer) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Set for the child process alone, so the other tests in this process keep their spooler.
  environment.insert("LUMDEX_SPOOLER", "cups");
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests",
               "--gtest_filter=SpoolerEnum.DISABLED_QtPrintersInTheirOwnProcess"});
  // Waits up to two minutes, and also fails if the child cannot be started.
  ASSERT_TRUE(child.waitForFinished(120000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

TEST(SpoolerPapers, NamesCodesAndSizesComeInEqualNumbers) {
  for (const std::u16string& printer : {kColorPrinter, kMonoPrinter}) {
    SCOPED_TRACE(std::string(printer.begin(), printer.end()));
    EXPECT_EQ(paperNames(printer), (std::vector<std::u16string>{u"A4", u"A3", u"Letter"}));
    // Fatal on purpose: the calls below write as many entries as the printer has papers, and the
    // arrays hold exactly 3.
    ASSERT_EQ(DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, nullptr, nullptr), 3);
    WORD codes[3]{};
    // The output parameter is typed as text for every capability; DC_PAPERS fills it with WORD
    // codes and DC_PAPERSIZE with POINT pairs, hence the casts.
    EXPECT_EQ(DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS,
                                  reinterpret_cast<LPWSTR>(codes), nullptr),
              3);
    EXPECT_EQ(codes[0], DMPAPER_A4);
    EXPECT_EQ(codes[1], DMPAPER_A3);
    EXPECT_EQ(codes[2], DMPAPER_LETTER);
    ASSERT_EQ(DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERSIZE, nullptr, nullptr), 3);
    POINT sizes[3]{};
    EXPECT_EQ(DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERSIZE,
                                  reinterpret_cast<LPWSTR>(sizes), nullptr),
              3);
    EXPECT_EQ(sizes[0].x, 2100);
    EXPECT_EQ(sizes[0].y, 2970);
    EXPECT_EQ(sizes[1].x, 2970);
    EXPECT_EQ(sizes[1].y, 4200);
    // Sizes are in tenths of a millimetre, so Letter with its 215.9 by 279.4 mm gives 2159 and
    // 2794.
    EXPECT_EQ(sizes[2].x, 2159);
    EXPECT_EQ(sizes[2].y, 2794);
  }
  EXPECT_EQ(DeviceCapabilitiesW(kColorPrinter.c_str(), nullptr, DC_COLORDEVICE, nullptr, nullptr),
            1);
  EXPECT_EQ(DeviceCapabilitiesW(kMonoPrinter.c_str(), nullptr, DC_COLORDEVICE, nullptr, nullptr),
            0);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(nullptr, nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(kColorPrinter.c_str(), nullptr, 999, nullptr, nullptr), -1);
}

TEST(SpoolerPapers, EveryStandardPaperIsAForm) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kColorPrinter.c_str(), &printer, nullptr));
  DWORD returned = 0;
  const std::vector<BYTE> buffer = queryTwice(
      [printer](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
        return EnumFormsW(printer, 1, buffer, size, needed, count);
      },
      returned);
  // The handle can go before the forms are read, as their names lie in the buffer itself.
  ClosePrinter(printer);
  ASSERT_EQ(returned, 118u);
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    ASSERT_TRUE(stringInside(buffer, forms[i].pName)) << i;
  EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
  // Forms are ordered by paper code, starting at 1: A4 has code 9 and sits at index 8, A4 Rotated
  // has code 77 and sits at index 76.
  EXPECT_EQ(std::u16string(forms[8].pName), u"A4");
  // Forms measure in thousandths of a millimetre, a hundred times finer than the paper sizes
  // above: 210000 here is 2100 there.
  EXPECT_EQ(forms[8].Size.cx, 210000);
  EXPECT_EQ(forms[8].Size.cy, 297000);
  EXPECT_EQ(forms[8].ImageableArea.right, 210000);
  EXPECT_EQ(std::u16string(forms[76].pName), u"A4 Rotated");
  EXPECT_EQ(forms[76].Size.cx, 297000);
  EXPECT_EQ(std::u16string(forms[117].pName), u"PRC Envelope #10 Rotated");
  // Each paper with a standard code has a name the forms list (ignoring case).
  for (const std::u16string& paper : paperNames(kColorPrinter)) {
    bool listed = false;
    for (DWORD i = 0; i < returned && !listed; ++i)
      listed = lumdex::compareNoCase(paper.c_str(), -1, forms[i].pName, -1) == 0;
    EXPECT_TRUE(listed) << std::string(paper.begin(), paper.end());
  }
}

// The plot-settings validator's measurement of a printer's margins.
std::vector<double> measureMargins(const std::u16string& name, short code) {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.c_str(), &printer, nullptr));
  // With no output mode and no flags the call returns the bytes a device mode needs, which sizes
  // the block below.
  const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(size, 220);
  std::vector<BYTE> block(static_cast<std::size_t>(size));
  auto* mode = reinterpret_cast<DEVMODEW*>(block.data());
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, mode, nullptr, DM_OUT_BUFFER), 1);
  mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  mode->dmOrientation = DMORIENT_PORTRAIT;
  // The device context starts on the printer's default paper; the reset below moves it to the
  // paper asked for, so the measures depend on ResetDCW having worked.
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, mode);
  EXPECT_NE(dc, nullptr);
  mode->dmPaperSize = code;
  // The merge takes the new paper because DM_PAPERSIZE was flagged above. Mode is both input and
  // output, so the reset gets the completed result.
  EXPECT_EQ(
      DocumentPropertiesW(nullptr, printer, nullptr, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(ResetDCW(dc, mode), dc);
  // Dots per millimetre, 300 / 25.4 = 11.81 on these printers; dividing by it turns each measure
  // into millimetres.
  const double px = GetDeviceCaps(dc, LOGPIXELSX) / 25.4;
  const double py = GetDeviceCaps(dc, LOGPIXELSY) / 25.4;
  const double width = GetDeviceCaps(dc, PHYSICALWIDTH) / px;
  const double height = GetDeviceCaps(dc, PHYSICALHEIGHT) / py;
  const double ox = GetDeviceCaps(dc, PHYSICALOFFSETX) / px;
  const double oy = GetDeviceCaps(dc, PHYSICALOFFSETY) / py;
  const double w = GetDeviceCaps(dc, HORZRES) / px;
  const double h = GetDeviceCaps(dc, VERTRES) / py;
  DeleteDC(dc);
  ClosePrinter(printer);
  // The order is left, right, top, bottom. The far margins are what remains of the sheet: for A4
  // the right one is 2480 - 2380 - 50 = 50 dots.
  return {ox, width - w - ox, oy, height - h - oy};
}

TEST(SpoolerPapers, MarginsMeasuredAsTheValidatorDoes) {
  for (const std::u16string& printer : {kColorPrinter, kMonoPrinter})
    for (const short code : {DMPAPER_A4, DMPAPER_A3, DMPAPER_LETTER}) {
      SCOPED_TRACE(code);
      for (const double margin : measureMargins(printer, code))
        EXPECT_NEAR(margin, 50 / 300.0 * 25.4, 0.01);
    }
}

} // namespace
