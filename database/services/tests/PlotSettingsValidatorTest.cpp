/*
 * Checks the validator through which plot settings are changed: its lists of devices, media and
 * style sheets, and the values it derives after a change. Tests use either the host's shared
 * validator or one they create, whose lists stay empty until refreshLists() is called.
 * ValidatorFixture supplies the engine, a drawing with its layouts and, on request, a FakeSystem
 * that answers for the operating system's plotters. A typical test calls a setter on a layout,
 * checks the result code and then reads the derived paper, scale or origin from the layout. Paper
 * sizes and margins are stored in millimetres, whatever unit the medium is listed in.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"
#include "database/entities/objects/OdDbPlotSettingsValidatorImpl.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace dbobject_test;

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Cuts each character down to one byte, which keeps the text intact only for ASCII names such as
// those used here. It serves readable failure messages and comparison with plain literals.
std::string narrowed(const OdString& text) {
  std::string result;
  for (int i = 0; i < text.length(); ++i)
    result += static_cast<char>(text.charAt(i));
  return result;
}

std::vector<std::string> names(const OdDbPlotNameArray& list) {
  std::vector<std::string> result;
  for (const OdString& name : list)
    result.push_back(narrowed(name));
  return result;
}

// A system side with one plotter of two papers (margins known only on request), its preferred
// paper the second, and two style sheets.
class FakeSystem : public OdDbPlotSettingsValidatorPE {
public:
  OdResult appendDevices(OdDbPlotNameArray& devices) override {
    devices.append(OdString(u"Fake Plotter"));
    return eOk;
  }
  OdResult appendMedia(const OdString& device, OdDbPlotMediaArray& media, bool) override {
    // Compared with the name that appendDevices() hands out. Any other device is refused, so a
    // paper list can come only from the fake plotter.
    if (device != u"Fake Plotter")
      return eInvalidInput;
    for (const OdChar* name : {u"Sheet One", u"Sheet Two"}) {
      // The margins and the unit are left as a new record has them: the margins unknown and the
      // unit millimetres. That is what makes the validator ask fillPrintableArea() once a paper is
      // selected.
      OdDbPlotMediaRecord record;
      record.m_localeName = OdString(name);
      record.m_canonicalName = OdString(name);
      // Gives "Sheet_One" for "Sheet One", the same rule BuiltInMediaLists checks for the built-in
      // papers.
      record.m_canonicalName.replaceChar(u' ', u'_');
      record.m_paperWidth = 100.0;
      record.m_paperHeight = 200.0;
      media.append(record);
    }
    return eOk;
  }
  OdResult defaultMedia(const OdString&, OdString& name) override {
    // Answers with the locale name; the validator finds the paper by it and stores the canonical
    // "Sheet_Two" in the layout.
    name = OdString(u"Sheet Two");
    return eOk;
  }
  OdResult fillPrintableArea(const OdString&, OdDbPlotMediaRecord& media) override {
    if (failFill)
      return eExtendedError;
    // Four different numbers, so that two margins mixed up on the way to the layout show in the
    // test.
    media.m_leftMargin = 1.0;
    media.m_topMargin = 2.0;
    media.m_rightMargin = 3.0;
    media.m_bottomMargin = 4.0;
    return eOk;
  }
  OdResult appendStyleSheets(OdDbPlotNameArray& styleSheets) override {
    styleSheets.append(OdString(u"mono.ctb"));
    styleSheets.append(OdString(u"Grey.stb"));
    return eOk;
  }

  // Set by a test to make the printable-area query fail from then on.
  bool failFill = false;
};

struct ValidatorFixture {
  ValidatorFixture() : database(scope.host().createDatabase(true, 0)) {}

  // The one validator the host keeps and shares. Tests that need unfilled lists or members of the
  // implementation class create their own instead.
  OdDbPlotSettingsValidator* validator() { return scope.host().defaultPlotSettingsValidator(); }
  // Opens the layout for write, since the validator's setters change it; a name that does not
  // exist throws here.
  OdDbLayoutPtr layout(const OdChar* name) {
    return OdDbLayout::cast(
        database->findLayoutNamed(OdString(name)).openObjectOrThrow(OdDb::kForWrite).get());
  }
  // Attaches the fake system side for the fixture's life.
  void attachSystem() {
    // The extension hangs on the class and not on one validator, so each validator whose lists are
    // refreshed after this call sees the fake plotter.
    OdDbPlotSettingsValidator::classDescriptor()->attachExtension(
        OdDbPlotSettingsValidatorPE::classDescriptor(), &system);
    attached = true;
  }
  // The class descriptor refers to system, a member of this fixture, so the link has to be cut
  // before the members go. The body of a destructor runs before that, while the engine in scope is
  // still up.
  ~ValidatorFixture() {
    if (attached)
      OdDbPlotSettingsValidator::classDescriptor()->detachExtension(
          OdDbPlotSettingsValidatorPE::classDescriptor());
  }

  // Has to stay the first member: database is made through its host, and it is destroyed last,
  // after everything that relies on the engine.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdStaticRxObject<FakeSystem> system;
  bool attached = false;
};

TEST(PlotSettingsValidator, HostMakesOneValidatorThroughItsClass) {
  ValidatorFixture f;
  EXPECT_EQ(OdDbPlotSettingsValidator::classDescriptor()->name(),
            OdString(u"OdDbPlotSettingsValidator"));
  EXPECT_EQ(OdDbPlotSettingsValidatorPE::classDescriptor()->name(),
            OdString(u"OdDbPlotSettingsValidatorPE"));
  OdDbPlotSettingsValidator* validators[2] = {};
  // Two threads ask for the validator at about the same time, and both have to get the same
  // object. The result of the second may be read only after join().
  std::thread other([&] { validators[1] = f.validator(); });
  validators[0] = f.validator();
  other.join();
  ASSERT_NE(validators[0], nullptr);
  EXPECT_EQ(validators[0], validators[1]);
  EXPECT_NE(dynamic_cast<OdDbPlotSettingsValidatorImpl*>(validators[0]), nullptr);

  OdDbPlotNameArray devices;
  validators[0]->getPlotDeviceList(devices);
  // Without a system side there are just the two built-in devices. The host's validator has its
  // lists filled already, unlike one made with createObject().
  EXPECT_EQ(names(devices), (std::vector<std::string>{"None", "DWF6 ePlot.pc3"}));
  // The list handed out is the caller's own: refreshing the validator leaves it intact.
  f.attachSystem();
  // Attaching alone does not change the lists; the system side is asked when they are refreshed,
  // and its devices come after the built-in ones.
  validators[0]->refreshLists(nullptr);
  EXPECT_EQ(names(devices), (std::vector<std::string>{"None", "DWF6 ePlot.pc3"}));
  devices.clear();
  validators[0]->getPlotDeviceList(devices);
  EXPECT_EQ(names(devices), (std::vector<std::string>{"None", "DWF6 ePlot.pc3", "Fake Plotter"}));
  OdDbPlotNameArray styleSheets;
  EXPECT_EQ(validators[0]->getStyleSheetList(styleSheets), eOk);
  EXPECT_EQ(names(styleSheets), (std::vector<std::string>{"mono.ctb", "Grey.stb"}));
}

TEST(PlotSettingsValidator, BuiltInMediaLists) {
  ValidatorFixture f;
  const OdSmartPtr<OdDbPlotSettingsValidatorImpl> validator =
      OdDbPlotSettingsValidatorImpl::createObject();
  // A validator made directly starts with empty lists, and without this call the first
  // setPlotDevice() would fail.
  validator->refreshLists(nullptr);
  const OdDbLayoutPtr model = f.layout(u"Model");

  // One paper, picked by its place in a device's list, and the length of that list. Sizes and
  // margins are in the paper's own unit, with 0 for inches, 1 for millimetres and 2 for pixels.
  struct Case {
    const OdChar* device;
    std::size_t count;
    int index;
    const char* locale;
    const char* canonical;
    double width;
    double height;
    double left;
    double top;
    OdInt32 units;
  };
  const Case cases[] = {
      {u"None", 46, 0, "Letter (8.50 x 11.00 Inches)", "Letter_(8.50_x_11.00_Inches)", 8.5, 11.0,
       0.25, 0.25, 0},
      {u"None", 46, 1, "Legal (8.50 x 14.0 Inches)", "Legal_(8.50_x_14.0_Inches)", 8.5, 14.0, 0.25,
       0.25, 0},
      {u"None", 46, 21, "ISO A4 (297.00 x 210.00 MM)", "ISO_A4_(297.00_x_210.00_MM)", 297.0, 210.0,
       7.5, 20.0, 1},
      {u"None", 46, 45, "Sun Standard (900.00 x 1152.00 Pixels)",
       "Sun_Standard_(900.00_x_1152.00_Pixels)", 900.0, 1152.0, 0.0, 0.0, 2},
      {u"DWF6 ePlot.pc3", 94, 0, "ISO full bleed B5 (250.00 x 176.00 MM)",
       "ISO_full_bleed_B5_(250.00_x_176.00_MM)", 250.0, 176.0, 0.793749988079071, 0.793749988079071,
       1},
      {u"DWF6 ePlot.pc3", 94, 28, "ARCH full bleed D (36.00 x 24.00 Inches)",
       "ARCH_full_bleed_D_(36.00_x_24.00_Inches)", 36.0, 24.0, 0.03125, 0.03125, 0},
      {u"DWF6 ePlot.pc3", 94, 46, "ISO expand A0 (841.00 x 1189.00 MM)",
       "ISO_expand_A0_(841.00_x_1189.00_MM)", 841.0, 1189.0, 5.79375, 10.79375, 1},
      {u"DWF6 ePlot.pc3", 94, 93, "ANSI A (8.50 x 11.00 Inches)", "ANSI_A_(8.50_x_11.00_Inches)",
       8.5, 11.0, 0.2281004, 0.7005414, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(c.device)), eOk);
    // The list belongs to the device chosen last, so it changes with each setPlotDevice().
    const OdDbPlotMediaArray media = validator->mediaList();
    ASSERT_EQ(media.length(), c.count);
    const OdDbPlotMediaRecord& record = media[c.index];
    EXPECT_EQ(narrowed(record.m_localeName), c.locale);
    EXPECT_EQ(narrowed(record.m_canonicalName), c.canonical);
    EXPECT_EQ(record.m_paperWidth, c.width);
    EXPECT_EQ(record.m_paperHeight, c.height);
    // Margins are compared loosely, as some expected values are rounded: 0.793749988 stands beside
    // 0.03125 inches, which is exactly 0.79375 mm.
    EXPECT_NEAR(record.m_leftMargin, c.left, 5e-5);
    EXPECT_NEAR(record.m_topMargin, c.top, 5e-5);
    EXPECT_EQ(record.m_units, c.units);
    EXPECT_EQ(narrowed(validator->getLocaleMediaName(model.get(), c.index)), c.locale);
    // Every canonical name is its locale name with '_' for each ' '.
    for (const OdDbPlotMediaRecord& each : media) {
      OdString canonical = each.m_localeName;
      canonical.replaceChar(u' ', u'_');
      EXPECT_EQ(narrowed(each.m_canonicalName), narrowed(canonical));
    }
  }
  // The last case left the DWF6 device with 94 papers, indices 0 to 93, so 94 is the first index
  // outside. It gives an empty string and no error.
  EXPECT_EQ(validator->getLocaleMediaName(model.get(), 94), OdString());
  // The look-up by name takes a canonical name in any letter case and gives the locale name in the
  // list's own spelling.
  EXPECT_EQ(validator->getLocaleMediaName(model.get(), OdString(u"ansi_a_(8.50_x_11.00_inches)")),
            OdString(u"ANSI A (8.50 x 11.00 Inches)"));
  // A new description: no size, printable area unknown, millimetres.
  const OdDbPlotMediaRecord fresh;
  EXPECT_EQ(fresh.m_topMargin, kMinusInfinity);
  EXPECT_EQ(fresh.m_units, 1);
}

TEST(PlotSettingsValidator, DeviceAndMediaSelection) {
  ValidatorFixture f;
  const OdSmartPtr<OdDbPlotSettingsValidatorImpl> validator =
      OdDbPlotSettingsValidatorImpl::createObject();
  const OdDbLayoutPtr model = f.layout(u"Model");
  // Unfilled lists know no device.
  EXPECT_EQ(validator->setPlotDevice(model.get(), OdString(u"None")), eInvalidInput);
  validator->refreshLists(nullptr);
  // The device is found in any letter case, but "None" is stored as "none_device", the name used
  // in files.
  ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(u"none")), eOk);
  const OdDbPlotSettingsImpl* impl = OdDbPlotSettingsImpl::getImpl(model.get());
  EXPECT_EQ(impl->m_plotDeviceName, OdString(u"none_device"));
  // No paper was named, so the device's default is taken, which for this device is the first of
  // its list.
  EXPECT_EQ(model->canonicalMediaName(), OdString(u"Letter_(8.50_x_11.00_Inches)"));
  double width = 0.0;
  double height = 0.0;
  model->paperSize(width, height);
  // The inch sheet is stored in millimetres: 8.5 x 25.4 = 215.9 and 11 x 25.4 = 279.4. Its margin
  // of 0.25 inches becomes 6.35.
  EXPECT_NEAR(width, 215.9, 1e-9);
  EXPECT_NEAR(height, 279.4, 1e-9);
  double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
  model->paperMargins(left, bottom, right, top);
  EXPECT_NEAR(left, 6.35, 1e-9);
  EXPECT_NEAR(top, 6.35, 1e-9);
  // The preferred name records a paper the caller asked for, so a default chosen by the validator
  // leaves it empty.
  EXPECT_TRUE(impl->m_preferredMediaName.isEmpty());

  // A locale name is accepted and stored as it is.
  ASSERT_EQ(validator->setCanonicalMediaName(model.get(), OdString(u"ISO A4 (210.00 x 297.00 MM)")),
            eOk);
  EXPECT_EQ(model->canonicalMediaName(), OdString(u"ISO A4 (210.00 x 297.00 MM)"));
  EXPECT_EQ(impl->m_preferredMediaName, OdString(u"ISO A4 (210.00 x 297.00 MM)"));
  // A paper the device does not list is refused, and so is a null settings pointer: as a result
  // code, not an exception.
  EXPECT_EQ(validator->setCanonicalMediaName(model.get(), OdString(u"No such paper")),
            eInvalidInput);
  EXPECT_EQ(validator->setCanonicalMediaName(nullptr, OdString(u"Letter")), eInvalidInput);

  // DWF6 without a paper named: its own default.
  ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(u"DWF6 ePlot.pc3")), eOk);
  EXPECT_EQ(model->canonicalMediaName(), OdString(u"ANSI_A_(8.50_x_11.00_Inches)"));
  EXPECT_EQ(validator->setPlotDevice(model.get(), OdString(u"Missing Plotter")), eInvalidInput);
  EXPECT_EQ(validator->setPlotDevice(model.get(), OdString()), eInvalidInput);

  // Paper units must suit the medium.
  EXPECT_EQ(validator->setPaperUnits(model.get(), 2), eInvalidInput);
  EXPECT_EQ(validator->setPaperUnits(model.get(), 3), eInvalidInput);
  EXPECT_EQ(validator->setPaperUnits(model.get(), 1), eOk);
  EXPECT_EQ(model->paperUnits(), OdDbPlotSettings::kMillimeters);
}

TEST(PlotSettingsValidator, SystemDevicesTheirDefaultsAndMargins) {
  ValidatorFixture f;
  f.attachSystem();
  const OdSmartPtr<OdDbPlotSettingsValidatorImpl> validator =
      OdDbPlotSettingsValidatorImpl::createObject();
  validator->refreshLists(nullptr);
  const OdDbLayoutPtr model = f.layout(u"Model");
  // Unlike "None", a system device is stored just as the caller spelled it, although it was found
  // in another letter case.
  ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(u"FAKE PLOTTER")), eOk);
  EXPECT_EQ(OdDbPlotSettingsImpl::getImpl(model.get())->m_plotDeviceName,
            OdString(u"FAKE PLOTTER"));
  EXPECT_EQ(model->canonicalMediaName(), OdString(u"Sheet_Two"));
  double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
  model->paperMargins(left, bottom, right, top);
  // paperMargins() hands the values out as left, bottom, right, top; they are put in the order of
  // fillPrintableArea() here, to give 1, 2, 3, 4.
  EXPECT_EQ(std::vector<double>({left, top, right, bottom}), std::vector<double>({1, 2, 3, 4}));
  // Millimetre media leave the drawing's inches alone.
  EXPECT_EQ(model->paperUnits(), OdDbPlotSettings::kInches);

  // A failed printable-area query is handed on.
  f.system.failFill = true;
  // The margins of this paper are still unknown, so selecting it needs the query, and the code of
  // the failed query becomes the setter's result.
  EXPECT_EQ(validator->setCanonicalMediaName(model.get(), OdString(u"Sheet_One")), eExtendedError);

  // Style sheets of the list, in any letter case; empty clears.
  EXPECT_EQ(validator->setStyleSheet(model.get(), OdString(u"MONO.CTB")), eOk);
  EXPECT_EQ(model->styleSheetName(), OdString(u"MONO.CTB"));
  EXPECT_EQ(validator->setStyleSheet(model.get(), OdString(u"other.ctb")), eInvalidInput);
  // A refused style sheet leaves the one set before in place.
  EXPECT_EQ(model->styleSheetName(), OdString(u"MONO.CTB"));
  EXPECT_EQ(validator->setStyleSheet(model.get(), OdString()), eOk);
  EXPECT_TRUE(model->styleSheetName().isEmpty());
}

TEST(PlotSettingsValidator, PreviousPaperSizeEntry) {
  ValidatorFixture f;
  const OdSmartPtr<OdDbPlotSettingsValidatorImpl> validator =
      OdDbPlotSettingsValidatorImpl::createObject();
  validator->refreshLists(nullptr);
  const OdDbLayoutPtr model = f.layout(u"Model");
  OdDbPlotSettingsImpl* impl = OdDbPlotSettingsImpl::getImpl(model.get());
  // A paper of no standard size, written straight into the implementation: 254 x 127 mm is 10 x 5
  // inches, and margins of 2.54 mm are 0.1 inches.
  impl->m_paperWidth = 254.0;
  impl->m_paperHeight = 127.0;
  impl->m_leftMargin = impl->m_topMargin = impl->m_rightMargin = impl->m_bottomMargin = 2.54;
  impl->m_paperUnits = OdDbPlotSettings::kInches;
  // This name stands for the size the settings already hold. The validator builds a paper from
  // that size, in the paper units of the settings, and adds it at the end of the list.
  ASSERT_EQ(validator->setCanonicalMediaName(model.get(), OdString(u"none_user_media")), eOk);
  const OdDbPlotMediaArray media = validator->mediaList();
  ASSERT_EQ(media.length(), 47u);
  // The 46 built-in papers have the indices 0 to 45, so the added one is 46. Its name shows the
  // size converted to inches with two decimals.
  EXPECT_EQ(narrowed(media[46].m_localeName), "Previous paper size (10.00 x 5.00 Inches)");
  EXPECT_DOUBLE_EQ(media[46].m_leftMargin, 0.1);
  // Converting to inches for the entry and back again must not change the size held by the
  // settings.
  EXPECT_NEAR(impl->m_paperWidth, 254.0, 1e-9);
  // Leaving the user size drops its entry again.
  ASSERT_EQ(
      validator->setCanonicalMediaName(model.get(), OdString(u"Letter_(8.50_x_11.00_Inches)")),
      eOk);
  EXPECT_EQ(validator->mediaList().length(), 46u);
}

TEST(PlotSettingsValidator, StandardAndCustomScales) {
  ValidatorFixture f;
  OdDbPlotSettingsValidator* validator = f.validator();
  const OdDbLayoutPtr model = f.layout(u"Model");
  // A factor, the result of setting it and the scale type it selects; for a refused factor the
  // type is not looked at.
  struct Case {
    double factor;
    OdResult result;
    OdInt16 type;
  };
  // A factor is accepted only if one of the standard scales has it: 0.125 gives type 20, while 0.3
  // and 1000 match none.
  for (const Case& c : {Case{1.0, eOk, 16}, Case{0.125, eOk, 20}, Case{1.0 / 1536.0, eOk, 1},
                        Case{1000.0, eInvalidInput, 0}, Case{0.3, eInvalidInput, 0}}) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(validator->setStandardScale(model.get(), c.factor), c.result);
    if (c.result == eOk) {
      EXPECT_EQ(model->standardScaleType(), c.type);
      EXPECT_TRUE(model->isUseStandardScale());
      EXPECT_DOUBLE_EQ(model->standardScaleFactor(), c.factor);
    }
  }
  // Type 34 is the highest one accepted. A standard type also fills in the custom scale, here 1 :
  // 8.
  EXPECT_EQ(validator->setStandardScaleType(model.get(), 35), eInvalidInput);
  EXPECT_EQ(validator->setStandardScaleType(model.get(), 34), eOk);
  double numerator = 0.0, denominator = 0.0;
  model->customScale(numerator, denominator);
  EXPECT_EQ(numerator, 1.0);
  EXPECT_EQ(denominator, 8.0);
  // Numerator and denominator both have to be greater than zero. A refused pair leaves the
  // standard scale in use; a valid one switches it off.
  EXPECT_EQ(validator->setCustomScale(model.get(), 1.0, 0.0), eInvalidInput);
  EXPECT_EQ(validator->setCustomScale(model.get(), -1.0, 2.0), eInvalidInput);
  EXPECT_TRUE(model->isUseStandardScale());
  EXPECT_EQ(validator->setCustomScale(model.get(), 1.0, 2.0), eOk);
  EXPECT_FALSE(model->isUseStandardScale());
}

TEST(PlotSettingsValidator, PlotTypesRotationAndFlags) {
  ValidatorFixture f;
  OdDbPlotSettingsValidator* validator = f.validator();
  const OdDbLayoutPtr model = f.layout(u"Model");
  const OdDbLayoutPtr paper = f.layout(u"Layout1");
  // The model layout cannot be plotted as a layout, and a paper layout cannot be plotted by its
  // limits. 6 lies outside the plot types for either.
  EXPECT_EQ(validator->setPlotType(model.get(), OdDbPlotSettings::kLayout), eInvalidInput);
  EXPECT_EQ(validator->setPlotType(paper.get(), OdDbPlotSettings::kLimits), eInvalidInput);
  EXPECT_EQ(validator->setPlotType(model.get(), 6), eInvalidInput);
  // Rotations count quarter turns from 0 to 3, so 3 is 270 degrees and 4 is refused.
  EXPECT_EQ(validator->setPlotRotation(model.get(), 4), eInvalidInput);
  EXPECT_EQ(validator->setPlotRotation(model.get(), 3), eOk);
  EXPECT_EQ(model->plotRotation(), OdDbPlotSettings::k270degrees);

  // Plotting the layout uncentres and undoes a fitted scale. (The new sheet has no overall
  // viewport yet, so the recompute after each change finds no view.)
  EXPECT_EQ(validator->setPlotCentered(paper.get(), true), eNullObjectId);
  // The flag is stored before the recompute runs, so it holds even though the call returned an
  // error.
  EXPECT_TRUE(paper->isPlotCentered());
  // Type 0 is scale to fit. It has no meaning for a whole layout, so the next call replaces it by
  // the factor 1.
  validator->setStandardScaleType(paper.get(), 0);
  validator->setPlotType(paper.get(), OdDbPlotSettings::kLayout);
  EXPECT_FALSE(paper->isPlotCentered());
  EXPECT_EQ(paper->standardScaleFactor(), 1.0);
  EXPECT_EQ(paper->plotType(), OdDbPlotSettings::kLayout);

  EXPECT_EQ(validator->setPlotWindow(model.get(), 5.0, 8.0, 1.0, 2.0), eOk);
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  model->plotWindow(x1, y1, x2, y2);
  // The corners were given as (5, 8) and (1, 2); the validator sorts each axis, so the lower left
  // corner always comes first.
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({1, 2, 5, 8}));
  EXPECT_EQ(validator->setZoomToPaperOnUpdate(model.get(), true), eOk);
  EXPECT_TRUE(model->plotFlags() & OdDbPlotSettings::kZoomToPaperOnUpdate);

  // The view name needs a database.
  const OdDbPlotSettingsPtr loose = OdDbPlotSettings::createObject();
  // This setter throws when the settings belong to no database, whereas recomputePlotData() below
  // returns the same code.
  try {
    validator->setPlotViewName(loose.get(), OdString(u"v"));
    ADD_FAILURE() << "a view name without a database";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNoDatabase);
  }
  EXPECT_EQ(validator->recomputePlotData(loose.get()), eNoDatabase);
  EXPECT_EQ(validator->setPlotType(nullptr, 0), eInvalidInput);
}

TEST(PlotSettingsValidator, ClosestMedia) {
  ValidatorFixture f;
  OdDbPlotSettingsValidator* validator = f.validator();
  const OdDbLayoutPtr model = f.layout(u"Model");
  struct Case {
    const OdChar* device;
    double width;
    double height;
    const char* media;
    OdInt16 rotation;
  };
  // Sizes are in millimetres. For 1682 x 1189 the DWF6 device supplies the sheet 1189 x 1682, so
  // the validator also turns the plot by a quarter, which is rotation 1.
  const Case cases[] = {
      {u"None", 297.0, 210.0, "ISO_A4_(297.00_x_210.00_MM)", 0},
      {u"None", 210.0, 297.0, "ISO_A4_(210.00_x_297.00_MM)", 0},
      {u"DWF6 ePlot.pc3", 1682.0, 1189.0, "ISO_full_bleed_2A0_(1189.00_x_1682.00_MM)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    // Clears the rotation that an earlier case may have left, so that the one checked below comes
    // from this call.
    ASSERT_EQ(validator->setPlotRotation(model.get(), 0), eOk);
    ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(c.device)), eOk);
    double width = c.width;
    double height = c.height;
    OdInt16 units = 1;
    EXPECT_EQ(validator->setClosestMedia(model.get(), width, height, units, false), eOk);
    EXPECT_EQ(narrowed(model->canonicalMediaName()), c.media);
    EXPECT_EQ(model->plotRotation(), c.rotation);
    EXPECT_EQ(units, 1);
  }
  double width = 10.0;
  double height = 10.0;
  // 3 lies past the last unit, pixels, and is refused before any paper is chosen.
  OdInt16 units = 3;
  EXPECT_EQ(validator->setClosestMedia(model.get(), width, height, units, false), eInvalidInput);
  // Pixels take only pixel media.
  ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(u"None")), eOk);
  units = 2;
  width = 800.0;
  height = 600.0;
  EXPECT_EQ(validator->setClosestMedia(model.get(), width, height, units, false), eOk);
  // 800 x 600 finds the sheet listed as 600 x 800, and the paper units of the layout follow the
  // medium to pixels.
  EXPECT_EQ(model->canonicalMediaName(), OdString(u"Super_VGA_(600.00_x_800.00_Pixels)"));
  EXPECT_EQ(model->paperUnits(), OdDbPlotSettings::kPixels);
}

TEST(PlotSettingsValidator, RecomputeFitsAndCentresTheWindow) {
  ValidatorFixture f;
  OdDbPlotSettingsValidator* validator = f.validator();
  const OdDbLayoutPtr model = f.layout(u"Model");
  ASSERT_EQ(validator->setPlotDevice(model.get(), OdString(u"None"),
                                     OdString(u"ISO_A4_(297.00_x_210.00_MM)")),
            eOk);
  ASSERT_EQ(validator->setPaperUnits(model.get(), 1), eOk);
  // The window and the plot type come before the fit and the centring, since every setter
  // recomputes from what is set so far.
  ASSERT_EQ(validator->setPlotWindow(model.get(), -10.0, -20.0, 90.0, 30.0), eOk);
  ASSERT_EQ(validator->setPlotType(model.get(), OdDbPlotSettings::kWindow), eOk);
  ASSERT_EQ(validator->setStandardScaleType(model.get(), 0), eOk);
  ASSERT_EQ(validator->setPlotCentered(model.get(), true), eOk);
  // Printable 282 x 170 mm: the 100 x 50 window fits by its width.
  EXPECT_NEAR(model->standardScaleFactor(), 2.82, 1e-9);
  double x = 0.0, y = 0.0;
  model->plotOrigin(x, y);
  // Centring halves the space left over: nothing in width, and (170 - 50 x 2.82) / 2 = 14.5 in
  // height.
  EXPECT_NEAR(x, 0.0, 1e-9);
  EXPECT_NEAR(y, 14.5, 1e-9);
  model->paperImageOrigin(x, y);
  // The paper image origin is the lower left corner of the window, (-10, -20), with its signs
  // turned.
  EXPECT_NEAR(x, 10.0, 1e-9);
  EXPECT_NEAR(y, 20.0, 1e-9);

  // Turned a quarter: printable 170 x 282, the origin's axes swap.
  ASSERT_EQ(validator->setPlotRotation(model.get(), 1), eOk);
  // Now 170 / 100 = 1.7 is smaller than 282 / 50 = 5.64. The space left over is (282 - 85) / 2 =
  // 98.5, and it shows up in x because the axes are swapped.
  EXPECT_NEAR(model->standardScaleFactor(), 1.7, 1e-9);
  model->plotOrigin(x, y);
  EXPECT_NEAR(x, (282.0 - 50.0 * 1.7) / 2.0, 1e-9);
  EXPECT_NEAR(y, 0.0, 1e-9);

  // With no paper the fit is 1 : 1.
  ASSERT_EQ(validator->resetToDefaults(model.get()), eOk);
  EXPECT_EQ(model->plotDeviceName(), OdString(u"None"));
  ASSERT_EQ(validator->setStandardScaleType(model.get(), 0), eOk);
  double numerator = 0.0, denominator = 0.0;
  model->customScale(numerator, denominator);
  EXPECT_EQ(denominator, 1.0);
  EXPECT_EQ(model->standardScaleFactor(), 1.0);
}

// A view that is missing or does not open ends the recompute with the open's code, as a result
// rather than an exception, and leaves the values derived from the view as they were.
TEST(PlotSettingsValidator, RecomputeWithoutAViewGivesTheOpensCode) {
  // Whether a view named Front is added and then erased, and the code expected from both the
  // setter and the recompute.
  struct Case {
    const char* what;
    bool addView;
    bool eraseView;
    OdResult expected;
  };
  const Case cases[] = {
      {"a view of the table", true, false, eOk},
      {"an erased view", true, true, eObjectWasErased},
      {"no view by that name", false, false, eNullObjectId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValidatorFixture f;
    OdDbPlotSettingsValidator* validator = f.validator();
    OdDbObjectId viewId;
    if (c.addView) {
      const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
      // The centre is not set and stays at the origin, which the corner expected below relies on.
      view->setName(OdString(u"Front"));
      view->setWidth(40.0);
      view->setHeight(20.0);
      viewId = oddbSymbolTableAdd(f.database->getViewTableId(), view.get());
    }
    const OdDbLayoutPtr model = f.layout(u"Model");
    // The name is stored without a look at the view table, so this succeeds even in the case that
    // has no such view.
    ASSERT_EQ(validator->setPlotViewName(model.get(), OdString(u"Front")), eOk);
    const OdGePoint2d before(7.0, 9.0);
    // A recognisable value written past the validator: if a failed recompute touched the origin,
    // it would no longer be (7, 9).
    OdDbPlotSettingsImpl::getImpl(model.get())->m_paperImageOrigin = before;
    if (c.eraseView)
      ASSERT_EQ(viewId.openObjectOrThrow(OdDb::kForWrite)->erase(true), eOk);
    // The plot type is stored first and the recompute comes after it, so the type is kView even
    // when the call returns an error.
    EXPECT_EQ(validator->setPlotType(model.get(), OdDbPlotSettings::kView), c.expected);
    EXPECT_EQ(model->plotType(), OdDbPlotSettings::kView);
    EXPECT_EQ(validator->recomputePlotData(model.get()), c.expected);
    double x = 0.0, y = 0.0;
    model->paperImageOrigin(x, y);
    if (c.expected == eOk) {
      // The view's corner, 20 x 10 off its centre, in millimetres of an inch sheet.
      EXPECT_NEAR(x, 20.0 * 25.4, 1e-9);
      EXPECT_NEAR(y, 10.0 * 25.4, 1e-9);
    } else {
      EXPECT_EQ(OdGePoint2d(x, y), before);
    }
  }
}

} // namespace

namespace {

// A second drawing is made for each measurement value, as the fixture's own one is always created
// with 0.
TEST(PlotSettingsValidator, LayoutCreationGoesThroughTheValidator) {
  for (const OdInt32 measurement : {0, 1}) {
    SCOPED_TRACE(measurement);
    ValidatorFixture f;
    const OdDbDatabasePtr database = f.scope.host().createDatabase(true, measurement);
    const OdDbLayoutPtr model = OdDbLayout::cast(
        database->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForRead).get());
    EXPECT_EQ(model->plotDeviceName(), OdString(u"None"));
    // The model layout gets the inch sheet whichever measurement the drawing has; only the paper
    // units of a newly created layout follow it.
    EXPECT_EQ(model->canonicalMediaName(), OdString(u"Letter_(8.50_x_11.00_Inches)"));
    EXPECT_EQ(model->plotType(), OdDbPlotSettings::kDisplay);
    // Type 0 with the standard scale in use means that a new model layout is scaled to fit.
    EXPECT_EQ(model->standardScaleType(), 0);
    EXPECT_TRUE(model->isUseStandardScale());
    double width = 0.0;
    double height = 0.0;
    model->paperSize(width, height);
    EXPECT_NEAR(width, 215.9, 1e-9);
    EXPECT_NEAR(height, 279.4, 1e-9);
    // A new sheet of a metric drawing is in millimetres.
    const OdDbObjectId layoutId = database->createLayout(OdString(u"Extra"));
    const OdDbLayoutPtr extra = OdDbLayout::cast(layoutId.openObjectOrThrow(OdDb::kForRead).get());
    EXPECT_EQ(extra->paperUnits(),
              measurement == 1 ? OdDbPlotSettings::kMillimeters : OdDbPlotSettings::kInches);
  }
}

} // namespace
