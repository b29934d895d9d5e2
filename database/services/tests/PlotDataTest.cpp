// The plot-data extension of plot settings and layouts: reads through the settings, setters of
// scale and style sheet that change nothing, refused shade-plot modes raised as errors, and the
// shared copy.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbAbstractPlotData.h"
#include "database/entities/objects/OdDbAbstractPlotDataForDbViewport.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbPlotSettings.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

struct PlotDataFixture {
  PlotDataFixture() : database(scope.host().createDatabase(true, 0)) {}

  // Gives direct access to the stored fields, so a test can set up values without going through
  // the setters it is checking.
  static OdDbPlotSettingsImpl& fields(const OdDbPlotSettingsPtr& settings) {
    return *OdDbPlotSettingsImpl::getImpl(settings.get());
  }

  // The scope is declared first so that it is destroyed last, after the database created in it.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST(PlotData, PlotSettingsAndLayoutsAnswerThroughTheirSettings) {
  PlotDataFixture fixture;
  const OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
  // The cast returns the extension that serves the class and not the settings themselves, which is
  // why every call below passes the object again.
  const OdDbAbstractPlotDataPtr data = OdDbAbstractPlotData::cast(settings.get());
  ASSERT_FALSE(data.isNull());
  EXPECT_FALSE(OdDbAbstractPlotData::cast(OdDbLayout::createObject().get()).isNull());
  // The extension checks the class of the object it is given, and a database is not plot settings.
  EXPECT_THROW(data->shadePlot(fixture.database.get()), OdError_NotThatKindOfClass);

  // The custom scale is the quotient of the two fields: 1.0 / 50.0 = 0.02. The standard scale type
  // is kept separately and still reads 16.
  PlotDataFixture::fields(settings).m_customScaleNumerator = 1.0;
  PlotDataFixture::fields(settings).m_customScaleDenominator = 50.0;
  PlotDataFixture::fields(settings).m_styleSheetName = u"monochrome.ctb";
  EXPECT_DOUBLE_EQ(data->customScale(settings.get()), 0.02);
  EXPECT_TRUE(data->useStandardScale(settings.get()));
  EXPECT_EQ(data->stdScaleType(settings.get()), 16);
  EXPECT_EQ(data->plotStyleSheet(settings.get()), OdString(u"monochrome.ctb"));
  // Scale and sheet are set through the layout, not here.
  data->setStdScaleType(settings.get(), 3);
  data->setCustomScale(settings.get(), 4.0);
  data->setPlotStyleSheet(settings.get(), u"other.ctb");
  EXPECT_EQ(data->stdScaleType(settings.get()), 16);
  EXPECT_DOUBLE_EQ(data->customScale(settings.get()), 0.02);
  EXPECT_EQ(data->plotStyleSheet(settings.get()), OdString(u"monochrome.ctb"));

  data->setPlotHidden(settings.get(), true);
  EXPECT_TRUE(data->plotHidden(settings.get()));
  data->setModelType(settings.get(), true);
  EXPECT_TRUE(data->isModelType(settings.get()));
  // The two answers must be opposites: exactly one of wireframe and raster holds.
  EXPECT_NE(data->isPlotWireframe(settings.get()), data->isPlotAsRaster(settings.get()));
}

TEST(PlotData, ShadePlotModesThatNeedAnObjectAreRefusedWithoutOne) {
  PlotDataFixture fixture;
  const OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
  const OdDbAbstractPlotDataPtr data = OdDbAbstractPlotData::cast(settings.get());
  data->setShadePlot(settings.get(), 2);
  EXPECT_EQ(data->shadePlot(settings.get()), 2);
  // The error is caught by hand because its code is checked as well, not only its type.
  try {
    data->setShadePlot(settings.get(), 4);
    FAIL() << "mode 4 without an object was accepted";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // The refused call must leave the earlier mode 2 in place. The same mode 4 is accepted below
  // once it comes with the id of a visual style.
  EXPECT_EQ(data->shadePlot(settings.get()), 2);

  const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
  const OdDbObjectId styleId = fixture.database->addObject(style.get());
  data->setShadePlot(settings.get(), 4, styleId);
  EXPECT_EQ(data->shadePlot(settings.get()), 4);
  EXPECT_EQ(data->shadePlotId(settings.get()), styleId);
}

TEST(PlotData, CopyingIntoPlotSettingsChangesOnlyShadePlotAndHidePlot) {
  PlotDataFixture fixture;
  const OdDbPlotSettingsPtr source = OdDbPlotSettings::createObject();
  const OdDbPlotSettingsPtr target = OdDbPlotSettings::createObject();
  const OdDbAbstractPlotDataPtr data = OdDbAbstractPlotData::cast(target.get());
  const OdDbObjectId styleId = fixture.database->addObject(OdDbVisualStyle::createObject().get());
  source->setShadePlot(OdDbPlotSettings::kVisualStyle, styleId);
  source->setPlotHidden(true);
  // The sheet and the scale of the source are made different from the target's, so the checks
  // would notice if they were copied too.
  PlotDataFixture::fields(source).m_styleSheetName = u"source.ctb";
  PlotDataFixture::fields(source).m_stdScaleType = 3;

  data->setPropsFrom(target.get(), source.get());

  EXPECT_EQ(target->shadePlot(), OdDbPlotSettings::kVisualStyle);
  EXPECT_EQ(target->shadePlotId(), styleId);
  EXPECT_TRUE(target->plotHidden());
  // This is the target's own value, where a copied one would be 3.
  EXPECT_EQ(target->stdScaleType(), 16);
  EXPECT_TRUE(target->getCurrentStyleSheet().isEmpty());
  EXPECT_THROW(data->setPropsFrom(target.get(), fixture.database.get()),
               OdError_NotThatKindOfClass);
}

// Viewport scales in the plot-settings numbering, both ways.
TEST(PlotData, ViewportScalesTranslateBothWays) {
  struct Row {
    OdInt32 viewportType;
    OdInt32 plotType;
  };
  // The mapping is not one to one: viewport types 1 and 2 both become 16, and so does the unknown
  // 77.
  for (const Row& row : {Row{0, 0}, Row{1, 16}, Row{2, 16}, Row{3, 17}, Row{18, 32}, Row{19, 1},
                         Row{30, 12}, Row{31, 34}, Row{32, 13}, Row{34, 15}, Row{77, 16}})
    EXPECT_EQ(oddbViewportScaleToPlotScale(row.viewportType), row.plotType) << row.viewportType;
  // Going back, 16 gives 2 and never 1, so a viewport type of 1 does not survive the round trip.
  // The unknown 99 also falls back to 2.
  for (const Row& row : {Row{0, 0}, Row{19, 1}, Row{30, 12}, Row{32, 13}, Row{34, 15}, Row{2, 16},
                         Row{3, 17}, Row{18, 32}, Row{-1, 33}, Row{31, 34}, Row{2, 99}})
    EXPECT_EQ(oddbPlotScaleToViewportScale(row.plotType), row.viewportType) << row.plotType;
}

TEST(PlotData, ViewportsAnswerThroughTheirOwnPlotProperties) {
  PlotDataFixture fixture;
  const OdDbViewportPtr viewport = OdDbViewport::createObject();
  // The scale of a viewport is its height over its view height, here 10 / 10 = 1, which reads as
  // standard type 16. With a view height of 7 it is about 1.43, which matches no standard scale.
  viewport->setHeight(10.0);
  viewport->setViewHeight(10.0);
  const OdDbAbstractPlotDataPtr data = OdDbAbstractPlotData::cast(viewport.get());
  ASSERT_FALSE(data.isNull());
  // Viewports have an extension class of their own, which explains why several answers here differ
  // from those for plot settings.
  EXPECT_EQ(data->getRxClass()->name(), OdString(u"OdDbAbstractPlotDataForDbViewport"));
  EXPECT_TRUE(data->useStandardScale(viewport.get()));
  EXPECT_EQ(data->stdScaleType(viewport.get()), 16);
  viewport->setViewHeight(7.0);
  EXPECT_FALSE(data->useStandardScale(viewport.get()));
  // Setting a standard scale keeps the height and changes the view height: 10 / 1 = 10.
  data->setStdScaleType(viewport.get(), 16);
  EXPECT_DOUBLE_EQ(viewport->viewHeight(), 10.0);
  // For type 33 the custom scale becomes 0.001, so the view is far from 1:1 when the next call is
  // made.
  data->setStdScaleType(viewport.get(), 33);
  EXPECT_DOUBLE_EQ(data->customScale(viewport.get()), 0.001);
  // An unknown type is treated like 16, which brings the view height back to 10.
  data->setStdScaleType(viewport.get(), 99);
  EXPECT_DOUBLE_EQ(viewport->viewHeight(), 10.0);

  // Modes that need an object are stored as given; hide plot is the hidden-lines bit.
  data->setShadePlot(viewport.get(), 4);
  EXPECT_EQ(data->shadePlot(viewport.get()), 4);
  data->setPlotHidden(viewport.get(), true);
  EXPECT_TRUE(viewport->hiddenLinesRemoved());
  // The call has no effect: a viewport reports the model type whatever is set.
  data->setModelType(viewport.get(), false);
  EXPECT_TRUE(data->isModelType(viewport.get()));

  // The copy starts with the same size and no shade-plot object, so the mode, the id and the
  // hidden-lines bit checked below can only come from setPropsFrom.
  const OdDbViewportPtr copy = OdDbViewport::createObject();
  copy->setHeight(10.0);
  copy->setViewHeight(10.0);
  const OdDbObjectId styleId = fixture.database->addObject(OdDbVisualStyle::createObject().get());
  data->setShadePlot(viewport.get(), 4, styleId);
  data->setPropsFrom(copy.get(), viewport.get());
  EXPECT_EQ(copy->shadePlot(), 4);
  EXPECT_EQ(copy->shadePlotId(), styleId);
  EXPECT_TRUE(copy->hiddenLinesRemoved());
}

} // namespace
