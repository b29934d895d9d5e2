/*
 * Tests transforms, refinements, vertex templates and records of unknown type, both as objects and
 * as SAT or SAB text. A transform keeps its scale apart from a matrix with unit axes, and bodies
 * combine successive matrices through it. Refinements change from a positional list at version 106
 * to tagged keywords at 21800, so the tests compare both forms and read the keywords back. The
 * remaining tests cover counts that cannot be true and references inside records whose type is not
 * known.
 */
#include "modeler/acis/transforms/Refinement.h"
#include "modeler/acis/transforms/Transform.h"
#include "modeler/acis/transforms/VertexTemplate.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Body.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeScale3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readModel;
using acistest::readSatRecord;
using acistest::satModel;
using acistest::satRecord;
using acistest::writeModel;

TEST(AcisTransformRefinement, TransformsFoldTheirScaleWhenApplied) {
  File file;
  // The three flags stand for rotate, reflect and shear, in that order, as the queries on the
  // mirrored transform below show.
  Transform scaled(&file, OdGeMatrix3d::kIdentity, 2.0, false, false, false);
  const OdGeMatrix3d withScale = scaled.matrixWithScale();
  EXPECT_DOUBLE_EQ(withScale.getXAxis().length(), 2.0);
  EXPECT_DOUBLE_EQ(withScale.getZAxis().length(), 2.0);
  // Applying the identity folds the scale in and normalises again: scale 2, unit axes.
  scaled.applyTransform(OdGeMatrix3d::kIdentity);
  EXPECT_DOUBLE_EQ(scaled.scale(), 2.0);
  EXPECT_DOUBLE_EQ(scaled.matrix().getXAxis().length(), 1.0);
  EXPECT_FALSE(scaled.reflects());
  // A mirror in x reflects after any application; rotate and shear stay as they were.
  Transform mirrored(&file, OdGeMatrix3d::mirroring(OdGePlane::kYZPlane), 1.0, true, false, true);
  // The flag was passed as false, so reflects() can only become true by being worked out again
  // from the matrix.
  mirrored.applyTransform(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)));
  EXPECT_TRUE(mirrored.reflects());
  EXPECT_TRUE(mirrored.rotates());
  EXPECT_TRUE(mirrored.shears());
  EXPECT_EQ(mirrored.matrix().getTranslation(), OdGeVector3d(1, 2, 3));

  // The record: four vectors, scale, three keywords; in SAB one text block.
  const char* const text = "transform $-1 -1 1 0 0 0 1 0 0 0 1 17.77672546982375934 "
                           "-220.8501226607159253 2.5 1 no_rotate no_reflect no_shear #";
  auto* transform = dynamic_cast<Transform*>(readSatRecord(file, text, 20800));
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(transform->matrix().getTranslation(),
            OdGeVector3d(17.77672546982375934, -220.8501226607159253, 2.5));
  // Compared by tokens because the written doubles may have other digits than the input, such as
  // 17.77672546982375934, which is longer than a double needs.
  EXPECT_TRUE(acistest::satTokenEqual(satModel(20800, {text}),
                                      satModel(20800, {satRecord(transform, 20800)})));
  const std::string sab = acistest::sabRecord(transform, 20800);
  // Equal first and last positions mean the keyword does not occur a second time.
  EXPECT_EQ(sab.find("no_shear"), sab.rfind("no_shear"));
  EXPECT_EQ(std::count(sab.begin(), sab.end(), '\x12'), 1) << acistest::printable(sab);
  auto* fromSab = dynamic_cast<Transform*>(acistest::readSabRecord(file, sab, 20800));
  ASSERT_NE(fromSab, nullptr);
  EXPECT_TRUE(fromSab->matrix().isEqualTo(transform->matrix()));
}

TEST(AcisTransformRefinement, BodiesComposeTheirTransforms) {
  File file;
  Body body(&file);
  OdGeMatrix3d matrix;
  EXPECT_FALSE(body.getTransformation(matrix));
  // Without a record: a new one, normalised (scale 3, reflect for a negative determinant).
  body.setTransform(OdGeMatrix3d::scaling(OdGeScale3d(-3, 3, 3)));
  ASSERT_NE(body.transform(), nullptr);
  // The determinant of this scaling is -27: its size gives the scale 3 as a cube root, and its
  // sign gives the reflection.
  EXPECT_DOUBLE_EQ(body.transform()->scale(), 3.0);
  EXPECT_TRUE(body.transform()->reflects());
  ASSERT_TRUE(body.getTransformation(matrix));
  // Scale and reflection are put back into the result, so the caller gets the original matrix, not
  // the normalised one.
  EXPECT_TRUE(matrix.isEqualTo(OdGeMatrix3d::scaling(OdGeScale3d(-3, 3, 3))));
  // With one: the new matrix is applied after it.
  Transform* record = body.transform();
  body.setTransform(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5)));
  // The existing record is updated in place, so pointers to it stay valid.
  EXPECT_EQ(body.transform(), record);
  ASSERT_TRUE(body.getTransformation(matrix));
  OdGePoint3d point(1, 1, 1);
  point.transformBy(matrix);
  // The order matters: (1, 1, 1) is first scaled to (-3, 3, 3) and then moved to (-3, 3, 8).
  // Moving first would give z = (1 + 5) * 3 = 18.
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(-3, 3, 8)));
}

TEST(AcisTransformRefinement, RefinementsAreKeywordTagged) {
  File file;
  Refinement refinement(&file);
  // A value away from the default shows the difference between the forms: the record at 106 has no
  // place for it, while the keywords carry 0.5.
  refinement.gridar = 0.5;
  EXPECT_TRUE(refinement.recordEndHint());
  EXPECT_TRUE(
      acistest::satTokenEqual(satModel(106, {"refinement $-1 0 0 0 0 0 3.05551815032959 0 4 0"}),
                              satModel(106, {satRecord(&refinement, 106)})));
  const std::string keywords = satRecord(&refinement, 21800);
  EXPECT_TRUE(acistest::satTokenEqual(
      satModel(21800,
               {"eye_refinement $-1 -1 @5 grid  1 @3 tri 3 @4 surf 0 @3 adj 0 @4 grad 0 @9 "
                "postcheck 0 @4 stol 0 @4 ntol 3.05551815032959 @4 dsil 0 @8 flatness 0 @7 pixarea "
                "0 @4 hmax 0 @6 gridar 0.5 @5 mgrid 512 @5 ugrid 0 @5 vgrid 0 @10 end_fields"}),
      satModel(21800, {keywords})));
  // This keyword is five characters long including its trailing blank, and the separator follows,
  // hence two blanks before the 1. The token comparison alone might not notice a lost blank.
  EXPECT_NE(keywords.find("@5 grid  1 "), std::string::npos);
  auto* reread = dynamic_cast<Refinement*>(readSatRecord(file, keywords, 21800));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(satRecord(reread, 21800), keywords);

  // The first letters decide, without regard to case; "grid" without its blank is grid.
  auto* read = dynamic_cast<Refinement*>(readSatRecord(
      file,
      "eye_refinement $-1 -1 @6 GRIDAR 2.5 @4 grid 7 @4 grad 4 @3 car 11 @3 cbr 12 @4 surf 1 "
      "@4 stol 0.25 @5 pixel 0.125 @9 postcheck 1 @10 end_fields #",
      21800));
  ASSERT_NE(read, nullptr);
  // GRIDAR, grid and grad share their first letters, so matching too few of them would put a value
  // into the wrong field.
  EXPECT_EQ(read->gridar, 2.5);
  EXPECT_EQ(read->grid, 7);
  EXPECT_EQ(read->grad, 4);
  EXPECT_EQ(read->extraLongs[0], 11);
  EXPECT_EQ(read->extraLongs[1], 12);
  EXPECT_EQ(read->surf, 1);
  EXPECT_EQ(read->stol, 0.25);
  // The input says "pixel", yet its value lands in pixarea, because the leading letters are
  // enough.
  EXPECT_EQ(read->pixarea, 0.125);
  EXPECT_EQ(read->postcheck, 1);
  // Both an unknown keyword of two letters and a longer one stop the reading with code 2; neither
  // is skipped.
  for (const char* bad : {"@2 ab 1 @10 end_fields #", "@4 zeta 1 @10 end_fields #"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(abExceptionCode(
                  [&] { readSatRecord(file, std::string("eye_refinement $-1 -1 ") + bad, 21800); }),
              2);
  }
}

TEST(AcisTransformRefinement, VertexTemplatesCheckTheirCount) {
  File file;
  auto* vertexTemplate =
      dynamic_cast<VertexTemplate*>(readSatRecord(file, "vertex_template $-1 -1 3 4 5 6 #", 700));
  ASSERT_NE(vertexTemplate, nullptr);
  EXPECT_EQ(vertexTemplate->values(), (std::vector<OdInt32>{4, 5, 6}));
  EXPECT_EQ(satRecord(vertexTemplate, 700), "vertex_template $-1 -1 3 4 5 6 #\r\n");
  // A count the data cannot hold fails before anything is allocated.
  for (const char* count : {"1073741824", "-1", "2000000000"}) {
    SCOPED_TRACE(count);
    File bad;
    const std::string model =
        satModel(700, {"body $-1 -1 $-1 $-1 $-1 $-1",
                       std::string("vertex_template $-1 -1 ") + count + " 4 5 6"});
    // The failure reaches the caller as false from readModel(), not as an exception.
    EXPECT_FALSE(readModel(bad, model));
  }
}

TEST(AcisTransformRefinement, KeptPointerTokensFollowTheirRecords) {
  // The kept token "$1" names the point; the body moves in front of it on reading.
  const std::string model =
      satModel(700, {"straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I", "point $-1 -1 $-1 1 2 3",
                     "body $-1 -1 $-1 $-1 $-1 $-1", "mystery $-1 -1 $1 $-1 7"});
  File file;
  ASSERT_TRUE(readModel(file, model));
  const acistest::PinnedClock clock;
  const std::string written = writeModel(file, 700);
  // The record type is unknown, but its pointer token still has to be renumbered: with the body in
  // front, the point moves from 1 to 2. The null reference and the plain 7 stay as they were.
  EXPECT_NE(written.find("mystery $-1 -1 $2 $-1 7 #"), std::string::npos) << written;
  EXPECT_NE(dynamic_cast<UnknownEntity*>(file.entityAt(4)), nullptr);
}

} // namespace
