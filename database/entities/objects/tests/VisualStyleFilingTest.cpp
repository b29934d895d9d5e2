// The DWG and DXF records of visual styles in their three forms: 2007 and older (A), 2010 (B)
// and 2013 on (C), and what each form keeps of the style.

#include "database/entities/objects/OdDbVisualStyle.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/objects/OdDbVisualStyleImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Op = OdGiVisualStyle::Operation;

// Each test writes a style through a recording filer, rewinds it and reads the record into a new
// style, then compares the two property by property. The version given to the filer picks the
// form. Setup registers the data classes before the object class, and teardown undoes this in
// reverse.
class VisualStyleFiling : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  // Declared after the scope, so it is built inside it and destroyed before it.
  OdTestEntityDatabase drawing;

  VisualStyleFiling() {
    oddbRegisterVisualStyleDataClasses();
    OdDbVisualStyle::registerClass();
  }
  ~VisualStyleFiling() override {
    // The database goes first, so that no object it still holds outlives the class registration
    // removed below.
    drawing.database.release();
    OdDbVisualStyle::unregisterClass();
    oddbUnregisterVisualStyleDataClasses();
  }

  // Takes a const object but returns a writable implementation. The cast is unchecked, so the
  // argument must really be a visual style.
  static OdDbVisualStyleImpl* impl(const OdDbVisualStyle* style) {
    return static_cast<OdDbVisualStyleImpl*>(OdDbObjectImpl::getImpl(style));
  }
  // The reference points into the object and is valid only while the object lives. Writes through
  // it set values together with their codes.
  static OdGiVisualStyleImpl& data(const OdDbVisualStyle* style) { return impl(style)->m_style; }

  // A "Sketchy" style with values and codes away from its type's, among them the properties 28
  // to 57, value 174 and value 45.
  static OdDbVisualStylePtr richStyle() {
    const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
    style->setDescription(u"Pencil");
    // The type has to be set before the values, because setType writes the type's own values and
    // codes over the properties.
    style->setType(OdGiVisualStyle::kSketchy);
    style->setInternalFlag(true);
    OdGiVisualStyleImpl& values = data(style);
    values.setProperty(4, 0.25, Op(2));
    // The fraction is deliberate: it shows which forms keep the brightness as a double and which
    // cut it to 12.
    values.setProperty(26, 12.7, Op(0));
    OdCmColor rgb;
    rgb.setRGB(10, 20, 30);
    values.setProperty(15, static_cast<const OdCmColorBase&>(rgb), Op(2));
    values.setProperty(21, OdInt32(-7), Op(2));
    // 40000 lies above the signed 16-bit range, so a form that stored or read it as signed would
    // return -25536.
    values.setProperty(23, OdInt32(40000), Op(1));
    values.setProperty(41, static_cast<const OdCmColorBase&>(rgb), Op(2));
    values.setProperty(37, OdInt32(9), Op(0));
    values.setProperty(54, OdString(u"pencil.tif"), Op(2));
    values.setProperty(33, true, Op(2));
    // Value 174 has no property number, so expectProperties does not cover it and the tests
    // compare it separately. The same goes for the next value.
    values.edgeStyleImpl().setExtraEdgeSetting(7);
    impl(style)->m_value45 = 2.5;
    return style;
  }

  static OdDbVisualStylePtr readBack(OdDbVisualStyle* source, OdTestDwgFiler* filer) {
    source->writeDwgFields(filer);
    filer->rewind();
    const OdDbVisualStylePtr copy = OdDbVisualStyle::createObject();
    EXPECT_EQ(copy->readDwgFields(filer), eOk);
    // The reader must have used exactly as many values as the writer produced. Without this check
    // a record that is read short could still give matching properties.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    return copy;
  }

  // DXF groups are found by their codes, so here only the status is checked, and the tests compare
  // the list of group codes instead.
  static OdDbVisualStylePtr readBack(OdDbVisualStyle* source, OdTestDxfFiler* filer) {
    source->writeDxfFields(filer);
    filer->rewind();
    const OdDbVisualStylePtr copy = OdDbVisualStyle::createObject();
    EXPECT_EQ(copy->readDxfFields(filer), eOk);
    return copy;
  }

  // The properties first to last equal, and their codes when `codes` is set.
  static void expectProperties(const OdDbVisualStyle* a, const OdDbVisualStyle* b, OdInt32 first,
                               OdInt32 last, bool codes) {
    for (OdInt32 index = first; index <= last; ++index) {
      Op opA = Op(0);
      Op opB = Op(0);
      // The second argument receives the operation code, so value and code come from one call.
      const OdGiVariantPtr valueA = data(a).property(index, &opA);
      const OdGiVariantPtr valueB = data(b).property(index, &opB);
      EXPECT_TRUE(OdGiVariant::isEqualTo(*valueA, *valueB)) << index;
      // Form A stores no codes, so its callers pass false and compare the values alone.
      if (codes)
        EXPECT_EQ(opA, opB) << index;
    }
  }
};

TEST_F(VisualStyleFiling, DwgFormsByRelease) {
  const OdDbVisualStylePtr source = richStyle();
  // A new style supplies the expected values and codes for whatever a form leaves out.
  const OdDbVisualStylePtr fresh = OdDbVisualStyle::createObject();
  struct Row {
    OdDb::DwgVersion version;
    bool codes;
    bool newProperties;
    double value45;
  };
  const Row rows[] = {{OdDb::kAC1018, false, false, 0.0},
                      {OdDb::kAC1021, false, false, 2.5},
                      {OdDb::kAC1024, true, false, 0.0},
                      {OdDb::kAC1027, true, true, 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, row.version);
    const OdDbVisualStylePtr copy = readBack(source, filer.get());
    EXPECT_EQ(copy->description(), OdString(u"Pencil"));
    EXPECT_EQ(copy->type(), OdGiVisualStyle::kSketchy);
    EXPECT_TRUE(copy->internalFlag());
    // Form A keeps the brightness as an integer.
    EXPECT_EQ(data(copy).property(26)->asDouble(), row.codes ? 12.7 : 12.0);
    // Puts the cut fraction back, with the code the copy already has, so that property 26 does not
    // fail the range check that follows. The other 27 properties are still compared as read.
    data(copy).setProperty(26, 12.7, data(copy).propertyOperation(26));
    expectProperties(copy, source, 0, 27, row.codes);
    // Only form C carries properties 28 to 57. For the older forms the copy must hold the values
    // and codes of a new style there, not those of the source. Codes are compared in both cases.
    expectProperties(copy, row.newProperties ? source.get() : fresh.get(), 28, 57, true);
    // Value 174 lives in form A only, value 45 in the 2007 form A only.
    EXPECT_EQ(copy->edgeStyle().extraEdgeSetting(), row.codes ? 0 : 7);
    EXPECT_EQ(impl(copy)->m_value45, row.value45);
    // Without codes in the record, the copy keeps the initial code of every property, even where
    // the source had 2 or 0.
    if (!row.codes) {
      for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index)
        EXPECT_EQ(copy->visualStyle().propertyOperation(index),
                  fresh->visualStyle().propertyOperation(index));
    }
  }
  // Copies and undo keep what the file forms leave out.
  const OdTestDwgFilerPtr copyFiler = OdTestDwgFiler::create(OdDb::kCopyFiler);
  const OdDbVisualStylePtr copy = readBack(source, copyFiler.get());
  EXPECT_TRUE(copy->visualStyle().isEqualTo(source->visualStyle()));
  EXPECT_EQ(copy->edgeStyle().extraEdgeSetting(), 7);
  EXPECT_EQ(impl(copy)->m_value45, 2.5);
}

TEST_F(VisualStyleFiling, FormABrightnessIsTruncated) {
  const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
  struct Row {
    double brightness;
    double filed;
  };
  // The fraction is dropped toward zero, so -50.5 becomes -50 and not -51. NaN and 1e300 fit no
  // 32-bit integer and are filed as the lowest one, -2147483648.
  const Row rows[] = {{12.7, 12.0},
                      {-50.5, -50.0},
                      {0.9, 0.0},
                      {std::numeric_limits<double>::quiet_NaN(), -2147483648.0},
                      {1e300, -2147483648.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.brightness);
    data(style).setProperty(26, row.brightness);
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    const OdDbVisualStylePtr copy = readBack(style, filer.get());
    EXPECT_EQ(copy->displayStyle().brightness(), row.filed);
  }
}

TEST_F(VisualStyleFiling, DxfFormsByRelease) {
  const OdDbVisualStylePtr source = richStyle();
  // Drops the groups before the first 100, which belong to the object and not to the style. If
  // there is no 100 the result is empty.
  const auto subclassCodes = [](const OdTestDxfFiler* filer) {
    const std::vector<int> codes = filer->groupCodes();
    return std::vector<int>(std::find(codes.begin(), codes.end(), 100), codes.end());
  };
  // Form A.
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  OdDbVisualStylePtr copy = readBack(source, filer.get());
  // The order matters as much as the codes. Value 174 sits between 290 and 93, and the flag 291
  // comes near the end, just before 45; in the later forms it comes before the properties.
  const std::vector<int> formA = {100, 2,  70,  71,  72,  73,  90, 40, 41,  62,  63, 421, 74,
                                  91,  64, 65,  75,  175, 42,  92, 66, 424, 43,  76, 77,  78,
                                  67,  79, 170, 171, 290, 174, 93, 44, 173, 291, 45};
  EXPECT_EQ(subclassCodes(filer.get()), formA);
  // The brightness is compared as it was read: the DXF record keeps 12.7 where the DWG record of
  // the same form keeps 12.
  expectProperties(copy, source, 0, 27, false);
  EXPECT_EQ(copy->edgeStyle().extraEdgeSetting(), 7);
  EXPECT_EQ(impl(copy)->m_value45, 2.5);

  // Form B: a marker, the flag, and each property's group followed by its code.
  filer->clear();
  filer->setDwgVersion(OdDb::kAC1024);
  copy = readBack(source, filer.get());
  const std::vector<int> codesB = subclassCodes(filer.get());
  // Subclass, name, type, the marker 177 and the flag, then property 0 as group 71 with its code
  // in 176.
  EXPECT_EQ(std::vector<int>(codesB.begin(), codesB.begin() + 7),
            (std::vector<int>{100, 2, 70, 177, 291, 71, 176}));
  // One code for each of the properties 0 to 27.
  EXPECT_EQ(std::count(codesB.begin(), codesB.end(), 176), 28);
  EXPECT_EQ(std::count(codesB.begin(), codesB.end(), 174), 0);
  expectProperties(copy, source, 0, 27, true);

  // Form C: every property by its kind with its code.
  filer->clear();
  filer->setDwgVersion(OdDb::kAC1027);
  copy = readBack(source, filer.get());
  const std::vector<int> codesC = subclassCodes(filer.get());
  // After the flag, a second 70 holds the number of properties. Then property 0 follows in the
  // group for its kind, 90 for an integer, with its code in 176.
  EXPECT_EQ(std::vector<int>(codesC.begin(), codesC.begin() + 8),
            (std::vector<int>{100, 2, 70, 177, 291, 70, 90, 176}));
  EXPECT_EQ(std::count(codesC.begin(), codesC.end(), 176), 58);
  EXPECT_TRUE(copy->visualStyle().isEqualTo(source->visualStyle()));
  EXPECT_TRUE(copy->internalFlag());
}

TEST_F(VisualStyleFiling, DxfReadingOfOtherWriters) {
  const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
  // Edge styles above 16 bits go out as their low 16 bits, sign-extended.
  data(style).setProperty(8, OdInt32(40000));
  // 40000 - 65536 = -25536 in both forms, although group 91 could hold the full number.
  for (const OdDb::DwgVersion version : {OdDb::kAC1021, OdDb::kAC1024}) {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, version);
    style->writeDxfFields(filer.get());
    const auto group =
        std::find_if(filer->items().begin(), filer->items().end(),
                     [](const OdTestFilerValue& item) { return item.groupCode == 91; });
    // Must stop the test here, since the iterator is dereferenced next.
    ASSERT_NE(group, filer->items().end());
    EXPECT_EQ(group->integer, -25536);
  }

  const auto header = [](OdTestDxfFiler* filer) {
    filer->writeString(100, u"AcDbVisualStyle");
    filer->writeString(2, u"Other");
    filer->writeInt16(70, 10);
  };
  // A counted list whose first value has the wrong kind: it uses up property 0.
  {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
    header(filer.get());
    filer->writeInt16(177, 3);
    filer->writeInt16(70, 58);
    // Property 0 is an integer, so the double is not stored and the initial 2 stays, but the code
    // after it is. The next pair then goes to property 1, so a bad value does not shift the list.
    // The list may also end well before the 58 values it announces.
    filer->writeDouble(40, 5.0);
    filer->writeInt16(176, 2);
    filer->writeInt32(90, 0);
    filer->writeInt16(176, 2);
    filer->rewind();
    const OdDbVisualStylePtr read = OdDbVisualStyle::createObject();
    ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(data(read).property(0)->asInt(), 2);
    EXPECT_EQ(data(read).propertyOperation(0), 2);
    EXPECT_EQ(data(read).property(1)->asInt(), 0);
    EXPECT_EQ(data(read).propertyOperation(1), 2);
  }
  // A 2010 record without codes loses the group after each property group; a 2007 record
  // without 291 leaves the flag.
  {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
    header(filer.get());
    filer->writeInt16(177, 2);
    filer->writeInt16(71, 1);
    // The reader takes this group as the code that belongs to group 71, so the 3 does not reach
    // property 1, which keeps its initial 2. Group 73 is then read normally and sets property 2.
    filer->writeInt16(72, 3);
    filer->writeInt16(73, 2);
    filer->rewind();
    const OdDbVisualStylePtr read = OdDbVisualStyle::createObject();
    ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(data(read).property(0)->asInt(), 1);
    EXPECT_EQ(data(read).property(1)->asInt(), 2); // group 72 was used up
    EXPECT_EQ(data(read).property(2)->asInt(), 2);
    EXPECT_EQ(read->type(), 10);
    EXPECT_FALSE(read->internalFlag());
  }
  // Without the subclass nothing is read.
  {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    // Group 71 would set property 0 to 0 if it were read. The value stays 2 and the status is
    // still eOk.
    filer->writeInt16(71, 0);
    filer->rewind();
    const OdDbVisualStylePtr read = OdDbVisualStyle::createObject();
    ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(data(read).property(0)->asInt(), 2);
  }
}

} // namespace
