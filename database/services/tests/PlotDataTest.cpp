// The plot-data extension of plot settings and layouts: reads through the settings, setters of
// scale and style sheet that change nothing, refused shade-plot modes raised as errors, and the
// shared copy.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbAbstractPlotData.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbPlotSettings.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

struct PlotDataFixture {
  PlotDataFixture() : database(scope.host().createDatabase(true, 0)) {}

  static OdDbPlotSettingsImpl& fields(const OdDbPlotSettingsPtr& settings) {
    return *OdDbPlotSettingsImpl::getImpl(settings.get());
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST(PlotData, PlotSettingsAndLayoutsAnswerThroughTheirSettings) {
  PlotDataFixture fixture;
  const OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
  const OdDbAbstractPlotDataPtr data = OdDbAbstractPlotData::cast(settings.get());
  ASSERT_FALSE(data.isNull());
  EXPECT_FALSE(OdDbAbstractPlotData::cast(OdDbLayout::createObject().get()).isNull());
  EXPECT_THROW(data->shadePlot(fixture.database.get()), OdError_NotThatKindOfClass);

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
  EXPECT_NE(data->isPlotWireframe(settings.get()), data->isPlotAsRaster(settings.get()));
}

TEST(PlotData, ShadePlotModesThatNeedAnObjectAreRefusedWithoutOne) {
  PlotDataFixture fixture;
  const OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
  const OdDbAbstractPlotDataPtr data = OdDbAbstractPlotData::cast(settings.get());
  data->setShadePlot(settings.get(), 2);
  EXPECT_EQ(data->shadePlot(settings.get()), 2);
  try {
    data->setShadePlot(settings.get(), 4);
    FAIL() << "mode 4 without an object was accepted";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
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
  PlotDataFixture::fields(source).m_styleSheetName = u"source.ctb";
  PlotDataFixture::fields(source).m_stdScaleType = 3;

  data->setPropsFrom(target.get(), source.get());

  EXPECT_EQ(target->shadePlot(), OdDbPlotSettings::kVisualStyle);
  EXPECT_EQ(target->shadePlotId(), styleId);
  EXPECT_TRUE(target->plotHidden());
  EXPECT_EQ(target->stdScaleType(), 16);
  EXPECT_TRUE(target->getCurrentStyleSheet().isEmpty());
  EXPECT_THROW(data->setPropsFrom(target.get(), fixture.database.get()),
               OdError_NotThatKindOfClass);
}

} // namespace
