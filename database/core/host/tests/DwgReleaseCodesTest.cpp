/*
 * Checks the tables that tie drawing release names to numeric codes, the conversion factors
 * between drawing units, and the fixed record of shorts, longs and a flag whose length depends on
 * the release. The table tests run rows of input and expected output. The record tests write into
 * an in-memory filer, rewind it and read back, since one position serves both directions.
 */
#include "database/core/host/OdDbReleaseCodes.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(DwgReleaseCodes, NamesReadAsTheirCodes) {
  struct Row {
    const char* name;
    OdInt32 code;
  };
  // Reading is not one to one: AC1.2, AC1.40 and AC1.50 all give 0, and both AC1018 and AC402b
  // give 25. A name must match in full and in letter case, so ac1015, AC10150 and AC101 all give
  // 32766.
  const Row rows[] = {
      {"AC1.2", 0},      {"AC1.40", 0},      {"AC1.50", 0},    {"AC2.10", 5},     {"AC2.21", 6},
      {"AC2.22", 7},     {"AC1001", 8},      {"AC1002", 9},    {"AC1003", 10},    {"AC1004", 11},
      {"AC1005", 12},    {"AC1006", 13},     {"AC1007", 14},   {"AC1008", 15},    {"AC1009", 16},
      {"AC1010", 17},    {"AC1011", 18},     {"AC1012", 19},   {"AC1013", 20},    {"AC1014", 21},
      {"AC1500", 22},    {"AC1015", 23},     {"AC1018", 25},   {"AC402b", 25},    {"AC701a", 26},
      {"AC1021", 27},    {"AC1024", 29},     {"AC1027", 31},   {"AC1019", 32766}, {"", 32766},
      {"ac1015", 32766}, {"AC10150", 32766}, {"AC101", 32766},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(oddbDwgReleaseFromName(OdAnsiString(row.name)), row.code);
  }
  // Exact comparison: a zero byte inside the name is part of it.
  EXPECT_EQ(oddbDwgReleaseFromName(OdAnsiString("AC1015\0x", 8)), OdDb::kUnknownVersion);
}

TEST(DwgReleaseCodes, CodesWriteTheirNames) {
  struct Row {
    OdInt32 code;
    const char* name;
  };
  // Writing covers fewer codes than reading: 15 is what AC1008 reads as, yet it writes an empty
  // name. Codes 24 and 25 share AC1018.
  const Row rows[] = {
      {9, "AC1002"},  {10, "AC1003"}, {11, "AC1004"}, {13, "AC1006"}, {16, "AC1009"},
      {19, "AC1012"}, {20, "AC1013"}, {21, "AC1014"}, {22, "AC1500"}, {23, "AC1015"},
      {24, "AC1018"}, {25, "AC1018"}, {26, "AC701a"}, {27, "AC1021"}, {29, "AC1024"},
      {31, "AC1027"}, {28, ""},       {30, ""},       {0, ""},        {15, ""},
      {32, ""},       {32766, ""},    {-1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_STREQ(oddbDwgReleaseName(static_cast<OdDb::DwgVersion>(row.code)).chars(), row.name);
  }
}

TEST(DwgReleaseCodes, WrittenNamesReadBack) {
  // The range runs past the named codes at both ends; a code without a name gives an empty string
  // and has nothing to read back.
  for (OdInt32 code = -1; code <= 40; ++code) {
    SCOPED_TRACE(code);
    const OdAnsiString name = oddbDwgReleaseName(static_cast<OdDb::DwgVersion>(code));
    if (name.isEmpty())
      continue;
    // 24 writes the name of 25.
    EXPECT_EQ(oddbDwgReleaseFromName(name), code == 24 ? 25 : code);
  }
}

TEST(DwgReleaseCodes, UnitConversionFactors) {
  struct Row {
    OdInt32 from;
    OdInt32 to;
    double factor;
  };
  // A factor is the size of the first unit divided by the size of the second: 13 to 9 is 1e-6 /
  // 2.54e-5, about 0.0394. A code of 0, 21 or -1 on one side gives 1.0, so lengths stay as they
  // are, and no error is raised.
  const Row rows[] = {
      {1, 4, 25.4},
      {4, 1, 1.0 / 25.4},
      {0, 4, 1.0},
      {4, 0, 1.0},
      {21, 6, 1.0},
      {6, -1, 1.0},
      {6, 6, 1.0},
      {2, 1, 12.0},
      {3, 2, 5280.0},
      {7, 6, 1000.0},
      {10, 2, 3.0},
      {11, 12, 0.1},
      {13, 9, 1e-6 / 2.54e-5},
      {8, 1, 1e-6},
      {14, 5, 10.0},
      {15, 16, 0.1},
      {17, 7, 1e6},
      {18, 6, 1.49598e11},
      {19, 6, 9.4605284e15},
      {20, 6, 3.08568025e16},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.from << " -> " << row.to);
    // The tolerance is relative because the factors run from 1e-6 to about 3e16, too wide for one
    // absolute bound.
    EXPECT_NEAR(oddbUnitsConversionFactor(row.from, row.to), row.factor,
                std::abs(row.factor) * 1e-12);
  }
}

TEST(DwgReleaseCodes, FixedFileRecordByRelease) {
  using Kind = OdTestFilerValueKind;
  // The record is four shorts at AC1013 and AC1015; from AC1018 two longs and a flag follow, seven
  // values in all. AC1009 and AC1012 have no record.
  const std::vector<Kind> shortRecord(4, Kind::Int16);
  std::vector<Kind> longRecord = shortRecord;
  longRecord.insert(longRecord.end(), {Kind::Int32, Kind::Int32, Kind::Bool});
  struct Row {
    OdDb::DwgVersion version;
    std::vector<Kind> kinds;
  };
  const Row rows[] = {
      {OdDb::kAC1009, {}},          {OdDb::kAC1012, {}},         {OdDb::kAC1013, shortRecord},
      {OdDb::kAC1015, shortRecord}, {OdDb::kAC1018, longRecord}, {OdDb::kAC1021, longRecord},
      {OdDb::kAC1027, longRecord},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kFileFiler, row.version);
    oddbWriteFixedFileRecord(filer);
    ASSERT_EQ(filer->kinds(), row.kinds);
    const std::vector<OdTestFilerValue>& values = filer->values();
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(values[i].integer, i < 4 ? -1 : 0) << "value " << i;

    filer->rewind();
    oddbReadFixedFileRecord(filer);
    // Reading must use up exactly what was written, or the next item in a file would be read from
    // the wrong place.
    EXPECT_EQ(filer->readPosition(), values.size());
  }
}

TEST(DwgReleaseCodes, FixedFileRecordReadErrors) {
  // A value of another type (improperly read) ends the record quietly.
  OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  for (int i = 0; i < 4; ++i)
    filer->writeInt16(-1);
  // The AC1021 record wants a long as its fifth value, so this double is the mismatch.
  filer->writeDouble(1.0);
  filer->rewind();
  EXPECT_NO_THROW(oddbReadFixedFileRecord(filer));

  // The end of the data is not swallowed.
  filer->clear();
  // Only one of the four shorts is there, so the second read runs off the end.
  filer->writeInt16(-1);
  filer->rewind();
  try {
    oddbReadFixedFileRecord(filer);
    ADD_FAILURE() << "reading past the end did not throw";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
  }
}

// The values a file gave come back at its own release; any other release gets the new
// drawing's values, and a record that breaks off keeps nothing.
TEST(DwgReleaseCodes, FixedFileRecordKeptForItsRelease) {
  OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
  for (OdInt16 value : {12, -3, 500, 7})
    filer->writeInt16(value);
  filer->writeInt32(4);
  filer->writeInt32(0);
  filer->writeBool(true);
  filer->rewind();
  OdDwgFixedFileRecord kept;
  oddbReadFixedFileRecord(filer, &kept);
  EXPECT_EQ(kept.m_version, OdDb::kAC1024);
  EXPECT_EQ(kept.m_shorts[2], 500);
  EXPECT_EQ(kept.m_longs[0], 4);
  EXPECT_EQ(kept.m_flag, 1);

  // AC1027 has the same seven-value layout as AC1024 but still gets the defaults: the release
  // itself has to match, not just the shape of the record.
  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    OdSmartPtr<OdTestDwgFiler> out = OdTestDwgFiler::create(OdDb::kFileFiler, version);
    oddbWriteFixedFileRecord(out, &kept);
    const std::vector<OdTestFilerValue>& values = out->values();
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0].integer, version == OdDb::kAC1024 ? 12 : -1) << version;
    EXPECT_EQ(values[4].integer, version == OdDb::kAC1024 ? 4 : 0) << version;
  }

  OdSmartPtr<OdTestDwgFiler> broken = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  broken->writeInt16(5);
  broken->writeDouble(1.0);
  broken->rewind();
  OdDwgFixedFileRecord untouched;
  // The first short, 5, reads well and the second fails, yet the 5 is not handed over: the version
  // stays 0 and the shorts stay -1.
  oddbReadFixedFileRecord(broken, &untouched);
  EXPECT_EQ(untouched.m_version, 0);
  EXPECT_EQ(untouched.m_shorts[0], -1);
}

} // namespace
