/*
 * Checks attribute chains on a face and the reading and writing of attribute records across
 * versions. Most cases read a single SAT record at one version with readSatRecord and write it
 * with satRecord at the same or another version, so a version gate shows up as a difference in the
 * text. Cases that need references resolved read a whole model with readModel and fetch the
 * entities by slot. Misuse and unknown names are checked by exception code, and counts too large
 * for the data by a failed read.
 */
#include "modeler/acis/attributes/EyeAttributes.h"
#include "modeler/acis/attributes/GenericAttributes.h"
#include "modeler/acis/attributes/HealingAttributes.h"
#include "modeler/acis/attributes/SolidHistory.h"
#include "modeler/acis/attributes/SystemAttributes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readModel;
using acistest::readSatRecord;
using acistest::satModel;
using acistest::satRecord;

// Builds a chain of three on one face and then takes it apart from the middle, the end and the
// front, checking the links after each step.
TEST(AcisAttributes, ChainsAppendAndRemoveWithTheirLinks) {
  File file;
  Face face(&file);
  auto* first = new Attrib(&file);
  auto* middle = new Attrib(&file);
  auto* last = new Attrib(&file);
  for (Attrib* attribute : {first, middle, last})
    face.addAttrib(attribute);
  EXPECT_EQ(face.firstAttrib(), first);
  EXPECT_EQ(first->next(), middle);
  EXPECT_EQ(middle->owner(), &face);
  // Appending leaves previous links null; removing the middle one rebuilds them first.
  EXPECT_EQ(last->previous(), nullptr);
  face.removeAttrib(middle);
  EXPECT_EQ(first->next(), last);
  EXPECT_EQ(last->previous(), first);
  // Removal clears the owner and the next link but does not destroy the attribute, so its pointer
  // can still be used here.
  EXPECT_EQ(middle->owner(), nullptr);
  EXPECT_EQ(middle->next(), nullptr);

  // Misuse: a chained or null attribute, an attribute of another owner.
  EXPECT_EQ(abExceptionCode([&] { face.addAttrib(last); }), 4);
  EXPECT_EQ(abExceptionCode([&] { face.addAttrib(nullptr); }), 4);
  EXPECT_EQ(abExceptionCode([&] { face.removeAttrib(nullptr); }), 4);
  // This face has no attributes of its own, and last still belongs to the first face, so the
  // removal must be refused.
  Face other(&file);
  EXPECT_EQ(abExceptionCode([&] { other.removeAttrib(last); }), 4);

  // Removing and destroying an attribute that carries one destroys both and empties their slots.
  auto* carried = new Attrib(&file);
  last->addAttrib(carried);
  // The slots are noted while the attributes still exist. After the removal both pointers dangle,
  // and only the file can be asked what became of them.
  const OdInt32 lastSlot = last->recordIndex();
  const OdInt32 carriedSlot = carried->recordIndex();
  face.removeAndDestroyAttrib(last);
  EXPECT_EQ(file.entityAt(lastSlot), nullptr);
  EXPECT_EQ(file.entityAt(carriedSlot), nullptr);
  EXPECT_EQ(first->next(), nullptr);
  // Now first is the only attribute left, so this covers removing the head and leaving an empty
  // chain.
  face.removeAndDestroyAttrib(first);
  EXPECT_EQ(face.firstAttrib(), nullptr);
  // It was unlinked above but never destroyed, so the test has to delete it itself.
  delete middle;
}

// Reads one name attribute at 700 and writes it at three versions, then reads the 500 form back.
TEST(AcisAttributes, GenericNamesFollowTheirVersionGates) {
  struct Row {
    OdInt32 version;
    const char* written;
  };
  // The same three actions appear as the numbers 1 4 2 at 105 and as the words keep, keep_all and
  // apply at 500. At 700 the copy action joins them, the name's length gets an @ and the attribute
  // fields gain a -1.
  const Row rows[] = {
      {105, "name_attrib-gen-attrib $-1 $-1 $-1 $-1 1 4 2 4 name #\r\n"},
      {500, "name_attrib-gen-attrib $-1 $-1 $-1 $-1 keep keep_all apply 4 name #\r\n"},
      {700, "name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 keep keep_all apply copy @4 name #\r\n"},
  };
  File file;
  auto* name = dynamic_cast<Attrib_Gen_Name*>(readSatRecord(
      file, "name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 keep keep_all apply copy @4 name #", 700));
  ASSERT_NE(name, nullptr);
  // The word copy in the text is held as the number 2.
  EXPECT_EQ(name->copyAction().value(), 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    EXPECT_EQ(satRecord(name, row.version), row.written);
  }
  // Written at 500 it has no copy action; read back at 700 that field takes the next token.
  auto* old = dynamic_cast<Attrib_Gen_Name*>(readSatRecord(
      file, "name_attrib-gen-attrib $-1 $-1 $-1 $-1 keep keep_all apply 4 name #", 500));
  ASSERT_NE(old, nullptr);
  // The 500 form has no token for the copy action, so it stays 0 and the 4 that follows is taken
  // as the length of the name.
  EXPECT_EQ(old->copyAction().value(), 0);
  EXPECT_STREQ(old->name().chars(), "name");
}

// Round-trips each kind of value that can stand behind a generic name, then checks that an entity
// value ends up pointing at its target.
TEST(AcisAttributes, GenericValuesFollowTheName) {
  struct Row {
    const char* record;
  };
  // The rows share the same fields up to the name n, so they differ only in the leading type name
  // and in the value at the end.
  const Row rows[] = {
      {"integer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n 42 #"},
      {"real_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n 0.5 #"},
      {"position_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n 1 2 3 "
       "#"},
      {"vector_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n 0 0 1 #"},
      {"string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n @3 abc "
       "#"},
      {"entity_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n $0 #"},
      {"pointer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $-1 lose lose lose lose @1 n $0 #"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    // A fresh file for each row keeps the records of earlier rows out of it.
    File file;
    ENTITY* record = readSatRecord(file, row.record, 700);
    ASSERT_NE(dynamic_cast<Attrib_Gen_Name*>(record), nullptr);
    // Part of the record kept as unrecognised could still be written back unchanged, so the text
    // comparison alone would not prove that the value was understood.
    EXPECT_EQ(record->unrecognisedPart(), nullptr);
    EXPECT_EQ(satRecord(record, 700), std::string(row.record) + "\r\n");
  }
  // Entity and pointer values are resolved with the attribute fields.
  File file;
  ASSERT_TRUE(readModel(
      file, satModel(700, {"body $-1 -1 $-1 $-1 $-1 $-1",
                           "entity_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 lose lose "
                           "lose lose @1 n $0"})));
  // Behind the asmheader record every file keeps at its front.
  auto* entity = dynamic_cast<Attrib_Gen_Entity*>(file.entityAt(2));
  ASSERT_NE(entity, nullptr);
  // The record says $0, which counts from the first record of the text. The header record takes
  // slot 0 of the file, so the body is found in slot 1.
  EXPECT_EQ(entity->value().get(), file.entityAt(1));
}

// Covers tags, vertex-edge lists and blends, whose fields depend on a keyword, a count or the
// version.
TEST(AcisAttributes, SystemAttributesReadTheirOwnFields) {
  File file;
  // Tags: a long when the origin is lost, a resolved reference when it is live.
  ASSERT_TRUE(readModel(file, satModel(700, {"body $-1 -1 $-1 $-1 $-1 $-1",
                                             "tag-sys-attrib $-1 -1 $-1 $-1 $0 origin_live $0",
                                             "tag-sys-attrib $-1 -1 $-1 $-1 $0 origin_lost 77"})));
  // The body is in slot 1, so the two tags follow in slots 2 and 3, in the order of the text.
  auto* live = dynamic_cast<Attrib_Tag*>(file.entityAt(2));
  auto* lost = dynamic_cast<Attrib_Tag*>(file.entityAt(3));
  ASSERT_NE(live, nullptr);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(live->entity().get(), file.entityAt(1));
  EXPECT_EQ(lost->tag(), 77);

  // Vertex-edge lists: 2 for every entry of data older than 21200.
  auto* vertedge = dynamic_cast<Attrib_Vertedge*>(
      readSatRecord(file, "vertedge-sys-attrib $-1 -1 $-1 $-1 $-1 2 $4 $5 #", 20800));
  ASSERT_NE(vertedge, nullptr);
  EXPECT_EQ(vertedge->value(1), 2);
  // The 20800 record held the count and two references. At 21800 a value follows each reference,
  // giving 2 $4 2 $5 2, where the first 2 is the count.
  EXPECT_EQ(satRecord(vertedge, 21800), "vertedge-sys-attrib $-1 -1 $-1 $-1 $-1 2 $4 2 $5 2 #\r\n");
  // The count claims a million entries while only two references follow, so the read has to fail.
  EXPECT_FALSE(readModel(file, satModel(20800, {"body $-1 -1 $-1 $-1 $-1 $-1",
                                                "vertedge-sys-attrib $-1 -1 $-1 $-1 $-1 "
                                                "1000000 $4 $5"})));

  // A face-face blend of 106 gains the fields of 107, 108 and 500 with their defaults.
  auto* blend = dynamic_cast<Attrib_FFblend_ConstRound*>(readSatRecord(
      file,
      "const_round-ffblend-blend-sys-attrib $-1 $-1 $-1 $-1 convex $-1 $-1 1 2 plane 0 0 0 0 0 1 "
      "1 0 0 forward_v I I I I 0.25 #",
      106));
  ASSERT_NE(blend, nullptr);
  EXPECT_NE(dynamic_cast<PlaneDef*>(blend->surface()), nullptr);
  EXPECT_EQ(blend->radius(), 0.25);
  // The gained fields stand in two places: 0 0 set set 0 0 default in front of the surface, and 0
  // 0 between the surface and the radius 0.25.
  EXPECT_EQ(satRecord(blend, 21800),
            "const_round-ffblend-blend-sys-attrib $-1 -1 $-1 $-1 $-1 convex $-1 $-1 1 2 0 0 set "
            "set 0 0 default plane 0 0 0 0 0 1 1 0 0 forward_v I I I I 0 0 0.25 #\r\n");
  // The surface is read by its type name within the blend, and a name that matches no surface
  // raises code 6.
  EXPECT_EQ(abExceptionCode([&] {
              readSatRecord(file,
                            "const_blend-ffblend-blend-sys-attrib $-1 $-1 $-1 $-1 convex $-1 $-1 "
                            "1 2 hyperboloid #",
                            106);
            }),
            6);
  auto* vblend = dynamic_cast<Attrib_Vblend*>(
      readSatRecord(file, "vblend-blend-sys-attrib $-1 $-1 $-1 $-1 0.5 slope_continuous #", 106));
  ASSERT_NE(vblend, nullptr);
  // Read at 106 without a last keyword, the record gains bl_v_auto_unset when written at 700.
  EXPECT_EQ(
      satRecord(vblend, 700),
      "vblend-blend-sys-attrib $-1 -1 $-1 $-1 $-1 0.5 slope_continuous bl_v_auto_unset #\r\n");
}

// Checks optional data, the names records are written under, and a counted list.
TEST(AcisAttributes, HealingEyeAndHistoryNames) {
  File file;
  // The healing logical is read only where the data holds one.
  const char* const name = "aggregate_analytic_solver_attribute-aggregate_geombuild_base_attribute-"
                           "aggregate_body_attribute-attrib_HH-attrib";
  auto* missing = dynamic_cast<Attrib_HH_AGGR_ANALYTIC*>(
      readSatRecord(file, std::string(name) + " $-1 -1 $-1 $-1 $-1 #", 700));
  ASSERT_NE(missing, nullptr);
  // The record ends right after the attribute fields, so the flag stays false. Writing it still
  // puts out an F, so the text grows by one token.
  EXPECT_FALSE(missing->flag());
  EXPECT_EQ(missing->unrecognisedPart(), nullptr);
  EXPECT_EQ(satRecord(missing, 700), std::string(name) + " $-1 -1 $-1 $-1 $-1 F #\r\n");
  auto* present = dynamic_cast<Attrib_HH*>(readSatRecord(
      file,
      "aggregate_stitch_attribute-aggregate_stitch_base_attribute-attrib_hh-attrib $-1 -1 $-1 "
      "$-1 $-1 T #",
      700));
  // The record spells attrib_hh in lower case and must still produce the stitch class.
  ASSERT_NE(dynamic_cast<Attrib_HH_AGGR_STITCH*>(present), nullptr);
  EXPECT_TRUE(present->flag());
  // The stitch attribute is written under the name it is registered by, at any version.
  EXPECT_EQ(satRecord(present, 21800),
            "aggregate_stitch_attribute-aggregate_stitch_base_attribute-attrib_HH-attrib $-1 -1 "
            "$-1 $-1 $-1 T #\r\n");

  // Eye attributes: "lwd" below 107, "eye" from it; what follows the attribute fields goes with
  // the version it was read at.
  auto* eye = dynamic_cast<Eye_fface*>(
      readSatRecord(file, "fface-lwd-attrib $-1 $-1 $-1 $-1 1 2 3 #", 106));
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(satRecord(eye, 106), "fface-lwd-attrib $-1 $-1 $-1 $-1 1 2 3 #\r\n");
  // At 700 the name changes and 1 2 3 are left out, because they were read at 106 and belong to
  // that form.
  EXPECT_EQ(satRecord(eye, 700), "fface-eye-attrib $-1 -1 $-1 $-1 $-1 #\r\n");
  ASSERT_TRUE(readModel(file, satModel(700, {"body $-1 -1 $-1 $-1 $-1 $-1",
                                             "ref_vt-eye-attrib $-1 -1 $-1 $-1 $0 $0 $-1"})));
  auto* pair = dynamic_cast<Ref_vt*>(file.entityAt(2));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->first().get(), file.entityAt(1));

  // Solid history: three longs per entry, the count checked against the data.
  auto* history = dynamic_cast<Adesksolidhistory_persubent*>(readSatRecord(
      file, "persubent-acadsolidhistory-attrib $-1 $-1 $-1 $-1 2 1 2 3 4 5 6 #", 106));
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->entries().size(), 2u);
  // The second entry holds 4 5 6, so its last long is 6.
  EXPECT_EQ(history->entries()[1][2], 6);
  // 536870912 entries would need 1610612736 longs, and only three follow the count.
  EXPECT_FALSE(readModel(
      file, satModel(106, {"body $-1 $-1 $-1 $-1", "persubent-acadsolidhistory-attrib $-1 $-1 $-1 "
                                                   "$-1 536870912 1 2 3"})));
}

} // namespace
