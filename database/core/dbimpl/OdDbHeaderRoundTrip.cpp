// The header round-trip dictionary "ACDBHEADERROUNDTRIPXREC" of saves to AC1010..AC1014: header
// variables that those releases lack, one xrecord per variable, and the dimension variables of the
// header that differ from their defaults as one "DIMSTYLEDATA" chain.

#include "database/core/dbimpl/OdDbHeaderConversion.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"

#include <iterator>

namespace {

// Carries header variables through a file whose release has no slot for them. The write side fills
// a dictionary with one xrecord per variable, and the first item's group code states the value's
// kind. The read side takes the records back by name in a fixed order, checks that group code and
// hands the value to a setter or puts it straight into the header. Both sides share the constants
// and tables below, so a name or code changed for one must change for the other. Small flags
// travel packed in one integer, and the dimension variables as a single chain of code and value
// pairs.
constexpr int kInt32Code = 90;
constexpr int kInt16Code = 70;
constexpr int kRealCode = 40;
constexpr int kStringCode = 1;
constexpr int kPointCode = 10;
constexpr int kIdCode = 340;
constexpr int kDimCodeCode = 1070;
constexpr int kDimBraceCode = 1002;
constexpr int kDimStyleCode = 1000;

// clang-format off
constexpr OdInt32 kLineweights[24] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80,
                                      90, 100, 106, 120, 140, 158, 200, 211};
// clang-format on
constexpr OdInt32 kByLayerIndex = 29;
// The three symbolic weights take the top of the five-bit range, 29 to 31. The table fills 0 to
// 23, so 24 to 28 name nothing.
constexpr OdInt32 kByBlockIndex = 30;
constexpr OdInt32 kDefaultIndex = 31;

// Gives the position in kLineweights, so the order of that table is part of the stored format:
// weight 25 is the eighth entry and gives 7. Entries must not be moved or inserted in the middle.
// A weight that is not in the table gives 0, the index of weight 0.
OdInt32 lineweightIndex(OdInt32 lineweight) {
  switch (lineweight) {
  case OdDb::kLnWtByLayer:
    return kByLayerIndex;
  case OdDb::kLnWtByBlock:
    return kByBlockIndex;
  case OdDb::kLnWtByLwDefault:
    return kDefaultIndex;
  default:
    break;
  }
  for (OdInt32 index = 0; index < OdInt32(std::size(kLineweights)); ++index) {
    if (kLineweights[index] == lineweight)
      return index;
  }
  return 0;
}

// Expects an index of 0 to 31, which the caller's mask ensures; a negative one would read before
// the table. 7 gives 25 again and 30 gives ByBlock. ByLayer is the fallback, so it serves 29 and
// also the unassigned 24 to 28.
OdInt32 lineweightOfIndex(OdInt32 index) {
  if (index < OdInt32(std::size(kLineweights)))
    return kLineweights[index];
  if (index == kByBlockIndex)
    return OdDb::kLnWtByBlock;
  if (index == kDefaultIndex)
    return OdDb::kLnWtByLwDefault;
  return OdDb::kLnWtByLayer;
}

// The record enters the dictionary first and gets its data afterwards, so the items are set on a
// record that the dictionary already holds. The whole chain behind `item` goes in, which lets the
// long dimension chain use the same helper as the single values.
void putRecord(OdDbDictionary* dictionary, const OdString& name, const OdResBufPtr& item) {
  OdDbXrecordPtr record = OdDbXrecord::createObject();
  dictionary->setEntry(name, record);
  record->setFromResBufChain(item);
}

// A dictionary id is written only while the dictionary opens.
void putDictionaryRecord(OdDbDictionary* dictionary, const OdString& name, const OdDbObjectId& id) {
  if (id.openObjectOrNull().isNull())
    return;
  putRecord(dictionary, name, OdResBuf::newRbObjectId(kIdCode, id));
}

// The object the item's handle names, when it is of the class; else null.
template <class T>
OdSmartPtr<T> referencedObject(OdDbDatabase* database, const OdResBuf* item) {
  // The item comes from a file and so names its target by handle, which is resolved in the
  // database being read. A handle that leads to no object and one that leads to an object of
  // another class look the same to the caller.
  const OdDbObjectId id = database->getObjectIdByHandle(item->getHandle());
  return T::cast(id.openObjectOrNull());
}

// Ties a record name to the getter and setter of its variable, so that the write loop and the read
// loop run over one table and cannot drift apart.
struct PointEntry {
  const char16_t* name;
  OdGePoint3d (OdDbDatabase::*get)() const;
  void (OdDbDatabase::*set)(OdGePoint3d);
};

// clang-format off
constexpr PointEntry kPaperUcsOrigins[] = {
    {u"PUCSORGTOP", &OdDbDatabase::getPUCSORGTOP, &OdDbDatabase::setPUCSORGTOP},
    {u"PUCSORGBOTTOM", &OdDbDatabase::getPUCSORGBOTTOM, &OdDbDatabase::setPUCSORGBOTTOM},
    {u"PUCSORGLEFT", &OdDbDatabase::getPUCSORGLEFT, &OdDbDatabase::setPUCSORGLEFT},
    {u"PUCSORGRIGHT", &OdDbDatabase::getPUCSORGRIGHT, &OdDbDatabase::setPUCSORGRIGHT},
    {u"PUCSORGFRONT", &OdDbDatabase::getPUCSORGFRONT, &OdDbDatabase::setPUCSORGFRONT},
    {u"PUCSORGBACK", &OdDbDatabase::getPUCSORGBACK, &OdDbDatabase::setPUCSORGBACK},
};
// The read loop recognises the name UCSORGBACK and takes UCSORTHOVIEW just before it. If that
// entry were renamed or dropped, the ortho view would no longer be read.
constexpr PointEntry kModelUcsOrigins[] = {
    {u"UCSORGTOP", &OdDbDatabase::getUCSORGTOP, &OdDbDatabase::setUCSORGTOP},
    {u"UCSORGBOTTOM", &OdDbDatabase::getUCSORGBOTTOM, &OdDbDatabase::setUCSORGBOTTOM},
    {u"UCSORGLEFT", &OdDbDatabase::getUCSORGLEFT, &OdDbDatabase::setUCSORGLEFT},
    {u"UCSORGRIGHT", &OdDbDatabase::getUCSORGRIGHT, &OdDbDatabase::setUCSORGRIGHT},
    {u"UCSORGFRONT", &OdDbDatabase::getUCSORGFRONT, &OdDbDatabase::setUCSORGFRONT},
    {u"UCSORGBACK", &OdDbDatabase::getUCSORGBACK, &OdDbDatabase::setUCSORGBACK},
};
// clang-format on

// Whether a dimension variable differs from its default, by kind.
bool differsInt16(OdInt16 value, OdInt16 initial) {
  return value != initial;
}
// The macro in oddbHeaderDimStyleData pastes the kind from OdDimVars.def onto "differs" and
// "item". A kind used there therefore needs one function of each prefix under exactly that name,
// even where two kinds compare alike.
bool differsFlag(OdUInt8 value, OdUInt8 initial) {
  return value != initial;
}
bool differsByte(OdUInt8 value, OdUInt8 initial) {
  return value != initial;
}
// Compares without a tolerance: 0.1800001 against a default of 0.18 counts as different and is
// written.
bool differsReal(double value, double initial) {
  return !(value == initial);
}
bool differsAngle(double value, double initial) {
  return !(value == initial);
}
// The default is taken only to fit the macro's call. A string counts as set as soon as it is not
// empty, and an object id, below, as soon as it is not null.
bool differsString(const OdString& value, const OdString&) {
  return !value.isEmpty();
}
bool differsObjectId(const OdDbObjectId& value, const OdDbObjectId&) {
  return !value.isNull();
}
bool differsColor(const OdCmColor& value, const OdCmColor& initial) {
  return value.color() != initial.color() || value.colorName() != initial.colorName() ||
         value.bookName() != initial.bookName();
}
bool differsLineWeight(OdInt32 value, OdInt32 initial) {
  return value != initial;
}

// The value item of a dimension variable, by kind, in plain DXF group codes.
OdResBufPtr itemInt16(OdInt16 value) {
  return OdResBuf::newRbInt16(kInt16Code, value);
}
// Any nonzero byte becomes 1, while itemByte keeps the number: a stored 3 goes out as 1 here and
// as 3 there.
OdResBufPtr itemFlag(OdUInt8 value) {
  return OdResBuf::newRbInt16(kInt16Code, value ? 1 : 0);
}
OdResBufPtr itemByte(OdUInt8 value) {
  return OdResBuf::newRbInt16(kInt16Code, value);
}
OdResBufPtr itemReal(double value) {
  return OdResBuf::newRbDouble(kRealCode, value);
}
OdResBufPtr itemAngle(double value) {
  return OdResBuf::newRbDouble(kRealCode, value);
}
OdResBufPtr itemString(const OdString& value) {
  return OdResBuf::newRbFromOdString(kStringCode, value);
}
OdResBufPtr itemObjectId(const OdDbObjectId& value) {
  return OdResBuf::newRbObjectId(kIdCode, value);
}
// The chain holds a colour as its 16-bit index.
OdResBufPtr itemColor(const OdCmColor& value) {
  return OdResBuf::newRbInt16(kInt16Code, static_cast<OdInt16>(value.colorIndex()));
}
OdResBufPtr itemLineWeight(OdInt32 value) {
  return OdResBuf::newRbInt16(kInt16Code, static_cast<OdInt16>(value));
}

// Accepts a null item and answers false, so callers can pass the end of a chain without a test of
// their own.
bool isBrace(const OdResBuf* item, const char16_t* brace) {
  return item && item->groupCode() == kDimBraceCode && item->getString() == brace;
}

// Without host services the warning is dropped and the caller simply goes on.
void warn(OdDbDatabase* database, OdResult code) {
  if (OdDbHostAppServices* services = database->appServices())
    services->warning(code, OdDbObjectId());
}

} // namespace

// Example: CELWEIGHT 25 (index 7), ENDCAPS 2, JOINSTYLE 1, LWDISPLAY, XEDIT, EXTNAMES and
// PSTYLEMODE on, OLESTARTUP off give 7 + 64 + 128 + 2048 + 8192 = 10439. The masks keep a value
// that is too large from spilling into the neighbouring fields.
OdInt32 oddbPackLwEtcUnion(const OdDbDatabase* database) {
  OdInt32 packed = lineweightIndex(database->getCELWEIGHT()) & 0x1F;
  packed |= (database->getENDCAPS() & 3) << 5;
  packed |= (database->getJOINSTYLE() & 3) << 7;
  // This bit and the next are inverted: they are set when the variable is off. A word of 0
  // therefore means that LWDISPLAY and XEDIT are on, while the flags after them are off.
  if (!database->getLWDISPLAY())
    packed |= 1 << 9;
  if (!database->getXEDIT())
    packed |= 1 << 10;
  if (database->getEXTNAMES())
    packed |= 1 << 11;
  if (database->getPSTYLEMODE())
    packed |= 1 << 13;
  if (database->getOLESTARTUP())
    packed |= 1 << 14;
  return packed;
}

// For 10439 the low five bits give 7 and so weight 25, bits 5-6 give 2, bits 7-8 give 1, and the
// clear bits 9 and 10 turn LWDISPLAY and XEDIT on. Bit 12 and those above 14 are ignored.
void oddbUnpackLwEtcUnion(OdDbDatabase* database, OdInt32 packed) {
  database->setCELWEIGHT(lineweightOfIndex(packed & 0x1F));
  database->setENDCAPS((packed >> 5) & 3);
  database->setJOINSTYLE((packed >> 7) & 3);
  database->setLWDISPLAY((packed & (1 << 9)) ? 0 : 1);
  database->setXEDIT((packed & (1 << 10)) ? 0 : 1);
  database->setEXTNAMES((packed & (1 << 11)) ? 1 : 0);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_PSTYLEMODE = (packed & (1 << 13)) ? 1 : 0;
  database->setOLESTARTUP((packed & (1 << 14)) ? 1 : 0);
}

// `chain` stays on the head, which is the result, while `last` moves along with the item just
// linked, so appending needs no walk through the chain.
OdResBufPtr oddbHeaderDimStyleData(const OdDbDatabase* database) {
  const OdDbDatabaseImpl* header = OdDbDatabaseImpl::getImpl(database);
  const bool isMetric = database->getMEASUREMENT() != 0;
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(kDimStyleCode, u"DSTYLE");
  OdResBufPtr last = chain->setNext(OdResBuf::newRbFromOdString(kDimBraceCode, u"{"));
  bool anyPair = false;
// The include below expands this once for each variable listed in OdDimVars.def. The default is
// picked by MEASUREMENT and cast to the field's own type before the comparison. A variable that
// differs adds two items, its DXF code and then its value; the opcode and check arguments are not
// used here.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  if (differs##kind(header->m_##name,                                                              \
                    isMetric ? static_cast<type>(metric) : static_cast<type>(imperial))) {         \
    last = last->setNext(OdResBuf::newRbInt16(kDimCodeCode, dxfCode));                             \
    last = last->setNext(item##kind(header->m_##name));                                            \
    anyPair = true;                                                                                \
  }
#include "database/core/symboltables/OdDimVars.def"
  // Null rather than an empty pair of braces, so that the writer leaves out the DIMSTYLEDATA
  // record altogether.
  if (!anyPair)
    return OdResBufPtr();
  last->setNext(OdResBuf::newRbFromOdString(kDimBraceCode, u"}"));
  return chain;
}

// Walks the chain two items at a time: (1070 41)(40 0.25) calls setByDxfCode with 41 and the item
// that holds 0.25. Pairs are applied as they are met, so a chain that turns out malformed near its
// end has already changed the header by then.
void oddbApplyHeaderDimStyleData(OdDbDatabase* database, const OdResBuf* chain) {
  if (!chain || chain->getString() != u"DSTYLE")
    throw OdError(eInvalidDrawing);
  OdResBufPtr item = chain->next();
  if (!isBrace(item, u"{"))
    throw OdError(eInvalidDrawing);
  OdDbDatabaseImpl* header = OdDbDatabaseImpl::getImpl(database);
  for (item = item->next();; item = item->next()) {
    // The closing brace is the sole regular end. A chain that runs out before it, or that opens a
    // second brace, is malformed; items behind the closing brace are not looked at.
    if (item.isNull() || item->groupCode() == kDimBraceCode) {
      if (!isBrace(item, u"}"))
        throw OdError(eInvalidDrawing);
      return;
    }
    if (item->groupCode() != kDimCodeCode)
      throw OdError(eInvalidDrawing);
    const int dxfCode = item->getInt16();
    item = item->next();
    if (item.isNull())
      throw OdError(eInvalidDrawing);
    try {
      header->setByDxfCode(dxfCode, item, database);
    } catch (const OdError& error) {
      // An unfitting value costs just its own pair, and the loop goes on with the next code. Other
      // errors pass to the caller, where oddbReadHeaderRoundTrip ends its reading.
      if (error.code() != eInvalidResBuf)
        throw;
      warn(database, eInvalidResBufWithDimensionStyleData);
    }
  }
}

void oddbWriteHeaderRoundTrip(OdDbDatabase* database) {
  OdDbDictionaryPtr roundTrip = OdDbDictionary::createObject();
  {
    // The new dictionary gets its place in the named-objects dictionary before it is filled. The
    // block then lets go of the named-objects dictionary, so it is not held for write while the
    // records are made.
    const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
    namedObjects->setEntry(kHeaderRoundTripDictKey, roundTrip);
  }
  // The detour through 16 unsigned bits keeps the sign out of the 32-bit item: -1 is stored as
  // 65535, and the reader's cast to OdInt16 makes it -1 again.
  putRecord(roundTrip, u"TSTACKALIGN",
            OdResBuf::newRbInt32(kInt32Code, OdUInt16(database->getTSTACKALIGN())));
  putRecord(roundTrip, u"TSTACKSIZE",
            OdResBuf::newRbInt32(kInt32Code, OdUInt16(database->getTSTACKSIZE())));
  putRecord(roundTrip, u"HYPERLINKBASE",
            OdResBuf::newRbFromOdString(kStringCode, database->getHYPERLINKBASE()));
  putRecord(roundTrip, u"STYLESHEET",
            OdResBuf::newRbFromOdString(kStringCode, database->getSTYLESHEET()));
  putDictionaryRecord(roundTrip, u"LAYOUTDICT", database->getLayoutDictionaryId());
  putDictionaryRecord(roundTrip, u"PLOTSETDICT", database->getPlotSettingsDictionaryId());
  putDictionaryRecord(roundTrip, u"PLOTSTYLNAMDICT", database->getPlotStyleNameDictionaryId());
  putRecord(roundTrip, u"LWETCUNION",
            OdResBuf::newRbInt32(kInt32Code, oddbPackLwEtcUnion(database)));
  putRecord(roundTrip, u"INSUNITS", OdResBuf::newRbInt32(kInt32Code, database->getINSUNITS()));
  putRecord(roundTrip, u"CEPSNTYPE", OdResBuf::newRbInt32(kInt32Code, database->getCEPSNTYPE()));
  putRecord(roundTrip, u"FINGERPRINTGUID",
            OdResBuf::newRbFromOdString(kStringCode, database->getFINGERPRINTGUID()));
  putRecord(roundTrip, u"VERSIONGUID",
            OdResBuf::newRbFromOdString(kStringCode, database->getVERSIONGUID()));
  putRecord(roundTrip, u"PSVPSCALE", OdResBuf::newRbDouble(kRealCode, database->getPSVPSCALE()));
  // The two ortho reference ids are taken from the implementation object's fields, and the reader
  // puts them back there. Unlike the dictionary ids above, UCS ids are written even when null.
  const OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  putRecord(roundTrip, u"PUCSORTHOREF",
            OdResBuf::newRbObjectId(kIdCode, databaseImpl->m_curPUcsOrthoRefId));
  putRecord(roundTrip, u"PUCSORTHOVIEW",
            OdResBuf::newRbInt16(kInt16Code, database->getPUCSORTHOVIEW()));
  putRecord(roundTrip, u"PUCSBASE", OdResBuf::newRbObjectId(kIdCode, database->getPUCSBASE()));
  for (const PointEntry& entry : kPaperUcsOrigins)
    putRecord(roundTrip, entry.name, OdResBuf::newRbPoint(kPointCode, (database->*entry.get)()));
  putRecord(roundTrip, u"UCSORTHOREF",
            OdResBuf::newRbObjectId(kIdCode, databaseImpl->m_curUcsOrthoRefId));
  putRecord(roundTrip, u"UCSORTHOVIEW",
            OdResBuf::newRbInt16(kInt16Code, database->getUCSORTHOVIEW()));
  putRecord(roundTrip, u"UCSBASE", OdResBuf::newRbObjectId(kIdCode, database->getUCSBASE()));
  for (const PointEntry& entry : kModelUcsOrigins)
    putRecord(roundTrip, entry.name, OdResBuf::newRbPoint(kPointCode, (database->*entry.get)()));

  if (const OdResBufPtr dimStyleData = oddbHeaderDimStyleData(database))
    putRecord(roundTrip, u"DIMSTYLEDATA", dimStyleData);
}

bool oddbTakeRoundTripEntry(OdDbDictionary* dictionary, const OdString& name, int groupCode,
                            OdResBufPtr& chain) {
  // The entry leaves the dictionary before its object is examined, so it is gone even when the
  // record is then rejected or turns out to be of another class. With a false result `chain` keeps
  // what it held before.
  const OdDbObjectId removedId = dictionary->removeEntryByName(name);
  const OdDbXrecordPtr record = OdDbXrecord::cast(removedId.openObjectOrNull(OdDb::kForWrite));
  if (record.isNull())
    return false;
  chain = record->getResBufChain(dictionary->database());
  if (chain.isNull() || chain->groupCode() != groupCode)
    throw OdError_InvalidResBuf();
  record->erase();
  return true;
}

// Applies the records in the order of the calls below, whatever their order in the dictionary. A
// variable without a record keeps its present value. The class check on the dictionary stands
// outside the try block, so that error reaches the caller instead of becoming a warning.
void oddbReadHeaderRoundTrip(OdDbDatabase* database) {
  OdDbDictionaryPtr roundTrip;
  {
    const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
    const OdDbObjectPtr entry =
        namedObjects->getEntryId(kHeaderRoundTripDictKey).openObjectOrNull(OdDb::kForWrite);
    if (entry.isNull())
      return;
    roundTrip = OdDbDictionary::castChecked(entry);
  }
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  OdResBufPtr item;
  // All takes share `item`, and the next successful one overwrites it, so a value must be used
  // before another record is taken.
  const auto take = [&](const char16_t* name, int groupCode) {
    return oddbTakeRoundTripEntry(roundTrip, name, groupCode, item);
  };
  // A record whose handle leads to no dictionary is used up without effect: the cached id stays as
  // it was.
  const auto takeDictionary = [&](const char16_t* name, OdDbObjectId& cachedId) {
    if (!take(name, kIdCode))
      return;
    if (const OdDbDictionaryPtr dictionary = referencedObject<OdDbDictionary>(database, item))
      cachedId = dictionary->objectId();
  };
  // The target is passed as a function because two of the ids go into implementation fields and
  // the other two through database setters.
  const auto takeUcs = [&](const char16_t* name, const auto& store) {
    if (!take(name, kIdCode))
      return;
    if (const OdSmartPtr<OdDbUCSTableRecord> ucs =
            referencedObject<OdDbUCSTableRecord>(database, item))
      store(ucs->objectId());
  };
  const auto takePoint = [&](const PointEntry& entry) {
    if (take(entry.name, kPointCode))
      (database->*entry.set)(item->getPoint3d());
  };
  // The first error ends the whole sequence. If PUCSBASE started with group 70 instead of 340, for
  // example, the values taken before it would stay, while UCSBASE, the origins and the dimension
  // variables would not be read.
  try {
    if (take(u"TSTACKALIGN", kInt32Code))
      database->setTSTACKALIGN(static_cast<OdInt16>(item->getInt32()));
    if (take(u"TSTACKSIZE", kInt32Code))
      database->setTSTACKSIZE(static_cast<OdInt16>(item->getInt32()));
    if (take(u"HYPERLINKBASE", kStringCode))
      database->setHYPERLINKBASE(item->getString());
    if (take(u"STYLESHEET", kStringCode))
      database->setSTYLESHEET(item->getString());
    takeDictionary(u"LAYOUTDICT", databaseImpl->m_layoutDictionaryId);
    takeDictionary(u"PLOTSETDICT", databaseImpl->m_plotSettingsDictionaryId);
    takeDictionary(u"PLOTSTYLNAMDICT", databaseImpl->m_plotStyleNameDictionaryId);
    if (take(u"LWETCUNION", kInt32Code))
      oddbUnpackLwEtcUnion(database, item->getInt32());
    if (take(u"INSUNITS", kInt32Code))
      database->setINSUNITS(item->getInt32());
    if (take(u"CEPSNTYPE", kInt32Code))
      database->setCEPSNTYPE(item->getInt32());
    if (take(u"FINGERPRINTGUID", kStringCode))
      database->setFINGERPRINTGUID(item->getString());
    if (take(u"VERSIONGUID", kStringCode))
      database->setVERSIONGUID(item->getString());
    if (take(u"PSVPSCALE", kRealCode))
      database->setPSVPSCALE(item->getDouble());
    if (take(u"PUCSORTHOVIEW", kInt16Code))
      database->setPUCSORTHOVIEW(item->getInt16());
    takeUcs(u"PUCSORTHOREF",
            [&](const OdDbObjectId& id) { databaseImpl->m_curPUcsOrthoRefId = id; });
    takeUcs(u"PUCSBASE", [&](const OdDbObjectId& id) { database->setPUCSBASE(id); });
    takeUcs(u"UCSORTHOREF", [&](const OdDbObjectId& id) { databaseImpl->m_curUcsOrthoRefId = id; });
    takeUcs(u"UCSBASE", [&](const OdDbObjectId& id) { database->setUCSBASE(id); });
    for (const PointEntry& entry : kPaperUcsOrigins)
      takePoint(entry);
    // The model-space ortho view stands between the front and back origins in the reading order.
    for (const PointEntry& entry : kModelUcsOrigins) {
      // The name test comes first, so the short circuit keeps the ortho view from being taken on
      // the earlier passes. The back origin itself is still read right after it.
      if (OdString(entry.name) == u"UCSORGBACK" && take(u"UCSORTHOVIEW", kInt16Code))
        database->setUCSORTHOVIEW(item->getInt16());
      takePoint(entry);
    }
    if (take(u"DIMSTYLEDATA", kDimStyleCode))
      oddbApplyHeaderDimStyleData(database, item);
  } catch (const OdError&) {
    warn(database, eInvalidRoundTripR14Data);
  }
}
