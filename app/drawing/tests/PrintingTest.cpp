#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/drawing/PageSetup.h"
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/PlotConfig.h"
#include "app/drawing/PrintPage.h"
#include "app/plotstyle/PsTableEditorDlg.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/BitmapCanvas.h"
#include "database/services/ExHostAppServices.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "graphics/system/OdGsTileRenderer.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "platform/mfc/AfxPrint.h"
#include "platform/mfc/AfxRes.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/winspool/WinSpool.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <LumdexTestPaths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lumdex::app;

std::string narrowed(const OdString& text) {
  std::string result;
  for (int i = 0; i < text.length(); ++i)
    result += static_cast<char>(text.charAt(i));
  return result;
}

OdString folderText(const QString& folder) {
  const std::u16string units = folder.toStdU16String();
  return OdString(units.c_str());
}

// --- PlotConfigIni ---

TEST(PlotConfigIni, WritesTheKeysInOrderAndReadsThemBack) {
  QTemporaryDir folder;
  const OdString file = folderText(folder.filePath("PlotConfig.ini"));
  PlotConfigValues saved;
  saved.deviceName = OdString(u"Lumdex Test Printer");
  saved.mediaName = OdString(u"A4");
  saved.plotPaperUnits = 1;
  saved.styleSheet = OdString(u"灰度.ctb");
  saved.fitToPaper = 1;
  saved.stdScaleType = 19;
  saved.plotType = 4;
  saved.offsetX = 12.345678;
  saved.offsetY = -2.5;
  saved.leftMargin = 4.233333;
  saved.drawingOrientation = 1;
  saved.plotUpsideDown = 1;
  ASSERT_TRUE(SavePlotConfig(saved, file));

  QFile written(folder.filePath("PlotConfig.ini"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 30);
  EXPECT_EQ(lines[0].trimmed(), "[Config]");
  EXPECT_EQ(lines[1].trimmed(), "deviceName=Lumdex Test Printer");
  EXPECT_EQ(lines[13].trimmed(), "FitToPaper=1");
  EXPECT_EQ(lines[14].trimmed(), QString::fromUtf8("StyleSheet=灰度.ctb"));
  EXPECT_EQ(lines[19].trimmed(), "OffsetX=12.3457");
  EXPECT_EQ(lines[20].trimmed(), "OffsetY=-2.5000");
  EXPECT_EQ(lines[29].trimmed(), "PlotUpsideDown=1");

  const PlotConfigValues loaded = LoadPlotConfig(file);
  EXPECT_EQ(loaded.deviceName, saved.deviceName);
  EXPECT_EQ(loaded.mediaName, saved.mediaName);
  EXPECT_EQ(loaded.styleSheet, saved.styleSheet);
  EXPECT_EQ(loaded.plotPaperUnits, 1);
  EXPECT_EQ(loaded.stdScaleType, 19);
  EXPECT_EQ(loaded.plotType, 4);
  EXPECT_DOUBLE_EQ(loaded.offsetX, 12.3457);
  EXPECT_DOUBLE_EQ(loaded.offsetY, -2.5);
  EXPECT_DOUBLE_EQ(loaded.leftMargin, 4.2333);
  EXPECT_EQ(loaded.drawingOrientation, 1);
}

TEST(PlotConfigIni, MissingFileReadsEmptyAndZero) {
  QTemporaryDir folder;
  const PlotConfigValues loaded = LoadPlotConfig(folderText(folder.filePath("PlotConfig.ini")));
  EXPECT_TRUE(loaded.deviceName.isEmpty());
  EXPECT_TRUE(loaded.mediaName.isEmpty());
  EXPECT_EQ(loaded.plotCentered, 0);
  EXPECT_EQ(loaded.offsetX, 0.0);
}

TEST(PlotConfigIni, FileBesideTheProgramOrInTheUsersConfiguration) {
  QTemporaryDir folder;
  const QString program = folder.filePath("program");
  ASSERT_TRUE(QDir().mkpath(program));
  const QByteArray before = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath("config")));
  const OdString beside = folderText(program + "/PlotConfig.ini");
  const OdString inConfig =
      folderText(folder.filePath("config/Quenrix/Plenvo Plus/PlotConfig.ini"));

  // A writable program folder takes the file; reads find it there once it exists.
  EXPECT_EQ(PlotConfigFile(folderText(program), true), beside);
  EXPECT_EQ(PlotConfigFile(folderText(program), false), inConfig);
  PlotConfigValues values;
  values.deviceName = OdString(u"P");
  ASSERT_TRUE(SavePlotConfig(values, beside));
  EXPECT_EQ(PlotConfigFile(folderText(program), false), beside);
  // A program folder that cannot be written sends the file to the configuration folder.
  EXPECT_EQ(PlotConfigFile(folderText(folder.filePath("missing")), true), inConfig);
  EXPECT_TRUE(QDir(folder.filePath("config/Quenrix/Plenvo Plus")).exists());
  qputenv("XDG_CONFIG_HOME", before);
}

// --- PageSetupDialog ---

TEST(PageSetupDialog, OrientationShownForPaperAndRotation) {
  struct Case {
    double width;
    double height;
    int rotation;
    int orientation;
    bool upsideDown;
  };
  const Case cases[] = {
      {210, 297, 0, 0, false}, {210, 297, 1, 1, false}, {210, 297, 2, 0, true},
      {210, 297, 3, 1, true},  {297, 210, 0, 1, false}, {297, 210, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(DisplayedOrientation(c.width, c.height, c.rotation), c.orientation);
    EXPECT_EQ(DisplayedUpsideDown(c.rotation), c.upsideDown);
    EXPECT_EQ(RotationFromDisplay(c.width, c.height, c.orientation, c.upsideDown), c.rotation);
  }
  // Another paper of the other aspect keeps the orientation shown and changes the rotation.
  EXPECT_EQ(RotationFromDisplay(297, 210, DisplayedOrientation(210, 297, 0), false), 1);
}

TEST(PageSetupDialog, ScaleListFollowsTheStandardScaleTypes) {
  EXPECT_EQ(PageSetupScaleCount(), 34);
  struct Case {
    int entry;
    const char16_t* text;
    double numerator;
    double denominator;
  };
  const Case cases[] = {
      {0, u"自定义", 1, 1},     {1, u"1/128\" = 1'", 1, 1536},
      {16, u"1:1", 1, 1},       {18, u"1:4", 1, 4},
      {19, u"1:5", 1, 5},       {20, u"1:8", 1, 8},
      {33, u"1000:1", 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(std::u16string(PageSetupScaleText(c.entry)), std::u16string(c.text));
    double numerator = 0.0;
    double denominator = 0.0;
    ASSERT_TRUE(PageSetupScaleRatio(c.entry, numerator, denominator));
    EXPECT_EQ(numerator, c.numerator);
    EXPECT_EQ(denominator, c.denominator);
  }
  double numerator = 0.0;
  double denominator = 0.0;
  EXPECT_FALSE(PageSetupScaleRatio(34, numerator, denominator));
}

TEST(PageSetupDialog, UnitWordsAfterTheValue) {
  EXPECT_EQ(std::u16string(PageSetupUnitWord(0, 1.0)), u"inch");
  EXPECT_EQ(std::u16string(PageSetupUnitWord(0, 2.0)), u"inches");
  EXPECT_EQ(std::u16string(PageSetupUnitWord(0, -0.5)), u"inch");
  EXPECT_EQ(std::u16string(PageSetupUnitWord(1, 25.0)), u"mm");
  EXPECT_EQ(std::u16string(PageSetupUnitWord(2, 3.0)), u"pixels");
  EXPECT_EQ(std::u16string(PageSetupUnitWord(3, 3.0)), u"unit");
}

// --- Printing ---

TEST(Printing, DeviceModeForTheLayoutsPaper) {
  struct Case {
    double width;
    double height;
    short orientation;
    short length;
    short paperWidth;
  };
  for (const Case& c : {Case{297.0, 210.0, DMORIENT_LANDSCAPE, 2970, 2100},
                        Case{210.0, 297.0, DMORIENT_PORTRAIT, 2970, 2100},
                        Case{200.0, 200.0, DMORIENT_PORTRAIT, 2000, 2000},
                        Case{215.9, 279.4, DMORIENT_PORTRAIT, 2794, 2159}}) {
    DEVMODEW mode = {};
    mode.dmFields = DM_COPIES;
    SetDevModePaper(mode, c.width, c.height);
    EXPECT_EQ(mode.dmFields, DM_COPIES | 0xFu);
    EXPECT_EQ(mode.dmOrientation, c.orientation);
    EXPECT_EQ(mode.dmPaperLength, c.length);
    EXPECT_EQ(mode.dmPaperWidth, c.paperWidth);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_USER);
  }
}

TEST(Printing, MessageForAnUnusablePrinter) {
  EXPECT_EQ(narrowed(PrinterUnusableMessage(OdString(u"None"))),
            "No plotter is assigned. Use Page Setup Dialog to assign a plotter to the current "
            "Layout.");
  EXPECT_EQ(narrowed(PrinterUnusableMessage(OdString(u"none"))),
            "none: This printer configuration cannot be used. Use Page Setup Dialog to assign a "
            "plotter to the current Layout.");
}

TEST(Printing, MarginsTurnWithThePlotRotation) {
  struct Case {
    int rotation;
    PageMargins margins;
    bool swapped;
  };
  for (const Case& c : {Case{0, {1, 2, 3, 4}, false}, Case{1, {3, 4, 2, 1}, true},
                        Case{2, {2, 1, 4, 3}, false}, Case{3, {4, 3, 1, 2}, true}}) {
    SCOPED_TRACE(c.rotation);
    PageMargins margins{1, 2, 3, 4};
    double x = 10.0;
    double y = 20.0;
    RotatePageMargins(c.rotation, margins, x, y);
    EXPECT_EQ(
        std::vector<double>({margins.left, margins.right, margins.top, margins.bottom}),
        std::vector<double>({c.margins.left, c.margins.right, c.margins.top, c.margins.bottom}));
    EXPECT_EQ(x, c.swapped ? 20.0 : 10.0);
    EXPECT_EQ(y, c.swapped ? 10.0 : 20.0);
  }
}

TEST(Printing, PrinterAndPaperOfTheLayout) {
  struct Case {
    const char16_t* printer;
    int rotation;
    short orientation;
    bool monochrome;
  };
  for (const Case& c : {Case{u"Lumdex Test Printer", 0, DMORIENT_LANDSCAPE, false},
                        Case{u"lumdex test printer", 1, DMORIENT_PORTRAIT, false},
                        Case{u"Lumdex Mono Printer", 0, DMORIENT_LANDSCAPE, true}}) {
    SCOPED_TRACE(c.rotation);
    PrinterChoice choice;
    ASSERT_TRUE(
        ChoosePrinterForPaper(OdString(c.printer), 297.0, 210.0, c.rotation, choice).isEmpty());
    ASSERT_NE(choice.devNames, nullptr);
    ASSERT_NE(choice.devMode, nullptr);
    EXPECT_EQ(choice.monochrome, c.monochrome);
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(choice.devNames));
    const auto* text = reinterpret_cast<const char16_t*>(names);
    EXPECT_EQ(std::u16string(text + names->wDriverOffset), u"WINSPOOL");
    EXPECT_EQ(std::u16string(text + names->wDeviceOffset), std::u16string(c.printer));
    EXPECT_EQ(std::u16string(text + names->wOutputOffset), u"FAKE:");
    GlobalUnlock(choice.devNames);
    const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(choice.devMode));
    EXPECT_EQ(mode->dmOrientation, c.orientation);
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(mode->dmPaperLength, 2970);
    EXPECT_EQ(mode->dmPaperWidth, 2100);
    GlobalUnlock(choice.devMode);
    GlobalFree(choice.devNames);
    GlobalFree(choice.devMode);
  }
  for (const char16_t* name : {u"None", u"Missing Plotter"}) {
    PrinterChoice choice;
    EXPECT_EQ(ChoosePrinterForPaper(OdString(name), 297.0, 210.0, 0, choice),
              PrinterUnusableMessage(OdString(name)));
    EXPECT_EQ(choice.devNames, nullptr);
    EXPECT_EQ(choice.devMode, nullptr);
  }
}

TEST(Printing, PreparingTakesTheActiveLayoutsPrinter) {
  CLumdexApp& app = apptest::startedApp();
  CDwgDoc document;
  document.m_bAutoDelete = FALSE;
  document.m_database = app.createDatabase(true, 1);
  CDwgViewer view;
  document.AddView(&view);
  {
    // The new drawing's sheet has the device "None".
    CPrintInfo info;
    info.m_bPreview = TRUE;
    EXPECT_FALSE(view.OnPreparePrinting(&info));
    EXPECT_EQ(info.m_pPD->m_pd.hDC, nullptr);
  }
  {
    const OdDbLayoutPtr layout =
        OdDbLayout::cast(document.m_database->findLayoutNamed(OdString(u"Model"))
                             .openObjectOrThrow(OdDb::kForWrite)
                             .get());
    OdDbPlotSettingsValidator* validator = app.defaultPlotSettingsValidator();
    ASSERT_NE(validator, nullptr);
    ASSERT_EQ(
        validator->setPlotDevice(layout.get(), OdString(u"Lumdex Mono Printer"), OdString(u"A4")),
        eOk);
    validator->setPlotRotation(layout.get(), 1);
  }
  CPrintInfo info;
  info.m_bPreview = TRUE;
  ASSERT_TRUE(view.OnPreparePrinting(&info));
  EXPECT_NE(info.m_pPD->m_pd.hDC, nullptr);
  EXPECT_TRUE(view.m_bMonochromePrinter);
  // A4 turned a quarter prints across the page.
  const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(info.m_pPD->m_pd.hDevMode));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(mode->dmPaperLength, 2970);
  EXPECT_EQ(mode->dmPaperWidth, 2100);
  GlobalUnlock(info.m_pPD->m_pd.hDevMode);
  document.RemoveView(&view);
}

// A4 landscape at 300 dpi with 50-pixel hardware margins, as the test printer reports it.
PageDevice testPrinterPage() {
  PageDevice device;
  device.physicalWidth = 3508;
  device.physicalHeight = 2480;
  device.offsetX = device.offsetY = 50;
  device.horzRes = 3408;
  device.vertRes = 2380;
  device.dpiX = device.dpiY = 300;
  return device;
}

TEST(Printing, PageAreaOnThePrinterAndInThePreview) {
  const double k = 300 / 25.4;
  PagePlotValues values;
  values.margins = {5.0, 6.0, 7.0, 8.0};
  PageArea printed = LayOutPage(testPrinterPage(), false, nullptr, values);
  EXPECT_NEAR(printed.x1, 5.0 - 50 / k, 1e-9);
  EXPECT_NEAR(printed.x2 - printed.x1, 3508 / k - 11.0, 1e-9);
  EXPECT_NEAR(printed.y1, 7.0 - 50 / k, 1e-9);
  EXPECT_NEAR(printed.y2 - printed.y1, 2480 / k - 15.0, 1e-9);
  EXPECT_EQ(printed.marginsBox.left, 9);
  EXPECT_EQ(printed.marginsBox.top, 32);
  EXPECT_EQ(printed.marginsBox.right, 3387);
  EXPECT_EQ(printed.marginsBox.bottom, 2334);
  EXPECT_EQ(printed.clipBox.right, printed.marginsBox.right);

  // The preview's page is 2 pixels narrower and drawn at half size into its clip box.
  values.margins = {5.0, 6.0, 7.0, 8.0};
  const PageBox clip{0, 0, 1704, 1190};
  const PageArea preview = LayOutPage(testPrinterPage(), true, &clip, values);
  EXPECT_NEAR(preview.x2 - preview.x1, 3506 / k - 11.0, 1e-9);
  EXPECT_DOUBLE_EQ(preview.sx, 0.5);
  EXPECT_DOUBLE_EQ(preview.sy, 0.5);
  EXPECT_EQ(preview.marginsBox.left, 4);
  EXPECT_EQ(preview.marginsBox.bottom, 1167);
  EXPECT_EQ(preview.marginsBox.top, 15);
  EXPECT_EQ(preview.marginsBox.right, 1692);
  // A device that reports no resolution leaves the preview unscaled.
  PageDevice unresolved = testPrinterPage();
  unresolved.horzRes = unresolved.vertRes = 0;
  const PageArea unscaled = LayOutPage(unresolved, true, &clip, values);
  EXPECT_EQ(unscaled.sx, 1.0);
  EXPECT_EQ(unscaled.sy, 1.0);

  // Scale to fit takes the smaller ratio: a wide field touches the sides only; centring moves it
  // up from the bottom edge it hangs from.
  values.fit = values.centred = true;
  values.originX = values.originY = 30.0;
  FinishPage(printed, values, 100.0, 50.0, false);
  const double width = 3508 / k - 11.0;
  const double height = 2480 / k - 15.0;
  EXPECT_NEAR(values.scale, width / 100.0, 1e-9);
  EXPECT_NEAR(values.originX, 0.0, 1e-9);
  EXPECT_NEAR(values.originY, (height - 50.0 * values.scale) / 2.0, 1e-9);
  EXPECT_NEAR(printed.x2 - printed.x1, width, 1e-9);
  EXPECT_NEAR(printed.y2 - printed.y1, 50.0 * values.scale, 1e-9);
  EXPECT_EQ(printed.xmin, int(printed.x1 * k));
  EXPECT_EQ(printed.ymin, int((printed.y2 - values.originY) * k));
  EXPECT_LT(printed.ymax, printed.ymin);
  EXPECT_NEAR(printed.clipBox.bottom - printed.clipBox.top, (printed.y2 - printed.y1) * k, 1.0);
}

TEST(Printing, LayoutPlotIgnoresOriginsFitAndCentring) {
  PagePlotValues values;
  values.fit = values.centred = true;
  values.scale = 2.0;
  values.originX = 10.0;
  values.originY = 20.0;
  values.imageX = 3.0;
  values.imageY = 4.0;
  PageArea area = LayOutPage(testPrinterPage(), false, nullptr, values);
  const double drawableWidth = area.x2 - area.x1;
  const double drawableHeight = area.y2 - area.y1;
  double fieldWidth = 0.0;
  double fieldHeight = 0.0;
  double x = 0.0;
  double y = 0.0;
  LayoutPlotView(area, values, fieldWidth, fieldHeight, x, y);
  EXPECT_NEAR(fieldWidth, drawableWidth / 2.0, 1e-9);
  EXPECT_NEAR(fieldHeight, drawableHeight / 2.0, 1e-9);
  EXPECT_NEAR(x, fieldWidth / 2.0 - 3.0 - 5.0, 1e-9);
  EXPECT_NEAR(y, fieldHeight / 2.0 - 4.0 - 10.0, 1e-9);
  EXPECT_FALSE(values.fit);
  EXPECT_FALSE(values.centred);
  EXPECT_EQ(values.originX, 0.0);
  EXPECT_EQ(values.imageY, 0.0);
  // The scale stays; the page is the whole drawable area, its clip box untouched.
  const PageBox clip = area.clipBox;
  FinishPage(area, values, fieldWidth, fieldHeight, true);
  EXPECT_EQ(values.scale, 2.0);
  EXPECT_NEAR(area.x2 - area.x1, drawableWidth, 1e-9);
  EXPECT_EQ(area.clipBox.left, clip.left);
  EXPECT_EQ(area.clipBox.bottom, clip.bottom);

  // In inches the field and its centre are in inches.
  PagePlotValues inches;
  inches.inches = true;
  inches.scale = 1.0;
  PageArea inchArea = LayOutPage(testPrinterPage(), false, nullptr, inches);
  LayoutPlotView(inchArea, inches, fieldWidth, fieldHeight, x, y);
  EXPECT_NEAR(fieldWidth * 25.4, inchArea.x2 - inchArea.x1, 1e-9);
  EXPECT_NEAR(x, fieldWidth / 2.0, 1e-9);
}

TEST(Printing, FlatFieldTakesTheDrawableAreasProportions) {
  PagePlotValues values;
  const PageArea area = LayOutPage(testPrinterPage(), false, nullptr, values);
  const double aspect = (area.y2 - area.y1) / (area.x2 - area.x1);
  struct Case {
    double width, height, widenedWidth, widenedHeight;
  };
  const Case cases[] = {
      {100.0, 0.0, 100.0, 100.0 * aspect},
      {0.0, 50.0, 50.0 / aspect, 50.0},
      // A field with both extents, or with none, stays.
      {100.0, 50.0, 100.0, 50.0},
      {0.0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    double width = c.width;
    double height = c.height;
    WidenFlatField(area, width, height);
    EXPECT_NEAR(width, c.widenedWidth, 1e-9);
    EXPECT_NEAR(height, c.widenedHeight, 1e-9);
  }
  // Fitting a field without extent keeps the scale.
  PagePlotValues fitted;
  fitted.fit = true;
  fitted.scale = 2.0;
  PageArea page = LayOutPage(testPrinterPage(), false, nullptr, fitted);
  FinishPage(page, fitted, 0.0, 0.0, false);
  EXPECT_EQ(fitted.scale, 2.0);
}

// --- TiledPrinting ---

TEST(TiledPrinting, TilesCoverTheOutputRectangle) {
  struct Case {
    int left, top, right, bottom;
    int columns, rows, stepX, stepY, overlapX, overlapY, dibWidth;
  };
  const Case cases[] = {
      // 2500 x 900 pixels, its top above its bottom as the page gives it.
      {100, 1000, 2600, 100, 3, 1, 1000, 1000, 8, 0, 1016},
      // A3 at 300 dpi: several rows and columns.
      {0, 4960, 3507, 0, 4, 5, 1000, 1000, 8, 8, 1016},
      // Running the other way on both axes.
      {1500, 0, 0, 1500, 2, 2, -1000, -1000, -8, -8, 1016},
      {0, 1000, 1000, 0, 1, 1, 1000, 1000, 0, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    const TilePlan plan =
        PlanPrintTiles(OdGsTileGrid::forTarget(OdGsDeviceRect{c.left, c.top, c.right, c.bottom}));
    EXPECT_EQ(plan.columns, c.columns);
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_EQ(plan.stepX, c.stepX);
    EXPECT_EQ(plan.stepY, c.stepY);
    EXPECT_EQ(plan.overlapX, c.overlapX);
    EXPECT_EQ(plan.overlapY, c.overlapY);
    EXPECT_EQ(plan.dibWidth, c.dibWidth);
    EXPECT_EQ(plan.dibHeight, 1000);
  }
}

// A preview's blocks cover its tiles once each, at most 4 a side, column by column; each tile's
// place in its block's image is the place of its own rendered tile: a block of one tile starts
// at the overlap's line, and tiles side by side in a block lie a tile apart in its image, as they
// lie on the page.
TEST(TiledPrinting, BlocksHoldTheTilesWhereTheirOwnImagesHoldThem) {
  struct Case {
    OdGsDeviceRect target;
    PageBox visible;
    std::size_t blocks;
  };
  const PageBox a0{0, 0, 14043, 9933};
  const Case cases[] = {
      // ARCH E at 300 dpi fitted: 15 x 11 tiles in 4 x 3 blocks.
      {{0, 10800, 14400, 0}, PageBox{0, 0, 14400, 10800}, 12},
      // A4 at 300 dpi: one block.
      {{30, 2400, 3400, 40}, a0, 1},
      // One tile; running backwards on both axes.
      {{0, 1000, 1000, 0}, a0, 1},
      {{5500, 0, 0, 5500}, PageBox{0, 0, 6000, 6000}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x0 << ", " << c.target.x1);
    const OdGsTileGrid grid = OdGsTileGrid::forTarget(c.target);
    const TileRange tiles = VisibleTiles(grid, c.visible);
    ASSERT_GT(tiles.count(), 0);
    const std::vector<TileRange> blocks = TileBlocks(tiles, kPreviewBlockTiles);
    EXPECT_EQ(blocks.size(), c.blocks);
    std::vector<int> seen(std::size_t(grid.columns * grid.rows), 0);
    const int margin = std::abs(grid.marginY);
    for (const TileRange& block : blocks) {
      EXPECT_LE(block.lastColumn - block.firstColumn, kPreviewBlockTiles - 1);
      EXPECT_LE(block.lastRow - block.firstRow, kPreviewBlockTiles - 1);
      const TileBlockImage image = PlanTileBlock(grid, block);
      const OdGsDeviceRect& r = image.rect;
      EXPECT_EQ(std::abs(r.x1 - r.x0),
                (block.lastColumn - block.firstColumn + 1) * 1000 + 2 * std::abs(grid.marginX));
      EXPECT_EQ(std::abs(r.y1 - r.y0), image.height);
      for (int column = block.firstColumn; column <= block.lastColumn; ++column)
        for (int row = block.firstRow; row <= block.lastRow; ++row) {
          ++seen[std::size_t(column * grid.rows + row)];
          int firstColumn = -1;
          int firstLine = -1;
          TileInBlock(grid, image, column, row, firstColumn, firstLine);
          int firstColumn0 = -1;
          int firstLine0 = -1;
          TileInBlock(grid, image, block.firstColumn, block.firstRow, firstColumn0, firstLine0);
          int x = 0;
          int y = 0;
          grid.tileDestination(column, row, x, y);
          int x0 = 0;
          int y0 = 0;
          grid.tileDestination(block.firstColumn, block.firstRow, x0, y0);
          // Apart in the image as on the page; the image runs bottom-up.
          EXPECT_EQ(firstColumn - firstColumn0, x - x0);
          EXPECT_EQ(firstLine0 - firstLine, y - y0);
          // The tile's DIB (its overlap on both sides) and its lines lie inside the image.
          EXPECT_GE(firstColumn, 0);
          EXPECT_LE(firstColumn + 1000 + 2 * std::abs(grid.marginX), std::abs(r.x1 - r.x0));
          EXPECT_GE(firstLine, margin);
          EXPECT_LE(firstLine + 1000 + margin, image.height);
          // A block of one tile: the rendered tile itself.
          if (block.count() == 1) {
            EXPECT_EQ(r, grid.tileRect(column, row));
            EXPECT_EQ(firstColumn, 0);
            EXPECT_EQ(firstLine, margin);
          }
        }
    }
    for (int column = tiles.firstColumn; column <= tiles.lastColumn; ++column)
      for (int row = tiles.firstRow; row <= tiles.lastRow; ++row)
        EXPECT_EQ(seen[std::size_t(column * grid.rows + row)], 1) << column << ", " << row;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), tiles.count());
  }
}

// Only the tiles that fall on the page's clip box are rendered: a plot far larger than the page
// renders the page's tiles, one on it all of its tiles, one off it none; either axis may run
// backwards.
TEST(TiledPrinting, OnlyTheTilesOnThePageAreRendered) {
  struct Case {
    OdGsDeviceRect target;
    PageBox visible;
    int firstColumn, lastColumn, firstRow, lastRow;
  };
  const PageBox a3{0, 0, 4961, 3508};
  const Case cases[] = {
      // 105 x 85 tiles around an A3 page at 300 dpi: its 5 x 4.
      {{-50000, -40000, 55000, 45000}, a3, 50, 54, 41, 44},
      // A fitted page: all of its tiles.
      {{100, 200, 3000, 3300}, a3, 0, 2, 0, 3},
      // Beside the page, and an empty clip box: none.
      {{6000, 0, 8000, 3000}, a3, 0, -1, 0, -1},
      {{100, 200, 3000, 3300}, PageBox{10, 10, 10, 500}, 0, -1, 0, -1},
      // Backwards on both axes: the tiles end at 500 and -500.
      {{1500, 0, 0, 1500}, PageBox{0, 0, 1000, 1000}, 0, 1, 0, 1},
      {{1500, 0, 0, 1500}, PageBox{0, 0, 400, 400}, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x0 << ", " << c.visible.right);
    const TileRange tiles = VisibleTiles(OdGsTileGrid::forTarget(c.target), c.visible);
    EXPECT_EQ(tiles.firstColumn, c.firstColumn);
    EXPECT_EQ(tiles.lastColumn, c.lastColumn);
    EXPECT_EQ(tiles.firstRow, c.firstRow);
    EXPECT_EQ(tiles.lastRow, c.lastRow);
  }
  // A grid of 2 million columns and rows: still the page's tiles.
  const TileRange wide =
      VisibleTiles(OdGsTileGrid::forTarget({-1000000000, -1000000000, 1000000000, 1000000000}), a3);
  EXPECT_EQ(wide.count(), 5 * 4);
}

// The image tiles of a PDF file: each tile of the bitmap path is one image.
int pdfImages(const QString& file) {
  QFile pdf(file);
  if (!pdf.open(QIODevice::ReadOnly))
    return -1;
  return int(pdf.readAll().count("/Subtype /Image"));
}

} // namespace

// --- A printed page ---

namespace {

// Line.dwg opened in a drawing view, its model layout set to print on the test printer.
class PrintedPage : public ::testing::Test {
protected:
  void SetUp() override { open("libredwg/2000/Line.dwg"); }
  void open(const char* file) {
    app = &apptest::startedApp();
    const std::string path = (std::filesystem::path(LUMDEX_CORPUS_DIR) / file).string();
    document = dynamic_cast<CDwgDoc*>(
        app->OpenFileByType(CString(QString::fromStdString(path).toStdU16String())));
    ASSERT_NE(document, nullptr);
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->layoutHelper(), nullptr);
  }
  void TearDown() override {
    app->WriteProfileInt(u"options", u"Print/Preview via bitmap device", 1);
    if (document)
      document->OnCloseDocument();
  }
  // A4 turned a quarter (landscape), plot type, fitted and centred.
  void setUpLayout(OdInt16 plotType) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                      ->findLayoutNamed(OdString(u"Model"))
                                                      .openObjectOrThrow(OdDb::kForWrite)
                                                      .get());
    OdDbPlotSettingsValidator* validator = app->defaultPlotSettingsValidator();
    ASSERT_EQ(
        validator->setPlotDevice(layout.get(), OdString(u"Lumdex Test Printer"), OdString(u"A4")),
        eOk);
    validator->setPlotRotation(layout.get(), 1);
    validator->setPlotType(layout.get(), plotType);
    validator->setUseStandardScale(layout.get(), true);
    validator->setStandardScaleType(layout.get(), 0);
    validator->setPlotCentered(layout.get(), true);
  }
  // The drawing's one line (Line.dwg).
  OdDbLinePtr drawingLine() {
    const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::castChecked(
        document->database()->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
    const OdDbObjectIteratorPtr it = model->newIterator();
    return it->done() ? OdDbLinePtr() : OdDbLine::cast(it->entity().get());
  }
  // The layout's extents fitted to the page, the drawing's line in colour 5 (blue).
  void fitBlueLine() {
    setUpLayout(OdDbPlotSettings::kExtents);
    OdDbObjectId lineId;
    if (const OdDbLinePtr line = drawingLine(); !line.isNull())
      lineId = line->objectId();
    ASSERT_FALSE(lineId.isNull());
    OdDbEntity::cast(lineId.openObjectOrThrow(OdDb::kForWrite).get())->setColorIndex(5);
  }
  // A folder of the test's own holding the corpus's test style table as `name`: while it lives,
  // the style tables are looked up in it (DDPLOTSTYLEPATHS) and it is the working folder.
  class StyleTableFolder {
    QTemporaryDir m_folder;
    const QByteArray m_savedPaths = qgetenv("DDPLOTSTYLEPATHS");
    const QString m_working = QDir::currentPath();

  public:
    explicit StyleTableFolder(const QString& name) : copied(addTable(name)) {
      qputenv("DDPLOTSTYLEPATHS", m_folder.path().toUtf8());
      QDir::setCurrent(m_folder.path());
    }
    ~StyleTableFolder() {
      QDir::setCurrent(m_working);
      qputenv("DDPLOTSTYLEPATHS", m_savedPaths);
    }
    StyleTableFolder(const StyleTableFolder&) = delete;
    StyleTableFolder& operator=(const StyleTableFolder&) = delete;
    // A copy of the corpus's table in the folder as `name`.
    bool addTable(const QString& name) const {
      return QFile::copy(QString(LUMDEX_CORPUS_DIR) + "/ezdxf/tests/test_08_addons/ctbtest.ctb",
                         filePath(name));
    }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // Whether the constructor's table was copied.
    const bool copied;
  };
  // The printable area of the page as the view prints it.
  struct Page {
    int width = 0;
    int height = 0;
    // The whole paper and the printable area's place on it, in the same pixels.
    int paperWidth = 0;
    int paperHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    std::vector<COLORREF> pixels;
    int lit = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    std::vector<std::pair<int, int>> ink;
  };
  // `preview`: the output reports a clip region over the printable area, as the preview's does.
  // `abort`: the printer's abort procedure while the page is drawn.
  Page print(bool bitmap, int repaints = 1, bool preview = false, ABORTPROC abort = nullptr) {
    app->WriteProfileInt(u"options", u"Print/Preview via bitmap device", bitmap ? 1 : 0);
    CPrintInfo info;
    info.m_bDirect = !preview;
    info.m_bPreview = preview;
    Page page;
    if (!view->OnPreparePrinting(&info))
      return page;
    HDC printer = info.m_pPD->m_pd.hDC;
    if (abort)
      SetAbortProc(printer, abort);
    page.width = GetDeviceCaps(printer, HORZRES);
    page.height = GetDeviceCaps(printer, VERTRES);
    page.paperWidth = GetDeviceCaps(printer, PHYSICALWIDTH);
    page.paperHeight = GetDeviceCaps(printer, PHYSICALHEIGHT);
    page.offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX);
    page.offsetY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    apptest::Canvas canvas(page.width, page.height);
    CDC dc;
    dc.SetAttribDC(printer);
    dc.SetOutputDC(canvas.dc()->GetSafeHdc());
    dc.m_bPrinting = TRUE;
    if (preview) {
      HRGN region = CreateRectRgn(0, 0, page.width, page.height);
      SelectClipRgn(canvas.dc()->GetSafeHdc(), region);
      DeleteObject(region);
    }
    OdGsLayoutHelper* first = nullptr;
    for (int i = 0; i < repaints; ++i) {
      view->OnPrint(&dc, &info);
      if (i == 0)
        first = view->printLayoutHelper();
      EXPECT_NE(view->printLayoutHelper(), nullptr);
      EXPECT_EQ(view->printLayoutHelper(), first);
    }
    view->OnEndPrinting(&dc, &info);
    EXPECT_EQ(view->printLayoutHelper(), nullptr);
    dc.m_hDC = dc.m_hAttribDC = nullptr;
    page.pixels.reserve(std::size_t(page.width) * std::size_t(std::max(page.height, 0)));
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const COLORREF pixel = canvas.at(x, y);
        page.pixels.push_back(pixel);
        if (pixel == RGB(255, 255, 255))
          continue;
        ++page.lit;
        page.ink.push_back({x, y});
        page.left = std::min(page.left, x);
        page.right = std::max(page.right, x);
        page.top = std::min(page.top, y);
        page.bottom = std::max(page.bottom, y);
      }
    return page;
  }

  CLumdexApp* app = nullptr;
  CDwgDoc* document = nullptr;
  CDwgViewer* view = nullptr;
  apptest::ScriptedAnswers answers;
};

} // namespace

// The line fitted to the page and centred: one straight stroke, as high as the drawable area,
// centred in it, through the bitmap tiles (several on each axis at 300 dpi), straight onto the
// page and in a preview (a clip region, two repaints on one print device) alike.
TEST_F(PrintedPage, FittedLineFillsThePageHeightInTheCentre) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page tiled = print(true, 2);
  ASSERT_GT(tiled.width, 3000);
  ASSERT_GT(tiled.height, 2000);
  const Page direct = print(false);
  const Page preview = print(true, 2, true);
  EXPECT_EQ(answers.questions(), "");
  for (const Page* page : {&tiled, &direct, &preview}) {
    ASSERT_GT(page->lit, 1000);
    // Height-limited: the stroke spans the printable height; centred across.
    EXPECT_NEAR(page->bottom - page->top, page->height, 12);
    EXPECT_NEAR((page->left + page->right) / 2.0, page->width / 2.0, 6);
    EXPECT_NEAR((page->top + page->bottom) / 2.0, page->height / 2.0, 6);
    // Down and right at the line's slope (10.577 across, 13.8256 down), every inked pixel near
    // the straight path between the corners of its box.
    const double dx = page->right - page->left;
    const double dy = page->bottom - page->top;
    EXPECT_NEAR(dy / dx, 13.8256 / 10.577, 0.03);
    int off = 0;
    for (auto [x, y] : page->ink) {
      const double expectedX = page->left + (y - page->top) * dx / dy;
      if (std::abs(x - expectedX) > 6)
        ++off;
    }
    EXPECT_EQ(off, 0);
  }
  // The tiles and the direct path put the stroke in the same place.
  EXPECT_NEAR(tiled.left, direct.left, 3);
  EXPECT_NEAR(tiled.right, direct.right, 3);
  EXPECT_NEAR(tiled.top, direct.top, 3);
  EXPECT_NEAR(tiled.bottom, direct.bottom, 3);
}

// A display device that cannot be loaded turns the bitmap choice into the window device: the page
// is the direct one, without a message.
TEST_F(PrintedPage, UnknownDisplayDevicePrintsThroughTheWindowDevice) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page direct = print(false);
  const auto displayDevice = app->m_strDisplayDevice;
  app->m_strDisplayDevice = u"NoSuch.txv";
  const Page fallback = print(true);
  app->m_strDisplayDevice = displayDevice;
  EXPECT_EQ(answers.questions(), "");
  ASSERT_GT(direct.lit, 1000);
  EXPECT_EQ(fallback.lit, direct.lit);
  EXPECT_EQ(fallback.ink, direct.ink);
}

// With the Direct3D display device the bitmap path prints through its bitmap device: the stroke
// lies where the GDI bitmap device puts it, across the tiles, every inked pixel on its path.
TEST_F(PrintedPage, TheDirectXDevicePrintsThroughItsBitmapDevice) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page gdi = print(true);
  const auto displayDevice = app->m_strDisplayDevice;
  app->m_strDisplayDevice = u"WinDirectX.txv";
  const Page direct = print(true);
  app->m_strDisplayDevice = displayDevice;
  EXPECT_EQ(answers.questions(), "");
  ASSERT_GT(gdi.lit, 1000);
  ASSERT_GT(direct.lit, 1000);
  // As much ink as the GDI page: the line keeps its lineweight's width.
  EXPECT_NEAR(direct.lit, gdi.lit, gdi.lit * 0.02) << direct.lit << " against " << gdi.lit;
  EXPECT_NEAR(direct.left, gdi.left, 3);
  EXPECT_NEAR(direct.right, gdi.right, 3);
  EXPECT_NEAR(direct.top, gdi.top, 3);
  EXPECT_NEAR(direct.bottom, gdi.bottom, 3);
  const double dx = direct.right - direct.left;
  const double dy = direct.bottom - direct.top;
  int off = 0;
  for (auto [x, y] : direct.ink)
    if (std::abs(x - (direct.left + (y - direct.top) * dx / dy)) > 6)
      ++off;
  EXPECT_EQ(off, 0);
}

// A line along one axis has no extent across it: fitting scales by the axis it runs along, so the
// stroke spans the printable width (height) and lies centred.
TEST_F(PrintedPage, FittedAxisLineFillsThePageAlongIt) {
  const OdDbLinePtr line = drawingLine();
  ASSERT_FALSE(line.isNull());
  const OdDbObjectId lineId = line->objectId();
  const OdGePoint3d a = line->startPoint();
  const OdGePoint3d b = line->endPoint();
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    OdDbLine::cast(lineId.openObjectOrThrow(OdDb::kForWrite).get())
        ->setEndPoint(horizontal ? OdGePoint3d(b.x, a.y, a.z) : OdGePoint3d(a.x, b.y, a.z));
    setUpLayout(OdDbPlotSettings::kExtents);
    const Page page = print(false);
    ASSERT_GT(page.lit, 500);
    const int along = horizontal ? page.right - page.left : page.bottom - page.top;
    const int across = horizontal ? page.bottom - page.top : page.right - page.left;
    EXPECT_NEAR(along, horizontal ? page.width : page.height, 12);
    EXPECT_LT(across, 8);
    EXPECT_NEAR((page.left + page.right) / 2.0, page.width / 2.0, 6);
    EXPECT_NEAR((page.top + page.bottom) / 2.0, page.height / 2.0, 6);
  }
}

// A cross through the middle of the line's box: its horizontal arm crosses the borders between
// tile columns and its vertical arm those between tile rows. Each arm stays on one row (column)
// across the tiles, where the direct path puts it.
TEST_F(PrintedPage, LinesCrossTileBordersWithoutAJump) {
  {
    const OdDbLinePtr line = drawingLine();
    ASSERT_FALSE(line.isNull());
    const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::castChecked(
        document->database()->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdGePoint3d a = line->startPoint();
    const OdGePoint3d b = line->endPoint();
    const OdGePoint3d mid((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
    for (auto [from, to] : {std::pair{OdGePoint3d(std::min(a.x, b.x), mid.y, 0.0),
                                      OdGePoint3d(std::max(a.x, b.x), mid.y, 0.0)},
                            std::pair{OdGePoint3d(mid.x, std::min(a.y, b.y), 0.0),
                                      OdGePoint3d(mid.x, std::max(a.y, b.y), 0.0)}}) {
      const OdDbLinePtr arm = OdDbLine::createObject();
      arm->setStartPoint(from);
      arm->setEndPoint(to);
      model->appendEntity(arm.get());
    }
  }
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page tiled = print(true);
  const Page direct = print(false);
  // 1000-pixel tiles: several columns and rows.
  ASSERT_GT(tiled.right - tiled.left, 1500);
  ASSERT_GT(tiled.bottom - tiled.top, 2000);
  // The arm's row in each column (its column in each row): the mean of the inked pixels within a
  // band around the middle of the box, away from the diagonal and the other arm.
  struct Arms {
    std::vector<double> rowAt, columnAt;
  };
  auto arms = [](const Page& page) {
    Arms result;
    const int midX = (page.left + page.right) / 2;
    const int midY = (page.top + page.bottom) / 2;
    std::vector<double> sumX(page.height), countX(page.height), sumY(page.width),
        countY(page.width);
    for (auto [x, y] : page.ink) {
      if (std::abs(y - midY) < 20) {
        sumY[x] += y;
        ++countY[x];
      }
      if (std::abs(x - midX) < 20) {
        sumX[y] += x;
        ++countX[y];
      }
    }
    result.rowAt.assign(page.width, -1.0);
    result.columnAt.assign(page.height, -1.0);
    const double slope = double(page.right - page.left) / (page.bottom - page.top);
    for (int x = page.left + 5; x < page.right - 5; ++x)
      if (std::abs(x - midX) > 60 && countY[x] > 0)
        result.rowAt[x] = sumY[x] / countY[x];
    for (int y = page.top + 5; y < page.bottom - 5; ++y) {
      const double diagonalX = page.left + (y - page.top) * slope;
      if (std::abs(y - midY) > 60 && std::abs(diagonalX - midX) > 60 && countX[y] > 0)
        result.columnAt[y] = sumX[y] / countX[y];
    }
    return result;
  };
  const Arms fromTiles = arms(tiled);
  const Arms straight = arms(direct);
  // Along one arm: the places measured on both pages; the count of them.
  auto steady = [](const std::vector<double>& tiles, const std::vector<double>& straight,
                   const char* along) {
    int count = 0;
    double first = -1.0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      if (tiles[i] < 0 || straight[i] < 0)
        continue;
      if (first < 0)
        first = tiles[i];
      EXPECT_NEAR(tiles[i], first, 1.0) << along << " " << i;
      EXPECT_NEAR(tiles[i], straight[i], 1.5) << along << " " << i;
      ++count;
    }
    return count;
  };
  EXPECT_GT(steady(fromTiles.rowAt, straight.rowAt, "column"), 1500);
  EXPECT_GT(steady(fromTiles.columnAt, straight.columnAt, "row"), 1500);
}

// An engine error on the page (a named view the drawing does not hold) leaves the page empty,
// tells the output pane and puts the drawing context back as it was.
TEST_F(PrintedPage, EngineErrorLeavesTheContextAsItWas) {
  setUpLayout(OdDbPlotSettings::kView);
  CMainFrame* frame = app->mainFrame();
  ASSERT_NE(frame, nullptr);
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  const OdUInt32 background = view->backgroundColor();
  const bool cache = view->isGsModelEnabled();
  const Page page = print(true);
  EXPECT_EQ(page.lit, 0);
  EXPECT_EQ(answers.questions(), "");
  CString text;
  frame->m_wndOutput.m_wndOutput.GetWindowText(text);
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_FALSE(view->isPlotGeneration());
  EXPECT_EQ(view->backgroundColor(), background);
  EXPECT_EQ(view->isGsModelEnabled(), cache);
}

// A plot window around the line, measured from the current view's stored target, prints like the
// drawing's extents; the last screen display shows the stroke smaller, inside the page.
TEST_F(PrintedPage, WindowAndDisplayPlotsOfTheLine) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page extents = print(true);
  ASSERT_GT(extents.lit, 1000);

  OdDbDatabase* database = document->database();
  const OdDbLinePtr line = drawingLine();
  ASSERT_FALSE(line.isNull());
  const OdDbSymbolTablePtr viewports = OdDbSymbolTable::castChecked(
      database->getViewportTableId().openObjectOrThrow(OdDb::kForRead));
  const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::castChecked(
      viewports->getAt(OdString(u"*Active")).openObjectOrThrow(OdDb::kForRead));
  const OdGeVector3d a = line->startPoint() - active->target();
  const OdGeVector3d b = line->endPoint() - active->target();
  setUpLayout(OdDbPlotSettings::kWindow);
  {
    const OdDbLayoutPtr layout = OdDbLayout::cast(
        database->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForWrite).get());
    ASSERT_EQ(app->defaultPlotSettingsValidator()->setPlotWindow(layout.get(), a.x, a.y, b.x, b.y),
              eOk);
  }
  const Page window = print(true);
  EXPECT_NEAR(window.left, extents.left, 3);
  EXPECT_NEAR(window.right, extents.right, 3);
  EXPECT_NEAR(window.top, extents.top, 3);
  EXPECT_NEAR(window.bottom, extents.bottom, 3);

  setUpLayout(OdDbPlotSettings::kDisplay);
  const Page display = print(true);
  ASSERT_GT(display.lit, 500);
  EXPECT_LT(display.bottom - display.top, extents.bottom - extents.top);
  // The screen's view, fitted: the same stroke, smaller, where the screen shows it.
  EXPECT_NEAR(double(display.bottom - display.top) / (display.right - display.left),
              13.8256 / 10.577, 0.03);
  EXPECT_GT(display.top, 0);
  EXPECT_LT(display.bottom, display.height - 1);
  EXPECT_EQ(answers.questions(), "");
}

// The window pick: corners measured from the current view's stored target (its centre offset
// taken out) become the plot window; Esc or a quit request ends the pick without one, the quit
// posted again, and the view gets its mode back.
TEST_F(PrintedPage, WindowPickCornersAndItsEnd) {
  OdDbDatabase* database = document->database();
  {
    const OdDbSymbolTablePtr viewports = OdDbSymbolTable::castChecked(
        database->getViewportTableId().openObjectOrThrow(OdDb::kForRead));
    const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::castChecked(
        viewports->getAt(OdString(u"*Active")).openObjectOrThrow(OdDb::kForWrite));
    active->setViewDirection(OdGeVector3d::kZAxis);
    active->setViewTwist(0.0);
    active->setTarget(OdGePoint3d(1.0, 2.0, 0.0));
    active->setCenterPoint(OdGePoint2d(3.0, 4.0));
  }
  const OdDbLayoutPtr layout = OdDbLayout::cast(
      database->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForWrite).get());
  CPageSetupDlg dialog(layout.get());
  ASSERT_TRUE(dialog.Create(CPageSetupDlg::IDD));
  dialog.ApplyPickedWindow(OdGePoint3d(10.0, 20.0, 0.0), OdGePoint3d(5.0, 7.0, 0.0));
  double window[4] = {};
  layout->plotWindow(window[0], window[1], window[2], window[3]);
  EXPECT_NEAR(window[0], 4.0, 1e-9);
  EXPECT_NEAR(window[1], 5.0, 1e-9);
  EXPECT_NEAR(window[2], 9.0, 1e-9);
  EXPECT_NEAR(window[3], 18.0, 1e-9);
  EXPECT_DOUBLE_EQ(dialog.m_dWindow[2], 9.0);

  view->m_nMode = 3;
  view->PostMessage(WM_CHAR, 27, 0);
  dialog.OnWindowPick();
  EXPECT_EQ(view->m_nMode, 3);
  EXPECT_TRUE(dialog.IsWindowVisible());
  layout->plotWindow(window[0], window[1], window[2], window[3]);
  EXPECT_NEAR(window[3], 18.0, 1e-9);

  // Two clicks in the view: the corners it took become the window, from the stored target.
  view->m_nMode = 3;
  view->m_bObjectSnap = 0;
  for (const CPoint click : {CPoint(40, 30), CPoint(160, 120)}) {
    const LPARAM at = MAKELPARAM(click.x, click.y);
    view->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    view->PostMessage(WM_LBUTTONUP, 0, at);
  }
  dialog.OnWindowPick();
  EXPECT_EQ(view->m_nMode, 3);
  OdGePoint3d first;
  OdGePoint3d second;
  ASSERT_TRUE(view->PickedWindowCorners(first, second));
  layout->plotWindow(window[0], window[1], window[2], window[3]);
  EXPECT_NEAR(window[0], std::min(first.x, second.x) - 1.0, 1e-6);
  EXPECT_NEAR(window[1], std::min(first.y, second.y) - 2.0, 1e-6);
  EXPECT_NEAR(window[2], std::max(first.x, second.x) - 1.0, 1e-6);
  EXPECT_NEAR(window[3], std::max(first.y, second.y) - 2.0, 1e-6);
  EXPECT_GT(window[2], window[0]);

  PostQuitMessage(7);
  dialog.OnWindowPick();
  EXPECT_EQ(view->m_nMode, 3);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);

  // With TILEMODE off the corners are the window as they stand, whatever the active viewport's
  // view.
  database->setTILEMODE(false);
  {
    const OdDbViewportPtr paper =
        OdDbViewport::cast(database->activeViewportId().openObjectOrThrow(OdDb::kForWrite).get());
    ASSERT_FALSE(paper.isNull());
    paper->setViewTarget(OdGePoint3d(1.0, 2.0, 0.0));
    paper->setViewCenter(OdGePoint2d(3.0, 4.0));
  }
  dialog.ApplyPickedWindow(OdGePoint3d(10.0, 20.0, 0.0), OdGePoint3d(5.0, 7.0, 0.0));
  database->setTILEMODE(true);
  layout->plotWindow(window[0], window[1], window[2], window[3]);
  EXPECT_EQ(std::vector<double>(window, window + 4), (std::vector<double>{5.0, 7.0, 10.0, 20.0}));
  dialog.DestroyWindow();
}

// Closing the drawing's window, the drawing or the program while the print command's page set-up
// waits for the window pick: refused while the command runs (the pick ends with Esc), then asked
// again.
TEST_F(PrintedPage, ClosingDuringThePickWaitsForTheCommand) {
  CFrameWnd* frame = view->GetParentFrame();
  CWnd* main = AfxGetMainWnd();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(main, nullptr);
  struct Case {
    CWnd* target;
    UINT message;
    WPARAM wParam;
    CWnd* askedAgain;
    UINT againMessage;
  };
  const Case cases[] = {
      {frame, WM_CLOSE, 0, frame, WM_CLOSE},
      {frame, WM_COMMAND, ID_FILE_CLOSE, frame, WM_COMMAND},
      {main, WM_CLOSE, 0, main, WM_CLOSE},
  };
  const int mode = view->m_nMode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message == WM_COMMAND ? "close command"
                 : c.target == main      ? "program"
                                         : "frame");
    c.target->PostMessage(c.message, c.wParam);
    view->PostMessage(WM_CHAR, 27, 0);
    answers.answer({u"Cancel\t1148=窗口\t1257=1"});
    view->OnPrintCommand();
    ASSERT_TRUE(::IsWindow(frame->m_hWnd));
    ASSERT_EQ(view->GetDocument(), document);
    EXPECT_EQ(view->m_nMode, mode);
    MSG message;
    ASSERT_TRUE(
        PeekMessageW(&message, c.askedAgain->m_hWnd, c.againMessage, c.againMessage, PM_REMOVE));
    EXPECT_EQ(LOWORD(message.wParam), c.wParam);
  }
}

// The whole job through the print dialog onto the spooler: one PDF of A4 landscape whose page
// holds the stroke inside the printer's margins, as high as the printable area and centred in it.
TEST_F(PrintedPage, PrintJobWritesTheFittedPageToTheSpooler) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const QDir spool(QString::fromLocal8Bit(qgetenv("LUMDEX_SPOOLER")).mid(5));
  const QStringList before = spool.entryList({"*.pdf"}, QDir::Files, QDir::Time);
  {
    apptest::ScriptedAnswers answers({u"OK"});
    view->OnFilePrint();
  }
  QStringList jobs = spool.entryList({"*.pdf"}, QDir::Files, QDir::Time);
  for (const QString& old : before)
    jobs.removeAll(old);
  ASSERT_EQ(jobs.size(), 1);
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(spool.filePath(jobs.front())), QPdfDocument::Error::None);
  ASSERT_EQ(pdf.pageCount(), 1);
  const QSizeF points = pdf.pagePointSize(0);
  EXPECT_NEAR(points.width(), 841.9, 1.0);
  EXPECT_NEAR(points.height(), 595.3, 1.0);
  // The rendered page is transparent where nothing is drawn: laid on white paper.
  const QImage drawn = pdf.render(0, QSize(qRound(points.width()), qRound(points.height())));
  QImage page(drawn.size(), QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    painter.drawImage(0, 0, drawn);
  }
  int left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 200) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, left);
  // About 4.2 mm (12 points) of hardware margin on every side.
  const double margin = 4.23 / 25.4 * 72.0;
  EXPECT_GE(left, margin - 2);
  EXPECT_GE(top, margin - 2);
  EXPECT_LE(right, page.width() - margin + 2);
  EXPECT_LE(bottom, page.height() - margin + 2);
  EXPECT_NEAR(bottom - top, page.height() - 2 * margin, 3);
  EXPECT_NEAR((left + right) / 2.0, page.width() / 2.0, 3);
  EXPECT_NEAR((top + bottom) / 2.0, page.height() / 2.0, 3);
}

// The preview (57609) draws the page as it prints: the stroke's box, taken as parts of the page,
// is the printed page's.
TEST_F(PrintedPage, PreviewShowsThePageAsPrinted) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page printed = print(true);
  ASSERT_GT(printed.lit, 1000);
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  // The size of the program's window on a 1280 x 1024 screen.
  CRect before;
  AfxGetMainWnd()->GetWindowRect(before);
  AfxGetMainWnd()->MoveWindow(0, 0, 1280, 1000);
  view->OnFilePrintPreview();
  ASSERT_NE(frame->GetPreviewView(), nullptr);
  QWidget* pane = lumdex::widgets::widgetOf(frame->m_hWnd);
  QPrintPreviewWidget* widget = pane ? pane->findChild<QPrintPreviewWidget*>() : nullptr;
  ASSERT_NE(widget, nullptr);
  widget->fitInView();
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  AfxGetMainWnd()->MoveWindow(before);
  EXPECT_EQ(frame->GetPreviewView(), nullptr);
  EXPECT_EQ(view->printLayoutHelper(), nullptr);
  EXPECT_EQ(answers.questions(), "");
  // The page: the white pixels' box; the ink: the pixels inside it that are not white.
  QRect page;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) == qRgb(255, 255, 255))
        page |= QRect(x, y, 1, 1);
  ASSERT_GT(page.width(), 200);
  // The whole sheet of landscape A4.
  ASSERT_GT(printed.paperWidth, printed.width);
  EXPECT_NEAR(double(page.width()) / page.height(),
              double(printed.paperWidth) / printed.paperHeight, 0.01);
  QRect ink;
  for (int y = page.top(); y <= page.bottom(); ++y)
    for (int x = page.left(); x <= page.right(); ++x)
      if (qGray(shot.pixel(x, y)) < 245)
        ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  const double across = double(page.width()) / printed.paperWidth;
  const double down = double(page.height()) / printed.paperHeight;
  // The scaled-down hairline shows as dots: its ends may fall a dot's gap short.
  const double slack = 2 + 0.01 * page.width();
  EXPECT_NEAR(ink.left() - page.left(), (printed.offsetX + printed.left) * across, slack);
  EXPECT_NEAR(ink.right() - page.left(), (printed.offsetX + printed.right) * across, slack);
  EXPECT_NEAR(ink.top() - page.top(), (printed.offsetY + printed.top) * down, slack);
  EXPECT_NEAR(ink.bottom() - page.top(), (printed.offsetY + printed.bottom) * down, slack);
  // Every dot lies on the printed stroke's path, taken onto the sheet.
  const double x0 = (printed.offsetX + printed.left) * across + page.left();
  const double y0 = (printed.offsetY + printed.top) * down + page.top();
  const double dx = (printed.right - printed.left) * across;
  const double dy = (printed.bottom - printed.top) * down;
  int off = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x)
      if (qGray(shot.pixel(x, y)) < 245 &&
          std::abs((x - x0) * dy - (y - y0) * dx) / std::hypot(dx, dy) > 2.0)
        ++off;
  EXPECT_EQ(off, 0);
  // The stroke is whole where the bitmap tiles meet: dark in every row and every column it spans.
  std::vector<int> emptyRows, emptyColumns;
  for (int y = ink.top(); y <= ink.bottom(); ++y) {
    bool any = false;
    for (int x = ink.left(); x <= ink.right() && !any; ++x)
      any = qGray(shot.pixel(x, y)) < 128;
    if (!any)
      emptyRows.push_back(y - page.top());
  }
  for (int x = ink.left(); x <= ink.right(); ++x) {
    bool any = false;
    for (int y = ink.top(); y <= ink.bottom() && !any; ++y)
      any = qGray(shot.pixel(x, y)) < 128;
    if (!any)
      emptyColumns.push_back(x - page.left());
  }
  EXPECT_EQ(emptyRows, std::vector<int>()) << "of " << ink.height() << " rows";
  EXPECT_EQ(emptyColumns, std::vector<int>()) << "of " << ink.width() << " columns";
}

namespace {

// A drawing of its own, opened by each case.
class PrintedDrawing : public PrintedPage {
protected:
  void SetUp() override {}
};

} // namespace

// A preview renders its tiles in blocks, a job tile by tile: with the page laid out alike (a
// fixed scale from the bottom-left corner, which the preview's narrower page does not move), the
// preview's page holds the job's pixels, for drawings of a line, of the 2D entities and of many
// blocks, texts and hatches over several tiles each way. A block draws across the seams of its
// tiles, where the job's tiles clip: a line that crosses one may lie a pixel or two apart beyond
// it. So each pixel that differs has its colour within 2 pixels on the other page, and they are
// few.
TEST_F(PrintedDrawing, PreviewBlocksHoldThePixelsOfThePrintedTiles) {
  const std::string synthetic = apptest::tempFolder() + "/preview-blocks.dxf";
  std::ofstream(synthetic, std::ios::binary) << exSyntheticBlocksDxf(3000);
  // The line crosses the seams without a pixel apart.
  const std::pair<std::string, bool> drawings[] = {{"libredwg/2000/Line.dwg", true},
                                                   {"libredwg/2000/entities-2d.dwg", false},
                                                   {synthetic, false}};
  for (const auto& [file, equal] : drawings) {
    SCOPED_TRACE(file);
    open(file.c_str());
    setUpLayout(OdDbPlotSettings::kExtents);
    {
      const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                        ->findLayoutNamed(OdString(u"Model"))
                                                        .openObjectOrThrow(OdDb::kForWrite)
                                                        .get());
      OdDbPlotSettingsValidator* validator = app->defaultPlotSettingsValidator();
      const double fitted = layout->standardScaleFactor();
      ASSERT_EQ(validator->setCustomScale(layout.get(), 0.95 * fitted, 1.0), eOk);
      validator->setPlotCentered(layout.get(), false);
    }
    const Page job = print(true);
    const Page preview = print(true, 1, true);
    // Several tiles each way, in one block.
    EXPECT_GT(job.right - job.left, 1500);
    EXPECT_GT(job.bottom - job.top, 1500);
    ASSERT_EQ(job.width, preview.width);
    ASSERT_EQ(job.height, preview.height);
    ASSERT_EQ(job.pixels.size(), preview.pixels.size());
    ASSERT_GT(job.lit, 1000);
    EXPECT_NEAR(preview.lit, job.lit, 0.01 * job.lit);
    const auto near = [](const Page& page, int x, int y, COLORREF colour) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int u = x + dx;
          const int v = y + dy;
          if (u >= 0 && v >= 0 && u < page.width && v < page.height &&
              page.pixels[std::size_t(v) * std::size_t(page.width) + std::size_t(u)] == colour)
            return true;
        }
      return false;
    };
    int differ = 0;
    int far = 0;
    for (int y = 0; y < job.height; ++y)
      for (int x = 0; x < job.width; ++x) {
        const std::size_t i = std::size_t(y) * std::size_t(job.width) + std::size_t(x);
        if (job.pixels[i] == preview.pixels[i])
          continue;
        ++differ;
        far += !near(preview, x, y, job.pixels[i]) || !near(job, x, y, preview.pixels[i]);
      }
    EXPECT_EQ(far, 0);
    EXPECT_LE(differ, job.lit / 100);
    if (equal)
      EXPECT_EQ(differ, 0);
    document->OnCloseDocument();
    document = nullptr;
  }
}

namespace {

// An abort procedure that stops the page at its first question and notes how many tiles the
// page had put on it by then.
struct FirstQuestionStops {
  static inline int asked = 0;
  static inline int tilesDone = -1;
  static BOOL stop(HDC, int) {
    if (asked++ == 0)
      tilesDone = lumdexApp()->m_nMeterCount;
    return FALSE;
  }
};

} // namespace

// A page's drawing asks within its pass whether the user stopped it, not only between its
// tiles: a preview of a block of many tiles and a job's tile, each stopped at the first question,
// are asked before any tile is done, and the page keeps what was drawn by then, less than the
// whole page holds.
TEST_F(PrintedDrawing, APageIsStoppedWithinTheDrawingOfItsTiles) {
  const std::string synthetic = apptest::tempFolder() + "/stopped-pass.dxf";
  std::ofstream(synthetic, std::ios::binary) << exSyntheticBlocksDxf(3000);
  open(synthetic.c_str());
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page whole = print(true, 1, true);
  ASSERT_GT(whole.lit, 1000);
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "job");
    FirstQuestionStops::asked = 0;
    FirstQuestionStops::tilesDone = -1;
    const Page stopped = print(true, 1, preview, &FirstQuestionStops::stop);
    EXPECT_GT(FirstQuestionStops::asked, 0);
    EXPECT_EQ(FirstQuestionStops::tilesDone, 0);
    EXPECT_LT(stopped.lit, whole.lit);
  }
}

namespace {

// While it lives, counts the engine's news of several threads drawing at once (the threads
// counter's hook, which it passes on).
class ThreadRunsCounted {
public:
  ThreadRunsCounted() : m_saved(odrxGetGlobalState().threadsCounterHook.exchange(&changed)) {
    runs = 0;
    s_saved = m_saved;
  }
  ~ThreadRunsCounted() { odrxGetGlobalState().threadsCounterHook = m_saved; }
  ThreadRunsCounted(const ThreadRunsCounted&) = delete;
  ThreadRunsCounted& operator=(const ThreadRunsCounted&) = delete;
  static inline int runs = 0;

private:
  static void changed(bool increase, OdUInt32 count, const OdUInt32* ids) {
    if (increase && count > 2)
      ++runs;
    if (s_saved)
      s_saved(increase, count, ids);
  }
  static inline OdRxThreadsCounterHook s_saved = nullptr;
  const OdRxThreadsCounterHook m_saved;
};

} // namespace

// A preview of several blocks (A3 at the test printer's resolution, the drawing at twice the fitted
// scale over the whole page) draws them on the pool's threads, each on a device of its own, into
// the pixels the blocks drawn one after the other on one device give, byte for byte, also when
// the job draws its page again on the devices it made: for drawings of many blocks, texts and
// hatches, of the 2D entities, and of the sample, whose wipeout fills are drawn unplotted on each
// thread alone. One stopped at its first question ends with less than the page.
TEST_F(PrintedDrawing, PreviewBlocksOnThreadsGiveTheOneThreadPixels) {
  const std::string synthetic = apptest::tempFolder() + "/preview-threads.dxf";
  std::ofstream(synthetic, std::ios::binary) << exSyntheticBlocksDxf(1200);
  const std::string corpus = LUMDEX_CORPUS_DIR;
  app = &apptest::startedApp();
  const OdInt16 mode = app->getMtMode();
  struct ModeBack {
    CLumdexApp* app;
    OdInt16 mode;
    ~ModeBack() { app->setMtMode(mode); }
  } back{app, mode};
  bool first = true;
  const std::string drawings[] = {synthetic, corpus + "/libredwg/2000/entities-2d.dwg",
                                  corpus + "/acadsharp/sample_AC1018.dwg"};
  for (const std::string& file : drawings) {
    SCOPED_TRACE(file);
    open(file.c_str());
    setUpLayout(OdDbPlotSettings::kExtents);
    {
      const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                        ->findLayoutNamed(OdString(u"Model"))
                                                        .openObjectOrThrow(OdDb::kForWrite)
                                                        .get());
      OdDbPlotSettingsValidator* validator = app->defaultPlotSettingsValidator();
      ASSERT_EQ(
          validator->setPlotDevice(layout.get(), OdString(u"Lumdex Test Printer"), OdString(u"A3")),
          eOk);
      const double fitted = layout->standardScaleFactor();
      ASSERT_EQ(validator->setCustomScale(layout.get(), 2.0 * fitted, 1.0), eOk);
      validator->setPlotCentered(layout.get(), false);
    }
    app->setMtMode(OdInt16(mode & ~kExMtModeRegen));
    const Page one = print(true, 1, true);
    ASSERT_GT(one.lit, 1000);
    app->setMtMode(OdInt16(mode | kExMtModeRegen));
    ThreadRunsCounted counted;
    const Page threaded = print(true, 2, true);
    EXPECT_GT(ThreadRunsCounted::runs, 1);
    ASSERT_EQ(threaded.pixels.size(), one.pixels.size());
    EXPECT_TRUE(threaded.pixels == one.pixels) << threaded.lit << " lit against " << one.lit;
    if (first) {
      FirstQuestionStops::asked = 0;
      FirstQuestionStops::tilesDone = -1;
      const Page stopped = print(true, 1, true, &FirstQuestionStops::stop);
      EXPECT_GT(FirstQuestionStops::asked, 0);
      EXPECT_EQ(FirstQuestionStops::tilesDone, 0);
      EXPECT_LT(stopped.lit, one.lit);
    }
    first = false;
    document->OnCloseDocument();
    document = nullptr;
  }
}

// With the printer "None" the page set-up's preview button shows message 608 and keeps the
// dialog; nothing is previewed.
TEST_F(PrintedPage, PreviewWithoutAPrinterShowsTheMessage) {
  answers.answer({u"Cancel\t1143=None\t1003=1", u"OK"});
  view->OnPrintCommand();
  const std::string questions = answers.questions();
  EXPECT_NE(questions.find("打印机或者绘图仪尚未设置！"), std::string::npos) << questions;
  EXPECT_EQ(view->GetParentFrame()->GetPreviewView(), nullptr);
}

// A quit request met between tiles ends the tiling (the page keeps the tiles drawn) and is
// posted again for the program's loop; a close request waits until the page is drawn.
TEST_F(PrintedPage, QuitBetweenTilesEndsThePageAndComesBack) {
  setUpLayout(OdDbPlotSettings::kExtents);
  const Page whole = print(true);
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  PostQuitMessage(5);
  const Page cut = print(true);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_LT(cut.lit, whole.lit);

  frame->PostMessage(WM_CLOSE);
  const Page kept = print(true);
  EXPECT_EQ(kept.lit, whole.lit);
  EXPECT_TRUE(::IsWindow(frame->m_hWnd));
  ASSERT_TRUE(PeekMessageW(&message, frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// A paper layout prints through the paper layout helper (straight onto the page): the sheet's own
// view (plot type 5) puts ink on the page and asks nothing.
class PrintedSheet : public PrintedPage {
protected:
  void SetUp() override { open("acadsharp/sample_AC1018.dwg"); }
  // The layout's tab chosen, as a click on it does.
  void showLayout(const char16_t* name) {
    int tab = -1;
    for (int i = 0; i < view->layoutTabs().GetTabsNum(); ++i) {
      CString label;
      view->layoutTabs().GetTabLabel(i, label);
      if (label == name)
        tab = i;
    }
    ASSERT_GE(tab, 0);
    view->OnLayoutTabChanged(WPARAM(tab), 0);
    ASSERT_NE(view->layoutHelper(), nullptr);
    EXPECT_EQ(view->m_bPaperSpace, 1);
  }
};

TEST_F(PrintedSheet, PaperLayoutPrintsItsSheet) {
  showLayout(u"MyLayout");
  OdDbDatabase* database = document->database();
  {
    const OdDbLayoutPtr layout = OdDbLayout::cast(
        database->findLayoutNamed(OdString(u"MyLayout")).openObjectOrThrow(OdDb::kForWrite).get());
    OdDbPlotSettingsValidator* validator = app->defaultPlotSettingsValidator();
    ASSERT_EQ(
        validator->setPlotDevice(layout.get(), OdString(u"Lumdex Test Printer"), OdString(u"A4")),
        eOk);
    validator->setPlotType(layout.get(), OdDbPlotSettings::kLayout);
  }
  const Page sheet = print(false);
  EXPECT_GT(sheet.lit, 100);
  EXPECT_EQ(answers.questions(), "");
}

// The page set-up answered OK unchanged on a layout whose printer is not there falls back to
// "None", and printing then says no plotter is assigned, printing nothing.
TEST_F(PrintedSheet, UnchangedSetUpWithoutItsPrinterSaysNoPlotterIsAssigned) {
  showLayout(u"MyLayout");
  const QDir spool(QString::fromLocal8Bit(qgetenv("LUMDEX_SPOOLER")).mid(5));
  const QStringList before = spool.entryList({"*.pdf"}, QDir::Files);
  answers.answer({u"OK", u"OK", u"OK"});
  view->OnPrintCommand();
  const std::string questions = answers.questions();
  EXPECT_NE(questions.find("Dialog\t打印\t"), std::string::npos) << questions;
  EXPECT_NE(questions.find("No plotter is assigned. Use Page Setup Dialog to assign a plotter to "
                           "the current Layout."),
            std::string::npos)
      << questions;
  const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                    ->findLayoutNamed(OdString(u"MyLayout"))
                                                    .openObjectOrThrow(OdDb::kForRead)
                                                    .get());
  EXPECT_EQ(layout->plotDeviceName(), OdString(u"None"));
  EXPECT_EQ(spool.entryList({"*.pdf"}, QDir::Files), before);
}

// The sheet printed at its place: paper-space (0, 0) at the drawable area's lower left corner,
// moved by the paper image origin and the plot origin (x and y swapped by the quarter turn) and
// drawn at the plot scale. The viewport's frame (1.136, 0.793) to (10.224, 7.14) inches shows it.
TEST_F(PrintedSheet, SheetLandsAtItsOriginsAndScale) {
  showLayout(u"MyLayout");
  struct Case {
    double originX, originY, imageX, imageY;
    OdInt16 scaleType;
    double scale;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, 0.0, 16, 1.0}, {10.0, 5.0, 0.0, 0.0, 16, 1.0}, {0.0, 0.0, 3.0, 4.0, 16, 1.0},
      {0.0, 0.0, 0.0, 0.0, 17, 0.5}, {10.0, 5.0, 0.0, 0.0, 17, 0.5},
  };
  OdDbPlotSettingsValidator* validator = app->defaultPlotSettingsValidator();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.originX << "," << c.originY << " image "
                                    << c.imageX << "," << c.imageY << " scale " << c.scale);
    {
      const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                        ->findLayoutNamed(OdString(u"MyLayout"))
                                                        .openObjectOrThrow(OdDb::kForWrite)
                                                        .get());
      ASSERT_EQ(
          validator->setPlotDevice(layout.get(), OdString(u"Lumdex Test Printer"), OdString(u"A4")),
          eOk);
      ASSERT_EQ(layout->plotRotation(), 1);
      ASSERT_EQ(layout->plotType(), OdDbPlotSettings::kLayout);
      ASSERT_EQ(layout->paperUnits(), OdDbPlotSettings::kInches);
      ASSERT_EQ(validator->setPlotOrigin(layout.get(), c.originX, c.originY), eOk);
      layout->setPaperImageOrigin(c.imageX, c.imageY);
      ASSERT_EQ(validator->setUseStandardScale(layout.get(), true), eOk);
      ASSERT_EQ(validator->setStandardScaleType(layout.get(), c.scaleType), eOk);
    }
    const Page page = print(false);
    ASSERT_GT(page.lit, 100);
    EXPECT_EQ(answers.questions(), "");
    // The frame's lines: the rows and columns that hold most of a side's length.
    const double k = 300.0 / 25.4;
    const double right = (10.224 - 1.136) * 25.4 * c.scale * k;
    const double up = (7.14 - 0.793) * 25.4 * c.scale * k;
    std::vector<int> rows(page.height), columns(page.width);
    for (auto [x, y] : page.ink) {
      ++rows[y];
      ++columns[x];
    }
    std::vector<int> lineRows, lineColumns;
    for (int y = 0; y < page.height; ++y)
      if (rows[y] > 0.9 * right)
        lineRows.push_back(y);
    for (int x = 0; x < page.width; ++x)
      if (columns[x] > 0.9 * up)
        lineColumns.push_back(x);
    ASSERT_FALSE(lineRows.empty());
    ASSERT_FALSE(lineColumns.empty());
    // The quarter turn swaps the plot origin's x and y.
    const double shiftX = c.imageX + c.originY / c.scale;
    const double shiftY = c.imageY + c.originX / c.scale;
    const double left = (1.136 * 25.4 + shiftX) * c.scale * k;
    const double bottom = page.height - (0.793 * 25.4 + shiftY) * c.scale * k;
    EXPECT_NEAR(lineColumns.front(), left, 2);
    EXPECT_NEAR(lineColumns.back(), left + right, 2);
    EXPECT_NEAR(lineRows.back(), bottom, 2);
    EXPECT_NEAR(lineRows.front(), bottom - up, 2);
  }
}

// The built-in PDF plot device prints the sheet into the file the user names, on its medium, with
// no print dialog; cancelling the name prints nothing; a preview needs no file. The DWF device
// keeps its refusal.
TEST_F(PrintedSheet, PdfPlotDeviceWritesTheFileTheUserNames) {
  showLayout(u"MyLayout");
  OdDbPlotSettingsValidator* validator = app->defaultPlotSettingsValidator();
  auto setDevice = [&](const char16_t* device, const char16_t* medium) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                      ->findLayoutNamed(OdString(u"MyLayout"))
                                                      .openObjectOrThrow(OdDb::kForWrite)
                                                      .get());
    ASSERT_EQ(validator->setPlotDevice(layout.get(), OdString(device), OdString(medium)), eOk);
    ASSERT_EQ(validator->setPlotRotation(layout.get(), 0), eOk);
  };
  setDevice(u"DWG To PDF.pc3", u"ISO_A3_(420.00_x_297.00_MM)");
  const QString file = QString::fromStdString(apptest::tempFolder()) + "/sheet.pdf";
  QFile::remove(file);
  const QDir spool(QString::fromLocal8Bit(qgetenv("LUMDEX_SPOOLER")).mid(5));
  const QStringList before = spool.entryList({"*.pdf"}, QDir::Files);

  answers.answer({u"Cancel"});
  view->OnFilePrint();
  std::string questions = answers.questions();
  EXPECT_NE(questions.find("FileSave\t打印到文件\t"), std::string::npos) << questions;
  EXPECT_FALSE(QFile::exists(file));

  answers.answer({u"OK\t" + file.toStdU16String()});
  view->OnFilePrint();
  questions = answers.questions();
  EXPECT_EQ(questions.find("Dialog\t打印\t"), std::string::npos) << questions;
  EXPECT_EQ(questions.find("MessageBox"), std::string::npos) << questions;
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None);
  ASSERT_EQ(pdf.pageCount(), 1);
  const QSizeF points = pdf.pagePointSize(0);
  EXPECT_NEAR(points.width(), 420 / 25.4 * 72, 1.0);
  EXPECT_NEAR(points.height(), 297 / 25.4 * 72, 1.0);
  const QImage drawn = pdf.render(0, QSize(qRound(points.width()), qRound(points.height())));
  QImage page(drawn.size(), QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    painter.drawImage(0, 0, drawn);
  }
  int ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      ink += qGray(page.pixel(x, y)) < 200;
  EXPECT_GT(ink, 100);
  EXPECT_EQ(spool.entryList({"*.pdf"}, QDir::Files), before) << "nothing went to a printer";

  {
    CPrintInfo info;
    info.m_bPreview = TRUE;
    answers.answer({});
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    ASSERT_NE(info.m_pPD->m_pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(info.m_pPD->m_pd.hDC, PHYSICALWIDTH), 4961);
    EXPECT_EQ(GetDeviceCaps(info.m_pPD->m_pd.hDC, PHYSICALHEIGHT), 3508);
    EXPECT_EQ(answers.questions(), "");
  }

  setDevice(u"DWF6 ePlot.pc3", u"ISO_full_bleed_A3_(420.00_x_297.00_MM)");
  answers.answer({u"OK"});
  view->OnFilePrint();
  questions = answers.questions();
  EXPECT_NE(questions.find("DWF6 ePlot.pc3: This printer configuration cannot be used. Use Page "
                           "Setup Dialog to assign a plotter to the current Layout."),
            std::string::npos)
      << questions;
  EXPECT_EQ(spool.entryList({"*.pdf"}, QDir::Files), before);
}

namespace {

// The job's PDF on the spooler after `print` ran; empty when there is none.
QString spooledJob(const std::function<void()>& print) {
  const QDir spool(QString::fromLocal8Bit(qgetenv("LUMDEX_SPOOLER")).mid(5));
  const QStringList before = spool.entryList({"*.pdf"}, QDir::Files);
  print();
  QStringList jobs = spool.entryList({"*.pdf"}, QDir::Files);
  for (const QString& old : before)
    jobs.removeAll(old);
  return jobs.size() == 1 ? spool.filePath(jobs.front()) : QString();
}

// The first page of a PDF file laid on white paper, `scale` pixels a point.
QImage pdfPage(const QString& file, double scale = 1.0) {
  QPdfDocument pdf;
  if (pdf.load(file) != QPdfDocument::Error::None || pdf.pageCount() < 1)
    return QImage();
  const QSizeF points = pdf.pagePointSize(0) * scale;
  const QImage drawn = pdf.render(0, QSize(qRound(points.width()), qRound(points.height())));
  QImage page(drawn.size(), QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.drawImage(0, 0, drawn);
  return page;
}

} // namespace

namespace {

// Watches a print job from a timer: once the main window's meter has counted two tiles it notes
// what the job shows and, unless told to let it run, stops it from the status window by Escape
// or by a click on its 取消.
struct PrintStopper {
  enum Way { kLetRun, kEscape, kButton };
  static inline Way way = kLetRun;
  static inline bool seen = false;
  static inline bool mainEnabled = true;
  static inline int stepsSeen = 0;
  static inline CString document;
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
    CPrintingDialog* status = CPrintingDialog::Shown();
    CLumdexApp* app = lumdexApp();
    if (seen || !status || !status->IsWindowVisible() || app->m_nMeterCount < 2)
      return;
    seen = true;
    stepsSeen = app->m_nMeterCount;
    mainEnabled = ::IsWindowEnabled(AfxGetMainWnd()->m_hWnd) != FALSE;
    status->GetDlgItemText(CPrintingDialog::kDocumentText, document);
    HWND cancel = status->GetDlgItem(IDCANCEL)->m_hWnd;
    if (way == kEscape)
      ::PostMessageW(cancel, WM_KEYDOWN, VK_ESCAPE, 0);
    else if (way == kButton)
      ::SendMessageW(cancel, BM_CLICK, 0, 0);
  }
};

} // namespace

// A print job shows its status window and the main window's meter tile by tile (the main window
// waits meanwhile); a job left alone counts its tiles to 100 % and is printed. Escape or 取消 in
// the status window stops it between tiles: nothing reaches the printer or the PDF file's folder,
// no failure is reported, and the status bar and the command window say that the print was
// stopped.
TEST_F(PrintedPage, StatusWindowStopsTheJobBetweenTiles) {
  setUpLayout(OdDbPlotSettings::kExtents);
  CMainFrame* frame = app->mainFrame();
  ASSERT_NE(frame, nullptr);
  const QTemporaryDir folder;
  const QString file = folder.filePath("stopped.pdf");
  const struct {
    PrintStopper::Way way;
    bool pdf;
  } jobs[] = {{PrintStopper::kLetRun, false},
              {PrintStopper::kEscape, false},
              {PrintStopper::kButton, false},
              {PrintStopper::kEscape, true}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(int(job.way) * 10 + int(job.pdf));
    if (job.pdf) {
      const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                        ->findLayoutNamed(OdString(u"Model"))
                                                        .openObjectOrThrow(OdDb::kForWrite)
                                                        .get());
      ASSERT_EQ(
          app->defaultPlotSettingsValidator()->setPlotDevice(
              layout.get(), OdString(u"DWG To PDF.pc3"), OdString(u"ISO_A4_(210.00_x_297.00_MM)")),
          eOk);
    }
    PrintStopper::way = job.way;
    PrintStopper::seen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, &PrintStopper::onTimer);
    const QString spooled = spooledJob([&] {
      answers.answer({job.pdf ? u"OK\t" + file.toStdU16String() : std::u16string(u"OK")});
      view->OnFilePrint();
    });
    KillTimer(nullptr, timer);
    ASSERT_TRUE(PrintStopper::seen) << answers.questions();
    EXPECT_FALSE(PrintStopper::mainEnabled) << "the main window waits for the job";
    EXPECT_EQ(PrintStopper::document, document->GetTitle());
    EXPECT_EQ(CPrintingDialog::Shown(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(AfxGetMainWnd()->m_hWnd));
    EXPECT_GE(app->m_nMeterLimit, 4) << "the page's tiles";
    const std::string questions = answers.questions();
    EXPECT_EQ(questions.find("MessageBox"), std::string::npos) << questions;
    if (job.way == PrintStopper::kLetRun) {
      EXPECT_FALSE(spooled.isEmpty());
      EXPECT_EQ(app->m_nMeterPercent, 100);
      EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"就绪"));
      continue;
    }
    EXPECT_TRUE(spooled.isEmpty()) << spooled.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The stop ends the page after the tile in progress.
    EXPECT_LE(app->m_nMeterCount, PrintStopper::stepsSeen + 1);
    EXPECT_LT(app->m_nMeterCount, app->m_nMeterLimit);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"打印已取消，没有输出任何页面"));
  }
}

// The preview draws its page on the print's tile path under the print's status window and the
// main window's meter, the main window staying usable: Escape stops the page between tiles, the
// preview stays (its print device kept, the page not drawn again) and 关闭 then closes it at once.
TEST_F(PrintedPage, PreviewStopsBetweenTilesAndStaysOpen) {
  setUpLayout(OdDbPlotSettings::kExtents);
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  PrintStopper::way = PrintStopper::kEscape;
  PrintStopper::seen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, &PrintStopper::onTimer);
  view->OnFilePrintPreview();
  KillTimer(nullptr, timer);
  ASSERT_TRUE(PrintStopper::seen) << "no status window while the page was drawn";
  EXPECT_TRUE(PrintStopper::mainEnabled);
  EXPECT_EQ(PrintStopper::document, document->GetTitle());
  EXPECT_LT(PrintStopper::stepsSeen, app->m_nMeterLimit);
  EXPECT_EQ(CPrintingDialog::Shown(), nullptr);
  ASSERT_NE(frame->GetPreviewView(), nullptr);
  OdGsLayoutHelper* const helper = view->printLayoutHelper();
  EXPECT_NE(helper, nullptr);
  const int meterLimit = app->m_nMeterLimit;
  app->m_nMeterLimit = -1;
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(app->m_nMeterLimit, -1) << "the stopped page was drawn again";
  app->m_nMeterLimit = meterLimit;
  EXPECT_EQ(view->printLayoutHelper(), helper);
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  EXPECT_EQ(frame->GetPreviewView(), nullptr);
  EXPECT_EQ(view->printLayoutHelper(), nullptr);
  EXPECT_EQ(answers.questions(), "");
}

// The model of sample_AC1018.dwg printed with "DWG To PDF.pc3" after its paper was changed from
// the device's inch paper to ISO A3: fit stays on, and the page renders the tiles of one A3 page
// (5 x 4 at 300 dpi), not those of a plot many times larger.
TEST_F(PrintedSheet, PaperChangeToA3KeepsFitAndPrintsOnePage) {
  const QString file = QString::fromStdString(apptest::tempFolder()) + "/fitted-a3.pdf";
  QFile::remove(file);
  answers.answer({u"OK\t1143=DWG To PDF.pc3\t1135=ISO A3 (420.00 x 297.00 MM)",
                  u"OK\t" + file.toStdU16String()});
  view->OnPrintCommand();
  const std::string questions = answers.questions();
  EXPECT_EQ(questions.find("MessageBox"), std::string::npos) << questions;
  const OdDbLayoutPtr layout = OdDbLayout::cast(
      document->database()->getActiveLayoutId().openObjectOrThrow(OdDb::kForRead).get());
  EXPECT_TRUE(layout->isModelLayout());
  EXPECT_EQ(layout->canonicalMediaName(), OdString(u"ISO_A3_(420.00_x_297.00_MM)"));
  EXPECT_EQ(layout->paperUnits(), OdDbPlotSettings::kMillimeters);
  EXPECT_TRUE(layout->isUseStandardScale());
  EXPECT_EQ(layout->standardScaleType(), 0);
  const int images = pdfImages(file);
  EXPECT_GT(images, 0);
  EXPECT_LE(images, 20);
  const QImage page = pdfPage(file);
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(page.width(), 420 / 25.4 * 72, 1.0);
  int ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      ink += qGray(page.pixel(x, y)) < 200;
  EXPECT_GT(ink, 100);
}

// A plot four times the fitted size, centred on A4: only the tiles on the page are rendered (at
// most 5 x 4 at 300 dpi, not the whole plot's 8 x 10), and the line still crosses the page.
TEST_F(PrintedPage, LargePlotRendersOnlyTheTilesOnThePage) {
  setUpLayout(OdDbPlotSettings::kExtents);
  {
    const OdDbLayoutPtr layout = OdDbLayout::cast(document->database()
                                                      ->findLayoutNamed(OdString(u"Model"))
                                                      .openObjectOrThrow(OdDb::kForWrite)
                                                      .get());
    const double fitted = layout->standardScaleFactor();
    ASSERT_EQ(app->defaultPlotSettingsValidator()->setCustomScale(layout.get(), 4.0 * fitted, 1.0),
              eOk);
    ASSERT_FALSE(layout->isUseStandardScale());
  }
  const QString job = spooledJob([&] {
    apptest::ScriptedAnswers printDialog({u"OK"});
    view->OnFilePrint();
  });
  ASSERT_FALSE(job.isEmpty());
  const int images = pdfImages(job);
  EXPECT_GT(images, 0);
  EXPECT_LE(images, 20);
  const QImage page = pdfPage(job);
  ASSERT_FALSE(page.isNull());
  int ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      ink += qGray(page.pixel(x, y)) < 200;
  EXPECT_GT(ink, 50);
}

namespace {

// Drives the plot-style editor that the page set-up's "..." opens (answered "Wait"): the first
// time Color_1 and Color_5 become Red and the sheet is confirmed, the next time the colour it
// shows for Color_1 is noted and the sheet is cancelled.
struct StyleEditorDriver {
  static inline int opened = 0;
  static inline std::string shownAgain;
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    CPsTableEditorDlg* sheet = CPsTableEditorDlg::Shown();
    if (!sheet || !sheet->IsWindowVisible())
      return;
    sheet->SetActivePage(1);
    CPsTbEditFormViewPage& page = sheet->formViewPage();
    if (!page.m_hWnd)
      return;
    // The row alone selected, as a click on it leaves it.
    const auto select = [&](int row) {
      for (int other = 0; other < page.styles().GetItemCount(); ++other)
        if (other != row)
          page.styles().SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
      page.styles().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    };
    if (++opened == 1) {
      for (int row : {4, 0}) {
        select(row);
        page.colorCombo().SetCurSel(1);
        page.OnColorChanged();
      }
      sheet->PressButton(PSBTN_OK);
      return;
    }
    select(0);
    KillTimer(nullptr, id);
    CString shown;
    page.colorCombo().GetLBText(page.colorCombo().GetCurSel(), shown);
    shownAgain = shown.toNarrow(65001);
    sheet->PressButton(PSBTN_CANCEL);
  }
};

// The inked pixels of a page: those Red (also where smoothed onto the white paper: green and blue
// alike, below red) and the others.
std::pair<int, int> redInk(const QImage& page) {
  int red = 0;
  int other = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb pixel = page.pixel(x, y);
      if (qGray(pixel) >= 200)
        continue;
      if (qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel)) > 20 &&
          std::abs(qGreen(pixel) - qBlue(pixel)) < 30)
        ++red;
      else
        ++other;
    }
  return {red, other};
}

} // namespace

// The print command's page set-up: "..." on monochrome.ctb, Color_1 (and Color_5) made Red and
// 确定. "..." again shows Red; the file stays as it was; the print after the set-up draws the line
// of colour 5 (blue) in Red, as the edited table says, not as the file says.
TEST_F(PrintedPage, StyleTableEditedInThePageSetUpIsPrinted) {
  const StyleTableFolder styles("monochrome.ctb");
  ASSERT_TRUE(styles.copied);
  const QString ctb = styles.filePath("monochrome.ctb");
  const auto bytes = [&] {
    QFile file(ctb);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray original = bytes();
  ASSERT_NO_FATAL_FAILURE(fitBlueLine());
  StyleEditorDriver::opened = 0;
  StyleEditorDriver::shownAgain.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &StyleEditorDriver::onTimer);
  const QString job = spooledJob([&] {
    answers.answer({u"OK\t1268=monochrome.ctb\t1264=1\t1269=1\t1269=1", u"Wait", u"Wait", u"OK"});
    view->OnPrintCommand();
  });
  KillTimer(nullptr, timer);
  EXPECT_EQ(StyleEditorDriver::opened, 2) << answers.questions();
  EXPECT_EQ(StyleEditorDriver::shownAgain, "Red");
  EXPECT_EQ(bytes(), original) << "the page set-up writes no file";
  ASSERT_EQ(document->m_editedStyleTables.count(u"monochrome.ctb"), 1u);
  ASSERT_FALSE(job.isEmpty()) << answers.questions();
  // Fine enough that the thin line of Color_5's width is inked whole.
  const QImage page = pdfPage(job, 4.0);
  ASSERT_FALSE(page.isNull());
  const auto [red, other] = redInk(page);
  EXPECT_GT(red, 100);
  EXPECT_EQ(other, 0);
}

// The same edit in a page set-up left with 取消 is forgotten with the set-up: the print after it
// draws the line as the file's table says, without Red.
TEST_F(PrintedPage, StyleTableEditedInACancelledPageSetUpIsNotPrinted) {
  const StyleTableFolder styles("monochrome.ctb");
  ASSERT_TRUE(styles.copied);
  ASSERT_NO_FATAL_FAILURE(fitBlueLine());
  StyleEditorDriver::opened = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &StyleEditorDriver::onTimer);
  answers.answer({u"Cancel\t1268=monochrome.ctb\t1264=1\t1269=1", u"Wait"});
  document->OnPageSetup();
  KillTimer(nullptr, timer);
  EXPECT_EQ(StyleEditorDriver::opened, 1) << answers.questions();
  EXPECT_TRUE(document->m_editedStyleTables.empty());
  const QString job = spooledJob([&] {
    answers.answer({u"OK\t1268=monochrome.ctb\t1264=1", u"OK"});
    view->OnPrintCommand();
  });
  ASSERT_FALSE(job.isEmpty()) << answers.questions();
  const QImage page = pdfPage(job, 4.0);
  ASSERT_FALSE(page.isNull());
  const auto [red, other] = redInk(page);
  EXPECT_EQ(red, 0);
  EXPECT_GT(other, 100);
}

// A style table edited in a confirmed page set-up is offered for saving when the drawing closes:
// 取消 keeps the drawing open with the edit, 否 forgets it, 是 writes it to its file, and when
// that file is gone, after a word, to the one chosen in the save dialog.
TEST_F(PrintedPage, AnEditedStyleTableIsOfferedForSavingOnClose) {
  const StyleTableFolder styles("plotcheck.ctb");
  ASSERT_TRUE(styles.copied);
  const QString ctb = styles.filePath("plotcheck.ctb");
  // Color_1's colour in a table file: 1 Red (by index or by RGB), 0 another, -1 without a table.
  const auto red = [](const OdCmPackedColor& colour) { return colour.colorIndex() == 1; };
  const auto fileColour = [&](const QString& path) -> int {
    const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
        odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
    if (services.isNull() || !QFile::exists(path))
      return -1;
    const OdStreamBufPtr file =
        odrxSystemServices()->createFile(OdString(path.toStdU16String().c_str()), OdFile::kRead,
                                         OdFile::kDenyNo, OdFile::kOpenExisting);
    const OdPsPlotStyleTablePtr table = services->loadPlotStyleTable(file.get());
    if (table.isNull() || table->plotStyleCount() == 0)
      return -1;
    OdPsPlotStyleValues values;
    table->plotStyleAt(0)->getValues(values);
    return red(values.m_color) ? 1 : 0;
  };
  ASSERT_EQ(fileColour(ctb), 0);
  // "..." on plotcheck.ctb, Color_1 made Red, 确定; whether the kept edit's Color_1 is Red.
  const auto edit = [&] {
    StyleEditorDriver::opened = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &StyleEditorDriver::onTimer);
    answers.answer({u"OK\t1268=plotcheck.ctb\t1264=1\t1269=1", u"Wait"});
    document->OnPageSetup();
    KillTimer(nullptr, timer);
    const auto kept = document->m_editedStyleTables.find(u"plotcheck.ctb");
    if (kept == document->m_editedStyleTables.end() || kept->second.isNull())
      return false;
    OdPsPlotStyleValues values;
    kept->second->plotStyleAt(0)->getValues(values);
    return red(values.m_color);
  };
  ASSERT_TRUE(edit()) << answers.questions();
  const auto close = [&](std::vector<std::u16string> lines) {
    document->SetModifiedFlag(FALSE);
    answers.answer(std::move(lines));
    return document->SaveModified();
  };
  EXPECT_FALSE(close({u"Cancel"}));
  EXPECT_NE(answers.questions().find("打印样式表<plotcheck.ctb>已在页面设置中修改"),
            std::string::npos)
      << answers.questions();
  EXPECT_EQ(document->m_editedStyleTables.count(u"plotcheck.ctb"), 1u);
  EXPECT_TRUE(close({u"No"}));
  EXPECT_TRUE(document->m_editedStyleTables.empty());
  EXPECT_EQ(fileColour(ctb), 0);
  // Nothing is asked once the edit is forgotten.
  EXPECT_TRUE(close({}));
  EXPECT_EQ(answers.questions(), "");

  ASSERT_TRUE(edit());
  EXPECT_TRUE(close({u"Yes"}));
  EXPECT_EQ(fileColour(ctb), 1) << answers.questions();
  EXPECT_TRUE(document->m_editedStyleTables.empty());

  ASSERT_TRUE(styles.addTable("fresh.ctb"));
  ASSERT_TRUE(QFile::remove(ctb));
  ASSERT_TRUE(QFile::rename(styles.filePath("fresh.ctb"), ctb));
  ASSERT_TRUE(edit());
  ASSERT_TRUE(QFile::remove(ctb));
  const QString other = styles.filePath("other.ctb");
  const std::u16string chosen = u"OK\t" + other.toStdU16String();
  // The file dialog cancelled keeps the drawing open with the edit.
  EXPECT_FALSE(close({u"Yes", u"OK", u"Cancel"}));
  EXPECT_NE(answers.questions().find("无法写入打印样式表文件<plotcheck.ctb>"), std::string::npos)
      << answers.questions();
  EXPECT_EQ(document->m_editedStyleTables.count(u"plotcheck.ctb"), 1u);
  EXPECT_TRUE(close({u"Yes", u"OK", chosen}));
  EXPECT_EQ(fileColour(other), 1) << answers.questions();
  EXPECT_TRUE(document->m_editedStyleTables.empty());
}

// The page set-up fits the view that prints, the one the screen shows: the scale it shows right
// after a paper change ("DWG To PDF.pc3", ARCH E, fit) is the one it shows when opened again after
// a print stored the screen's view in the drawing.
TEST_F(PrintedPage, PageSetupShowsTheScaleThatPrints) {
  // The screen shows another view than the drawing stores.
  view->ZoomIn();
  const auto shownScale = [&] {
    const OdDbLayoutPtr layout = OdDbLayout::cast(
        document->database()->getActiveLayoutId().openObjectOrThrow(OdDb::kForRead).get());
    double numerator = 0.0;
    double denominator = 0.0;
    layout->customScale(numerator, denominator);
    EXPECT_TRUE(layout->isUseStandardScale());
    EXPECT_EQ(layout->standardScaleType(), 0);
    return denominator / numerator;
  };
  int action = 0;
  answers.answer({u"OK\t1143=DWG To PDF.pc3\t1135=ARCH E (36.00 x 48.00 Inches)\t1259=1"});
  ASSERT_EQ(document->RunPageSetup(action), IDOK) << answers.questions();
  const double afterPaperChange = shownScale();
  // What a print does first.
  view->StoreScreenView();
  answers.answer({u"OK"});
  ASSERT_EQ(document->RunPageSetup(action), IDOK);
  EXPECT_NEAR(shownScale(), afterPaperChange, 1e-9 * afterPaperChange);
  EXPECT_GT(afterPaperChange, 0.0);
}

// --- Chinese text on the page ---

namespace {

// A DXF file of release 2010 in code page ANSI_1252, its Standard style of the font and big font
// given, with the text "?" at x 0 and the text "建" at x 30, both 10 high.
std::string chineseTextDrawing(const char* font, const char* bigFont) {
  std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n9\n$DWGCODEPAGE\n3\nANSI_1252\n"
      "9\n$HANDSEED\n5\nFFFF\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
      "5\n3\n330\n0\n100\nAcDbSymbolTable\n70\n1\n0\nSTYLE\n5\n11\n330\n3\n"
      "100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n2\nStandard\n70\n0\n"
      "40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\n" +
      std::string(font) + "\n4\n" + bigFont + "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int handle = 0x100;
  for (const auto& [x, text] : {std::pair<int, const char*>{0, "?"}, {30, "建"}}) {
    char number[8];
    std::snprintf(number, sizeof number, "%X", handle++);
    dxf += "0\nTEXT\n5\n" + std::string(number) + "\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n" +
           std::to_string(x) + "\n20\n0\n30\n0\n40\n10\n1\n" + text +
           "\n7\nStandard\n100\nAcDbText\n";
  }
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

// The box of the ink left and right of the page's middle, and its pixels.
struct TwoSides {
  int count[2] = {0, 0};
  int left[2] = {1 << 30, 1 << 30}, right[2] = {-1, -1};
  int top[2] = {1 << 30, 1 << 30}, bottom[2] = {-1, -1};
  void add(int x, int y, int width) {
    const int side = 2 * x < width ? 0 : 1;
    ++count[side];
    left[side] = std::min(left[side], x);
    right[side] = std::max(right[side], x);
    top[side] = std::min(top[side], y);
    bottom[side] = std::max(bottom[side], y);
  }
  int width(int side) const { return right[side] - left[side] + 1; }
  int height(int side) const { return bottom[side] - top[side] + 1; }
};

// "建" is drawn as itself beside the "?": about as wide as high, and wider than the "?" (the same
// glyph twice has one box).
void expectCharacterBesideTheQuestionMark(const TwoSides& ink) {
  ASSERT_GT(ink.count[0], 50) << "no \"?\"";
  ASSERT_GT(ink.count[1], 50) << "no \"建\"";
  EXPECT_GT(ink.width(1), 1.25 * ink.width(0)) << "\"建\" drawn as narrow as the \"?\"";
  EXPECT_GT(ink.width(1), 0.7 * ink.height(1));
  EXPECT_GT(ink.count[1], ink.count[0]);
}

class PrintedChineseText : public PrintedPage {
protected:
  void SetUp() override {}
};

} // namespace

// The Chinese character of a style whose fonts lack it prints as itself, not as the font's "?":
// the SHX font "txt" without a big font (drawn from the program's big font) and the TrueType file
// "simsun.ttf" that is not installed (looked for as its face), on the page through the bitmap
// tiles and straight onto it, and in the PDF of a print job.
TEST_F(PrintedChineseText, CharactersTheStylesFontsLackPrintAsThemselves) {
  const std::pair<const char*, const char*> rows[] = {{"txt", ""}, {"simsun.ttf", ""}};
  int index = 0;
  for (const auto& [font, bigFont] : rows) {
    SCOPED_TRACE(std::string(font) + " / " + bigFont);
    const std::string path =
        apptest::tempFolder() + "/chinese-print-" + std::to_string(++index) + ".dxf";
    {
      std::ofstream file(path, std::ios::binary);
      file << chineseTextDrawing(font, bigFont);
    }
    open(path.c_str());
    setUpLayout(OdDbPlotSettings::kExtents);
    for (const bool bitmap : {true, false}) {
      SCOPED_TRACE(bitmap ? "bitmap tiles" : "direct");
      const Page page = print(bitmap);
      TwoSides ink;
      for (const auto& [x, y] : page.ink)
        ink.add(x, y, page.width);
      expectCharacterBesideTheQuestionMark(ink);
    }
    const QString job = spooledJob([&] {
      answers.answer({u"OK"});
      view->OnFilePrint();
    });
    ASSERT_FALSE(job.isEmpty()) << answers.questions();
    const QImage pdf = pdfPage(job, 2.0);
    ASSERT_FALSE(pdf.isNull());
    TwoSides ink;
    for (int y = 0; y < pdf.height(); ++y)
      for (int x = 0; x < pdf.width(); ++x)
        if (qGray(pdf.pixel(x, y)) < 200)
          ink.add(x, y, pdf.width());
    SCOPED_TRACE("PDF");
    expectCharacterBesideTheQuestionMark(ink);
    QFile::remove(job);
    document->OnCloseDocument();
    document = nullptr;
  }
}
