/*
 * Checks colours, materials and mappers, which a face stores as attributes on its chain, and the
 * records those attributes are read from and written to. The face tests call a setter and then
 * look twice: at the value through the getter, and at the chain through chainOf, which shows
 * order, duplicates and leftovers. The record tests send text through SAT and then through SAB and
 * compare the results. The last test covers the shader table and the material record that depends
 * on it.
 */
#include "modeler/acis/colours/ColourAttributes.h"
#include "modeler/acis/colours/RenderEntities.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/Shader.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readModel;
using acistest::readSabRecord;
using acistest::readSatRecord;
using acistest::sabRecord;
using acistest::satModel;
using acistest::satRecord;

// The classes of the face's chain, in order: 'i' colour index, 't' true colour, 'r' RGB,
// 'm' material, '?' anything else.
std::string chainOf(const Face& face) {
  // Follows the links from the head, so a letter's place in the string is the attribute's place in
  // the chain, and two of a kind give two letters.
  std::string kinds;
  for (const Attrib* item = face.firstAttrib(); item; item = item->next()) {
    if (dynamic_cast<const Adesk_attached_color*>(item))
      kinds += 'i';
    else if (dynamic_cast<const Adesk_attached_truecolor*>(item))
      kinds += 't';
    else if (dynamic_cast<const AttribST_attached_rgb_color*>(item))
      kinds += 'r';
    else if (dynamic_cast<const Adesk_material*>(item))
      kinds += 'm';
    else
      kinds += '?';
  }
  return kinds;
}

TEST(AcisColourMaterial, FacesAnswerTheirColourAttributes) {
  File file;
  Face face(&file);
  face.addAttrib(new Adesk_attached_truecolor(&file, 0xC2FF8000u));
  OdUInt16 index = 0;
  OdUInt32 color = 0;
  double rgb[3] = {};
  // Only a true colour is attached. The index and RGB getters must fail and not derive an answer
  // from it.
  EXPECT_FALSE(face.getColorIndex(index));
  ASSERT_TRUE(face.getTrueColor(color));
  EXPECT_EQ(color, 0xC2FF8000u);
  EXPECT_FALSE(face.getRgbColor(rgb[0], rgb[1], rgb[2]));
  EXPECT_TRUE(face.hasColor(ColoredEntity::kTrueColor));
  EXPECT_FALSE(face.hasColor(ColoredEntity::kColorIndex | ColoredEntity::kRgbColor));

  // An RGB attribute from 0xRRGGBB holds each byte over 255.
  const AttribST_attached_rgb_color packed(&file, 0xFF8000u);
  // 0xFF is 255 / 255 = 1 and 0x80 is 128 / 255. Exact comparison works because the expected value
  // comes from the same division.
  EXPECT_EQ(packed.components()[0], 1.0);
  EXPECT_EQ(packed.components()[1], 128.0 / 255.0);
  EXPECT_EQ(packed.components()[2], 0.0);

  // An edge without a true colour of its own answers its face's.
  auto* edge = new Edge(&file);
  auto* coedge = new Coedge(edge, false);
  Coedge* ring[] = {coedge};
  auto* loop = new Loop(ring, 1);
  // The edge finds the face through its coedge and the loop, so this link has to be set before the
  // edge is asked.
  loop->setFace(&face);
  EXPECT_TRUE(edge->getTrueColor(color));
  EXPECT_EQ(color, 0xC2FF8000u);
  EXPECT_FALSE(edge->getColorIndex(index));
  // The getter falls back to the face, but hasColor looks only at the edge's own attributes, so
  // the two answers differ.
  EXPECT_FALSE(edge->hasColor(ColoredEntity::kTrueColor));
}

// Runs setColor on prepared chains and compares the resulting chain, the return value and the
// stored colours.
TEST(AcisColourMaterial, SetColorUpdatesCreatesAndRemovesByMask) {
  struct Row {
    const char* what;
    std::vector<char> before;
    OdUInt32 mask;
    bool removeOthers;
    bool keepExisting;
    const char* after;
    bool result;
  };
  // Mask bit 1 stands for the index, 2 for the true colour and 4 for RGB. The result is true in
  // the two rows where an attribute is taken off the chain. With r and mask 3, removing others
  // gives it, while keeping them gives rit.
  const Row rows[] = {
      {"index on a bare face", {}, 1, false, false, "i", false},
      {"index and true colour over RGB, others removed", {'r'}, 3, true, false, "it", true},
      {"RGB kept when others stay", {'r'}, 3, false, false, "rit", false},
      {"the first of each kind set, the second removed",
       {'i', 'm', 'i'},
       1,
       true,
       false,
       "im",
       true},
      {"existing index kept", {'i'}, 2, false, true, "i", false},
      {"all three created in order", {'m'}, 7, false, false, "mitr", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    File file;
    Face face(&file);
    // The starting index 9 and the blue RGB differ from the values set below, so an attribute that
    // was left alone cannot pass for an updated one.
    for (const char kind : row.before) {
      if (kind == 'i')
        face.addAttrib(new Adesk_attached_color(&file, 9));
      else if (kind == 'r')
        face.addAttrib(new AttribST_attached_rgb_color(&file, 0x0000FFu));
      else
        face.addAttrib(new Adesk_material(&file, 5));
    }
    EXPECT_EQ(face.setColor(0x00FF0000u, 3, row.removeOthers, row.keepExisting, row.mask),
              row.result);
    EXPECT_EQ(chainOf(face), row.after);
    OdUInt16 index = 0;
    // With keepExisting the old index 9 remains, so the new value is expected only in the other
    // rows.
    if (!row.keepExisting && (row.mask & 1) != 0) {
      ASSERT_TRUE(face.getColorIndex(index));
      EXPECT_EQ(index, 3);
    }
    double rgb[3] = {};
    // Only the last row has bit 4. The red byte of 0x00FF0000 is 255, which gives 1.0.
    if ((row.mask & 4) != 0) {
      ASSERT_TRUE(face.getRgbColor(rgb[0], rgb[1], rgb[2]));
      EXPECT_EQ(rgb[0], 1.0);
    }
  }
  // removeColors takes only the kinds of the mask.
  File file;
  Face face(&file);
  face.addAttrib(new AttribST_attached_rgb_color(&file, 0x112233u));
  face.addAttrib(new Adesk_attached_color(&file, 1));
  // The RGB attribute is the head of the chain, so its removal must also move the head on to the
  // index.
  EXPECT_TRUE(face.removeColors(ColoredEntity::kRgbColor));
  EXPECT_EQ(chainOf(face), "i");
  // Nothing of this kind is attached, so the call reports that it removed nothing.
  EXPECT_FALSE(face.removeColors(ColoredEntity::kTrueColor));
}

// Setting a material or a mapper a second time must leave one attribute of that class, holding the
// newer value.
TEST(AcisColourMaterial, MaterialsAndMappersReplaceTheirAttributes) {
  File file;
  Face face(&file);
  face.addAttrib(new Adesk_attached_color(&file, 1));
  face.addAttrib(new Adesk_material(&file, 7));
  OdUInt64 material = 0;
  ASSERT_TRUE(face.getMaterial(material));
  EXPECT_EQ(material, 7u);
  // The material attribute is not at the head of the chain: it is found and replaced.
  ASSERT_TRUE(face.setMaterial((OdUInt64{1} << 32) | 2u));
  EXPECT_EQ(chainOf(face), "im");
  ASSERT_TRUE(face.getMaterial(material));
  // The value needs more than 32 bits: the high word is 1 and the low word 2, which the record
  // shows as 2 1.
  EXPECT_EQ(material, (OdUInt64{1} << 32) | 2u);
  // Written low word first.
  const Adesk_material* record = acisFirstAttrib<Adesk_material>(face);
  EXPECT_EQ(satRecord(const_cast<Adesk_material*>(record), 700),
            "material-adesk-attrib $-1 -1 $-1 $-1 $" + std::to_string(face.recordIndex()) +
                " 2 1 #\r\n");

  OdGeMatrix3d matrix = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  face.setMaterialMapper(1, 2, 3, matrix);
  // The second call has different codes, so reading 4 and 6 proves that the first mapper was
  // replaced; the single ? in the chain proves that none was added.
  face.setMaterialMapper(4, 5, 6, matrix);
  OdGeMatrix3d read;
  OdUInt8 codes[3] = {};
  ASSERT_TRUE(face.getMaterialMapper(read, codes[0], codes[1], codes[2]));
  EXPECT_EQ(codes[0], 4);
  EXPECT_EQ(codes[2], 6);
  EXPECT_EQ(read, matrix);
  EXPECT_EQ(chainOf(face), "im?");
  // Sixteen doubles row by row.
  const Adesk_MaterialMapper* mapper = acisFirstAttrib<Adesk_MaterialMapper>(face);
  const std::string text = satRecord(const_cast<Adesk_MaterialMapper*>(mapper), 700);
  // The translation (1, 2, 3) stands at the end of the first three rows: 1 0 0 1, then 0 1 0 2,
  // then 0 0 1 3.
  EXPECT_NE(text.find(" 4 5 6 1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1 #"), std::string::npos) << text;
}

// Sends each record through SAT and SAB and expects the same text at the end of both.
TEST(AcisColourMaterial, ColourRecordsReadAndWriteTheirValues) {
  struct Row {
    const char* record;
    OdInt32 version;
    const char* written;
  };
  // A null third field means the record must come back exactly as it was read. Only the index row
  // differs: -1 keeps its low 16 bits, all ones, and is written as 65535. The true colour is
  // written as a signed long, so 0xC3000000 appears as -1023410176.
  const Row rows[] = {
      // The colour index is 16 bits, written zero-extended.
      {"color-adesk-attrib $-1 -1 $-1 $-1 $-1 -1 #", 700,
       "color-adesk-attrib $-1 -1 $-1 $-1 $-1 65535 #\r\n"},
      {"truecolor-adesk-attrib $-1 -1 $-1 $-1 $-1 -1023410176 #", 700, nullptr},
      {"rgb_color-st-attrib $-1 -1 $-1 $-1 $-1 1 0.5 0 #", 700, nullptr},
      {"id_attribute-st-attrib $-1 -1 $-1 $-1 $-1 12 #", 700, nullptr},
      {"display_attribute-st-attrib $-1 -1 $-1 $-1 $-1 3 #", 700, nullptr},
      {"named_attribute-st-attrib $-1 -1 $-1 $-1 $-1 @4 name #", 700, nullptr},
      {"ole_attribute-st-attrib $-1 -1 $-1 $-1 $-1 #", 700, nullptr},
      {"colour-tsl-attrib $-1 -1 $-1 $-1 $-1 5 #", 700, nullptr},
      {"entityId-bsi-attrib $-1 -1 $-1 $-1 $-1 5 6 #", 700, nullptr},
      {"Spline_Data-adesk-attrib $-1 -1 $-1 $-1 $-1 2 0 0 0 1 1 1 0 0 1 1 0 0 0.5 #", 700, nullptr},
      {"render-rbase-attrib $-1 -1 $-1 $-1 $-1 $-1 $-1 4 1 1 0 0 0 1 0 0 0 1 5 6 7 2 rotate "
       "no_reflect no_shear #",
       700, nullptr},
      {"rh_entity $-1 -1 9 #", 700, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    File file;
    ENTITY* record = readSatRecord(file, row.record, row.version);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->unrecognisedPart(), nullptr);
    EXPECT_EQ(satRecord(record, row.version),
              row.written ? std::string(row.written) : std::string(row.record) + "\r\n");
    // SAB reads back what it wrote (identifiers, displays, RGB values and transforms as text).
    const std::string sab = sabRecord(record, row.version);
    ENTITY* fromSab = readSabRecord(file, sab, row.version);
    ASSERT_NE(fromSab, nullptr);
    // Compares the two SAT texts and not the binary data, so a field lost in either SAB direction
    // shows up as a missing or changed token.
    EXPECT_EQ(satRecord(fromSab, row.version), satRecord(record, row.version));
  }
  File file;
  for (const char* record : {"id_attribute-st-attrib $-1 -1 $-1 $-1 $-1 12 #",
                             "display_attribute-st-attrib $-1 -1 $-1 $-1 $-1 3 #",
                             "rgb_color-st-attrib $-1 -1 $-1 $-1 $-1 1 0.5 0 #"}) {
    SCOPED_TRACE(record);
    // Looks only for the presence of the byte, not for its position or what follows it.
    EXPECT_NE(sabRecord(readSatRecord(file, record, 700), 700).find('\x12'), std::string::npos);
  }
  // A spline-data point count the data cannot hold fails before anything is allocated.
  File bad;
  // The count of 1000000000 is followed by just thirteen numbers.
  EXPECT_FALSE(readModel(bad, satModel(700, {"body $-1 -1 $-1 $-1 $-1 $-1",
                                             "Spline_Data-adesk-attrib $-1 -1 $-1 $-1 $-1 "
                                             "1000000000 0 0 0 1 1 1 0 0 1 1 0 0 0.5"})));
}

TEST(AcisColourMaterial, ShaderNamesKeepTheirCase) {
  EXPECT_NE(acisFindShader("chrome 2D"), nullptr);
  EXPECT_NE(acisFindShader("simple wood"), nullptr);
  EXPECT_EQ(acisFindShader("Chrome"), nullptr);
  int count = 0;
  // The table has no stored length; an entry with a null name ends it.
  for (const ShaderTable::Entry* entry = acisShaderNames(); entry->name; ++entry)
    ++count;
  EXPECT_EQ(count, 10);
  // Shader names keep their case: a material whose shader is "Chrome" fails with 6.
  File file;
  // The name is well formed, with the right length of 6. Only its capital letter keeps it from
  // matching a shader.
  EXPECT_EQ(abExceptionCode(
                [&] { readSatRecord(file, "rh_material-rh_entity $-1 -1 1 @6 Chrome #", 700); }),
            6);
}

} // namespace
