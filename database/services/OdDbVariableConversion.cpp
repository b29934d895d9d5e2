// Style and scale helpers, the header variables of the variable dictionary, and the header
// conversion for older releases.

#include "database/services/OdDbVariableConversion.h"

#include "database/services/OdDbSummaryInfoImpl.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdSysVarConvert.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/services/OdDbSmallObjects.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdStandardNames.h"

#include <algorithm>
#include <vector>

namespace {

// -----------------------------------------------------------------------------------------------
// Styles

OdString nameInDictionary(const OdDbObjectId& dictionaryId, const OdDbObjectId& id) {
  // A dictionary the read dropped as damaged names nothing; the save reports it as not saved.
  if (id.isNull() || !dictionaryId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true))
    return OdString();
  // One result buffer carries the conversion in both directions: it goes in holding the id under
  // type 330, and direction 0 leaves the entry's name in it, read back as a string.
  const OdResBufPtr value = OdResBuf::newRbObjectId(330, id);
  oddbConvertSysVarDictionaryName(dictionaryId, value, 0);
  return value->getString();
}

// The reverse of nameInDictionary: the buffer goes in holding the name, and direction 1 leaves the
// object id. The database that resolves the id is taken from the dictionary id, so that id must
// belong to the drawing being worked on.
OdDbObjectId idInDictionary(const OdDbObjectId& dictionaryId, const OdString& name) {
  const OdResBufPtr value = OdResBuf::newRbFromOdString(5005, name);
  oddbConvertSysVarDictionaryName(dictionaryId, value, 1);
  return value->getObjectId(dictionaryId.database());
}

// Finds the entry named kStandardName, or makes one. `post` is the style class's own member that
// adds a new style to the database under a name, which lets table and multileader styles share
// this code. An unreadable dictionary raises an error instead of giving a null id.
template <class Style>
OdDbObjectId standardStyleId(OdDbDatabase* database, const OdDbObjectId& dictionaryId,
                             OdDbObjectId (Style::*post)(OdDbDatabase*, const OdString&)) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow());
  const OdDbObjectId standard = dictionary->getEntryId(kStandardName);
  if (!standard.isNull())
    return standard;
  // Reached when the dictionary has no standard entry. The new style takes the database defaults
  // first and is posted afterwards, so it enters the dictionary already filled in.
  const OdSmartPtr<Style> style = Style::createObject();
  style->setDatabaseDefaults(database);
  return (style.get()->*post)(database, kStandardName);
}

// Unlike standardStyleId, nothing is created here: an empty name gives the id of the default entry
// for the drawing's units, which is null when the dictionary has no such entry. The dictionary is
// opened with the throwing call even when a name is given, so a bad dictionary id raises an error
// in either case.
OdDbObjectId viewStyleIdOf(OdDbDatabase* database, const OdDbObjectId& dictionaryId,
                           const OdString& name) {
  // The default depends on the drawing: MEASUREMENT 1 picks the metric name, any other value the
  // imperial one.
  const OdString defaultName =
      database->getMEASUREMENT() == 1 ? OdString(kMetric50Name) : OdString(kImperial24Name);
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow());
  const OdDbObjectId defaultId = dictionary->getEntryId(defaultName);
  return name.isEmpty() ? defaultId : idInDictionary(dictionaryId, name);
}

// -----------------------------------------------------------------------------------------------
// Variable dictionary rows

const OdString kObscuredColorFileName(u"OBSCOLOR");
const OdString kObscuredLtypeFileName(u"OBSLTYPE");
// The names the rows of kVariables use. The pre-2004 save and load rename the two entries to these
// before the rows run and back to the file names afterwards; a row run outside that bracket would
// look under the wrong key in such a dictionary.
const OdString kObscuredColorName(u"OBSCUREDCOLOR");
const OdString kObscuredLtypeName(u"OBSCUREDLTYPE");

using SaveFn = void (*)(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                        const OdString& name);
// False when the text does not read in the variable's kind (nothing is set).
using LoadFn = bool (*)(OdDbDatabase* database, const OdString& text);

// One variable of the dictionary. `pre2004` admits the row to the pre-2004 save, `post2004` to the
// newer save, the newer load and oddbRemoveNewHeaderVariables. The pre-2004 load tests neither
// flag and runs every row.
struct VariableRow {
  const OdChar* name;
  bool pre2004;
  bool post2004;
  SaveFn save; // null for CANNOSCALE, which the header conversion writes
  LoadFn load;
};

// The type of `value` selects the conversion, so the macros and the handwritten loaders below
// differ only in the variable they declare.
template <class T>
bool readText(const OdString& text, T& value) {
  return oddbReadDictVar(text, value);
}

// Makes the save and load pair of an integer variable. Both directions pass through OdInt32,
// whatever the width of the header's field, and CAST narrows the number for the setter. A text
// that does not read as a number returns before the setter, so the header keeps its value.
#define ODDB_INT_VAR(NAME, DEFAULT, CAST)                                                          \
  void save##NAME(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name) {   \
    oddbSetDictionaryVariable(database, dictionary, name, OdInt32(database->get##NAME()),          \
                              OdInt32(DEFAULT));                                                   \
  }                                                                                                \
  bool load##NAME(OdDbDatabase* database, const OdString& text) {                                  \
    OdInt32 value = 0;                                                                             \
    if (!readText(text, value))                                                                    \
      return false;                                                                                \
    database->set##NAME(static_cast<CAST>(value));                                                 \
    return true;                                                                                   \
  }
// The switch version: a header value other than 0 is saved as true, and loading stores exactly 1
// or 0, so a header value of 2 would come back as 1.
#define ODDB_BOOL_VAR(NAME, DEFAULT)                                                               \
  void save##NAME(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name) {   \
    oddbSetDictionaryVariable(database, dictionary, name, database->get##NAME() != 0, DEFAULT);    \
  }                                                                                                \
  bool load##NAME(OdDbDatabase* database, const OdString& text) {                                  \
    bool value = false;                                                                            \
    if (!readText(text, value))                                                                    \
      return false;                                                                                \
    database->set##NAME(value ? 1 : 0);                                                            \
    return true;                                                                                   \
  }
// The version for real numbers. DEFAULT is cast to double so that both values handed to
// oddbSetDictionaryVariable have the same type, even if a row gives its default as an integer.
#define ODDB_REAL_VAR(NAME, DEFAULT)                                                               \
  void save##NAME(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name) {   \
    oddbSetDictionaryVariable(database, dictionary, name, database->get##NAME(), double(DEFAULT)); \
  }                                                                                                \
  bool load##NAME(OdDbDatabase* database, const OdString& text) {                                  \
    double value = 0.0;                                                                            \
    if (!readText(text, value))                                                                    \
      return false;                                                                                \
    database->set##NAME(value);                                                                    \
    return true;                                                                                   \
  }
// Styles are stored by name, not by id. The default is the name of the null id, which
// nameInDictionary makes an empty string. On loading, an empty text is not a failure: ID_OF turns
// it into the default style's id, which is why the loader has no false result.
#define ODDB_STYLE_VAR(NAME, NAME_OF, ID_OF)                                                       \
  void save##NAME(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name) {   \
    oddbSetDictionaryVariable(database, dictionary, name,                                          \
                              NAME_OF(database->get##NAME(), database),                            \
                              NAME_OF(OdDbObjectId(), database));                                  \
  }                                                                                                \
  bool load##NAME(OdDbDatabase* database, const OdString& text) {                                  \
    database->set##NAME(ID_OF(text, database));                                                    \
    return true;                                                                                   \
  }

// clang-format off
ODDB_STYLE_VAR(CTABLESTYLE, oddbTableStyleNameOf, oddbTableStyleIdOf)
ODDB_STYLE_VAR(CMLEADERSTYLE, oddbMLeaderStyleNameOf, oddbMLeaderStyleIdOf)
ODDB_STYLE_VAR(CVIEWDETAILSTYLE, oddbDetailViewStyleNameOf, oddbDetailViewStyleIdOf)
ODDB_STYLE_VAR(CVIEWSECTIONSTYLE, oddbSectionViewStyleNameOf, oddbSectionViewStyleIdOf)
ODDB_BOOL_VAR(ANNOALLVISIBLE, true)
ODDB_INT_VAR(ANNOTATIVEDWG, 0, OdInt8)
ODDB_BOOL_VAR(MSLTSCALE, true)
ODDB_INT_VAR(LAYEREVAL, 1, OdInt16)
ODDB_INT_VAR(LAYERNOTIFY, 15, OdInt16)
ODDB_INT_VAR(LIGHTINGUNITS, 0, OdInt16)
ODDB_INT_VAR(LIGHTSINBLOCKS, 1, OdInt16)
ODDB_INT_VAR(DBCSTATE, 0, OdInt16)
ODDB_INT_VAR(INTERSECTIONCOLOR, 257, OdInt16)
ODDB_BOOL_VAR(INTERSECTIONDISPLAY, false)
ODDB_INT_VAR(HALOGAP, 0, OdInt16)
ODDB_INT_VAR(OBSCUREDCOLOR, 257, OdInt16)
ODDB_INT_VAR(OBSCUREDLTYPE, 0, OdInt16)
ODDB_INT_VAR(INDEXCTL, 0, OdInt16)
ODDB_INT_VAR(SORTENTS, 127, OdInt16)
ODDB_INT_VAR(DIMASSOC, 2, OdInt16)
ODDB_BOOL_VAR(HIDETEXT, true)
ODDB_INT_VAR(DRAWORDERCTL, 3, OdInt8)
ODDB_BOOL_VAR(HPINHERIT, false)
ODDB_INT_VAR(FIELDEVAL, 31, OdInt16)
ODDB_REAL_VAR(MSOLESCALE, 1.0)
ODDB_INT_VAR(UPDATETHUMBNAIL, 15, OdInt16)
ODDB_REAL_VAR(PSOLWIDTH, 0.25)
ODDB_REAL_VAR(PSOLHEIGHT, 4.0)
ODDB_INT_VAR(DWFFRAME, 2, OdInt8)
ODDB_INT_VAR(DXEVAL, 12, OdInt16)
ODDB_INT_VAR(GEOLATLONGFORMAT, 1, OdInt16)
ODDB_INT_VAR(GEOMARKERVISIBILITY, 1, OdInt16)
ODDB_INT_VAR(PREVIEWTYPE, 0, OdInt16)
ODDB_INT_VAR(EXPORTMODELSPACE, 0, OdInt16)
ODDB_INT_VAR(EXPORTPAPERSPACE, 0, OdInt16)
ODDB_INT_VAR(EXPORTPAGESETUP, 0, OdInt16)
ODDB_INT_VAR(FRAME, 3, OdInt16)
ODDB_INT_VAR(PDFFRAME, 1, OdInt16)
ODDB_INT_VAR(XCLIPFRAME, 2, OdInt16)
ODDB_INT_VAR(MESHTYPE, 1, OdInt16)
ODDB_INT_VAR(SKYSTATUS, 0, OdInt16)
// clang-format on

#undef ODDB_INT_VAR
#undef ODDB_BOOL_VAR
#undef ODDB_REAL_VAR
#undef ODDB_STYLE_VAR

bool loadCANNOSCALE(OdDbDatabase* database, const OdString& text) {
  // The text is a scale name. One that the drawing's scales do not hold gives a null pointer, and
  // that null is what the setter receives.
  database->setCANNOSCALE(oddbAnnotationScaleByName(text, database));
  return true;
}

// The value is text already, so neither direction converts it, and the default is the empty
// string.
void savePROJECTNAME(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name) {
  oddbSetDictionaryVariable(database, dictionary, name, database->getPROJECTNAME(), OdString());
}
// Any text is a valid value here, so there is no failing case to return.
bool loadPROJECTNAME(OdDbDatabase* database, const OdString& text) {
  database->setPROJECTNAME(text);
  return true;
}

// The pattern origin goes out as a 2D point, with (0, 0) as its default.
void saveHPORIGIN(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name) {
  oddbSetDictionaryVariable(database, dictionary, name, database->getHPORIGIN(),
                            OdGePoint2d(0.0, 0.0));
}
// The point is parsed as a whole before the setter runs, so a text that does not read leaves the
// old origin untouched.
bool loadHPORIGIN(OdDbDatabase* database, const OdString& text) {
  OdGePoint2d value;
  if (!readText(text, value))
    return false;
  database->setHPORIGIN(value);
  return true;
}

// The transparency word as a signed decimal.
void saveCETRANSPARENCY(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                        const OdString& name) {
  // The word is unsigned in the header but goes through OdInt32, so a word with its top bit set is
  // written as a negative number: 0x80000001 becomes -2147483647. The default is passed as the
  // text "0" because the value is text by then.
  oddbSetDictionaryVariable(database, dictionary, name,
                            oddbFormatDecimal(static_cast<OdInt32>(database->getCETRANSPARENCY())),
                            OdString(u"0"));
}
bool loadCETRANSPARENCY(OdDbDatabase* database, const OdString& text) {
  OdInt32 value = 0;
  if (!readText(text, value))
    return false;
  // The cast back restores the same 32 bits: -2147483647 becomes 0x80000001 again.
  database->setCETRANSPARENCY(static_cast<OdUInt32>(value));
  return true;
}

// The variables of the dictionary in the order of writing and reading.
// clang-format off
#define ROW(NAME, PRE, POST) {u"" #NAME, PRE, POST, &save##NAME, &load##NAME}
// The single list that the saves, the loads and the removal walk. ROW builds the key and both
// function names from one token, so a new variable needs a save and a load function of matching
// names. The rows with false in the last column, such as DIMASSOC and PSOLWIDTH, are left alone by
// the newer save and load and stay in place when oddbRemoveNewHeaderVariables runs.
const VariableRow kVariables[] = {
    ROW(CTABLESTYLE, true, true),
    ROW(CMLEADERSTYLE, true, true),
    {u"CANNOSCALE", true, true, nullptr, &loadCANNOSCALE},
    ROW(ANNOALLVISIBLE, true, true),
    ROW(ANNOTATIVEDWG, true, true),
    ROW(MSLTSCALE, true, true),
    ROW(LAYEREVAL, true, true),
    ROW(LAYERNOTIFY, true, true),
    ROW(LIGHTINGUNITS, true, true),
    ROW(LIGHTSINBLOCKS, true, true),
    ROW(DBCSTATE, true, false),
    ROW(INTERSECTIONCOLOR, true, false),
    ROW(INTERSECTIONDISPLAY, true, false),
    ROW(HALOGAP, true, false),
    ROW(OBSCUREDCOLOR, true, false),
    ROW(OBSCUREDLTYPE, true, false),
    ROW(INDEXCTL, true, false),
    ROW(PROJECTNAME, true, false),
    ROW(SORTENTS, true, false),
    ROW(DIMASSOC, true, false),
    ROW(HIDETEXT, true, false),
    ROW(DRAWORDERCTL, true, true),
    ROW(HPINHERIT, true, true),
    ROW(HPORIGIN, true, true),
    ROW(FIELDEVAL, true, true),
    ROW(MSOLESCALE, true, true),
    ROW(UPDATETHUMBNAIL, true, true),
    ROW(PSOLWIDTH, true, false),
    ROW(PSOLHEIGHT, true, false),
    ROW(DWFFRAME, true, true),
    ROW(DXEVAL, true, true),
    ROW(GEOLATLONGFORMAT, true, true),
    ROW(GEOMARKERVISIBILITY, true, true),
    ROW(PREVIEWTYPE, true, true),
    ROW(EXPORTMODELSPACE, true, true),
    ROW(EXPORTPAPERSPACE, true, true),
    ROW(EXPORTPAGESETUP, true, true),
    ROW(FRAME, true, true),
    ROW(PDFFRAME, true, true),
    ROW(XCLIPFRAME, true, true),
    ROW(MESHTYPE, true, true),
    ROW(SKYSTATUS, true, true),
    ROW(CETRANSPARENCY, true, true),
    ROW(CVIEWDETAILSTYLE, true, true),
    ROW(CVIEWSECTIONSTYLE, true, true),
};
#undef ROW
// clang-format on

// The variable dictionary opened for write; null when the drawing has none, or an object of
// another class (a damaged file's) in its place.
OdDbDictionaryPtr openVariableDictionary(OdDbDatabase* database) {
  // The named-object dictionary is opened for read, as only the entry below it is going to change.
  return OdDbDictionary::cast(oddbOpenNamedObjects(database, OdDb::kForRead)
                                  ->openEntryByName(kVariableDictKey, OdDb::kForWrite));
}

// A name the dictionary does not hold is passed over, so the rename pairs around the rows do
// nothing in a drawing without these variables.
void renameEntry(OdDbDictionary* dictionary, const OdString& from, const OdString& to) {
  if (dictionary->hasEntryNamed(from))
    dictionary->renameEntry(from, to);
}

// Removes a style dictionary that holds no entry, with the variable that names its style.
void dropEmptyStyleDictionary(OdDbDatabase* database, OdDbDictionary* variables,
                              const OdString& dictionaryKey, const OdString& variableName) {
  // A key that is not there, an object of another class and a dictionary with at least one entry
  // each end the call below; what goes on is a real style dictionary with zero entries.
  const OdDbObjectPtr entry = oddbOpenNamedObjects(database, OdDb::kForRead)
                                  ->openEntryByName(dictionaryKey, OdDb::kForWrite);
  const OdDbDictionaryPtr styles = OdDbDictionary::cast(entry);
  if (styles.isNull() || styles->numEntries() != 0)
    return;
  // The release drops the variable with its style dictionary; an object of another class in its
  // place (a damaged file's) is named.
  if (const OdDbObjectPtr variable = variables->openEntryByName(variableName);
      !variable.isNull() && OdDbDictionaryVar::cast(variable).isNull())
    oddbNoteNotSaved(variable, OdString(u"their style dictionary is empty"));
  // The variable goes together with the dictionary, since it would otherwise name a style in a
  // dictionary the drawing no longer has.
  variables->removeEntryByName(variableName);
  oddbOpenNamedObjects(database, OdDb::kForWrite)->removeEntryByName(dictionaryKey);
}

// Reads one variable of the dictionary into the header; errors are reported, not thrown.
void loadVariable(OdDbDatabase* database, OdDbDictionary* variables, const VariableRow& row) {
  // Declared outside the try block so that the handler can name the object. It is still null when
  // opening the entry is the step that failed.
  OdDbObjectId entryId;
  try {
    const OdDbObjectPtr entry = variables->openEntryByName(row.name, OdDb::kForWrite);
    if (entry.isNull())
      return;
    entryId = entry->objectId();
    // An entry of another class raises an error here and so ends in the handler with its id
    // already known. One damaged variable is therefore reported while the caller's loop goes on to
    // the next row.
    const OdDbDictionaryVarPtr variable = OdDbDictionaryVar::castChecked(entry);
    row.load(database, variable->value());
  } catch (const OdError&) {
    oddbReportInvalidSysVar(database, row.name, entryId);
  }
}

// -----------------------------------------------------------------------------------------------
// Header conversion

bool isRecovering(OdDbDatabase* database) {
  // The dynamic cast gives null both for a database without a filer controller and for a
  // controller of another kind; either counts as not recovering.
  const auto* controller = dynamic_cast<const OdDbFilerController*>(
      OdDbDatabaseImpl::getImpl(database)->m_pFilerController.get());
  return controller && controller->isRecovering();
}

// The database's own audit info comes first, then that of the filer controller. The result may be
// null, and oddbComposeHeaderForLoad passes it on to the conversions as it is.
OdAuditInfo* loadAuditInfo(OdDbDatabase* database) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  if (impl->m_pAuditInfo)
    return impl->m_pAuditInfo;
  const auto* controller = dynamic_cast<const OdDbFilerController*>(impl->m_pFilerController.get());
  return controller ? controller->getAuditInfo() : nullptr;
}

void eraseDictionary(const OdDbObjectId& id) {
  oddbEraseObjectById(id);
}

// The host decides whether newer data is carried along in a save to an older release. A database
// without host services counts as having round trip on, the choice that erases nothing.
bool saveRoundTrip(OdDbDatabase* database) {
  const OdDbHostAppServices* services = database->appServices();
  return services ? services->getSAVEROUNDTRIP() : true;
}

// The symbol tables in the order the conversions visit them.
std::vector<OdDbObjectId> tablesForSave(OdDbDatabase* database) {
  return {database->getBlockTableId(),     database->getLayerTableId(),
          database->getTextStyleTableId(), database->getLinetypeTableId(),
          database->getViewTableId(),      database->getUCSTableId(),
          database->getViewportTableId(),  database->getDimStyleTableId(),
          database->getRegAppTableId()};
}

// The same nine tables as in tablesForSave, but with the last two exchanged: registered
// applications come before dimension styles on loading and after them on saving.
std::vector<OdDbObjectId> tablesForLoad(OdDbDatabase* database) {
  return {
      database->getBlockTableId(),    database->getLayerTableId(),  database->getTextStyleTableId(),
      database->getLinetypeTableId(), database->getViewTableId(),   database->getUCSTableId(),
      database->getViewportTableId(), database->getRegAppTableId(), database->getDimStyleTableId()};
}

// Xref-dependent records whose names an old release cannot hold: their stubs get flag 0x10 for
// the table conversions; the ids are returned so that the flags can be cleared.
std::vector<OdDbObjectId> flagLongDependentNames(OdDbDatabase* database) {
  // The result must be kept until the conversions are done, because oddbDecomposeHeaderForSave
  // walks it to clear the flags. A table that does not open is skipped.
  const OdDbObjectId tables[] = {
      database->getBlockTableId(),    database->getLayerTableId(),  database->getTextStyleTableId(),
      database->getLinetypeTableId(), database->getViewTableId(),   database->getUCSTableId(),
      database->getViewportTableId(), database->getRegAppTableId(), database->getDimStyleTableId()};
  // Counted in bytes of the drawing's code page, not in characters. With single-byte characters,
  // an xref name of 4, the bar and a symbol name of 27 make 32 and are flagged; a symbol name of
  // 26 makes 31 and is not. Characters that take two bytes reach the limit sooner.
  constexpr int kLongName = 32;
  std::vector<OdDbObjectId> flagged;
  for (const OdDbObjectId& tableId : tables) {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull());
    if (table.isNull())
      continue;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      const OdDbSymbolTableRecordPtr record = it->getRecord();
      if (record.isNull() || !record->isDependent())
        continue;
      const OdString name = record->getName();
      // A dependent record without the bar in its name is left out, however long the name is. This
      // test comes first, as it spares the code page conversion.
      if (name.findChar(u'|') < 0 ||
          OdAnsiString(name, database->getDWGCODEPAGE()).length() < kLongName)
        continue;
      // The flag sits on the stub, not in the record, so the record can stay open for read and its
      // data is unchanged.
      it->getRecordId().stub()->setFlags(OdDbStub::kLongXrefNames);
      flagged.push_back(it->getRecordId());
    }
  }
  return flagged;
}

// A save to R13 or R14 in a DXF file keeps only the standard layouts' blocks.
void registerClass(OdDbDatabase* database, OdRxClass* objectClass) {
  oddbAddClass(database, objectClass, /*moveToEnd=*/false);
}

// Stops the meter also when a conversion step throws.
class MeterRun {
public:
  // The meter belongs to the database's implementation object and is only referred to here, so the
  // database must outlive this object. It is told its database before it starts.
  explicit MeterRun(OdDbDatabase* database)
      : m_meter(OdDbDatabaseImpl::getImpl(database)->m_conversionMeter) {
    m_meter.setDatabase(OdDbDatabaseImpl::getImpl(database));
    m_meter.start(OdString());
  }
  ~MeterRun() { m_meter.stop(); }
  // A copy would stop the same meter a second time when it is destroyed.
  MeterRun(const MeterRun&) = delete;
  MeterRun& operator=(const MeterRun&) = delete;

private:
  OdDbConversionMeter& m_meter;
};

} // namespace

// The `true` asks for the dictionary to be made when the drawing has none. Reading a style's name
// can thus leave an empty style dictionary behind, which the pre-2004 save takes out again with
// dropEmptyStyleDictionary.
OdString oddbTableStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database) {
  return nameInDictionary(database->getTableStyleDictionaryId(true), id);
}

OdString oddbMLeaderStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database) {
  return nameInDictionary(database->getMLeaderStyleDictionaryId(true), id);
}

OdString oddbDetailViewStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database) {
  return nameInDictionary(database->getDetailViewStyleDictionaryId(true), id);
}

OdString oddbSectionViewStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database) {
  return nameInDictionary(database->getSectionViewStyleDictionaryId(true), id);
}

// The standard style is looked up, and made if absent, even when a name is given. After a call
// that returns, the drawing has a standard table style whatever the result is.
OdDbObjectId oddbTableStyleIdOf(const OdString& name, OdDbDatabase* database) {
  const OdDbObjectId dictionaryId = database->getTableStyleDictionaryId(true);
  const OdDbObjectId standard =
      standardStyleId(database, dictionaryId, &OdDbTableStyle::postTableStyleToDb);
  return name.isEmpty() ? standard : idInDictionary(dictionaryId, name);
}

// Works as oddbTableStyleIdOf does: the standard multileader style exists after the call, and an
// empty name stands for it.
OdDbObjectId oddbMLeaderStyleIdOf(const OdString& name, OdDbDatabase* database) {
  const OdDbObjectId dictionaryId = database->getMLeaderStyleDictionaryId(true);
  const OdDbObjectId standard =
      standardStyleId(database, dictionaryId, &OdDbMLeaderStyle::postMLeaderStyleToDb);
  return name.isEmpty() ? standard : idInDictionary(dictionaryId, name);
}

// Detail view styles have no step that makes a missing default, so an empty name can give a null
// id here, unlike for table styles.
OdDbObjectId oddbDetailViewStyleIdOf(const OdString& name, OdDbDatabase* database) {
  return viewStyleIdOf(database, database->getDetailViewStyleDictionaryId(true), name);
}

// An empty name picks the metric or imperial default, as for detail views, but from the section
// view style dictionary.
OdDbObjectId oddbSectionViewStyleIdOf(const OdString& name, OdDbDatabase* database) {
  return viewStyleIdOf(database, database->getSectionViewStyleDictionaryId(true), name);
}

OdDbAnnotationScalePtr oddbAnnotationScaleByName(const OdString& name, OdDbDatabase* database) {
  // The collections are brought in line with the drawing's scale list before the lookup; without
  // this step a scale that is only in the dictionary might not be found by its name.
  odDbSyncScaleCollections(database->getScaleListDictionaryId(/*createIfNotFound=*/true));
  const OdDbObjectContextCollection* scales =
      database->objectContextManager()->getContextCollection(
          OdString(kAnnotationScalesCollectionName));
  if (!scales)
    return OdDbAnnotationScalePtr();
  // A name the collection does not hold gives a null pointer instead of an error, and so does a
  // database without the collection.
  const OdDbObjectContextPtr context = scales->getContext(name);
  if (context.isNull())
    return OdDbAnnotationScalePtr();
  // A context of another class raises an error here. When the call comes from a CANNOSCALE row,
  // loadVariable catches it and reports the variable.
  return OdDbAnnotationScale::castChecked(context);
}

OdString oddbAnnotationScaleNameOf(OdDbAnnotationScalePtr scale) {
  return scale.isNull() ? OdString() : scale->getName();
}

void oddbSaveHeaderVariablesPre2004(OdDbDatabase* database) {
  {
    // Held in a scope of its own, so the dictionary is released before
    // oddbSaveColorMaterialRecords works on the same drawing.
    OdDbDictionaryPtr variables = openVariableDictionary(database);
    // Also true when an object of another class sits under the key; the new dictionary then takes
    // its place.
    if (variables.isNull()) {
      variables = OdDbDictionary::createObject();
      oddbOpenNamedObjects(database, OdDb::kForWrite)->setEntry(kVariableDictKey, variables);
    }
    // The rows look entries up under the long names, so the two entries a file stores under short
    // names are renamed first. Otherwise the rows would miss the existing entries and could leave
    // a second one beside each.
    renameEntry(variables, kObscuredColorFileName, kObscuredColorName);
    renameEntry(variables, kObscuredLtypeFileName, kObscuredLtypeName);
    for (const VariableRow& row : kVariables) {
      // CANNOSCALE has no save function and is passed over; oddbDecomposeHeaderForSave writes it
      // later from the current annotation scale.
      if (row.pre2004 && row.save)
        row.save(database, variables, row.name);
    }
    // Back to the names older files use. This has to follow the rows, which know only the long
    // names.
    renameEntry(variables, kObscuredColorName, kObscuredColorFileName);
    renameEntry(variables, kObscuredLtypeName, kObscuredLtypeFileName);
    // Has to follow the rows: saving CTABLESTYLE asks for the table style dictionary with the
    // create flag and can be what made the empty one.
    dropEmptyStyleDictionary(database, variables, kTableStyleDictKey, u"CTABLESTYLE");
    // Older readers expect both, whatever their values.
    if (!variables->hasEntryNamed(u"DIMASSOC"))
      oddbGetDictionaryVariable(database, variables, u"DIMASSOC", true)
          ->setValue(oddbDictVarText(OdInt32(database->getDIMASSOC())));
    // The row above may have left no entry, so the value is written here directly, with no default
    // given.
    if (!variables->hasEntryNamed(u"HIDETEXT"))
      oddbGetDictionaryVariable(database, variables, u"HIDETEXT", true)
          ->setValue(oddbDictVarText(database->getHIDETEXT() != 0));
    // The two view style rows have the same effect as CTABLESTYLE, so their dictionaries are
    // tested after the rows too.
    dropEmptyStyleDictionary(database, variables, kDetailViewStyleDictKey, u"CVIEWDETAILSTYLE");
    dropEmptyStyleDictionary(database, variables, kSectionViewStyleDictKey, u"CVIEWSECTIONSTYLE");
  }
  oddbSaveColorMaterialRecords(database);
}

// Unlike the pre-2004 save, this makes no dictionary itself: the pointer may be null and goes to
// the save functions by reference.
void oddbSaveHeaderVariables(OdDbDatabase* database) {
  OdDbDictionaryPtr variables = openVariableDictionary(database);
  for (const VariableRow& row : kVariables) {
    if (row.post2004 && row.save)
      row.save(database, variables, row.name);
  }
}

// Used for an older release when round trip is off. CANNOSCALE goes too, since `save` is not
// tested here. Rows with post2004 false are kept.
void oddbRemoveNewHeaderVariables(OdDbDatabase* database) {
  const OdDbDictionaryPtr variables = openVariableDictionary(database);
  if (variables.isNull())
    return;
  for (const VariableRow& row : kVariables) {
    if (row.post2004 && variables->hasEntryNamed(row.name))
      variables->removeEntryByName(row.name);
  }
}

void oddbLoadHeaderVariablesPre2004(OdDbDatabase* database, OdDb::SaveType /*format*/) {
  // A drawing without the dictionary skips all of this block, so the header keeps the values it
  // has, and the color, material and property steps below still run.
  if (const OdDbDictionaryPtr variables = openVariableDictionary(database)) {
    renameEntry(variables, kObscuredColorFileName, kObscuredColorName);
    renameEntry(variables, kObscuredLtypeFileName, kObscuredLtypeName);
    // Only the two lowest bits of INDEXCTL are kept, and the entry is rewritten before its row
    // reads it: 7 becomes 3 and 4 becomes 0. A text that is no number stays as it is, and an entry
    // of another class is left for the row to report.
    if (const OdDbDictionaryVarPtr indexCtl =
            OdDbDictionaryVar::cast(variables->openEntryByName(u"INDEXCTL", OdDb::kForWrite))) {
      OdInt32 value = 0;
      if (oddbReadDictVar(indexCtl->value(), value))
        indexCtl->setValue(oddbDictVarText(value & 3));
    }
    // Runs between the two pairs of renames, so the rows find OBSCUREDCOLOR and OBSCUREDLTYPE
    // under their long names. The flags are not tested.
    for (const VariableRow& row : kVariables)
      loadVariable(database, variables, row);
    renameEntry(variables, kObscuredColorName, kObscuredColorFileName);
    renameEntry(variables, kObscuredLtypeName, kObscuredLtypeFileName);
    // By now the rows have copied these three into the header. Removing them any earlier would
    // lose the file's values.
    for (const OdChar* name : {u"PSOLHEIGHT", u"PSOLWIDTH", u"CANNOSCALE"}) {
      if (variables->hasEntryNamed(name))
        variables->removeEntryByName(name);
    }
  }
  oddbLoadColorMaterialRecords(database);
  // The drawing properties of these releases come from their xrecord.
  if (!database->getNamedObjectsDictionaryId().isNull())
    oddbLoadDwgPropsXrecord(database);
}

// The newer counterpart of the load above: no renames and no INDEXCTL masking, and rows such as
// DIMASSOC or PSOLWIDTH are not read from the dictionary.
void oddbLoadHeaderVariables(OdDbDatabase* database) {
  if (const OdDbDictionaryPtr variables = openVariableDictionary(database)) {
    for (const VariableRow& row : kVariables) {
      if (row.post2004)
        loadVariable(database, variables, row);
    }
  }
  // TEXTSIZE is taken from the last height used with the current text style; when that style does
  // not open, the header's value stays.
  const OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(database->getTEXTSTYLE().openObjectOrNull());
  if (!style.isNull())
    database->setTEXTSIZE(style->lastHeightUsed());
}

namespace {

// Whether the layout of the dictionary entry is the one its block record names and names that
// block record: a layout bound both ways.
bool boundBothWays(const OdDbObjectId& layoutId, const OdDbObjectId& blockId) {
  // Tests one half of the bond, that the layout names the block. The other half comes from the
  // caller, which takes `layoutId` from the block record's own link.
  const OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObjectOrNull());
  return !layout.isNull() && layout->getBlockTableRecordId() == blockId;
}

// The block record that names the layout as its own, or the null id.
OdDbObjectId blockNaming(OdDbDatabase* database, const OdDbObjectId& layoutId) {
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  // A block table that does not open becomes a null iterator, which the loop condition tests
  // before it calls done(). The first block record that matches wins.
  for (OdDbSymbolTableIteratorPtr it = blocks.isNull() ? OdDbSymbolTableIteratorPtr()
                                                       : blocks->newIterator();
       !it.isNull() && !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (!block.isNull() && block->getLayoutId() == layoutId)
      return it->getRecordId();
  }
  return OdDbObjectId();
}

// A name of the form the layouts the engine makes take that the dictionary does not hold.
OdString freeLayoutName(OdDbDatabase* database, const OdDbDictionary* layouts) {
  // Counting starts at the number of entries, a likely free number: with the model layout and two
  // paper layouts, 3 is tried first, then 4 and so on. The dictionary is finite, so the loop ends
  // as long as the number appears in the name.
  OdInt32 number = static_cast<OdInt32>(layouts->numEntries());
  OdString name;
  do
    name = oddbFormatMessage(database->appServices(), eLayout, number++);
  while (layouts->hasEntryNamed(name));
  return name;
}

} // namespace

// Binds each layout to one block record and back, names the model layout and makes the model and
// paper layouts that are absent. The result holds the kept layouts in the dictionary's sorted
// order, with newly made ones at the end. `madePaperLayout` is written only when a paper layout
// was made, so the caller should pass a null id to tell the cases apart.
std::vector<OdDbLayoutPtr> oddbRepairLayoutLinks(OdDbDatabase* database,
                                                 OdDbObjectId* madePaperLayout) {
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::castChecked(database->getLayoutDictionaryId(/*createIfNotFound=*/true)
                                      .openObjectOrThrow(OdDb::kForWrite));
  // The ids are copied out first because the main loop removes entries, which must not happen
  // under a running iterator.
  std::vector<OdDbObjectId> entries;
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(OdDbDictionary::kDictSorted);
       !it->atEnd(); it->advance())
    entries.push_back(it->entryId());
  const OdDbObjectId modelSpaceId = database->getModelSpaceId();
  const OdDbObjectId paperSpaceId = database->getPaperSpaceId();
  OdDbObjectId modelLayoutId;
  bool hasPaper = false;
  std::vector<OdDbLayoutPtr> kept;
  for (const OdDbObjectId& entryId : entries) {
    const OdDbObjectPtr object = entryId.openObjectOrNull(OdDb::kForWrite);
    const OdDbLayoutPtr layout = OdDbLayout::cast(object.get());
    if (layout.isNull()) {
      // Only the entry goes; an object of another class under it is not erased.
      layouts->removeEntryById(entryId);
      continue;
    }
    OdDbObjectId blockId = layout->getBlockTableRecordId();
    OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForWrite).get());
    // A layout whose block record is gone takes the block record that names it.
    if (block.isNull()) {
      // The link is followed backwards: the block table is searched for a record that still names
      // this layout. If none does, the null id opens nothing and the next test drops the layout.
      blockId = blockNaming(database, entryId);
      block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForWrite).get());
      if (!block.isNull())
        layout->setBlockTableRecordId(blockId);
    }
    // A layout without a block record, or a second one of a block record bound both ways to
    // another layout, leaves the dictionary, so that its name is free again.
    const OdDbObjectId named = block.isNull() ? OdDbObjectId() : block->getLayoutId();
    // Say layouts A and B both name block X. If X names A and A is in the dictionary, B is
    // dropped. If X names a layout that is not in the dictionary, or one that names a different
    // block, B stays and X is pointed at B below.
    if (block.isNull() ||
        (named != entryId && layouts->hasEntryWithId(named) && boundBothWays(named, blockId))) {
      layouts->removeEntryById(entryId);
      layout->erase();
      continue;
    }
    if (named != entryId)
      block->setLayoutId(entryId);
    if (blockId == modelSpaceId)
      modelLayoutId = entryId;
    // Looks at the current paper space block only. Layouts of other paper blocks are kept but do
    // not count, so a drawing with several of them can still get a new one for this block.
    hasPaper |= blockId == paperSpaceId;
    kept.push_back(layout);
  }
  // The model space's layout is "Model", whatever its entry was called; a paper layout of that
  // name takes a free one.
  if (!modelLayoutId.isNull() && layouts->nameOfEntry(modelLayoutId) != OdString(u"Model")) {
    const OdString model(u"Model");
    // Whichever layout holds the name has to give it up before the model layout's entry can take
    // it.
    const OdDbObjectId other = layouts->getEntryId(model);
    if (!other.isNull()) {
      const OdString free = freeLayoutName(database, layouts);
      // A layout's name is stored twice, as the dictionary key and in m_layoutName. Both are
      // changed together here and again for the model layout, as a difference would make a lookup
      // by name disagree with the layout itself.
      layouts->renameEntry(model, free);
      if (const OdDbLayoutPtr renamed = OdDbLayout::cast(other.openObjectOrNull(OdDb::kForWrite)))
        OdDbLayoutImpl::getImpl(renamed)->m_layoutName = free;
    }
    layouts->renameEntry(layouts->nameOfEntry(modelLayoutId), model);
    if (const OdDbLayoutPtr layout =
            OdDbLayout::cast(modelLayoutId.openObjectOrNull(OdDb::kForWrite)))
      OdDbLayoutImpl::getImpl(layout)->m_layoutName = model;
  }
  // Made only if the model space block record itself opens; without it there is nothing to bind
  // the layout to.
  if (modelLayoutId.isNull() && !modelSpaceId.openObjectOrNull().isNull())
    kept.push_back(OdDbLayout::cast(oddbCreateModelLayout(database, modelSpaceId).get()));
  if (!hasPaper && !paperSpaceId.openObjectOrNull().isNull()) {
    const OdDbLayoutPtr paper =
        OdDbLayout::cast(oddbCreatePaperLayout(database, paperSpaceId, 1).get());
    // The paper layout's viewport lists, as a read makes them.
    if (database->readFlag() == 1)
      oddbRebuildViewportListsFromEntities(paper);
    else if (database->originalFileVersion() <= OdDb::kAC1015)
      oddbRebuildViewportListsFromVxTable(paper, database);
    // Lets oddbSyncLayouts skip this layout when it rebuilds the viewport lists after a DXF read,
    // as they were just built.
    if (madePaperLayout)
      *madePaperLayout = paper->objectId();
    kept.push_back(paper);
  }
  return kept;
}

// Repairs the links, then renumbers the tabs without gaps. It relies on oddbRepairLayoutLinks
// returning the complete set of layouts, since a layout left out would keep its old number and
// could clash with a new one.
void oddbSyncLayouts(OdDbDatabase* database) {
  OdDbObjectId madePaper;
  std::vector<OdDbLayoutPtr> met = oddbRepairLayoutLinks(database, &madePaper);
  // After a DXF read the viewport lists come from the entities (the paper layout the repair made
  // has its lists already).
  if (database->readFlag() == 1) {
    for (const OdDbLayoutPtr& layout : met) {
      if (layout->objectId() != madePaper)
        oddbRebuildViewportListsFromEntities(layout);
    }
  }
  // The sort is stable, so layouts with equal tab orders keep the order of the repair, and
  // repeated runs give the same result. Tab orders 0, 2, 2, 5 become 0, 1, 2, 3 in the loop below.
  std::stable_sort(met.begin(), met.end(), [](const OdDbLayoutPtr& a, const OdDbLayoutPtr& b) {
    return a->getTabOrder() < b->getTabOrder();
  });
  OdInt32 tabOrder = 0;
  for (const OdDbLayoutPtr& layout : met)
    layout->storeTabOrder(tabOrder++);
}

// A lighter pass than oddbRepairLayoutLinks: the layout's link is taken as right and the block
// record follows it. Nothing is created, removed or renamed. If two layouts name one block record,
// the one visited last keeps it.
void oddbLinkLayoutsToBlocks(OdDbDatabase* database) {
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull());
  if (layouts.isNull())
    return;
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(it->entryId().openObjectOrNull());
    if (layout.isNull())
      continue;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
        layout->getBlockTableRecordId().openObjectOrNull(OdDb::kForWrite));
    // Writes only on a difference, so block records that already agree are not changed.
    if (!block.isNull() && block->getLayoutId() != it->entryId())
      block->setLayoutId(it->entryId());
  }
}

// Counts dictionary entries, whatever their class, with the model layout among them; a drawing
// without the dictionary gives 0.
OdUInt32 oddbLayoutCount(OdDbDatabase* database) {
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull());
  return layouts.isNull() ? 0 : layouts->numEntries();
}

// The maintenance number that goes with a file version in setVersion. Versions not listed get 0.
OdInt32 oddbMaintenanceOfVersion(OdInt32 version) {
  switch (version) {
  case OdDb::kAC1014:
    return 9;
  case OdDb::kAC1015:
    return 6;
  case OdDb::kAC1021:
    return 25;
  case OdDb::kAC1024:
    return 6;
  case OdDb::kAC1027:
    return 8;
  default:
    return 0;
  }
}

// Prepares the database for writing as `version`. The steps build on each other: layouts are
// repaired first, newer dictionaries are erased or packed for round trip, then the variables are
// written, and the tables and named objects are converted last, when their content is final.
void oddbDecomposeHeaderForSave(OdDbDatabase* database, OdDb::SaveType format,
                                OdDb::DwgVersion version) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const bool roundTrip = saveRoundTrip(database);
  // Clears the ids of an earlier save, so that writeRecomposeData at the end records only what
  // this one collects.
  impl->clearRecomposeIds();
  // The layouts and their block records bound both ways, and model and paper space with theirs,
  // whatever happened to the links since the read.
  if (version > OdDb::kAC1009)
    oddbRepairLayoutLinks(database);
  // The erasing tests add up. With round trip off, a save to kAC1018b loses the visual styles, one
  // to kAC1015 also the colors, materials, table styles and multileader styles, and one to kAC1014
  // the layouts, plot settings and plot-style names as well.
  if (version <= OdDb::kAC1018b && !roundTrip)
    eraseDictionary(database->getVisualStyleDictionaryId());
  if (version <= OdDb::kAC1015 && !roundTrip) {
    eraseDictionary(database->getColorDictionaryId());
    eraseDictionary(database->getMaterialDictionaryId());
    eraseDictionary(database->getTableStyleDictionaryId());
    eraseDictionary(database->getMLeaderStyleDictionaryId());
  }
  std::vector<OdDbObjectId> flagged;
  if (version <= OdDb::kAC1014) {
    if (version >= OdDb::kAC1010) {
      // With round trip on, a DXF file keeps the layouts, their blocks, the plot-style names
      // and the table styles as a DWG file does.
      if (!roundTrip) {
        eraseDictionary(database->getLayoutDictionaryId());
        eraseDictionary(database->getPlotSettingsDictionaryId());
        eraseDictionary(database->getPlotStyleNameDictionaryId());
      }
      // A DWG file gets the round-trip data for each version in this branch, a DXF file only above
      // kAC1012: a DXF save to kAC1014 writes it and one to kAC1012 does not.
      if (roundTrip && (format == OdDb::kDwg || (format == OdDb::kDxf && version > OdDb::kAC1012)))
        oddbWriteHeaderRoundTrip(database);
    }
    // Set before the tables are converted, because those conversions read the flags. Newer
    // versions leave the list empty, and the clearing loop then does nothing.
    flagged = flagLongDependentNames(database);
  }
  if (version >= OdDb::kAC1010 && version <= OdDb::kAC1015)
    oddbSaveDwgPropsXrecord(database);
  // With round trip on, the variables are written in the older form; with it off, the ones of the
  // post2004 rows are taken out of the dictionary.
  if (version < OdDb::kAC1018b) {
    if (roundTrip)
      oddbSaveHeaderVariablesPre2004(database);
    else
      oddbRemoveNewHeaderVariables(database);
  }
  for (const OdDbObjectId& tableId : tablesForSave(database)) {
    // Opened one at a time, so each table is released before the next is converted.
    const OdDbObjectPtr table = tableId.openObjectOrNull(OdDb::kForWrite);
    if (!table.isNull())
      OdDbObjectImpl::getImpl(table)->decomposeForSave(table, format, version);
  }
  {
    const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
    {
      // Opened again, since the step above may have made or replaced the dictionary. The scope
      // releases it before the named objects, its owner, are converted.
      OdDbDictionaryPtr variables = openVariableDictionary(database);
      // The one place where CANNOSCALE is written, as its row has no save function. An older
      // release gets it only with round trip on.
      const OdDbAnnotationScalePtr scale = impl->currentAnnoScale();
      if (!scale.isNull() && (version >= OdDb::kAC1018b || roundTrip))
        oddbSetDictionaryVariable(database, variables, u"CANNOSCALE", scale->getName(), OdString());
      // Applies to exactly one case, a drawing read from a version before kAC1021 and saved as
      // kAC1021. The default passed is an empty text, not the 0 of the LIGHTINGUNITS row.
      if (impl->m_loadedFileVersion < OdDb::kAC1021 && version == OdDb::kAC1021)
        oddbSetDictionaryVariable(database, variables, u"LIGHTINGUNITS", OdString(u"0"),
                                  OdString());
      // The default passed here is false, whereas the MSLTSCALE row passes true.
      if (version < OdDb::kAC1021 && roundTrip)
        oddbSetDictionaryVariable(database, variables, u"MSLTSCALE", database->getMSLTSCALE() != 0,
                                  false);
    }
    OdDbObjectImpl::getImpl(namedObjects)->decomposeForSave(namedObjects, format, version);
  }
  // Cleared only after both the tables and the named objects are converted, as the flags are meant
  // for this save alone and the database lives on.
  for (const OdDbObjectId& id : flagged)
    id.stub()->clearFlags(OdDbStub::kLongXrefNames);
  impl->writeRecomposeData();
}

// The load order matters: the round-trip data is read back first, then the variables, then the
// layouts are put in order, and the general conversion of named objects and tables comes last, on
// a header that is already complete.
void oddbComposeHeaderForLoad(OdDbDatabase* database, OdDb::SaveType format,
                              OdDb::DwgVersion fileVersion) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  if (fileVersion <= OdDb::kAC1014)
    oddbReadHeaderRoundTrip(database);
  // Only files up to kAC1015 get their dictionary variables here; the layouts are synchronized for
  // every version.
  if (fileVersion <= OdDb::kAC1015)
    oddbLoadHeaderVariablesPre2004(database, format);
  oddbSyncLayouts(database);
  // Both dimension precisions are taken from LUPREC for files older than kAC1012.
  if (fileVersion < OdDb::kAC1012) {
    impl->m_DIMDEC = impl->m_header.m_LUPREC;
    impl->m_DIMTDEC = impl->m_header.m_LUPREC;
  }
  if (fileVersion < OdDb::kAC1015)
    impl->m_DIMTMOVE = 2;
  // Written straight to the header field, where oddbLoadHeaderVariables goes through setTEXTSIZE.
  // It follows the round-trip read, so it sees the style that is current after that.
  const OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(database->getTEXTSTYLE().openObjectOrNull());
  if (!style.isNull())
    impl->m_header.m_TEXTSIZE = style->lastHeightUsed();
  // During recovery the layouts and header values above are still set, but the conversion of the
  // named objects and tables is left out.
  if (isRecovering(database))
    return;
  OdAuditInfo* auditInfo = loadAuditInfo(database);
  // The reverse of saving, where the tables go first: here the named objects are converted before
  // the tables.
  oddbOpenNamedObjects(database, OdDb::kForWrite)->convertAfterLoad(format, fileVersion, auditInfo);
  for (const OdDbObjectId& tableId : tablesForLoad(database)) {
    if (const OdDbObjectPtr table = tableId.openObjectOrNull(OdDb::kForWrite))
      table->convertAfterLoad(format, fileVersion, auditInfo);
  }
}

// The common entry for both directions. `version` is the version the database has afterwards. For
// a load, the version converted from is the one the database holds on entry; for a save, `version`
// also drives the decomposition.
void oddbConvertHeaderForVersion(OdDbDatabase* database, OdInt32 version, OdDb::SaveType format,
                                 bool afterLoad) {
  const OdDb::DwgVersion current = database->version();
  {
    // Lives to the end of the block, so the meter also covers the class registration and the
    // version change.
    const MeterRun meter(database);
    if (afterLoad)
      oddbComposeHeaderForLoad(database, format, current);
    else
      oddbDecomposeHeaderForSave(database, format, static_cast<OdDb::DwgVersion>(version));
    if (version > OdDb::kAC1009) {
      const bool roundTrip = saveRoundTrip(database);
      // Classes the target version does not know by itself have to be registered. kAC1012 gets the
      // xrecord class always, polylines and hatches only with round trip on; kAC1014 gets the
      // three in any case.
      if (version == OdDb::kAC1012) {
        registerClass(database, OdDbXrecord::classDescriptor());
        if (roundTrip) {
          registerClass(database, OdDbPolyline::classDescriptor());
          registerClass(database, OdDbHatch::classDescriptor());
        }
      } else if (version == OdDb::kAC1014) {
        registerClass(database, OdDbXrecord::classDescriptor());
        registerClass(database, OdDbPolyline::classDescriptor());
        registerClass(database, OdDbHatch::classDescriptor());
      }
      // kAC1015 gets the placeholder and layout classes whatever the setting; the two older
      // versions get them only with round trip on, when the layouts are kept.
      if ((version == OdDb::kAC1012 && roundTrip) || (version == OdDb::kAC1014 && roundTrip) ||
          version == OdDb::kAC1015) {
        registerClass(database, OdDbPlaceHolder::classDescriptor());
        registerClass(database, OdDbLayout::classDescriptor());
      }
      // The project class is registered only if the drawing has an entry under the VBA key.
      if (!oddbOpenNamedObjects(database, OdDb::kForRead)->getEntryId(kVbaDictKey).isNull())
        registerClass(database, OdDbVbaProject::classDescriptor());
    }
    // Comes last, so the conversion steps above still see the version the database had before. If
    // one of them throws, the version stays unchanged.
    database->setVersion(static_cast<OdDb::DwgVersion>(version), oddbMaintenanceOfVersion(version));
  }
}
