// The header round-trip dictionary of AC1010..AC1014 saves, the variable dictionary and the header
// conversion.

#include "database/services/tests/HeaderConversionTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/services/OdDbVariableConversion.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace conversion_test;

// The keys the round trip writes, in its order (DIMSTYLEDATA only when a variable differs).
const std::vector<std::u16string> kRoundTripKeys = {
    u"TSTACKALIGN",     u"TSTACKSIZE",      u"HYPERLINKBASE", u"STYLESHEET",   u"LAYOUTDICT",
    u"PLOTSETDICT",     u"PLOTSTYLNAMDICT", u"LWETCUNION",    u"INSUNITS",     u"CEPSNTYPE",
    u"FINGERPRINTGUID", u"VERSIONGUID",     u"PSVPSCALE",     u"PUCSORTHOREF", u"PUCSORTHOVIEW",
    u"PUCSBASE",        u"PUCSORGTOP",      u"PUCSORGBOTTOM", u"PUCSORGLEFT",  u"PUCSORGRIGHT",
    u"PUCSORGFRONT",    u"PUCSORGBACK",     u"UCSORTHOREF",   u"UCSORTHOVIEW", u"UCSBASE",
    u"UCSORGTOP",       u"UCSORGBOTTOM",    u"UCSORGLEFT",    u"UCSORGRIGHT",  u"UCSORGFRONT",
    u"UCSORGBACK",      u"DIMSTYLEDATA"};

// Helpers that open the round-trip dictionary afresh on each call, so a test sees its state after
// the latest write, read or conversion and keeps no object open between steps.
struct RoundTripFixture : ConversionFixture {
  OdDbDictionaryPtr roundTrip() const {
    return OdDbDictionary::cast(namedObjects()->openEntryByName(kHeaderRoundTripDictKey));
  }
  std::vector<std::u16string> keysOf(const OdDbDictionary* dictionary) const {
    std::vector<std::u16string> keys;
    // The comparison with kRoundTripKeys depends on this order being that of writing, not of the
    // alphabet: TSTACKALIGN is expected ahead of HYPERLINKBASE.
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
         !it->atEnd(); it->advance())
      keys.push_back(std::u16string(it->entryName().wideChars()));
    return keys;
  }
  // The first item of a record of the round-trip dictionary.
  OdResBufPtr itemOf(const OdChar* key) const {
    const OdDbXrecordPtr record = OdDbXrecord::cast(roundTrip()->openEntryByName(key));
    return record.isNull() ? OdResBufPtr() : record->getResBufChain(database);
  }
  // A round-trip record holding the chain, replacing one of the same key.
  void putRecord(const OdChar* key, OdResBuf* chain) {
    OdDbDictionaryPtr dictionary = roundTrip();
    // Tests that plant a record without writing the header first come through here, and their
    // dictionary then holds nothing but what they put in.
    if (dictionary.isNull()) {
      dictionary = OdDbDictionary::createObject();
      namedObjects(OdDb::kForWrite)->setEntry(kHeaderRoundTripDictKey, dictionary);
    } else {
      // The helper opens for read only, so an existing dictionary is opened again through its id
      // before an entry is set.
      dictionary = OdDbDictionary::cast(dictionary->objectId().openObjectOrThrow(OdDb::kForWrite));
    }
    OdDbXrecordPtr record = OdDbXrecord::createObject();
    dictionary->setEntry(key, record);
    record->setFromResBufChain(chain, database);
  }
};

// Variables of the round trip with values other than their defaults.
void setNonDefaults(OdDbDatabase* database) {
  // A variable left at its default would compare equal after the reset even if the round trip had
  // lost it, so values here are chosen to differ.
  database->setTSTACKALIGN(2);
  database->setTSTACKSIZE(80);
  database->setHYPERLINKBASE(u"http://example.org/");
  database->setSTYLESHEET(u"sheet.stb");
  database->setCELWEIGHT(OdDb::kLnWt050);
  database->setENDCAPS(2);
  database->setJOINSTYLE(1);
  database->setLWDISPLAY(1);
  database->setXEDIT(0);
  database->setEXTNAMES(0);
  database->setOLESTARTUP(1);
  database->setINSUNITS(4);
  database->setCEPSNTYPE(1);
  database->setVERSIONGUID(u"{11111111-2222-3333-4444-555555555555}");
  database->setPSVPSCALE(2.5);
  database->setPUCSORTHOVIEW(3);
  database->setUCSORTHOVIEW(5);
  database->setPUCSORGTOP(OdGePoint3d(1, 2, 3));
  database->setPUCSORGBACK(OdGePoint3d(4, 5, 6));
  database->setUCSORGFRONT(OdGePoint3d(7, 8, 9));
  database->setUCSORGBACK(OdGePoint3d(-1, -2, -3));
  // Dimension variables travel together in DIMSTYLEDATA; one that differs from its default is
  // enough to have that record written.
  database->setDIMASZ(0.5);
  database->setDIMALT(1);
  database->setDIMZIN(8);
  database->setDIMLWD(OdDb::kLnWt025);
  database->setDIMPOST(u"<> mm");
  database->setDIMTXSTY(database->getTextStyleStandardId());
}

// The group code tells which member of the item holds the value: 1000 a string, 1040 a real, 1005
// a handle, and the remaining codes an integer.
std::string dimText(const OdResBufPtr& value) {
  switch (value->groupCode()) {
  case 1000:
    return value->getString().ansiChars();
  case 1040:
    return std::to_string(value->getDouble());
  case 1005:
    return std::to_string(OdUInt64(value->getHandle()));
  default:
    return std::to_string(value->getInt32());
  }
}

// The values the round trip carries, as text, for comparison.
std::vector<std::string> roundTripValues(OdDbDatabase* database) {
  const auto text = [](const OdGePoint3d& point) {
    return std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(point.z);
  };
  std::vector<std::string> values = {std::to_string(database->getTSTACKALIGN()),
                                     std::to_string(database->getTSTACKSIZE()),
                                     database->getHYPERLINKBASE().ansiChars(),
                                     database->getSTYLESHEET().ansiChars(),
                                     std::to_string(database->getCELWEIGHT()),
                                     std::to_string(database->getENDCAPS()),
                                     std::to_string(database->getJOINSTYLE()),
                                     std::to_string(database->getLWDISPLAY()),
                                     std::to_string(database->getXEDIT()),
                                     std::to_string(database->getEXTNAMES()),
                                     std::to_string(database->getPSTYLEMODE()),
                                     std::to_string(database->getOLESTARTUP()),
                                     std::to_string(database->getINSUNITS()),
                                     std::to_string(database->getCEPSNTYPE()),
                                     database->getFINGERPRINTGUID().ansiChars(),
                                     database->getVERSIONGUID().ansiChars(),
                                     std::to_string(database->getPSVPSCALE()),
                                     std::to_string(database->getPUCSORTHOVIEW()),
                                     std::to_string(database->getUCSORTHOVIEW()),
                                     text(database->getPUCSORGTOP()),
                                     text(database->getPUCSORGBACK()),
                                     text(database->getUCSORGFRONT()),
                                     text(database->getUCSORGBACK())};
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
// The table file expands this macro once for each of its rows, giving texts such as
// "DIMASZ=0.500000". A variable added to the table is thus compared without a change here, and the
// name in the text shows which one differs.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  values.push_back(#name "=" + dimText(impl->getByDxfCode(dxfCode)));
#include "database/core/symboltables/OdDimVars.def"
  return values;
}

using HeaderRoundTrip = RoundTripFixture;

// The full circle: the variables go into the dictionary, the header is reset in place, and the
// reading has to bring them back. The dictionary belongs to the drawing and survives the reset,
// which is what makes the check possible.
TEST_F(HeaderRoundTrip, WriteResetReadGivesTheHeaderBack) {
  setNonDefaults(database);
  const std::vector<std::string> before = roundTripValues(database);
  oddbWriteHeaderRoundTrip(database);
  // The order counts as well as the names, and DIMSTYLEDATA is expected because dimension
  // variables were changed.
  EXPECT_EQ(keysOf(roundTrip()), kRoundTripKeys);

  OdDbDatabaseImpl::getImpl(database)->setHeaderDefaults(0);
  // Without a visible change after the reset, the equality below would hold even if the reading
  // did nothing.
  ASSERT_NE(roundTripValues(database), before);
  oddbReadHeaderRoundTrip(database);
  EXPECT_EQ(roundTripValues(database), before);
  EXPECT_TRUE(host.m_warnings.empty());
  // Every record was consumed; the dictionary itself stays.
  ASSERT_FALSE(roundTrip().isNull());
  EXPECT_TRUE(keysOf(roundTrip()).empty());

  // A second read changes nothing.
  oddbReadHeaderRoundTrip(database);
  EXPECT_EQ(roundTripValues(database), before);
}

// Follows one paper-space block through save, load and save again. The target release wants its
// layout blocks named in capitals, so the conversion renames the block and the load has to undo
// that exactly, or the second save would start from a wrong name.
TEST_F(HeaderRoundTrip, SaveConversionToR14BuildsTheSameDictionary) {
  // The new drawing's second paper layout converts with the rest.
  const OdDbObjectId secondBlock = [&] {
    // The pointers live inside the lambda, so the dictionary and the layout are closed again
    // before the conversion needs them; only the block's id leaves.
    const OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow());
    const OdDbLayoutPtr second =
        OdDbLayout::cast(layouts->getEntryId(u"Layout2").openObjectOrThrow());
    return second->getBlockTableRecordId();
  }();
  ASSERT_FALSE(secondBlock.isNull());
  const auto nameOf = [](const OdDbObjectId& id) {
    return OdDbBlockTableRecord::cast(id.openObjectOrThrow())->getName();
  };
  const auto baseNameOf = [](const OdDbObjectId& id) {
    return OdDbBlockTableRecordImpl::getImpl(id.openObjectOrThrow().get())->baseName();
  };
  const OdString secondName = nameOf(secondBlock);
  // "*Paper_Space" is twelve characters long, so a longer name is one that carries a number, and
  // leftPart(12) cuts the number off again.
  ASSERT_EQ(secondName.leftPart(12), OdString(u"*Paper_Space"));
  ASSERT_GT(secondName.length(), 12);
  const auto blockOf = [&](const OdString& name) {
    return OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow())->getAt(name);
  };

  setNonDefaults(database);
  // A direct write gives the reference list; the conversion then produces its own records under
  // the same dictionary key.
  oddbWriteHeaderRoundTrip(database);
  std::vector<std::u16string> written = keysOf(roundTrip());
  // The last argument tells the direction: false converts for a save, true after a load.
  oddbConvertHeaderForVersion(database, OdDb::kAC1014, OdDb::kDwg, false);
  std::vector<std::u16string> converted = keysOf(roundTrip());
  // The save conversion adds the colour and material records to the same dictionary.
  std::erase(converted, std::u16string(u"MATERIALDICT"));
  std::erase(converted, std::u16string(u"COLORDICT"));
  EXPECT_EQ(converted, written);
  EXPECT_EQ(database->version(), OdDb::kAC1014);

  // The block takes the old-release form of its name, number kept; still not anonymous.
  OdString oldName = secondName;
  // Capitals leave digits alone, so a name like "*Paper_Space0" becomes "*PAPER_SPACE0" and its
  // first twelve characters are the new base name.
  oldName.convertToUpper();
  EXPECT_EQ(nameOf(secondBlock), oldName);
  EXPECT_EQ(baseNameOf(secondBlock), oldName.leftPart(12));
  EXPECT_FALSE(OdDbBlockTableRecord::cast(secondBlock.openObjectOrThrow())->isAnonymous());
  // The table has to find the block under its new name too; a rename that missed the table's
  // lookup would fail here.
  EXPECT_EQ(blockOf(oldName), secondBlock);
  // A user still cannot give a block that name.
  OdResult refused = eOk;
  // The name is refused even though the block bears it at this moment, so the conversion cannot
  // have gone through the ordinary checks of setName.
  try {
    OdDbBlockTableRecord::cast(secondBlock.openObjectOrThrow(OdDb::kForWrite))->setName(oldName);
  } catch (const OdError& error) {
    refused = error.code();
  }
  EXPECT_EQ(refused, eInvalidBlockName);

  // The load conversion gives the name back, and a second save conversion works again.
  oddbConvertHeaderForVersion(database, OdDb::kAC1027, OdDb::kDwg, true);
  // Both directions of the lookup are checked: from the id to the name and from the name to the
  // id.
  EXPECT_EQ(nameOf(secondBlock), secondName);
  EXPECT_EQ(blockOf(secondName), secondBlock);
  // Base name and number come back apart, as a read from a file splits them.
  EXPECT_EQ(baseNameOf(secondBlock), OdString(u"*Paper_Space"));
  EXPECT_EQ(nameOf(database->getPaperSpaceId()), OdString(u"*Paper_Space"));
  // The second save has to reach the same old-release name, which it could not if the load had
  // left the base name or the number altered.
  oddbConvertHeaderForVersion(database, OdDb::kAC1014, OdDb::kDwg, false);
  EXPECT_EQ(nameOf(secondBlock), oldName);
}

TEST_F(HeaderRoundTrip, DefaultDimensionVariablesWriteNoDimStyleData) {
  // A new drawing's DIMTXSTY names its standard text style; the null id is the default.
  OdDbDatabaseImpl::getImpl(database)->m_DIMTXSTY = OdDbObjectId();
  oddbWriteHeaderRoundTrip(database);
  const std::vector<std::u16string> keys = keysOf(roundTrip());
  // One key fewer than the full list, 31 of 32, and the count below shows that DIMSTYLEDATA is the
  // one left out.
  EXPECT_EQ(keys.size(), kRoundTripKeys.size() - 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), u"DIMSTYLEDATA"), 0);
}

// The chain reads as 1000 "DSTYLE", 1002 "{", then pairs of a 1070 item with the variable's code
// and an item with its value, and last 1002 "}". Only variables that differ from the defaults of
// the drawing's measurement system have a pair.
TEST_F(HeaderRoundTrip, DimStyleDataPairsFollowTheTableOrder) {
  struct Pair {
    int code;
    int valueGroup;
    std::string value;
  };
  const auto chainOf = [&]() {
    std::vector<Pair> pairs;
    OdResBufPtr item = oddbHeaderDimStyleData(database);
    // A null chain, not an empty pair of braces, means that no variable differs.
    if (item.isNull())
      return pairs;
    EXPECT_EQ(item->groupCode(), 1000);
    EXPECT_EQ(item->getString(), u"DSTYLE");
    item = item->next();
    EXPECT_EQ(item->getString(), u"{");
    // Each turn moves over two items, the code and its value, and the loop ends at the first item
    // in code position that is not a 1070, which must be the closing brace.
    for (item = item->next(); item->groupCode() == 1070; item = item->next()->next()) {
      const OdResBufPtr value = item->next();
      std::string text;
      switch (value->groupCode()) {
      case 40:
        text = std::to_string(value->getDouble());
        break;
      case 1:
        text = value->getString().ansiChars();
        break;
      case 340:
        // An object id has no fixed text from one run to the next, so a constant stands for it.
        text = "id";
        break;
      default:
        text = std::to_string(value->getInt16());
      }
      pairs.push_back({item->getInt16(), value->groupCode(), text});
    }
    EXPECT_EQ(item->groupCode(), 1002);
    EXPECT_EQ(item->getString(), u"}");
    EXPECT_TRUE(item->next().isNull());
    return pairs;
  };
  // The expected list rests on the imperial defaults, so the measurement system is confirmed
  // first.
  ASSERT_EQ(database->getMEASUREMENT(), 0);
  OdDbDatabaseImpl::getImpl(database)->m_DIMTXSTY = OdDbObjectId();
  // With the text style id nulled, a new drawing equals its defaults throughout and the chain is
  // null.
  EXPECT_TRUE(chainOf().empty());
  database->setDIMASZ(2.5);
  database->setDIMALT(1);
  database->setDIMZIN(8);
  database->setDIMLWD(OdDb::kLnWt025);
  database->setDIMPOST(u"x");
  std::vector<Pair> pairs = chainOf();
  // DIMASZ was set first, yet DIMALT (170) leads: the order is that of the variable table,
  // whatever the order of the setter calls. The lineweight appears as 25, in hundredths of a
  // millimetre.
  const std::vector<std::pair<int, std::string>> expected = {
      {170, "1"}, {41, std::to_string(2.5)}, {371, "25"}, {3, "x"}, {78, "8"}};
  // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
  ASSERT_EQ(pairs.size(), expected.size());
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    SCOPED_TRACE(expected[index].first);
    EXPECT_EQ(pairs[index].code, expected[index].first);
    EXPECT_EQ(pairs[index].value, expected[index].second);
  }
  // Metric defaults: 0.18 now differs and 2.5 does not.
  OdDbDatabaseImpl::getImpl(database)->m_header.m_MEASUREMENT = 1;
  database->setDIMASZ(0.18);
  pairs = chainOf();
  // The other variables still hold imperial values and are now measured against metric defaults,
  // so further pairs can appear and the wanted one is searched for instead of expected at a
  // position.
  const bool hasDimasz = std::any_of(pairs.begin(), pairs.end(), [](const Pair& pair) {
    return pair.code == 41 && pair.valueGroup == 40 && pair.value == std::to_string(0.18);
  });
  EXPECT_TRUE(hasDimasz);
}

// Eight small variables share one integer, and two of the switches are stored inverted: bit 0x200
// is set while LWDISPLAY is off and bit 0x400 while XEDIT is off.
TEST_F(HeaderRoundTrip, LineweightWordPacksEightVariables) {
  database->setCELWEIGHT(OdDb::kLnWt000);
  database->setENDCAPS(0);
  database->setJOINSTYLE(0);
  database->setLWDISPLAY(0);
  database->setXEDIT(1);
  database->setEXTNAMES(0);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_PSTYLEMODE = 0;
  database->setOLESTARTUP(0);
  // XEDIT is 1 and everything else is 0, so the single bit left is the one that says LWDISPLAY is
  // off.
  EXPECT_EQ(oddbPackLwEtcUnion(database), 0x200);
  database->setCELWEIGHT(OdDb::kLnWtByLayer);
  database->setLWDISPLAY(1);
  // Switching LWDISPLAY on clears 0x200. What remains is the lineweight, for which ByLayer is
  // packed as the index 29 and not as its negative enum value.
  EXPECT_EQ(oddbPackLwEtcUnion(database), 29);
  // 0x600 is 0x200 plus 0x400, so both inverted switches come out as 0, and the empty low bits
  // give lineweight 0.
  oddbUnpackLwEtcUnion(database, 0x600);
  EXPECT_EQ(database->getCELWEIGHT(), 0);
  EXPECT_EQ(database->getLWDISPLAY(), 0);
  EXPECT_EQ(database->getXEDIT(), 0);
}

// The records are read in sequence, and the first with an unexpected group ends the reading. What
// came before it stays applied, the bad record itself is removed, and those after it are neither
// applied nor removed.
TEST_F(HeaderRoundTrip, WrongGroupStopsTheReadingWithWarning70) {
  oddbWriteHeaderRoundTrip(database);
  const std::size_t written = keysOf(roundTrip()).size();
  // The three records replace written ones of the same keys, so the number of entries stays as
  // counted above.
  putRecord(u"TSTACKALIGN", OdResBuf::newRbInt32(90, 2));
  // An integer of the right size for the variable but in group 70, where the reader expects
  // another group.
  putRecord(u"TSTACKSIZE", OdResBuf::newRbInt16(70, 80));
  putRecord(u"HYPERLINKBASE", OdResBuf::newRbFromOdString(1, u"http://x/"));
  oddbReadHeaderRoundTrip(database);
  EXPECT_EQ(database->getTSTACKALIGN(), 2);
  // This 70 is the drawing's untouched text size, not the group code above; the rejected record
  // carried 80.
  EXPECT_EQ(database->getTSTACKSIZE(), 70);
  EXPECT_TRUE(database->getHYPERLINKBASE().isEmpty());
  ASSERT_EQ(host.m_warnings.size(), 1u);
  EXPECT_EQ(host.m_warnings[0], u"Invalid RoundTripR14 data");
  const std::vector<std::u16string> keys = keysOf(roundTrip());
  EXPECT_EQ(std::count(keys.begin(), keys.end(), u"TSTACKSIZE"), 0);
  // The bad record went with the good one, so the first key left is the one at which reading would
  // have continued, and two are missing in all.
  EXPECT_EQ(keys.front(), u"HYPERLINKBASE");
  EXPECT_EQ(keys.size(), written - 2);
}

TEST_F(HeaderRoundTrip, DimStyleDataReading) {
  const auto chain = [](std::initializer_list<OdResBufPtr> items) {
    // Joins the items in the order given. setNext hands back the item just linked, which becomes
    // the new tail, so the head is kept apart and returned.
    OdResBufPtr first;
    OdResBufPtr last;
    for (const OdResBufPtr& item : items) {
      if (first.isNull())
        first = last = item;
      else
        last = last->setNext(item);
    }
    return first;
  };
  const auto text = [](int code, const OdChar* value) {
    return OdResBuf::newRbFromOdString(code, value);
  };
  // An unknown code is ignored without a warning; a value of the wrong kind warns 311 and the
  // pairs after it still apply.
  putRecord(
      u"DIMSTYLEDATA",
      chain({text(1000, u"DSTYLE"), text(1002, u"{"), OdResBuf::newRbInt16(1070, 41),
             OdResBuf::newRbDouble(40, 3.0), OdResBuf::newRbInt16(1070, 9999),
             OdResBuf::newRbInt16(70, 1), OdResBuf::newRbInt16(1070, 140), text(1, u"x"),
             OdResBuf::newRbInt16(1070, 141), OdResBuf::newRbDouble(40, 0.75), text(1002, u"}")}));
  // Of the four pairs, 41 sets DIMASZ to 3.0, 9999 is passed over, 140 is refused because it
  // carries a string instead of a real, and 141 still sets DIMCEN to 0.75.
  oddbReadHeaderRoundTrip(database);
  EXPECT_DOUBLE_EQ(database->getDIMASZ(), 3.0);
  EXPECT_DOUBLE_EQ(database->getDIMCEN(), 0.75);
  // Exactly one warning, so the unknown code added none and the refused pair did not also raise
  // the warning for a broken record.
  ASSERT_EQ(host.m_warnings.size(), 1u);
  EXPECT_EQ(host.m_warnings[0], u"Invalid ResBuf with DimensionStyle data");

  // No closing brace, or another first string: warning 70.
  host.m_warnings.clear();
  // The earlier reading consumed its record but left the dictionary, so this one goes into the
  // existing dictionary.
  putRecord(u"DIMSTYLEDATA",
            chain({text(1000, u"DSTYLE"), text(1002, u"{"), OdResBuf::newRbInt16(1070, 41),
                   OdResBuf::newRbDouble(40, 4.0)}));
  oddbReadHeaderRoundTrip(database);
  putRecord(u"DIMSTYLEDATA", chain({text(1000, u"OTHER"), text(1002, u"{"), text(1002, u"}")}));
  oddbReadHeaderRoundTrip(database);
  // One warning for each of the two readings: a malformed frame is reported once, whatever pairs
  // it holds.
  EXPECT_EQ(host.m_warnings,
            (std::vector<OdString>{u"Invalid RoundTripR14 data", u"Invalid RoundTripR14 data"}));
}

// An id of the wrong class is treated differently from a wrong group: the record is dropped
// without a warning and the variable keeps its value.
TEST_F(HeaderRoundTrip, UcsBaseNamingALayerIsConsumedAndIgnored) {
  const OdDbObjectId before = database->getPUCSBASE();
  putRecord(u"PUCSBASE", OdResBuf::newRbObjectId(340, database->getLayerZeroId()));
  oddbReadHeaderRoundTrip(database);
  EXPECT_EQ(database->getPUCSBASE(), before);
  // No header was written in this test, so the dictionary held that one record and is empty once
  // it is consumed.
  EXPECT_TRUE(keysOf(roundTrip()).empty());
  EXPECT_TRUE(host.m_warnings.empty());
}

// -----------------------------------------------------------------------------------------------

struct VariableDictionaryFixture : RoundTripFixture {
  // Null until something has created the dictionary; valueOf turns that case into a text of its
  // own.
  OdDbDictionaryPtr variables() const {
    return OdDbDictionary::cast(namedObjects()->openEntryByName(kVariableDictKey));
  }
  OdString valueOf(const OdChar* name) const {
    const OdDbDictionaryPtr dictionary = variables();
    // Marker texts keep a missing dictionary, a missing entry and an entry with an empty value
    // apart, so a failed comparison names the case.
    if (dictionary.isNull())
      return u"<no dictionary>";
    const OdDbDictionaryVarPtr variable =
        OdDbDictionaryVar::cast(dictionary->openEntryByName(name));
    return variable.isNull() ? OdString(u"<absent>") : variable->value();
  }
  void store(const OdChar* name, const OdChar* value) {
    OdDbDictionaryPtr dictionary;
    // The last argument has the dictionary and the variable created when they are missing, so a
    // test can store into a new drawing without a save before it.
    oddbGetDictionaryVariable(database, dictionary, name, true)->setValue(value);
  }
};

using VariableDictionary = VariableDictionaryFixture;

// Saves a wide set of variables into the variable dictionary, resets the header, and loads them
// back. The values are picked away from the defaults, since the save leaves most unchanged
// variables out and the later checks would then only see the reset.
TEST_F(VariableDictionary, PreReleaseSetRoundTripsWithShortFileNames) {
  database->setANNOALLVISIBLE(0);
  database->setANNOTATIVEDWG(1);
  database->setMSLTSCALE(0);
  database->setLAYEREVAL(2);
  database->setLAYERNOTIFY(-3);
  database->setLIGHTINGUNITS(2);
  database->setLIGHTSINBLOCKS(0);
  database->setDBCSTATE(1);
  database->setINTERSECTIONCOLOR(5);
  database->setINTERSECTIONDISPLAY(1);
  database->setHALOGAP(7);
  database->setOBSCUREDCOLOR(3);
  database->setOBSCUREDLTYPE(4);
  database->setINDEXCTL(2);
  database->setPROJECTNAME(u"Tower");
  database->setSORTENTS(12);
  database->setDIMASSOC(1);
  database->setHIDETEXT(0);
  database->setDRAWORDERCTL(1);
  database->setHPINHERIT(1);
  database->setHPORIGIN(OdGePoint2d(1.5, -2.25));
  database->setFIELDEVAL(3);
  database->setMSOLESCALE(1.5);
  database->setUPDATETHUMBNAIL(7);
  database->setPSOLWIDTH(0.5);
  database->setPSOLHEIGHT(8.0);
  database->setDWFFRAME(1);
  database->setDXEVAL(13);
  database->setGEOLATLONGFORMAT(0);
  database->setGEOMARKERVISIBILITY(0);
  database->setPREVIEWTYPE(1);
  database->setEXPORTMODELSPACE(2);
  database->setEXPORTPAPERSPACE(1);
  database->setEXPORTPAGESETUP(1);
  database->setFRAME(1);
  database->setPDFFRAME(2);
  database->setXCLIPFRAME(1);
  database->setMESHTYPE(0);
  database->setSKYSTATUS(2);
  database->setCETRANSPARENCY(0x02000040);
  OdDbTableStylePtr tableStyle = OdDbTableStyle::createObject();
  const OdDbObjectId fancyTable = tableStyle->postTableStyleToDb(database, u"Fancy");
  // Both style objects are released once posted, so they are closed by the time the save has to
  // look up their names.
  tableStyle.release();
  OdDbMLeaderStylePtr leaderStyle = OdDbMLeaderStyle::createObject();
  const OdDbObjectId fancyLeader = leaderStyle->postMLeaderStyleToDb(database, u"Arrows");
  leaderStyle.release();
  database->setCTABLESTYLE(fancyTable);
  database->setCMLEADERSTYLE(fancyLeader);
  oddbSaveHeaderVariablesPre2004(database);
  // The header holds the two styles as object ids, but the dictionary stores their names, which
  // the load looks up again.
  EXPECT_EQ(valueOf(u"CTABLESTYLE"), u"Fancy");
  EXPECT_EQ(valueOf(u"CMLEADERSTYLE"), u"Arrows");
  // Two variables go under shortened entry names, and the long name must not appear beside the
  // short one.
  EXPECT_EQ(valueOf(u"OBSCOLOR"), u"3");
  EXPECT_EQ(valueOf(u"OBSLTYPE"), u"4");
  EXPECT_EQ(valueOf(u"OBSCUREDCOLOR"), u"<absent>");
  // Reals are written with six decimals, and a point as two such numbers with a semicolon between
  // them.
  EXPECT_EQ(valueOf(u"MSOLESCALE"), u"1.500000");
  EXPECT_EQ(valueOf(u"HPORIGIN"), u"1.500000;-2.250000");
  EXPECT_EQ(valueOf(u"HIDETEXT"), u"0");

  // The texts are copied out before the load, which removes some of the entries.
  const std::vector<OdString> savedTexts = [&] {
    std::vector<OdString> texts;
    for (OdDbDictionaryIteratorPtr it = variables()->newEntryIterator(); !it->atEnd();
         it->advance())
      texts.push_back(it->entryName() + u"=" +
                      OdDbDictionaryVar::cast(it->openObjectInMode(OdDb::kForRead))->value());
    return texts;
  }();
  // Back to the defaults, then loaded from the dictionary.
  OdDbDatabaseImpl::getImpl(database)->setHeaderDefaults(0);
  // Confirms that the reset took effect: with 257 here, the 3 found after the load can only come
  // from the dictionary.
  ASSERT_EQ(database->getOBSCUREDCOLOR(), 257);
  oddbLoadHeaderVariablesPre2004(database, OdDb::kDwg);
  // The streamed part is evaluated only when the expectation fails, and then the list has a first
  // element to show.
  EXPECT_TRUE(host.m_warnings.empty()) << host.m_warnings.front().ansiChars();
  EXPECT_EQ(database->getANNOALLVISIBLE(), 0);
  EXPECT_EQ(database->getANNOTATIVEDWG(), 1);
  EXPECT_EQ(database->getMSLTSCALE(), 0);
  EXPECT_EQ(database->getLAYEREVAL(), 2);
  EXPECT_EQ(database->getLAYERNOTIFY(), -3);
  EXPECT_EQ(database->getLIGHTINGUNITS(), 2);
  EXPECT_EQ(database->getLIGHTSINBLOCKS(), 0);
  EXPECT_EQ(database->getDBCSTATE(), 1);
  EXPECT_EQ(database->getINTERSECTIONCOLOR(), 5);
  EXPECT_EQ(database->getINTERSECTIONDISPLAY(), 1);
  EXPECT_EQ(database->getHALOGAP(), 7);
  EXPECT_EQ(database->getOBSCUREDCOLOR(), 3);
  EXPECT_EQ(database->getOBSCUREDLTYPE(), 4);
  EXPECT_EQ(database->getINDEXCTL(), 2);
  EXPECT_EQ(database->getPROJECTNAME(), u"Tower");
  EXPECT_EQ(database->getSORTENTS(), 12);
  EXPECT_EQ(database->getDIMASSOC(), 1);
  EXPECT_EQ(database->getHIDETEXT(), 0);
  EXPECT_EQ(database->getDRAWORDERCTL(), 1);
  EXPECT_EQ(database->getHPINHERIT(), 1);
  // 1.5 and -2.25 need no more than two decimals, so the six-decimal text loses nothing of them.
  EXPECT_EQ(database->getHPORIGIN(), OdGePoint2d(1.5, -2.25));
  EXPECT_EQ(database->getFIELDEVAL(), 3);
  EXPECT_DOUBLE_EQ(database->getMSOLESCALE(), 1.5);
  EXPECT_EQ(database->getUPDATETHUMBNAIL(), 7);
  EXPECT_DOUBLE_EQ(database->getPSOLWIDTH(), 0.5);
  EXPECT_DOUBLE_EQ(database->getPSOLHEIGHT(), 8.0);
  EXPECT_EQ(database->getDWFFRAME(), 1);
  EXPECT_EQ(database->getDXEVAL(), 13);
  EXPECT_EQ(database->getGEOLATLONGFORMAT(), 0);
  EXPECT_EQ(database->getGEOMARKERVISIBILITY(), 0);
  EXPECT_EQ(database->getPREVIEWTYPE(), 1);
  EXPECT_EQ(database->getEXPORTMODELSPACE(), 2);
  EXPECT_EQ(database->getEXPORTPAPERSPACE(), 1);
  EXPECT_EQ(database->getEXPORTPAGESETUP(), 1);
  EXPECT_EQ(database->getFRAME(), 1);
  EXPECT_EQ(database->getPDFFRAME(), 2);
  EXPECT_EQ(database->getXCLIPFRAME(), 1);
  EXPECT_EQ(database->getMESHTYPE(), 0);
  EXPECT_EQ(database->getSKYSTATUS(), 2);
  EXPECT_EQ(database->getCETRANSPARENCY(), 0x02000040u);
  // The styles are objects of the drawing and outlive the header reset, so their names lead back
  // to the same ids.
  EXPECT_EQ(database->getCTABLESTYLE(), fancyTable);
  EXPECT_EQ(database->getCMLEADERSTYLE(), fancyLeader);
  // The file names stay; the solid sizes are gone after the load.
  EXPECT_EQ(valueOf(u"OBSCOLOR"), u"3");
  EXPECT_EQ(valueOf(u"PSOLHEIGHT"), u"<absent>");
  EXPECT_EQ(valueOf(u"PSOLWIDTH"), u"<absent>");
  EXPECT_FALSE(savedTexts.empty());
}

TEST_F(VariableDictionary, WritesOnlyWhatDiffersButAlwaysDimassocAndHidetext) {
  // This entry equals the variable's default and would not be written anew, but one already
  // present must still be there after the save.
  store(u"MSOLESCALE", u"1.000000");
  // The offset of 1e-11 counts as equal to the origin, so the comparison with the default has a
  // tolerance and no HPORIGIN entry is made.
  database->setHPORIGIN(OdGePoint2d(1e-11, 0));
  oddbSaveHeaderVariablesPre2004(database);
  EXPECT_EQ(valueOf(u"MSOLESCALE"), u"1.000000");
  EXPECT_EQ(valueOf(u"HPORIGIN"), u"<absent>");
  EXPECT_EQ(valueOf(u"LAYEREVAL"), u"<absent>");
  // Both variables still hold their new-drawing values, 2 and 1, and are written all the same.
  EXPECT_EQ(valueOf(u"DIMASSOC"), u"2");
  EXPECT_EQ(valueOf(u"HIDETEXT"), u"1");
}

// Each entry takes another path through the load: masked, refused by the setter, unreadable as a
// number, empty, and one that is removed after the load.
TEST_F(VariableDictionary, LoadKeepsIndexCtlLowBitsAndReportsRefusedValues) {
  store(u"INDEXCTL", u"7");
  store(u"LAYEREVAL", u"9");     // refused by the setter (0 to 2)
  store(u"LAYERNOTIFY", u"abc"); // reads as 0
  store(u"MSOLESCALE", u"");     // reads as absent
  store(u"CANNOSCALE", u"1:1");
  oddbLoadHeaderVariablesPre2004(database, OdDb::kDwg);
  // 7 keeps its two low bits and becomes 3, and the entry is rewritten so that it agrees with the
  // variable.
  EXPECT_EQ(database->getINDEXCTL(), 3);
  EXPECT_EQ(valueOf(u"INDEXCTL"), u"3");
  EXPECT_EQ(database->getLAYERNOTIFY(), 0);
  // The empty text leaves the variable at its default instead of turning the scale into 0.
  EXPECT_DOUBLE_EQ(database->getMSOLESCALE(), 1.0);
  // Only the value the setter refused is reported, by the variable's name; the text without digits
  // and the empty one pass in silence.
  ASSERT_EQ(host.m_warnings.size(), 1u);
  EXPECT_NE(std::string(host.m_warnings[0].ansiChars()).find("LAYEREVAL"), std::string::npos);
  // The refused entry is taken out, so a later load does not meet it again.
  EXPECT_EQ(valueOf(u"LAYEREVAL"), u"<absent>");
  EXPECT_EQ(valueOf(u"CANNOSCALE"), u"<absent>");
}

// Two entries of each kind: DBCSTATE and SORTENTS have to survive the removal, while LAYEREVAL and
// CANNOSCALE have to go.
TEST_F(VariableDictionary, RemovalKeepsThePreReleaseOnlyEntries) {
  store(u"DBCSTATE", u"1");
  store(u"SORTENTS", u"5");
  store(u"LAYEREVAL", u"2");
  store(u"CANNOSCALE", u"1:2");
  oddbRemoveNewHeaderVariables(database);
  EXPECT_EQ(valueOf(u"DBCSTATE"), u"1");
  EXPECT_EQ(valueOf(u"SORTENTS"), u"5");
  EXPECT_EQ(valueOf(u"LAYEREVAL"), u"<absent>");
  EXPECT_EQ(valueOf(u"CANNOSCALE"), u"<absent>");
}

TEST_F(VariableDictionary, TextForms) {
  EXPECT_EQ(oddbDictVarText(OdInt32(-12)), u"-12");
  EXPECT_EQ(oddbDictVarText(true), u"1");
  EXPECT_EQ(oddbDictVarText(1.5), u"1.500000");
  EXPECT_EQ(oddbDictVarText(OdGePoint2d(1, 2)), u"1.000000;2.000000");
  OdGePoint2d point;
  // A point needs both coordinates; a single number without the semicolon is refused, not
  // completed with a zero.
  EXPECT_FALSE(oddbReadDictVar(OdString(u"1.0"), point));
  EXPECT_TRUE(oddbReadDictVar(OdString(u"1.0;2.5"), point));
  EXPECT_EQ(point, OdGePoint2d(1.0, 2.5));
  double real = 0;
  // An empty text counts as no value, which the return value reports.
  EXPECT_FALSE(oddbReadDictVar(OdString(), real));
  // In fixed notation 1e100 has 101 digits before the point, and the call throws instead of
  // storing a text of that length. Dereferencing the temporary unique_ptr yields a null dictionary
  // pointer that can be bound to a reference and lives until the call ends.
  EXPECT_THROW(oddbSetDictionaryVariable(database, *std::make_unique<OdDbDictionaryPtr>(),
                                         u"MSOLESCALE", 1e100, 1.0),
               OdError);
}

TEST_F(VariableDictionary, TableStyleHelpersMakeStandardOnce) {
  // An empty name asks for the standard style, and the second call has to find the object made by
  // the first instead of adding another.
  const OdDbObjectId standard = oddbTableStyleIdOf(OdString(), database);
  ASSERT_FALSE(standard.isNull());
  EXPECT_EQ(oddbTableStyleIdOf(OdString(), database), standard);
  EXPECT_EQ(oddbTableStyleNameOf(standard, database), u"Standard");
  // An id of another class gives an empty name and no exception.
  EXPECT_EQ(oddbTableStyleNameOf(database->getLayerZeroId(), database), u"");
  // The helpers answer differently when they find nothing: an unknown table style throws, while a
  // detail view style for the empty name and an unknown scale come back null.
  EXPECT_EQ(dbErrorCodeOf([&] { oddbTableStyleIdOf(u"Missing", database); }), eInvalidInput);
  EXPECT_TRUE(oddbDetailViewStyleIdOf(OdString(), database).isNull());
  EXPECT_FALSE(oddbAnnotationScaleByName(u"1:1", database).isNull());
  EXPECT_TRUE(oddbAnnotationScaleByName(u"no such scale", database).isNull());
}

// -----------------------------------------------------------------------------------------------

using HeaderConversion = RoundTripFixture;

// Targets that have no maintenance number, such as 16, 25 and 19, answer 0.
TEST_F(HeaderConversion, MaintenanceNumbers) {
  const std::pair<OdInt32, OdInt32> rows[] = {{21, 9}, {23, 6}, {27, 25}, {29, 6},
                                              {31, 8}, {16, 0}, {25, 0},  {19, 0}};
  for (const auto& [version, maintenance] : rows)
    EXPECT_EQ(oddbMaintenanceOfVersion(version), maintenance) << version;
}

TEST_F(HeaderConversion, ClassesRegisteredPerTarget) {
  struct Row {
    OdInt32 version;
    bool roundTrip;
    std::vector<const OdChar*> listed;
    std::vector<const OdChar*> unlisted;
  };
  // With round-trip saving on, target 21 also gets the placeholder and layout classes. Target 19
  // gets the record class but no polyline, and 16 gets none of those listed here even with
  // round-trip saving on.
  const Row rows[] = {
      {21,
       true,
       {u"AcDbXrecord", u"AcDbPolyline", u"AcDbHatch", u"AcDbPlaceHolder", u"AcDbLayout"},
       {}},
      {21,
       false,
       {u"AcDbXrecord", u"AcDbPolyline", u"AcDbHatch"},
       {u"AcDbPlaceHolder", u"AcDbLayout"}},
      {19, false, {u"AcDbXrecord"}, {u"AcDbPolyline", u"AcDbPlaceHolder"}},
      {16, true, {}, {u"AcDbXrecord", u"AcDbPolyline", u"AcDbLayout"}},
  };
  for (const Row& row : rows) {
    // Two rows share version 21, so the trace needs the switch as well to tell which one failed.
    SCOPED_TRACE(row.version);
    SCOPED_TRACE(row.roundTrip);
    // A drawing built by hand lists only what the conversion adds.
    OdDbDatabasePtr drawing = host.createDatabase(false);
    const dbobject_test::Drawing tables(drawing);
    // The switch belongs to the host services and not to the drawing, so it has to be set before
    // the conversion that reads it.
    host.setSAVEROUNDTRIP(row.roundTrip);
    oddbConvertHeaderForVersion(drawing, row.version, OdDb::kDwg, false);
    const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(drawing)->m_pClassesDictionary.get();
    for (const OdChar* name : row.listed)
      EXPECT_TRUE(classes->hasKey(OdString(name))) << OdString(name).ansiChars();
    for (const OdChar* name : row.unlisted)
      EXPECT_FALSE(classes->hasKey(OdString(name))) << OdString(name).ansiChars();
    EXPECT_EQ(drawing->version(), row.version);
    // The converting mark is raised only for the length of the call.
    EXPECT_FALSE(oddbIsDatabaseConverting(drawing));
  }
  host.setSAVEROUNDTRIP(true);
}

TEST_F(HeaderConversion, LoadOfAnR14DrawingStampsTheCurrentVersion) {
  database->setVersion(OdDb::kAC1014, 9);
  // Set to 0 beforehand so that the 2 expected below can only come from the conversion of an old
  // drawing.
  database->setDIMTMOVE(0);
  oddbConvertHeaderForVersion(database, OdDb::kAC1027, OdDb::kDxf, true);
  OdDb::MaintReleaseVer maintenance = 0;
  // The version is returned, and the maintenance number comes back through the argument; the 9
  // given above must be replaced along with the version.
  EXPECT_EQ(database->version(&maintenance), OdDb::kAC1027);
  EXPECT_EQ(maintenance, 8);
  EXPECT_EQ(database->getDIMTMOVE(), 2);
}

// Damages the layouts in both directions, a block without a layout and a layout without a block,
// and expects one synchronisation to mend the two.
TEST_F(HeaderConversion, LayoutRepairMakesMissingLayoutsAndDropsOrphans) {
  OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  // The paper-space layout is lost; a second paper layout loses its block.
  const OdDbObjectId paperLayout = oddbLayoutIdOfBlock(database->getPaperSpaceId());
  ASSERT_FALSE(paperLayout.isNull());
  // The entry is removed before the object is erased, so the dictionary keeps no trace of the lost
  // layout.
  layouts->removeEntryById(paperLayout);
  oddbEraseObjectById(paperLayout);
  const OdDbObjectId secondLayout = layouts->getEntryId(u"Layout2");
  ASSERT_FALSE(secondLayout.isNull());
  OdDbLayoutPtr second = OdDbLayout::cast(secondLayout.openObjectOrThrow());
  // Here only the block is erased; its layout stays listed in the dictionary and becomes the
  // orphan.
  oddbEraseObjectById(second->getBlockTableRecordId());
  // The layout and the dictionary are closed before the repair, which has to change both.
  second.release();
  layouts.release();

  oddbSyncLayouts(database);
  const OdDbDictionaryPtr repaired =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow());
  // The orphan must be out of the dictionary and erased as an object; either alone would leave
  // half of it behind.
  EXPECT_FALSE(repaired->hasEntryWithId(secondLayout));
  EXPECT_TRUE(secondLayout.isErased());
  // The id is asked for again because the repair makes a new layout object, and that one must be
  // both tied to the block and listed.
  const OdDbObjectId newPaperLayout = oddbLayoutIdOfBlock(database->getPaperSpaceId());
  EXPECT_FALSE(newPaperLayout.isNull());
  EXPECT_TRUE(repaired->hasEntryWithId(newPaperLayout));
}

TEST_F(HeaderConversion, MeterRunsDuringTheConversion) {
  oddbConvertHeaderForVersion(database, OdDb::kAC1015, OdDb::kDwg, false);
  // At least three entries means that something was reported between setting the limit and
  // stopping.
  ASSERT_GE(host.m_meter.m_log.size(), 3u);
  // The limit is the first call the meter sees, so steps are counted against 100 from the
  // beginning.
  EXPECT_EQ(host.m_meter.m_log.front(), "limit 100");
  EXPECT_EQ(host.m_meter.m_log.back(), "stop");
  EXPECT_FALSE(oddbIsDatabaseConverting(database));
}

} // namespace
