/*
 * Checks how LawDef builds its expression text and how its records are written and read back. Laws
 * are built in memory, written to a byte string and read into a second law, in text and binary
 * form, and then the expression, data count and selected fields are compared. Literal strings pin
 * the exact text layout and the error codes raised by malformed records.
 */
#include "modeler/acis/geom/LawDef.h"

#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <memory>
#include <string>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::writeBytes;

std::string written(LawDef& law, OdInt32 version = 21700) {
  return writeBytes(version, false, [&](AUXStreamOut& out) { law.write(out); });
}

TEST(LawRecords, ExpressionsAreLocaleFree) {
  File file;
  LawDef law(&file);
  EXPECT_TRUE(law.isNull());
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  ASSERT_NE(comma, nullptr) << "scripts/install-deps.sh generates de_DE.UTF-8";
  // uselocale switches the calling thread only. Both expressions are copied into strings while the
  // comma locale is active, and the previous locale is restored before freelocale, because freeing
  // a locale still in use is undefined.
  const locale_t previous = uselocale(comma);
  law.setConstant(0.5);
  const std::string constant = law.expression().chars();
  law.setVector(1, 0.5, -3);
  const std::string vector = law.expression().chars();
  uselocale(previous);
  freelocale(comma);
  EXPECT_EQ(constant, "0.5");
  EXPECT_EQ(vector, "VEC(1,0.5,-3)");
  law.setExpression("X*2");
  EXPECT_EQ(std::string(law.expression().chars()), "X*2");
  law.setNull();
  EXPECT_TRUE(law.isNull());
}

TEST(LawRecords, RecordsRoundTripWithTheirData) {
  File file;
  LawDef law(&file);
  law.setExpression("TRANS(X)+EDGE(X)+SURF(X)");
  auto* transform = new Transform_Law_Data(&file);
  transform->lawScale = 2.0;
  law.appendData(transform);
  auto* edge = new Curve_law_data(&file);
  edge->lawCurve.reset(acisCreateCurveDef(&file, "straight"));
  edge->lawCurveValue1 = 0.25;
  law.appendData(edge);
  auto* surf = new Surface_law_data(&file);
  surf->lawSurface.reset(acisCreateSurfaceDef(&file, "null_surface"));
  surf->lawRangeU = OdGeInterval(0.0, 2.0);
  law.appendData(surf);

  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(::testing::Message() << version << (binary ? " binary" : " text"));
      LawDef copy(&file);
      ASSERT_TRUE(acistest::roundTrip(law, copy, version, binary));
      EXPECT_EQ(std::string(copy.expression().chars()), "TRANS(X)+EDGE(X)+SURF(X)");
      // The count is asserted first because the static_casts below are unchecked and rely on the
      // data coming back in the order it was appended.
      ASSERT_EQ(copy.dataCount(), 3);
      EXPECT_EQ(static_cast<Transform_Law_Data*>(copy.dataAt(0))->lawScale, 2.0);
      EXPECT_EQ(static_cast<Curve_law_data*>(copy.dataAt(1))->lawCurveValue1, 0.25);
      EXPECT_TRUE(static_cast<Surface_law_data*>(copy.dataAt(2))->lawRangeU.isBounded());
    }

  // A new transform writes the identity, scale 1 and the three false words.
  LawDef identity(&file);
  identity.setExpression("TRANS");
  identity.appendData(new Transform_Law_Data(&file));
  // "@5" is the length of the string after it. Then come the data count 1, the kind, nine matrix
  // values, three zeros of translation, the scale and the words.
  EXPECT_EQ(written(identity), "@5 TRANS \r\n1 \r\n@5 TRANS 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate "
                               "no_reflect no_shear \r\n");

  // A law with no data writes its count; "null_law" in any case has none.
  LawDef empty(&file);
  empty.setExpression("X");
  EXPECT_EQ(written(empty), "@1 X \r\n0 \r\n");
  LawDef null(&file);
  // The 7 stands where a data count would be; the count of 0 below shows that it is not taken as
  // one.
  readBytes("@8 NULL_LAW 7 ", 21700, false, [&](AUXStreamIn& in) { null.read(in); });
  EXPECT_TRUE(null.isNull());
  EXPECT_EQ(null.dataCount(), 0);
}

TEST(LawRecords, UnknownKindsAndBadCountsThrow) {
  File file;
  const auto readLawText = [&](const std::string& text) {
    return abExceptionCode([&] {
      std::unique_ptr<LawDef> law;
      readBytes(text, 21700, false, [&](AUXStreamIn& in) { law.reset(readLaw(&file, in)); });
    });
  };
  // Only the lower-case kind makes this fail: kinds are matched by case, unlike null_law.
  EXPECT_EQ(readLawText("@1 X 1 @5 trans 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect "
                        "no_shear "),
            6);
  EXPECT_EQ(readLawText("@1 X 1 @4 CURV "), 6);
  EXPECT_EQ(readLawText("@1 X -1 "), 2);
  // The largest 32-bit count ends in the same code as a negative one.
  EXPECT_EQ(readLawText("@1 X 2147483647 "), 2);
}

} // namespace
