/*
 * Checks that tolerant vertices, edges and coedges keep their data when read and written as SAT or
 * SAB at several format versions. The tests put a record or a whole model into a string, read it
 * into a File, cast the entity to its tolerant type, inspect it and compare what is written back
 * with expected text. Writing at a version other than the one read shows which fields are added or
 * dropped. The last test needs a complete model, because it depends on records changing their
 * position during reading.
 */
#include "modeler/acis/tolerant/TolerantTopology.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/curves/NullCurveDefs.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ACIS;
using acistest::readModel;
using acistest::readSabRecord;
using acistest::readSatRecord;
using acistest::sabRecord;
using acistest::satModel;
using acistest::satRecord;
using acistest::writeModel;

// The coedge fields of version 21800 with every reference null.
constexpr char kCoedgeFields[] = "$-1 -1 $-1 $-1 $-1 $-1 $-1 forward $-1 0 $-1";

TEST(AcisTolerantTopology, TolerantVerticesAndEdgesKeepTheirTolerances) {
  File file;
  auto* vertex = dynamic_cast<Tvertex*>(
      readSatRecord(file, "tvertex-vertex $-1 -1 $-1 $-1 1 $-1 0.01 #", 21200));
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(vertex->value(1), 0.01);
  EXPECT_EQ(vertex->value(2), 0.01);
  // The single 0.01 read at 21200 stands for all three values, so 21800 writes it three times and
  // 21200 writes it once again.
  EXPECT_EQ(satRecord(vertex, 21800), "tvertex-vertex $-1 -1 $-1 $-1 1 $-1 0.01 0.01 0.01 #\r\n");
  EXPECT_EQ(satRecord(vertex, 21200), "tvertex-vertex $-1 -1 $-1 $-1 1 $-1 0.01 #\r\n");

  auto* edge = dynamic_cast<Tedge*>(readSatRecord(
      file, "tedge-edge $-1 -1 $-1 $-1 0 $-1 1 $-1 $-1 forward @7 unknown 0.5 77 #", 21800));
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->tolerance(), 0.5);
  EXPECT_EQ(edge->unrecognisedPart(), nullptr);
  // The trailing 77 is read but not kept: 21800 writes 21301 in its place, and 21200 ends after
  // the tolerance.
  EXPECT_EQ(satRecord(edge, 21800),
            "tedge-edge $-1 -1 $-1 $-1 0 $-1 1 $-1 $-1 forward @7 unknown 0.5 21301 #\r\n");
  EXPECT_EQ(satRecord(edge, 21200),
            "tedge-edge $-1 -1 $-1 $-1 0 $-1 1 $-1 $-1 forward @7 unknown 0.5 #\r\n");
}

TEST(AcisTolerantTopology, CoedgeCurvesTravelInlineByFlagOrInSab) {
  File file;
  // SAT with flag 0: no definition; the coedge holds a null curve.
  const std::string flagZero = std::string("tcoedge-coedge ") + kCoedgeFields + " 0.5 0.75 $-1 0 #";
  auto* coedge = dynamic_cast<Tcoedge*>(readSatRecord(file, flagZero, 21800));
  ASSERT_NE(coedge, nullptr);
  // A missing definition is represented by a null curve object, not by a null pointer.
  EXPECT_NE(dynamic_cast<Null_curveDef*>(coedge->curveDefinition()), nullptr);
  EXPECT_EQ(coedge->parameter(1), 0.75);
  EXPECT_EQ(satRecord(coedge, 21800), flagZero + "\r\n");
  // SAB carries the definition whatever the flag.
  const std::string sab = sabRecord(coedge, 21800);
  EXPECT_NE(sab.find("null_curve"), std::string::npos);
  auto* fromSab = dynamic_cast<Tcoedge*>(readSabRecord(file, sab, 21800));
  ASSERT_NE(fromSab, nullptr);
  EXPECT_NE(dynamic_cast<Null_curveDef*>(fromSab->curveDefinition()), nullptr);
  // Writing what was read from SAB must give the same bytes, so nothing is lost or added on the
  // way.
  EXPECT_EQ(sabRecord(fromSab, 21800), sab);

  // With a flag the definition follows in SAT as well.
  const std::string withCurve =
      std::string("tcoedge-coedge ") + kCoedgeFields + " 0 1 $-1 1 straight 1 2 3 0 0 1 F 0 F 4 #";
  auto* straight = dynamic_cast<Tcoedge*>(readSatRecord(file, withCurve, 21800));
  ASSERT_NE(straight, nullptr);
  ASSERT_NE(dynamic_cast<StraightDef*>(straight->curveDefinition()), nullptr);
  // The straight starts at (1, 2, 3) with direction (0, 0, 1), so parameter 4 gives (1, 2, 3 + 4).
  EXPECT_EQ(straight->curveDefinition()->evalPoint(4), OdGePoint3d(1, 2, 7));
  EXPECT_EQ(satRecord(straight, 21800), withCurve + "\r\n");
  // A definition named "helix" is refused by an exception with code 6 instead of leaving the
  // coedge with a null curve.
  EXPECT_EQ(acistest::abExceptionCode([&] {
              readSatRecord(file,
                            std::string("tcoedge-coedge ") + kCoedgeFields + " 0 1 $-1 1 helix 1 #",
                            21800);
            }),
            6);

  // Older data has neither the curve reference (below 21200) nor the flag (below 21800).
  auto* old = dynamic_cast<Tcoedge*>(readSatRecord(
      file, "tcoedge-coedge $-1 -1 $-1 $-1 $-1 $-1 $-1 forward $-1 $-1 0.5 0.75 #", 21100));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->flag(), 0);
  // Fields absent at 21100 get defaults on writing: 0 for the extra long, a null curve reference
  // and flag 0. The result is therefore the same text as the record that had them from the start.
  EXPECT_EQ(satRecord(old, 21800), flagZero + "\r\n");
  const std::string oldSab = sabRecord(old, 21800);
  EXPECT_NE(oldSab.find("null_curve"), std::string::npos);
  EXPECT_EQ(satRecord(old, 21100),
            "tcoedge-coedge $-1 -1 $-1 $-1 $-1 $-1 $-1 forward $-1 $-1 0.5 0.75 #\r\n");
}

TEST(AcisTolerantTopology, CoedgeCurveReferencesFollowRenumbering) {
  // The body moves to the front on reading: the straight the coedge refers to is renumbered from
  // 1 to 2 and the reference follows it.
  const std::string model =
      satModel(21800, {"asmheader $-1 -1 @12 208.0.4.7009",
                       "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I", "body $-1 -1 $-1 $-1 $-1 $-1",
                       std::string("tcoedge-coedge ") + kCoedgeFields + " 0 1 $1 0"});
  File file;
  ASSERT_TRUE(readModel(file, model));
  auto* coedge = dynamic_cast<Tcoedge*>(file.entityAt(3));
  ASSERT_NE(coedge, nullptr);
  EXPECT_NE(dynamic_cast<Straight*>(coedge->curve().get()), nullptr);
  const acistest::PinnedClock clock;
  const std::string written = writeModel(file, 21800);
  // The searched text is the parameter range 0 1, the renumbered reference and flag 0; a stale $1
  // would now point at another record.
  EXPECT_NE(written.find(" 0 1 $2 0 #"), std::string::npos) << written;
  // Read again and written in SAB, the reference still names the straight.
  File again;
  // Setting kSabWord in the version argument selects the binary form, while the remaining bits
  // still give version 21800.
  ASSERT_TRUE(readModel(again, writeModel(file, File::kSabWord | 21800)));
  EXPECT_NE(dynamic_cast<Straight*>(dynamic_cast<Tcoedge*>(again.entityAt(3))->curve().get()),
            nullptr);
}

} // namespace
