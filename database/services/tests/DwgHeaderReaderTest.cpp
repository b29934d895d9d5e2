/*
 * Runs the database's DWG header reader against a scripted filer, so that the layout for a release
 * can be checked without a drawing file. The filer makes up a value for a read and notes its kind;
 * the fixture hands it to readDwgHeader, and the tests then look either at the trail of kinds or
 * at the header variables that came out. Since an unscripted number equals its position among
 * reads of its kind, a variable can reveal which read filled it, and a second pass can script
 * exactly that read. Expected positions are therefore tied to the release number given to the
 * filer.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/testsupport/OdTestFilers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace dbobject_test;

// A DWG filer that answers every read by its kind and its ordinal among the reads of that kind:
// integers, reals and handles give the ordinal (unsigned longs, which carry colours, colour 7),
// flags false, strings, points and ids empty,
// unless the test set an answer for that read. Every read leaves one letter in `kinds`.
class AnsweringFiler : public OdTestDwgFiler {
public:
  using Key = std::pair<char, int>;

  std::string kinds;
  // Scripted answers, keyed by the kind letter and the zero-based ordinal within that kind. They
  // have to be in place before the header is read; {'l', 10}, for example, is the eleventh
  // readInt32.
  std::map<Key, OdInt64> numbers;
  std::map<Key, OdString> strings;

  bool readBool() override { return next('b') != 0; }
  OdInt8 readInt8() override { return static_cast<OdInt8>(next('c')); }
  OdUInt8 readUInt8() override { return static_cast<OdUInt8>(next('u')); }
  OdInt16 readInt16() override { return static_cast<OdInt16>(next('s')); }
  OdUInt16 readUInt16() override { return static_cast<OdUInt16>(next('S')); }
  OdInt32 readInt32() override { return static_cast<OdInt32>(next('l')); }
  OdUInt32 readUInt32() override { return static_cast<OdUInt32>(next('L')); }
  OdInt64 readInt64() override { return next('q'); }
  OdUInt64 readUInt64() override { return static_cast<OdUInt64>(next('Q')); }
  double readDouble() override { return static_cast<double>(next('d')); }
  OdString readString() override {
    // The ordinal is used up whether or not an answer is scripted, so setting one string does not
    // shift the position of the others.
    const int ordinal = count('t');
    const auto found = strings.find({'t', ordinal});
    return found == strings.end() ? OdString() : found->second;
  }
  OdDbHandle readDbHandle() override { return OdDbHandle(static_cast<OdUInt64>(next('h'))); }
  OdDbObjectId readSoftOwnershipId() override { return id('o'); }
  OdDbObjectId readHardOwnershipId() override { return id('O'); }
  OdDbObjectId readSoftPointerId() override { return id('p'); }
  OdDbObjectId readHardPointerId() override { return id('P'); }
  OdGePoint2d readPoint2d() override {
    count('2');
    return OdGePoint2d();
  }
  OdGePoint3d readPoint3d() override {
    count('3');
    return OdGePoint3d();
  }

  std::size_t occurrences(char kind) const { return std::count(kinds.begin(), kinds.end(), kind); }

private:
  // Returns the ordinal before the increment, so the first read of a kind is 0. A kind not seen
  // before starts at 0 because the map creates its counter zeroed.
  int count(char kind) {
    kinds.push_back(kind);
    return m_counts[kind]++;
  }
  OdInt64 next(char kind) {
    const int ordinal = count(kind);
    const auto found = numbers.find({kind, ordinal});
    if (found != numbers.end())
      return found->second;
    if (kind == 'L')
      return 0xC3000007; // a colour word: index colour 7
    return kind == 'b' ? 0 : ordinal;
  }
  OdDbObjectId id(char kind) {
    count(kind);
    return OdDbObjectId();
  }

  std::map<char, int> m_counts;
};
using AnsweringFilerPtr = OdSmartPtr<AnsweringFiler>;

// The version is the plain release number the tests compare by, cast to the enumeration. An
// AnsweringFiler is good for one pass only, as its counters are not reset; each read of a header
// therefore starts with a new one.
AnsweringFilerPtr newFiler(OdInt32 version, OdDb::FilerType type = OdDb::kFileFiler) {
  AnsweringFilerPtr filer = OdRxObjectImpl<AnsweringFiler>::createObject();
  filer->setDwgVersion(static_cast<OdDb::DwgVersion>(version));
  filer->setFilerType(type);
  return filer;
}

struct HeaderReadFixture {
  // Uses scope, which is declared before database and so is constructed first and destroyed last.
  // The database must not outlive the engine scope it was created in.
  HeaderReadFixture() : database(scope.host().createDatabase(false)) {}

  OdDbDatabaseImpl* impl() const { return OdDbDatabaseImpl::getImpl(database); }
  // Reads the header from the filer; the arrow-block names land in `arrows`.
  AnsweringFiler* read(AnsweringFiler* filer) {
    // An EXPECT, not an ASSERT, because the method returns a value. The filer comes back as a raw
    // pointer: a caller passing a temporary has to use it within the same expression or store it
    // in a smart pointer there.
    EXPECT_EQ(impl()->readDwgHeader(filer, arrows), eOk);
    return filer;
  }
  std::string kindsOf(OdInt32 version, OdDb::FilerType type = OdDb::kFileFiler) {
    // The string is copied out before the temporary filer is released at the end of the statement.
    return read(newFiler(version, type))->kinds;
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdString arrows[3];
};

// Equal trails mean the same reads in the same order, not just the same number of them. The pairs
// on both sides of a bound, such as 23 and 25, must differ.
TEST(DwgHeaderReader, ReleasesShareTheFieldsOfTheirBounds) {
  HeaderReadFixture f;
  EXPECT_EQ(f.kindsOf(22), f.kindsOf(23));
  EXPECT_EQ(f.kindsOf(24), f.kindsOf(25));
  EXPECT_EQ(f.kindsOf(26), f.kindsOf(27));
  EXPECT_NE(f.kindsOf(21), f.kindsOf(23));
  EXPECT_NE(f.kindsOf(23), f.kindsOf(25));
  EXPECT_NE(f.kindsOf(27), f.kindsOf(29));
  EXPECT_NE(f.kindsOf(29), f.kindsOf(31));

  // REQUIREDVERSIONS only from 2013; the flags word from 2000; the 2004 discarded longs.
  const auto int32Reads = [&](OdInt32 version) {
    return f.read(newFiler(version))->occurrences('l');
  };
  // From 21 to 23 the count grows by one, 10 to 11, so the added flags word has ordinal 10 if it
  // is the last of them; the tests below script it there. From 23 to 25 six more are read, giving
  // 17.
  EXPECT_EQ(int32Reads(21), 10u);
  EXPECT_EQ(int32Reads(23), 11u);
  EXPECT_EQ(int32Reads(25), 17u);
  EXPECT_EQ(f.read(newFiler(29))->occurrences('q'), 0u);
  EXPECT_EQ(f.read(newFiler(31))->occurrences('q'), 1u);
}

TEST(DwgHeaderReader, InMemoryFilerSkipsHandseedAndVxTableButReadsPaperSpace) {
  HeaderReadFixture f;
  const AnsweringFilerPtr file = f.read(newFiler(23));
  // A value that the scripted filer would not give: its first handle answer is 0. If the in-memory
  // read touched the seed, the 7 would be lost.
  f.impl()->m_handseed = OdDbHandle(OdUInt64(7));
  const AnsweringFilerPtr memory = f.read(newFiler(23, OdDb::kCopyFiler));
  EXPECT_EQ(file->occurrences('h'), 1u);
  EXPECT_EQ(memory->occurrences('h'), 0u);
  EXPECT_EQ(file->occurrences('O'), memory->occurrences('O') + 1);
  EXPECT_EQ(file->occurrences('P'), memory->occurrences('P'));
  // The two missing reads are the handle and one hard ownership id, counted above. Comparing the
  // total shows that no read of another kind was dropped or added.
  EXPECT_EQ(file->kinds.size(), memory->kinds.size() + 2);
  EXPECT_EQ(f.impl()->m_handseed, OdDbHandle(OdUInt64(7)));
  // From 2004 on the viewport entity header table is not in the data.
  EXPECT_EQ(f.read(newFiler(25))->occurrences('O'), 10u);
  EXPECT_EQ(f.read(newFiler(23))->occurrences('O'), 11u);
}

TEST(DwgHeaderReader, FlagsWordSplitsIntoItsVariables) {
  HeaderReadFixture f;
  struct Row {
    OdInt64 word;
    OdInt32 lineWeight;
    OdUInt8 lwDisplay;
    OdUInt8 xEdit;
  };
  // The low five bits are an index for the line weight: 29, 30 and 31 give -1, -2 and -3, while 7
  // gives 25. The bits in 0x600 work inverted: with both set LWDISPLAY and XEDIT are 0, with both
  // clear they are 1.
  const Row rows[] = {{29, -1, 1, 1}, {30, -2, 1, 1},        {31, -3, 1, 1},
                      {24, 0, 1, 1},  {7 | 0x600, 25, 0, 0}, {0, 0, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    AnsweringFilerPtr filer = newFiler(23);
    filer->numbers[{'l', 10}] = row.word;
    f.read(filer);
    const OdDbHeaderBlock& h = f.impl()->m_header;
    EXPECT_EQ(h.m_CELWEIGHT, row.lineWeight);
    EXPECT_EQ(h.m_LWDISPLAY, row.lwDisplay);
    EXPECT_EQ(h.m_XEDIT, row.xEdit);
  }
  AnsweringFilerPtr filer = newFiler(23);
  // ENDCAPS starts at bit 5 and JOINSTYLE at bit 7, so 2 and 3 become 0x40 and 0x180. With the
  // three single-bit flags the word is 0x69C0, and each part must come back without its
  // neighbours' bits.
  filer->numbers[{'l', 10}] = (2 << 5) | (3 << 7) | 0x800 | 0x2000 | 0x4000;
  f.read(filer);
  const OdDbHeaderBlock& h = f.impl()->m_header;
  EXPECT_EQ(h.m_ENDCAPS, 2);
  EXPECT_EQ(h.m_JOINSTYLE, 3);
  EXPECT_EQ(h.m_EXTNAMES, 1);
  EXPECT_EQ(h.m_PSTYLEMODE, 1);
  EXPECT_EQ(h.m_OLESTARTUP, 1);
}

TEST(DwgHeaderReader, PlotStyleIdFollowsOnlyTypeThree) {
  HeaderReadFixture f;
  const AnsweringFilerPtr plain = f.read(newFiler(23));
  const int typeRead = f.impl()->m_header.m_CEPSNTYPE; // the ordinal of its read
  AnsweringFilerPtr byName = newFiler(23);
  // Scripts the type read found in the first pass. Only its value changes between the passes, so
  // one more hard pointer read must be the plot style id.
  byName->numbers[{'s', typeRead}] = 3;
  f.read(byName);
  EXPECT_EQ(f.impl()->m_header.m_CEPSNTYPE, 3);
  EXPECT_EQ(byName->occurrences('P'), plain->occurrences('P') + 1);
  AnsweringFilerPtr zero = newFiler(23);
  zero->numbers[{'s', typeRead}] = 0;
  EXPECT_EQ(f.read(zero)->occurrences('P'), plain->occurrences('P'));
}

TEST(DwgHeaderReader, NarrowedDimensionValues) {
  HeaderReadFixture f;
  f.read(newFiler(23));
  // The unscripted answer is the ordinal, so the variable tells which 16-bit read filled it. This
  // works only while that ordinal survives the narrowing to the smaller variable.
  const int dimtadRead = f.impl()->m_DIMTAD;
  AnsweringFilerPtr filer = newFiler(23);
  // 0x0102 is 258; only its low byte, 2, is expected to remain.
  filer->numbers[{'s', dimtadRead}] = 0x0102;
  f.read(filer);
  EXPECT_EQ(f.impl()->m_DIMTAD, 2);
}

TEST(DwgHeaderReader, R14ConvertsTheOlderFitAndUnitSettings) {
  HeaderReadFixture f;
  // The fit setting is the fifth byte read; its default answer is its ordinal, 4.
  f.read(newFiler(21));
  EXPECT_EQ(f.impl()->m_DIMATFIT, 3);
  EXPECT_EQ(f.impl()->m_DIMTMOVE, 1);
  // The older unit is the 16-bit read directly before the one that fills DIMAUNIT, whose value is
  // its own ordinal in this unscripted pass.
  const int unitRead = f.impl()->m_DIMAUNIT - 1;
  struct Row {
    OdInt64 fit;
    OdInt64 unit;
    OdInt16 atfit, tmove, lunit, frac;
  };
  // One fit value sets both DIMATFIT and DIMTMOVE: 5 gives 3 and 2, 1 gives 1 and 0, and the
  // out-of-range 9 gives 3 and 0. One unit value sets DIMLUNIT and DIMFRAC likewise: 6 gives 4 and
  // 2, 8 gives 6 and 0, and -1 ends as 2 and 2.
  const Row rows[] = {{9, -1, 3, 0, 2, 2}, {5, 6, 3, 2, 4, 2}, {1, 8, 1, 0, 6, 0}};
  for (const Row& row : rows) {
    AnsweringFilerPtr filer = newFiler(21);
    filer->numbers[{'u', 4}] = row.fit;
    filer->numbers[{'s', unitRead}] = row.unit;
    f.read(filer);
    EXPECT_EQ(f.impl()->m_DIMATFIT, row.atfit);
    EXPECT_EQ(f.impl()->m_DIMTMOVE, row.tmove);
    EXPECT_EQ(f.impl()->m_DIMLUNIT, row.lunit);
    EXPECT_EQ(f.impl()->m_DIMFRAC, row.frac);
  }
}

TEST(DwgHeaderReader, R14ArrowNamesGoToTheCaller) {
  HeaderReadFixture f;
  AnsweringFilerPtr filer = newFiler(21);
  // The eighth to tenth strings of this release are the arrow names, in the order of the caller's
  // array.
  filer->strings[{'t', 7}] = OdString(u"OPEN");
  filer->strings[{'t', 8}] = OdString(u"DOT");
  filer->strings[{'t', 9}] = OdString(u"NONE");
  f.read(filer);
  EXPECT_EQ(f.arrows[0], OdString(u"OPEN"));
  EXPECT_EQ(f.arrows[1], OdString(u"DOT"));
  EXPECT_EQ(f.arrows[2], OdString(u"NONE"));
  // A marker that a read of release 23 must leave alone, since the array is filled for the older
  // release only.
  f.arrows[0] = OdString(u"kept");
  f.read(newFiler(23));
  EXPECT_EQ(f.arrows[0], OdString(u"kept"));
}

TEST(DwgHeaderReader, MillisecondsAreBoundedToTheDay) {
  HeaderReadFixture f;
  // A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so the first value is one too many. The
  // -1 also ends at the upper bound, 86399999, and not at zero.
  for (const OdInt64 msec : {OdInt64(86400000), OdInt64(-1)}) {
    AnsweringFilerPtr filer = newFiler(31);
    filer->numbers[{'l', 8}] = msec; // after two longs, three discarded ones and TDCREATE
    f.read(filer);
    EXPECT_EQ(f.impl()->m_header.m_TDUUPDATE.msecsPastMidnight(), 86399999u);
  }
}

TEST(DwgHeaderReader, HandseedContinuesAboveTheLargerSeed) {
  HeaderReadFixture f;
  const OdDbDatabasePtr drawing = f.scope.host().createDatabase(true, 0);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(drawing);
  // Taken before a header is read, this is the next handle by the database's own contents, the
  // lower limit for the checks below.
  const OdDbHandle mapNext = drawing->handseed();
  AnsweringFilerPtr high = newFiler(31);
  high->numbers[{'h', 0}] = 0x5000;
  impl->readDwgHeader(high, f.arrows);
  EXPECT_EQ(drawing->handseed(), OdDbHandle(OdUInt64(0x5000)));
  AnsweringFilerPtr low = newFiler(31);
  low->numbers[{'h', 0}] = 0x10;
  impl->readDwgHeader(low, f.arrows);
  EXPECT_EQ(impl->m_handseed, OdDbHandle(OdUInt64(0x10)));
  // The header seed is kept as read, 0x10, but the handle handed out is the larger of the two. The
  // earlier 0x5000 has no lasting effect, so the comparison uses the latest seed only.
  EXPECT_EQ(drawing->handseed(), mapNext);
}

TEST(DwgHeaderReader, ShortDataFailsAndKeepsWhatWasRead) {
  HeaderReadFixture f;
  // The plain test filer replays just what was written to it. Two values are stored, so the third
  // read runs out of data.
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  filer->writeInt64(5);
  filer->writeDouble(1.5);
  filer->rewind();
  EXPECT_EQ(odTestCodeOf([&] { f.impl()->readDwgHeader(filer, f.arrows); }), eUnexpectedEndOfFile);
  // Both values are in their fields although the call failed: the reader stores as it goes and
  // does not roll back.
  EXPECT_EQ(f.impl()->m_header.m_REQUIREDVERSIONS, 5u);
  EXPECT_EQ(f.impl()->m_leadingDoubles[0], 1.5);
}

} // namespace
