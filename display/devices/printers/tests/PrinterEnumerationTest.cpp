/*
 * Checks the system's side of the plot settings validator against two fake printers and the PDF
 * device. Direct tests call the extension built on the stack, or its static functions, and compare
 * the lists and records it fills. The last test takes the whole path instead: the module attaches
 * the extension, and the validator then offers the printers and measures a layout's paper. The
 * fake spooler has to be in place before these tests run, since the expected printers, papers and
 * margins come from it.
 */
#include "display/devices/printers/OdPlotSettingsValidatorModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDwgModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Marks a margin that was not measured. Infinity equals itself, so the tests can compare it
// exactly, without a tolerance.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
// The fake printers print 50 dots of 300 per inch off every edge.
constexpr double kFakeMarginMm = 50.0 / 300.0 * 25.4;

// Casts character by character, so only ASCII survives unchanged; the names compared here are all
// ASCII.
std::string narrowed(const OdString& text) {
  std::string result;
  for (int i = 0; i < text.length(); ++i)
    result += static_cast<char>(text.charAt(i));
  return result;
}

// Reads up to the terminating zero, so the text must not be null, and it must be ASCII for the
// same reason as in narrowed.
OdString widened(const char* text) {
  OdString result;
  for (; *text; ++text)
    result += static_cast<OdChar>(*text);
  return result;
}

// Keeps order and duplicates, so comparing the result checks the sequence of a list as well as its
// contents.
std::vector<std::string> names(const OdDbPlotNameArray& list) {
  std::vector<std::string> result;
  for (const OdString& name : list)
    result.push_back(narrowed(name));
  return result;
}

// The first record whose locale name matches exactly, or null. The pointer leads into the array,
// so it is good only until the array changes.
const OdDbPlotMediaRecord* findMedia(const OdDbPlotMediaArray& media, const char* locale) {
  for (const OdDbPlotMediaRecord& record : media)
    if (narrowed(record.m_localeName) == locale)
      return &record;
  return nullptr;
}

TEST(PrinterEnumeration, DevicesAreTheSpoolersPrintersThenThePdfDevice) {
  OdStaticRxObject<OdPlotSettingsValidatorPEImpl> extension;
  OdDbPlotNameArray devices;
  // An entry already in the list shows that the devices are appended after it and do not replace
  // it.
  devices.append(OdString(u"None"));
  ASSERT_EQ(extension.appendDevices(devices), eOk);
  EXPECT_EQ(names(devices), (std::vector<std::string>{"None", "Lumdex Test Printer",
                                                      "Lumdex Mono Printer", "DWG To PDF.pc3"}));
}

TEST(PrinterEnumeration, PrinterPapersWithSizesUnitsAndMargins) {
  OdStaticRxObject<OdPlotSettingsValidatorPEImpl> extension;
  OdDbPlotMediaArray media;
  // The lower-case name still finds "Lumdex Test Printer": device names match in any letter case,
  // unlike paper names.
  ASSERT_EQ(extension.appendMedia(OdString(u"lumdex test printer"), media, true), eOk);
  ASSERT_EQ(media.length(), 3u);
  struct Case {
    const char* locale;
    const char* canonical;
    double width;
    double height;
    OdInt32 units;
  };
  for (const Case& c : {Case{"A4", "A4", 210.0, 297.0, 1}, Case{"A3", "A3", 297.0, 420.0, 1},
                        Case{"Letter", "Letter", 8.5, 11.0, 0}}) {
    SCOPED_TRACE(c.locale);
    const OdDbPlotMediaRecord* record = findMedia(media, c.locale);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(narrowed(record->m_canonicalName), c.canonical);
    EXPECT_NEAR(record->m_paperWidth, c.width, 1e-9);
    EXPECT_NEAR(record->m_paperHeight, c.height, 1e-9);
    EXPECT_EQ(record->m_units, c.units);
    // Margins are in the paper's own units: 50 / 300 gives 0.1667 inches for Letter and 4.233 mm
    // for A4 and A3.
    const double margin = c.units == 0 ? kFakeMarginMm / 25.4 : kFakeMarginMm;
    for (double value :
         {record->m_leftMargin, record->m_topMargin, record->m_rightMargin, record->m_bottomMargin})
      EXPECT_NEAR(value, margin, 0.01);
  }

  // Without margins the printable area stays unknown.
  media.clear();
  ASSERT_EQ(extension.appendMedia(OdString(u"Lumdex Mono Printer"), media, false), eOk);
  ASSERT_EQ(media.length(), 3u);
  EXPECT_EQ(media[0].m_topMargin, kMinusInfinity);
  EXPECT_EQ(media[0].m_leftMargin, kMinusInfinity);

  // An unknown printer is an error, not an empty list of papers.
  EXPECT_EQ(extension.appendMedia(OdString(u"No Such Printer"), media, true), eInvalidInput);
}

TEST(PrinterEnumeration, PdfDeviceMedia) {
  OdStaticRxObject<OdPlotSettingsValidatorPEImpl> extension;
  OdDbPlotMediaArray media;
  // This blank record takes index 0, so the 48 PDF media sit at 1 to 48 and the length becomes 49.
  media.append(OdDbPlotMediaRecord());
  // Any letter case, with margins whatever was asked, after what the list held.
  ASSERT_EQ(extension.appendMedia(OdString(u"dwg to pdf.PC3"), media, false), eOk);
  ASSERT_EQ(media.length(), 49u);
  const OdDbPlotMediaRecord& first = media[1];
  EXPECT_EQ(narrowed(first.m_localeName), "ISO expand A0 (841.00 x 1189.00 MM)");
  // For this medium the canonical name is the locale name with its spaces turned into underscores.
  EXPECT_EQ(narrowed(first.m_canonicalName), "ISO_expand_A0_(841.00_x_1189.00_MM)");
  EXPECT_NEAR(first.m_leftMargin, 5.79375, 5e-5);
  EXPECT_NEAR(first.m_topMargin, 10.79375, 5e-5);
  EXPECT_NEAR(media[2].m_topMargin, 17.79375, 5e-5);
  const OdDbPlotMediaRecord& last = media[48];
  EXPECT_EQ(narrowed(last.m_localeName), "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(last.m_units, 0);
  // Inch media carry margins in inches: 0.2281004 x 25.4 is 5.79375 mm and 0.7005414 x 25.4 is
  // 17.79375 mm, the same figures as in the metric media above.
  EXPECT_NEAR(last.m_bottomMargin, 0.2281004, 1e-6);
  EXPECT_NEAR(last.m_rightMargin, 0.7005414, 1e-6);

  OdString name;
  ASSERT_EQ(extension.defaultMedia(OdString(u"DWG To PDF.pc3"), name), eOk);
  EXPECT_EQ(name, OdString(u"ANSI A (11.00 x 8.50 Inches)"));
  // The default has to be one of the listed media, or a caller could not look up its size and
  // margins.
  EXPECT_NE(findMedia(media, narrowed(name).c_str()), nullptr);
}

TEST(PrinterEnumeration, DefaultMediaAndPrintableArea) {
  OdStaticRxObject<OdPlotSettingsValidatorPEImpl> extension;
  // Starts with other text, so the check shows that the name is replaced and not appended to.
  OdString name(u"stale");
  ASSERT_EQ(extension.defaultMedia(OdString(u"Lumdex Test Printer"), name), eOk);
  EXPECT_EQ(name, OdString(u"A4"));
  EXPECT_EQ(extension.defaultMedia(OdString(u"No Such Printer"), name), eInvalidInput);

  OdDbPlotMediaRecord letter;
  letter.m_localeName = OdString(u"Letter");
  letter.m_units = 0;
  letter.m_paperWidth = 8.5;
  ASSERT_EQ(extension.fillPrintableArea(OdString(u"Lumdex Test Printer"), letter), eOk);
  EXPECT_NEAR(letter.m_leftMargin, kFakeMarginMm / 25.4, 1e-3);
  EXPECT_NEAR(letter.m_bottomMargin, kFakeMarginMm / 25.4, 1e-3);
  EXPECT_EQ(letter.m_paperWidth, 8.5);

  // The paper's name must match in letter case too.
  OdDbPlotMediaRecord a4;
  a4.m_localeName = OdString(u"a4");
  // A finite value first, so that minus infinity afterwards proves the failed call reset it.
  a4.m_leftMargin = 1.0;
  EXPECT_EQ(extension.fillPrintableArea(OdString(u"Lumdex Test Printer"), a4), eInvalidInput);
  EXPECT_EQ(a4.m_leftMargin, kMinusInfinity);
  EXPECT_EQ(a4.m_topMargin, kMinusInfinity);
  // A printer that does not open leaves the medium as it was.
  a4.m_leftMargin = 1.0;
  EXPECT_EQ(extension.fillPrintableArea(OdString(u"No Such Printer"), a4), eInvalidInput);
  // Both failures return eInvalidInput; the margins tell them apart. An unknown paper resets them,
  // an unknown printer keeps the 1.0.
  EXPECT_EQ(a4.m_leftMargin, 1.0);
}

TEST(PrinterEnumeration, PaperCodeNamesAndUnits) {
  struct Case {
    int code;
    bool custom;
    const char* paper;
    const char* canonical;
    OdInt32 units;
  };
  // Code 118 is the last standard one, so the table's name wins over the paper's own "x". The
  // custom flag turns code 9 into "USER9", yet its units still follow the code alone. 256 lies
  // above the table and counts as millimetres.
  const Case cases[] = {
      {9, false, "A4", "A4", 1},
      {1, false, "Letter", "Letter", 0},
      {71, false, "Kaku", "Japanese Envelope Kaku #2", 0},
      {118, false, "x", "PRC Envelope #10 Rotated", 1},
      {9, true, "A4 by the driver", "USER9", 1},
      {256, true, "Custom", "USER256", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(narrowed(OdPlotSettingsValidatorPEImpl::canonicalPaperName(c.code, c.custom,
                                                                         widened(c.paper))),
              c.canonical);
    EXPECT_EQ(OdPlotSettingsValidatorPEImpl::paperCodeUnits(c.code), c.units);
  }
}

TEST(PrinterEnumeration, StyleSheetsCtbBeforeStbWithoutFolders) {
  QTemporaryDir folder;
  // "c.CTB" shows that the extension matches in any letter case; "notes.txt" must be left out.
  for (const char* file : {"b.stb", "a.ctb", "c.CTB", "notes.txt"}) {
    QFile made(folder.filePath(file));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  }
  // A folder with a style sheet's extension must not be listed, which keeps the expected count at
  // three.
  ASSERT_TRUE(QDir(folder.path()).mkdir("folder.ctb"));
  const QByteArray before = qgetenv("DDPLOTSTYLEPATHS");
  qputenv("DDPLOTSTYLEPATHS", folder.path().toUtf8());
  OdStaticRxObject<OdPlotSettingsValidatorPEImpl> extension;
  OdDbPlotNameArray styleSheets;
  EXPECT_EQ(extension.appendStyleSheets(styleSheets), eOk);
  // Put back before the first ASSERT below, since a failing ASSERT leaves the test at once and
  // would skip it.
  qputenv("DDPLOTSTYLEPATHS", before);
  const std::vector<std::string> listed = names(styleSheets);
  ASSERT_EQ(listed.size(), 3u);
  // Compared as a set because the order among the CTB files is not fixed here; only their place
  // before the STB file is.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.begin() + 2),
            (std::set<std::string>{"a.ctb", "c.CTB"}));
  EXPECT_EQ(listed[2], "b.stb");
}

TEST(PrinterEnumeration, ModuleAttachesTheExtensionToTheValidator) {
  OdRxModule* module = OdPlotSettingsValidatorModule::createModule(
      OdString(OdPlotSettingsValidatorModule::kModuleName));
  // Before the database module registers the validator's class.
  {
    // The runtime ends with this inner block, before the full engine starts below.
    OdTestStartedRuntime runtime;
    try {
      module->initApp();
      ADD_FAILURE() << "attached without the validator's class";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eNotInitializedYet);
    }
  }
  OdStaticRxObject<ExSystemServices> services;
  oddbStartEngine(&services);
  {
    OdStaticRxObject<ExHostAppServices> host;
    // The same module attaches now, so the refused attempt above left it usable.
    module->initApp();
    OdDbPlotSettingsValidator* validator = host.defaultPlotSettingsValidator();
    ASSERT_NE(validator, nullptr);
    OdDbPlotNameArray devices;
    validator->getPlotDeviceList(devices);
    // The validator's own two entries come first, then what the extension appends.
    EXPECT_EQ(names(devices),
              (std::vector<std::string>{"None", "DWF6 ePlot.pc3", "Lumdex Test Printer",
                                        "Lumdex Mono Printer", "DWG To PDF.pc3"}));

    // A printer's default paper, its printable area measured when it is chosen.
    const OdDbDatabasePtr database = host.createDatabase(true, 1);
    const OdDbLayoutPtr model = OdDbLayout::cast(
        database->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForWrite).get());
    // Only the device is given; the paper, its size and its margins read below follow from the
    // printer's default, A4.
    ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(u"Lumdex Test Printer")), eOk);
    EXPECT_EQ(model->canonicalMediaName(), OdString(u"A4"));
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
    model->paperMargins(left, bottom, right, top);
    EXPECT_NEAR(left, kFakeMarginMm, 0.01);
    EXPECT_NEAR(top, kFakeMarginMm, 0.01);
    double width = 0.0, height = 0.0;
    model->paperSize(width, height);
    EXPECT_NEAR(width, 210.0, 1e-9);
    EXPECT_NEAR(height, 297.0, 1e-9);

    module->uninitApp();
    // The list is refreshed after the module detaches and before it is read again; just the
    // validator's own entries remain.
    validator->refreshLists(nullptr);
    devices.clear();
    validator->getPlotDeviceList(devices);
    EXPECT_EQ(names(devices), (std::vector<std::string>{"None", "DWF6 ePlot.pc3"}));
  }
  // Host, database and layout have gone with the block above, so nothing of the drawing is alive
  // when the engine stops.
  oddbStopEngine();
  module->deleteModule();
}

} // namespace
