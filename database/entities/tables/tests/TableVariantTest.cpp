/*
 * Checks that a table variant can change between plain values and its own three kinds, a colour,
 * an object id and a data format, without mixing them up. The tests change variants through
 * setters, assignment and copies, then mostly compare the text that describe makes of the result.
 * Reading or assigning a wrong kind must give eInvalidResBuf and leave the value alone.
 */
#include "database/entities/tables/OdTableVariant.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/tables/OdFieldVariant.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A true colour with names: a value that owns storage of its own.
OdCmColor namedColor() {
  OdCmColor color;
  color.setRGB(10, 20, 30);
  color.setNames(u"Sea", u"Book");
  return color;
}

// The id of an object the drawing already has. The tests only compare it and don't open the
// object.
OdDbObjectId someId(const OdTestEntityDatabase& drawing) {
  return drawing.layerZeroId;
}

// What a variant holds, for comparison.
std::string describe(const OdTableVariant& variant) {
  // The kind has to choose the getter, because a getter of another kind throws, as
  // GettersOfAnotherKindThrow checks.
  switch (variant.varType()) {
  case OdTableVariant::kCmColor:
    return "colour " + std::string(variant.getCmColor().colorName().ansiChars());
  case OdTableVariant::kObjectId:
    return "id " + std::to_string(OdUInt64(variant.getObjectId().getHandle()));
  case OdTableVariant::kFormatData: {
    OdInt32 dataType = 0;
    OdInt32 unitType = 0;
    OdString format;
    variant.getDataTypeRecord(dataType, unitType, format);
    return "format " + std::to_string(dataType) + " " + std::to_string(unitType) + " " +
           format.ansiChars();
  }
  case OdVariant::kString:
    return "string " + std::string(variant.getString().ansiChars());
  case OdVariant::kInt16:
    return "int16 " + std::to_string(variant.getInt16());
  case OdVariant::kVoid:
    return "empty";
  default:
    // A kind without a case shows its number only, so two different values of such a kind would
    // look the same.
    return "kind " + std::to_string(variant.varType());
  }
}

TEST(TableVariant, KindSwitchesAssignmentsAndCopies) {
  // Declared before the drawing, so it is destroyed after it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  const OdDbObjectId id = someId(drawing);
  // Built from the drawing's real handle, so the expected text doesn't depend on a fixed number.
  const std::string idText = "id " + std::to_string(OdUInt64(id.getHandle()));
  // Each change runs on a new, empty variant, and `expected` is the text describe must give
  // afterwards.
  struct Row {
    const char* name;
    std::function<void(OdTableVariant&)> change;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"a colour then an id leaves the id",
       [&](OdTableVariant& v) {
         v.setCmColor(namedColor());
         v.setObjectId(id);
       },
       idText},
      {"a plain string over a colour leaves a string",
       [](OdTableVariant& v) {
         v.setCmColor(namedColor());
         OdVariant text;
         text.setString(u"cell");
         // The right side is a plain OdVariant, so this goes through assignment from the base type
         // while the target still holds a colour with its own strings.
         v = text;
       },
       "string cell"},
      {"a plain integer over format data",
       [](OdTableVariant& v) {
         v.setFormatData(4, 2, u"%lu2");
         // The cast settles the kind: the source holds a 16-bit integer, so the text is "int16 7".
         v.assign(OdTableVariant(OdInt16(7)));
       },
       "int16 7"},
      {"a table variant's colour through assign",
       [](OdTableVariant& v) {
         OdTableVariant source;
         source.setCmColor(namedColor());
         // The string comes first so that the colour has to replace a value that owns storage too.
         v.setString(u"before");
         v.assign(source);
       },
       "colour Sea"},
      {"format data over an id",
       [&](OdTableVariant& v) {
         v.setObjectId(id);
         v.setFormatData(512, 0, u"%pr3");
       },
       "format 512 0 %pr3"},
      {"an empty plain variant empties a colour",
       [](OdTableVariant& v) {
         v.setCmColor(namedColor());
         v = OdVariant();
       },
       "empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdTableVariant variant;
    // Confirms the starting state, so the final text can only come from the row's change.
    EXPECT_EQ(describe(variant), "empty");
    row.change(variant);
    EXPECT_EQ(describe(variant), row.expected);
    // Copies hold the same and destroy their own values (ASan counts the strings).
    const OdTableVariant copy(variant);
    EXPECT_EQ(describe(copy), row.expected);
  }
}

TEST(TableVariant, FormatDataCopiesKeepTheirOwnString) {
  OdTableVariant source;
  source.setFormatData(2, 1, u"%lu2%pr3");
  OdTableVariant copy;
  // Assigns to an existing variant, where the test above uses the copy constructor.
  copy = source;
  // Only the string differs from the source's data. If the two shared it, the source would now
  // read "format 2 1 %lu4".
  copy.setFormatData(2, 1, u"%lu4");
  EXPECT_EQ(describe(source), "format 2 1 %lu2%pr3");
  EXPECT_EQ(describe(copy), "format 2 1 %lu4");
}

TEST(TableVariant, GettersOfAnotherKindThrow) {
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdTableVariant id;
  id.setObjectId(someId(drawing));
  OdTableVariant color;
  color.setCmColor(namedColor());
  OdInt32 dataType = 0;
  OdInt32 unitType = 0;
  OdString format;
  EXPECT_EQ(odTestCodeOf([&] { id.getCmColor(); }), eInvalidResBuf);
  EXPECT_EQ(odTestCodeOf([&] { color.getObjectId(); }), eInvalidResBuf);
  EXPECT_EQ(odTestCodeOf([&] { color.getDataTypeRecord(dataType, unitType, format); }),
            eInvalidResBuf);
  EXPECT_EQ(odTestCodeOf([&] { color.getString(); }), eInvalidResBuf);
  // The colour stays what it was.
  EXPECT_EQ(color.getCmColor(), namedColor());

  // An id of another derived variant is not read as a colour of this one.
  OdFieldVariant field;
  field.setObjectId(someId(drawing));
  EXPECT_EQ(odTestCodeOf([&] { color.assign(field); }), eInvalidResBuf);
  // Checked after the refusal, because an assignment that dropped the old value before testing the
  // new kind would lose the colour.
  EXPECT_EQ(color.getCmColor(), namedColor());
}

TEST(TableVariant, BuiltFromTheSmallTypesOfOverrides) {
  // The argument's type picks the constructor, and each value is read back with the getter of that
  // kind. 0.25 has an exact binary form, so plain equality is enough for the double.
  EXPECT_EQ(OdTableVariant(true).getBool(), true);
  EXPECT_EQ(OdTableVariant(OdInt16(-3)).getInt16(), -3);
  EXPECT_EQ(OdTableVariant(0.25).getDouble(), 0.25);
  // The three kinds have handlers of their own.
  EXPECT_NE(&OdTableVariant::cmColor_factory, &OdTableVariant::cmObjectId_factory);
  EXPECT_NE(&OdTableVariant::cmObjectId_factory, &OdTableVariant::cmFormatData_factory);
}

} // namespace
