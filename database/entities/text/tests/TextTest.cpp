/*
 * Checks the behaviour of a text in a drawing: its setters, audit and fields, the alignment that
 * derives position, rotation, height or width factor from the alignment point, and drawing and
 * transforming. The fixture starts the font module and registers the classes, and its measure
 * function supplies text widths independently of the text under test, so expected positions can be
 * computed from them. Drawing tests send the text to recorders and examine what arrives. Alignment
 * runs on request, when a changed text is closed, and during a draw after its style has changed.
 */
#include "database/entities/text/OdDbText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/testsupport/OdTestViewportTextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// The measured box of a string in the built-in font the texts of these tests use.
struct Box {
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  // Where the next character would start. For a string that ends in a space it lies beyond
  // maxPoint, which covers only the visible strokes.
  OdGePoint3d endPoint;
};

class TextTest : public ::testing::Test {
protected:
  // Fonts and classes are ready before the style table is added and before any test creates a
  // text. The destructor undoes the registrations in reverse order.
  TextTest() {
    odInitFontModule();
    OdDbField::registerClass();
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbTextObjectContextData::rxInit();
    standardStyle = db.addTextStyleTable();
  }
  ~TextTest() override {
    OdDbTextObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
    OdDbField::unregisterClass();
    odUninitFontModule();
  }

  // A text in the drawing, open for write.
  OdDbTextPtr addText(const OdChar* string, const OdGePoint3d& position) {
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString(string));
    text->setPosition(position);
    db.database->addObject(text.get(), db.modelSpaceId);
    return text;
  }

  // Measures a string as it lies from the origin along the x axis, without slant and at the given
  // height: the standard style is loaded first, then its size and slant are overridden. The length
  // -1 means up to the terminating null. Tests use the results as distances from a text's
  // position.
  Box measure(const OdChar* string, double size) {
    OdGiTextStyle style;
    oddbGetGiTextStyle(standardStyle, style);
    style.setTextSize(size);
    style.setObliquingAngle(0.0);
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db.database.get());
    Box box;
    context.textExtentsByVectorizing(style, string, -1, 0, box.minPoint, box.maxPoint,
                                     &box.endPoint);
    return box;
  }

  static ExSystemServices& fileServices() {
    static ExSystemServices services;
    return services;
  }

  // Built in this order, so the services are in place before the drawing and before the
  // constructor body starts the font module.
  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase db;
  OdDbObjectId standardStyle;
};

// ---------------------------------------------------------------------------------------------
// Text

TEST_F(TextTest, TextDefaultsAndCheckedSetters) {
  const OdDbTextPtr text = OdDbText::createObject();
  EXPECT_EQ(text->height(), 1.0);
  EXPECT_EQ(text->widthFactor(), 1.0);
  EXPECT_EQ(text->horizontalMode(), OdDb::kTextLeft);
  EXPECT_EQ(text->verticalMode(), OdDb::kTextBase);

  // Slant is accepted from -85 to 85 degrees, bounds included, after full turns are taken off: 370
  // - 360 = 10 passes, while 86 is refused. The setter works in radians.
  EXPECT_EQ(odTestCodeOf([&] { text->setOblique(86.0 * kDegree); }), eInvalidInput);
  text->setOblique(-85.0 * kDegree);
  EXPECT_NEAR(text->oblique(), -85.0 * kDegree, 1e-12);
  text->setOblique(370.0 * kDegree);
  EXPECT_NEAR(text->oblique(), 10.0 * kDegree, 1e-12);
  text->setRotation(2e16);
  EXPECT_EQ(text->rotation(), 0.0);
  EXPECT_EQ(odTestCodeOf([&] { text->setNormal(OdGeVector3d(0, 0, 1e-12)); }), eInvalidInput);

  text->mirrorInX(true);
  text->mirrorInY(true);
  EXPECT_EQ(OdDbTextImpl::getImpl(text)->m_generationFlags, 0x06);
  text->mirrorInX(false);
  EXPECT_TRUE(text->isMirroredInY());
  EXPECT_FALSE(text->isMirroredInX());

  // Points are kept in the plane of the normal and handed out in world coordinates.
  text->setNormal(OdGeVector3d(0, 1, 1));
  text->setPosition(OdGePoint3d(1, 2, 3));
  // Position and alignment point share one stored elevation, so the point set last decides it.
  // Along the normal (0, 1, 1) / sqrt(2) the position lies at 5 / sqrt(2), about 3.54, and this
  // point at (-1 + 1) / sqrt(2) = 0, which is the elevation checked below.
  text->setAlignmentPoint(OdGePoint3d(4, -1, 1));
  expectPoint(text->alignmentPoint(), OdGePoint3d(4, -1, 1));
  OdGePoint3d inPlane(4, -1, 1);
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(text->normal()));
  EXPECT_NEAR(OdDbTextImpl::getImpl(text)->m_elevation, inPlane.z, 1e-12);
}

TEST_F(TextTest, TextAuditMessagesAndRepairs) {
  OdDbTextPtr text = addText(u"A", OdGePoint3d(0, 0, 0));
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(text);
  // Set on the implementation object to get past the checks of the setters; setOblique, for one,
  // would refuse 100 degrees.
  impl->m_height = 0.0;
  impl->m_widthFactor = -2.0;
  impl->m_oblique = 100.0 * kDegree;
  text->downgradeToRead();
  OdDbDatabaseImpl::getImpl(db.database.get())->m_header.m_TEXTSIZE = 2.5;

  OdTestAuditInfo check;
  text->audit(&check);
  // Three bad values give four messages: one for each value and a closing one for the entity as a
  // whole.
  ASSERT_EQ(check.m_errors.size(), 4u);
  EXPECT_EQ(check.m_errors[0].value, OdString(u"Height (0)"));
  EXPECT_EQ(check.m_errors[0].validation, OdString(u"Not >0"));
  // The repair sets the drawing's TEXTSIZE, and says so.
  EXPECT_EQ(check.m_errors[0].defaultValue, OdString(u"Set to 2.5"));
  EXPECT_EQ(check.m_errors[1].value, OdString(u"WidthFactor (-2)"));
  EXPECT_EQ(check.m_errors[2].value, OdString(u"ObliqueAngle (100)"));
  EXPECT_EQ(check.m_errors[2].validation, OdString(u"Not -85.000000..85.000000 degrees"));
  EXPECT_EQ(check.m_errors[2].defaultValue, OdString(u"Set to 0.000000 degrees"));
  EXPECT_EQ(check.m_errors[3].validation, OdString(u"Invalid"));
  EXPECT_EQ(check.m_errors[3].defaultValue, OdString(u"Set to Default"));
  EXPECT_EQ(check.errorsFound(), 4);
  EXPECT_EQ(impl->m_height, 0.0); // nothing repaired outside fix mode

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  // Repairing changes the text, so it has to be open for write again; the first pass only reports
  // and works on a text open for read.
  text->upgradeToWrite();
  text->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 4);
  EXPECT_EQ(impl->m_height, 2.5);
  EXPECT_EQ(impl->m_widthFactor, 1.0);
  EXPECT_EQ(impl->m_oblique, 0.0);
}

TEST_F(TextTest, TextFieldsDriveAndLeaveTheString) {
  OdDbTextPtr text = addText(u"typed", OdGePoint3d(0, 0, 0));
  const OdDbFieldPtr field = OdDbField::createObject();
  field->setEvaluatorId(OdString(u"_text"));
  field->setEvaluatedText(OdString(u"value"));
  field->appendChildField(OdDbObjectId());
  // The string follows the field at once: the typed text is replaced by the field's value without
  // a separate evaluation call here.
  text->setField(OdString(u"TEXT"), field);
  EXPECT_EQ(text->textString(), OdString(u"value"));
  EXPECT_FALSE(text->getField(OdString(u"TEXT")).isNull());

  // Typing over a driven text removes its field and keeps what was typed.
  text->setTextString(OdString(u"again"));
  EXPECT_TRUE(text->getField(OdString(u"TEXT")).isNull());
  EXPECT_EQ(text->textString(), OdString(u"again"));
}

// ---------------------------------------------------------------------------------------------
// TextAlignment

TEST_F(TextTest, TextAlignmentLeftBaselineAndVerticalModes) {
  OdDbTextPtr text = addText(u"AB", OdGePoint3d(5, 5, 2));
  text->setAlignmentPoint(OdGePoint3d(3, 3, 2));
  // Left and baseline mode does not use the alignment point, so it goes back to (0, 0) in the
  // text's plane. The elevation 2 stays, as the position shares it.
  text->adjustAlignment();
  expectPoint(text->alignmentPoint(), OdGePoint3d(0, 0, 2));
  expectPoint(text->position(), OdGePoint3d(5, 5, 2));

  text->setHeight(2.0);
  text->setAlignmentPoint(OdGePoint3d(10, 10, 0));
  struct Row {
    OdDb::TextVertMode vertical;
    double offset;
  };
  const OdFont* font = OdGiTextStyle().font();
  ASSERT_NE(font, nullptr);
  // The font's height above the baseline is scaled to the text height, and its depth below by the
  // same factor. With 6 above and 2 below, a text of height 2 would stand 2 / 6 * 2 = 0.67 above
  // its alignment point in bottom mode.
  const double bottom = std::fabs(font->getBelow()) / font->getAbove() * 2.0;
  for (const Row& row :
       {Row{OdDb::kTextTop, -2.0}, Row{OdDb::kTextVertMid, -1.0}, Row{OdDb::kTextBottom, bottom}}) {
    SCOPED_TRACE(int(row.vertical));
    // One text serves all rows: each alignment starts from the alignment point, not from the
    // position the previous row left.
    text->setVerticalMode(row.vertical);
    text->adjustAlignment();
    expectPoint(text->position(), OdGePoint3d(10, 10 + row.offset, 0));
  }

  // Modes outside the tables are never realigned.
  OdDbTextImpl::getImpl(text)->m_verticalMode = 4;
  text->setPosition(OdGePoint3d(1, 1, 0));
  text->adjustAlignment();
  expectPoint(text->position(), OdGePoint3d(1, 1, 0));
  const OdDbTextPtr loose = OdDbText::createObject();
  loose->setHorizontalMode(OdDb::kTextRight);
  EXPECT_EQ(odTestCodeOf([&] { loose->adjustAlignment(); }), eNoDatabase);
}

TEST_F(TextTest, TextAlignmentRightAndCenterFromTheMeasuredBox) {
  const OdFont* font = OdGiTextStyle().font();
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->isShxFont());
  struct Row {
    const OdChar* string;
    OdDb::TextHorzMode mode;
  };
  for (const Row& row : {Row{u"AB", OdDb::kTextRight}, Row{u"AB ", OdDb::kTextRight},
                         Row{u"AB", OdDb::kTextCenter}}) {
    SCOPED_TRACE(int(row.mode));
    OdDbTextPtr text = addText(row.string, OdGePoint3d(0, 0, 0));
    text->setHorizontalMode(row.mode);
    text->setAlignmentPoint(OdGePoint3d(20, 4, 0));
    text->adjustAlignment();
    const Box box = measure(row.string, 1.0);
    const bool trailingSpace = row.string[2] == u' ';
    double offset = 0.0;
    if (row.mode == OdDb::kTextRight) {
      // An SHX text ends at its box, unless a trailing space keeps its advance.
      offset = trailingSpace ? -box.endPoint.x : -box.maxPoint.x;
    } else {
      // The gap before the first stroke counts on both sides, but only when it is positive. With
      // strokes from 0.2 to 1.8 the offset is -(1.8 + 0.2) / 2 = -1.0; from -0.2 to 1.8 it is
      // -0.9.
      offset = -(box.maxPoint.x + (box.minPoint.x > 0.0 ? box.minPoint.x : 0.0)) / 2.0;
    }
    expectPoint(text->position(), OdGePoint3d(20 + offset, 4, 0));
  }
  // The trailing space widens the right-aligned text.
  EXPECT_GT(measure(u"AB ", 1.0).endPoint.x, measure(u"AB", 1.0).maxPoint.x);
}

TEST_F(TextTest, TextAlignmentAlignedAndFit) {
  OdDbTextPtr text = addText(u"ABC", OdGePoint3d(1, 1, 0));
  text->setHorizontalMode(OdDb::kTextFit);
  // The baseline runs from (1, 1) to (1, 11): 10 units straight up, hence the rotation of 90
  // degrees. Fit keeps the height 2 and stretches the width, so the factor is 10 divided by the
  // length measured at that height.
  text->setAlignmentPoint(OdGePoint3d(1, 11, 0));
  text->setHeight(2.0);
  text->adjustAlignment();
  const double length = measure(u"ABC", 2.0).maxPoint.x;
  EXPECT_NEAR(text->rotation(), kPi / 2.0, 1e-12);
  EXPECT_NEAR(text->widthFactor(), 10.0 / length, 1e-9);
  EXPECT_EQ(text->height(), 2.0);

  // Aligned: the height follows the baseline, the width factor is 1.
  text->setHorizontalMode(OdDb::kTextAlign);
  text->adjustAlignment();
  // Width grows in step with height, so dividing by the length at height 1 gives the height that
  // fills the baseline. A length of 2.5 would give 10 / 2.5 = 4.
  EXPECT_NEAR(text->height(), 10.0 / measure(u"ABC", 1.0).maxPoint.x, 1e-9);
  EXPECT_EQ(text->widthFactor(), 1.0);

  // Coincident points: rotation 0, width factor 1. An empty aligned text keeps its height.
  text->setHorizontalMode(OdDb::kTextFit);
  text->setWidthFactor(3.0);
  // A baseline of length 0 has no direction and gives no factor; the 3.0 set just before shows
  // that the width factor is really reset.
  text->setAlignmentPoint(OdGePoint3d(1, 1, 0));
  text->adjustAlignment();
  EXPECT_EQ(text->rotation(), 0.0);
  EXPECT_EQ(text->widthFactor(), 1.0);
  text->setTextString(OdString());
  text->setHorizontalMode(OdDb::kTextAlign);
  text->setHeight(4.0);
  text->setAlignmentPoint(OdGePoint3d(9, 1, 0));
  text->adjustAlignment();
  EXPECT_EQ(text->height(), 4.0);
}

TEST_F(TextTest, TextAlignmentRunsOnCloseAfterAChange) {
  OdDbTextPtr text = addText(u"AB", OdGePoint3d(0, 0, 0));
  text->setHorizontalMode(OdDb::kTextRight);
  text->setAlignmentPoint(OdGePoint3d(10, 0, 0));
  const OdDbObjectId id = text->objectId();
  // There is no call to adjustAlignment here: closing a changed text does it. The id is taken
  // beforehand to open the text again.
  text->downgradeToRead();
  text.release();
  const OdDbTextPtr reopened = OdDbText::cast(id.openObjectOrThrow().get());
  expectPoint(reopened->position(), OdGePoint3d(10 - measure(u"AB", 1.0).maxPoint.x, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// TextDraw

TEST_F(TextTest, TextDrawCenteredAtTheAdjustedPosition) {
  OdDbTextPtr text = addText(u"ABC", OdGePoint3d(0, 0, 0));
  text->setHorizontalMode(OdDb::kTextCenter);
  text->setAlignmentPoint(OdGePoint3d(10, 2, 0));
  text->setRotation(kPi / 2.0);
  text->setHeight(2.5);
  text->adjustAlignment();
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(text);
  EXPECT_TRUE(recorder.m_drawAnswer);
  ASSERT_EQ(recorder.texts().size(), 1u);
  const OdTestGiText& drawn = recorder.texts()[0];
  expectPoint(drawn.position, text->position());
  EXPECT_NEAR(drawn.direction.x, 0.0, 1e-12);
  EXPECT_NEAR(drawn.direction.y, 1.0, 1e-12);
  EXPECT_EQ(drawn.text, OdString(u"ABC"));
  EXPECT_FALSE(drawn.raw);
  EXPECT_EQ(drawn.textSize, 2.5);
  // The position lies half the measured width before the alignment point, along the text.
  EXPECT_NEAR(text->position().x, 10.0, 1e-12);
  EXPECT_LT(text->position().y, 2.0);
}

TEST_F(TextTest, TextDrawExtentsMatchTheBoundingPoints) {
  OdDbTextPtr text = addText(u"Abc", OdGePoint3d(3, 4, 0));
  text->setHeight(2.0);
  text->setNormal(OdGeVector3d(0, 0, -1)); // unrotated ink fills the box; the plane turns over
  OdGePoint3dArray corners;
  text->getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4u);
  OdGeExtents3d box;
  for (const OdGePoint3d& corner : corners)
    box.addPoint(corner);
  OdGeExtents3d drawn;
  ASSERT_EQ(text->getGeomExtents(drawn), eOk);
  expectPoint(drawn.minPoint(), box.minPoint(), 1e-6);
  expectPoint(drawn.maxPoint(), box.maxPoint(), 1e-6);
}

TEST_F(TextTest, TextDrawRealignsAfterItsStyleChanged) {
  OdDbTextPtr text = addText(u"AB", OdGePoint3d(0, 0, 0));
  text->setTextStyle(standardStyle);
  text->setHorizontalMode(OdDb::kTextRight);
  text->setAlignmentPoint(OdGePoint3d(10, 0, 0));
  const OdDbObjectId id = text->objectId();
  text.release(); // closed: realigned to the left of the alignment point
  const double width = measure(u"AB", 1.0).maxPoint.x;
  {
    // The inner block closes the style before the text is drawn, so the change is in place when
    // the draw looks for it.
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(standardStyle.openObjectOrThrow(OdDb::kForWrite).get());
    style->setIsBackwards(true);
  }
  // The next draw notices the style's change and realigns once: backward text extends right.
  const OdDbTextPtr reopened = OdDbText::cast(id.openObjectOrThrow().get());
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(reopened);
  expectPoint(reopened->position(), OdGePoint3d(10 + width, 0, 0));
  ASSERT_EQ(recorder.texts().size(), 1u);
  EXPECT_TRUE(recorder.texts()[0].backward);
}

TEST_F(TextTest, TextDrawEmptyFieldOnAGreyBox) {
  OdDbTextPtr text = addText(u"ABC", OdGePoint3d(0, 0, 0));
  const OdDbFieldPtr field = OdDbField::createObject();
  text->setField(OdString(u"TEXT"), field);
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(text);
  // The order counts: the box is drawn first, so the dashes lie on top of it.
  ASSERT_EQ(recorder.primitives(), (std::vector<std::string>{"polygon(4)", "text"}));
  EXPECT_EQ(recorder.texts()[0].text, OdString(u"----"));
  const std::vector<std::string>& calls = recorder.traits().m_calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "trueColor"), calls.end());

  // Without field display the text itself is drawn.
  db.host.setFIELDDISPLAY(0);
  OdTestGiRecorder plain(db.database.get());
  plain.draw(text);
  ASSERT_EQ(plain.texts().size(), 1u);
  EXPECT_EQ(plain.texts()[0].text, OdString(u"ABC"));
}

TEST_F(TextTest, TextDrawAnnotativeTextAtTheCurrentScale) {
  // Scales 1:1 (the text's default context) and 1:2, each with its own position.
  auto* collection = static_cast<OdDbAnnotationScaleCollection*>(
      db.database->objectContextManager()->getContextCollection(
          OdString(kAnnotationScalesCollectionName)));
  auto addScale = [&](const OdChar* name, double drawingUnits) {
    // At 1:2 one paper unit stands for two drawing units, so a text has to be 2 / 1 = 2 times as
    // high in the model to keep its size on paper.
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    db.database->addObject(scale.get());
    return collection->setScaleContext(scale.get());
  };
  const OdDbAnnotationScalePtr full = addScale(u"1:1", 1.0);
  const OdDbAnnotationScalePtr half = addScale(u"1:2", 2.0);
  OdDbTextPtr text = addText(u"AB", OdGePoint3d(1, 1, 0));
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(text);
  auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
  impl->contextDataManager()->addSubManager(contexts);
  // Makes the record for one scale, with a position of its own. The default record goes with the
  // fields stored on the text itself, as the last checks of the test show.
  auto newData = [&](const OdDbAnnotationScale* scale, bool isDefault, const OdGePoint2d& at) {
    const OdDbTextObjectContextDataPtr data =
        OdDbTextObjectContextData::cast(OdDbTextObjectContextData::pseudoConstructor());
    data->setIsDefaultContext(isDefault);
    data->setAnnotationScaleId(scale->scaleId());
    data->setPosition(at);
    return data;
  };
  contexts->addContextData(newData(full, true, OdGePoint2d(1, 1)).get());
  contexts->addContextData(newData(half, false, OdGePoint2d(6, 1)).get());

  // At 1:2 the text is twice as high and stands where that scale puts it.
  ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);
  EXPECT_EQ(text->height(), 2.0);
  expectPoint(text->position(), OdGePoint3d(6, 1, 0));
  // Height is stored once, for the scale 1:1, so setting 3.0 at a factor of 2 stores 3.0 / 2 =
  // 1.5. Position is kept per scale instead: moving the text here changes the 1:2 record and
  // leaves the text's own (1, 1) alone.
  text->setHeight(3.0);
  EXPECT_EQ(impl->m_height, 1.5);
  text->setPosition(OdGePoint3d(7, 1, 0));
  expectPoint(impl->toWorld(impl->m_position), OdGePoint3d(1, 1, 0));

  // Ordinary display leaves it to the viewports; extents see it at the scale's size.
  OdTestGiRecorder display(db.database.get());
  display.draw(text);
  // The size depends on the viewport's scale, so the first pass draws nothing and answers false,
  // which asks for a draw in each viewport. A regen for extents gets the text in the first pass.
  EXPECT_FALSE(display.m_drawAnswer);
  EXPECT_TRUE(display.texts().empty());
  OdTestGiRecorder extents(db.database.get());
  extents.m_regenType = kOdGiRegenForExtents;
  extents.draw(text);
  EXPECT_TRUE(extents.m_drawAnswer);
  ASSERT_EQ(extents.texts().size(), 1u);
  EXPECT_EQ(extents.texts()[0].textSize, 3.0);
  expectPoint(extents.texts()[0].position, OdGePoint3d(7, 1, 0));

  // A viewport draws it at the scale's size; "AcadAnnoPO" turns it to face the viewer.
  const OdGeMatrix3d eyeToModel = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kXAxis);
  OdTestViewportTextRecorder viewport(db.database.get(), eyeToModel);
  viewport.draw(text);
  ASSERT_EQ(viewport.texts().size(), 1u);
  EXPECT_EQ(viewport.texts()[0].textSize, 3.0);
  expectPoint(OdGePoint3d::kOrigin + viewport.texts()[0].normal, OdGePoint3d(0, 0, 1));
  // The name has to be registered as an application before xdata is stored under it.
  const OdDbRegAppTableRecordPtr application = OdDbRegAppTableRecord::createObject();
  application->setName(OdString(u"AcadAnnoPO"));
  oddbSymbolTableAdd(db.database->getRegAppTableId(), application.get());
  const OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnoPO"));
  xdata->setNext(OdResBuf::newRbInt16(1070, 1).get());
  text->setXData(xdata);
  OdTestViewportTextRecorder facing(db.database.get(), eyeToModel);
  facing.draw(text);
  ASSERT_EQ(facing.texts().size(), 1u);
  OdGeVector3d towardsViewer = OdGeVector3d::kZAxis;
  towardsViewer.transformBy(eyeToModel);
  expectPoint(OdGePoint3d::kOrigin + facing.texts()[0].normal,
              OdGePoint3d::kOrigin + towardsViewer);

  // At the default scale the text's own values.
  ASSERT_EQ(collection->setCurrentContext(full.get()), eOk);
  // 1.5 and not the initial 1.0, because the height set at 1:2 changed the one stored height.
  EXPECT_EQ(text->height(), 1.5);
  expectPoint(text->position(), OdGePoint3d(1, 1, 0));
}

TEST_F(TextTest, TextDrawTransformsWithTheMirrorRules) {
  const Box box = measure(u"AB", 1.0);
  const double width = box.maxPoint.x - box.minPoint.x;
  // Named after the axis that stays in place: a plane with the x axis as its normal negates x, so
  // mirrorY mirrors about the y axis.
  const OdGeMatrix3d mirrorY =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis));
  const OdGeMatrix3d mirrorX =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis));

  // MIRRTEXT off: upright text moved back by its width.
  db.database->setMIRRTEXT(0);
  OdDbTextPtr text = addText(u"AB", OdGePoint3d(5, 1, 0));
  ASSERT_EQ(text->transformBy(mirrorY), eOk);
  EXPECT_NEAR(text->rotation(), 0.0, 1e-12);
  EXPECT_FALSE(text->isMirroredInX());
  // The text covers x from 5 to 5 + width, mirrored from -5 - width to -5. As it still reads to
  // the right, it has to start at the left end.
  expectPoint(text->position(), OdGePoint3d(-5 - width, 1, 0));
  EXPECT_NEAR(text->height(), 1.0, 1e-12);
  EXPECT_NEAR(text->widthFactor(), 1.0, 1e-12);

  // About the X axis the baseline moves down across the text.
  text = addText(u"AB", OdGePoint3d(5, 1, 0));
  ASSERT_EQ(text->transformBy(mirrorX), eOk);
  EXPECT_NEAR(text->rotation(), 0.0, 1e-12);
  // The strokes reach from 1 + min to 1 + max and land between -1 - max and -1 - min. An upright
  // text fills that band when its baseline is at -1 - (max + min).
  expectPoint(text->position(), OdGePoint3d(5, -1 - (box.maxPoint.y + box.minPoint.y), 0));

  // MIRRTEXT on: a backward text at the mirrored position.
  db.database->setMIRRTEXT(1);
  text = addText(u"AB", OdGePoint3d(5, 1, 0));
  ASSERT_EQ(text->transformBy(mirrorY), eOk);
  EXPECT_TRUE(text->isMirroredInX());
  EXPECT_NEAR(text->rotation(), 0.0, 1e-12);
  // The start is simply mirrored to -5 with no shift by the width, because a backward text runs to
  // the left from there.
  expectPoint(text->position(), OdGePoint3d(-5, 1, 0));
}

TEST_F(TextTest, TextDrawTransformedCopies) {
  OdDbTextPtr text = addText(u"AB", OdGePoint3d(1, 1, 0));
  text->setOblique(10.0 * kDegree);
  const OdGeMatrix3d stretch = OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0));
  // A stretch along one axis is refused in place and must leave the text as it was;
  // getTransformedCopy below accepts the same matrix.
  EXPECT_EQ(text->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);
  expectPoint(text->position(), OdGePoint3d(1, 1, 0));

  OdDbEntityPtr copy;
  ASSERT_EQ(text->getTransformedCopy(OdGeMatrix3d::scaling(2.0), copy), eOk);
  const OdDbTextPtr scaled = OdDbText::cast(copy.get());
  ASSERT_TRUE(scaled);
  EXPECT_NEAR(scaled->height(), 2.0, 1e-12);
  // The width factor is relative to the height, so a uniform scale changes height and position but
  // not the factor.
  EXPECT_NEAR(scaled->widthFactor(), 1.0, 1e-12);
  EXPECT_NEAR(scaled->oblique(), 10.0 * kDegree, 1e-12);
  expectPoint(scaled->position(), OdGePoint3d(2, 2, 0));
  EXPECT_EQ(scaled->textString(), OdString(u"AB"));

  // A copy accepts a stretch: the width factor takes it.
  text->setOblique(0.0);
  ASSERT_EQ(text->getTransformedCopy(stretch, copy), eOk);
  EXPECT_NEAR(OdDbText::cast(copy.get())->widthFactor(), 2.0, 1e-12);
  EXPECT_NEAR(OdDbText::cast(copy.get())->height(), 1.0, 1e-12);

  // A matrix that lays the text's up direction onto its baseline collapses the height; the width
  // factor stays finite.
  OdGeMatrix3d flatten;
  // Column 1 is the image of the y axis and becomes (1, 0, 0), the same as that of the x axis.
  // Nothing is left of the height, and a width factor found by dividing by it would not be finite;
  // 1.0 is expected instead.
  flatten.entry[0][1] = 1.0;
  flatten.entry[1][1] = 0.0;
  ASSERT_EQ(text->getTransformedCopy(flatten, copy), eOk);
  const OdDbTextPtr flat = OdDbText::cast(copy.get());
  EXPECT_NEAR(flat->height(), 0.0, 1e-12);
  EXPECT_EQ(flat->widthFactor(), 1.0);
}

} // namespace
