// Device modes: the printers' defaults and merging a caller's fields into them.

#include "platform/winspool/WinSpool.h"

#include "platform/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// DocumentPropertiesW takes the device name as a writable LPWSTR, while the tests pass string
// literals. The cast is sound only as long as the callee just reads the name, since writing to a
// literal is undefined.
LPWSTR name(const char16_t* text) {
  return const_cast<LPWSTR>(text);
}

// EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void. If
// the call fails, the caller still gets a device mode and its own comparisons go on.
DEVMODEW defaultOf(const char16_t* printer) {
  DEVMODEW mode{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name(printer), &mode, nullptr, DM_OUT_BUFFER), 1);
  return mode;
}

// Both printer names are those of the fake backend, so it must be the one in use. The expected
// values follow from its fakePrinter: A4 first in the list and thus the default, 300 dots per
// inch.
TEST(DevMode, DefaultsFollowThePrinter) {
  // Without flags or buffers the call returns the bytes a device mode needs, the same 220 that
  // dmSize reports below.
  EXPECT_EQ(
      DocumentPropertiesW(nullptr, nullptr, name(u"Lumdex Test Printer"), nullptr, nullptr, 0),
      220);
  const struct {
    const char16_t* printer;
    short color;
  } rows[] = {{u"Lumdex Test Printer", DMCOLOR_COLOR},
              {u"Lumdex Mono Printer", DMCOLOR_MONOCHROME}};
  for (const auto& row : rows) {
    // Both names are 19 characters of ASCII, so the range covers each one exactly and narrows
    // without loss. A shorter name in a new row would be read past its end.
    SCOPED_TRACE(std::string(row.printer, row.printer + 19));
    const DEVMODEW mode = defaultOf(row.printer);
    EXPECT_EQ(std::u16string(mode.dmDeviceName), std::u16string(row.printer));
    EXPECT_EQ(mode.dmSize, 220);
    EXPECT_EQ(mode.dmDriverExtra, 0);
    EXPECT_EQ(mode.dmSpecVersion, 0x0401);
    const DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                         DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_FORMNAME;
    // The mask lets further bits be set but requires all nine of these.
    EXPECT_EQ(mode.dmFields & fields, fields);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(std::u16string(mode.dmFormName), u"A4");
    EXPECT_EQ(mode.dmPaperLength, 2970);
    EXPECT_EQ(mode.dmPaperWidth, 2100);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(mode.dmColor, row.color);
    EXPECT_EQ(mode.dmPrintQuality, 300);
    EXPECT_EQ(mode.dmYResolution, 300);
    EXPECT_EQ(mode.dmCopies, 1);
  }
  // The name is cut to 31 characters with its zero.
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Lumdex Test Printer", &printer, nullptr));
  DEVMODEW mode{};
  // With a null name the printer is found through the handle; the test further down shows that
  // null for both is refused.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &mode, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(mode.dmDeviceName[31], u'\0');
  ClosePrinter(printer);
}

TEST(DevMode, MergeTakesTheFieldsTheInputNames) {
  // Code 77 is a standard form, yet it falls back to A4 because papers are looked up in the
  // printer's own list. The form name counts only when DM_PAPERSIZE is not given, and it matches
  // in any letter case.
  const struct Row {
    const char* what;
    const char16_t* printer;
    DWORD fields;
    short paper, length, width, orientation, color;
    const char16_t* form;
    // dmFields occupies bytes 72 to 75, so a size of 70 yields plain defaults. A size of 80 just
    // covers dmOrientation at 76 and dmPaperSize at 78 but not dmColor at 92: the A3 landscape row
    // keeps colour although it asks for monochrome.
    WORD size; // the input's dmSize
    // Expected:
    short outPaper, outLength, outWidth, outOrientation, outColor;
    const char16_t* outForm;
  } rows[] = {
      {"a known code", u"Lumdex Test Printer", DM_PAPERSIZE, DMPAPER_A3, 0, 0, 0, 0, u"", 220,
       DMPAPER_A3, 4200, 2970, 1, 2, u"A3"},
      {"a user size", u"Lumdex Test Printer", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH,
       DMPAPER_USER, 2970, 2100, 0, 0, u"", 220, DMPAPER_USER, 2970, 2100, 1, 2, u"Custom"},
      {"a user size without width", u"Lumdex Test Printer",
       DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, DMPAPER_USER, 2970, 0, 0, 0, u"", 220,
       DMPAPER_A4, 2970, 2100, 1, 2, u"A4"},
      {"a user size whose fields are not named", u"Lumdex Test Printer", DM_PAPERSIZE, DMPAPER_USER,
       2970, 2100, 0, 0, u"", 220, DMPAPER_A4, 2970, 2100, 1, 2, u"A4"},
      {"an unknown code", u"Lumdex Test Printer", DM_PAPERSIZE, 77, 0, 0, 0, 0, u"", 220,
       DMPAPER_A4, 2970, 2100, 1, 2, u"A4"},
      {"a form name alone", u"Lumdex Test Printer", DM_FORMNAME, 0, 0, 0, 0, 0, u"letter", 220,
       DMPAPER_LETTER, 2794, 2159, 1, 2, u"Letter"},
      {"the code before the form name", u"Lumdex Test Printer", DM_FORMNAME | DM_PAPERSIZE,
       DMPAPER_A3, 0, 0, 0, 0, u"Letter", 220, DMPAPER_A3, 4200, 2970, 1, 2, u"A3"},
      {"landscape", u"Lumdex Test Printer", DM_ORIENTATION, 0, 0, 0, 2, 0, u"", 220, DMPAPER_A4,
       2970, 2100, 2, 2, u"A4"},
      {"an unknown orientation", u"Lumdex Test Printer", DM_ORIENTATION, 0, 0, 0, 7, 0, u"", 220,
       DMPAPER_A4, 2970, 2100, 1, 2, u"A4"},
      {"monochrome on a colour printer", u"Lumdex Test Printer", DM_COLOR, 0, 0, 0, 0, 1, u"", 220,
       DMPAPER_A4, 2970, 2100, 1, 1, u"A4"},
      {"colour on a monochrome printer", u"Lumdex Mono Printer", DM_COLOR, 0, 0, 0, 0, 2, u"", 220,
       DMPAPER_A4, 2970, 2100, 1, 1, u"A4"},
      {"fields beyond a short dmSize", u"Lumdex Test Printer",
       DM_PAPERSIZE | DM_ORIENTATION | DM_COLOR, DMPAPER_A3, 0, 0, 2, 1, u"", 80, DMPAPER_A3, 4200,
       2970, 2, 2, u"A3"},
      {"a size below dmFields", u"Lumdex Test Printer", DM_PAPERSIZE, DMPAPER_A3, 0, 0, 0, 0, u"",
       70, DMPAPER_A4, 2970, 2100, 1, 2, u"A4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DEVMODEW block{};
    block.dmSize = row.size;
    block.dmFields = row.fields;
    block.dmPaperSize = row.paper;
    block.dmPaperLength = row.length;
    block.dmPaperWidth = row.width;
    block.dmOrientation = row.orientation;
    block.dmColor = row.color;
    std::u16string_view form(row.form);
    // Copies no terminator; the zeroed block supplies it, so a form name may have at most 31
    // characters.
    std::copy(form.begin(), form.end(), block.dmFormName);
    // The same block in and out.
    ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, name(row.printer), &block, &block,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    EXPECT_EQ(block.dmPaperSize, row.outPaper);
    EXPECT_EQ(block.dmPaperLength, row.outLength);
    EXPECT_EQ(block.dmPaperWidth, row.outWidth);
    // Any value but landscape turns into portrait, so 7 comes out as 1.
    EXPECT_EQ(block.dmOrientation, row.outOrientation);
    EXPECT_EQ(block.dmColor, row.outColor);
    EXPECT_EQ(std::u16string(block.dmFormName), std::u16string(row.outForm));
    // The result has the full size even where the row gave 80 or 70, so the output buffer must
    // hold a whole DEVMODEW whatever dmSize says on the way in.
    EXPECT_EQ(block.dmSize, 220);
    EXPECT_EQ(std::u16string(block.dmDeviceName), std::u16string(row.printer));
  }
}

// The refusals are an unknown printer, neither name nor handle, and a buffer flag whose pointer is
// null. Only the sign of the result is checked.
TEST(DevMode, RefusesWhatItCannotMergeAndSurvivesDamagedBlocks) {
  DEVMODEW mode{};
  EXPECT_LT(DocumentPropertiesW(nullptr, nullptr, name(u"No Such Printer"), &mode, nullptr,
                                DM_OUT_BUFFER),
            0);
  EXPECT_LT(DocumentPropertiesW(nullptr, nullptr, nullptr, &mode, nullptr, DM_OUT_BUFFER), 0);
  EXPECT_LT(DocumentPropertiesW(nullptr, nullptr, name(u"Lumdex Test Printer"), nullptr, nullptr,
                                DM_OUT_BUFFER),
            0);
  EXPECT_LT(DocumentPropertiesW(nullptr, nullptr, name(u"Lumdex Test Printer"), &mode, nullptr,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            0);
  // Random blocks merge into a device mode the printer can print.
  std::mt19937 random(71);
  // The fixed seed gives the same blocks on every run, so a failing round can be repeated.
  for (int round = 0; round < 200; ++round) {
    DEVMODEW damaged;
    auto* bytes = reinterpret_cast<BYTE*>(&damaged);
    for (std::size_t i = 0; i < sizeof(damaged); ++i)
      bytes[i] = static_cast<BYTE>(random());
    // The largest size a WORD holds: mergeDevMode caps it at sizeof(DEVMODEW), otherwise its copy
    // would run far past the block.
    if (round % 2)
      damaged.dmSize = 0xFFFF;
    DEVMODEW out{};
    // The output is separate here, which leaves the damaged block as it was for CreateDCW below.
    ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, name(u"Lumdex Mono Printer"), &out, &damaged,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    EXPECT_TRUE(out.dmOrientation == DMORIENT_PORTRAIT || out.dmOrientation == DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmColor, DMCOLOR_MONOCHROME);
    // A user size survives only with both sides positive; any other input ends at one of the
    // printer's three papers.
    EXPECT_TRUE(out.dmPaperSize == DMPAPER_USER
                    ? out.dmPaperLength > 0 && out.dmPaperWidth > 0
                    : out.dmPaperSize == DMPAPER_A4 || out.dmPaperSize == DMPAPER_A3 ||
                          out.dmPaperSize == DMPAPER_LETTER);
    // Holds for random form names too, because the name written is the chosen paper's or "Custom",
    // not the input's text.
    EXPECT_EQ(out.dmFormName[31], u'\0');
    // Gets the raw block rather than the merged one, so creating a context has to cope with the
    // damage by itself.
    HDC dc = CreateDCW(nullptr, u"Lumdex Mono Printer", nullptr, &damaged);
    ASSERT_NE(dc, nullptr);
    // A random user size can be smaller than its margins: a width of 1 is (1 * 300 + 127) / 254 =
    // 1 dot, against 50 dots of margin on each side. The printable width may then be zero but not
    // negative.
    EXPECT_GE(GetDeviceCaps(dc, HORZRES), 0);
    DeleteDC(dc);
  }
}

} // namespace
