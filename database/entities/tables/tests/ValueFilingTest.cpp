/*
 * Writes table values through recording DWG and DXF filers and result buffer chains, then checks
 * the layout that was written and the value that is read back. The fixture builds one value for
 * each data type and turns a value back into short text, so the round trip and layout tests share
 * one index order. AC1021 is the dividing line: earlier releases hold the type and the data, later
 * ones add flags, unit, format and shown text. A filer is written first, then rewound, then read,
 * since both directions use the same recorded sequence.
 */
#include "database/entities/tables/OdValue.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// Hands out a writable implementation even from a const OdValue, which lets tests set flags, unit
// and shown text directly. The reference points into the value's own state, so it must not outlive
// the value.
OdValueImpl& implOf(const OdValue& value) {
  return *OdValueImpl::getImpl(&value);
}

// 2024-02-29 13:45:30 UTC.
constexpr OdInt64 kLeapDaySeconds = 1709214330;

class ValueFiling : public ::testing::Test {
protected:
  // One value of each data type, with unit, format and shown text.
  std::vector<OdValue> samples() const {
    // Position matters: the round trip and DwgDataLayoutByType tests look up what they expect by
    // this index, and both treat index 8 as a special case. Element 0 stays default constructed
    // and serves as the unset value.
    std::vector<OdValue> values(9);
    values[1].setLong(-42);
    values[2].setDouble(2.5);
    values[3].setString(u"text");
    values[4].setDate(oddbValueDateBytes(kLeapDaySeconds));
    // Content and data type are separate state, so a point needs both calls: the qualified setter
    // stores the coordinates in the variant and setData names the type.
    implOf(values[5]).OdFieldVariant::setPoint2d(OdGePoint2d(1.5, -2));
    implOf(values[5]).setData(kOdValuePoint2d);
    implOf(values[6]).OdFieldVariant::setPoint3d(OdGePoint3d(1, 2, 3));
    implOf(values[6]).setData(kOdValuePoint3d);
    values[7].setObjectId(drawing.layerZeroId);
    OdBinaryData bytes;
    // The explicit length 8 keeps the zero bytes; without it the string would end after "g". Read
    // as UTF-16 the bytes are "gen" and a terminator, which is why this value can come back as the
    // text 4:gen.
    for (const char byte : std::string("g\0e\0n\0\0\0", 8))
      bytes.append(OdUInt8(byte));
    implOf(values[8]).setByteArray(bytes);
    implOf(values[8]).setData(kOdValueGeneral);
    for (OdValue& value : values) {
      // Unit, format and shown text are set on the unset sample too, so a field that was filed can
      // be told from one left at its default.
      implOf(value).m_unitType = kOdValueAngle;
      value.setFormat(u"%pr2");
      implOf(value).m_formattedText = u"shown";
    }
    return values;
  }

  // The value read back: its data type and its content as text.
  static std::string describe(const OdValue& value) {
    const OdValueImpl& impl = implOf(value);
    // The data type number leads, so the right content under a wrong type still fails: a long of
    // -42 gives "1:-42".
    std::string text = std::to_string(value.dataType()) + ":";
    switch (value.dataType()) {
    // A void variant and a stored integer 0 both print as 0. One expected text, "0:0", therefore
    // covers the releases that file an integer for an unset value and those that file nothing.
    case kOdValueUnknown:
      // An unset value read from AC1021 on keeps no content.
      return text +
             (impl.varType() == OdVariant::kVoid ? "0" : std::to_string(impl.getInt32Value()));
    case kOdValueLong:
      return text + std::to_string(impl.getInt32Value());
    case kOdValueDouble:
      // std::to_string prints six decimals, hence "2.500000" for 2.5.
      return text + std::to_string(value.getDouble());
    case kOdValueString:
      return text + impl.OdVariant::getString().ansiChars();
    case kOdValueDate:
      return text + std::to_string(impl.getInt64());
    case kOdValuePoint2d:
      return text + std::to_string(impl.OdFieldVariant::getPoint2d().x) + "," +
             std::to_string(impl.OdFieldVariant::getPoint2d().y);
    case kOdValuePoint3d:
      return text + std::to_string(impl.OdFieldVariant::getPoint3d().z);
    case kOdValueObjectId:
      return text + (value.objectIdOrNull().isNull() ? "null" : "id");
    default:
      // Types without a case of their own, such as the general one, give just the number and the
      // colon.
      return text;
    }
  }

  // Declared before the database: members are built in this order and destroyed in reverse, so the
  // scope spans the whole life of the drawing.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

// Every data type read back as written, at releases before and after AC1021; a general value
// becomes text, and before AC1021 an integer 0.
TEST_F(ValueFiling, DwgAndDxfRoundTripEveryDataType) {
  const std::vector<OdValue> values = samples();
  const std::string general21 = "4:gen";
  const std::vector<std::string> expected = {"0:0",         "1:-42",        "2:2.500000",
                                             "4:text",      "8:1709214330", "16:1.500000,-2.000000",
                                             "32:3.000000", "64:id",        general21};
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024, OdDb::kAC1027}) {
    const bool r21 = version >= OdDb::kAC1021;
    for (std::size_t index = 0; index < values.size(); ++index) {
      SCOPED_TRACE(std::to_string(version) + " type " + std::to_string(values[index].dataType()));
      const std::string wanted = !r21 && index == 8 ? "0:0" : expected[index];
      const OdValue& source = values[index];

      OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
      source.dwgOutFields(dwg);
      dwg->rewind();
      OdValue fromDwg;
      EXPECT_EQ(fromDwg.dwgInFields(dwg), eOk);
      // A holder files its own data after a value, so reading must take exactly what writing put
      // down. One item left over would shift everything behind it.
      EXPECT_EQ(dwg->readPosition(), dwg->values().size());
      EXPECT_EQ(describe(fromDwg), wanted);

      OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, version, drawing.database);
      source.dxfOutFields(dxf);
      dxf->rewind();
      OdValue fromDxf;
      EXPECT_EQ(fromDxf.dxfInFields(dxf), eOk);
      // The general value has no DXF data: it comes back as the data type with no content.
      if (index != 8 || !r21) {
        EXPECT_EQ(describe(fromDxf), wanted);
      }

      for (const OdValue* read : {&fromDwg, &fromDxf}) {
        // Before AC1021 these fields are not in the file, so the freshly built target still shows
        // its defaults: unitless, with empty format and empty shown text.
        EXPECT_EQ(read->unitType(), r21 ? kOdValueAngle : kOdValueUnitless);
        EXPECT_EQ(read->getFormat(), r21 ? u"%pr2" : u"");
        EXPECT_EQ(implOf(*read).m_formattedText, r21 ? u"shown" : u"");
      }
    }
  }
}

TEST_F(ValueFiling, DefaultValueLayouts) {
  const OdValue value;
  struct Row {
    OdDb::DwgVersion version;
    std::vector<Kind> dwgKinds;
    std::vector<int> dxfCodes;
  };
  const Row rows[] = {
      // Flags 3 and type 0, no data; then unit, format and shown text.
      {OdDb::kAC1021,
       {Kind::Int32, Kind::Int32, Kind::Int32, Kind::String, Kind::String},
       {93, 90, 91, 94, 300, 302, 304}},
      {OdDb::kAC1018, {Kind::Int32, Kind::Int32}, {90, 91}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, row.version);
    value.dwgOutFields(dwg);
    EXPECT_EQ(dwg->kinds(), row.dwgKinds);
    // The first item is the flags at AC1021 but the data type at AC1018, where no flags are filed.
    EXPECT_EQ(dwg->values()[0].integer, row.version == OdDb::kAC1021 ? 3 : 0);
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, row.version);
    value.dxfOutFields(dxf);
    EXPECT_EQ(dxf->groupCodes(), row.dxfCodes);
    // In the newer layout the last item is group 304 with the end marker. The older one ends on
    // the integer of group 91, which has no text.
    EXPECT_EQ(dxf->items().back().text, row.version == OdDb::kAC1021 ? u"ACVALUE_END" : u"");
  }
}

// The data of each type as DWG files hold it: before AC1021 the type and the data only, a general
// value as an integer 0; from AC1021 flags first and unit, format and shown text last.
TEST_F(ValueFiling, DwgDataLayoutByType) {
  const std::vector<OdValue> values = samples();
  struct Row {
    std::vector<Kind> data;
    OdInt64 byteCount; // the count written before the bytes; -1 for none
  };
  // Base table by sample index; the loop patches the entries that differ by release. The counts
  // are bytes: "text" in narrow form is 4 characters and a terminator, so 5, a 2D point is two
  // doubles, so 16, and a 3D point three, so 24.
  const Row rows[] = {
      {{Kind::Int32}, -1},
      {{Kind::Int32}, -1},
      {{Kind::Double}, -1},
      {{Kind::Int32, Kind::Bytes}, 5},
      {{Kind::Int32, Kind::Bytes}, 8},
      {{Kind::Int32, Kind::Bytes}, 16},
      {{Kind::Int32, Kind::Bytes}, 24},
      {{Kind::SoftPointerId}, -1},
      {{Kind::Int32, Kind::Bytes}, 8},
  };
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1027}) {
    const bool r21 = version == OdDb::kAC1027;
    for (std::size_t index = 0; index < values.size(); ++index) {
      SCOPED_TRACE(std::to_string(version) + " row " + std::to_string(index));
      OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
      values[index].dwgOutFields(dwg);
      std::vector<Kind> expected = {Kind::Int32};
      if (r21)
        expected.push_back(Kind::Int32);
      // A copy, so the patches below last for this pass only and the table stays whole for the
      // next release.
      Row row = rows[index];
      // Before AC1021: a general value is an integer 0, a date 8 bytes; texts are narrow.
      if (!r21 && index == 8)
        row = {{Kind::Int32}, -1};
      // The unset default value has no data from AC1021 on.
      if (r21 && index == 0)
        row = {{}, -1};
      // From AC1021 on a date takes 16 bytes, the size of the record that oddbValueDateRecord
      // returns, instead of 8.
      if (r21 && index == 4)
        row.byteCount = 16;
      // UTF-16 from AC1021 on: 4 characters and a terminator at two bytes each make 10.
      if (r21 && index == 3)
        row.byteCount = 10;
      expected.insert(expected.end(), row.data.begin(), row.data.end());
      if (r21)
        expected.insert(expected.end(), {Kind::Int32, Kind::String, Kind::String});
      EXPECT_EQ(dwg->kinds(), expected);
      // From AC1021 on the flags take slot 0 and push the type to slot 1. The byte count, where
      // there is one, follows the type: slot 2 at AC1027 and slot 1 at AC1018.
      const std::size_t typeAt = r21 ? 1 : 0;
      EXPECT_EQ(dwg->values()[typeAt].integer, !r21 && index == 8 ? 0 : values[index].dataType());
      // Without a count the next slot holds the data itself or a trailing field, so it is not
      // compared.
      if (row.byteCount >= 0) {
        EXPECT_EQ(dwg->values()[typeAt + 1].integer, row.byteCount);
      }
    }
  }
}

// A value whose flag 1 is set files no data from AC1021 on; reading gives the empty value.
TEST_F(ValueFiling, UnsetValueFilesNoData) {
  OdValue value;
  value.setLong(9);
  // Set after setLong, because a typed setter clears flag 1. The value now holds 9 and still
  // counts as unset.
  implOf(value).m_flags = kOdValueNotSet;
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  value.dwgOutFields(dwg);
  // Flags, type, unit, format and shown text make five; a filed 9 would make it six.
  EXPECT_EQ(dwg->values().size(), 5u);
  dwg->rewind();
  OdValue read;
  // The target holds 5 beforehand, so the 0 expected below shows that reading replaces old content
  // and does not just skip it.
  read.setLong(5);
  read.dwgInFields(dwg);
  OdInt32 integer = -1;
  // getLong succeeds because the data type is filed even when the data is not.
  ASSERT_TRUE(read.getLong(integer));
  EXPECT_EQ(integer, 0);
  EXPECT_EQ(implOf(read).m_flags, kOdValueNotSet);
}

// An unset point value read from a file without its point holds no point: it files the origin.
TEST_F(ValueFiling, UnsetPointWithoutItsPointFilesTheOrigin) {
  for (const OdInt32 type : {OdInt32(kOdValuePoint2d), OdInt32(kOdValuePoint3d)}) {
    SCOPED_TRACE(type);
    OdValue value;
    // Names a point type while the variant gets no point. A variant asked for a kind it does not
    // hold raises eInvalidResBuf, so each writer below is checked for not letting that out.
    implOf(value).setData(type);
    implOf(value).m_flags = kOdValueNotSet;
    // AC1018 has no flags, so data is written for an unset value too. From AC1021 on flag 1 would
    // suppress the data and the missing point would not be asked for.
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018);
    EXPECT_NO_THROW(value.dwgOutFields(dwg));
    dwg->rewind();
    OdValue read;
    EXPECT_EQ(read.dwgInFields(dwg), eOk);
    EXPECT_EQ(read.dataType(), type);
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018);
    EXPECT_NO_THROW(value.dxfOutFields(dxf));
    OdResBufPtr chain;
    EXPECT_NO_THROW(value.toResBuf(chain));
  }
}

TEST_F(ValueFiling, TextsFromAc1021AndInMemoryFilersAreUtf16) {
  OdValue value;
  value.setString(u"ab");
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    std::vector<OdUInt8> bytes;
  };
  // "ab" takes 6 bytes as UTF-16 and 3 as narrow text, terminator included. The last two rows
  // share a release, so the difference between them comes from the filer type alone.
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1027, {'a', 0, 'b', 0, 0, 0}},
      {OdDb::kFileFiler, OdDb::kAC1018, {'a', 'b', 0}},
      {OdDb::kCopyFiler, OdDb::kAC1018, {'a', 0, 'b', 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes.size());
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(row.type, row.version);
    value.dwgOutFields(dwg);
    // The slot follows the release and not the filer type: a copy filer at AC1018 writes wide text
    // but still no flags, so its count sits in slot 1.
    const std::size_t at = row.version == OdDb::kAC1027 ? 2 : 1;
    EXPECT_EQ(dwg->values()[at].integer, OdInt64(row.bytes.size()));
    EXPECT_EQ(dwg->values()[at + 1].bytes, row.bytes);
    // Reading takes the form the writer chose.
    dwg->rewind();
    OdValue read;
    read.dwgInFields(dwg);
    OdString text;
    ASSERT_TRUE(read.getString(text));
    EXPECT_EQ(text, u"ab");
  }
}

TEST_F(ValueFiling, DateRecordsAndTheirRange) {
  const OdBinaryData record = oddbValueDateRecord(kLeapDaySeconds);
  const std::vector<OdUInt8> bytes(record.begin(), record.end());
  // Eight 16-bit fields, low byte first: 2024 is 0x07E8 and becomes E8 07, then month 2, a zero,
  // day 29, hour 13, minute 45, second 30 and a last zero.
  EXPECT_EQ(bytes,
            (std::vector<OdUInt8>{0xE8, 0x07, 2, 0, 0, 0, 29, 0, 13, 0, 45, 0, 30, 0, 0, 0}));
  EXPECT_EQ(oddbValueDateFromRecord(record.asArrayPtr(), record.length()), kLeapDaySeconds);
  // Before 1970 too.
  const OdBinaryData early = oddbValueDateRecord(-86399);
  // -86399 is 1969-12-31 00:00:01. Dividing by 86400 with rounding toward zero would give day 0,
  // which is 1970-01-01, so the conversion has to round down.
  EXPECT_EQ(oddbValueDateFromRecord(early.asArrayPtr(), early.length()), -86399);
  // Each listed field in turn becomes 0x03FF, which is 1023 and too large for a month, day, hour,
  // minute or second. Field 0, the year, and field 2 are not tried.
  for (const unsigned field : {1u, 3u, 4u, 5u, 6u, 7u}) {
    SCOPED_TRACE(field);
    // Starts again from the good record, so exactly one field is wrong in each pass.
    OdBinaryData bad = record;
    bad[field * 2] = 0xFF;
    bad[field * 2 + 1] = 0x03;
    EXPECT_EQ(odTestCodeOf([&] { oddbValueDateFromRecord(bad.asArrayPtr(), bad.length()); }),
              eOutOfRange);
  }
}

TEST_F(ValueFiling, LongDxfTextComesInPieces) {
  OdValue value;
  OdString text;
  // The letters repeat every 26 and 250 is not a multiple of that, so the pieces begin with
  // different letters and a swapped order would show in the final comparison.
  for (int i = 0; i < 600; ++i)
    text += OdChar(u'a' + i % 26);
  value.setString(text);
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  value.dxfOutFields(dxf);
  EXPECT_EQ(dxf->groupCodes(), (std::vector<int>{93, 90, 2, 2, 1, 94, 300, 302, 304}));
  // Items 0 and 1 are groups 93 and 90. Items 2 and 3 are full pieces in group 2, and item 4 is
  // the rest in group 1: 600 - 2 * 250 = 100.
  EXPECT_EQ(dxf->items()[2].text.length(), 250);
  EXPECT_EQ(dxf->items()[4].text.length(), 100);
  dxf->rewind();
  OdValue read;
  read.dxfInFields(dxf);
  OdString back;
  ASSERT_TRUE(read.getString(back));
  EXPECT_EQ(back, text);
}

// Before AC1021 a value ends with its first data group: what follows is its holder's.
TEST_F(ValueFiling, OldDxfValueStopsAfterItsData) {
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018);
  dxf->writeInt32(90, kOdValueDouble);
  dxf->writeDouble(140, 0.25);
  dxf->writeString(301, u"holder's text");
  dxf->rewind();
  OdValue value;
  value.dxfInFields(dxf);
  EXPECT_EQ(value.getDouble(), 0.25);
  // The old form has no closing group 304 to read up to, so the reader must stop by itself and
  // leave group 301 as the next item.
  EXPECT_EQ(dxf->nextItem(), 301);
}

TEST_F(ValueFiling, ResultBufferChains) {
  OdValue value;
  value.setLong(17);
  value.setFormat(u"%bl2");
  OdResBufPtr chain;
  ASSERT_TRUE(value.toResBuf(chain));
  std::vector<int> codes;
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next())
    codes.push_back(item->groupCode());
  // The groups match the DXF layout from AC1021 on, but without the closing 304: here the chain
  // simply ends.
  EXPECT_EQ(codes, (std::vector<int>{93, 90, 91, 94, 300, 302}));
  OdValue read;
  ASSERT_TRUE(read.fromResBuf(chain.get()));
  OdInt32 integer = 0;
  ASSERT_TRUE(read.getLong(integer));
  EXPECT_EQ(integer, 17);
  EXPECT_EQ(read.getFormat(), u"%bl2");
  EXPECT_EQ(implOf(read).m_flags, 2);

  // Group 11 comes back as a 3D point; a date only into a value that is a date already.
  OdValue point;
  // A single item with a result type code is enough to set type and content: 5002 gives a 2D
  // point, and 5004 further down gives an angle.
  point.fromResBuf(OdResBuf::newRbPoint2d(5002, OdGePoint2d(1, 2)).get());
  EXPECT_EQ(point.dataType(), kOdValuePoint2d);
  OdResBufPtr pointChain;
  point.toResBuf(pointChain);
  OdValue again;
  again.fromResBuf(pointChain.get());
  EXPECT_EQ(again.dataType(), kOdValuePoint3d);
  OdValue date;
  date.setDate(oddbValueDateBytes(0));
  OdResBufPtr dateChain;
  OdValue(date).toResBuf(dateChain);
  // Changes the content behind the data type. The 0 expected below must then come from reading the
  // item, which was made with no bytes, and not from the date set earlier.
  OdValueImpl::getImpl(&date)->setInt64(5);
  date.fromResBuf(OdResBuf::newRb(310).get());
  OdInt64 seconds = -1;
  ASSERT_TRUE(date.getDate(seconds));
  EXPECT_EQ(seconds, 0);
  // Angles come with the angle unit.
  OdValue angle;
  angle.fromResBuf(OdResBuf::newRbDouble(5004, 1.5).get());
  EXPECT_EQ(angle.getDouble(), 1.5);
  EXPECT_EQ(angle.unitType(), kOdValueAngle);
}

} // namespace
