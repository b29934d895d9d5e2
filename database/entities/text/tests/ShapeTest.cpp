/*
 * Exercises OdDbShape, an entity that draws one numbered shape out of a shape file reached through
 * a text style. The fixture starts the font module and builds a drawing with a text font style and
 * a shape file style, and the tests create shapes against it. Much of the checking turns on the
 * link between a shape's name, its number and its style: setting a name searches the styles for
 * the number, and setting a number makes the name come from the style's file. The same link is
 * followed through DWG, DXF and R12 records, with host warnings where a name cannot be resolved.
 * Further tests cover transformation, audit and drawing.
 */
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// One instance serves the whole test program, so the pointer given to m_files stays valid while
// any fixture is being torn down.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Started fonts and a drawing whose text styles are "Standard" (a text font) and "Shapes" (the
// corpus shape file, whose one shape is 1 "MY-SHAPE").
class ShapeTest : public ::testing::Test {
protected:
  // The text font style is added before "Shapes". A search through the styles therefore has to
  // pass over a style that is no shape file before it finds MY-SHAPE.
  ShapeTest() : m_files(&fileServices()) {
    odInitFontModule();
    standardId = drawing.addTextStyleTable();
    shapesId = addShapeStyle(u"Shapes");
  }
  // The drawing is released by hand because members are destroyed only after this body, when the
  // font module its styles rely on would already have been stopped. An OdError is caught because
  // it must not leave a destructor.
  ~ShapeTest() override {
    drawing.database.release();
    try {
      odUninitFontModule();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odUninitFontModule failed: " << static_cast<int>(error.code());
    }
  }

  // Adds a text style record marked as a shape file and returns its id. The flag is what tells it
  // from a text font style: the last test shows that a shape pointing at a style without it draws
  // nothing.
  OdDbObjectId addShapeStyle(const OdChar* name) {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        drawing.database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
    record->setName(OdString(name));
    record->setIsShapeFile(true);
    OdString file;
    file = (std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/test_shape.shx").c_str();
    record->setFileName(file);
    return table->add(record.get());
  }

  // The shape takes the drawing's defaults but is not added to it, and its style is still unset.
  // Tests that need an object id, such as the audit one, add it themselves.
  OdDbShapePtr newShape() const {
    OdDbShapePtr shape = OdDbShape::createObject();
    shape->setDatabaseDefaults(drawing.database.get());
    return shape;
  }

  // Built in this order and destroyed in reverse, so the scope and the services surround the whole
  // life of the drawing.
  OdTestEntityScope m_scope;
  OdTestServicesScope m_files;
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
  OdDbObjectId shapesId;
};

TEST_F(ShapeTest, NamesAndNumbersThroughTheShapeFiles) {
  const OdDbShapePtr shape = newShape();
  // No style yet: the drawing's styles are searched in order.
  ASSERT_EQ(shape->setName(OdString(u"my-shape")), eOk);
  // The lower-case name still matches, and setting it also stored the style in which it was found.
  // name() then gives the spelling of the shape file, not the one passed in.
  EXPECT_EQ(shape->styleId(), shapesId);
  EXPECT_EQ(shape->shapeNumber(), 1);
  EXPECT_EQ(shape->name(), OdString(u"MY-SHAPE"));

  // A name that is not found is reported but not dropped: the number becomes 0 and name() goes on
  // returning the text that was asked for.
  EXPECT_EQ(shape->setName(OdString(u"NO-SUCH-SHAPE")), eRecordNotInTable);
  EXPECT_EQ(shape->shapeNumber(), 0);
  EXPECT_EQ(shape->name(), OdString(u"NO-SUCH-SHAPE"));

  // Setting the number forgets the name; the name comes back from the style's file.
  shape->setShapeNumber(1);
  EXPECT_EQ(shape->name(), OdString(u"MY-SHAPE"));
  shape->setShapeNumber(7);
  // The file has no shape 7, and the earlier name was forgotten with the new number, so nothing is
  // left to return.
  EXPECT_TRUE(shape->name().isEmpty());
}

TEST_F(ShapeTest, Transform) {
  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    double rotation;
    double oblique;
    double size;
    double widthFactor;
  };
  // A quarter turn adds to the rotation alone. The scale of 3 takes the size from 2 to 6, while
  // the width factor is a ratio to the size and stays at -2. Its negative sign means mirroring and
  // must survive each of the matrices.
  const Row rows[] = {
      {"identity", OdGeMatrix3d(), 0.5, 0.2, 2.0, -2.0},
      {"rotated", OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin),
       0.5 + kPi / 2, 0.2, 2.0, -2.0},
      {"scaled", OdGeMatrix3d::scaling(3.0), 0.5, 0.2, 6.0, -2.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbShapePtr shape = newShape();
    shape->setPosition(OdGePoint3d(1, 2, 0));
    shape->setRotation(0.5);
    shape->setOblique(0.2);
    shape->setSize(2.0);
    shape->setWidthFactor(-2.0);
    ASSERT_EQ(shape->transformBy(row.matrix), eOk);
    EXPECT_NEAR(shape->rotation(), row.rotation, 1e-9);
    EXPECT_NEAR(shape->oblique(), row.oblique, 1e-9);
    EXPECT_NEAR(shape->size(), row.size, 1e-9);
    EXPECT_NEAR(shape->widthFactor(), row.widthFactor, 1e-9);
  }

  // An oblique leaning the other way stays small under a rotation that wraps the rotation.
  const OdDbShapePtr leaning = newShape();
  leaning->setOblique(-0.3);
  leaning->setRotation(0.1);
  // Angles that come out of a transformation may be off by a full turn. The same lean could then
  // read 2π - 0.3, about 5.98, so the value is checked to come back as -0.3.
  ASSERT_EQ(leaning->transformBy(OdGeMatrix3d()), eOk);
  EXPECT_NEAR(leaning->oblique(), -0.3, 1e-9);

  // A shape of size 0 keeps its width factor instead of dividing by zero.
  const OdDbShapePtr flat = newShape();
  flat->setSize(0.0);
  flat->setWidthFactor(0.75);
  ASSERT_EQ(flat->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(flat->widthFactor(), 0.75);
  EXPECT_EQ(flat->size(), 0.0);

  // The position follows as a point; the plane goes through it.
  const OdDbShapePtr moved = newShape();
  moved->setPosition(OdGePoint3d(1, 2, 0));
  moved->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5)));
  EXPECT_TRUE(moved->position().isEqualTo(OdGePoint3d(1, 2, 5)));
  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(moved->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  // A point far from the position shows that the plane lies flat at z = 5 and does not merely
  // touch the shape.
  EXPECT_TRUE(plane.isOn(OdGePoint3d(9, 9, 5)));
}

TEST_F(ShapeTest, AuditErasesShapesWithoutStyleOrNumber) {
  struct Row {
    bool style;
    OdUInt16 number;
    bool fix;
    std::vector<const char16_t*> messages;
    bool erased;
  };
  // Style and number are reported separately, so a shape lacking both yields two errors but is
  // erased once. Without fix mode the errors are reported and the shape stays. The last row is
  // complete and must survive an audit with fixing on.
  const Row rows[] = {
      {false, 0, false, {u"Shape Style (font file) is not set", u"Shape number is not set"}, false},
      {false, 0, true, {u"Shape Style (font file) is not set", u"Shape number is not set"}, true},
      {true, 0, true, {u"Shape number is not set"}, true},
      {true, 1, true, {}, false},
  };
  for (const Row& row : rows) {
    // Tells the rows apart in a failure message: two messages with fixing give 21, one gives 11,
    // and the complete shape gives 1.
    SCOPED_TRACE(row.messages.size() * 10 + row.fix);
    const OdDbShapePtr shape = newShape();
    if (row.style)
      shape->setStyleId(shapesId);
    shape->setShapeNumber(row.number);
    // The audit may erase the shape, and the id is how the test can still ask about it afterwards.
    const OdDbObjectId id = drawing.database->addObject(shape.get(), drawing.modelSpaceId);
    OdTestAuditInfo audit;
    audit.setFixMode(row.fix);
    shape->audit(&audit);
    // Stops the test on a wrong count, since the loop below indexes both lists by the same k.
    ASSERT_EQ(audit.m_errors.size(), row.messages.size());
    for (std::size_t k = 0; k < row.messages.size(); ++k) {
      EXPECT_EQ(audit.m_errors[k].value, OdString(row.messages[k]));
      EXPECT_EQ(audit.m_errors[k].validation, OdString(u"Invalid"));
      EXPECT_EQ(audit.m_errors[k].defaultValue, OdString(u"Removed"));
    }
    EXPECT_EQ(audit.errorsFound(), OdInt32(row.messages.size()));
    // Fixing covers each of the errors found or none of them.
    EXPECT_EQ(audit.errorsFixed(), row.fix ? OdInt32(row.messages.size()) : 0);
    EXPECT_EQ(id.isErased(), row.erased);
  }
}

TEST_F(ShapeTest, DwgRoundTrip) {
  const OdDbShapePtr shape = newShape();
  shape->setStyleId(shapesId);
  shape->setShapeNumber(1);
  // This and the other values differ from the defaults and from each other, so a field that is
  // skipped or swapped on reading shows up. The doubles are exact binary fractions, which allows
  // comparison without a tolerance.
  shape->setNormal(OdGeVector3d(0, 0, -1));
  shape->setPosition(OdGePoint3d(1, 2, 3));
  shape->setSize(2.5);
  shape->setRotation(0.25);
  shape->setWidthFactor(-1.5);
  shape->setOblique(0.125);
  shape->setThickness(4.0);
  // The expected list is the same for both filer types and both versions, so the shape's own
  // fields have one layout throughout.
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1027}) {
      SCOPED_TRACE(int(type) * 100 + int(version));
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database);
      shape->writeDwgFields(filer.get());
      using Kind = OdTestFilerValueKind;
      const std::vector<Kind> kinds = filer->kinds();
      // The position comes first, then five doubles, the shape number, the normal and the style as
      // a hard pointer. These are compared with the end of the list because the base class data
      // comes before them.
      const std::vector<Kind> own = {Kind::Point3d, Kind::Double,   Kind::Double,
                                     Kind::Double,  Kind::Double,   Kind::Double,
                                     Kind::UInt16,  Kind::Vector3d, Kind::HardPointerId};
      EXPECT_EQ(std::vector<Kind>(kinds.end() - std::ptrdiff_t(own.size()), kinds.end()), own);
      filer->rewind();
      // The copy starts without a style or number, so both must come from the filer.
      const OdDbShapePtr copy = newShape();
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
      EXPECT_TRUE(copy->position().isEqualTo(OdGePoint3d(1, 2, 3)));
      EXPECT_EQ(copy->normal(), OdGeVector3d(0, 0, -1));
      EXPECT_EQ(copy->size(), 2.5);
      EXPECT_EQ(copy->rotation(), 0.25);
      EXPECT_EQ(copy->widthFactor(), -1.5);
      EXPECT_EQ(copy->oblique(), 0.125);
      EXPECT_EQ(copy->thickness(), 4.0);
      EXPECT_EQ(copy->shapeNumber(), 1);
      EXPECT_EQ(copy->styleId(), shapesId);
    }
  }
}

TEST_F(ShapeTest, DxfNamesAndWarnings) {
  // Group 70 without group 2 takes the name from the first style that has the shape.
  const OdTestDxfFilerPtr in =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  // The groups are put into the filer by hand, and after rewind() they are read as if they came
  // from a file.
  in->writeSubclassMarker(OdString(u"AcDbShape"));
  in->writePoint3d(10, OdGePoint3d(1, 1, 0));
  in->writeDouble(40, 3.0);
  in->writeInt16(70, 1);
  in->rewind();
  const OdDbShapePtr shape = newShape();
  ASSERT_EQ(shape->readDxfFields(in.get()), eOk);
  EXPECT_EQ(shape->shapeNumber(), 1);
  // No style was given in the groups; number 1 is enough, since "Shapes" is the style whose file
  // has it.
  EXPECT_EQ(shape->name(), OdString(u"MY-SHAPE"));
  EXPECT_EQ(shape->size(), 3.0);

  // Written with its name, not its number.
  const OdTestDxfFilerPtr out =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  shape->setStyleId(shapesId);
  shape->writeDxfFields(out.get());
  const std::vector<int> codes = out->groupCodes();
  // With the remaining properties at their defaults, the size is followed directly by the name.
  // Neither the number (70) nor a style handle (340) is written when the name is known.
  EXPECT_EQ(std::vector<int>(codes.end() - 4, codes.end()), (std::vector<int>{100, 10, 40, 2}));

  // A name that no shape file has: kept with number 0, and the host is told.
  const OdTestDxfFilerPtr unknown =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  unknown->writeSubclassMarker(OdString(u"AcDbShape"));
  unknown->writeString(2, OdString(u"GONE"));
  unknown->rewind();
  const OdDbShapePtr lost = newShape();
  // Emptied so that the single warning counted below is known to come from this read.
  drawing.host.m_warnings.clear();
  // An unknown name is not a read error: the record is accepted and the problem goes to the host
  // as a warning.
  ASSERT_EQ(lost->readDxfFields(unknown.get()), eOk);
  EXPECT_EQ(lost->shapeNumber(), 0);
  ASSERT_EQ(drawing.host.m_warnings.size(), 1u);
  EXPECT_EQ(drawing.host.m_warnings[0], OdString(u"Can't resolve Shape name \"GONE\""));

  // A shape whose name its shape file does not give (the file is missing) is written by its
  // number and style, with a warning; one without a number as well is left out.
  struct Row {
    OdDbObjectId style;
    OdUInt16 number;
    const char16_t* warning;
    std::vector<int> lastCodes;
  };
  // The file has no shape 9, so its name cannot be found. Without a style the record ends in the
  // number (70), and with one the style handle (340) follows. In the last row there is neither
  // name nor number and nothing is written. A null warning means that only the start of the
  // message is compared.
  const Row rows[] = {{OdDbObjectId(), 9, u"Shape Style (font file) is not set", {40, 70}},
                      {shapesId, 9, nullptr, {40, 70, 340}},
                      {shapesId, 0, nullptr, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    const OdDbShapePtr nameless = newShape();
    drawing.database->addObject(nameless.get(), drawing.modelSpaceId);
    nameless->setStyleId(row.style);
    nameless->setShapeNumber(row.number);
    // Writing needs no more than read access, so the write access left from adding and setting up
    // the shape is given up first.
    nameless->downgradeToRead();
    drawing.host.m_warnings.clear();
    const OdTestDxfFilerPtr file =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
    // Writes the complete entity. The decision to leave out a shape without name and number shows
    // here, as an empty list of codes.
    nameless->writeDxf(file.get());
    const std::vector<int> codes = file->groupCodes();
    if (row.lastCodes.empty())
      EXPECT_TRUE(codes.empty());
    else
      EXPECT_EQ(std::vector<int>(codes.end() - std::ptrdiff_t(row.lastCodes.size()), codes.end()),
                row.lastCodes);
    // One warning is due in each row, also when the shape is left out altogether.
    ASSERT_EQ(drawing.host.m_warnings.size(), 1u);
    if (row.warning)
      EXPECT_EQ(drawing.host.m_warnings[0], OdString(row.warning));
    else
      EXPECT_EQ(drawing.host.m_warnings[0].leftPart(28), OdString(u"Can't get Shape name without"));
    // The row with number 0 wrote nothing, so there is nothing to read back.
    if (codes.empty())
      continue;
    // Read back: the number and the style.
    const OdTestDxfFilerPtr fields =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
    nameless->writeDxfFields(fields.get());
    fields->rewind();
    const OdDbShapePtr back = newShape();
    drawing.database->addObject(back.get(), drawing.modelSpaceId);
    ASSERT_EQ(back->readDxfFields(fields.get()), eOk);
    EXPECT_EQ(back->shapeNumber(), row.number);
    EXPECT_EQ(back->styleId(), row.style);
    back->erase();
  }
}

TEST_F(ShapeTest, R12Forms) {
  const OdTestDxfFilerPtr in =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  // In the R12 form the coordinates arrive as single doubles, and group 38 is an elevation that
  // supplies z. Together they give the position (1, 2, 4).
  in->writeDouble(10, 1.0);
  in->writeDouble(20, 2.0);
  in->writeDouble(38, 4.0);
  in->writeString(2, OdString(u"MY-SHAPE"));
  in->writeDouble(40, 0.5);
  in->rewind();
  const OdDbShapePtr shape = newShape();
  ASSERT_EQ(shape->readDxfFieldsR12(in.get()), eOk);
  EXPECT_EQ(shape->position(), OdGePoint3d(1, 2, 4));
  EXPECT_EQ(shape->shapeNumber(), 1);
  EXPECT_EQ(shape->size(), 0.5);

  // Written for version 11 the record ends with the name, although the normal is reversed. The
  // AC1009 output further down ends with group 210 for that same normal.
  const OdTestDxfFilerPtr old =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(11), drawing.database);
  shape->setNormal(OdGeVector3d(0, 0, -1));
  shape->writeDxfFieldsR12(old.get());
  const std::vector<int> codes = old->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{10, 40, 2}));

  // A shape whose shape file does not name its number: the number follows the empty name.
  shape->setShapeNumber(9);
  const OdTestDxfFilerPtr numbered =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  shape->writeDxfFieldsR12(numbered.get());
  const std::vector<int> numberedCodes = numbered->groupCodes();
  // Group 2 is still written, holding an empty name, and the number comes right after it in 70.
  // The reversed normal set earlier adds the closing 210.
  EXPECT_EQ(std::vector<int>(numberedCodes.end() - 4, numberedCodes.end()),
            (std::vector<int>{40, 2, 70, 210}));
  numbered->rewind();
  const OdDbShapePtr back = newShape();
  // The empty name read first must not leave the number at 0: group 70 after it restores the 9.
  ASSERT_EQ(back->readDxfFieldsR12(numbered.get()), eOk);
  EXPECT_EQ(back->shapeNumber(), 9);
}

TEST_F(ShapeTest, DrawsThroughTheContextMirroredByANegativeWidth) {
  const OdDbShapePtr shape = newShape();
  shape->setStyleId(shapesId);
  shape->setShapeNumber(1);
  shape->setPosition(OdGePoint3d(5, 6, 0));
  shape->setSize(2.0);
  shape->setWidthFactor(-2.0);
  shape->setOblique(0.1);
  shape->setRotation(kPi / 2);
  OdTestGiRecorder recorder(drawing.database.get());
  recorder.draw(shape.get());
  EXPECT_TRUE(recorder.m_drawAnswer);
  ASSERT_EQ(recorder.shapes().size(), 1u);
  const OdTestGiShape& drawn = recorder.shapes()[0];
  EXPECT_EQ(drawn.number, 1);
  // The shape is drawn at the origin, because position and rotation are passed on as a pushed
  // transform.
  EXPECT_EQ(drawn.position, OdGePoint3d::kOrigin);
  EXPECT_EQ(drawn.textSize, 2.0);
  // The width factor of -2 is split in two: its size becomes the scale 2.0, and its sign becomes
  // the backward flag.
  EXPECT_EQ(drawn.xScale, 2.0);
  EXPECT_TRUE(drawn.backward);
  EXPECT_DOUBLE_EQ(drawn.obliquingAngle, 0.1);
  ASSERT_FALSE(recorder.pushedTransforms().empty());
  // A quarter turn takes (1, 0, 0) to (0, 1, 0), and the position (5, 6, 0) moves it on to (5, 7,
  // 0). The size of 2 is not part of this matrix, as it was handed over as the text size.
  OdGePoint3d tip(1, 0, 0);
  tip.transformBy(recorder.pushedTransforms()[0]);
  EXPECT_TRUE(tip.isEqualTo(OdGePoint3d(5, 7, 0)));
  // The shape file draws its shape: strokes inside the pushed transforms.
  EXPECT_GT(std::count(recorder.primitives().begin(), recorder.primitives().end(),
                       std::string("pushModelTransform")),
            1);

  // A style that is no shape file draws nothing.
  shape->setStyleId(standardId);
  // A fresh recorder, so that the shape recorded above cannot be mistaken for output of this draw.
  OdTestGiRecorder text(drawing.database.get());
  text.draw(shape.get());
  EXPECT_TRUE(text.shapes().empty());
  OdRxObjectPtrArray pieces;
  // With such a style there are no strokes to break the shape into, so explode declines instead of
  // returning an empty result.
  EXPECT_EQ(shape->explode(pieces), eNotApplicable);
}

} // namespace
