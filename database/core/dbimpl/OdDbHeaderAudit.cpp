// The audit of a drawing's header: the required records and dictionaries, every header variable
// of the audit table, the references kept beside them, and the dimension variables.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHeaderCheck.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/sysvars/OdSysVarAuditCheck.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

// Reports of the required-records check: only with an audit info; a repair counts as fixed.
class RequiredRecordsReport {
public:
  // The audit info may be null. Nothing is printed or counted then, but repairs still follow the
  // fix flag, which is why it comes separately.
  RequiredRecordsReport(OdAuditInfo* auditInfo, OdDbHostAppServices* services, bool fix)
      : m_pAuditInfo(auditInfo), m_pServices(services), m_fix(fix) {}

  bool fix() const { return m_fix; }
  OdDbHostAppServices* services() const { return m_pServices; }

  // A missing object, reported against the object or under "Database".
  void missing(const OdRxObject* object, const OdString& text) {
    report(object, text, OdString(), oddbFormatMessage(m_pServices, eCreated));
  }
  // Counts one error found for each call, so each defect must be reported once. A null object puts
  // the line under the "Database" title.
  void report(const OdRxObject* object, const OdString& value, const OdString& validation,
              const OdString& defaultValue) {
    if (!m_pAuditInfo)
      return;
    m_pAuditInfo->addErrorsFound(1);
    if (object)
      m_pAuditInfo->printError(object, value, validation, defaultValue);
    else
      m_pAuditInfo->printError(oddbFormatMessage(m_pServices, eDatabase), value, validation,
                               defaultValue);
  }
  // Called after the repair is done: if the repair throws, the error stays counted as found but
  // not as fixed.
  void fixed() {
    if (m_pAuditInfo && m_fix)
      m_pAuditInfo->addErrorsFixed(1);
  }

private:
  OdAuditInfo* m_pAuditInfo;
  OdDbHostAppServices* m_pServices;
  bool m_fix;
};

// The callers use the table at once without a null test, so an id that does not open has to end in
// an exception here.
OdDbSymbolTablePtr openTable(const OdDbObjectId& tableId, OdDb::OpenMode mode) {
  const OdDbObjectPtr object = tableId.openObjectOrThrow(mode);
  return OdDbSymbolTable::castChecked(object.get());
}

// Step L: a missing linetype, reported and, when fixing, added with its description.
OdDbObjectId createLinetype(RequiredRecordsReport& report, OdDbSymbolTable* table,
                            const OdChar* name, const OdChar* comments) {
  report.missing(table, oddbFormatMessage(report.services(), eLineTypeMissing, OdString(name)));
  // Without fixing, the caller gets a null id and must cope with it.
  if (!report.fix())
    return OdDbObjectId();
  // The table comes in open for reading and is raised only when a record is really added, so a
  // check that finds nothing leaves it unwritten.
  table->upgradeToWrite();
  const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
  linetype->setName(OdString(name));
  linetype->setComments(OdString(comments));
  const OdDbObjectId id = table->add(linetype.get());
  report.fixed();
  return id;
}

// An id may still lead to a record that was erased, so a null test alone would accept dead
// records.
bool isLiveId(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

} // namespace

// Runs through the required objects in an order the later steps need: the "Standard" multiline
// style uses the ByLayer linetype of step 1, and steps 8 to 10 work in the named-objects
// dictionary of step 7. Each step looks, reports, and creates only when fixing.
void OdDbDatabaseImpl::checkRequiredRecords(OdAuditInfo* auditInfo, bool fixFlag) {
  auto* database = static_cast<OdDbDatabase*>(m_pDatabase);
  // With an audit info its own mode decides and fixFlag is ignored; fixFlag counts only for a run
  // without one.
  const bool fix = auditInfo ? auditInfo->isFixMode() : fixFlag;
  RequiredRecordsReport report(auditInfo, m_pAppServices, fix);
  // Any non-zero value counts as metric. It picks the names and sizes of the records made here,
  // not which records are required.
  const bool metric = m_header.m_MEASUREMENT != 0;

  // 1. ByBlock and ByLayer.
  {
    const OdDbSymbolTablePtr linetypes = openTable(m_linetypeTableId, OdDb::kForRead);
    if (m_linetypeByBlockId.isNull())
      m_linetypeByBlockId = createLinetype(report, linetypes.get(), u"ByBlock", u"");
    if (m_linetypeByLayerId.isNull())
      m_linetypeByLayerId = createLinetype(report, linetypes.get(), u"ByLayer", u"");
    // A live record with the right name wins over the stored id, fixing or not. When the look-up
    // finds nothing live, the stored id stays as it is.
    const OdDbObjectId byBlock = linetypes->getAt(OdString(u"ByBlock"));
    if (isLiveId(byBlock))
      m_linetypeByBlockId = byBlock;
    const OdDbObjectId byLayer = linetypes->getAt(OdString(u"ByLayer"));
    if (isLiveId(byLayer))
      m_linetypeByLayerId = byLayer;

    // 2. Continuous: the first ordinary record.
    OdDbObjectId continuous;
    // The first record that is neither ByBlock nor ByLayer: the place where Continuous belongs.
    OdDbObjectId first;
    OdInt32 index = 0;
    // The position counts ordinary records only. In the order ByBlock, ByLayer, Dashed,
    // Continuous, the last one has index 1 and is reported; in the order ByBlock, Continuous,
    // ByLayer it has index 0 and is in place.
    OdInt32 continuousIndex = -1;
    for (OdDbSymbolTableIteratorPtr it = linetypes->newIterator(); !it->done(); it->step()) {
      const OdDbObjectId id = it->getRecordId();
      if (id == m_linetypeByBlockId || id == m_linetypeByLayerId)
        continue;
      if (first.isNull())
        first = id;
      if (odrxCompareNoCase(oddbSymbolRecordName(id).wideChars(), u"Continuous") == 0) {
        continuous = id;
        continuousIndex = index;
        // `first` is set by now in any case, since the test above runs for every ordinary record,
        // Continuous included.
        break;
      }
      ++index;
    }
    if (continuous.isNull()) {
      continuous = createLinetype(report, linetypes.get(), u"Continuous", u"Solid line");
    } else if (continuousIndex != 0) {
      OdDbHostAppServices* services = report.services();
      report.report(
          linetypes.get(),
          oddbFormatMessage(services, eLineTypeContinuousHasInvalidIndex, continuousIndex),
          oddbFormatMessage(services, eNot_487, 0), oddbFormatMessage(services, eSetTo_503, 0));
      if (fix) {
        // Continuous trades places with the first ordinary record.
        linetypes->upgradeToWrite();
        OdDbSymbolTableImpl* tableImpl = OdDbSymbolTableImpl::getImpl(linetypes.get());
        OdSymbolTableItem* firstItem = nullptr;
        OdSymbolTableItem* continuousItem = nullptr;
        // `first` and `continuous` differ here, because an index other than 0 means another
        // ordinary record came earlier. So two separate items are looked for.
        for (OdSymbolTableItem& item : tableImpl->m_items) {
          if (item.m_id == first)
            firstItem = &item;
          else if (item.m_id == continuous)
            continuousItem = &item;
        }
        if (firstItem && continuousItem) {
          // Only the ids change places; the items stay where they are, so no other linetype moves.
          std::swap(firstItem->m_id, continuousItem->m_id);
          // The two items now hold each other's record, so an order worked out before the swap no
          // longer holds and the table has to be told.
          tableImpl->m_sorted = false;
          tableImpl->entriesChanged();
        }
        report.fixed();
      }
    }
    // The member is written only when fixing; a plain check leaves the stored id alone even when
    // it found the record.
    if (fix && !continuous.isNull())
      m_linetypeContinuousId = continuous;
  }

  // 3. The standard text style.
  OdDbObjectId standardStyle;
  {
    const OdDbSymbolTablePtr styles = openTable(m_textStyleTableId, OdDb::kForRead);
    standardStyle = styles->getAt(OdString(u"Standard"));
    // With m_dwgLoaderValue at 1 only the name counts. Otherwise the first style whose lowest flag
    // bit is clear serves as the standard one, and no new style is made.
    if (standardStyle.isNull() && m_dwgLoaderValue != 1) {
      for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
        const OdDbSymbolTableRecordPtr style = it->getRecord();
        if (!style.isNull() && (OdDbSymbolTableRecordImpl::getImpl(style)->getFlags() & 1) == 0) {
          standardStyle = it->getRecordId();
          break;
        }
      }
    }
    // Reached with null only when neither the name nor the substitute search gave a style.
    if (standardStyle.isNull()) {
      report.missing(nullptr, oddbFormatMessage(m_pAppServices, eTextStyleStandardMissing));
      if (fix) {
        styles->upgradeToWrite();
        const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
        style->setName(OdString(u"Standard"));
        // The same pair of heights that auditHeader uses as the defaults of TEXTSIZE.
        style->setLastHeightUsed(metric ? 2.5 : 0.2);
        style->setFileName(OdString(u"txt"));
        standardStyle = styles->add(style.get());
        report.fixed();
      }
    }
    if (fix && !standardStyle.isNull()) {
      // Only references that report themselves erased are led to the standard style; a live choice
      // of another style stays.
      if (m_header.m_TEXTSTYLE.isErased())
        m_header.m_TEXTSTYLE = standardStyle;
      if (m_DIMTXSTY.isErased())
        m_DIMTXSTY = standardStyle;
    }
  }

  // 4. The standard dimension style.
  {
    // The name follows the measurement, and so do the defaults of a style made under it below.
    const OdString name(metric ? u"ISO-25" : u"Standard");
    const OdDbSymbolTablePtr styles = openTable(m_dimStyleTableId, OdDb::kForRead);
    OdDbObjectId styleId = styles->getAt(name);
    // Any first record will do when the name is absent, so a style is made only for a table that
    // yields no record at all.
    if (styleId.isNull())
      styleId = oddbSymbolTableFirstRecordId(styles.get());
    if (styleId.isNull()) {
      report.missing(styles.get(),
                     oddbFormatMessage(m_pAppServices, eDimensionStyleStandardMissing));
      if (fix) {
        styles->upgradeToWrite();
        const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
        style->setName(name);
        // The dimension values are set before the record enters the table, by the same measurement
        // that chose its name.
        static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(style.get()))
            ->m_dimInfo.setDefaults(metric ? 1 : 0);
        styleId = styles->add(style.get());
        report.fixed();
      }
    }
    if (fix && !styleId.isNull() && m_header.m_DIMSTYLE.isErased())
      m_header.m_DIMSTYLE = styleId;
  }

  // 5. The "*Active" viewport.
  {
    const OdDbSymbolTablePtr viewports = openTable(m_viewportTableId, OdDb::kForRead);
    // Only the presence of the name matters here; unlike the linetypes, the new record's id is not
    // kept in a member.
    if (viewports->getAt(OdString(u"*Active")).isNull()) {
      report.missing(viewports.get(), oddbFormatMessage(m_pAppServices, eViewportActiveMissing));
      if (fix) {
        viewports->upgradeToWrite();
        const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::createObject();
        active->setName(OdString(u"*Active"));
        viewports->add(active.get());
        report.fixed();
      }
    }
  }

  // 6. Layer "0".
  if (fix && m_layerZeroId.isNull())
    m_layerZeroId = oddbSymbolTableGetAt(m_layerTableId, OdString(u"0"));

  // 7. The named-objects dictionary.
  if (!m_namedObjectsDictionaryId.isValid()) {
    report.missing(nullptr, oddbFormatMessage(m_pAppServices, eNamedObjectsDictionaryMissing));
    if (fix) {
      const OdDbDictionaryPtr named = OdDbDictionary::createObject();
      // Stored at once, because the next steps reach the dictionary through this member.
      m_namedObjectsDictionaryId = database->addObject(named.get());
      report.fixed();
    }
  }
  // Reads the member when called, not when defined, so it also finds a dictionary made in step 7.
  // It is called only in branches that fix, and a plain check never opens the dictionary for
  // writing.
  const auto namedForWrite = [&] {
    return OdDbDictionary::castChecked(
        m_namedObjectsDictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
  };

  // 8. "ACAD_GROUP": the named-objects dictionary's entry when no file gave the id (DXF files
  // keep it only there).
  if (m_groupDictionaryId.isNull() && m_namedObjectsDictionaryId.isValid()) {
    const OdDbObjectId entry =
        OdDbDictionary::castChecked(m_namedObjectsDictionaryId.openObjectOrThrow().get())
            ->getEntryId(OdString(u"ACAD_GROUP"));
    // The entry is taken over only when it opens as a dictionary. Anything else leaves the id
    // null, and the next test then reports the group dictionary as missing.
    if (!OdDbDictionary::cast(entry.openObjectOrNull().get()).isNull())
      m_groupDictionaryId = entry;
  }
  if (m_groupDictionaryId.isNull() && m_namedObjectsDictionaryId.isValid()) {
    report.missing(nullptr,
                   oddbFormatMessage(m_pAppServices, eDictionaryMissing, OdString(u"ACAD_GROUP")));
    if (fix) {
      // The id comes from setEntry, since the new dictionary gets its place in the database only
      // by being entered.
      m_groupDictionaryId =
          namedForWrite()->setEntry(OdString(u"ACAD_GROUP"), OdDbDictionary::createObject().get());
      report.fixed();
    }
  }

  // 9. "ACAD_MLINESTYLE" and 10. its "Standard".
  if (m_namedObjectsDictionaryId.isValid()) {
    const OdString entryName(u"ACAD_MLINESTYLE");
    OdDbObjectId stylesId = database->getMLineStyleDictionaryId(false);
    // An id that does not open and an object that is no dictionary both end as null here, so one
    // branch handles both.
    OdDbDictionaryPtr styles =
        OdDbDictionary::cast(stylesId.openObjectOrNull(OdDb::kForRead).get());
    if (styles.isNull()) {
      report.missing(nullptr, oddbFormatMessage(m_pAppServices, eDictionaryMissing, entryName));
      if (fix) {
        const OdDbDictionaryPtr named = namedForWrite();
        // The name may still lead to something that is not a dictionary, so the old entry goes
        // before the new one takes the name.
        named->removeEntryByName(entryName);
        const OdDbDictionaryPtr fresh = OdDbDictionary::createObject();
        m_mlineStyleDictionaryId = named->setEntry(entryName, fresh.get());
        // The fresh dictionary is empty, so the next test finds "Standard" missing and adds it in
        // the same run. Such a drawing counts two errors found and two fixed.
        styles = fresh;
        report.fixed();
      }
    }
    if (!styles.isNull() && styles->getEntryId(OdString(u"Standard")).isNull()) {
      report.missing(styles.get(), oddbFormatMessage(m_pAppServices, eMLineStyleStandardMissing));
      if (fix) {
        styles->upgradeToWrite();
        // Takes the ByLayer linetype id that step 1 has settled, so this cannot move ahead of it.
        const OdDbMlineStyleBasePtr standard = oddbCreateStandardMlineStyle(m_linetypeByLayerId);
        styles->setEntry(OdString(u"Standard"), standard.get());
        report.fixed();
      }
    }
  }

  // 11. The "ACAD" application.
  if (m_regAppTableId.isNull()) {
    report.missing(nullptr, oddbFormatMessage(m_pAppServices, eRegAppTableMissing));
    if (fix) {
      const OdDbRegAppTablePtr table = OdDbRegAppTable::createObject();
      // The table id is stored before newRegApp runs, because that call is given only the name.
      // One report covers both the table and its "ACAD" record.
      m_regAppTableId = database->addObject(table.get());
      database->newRegApp(OdString(u"ACAD"));
      report.fixed();
    }
  } else if (oddbSymbolTableGetAt(m_regAppTableId, OdString(u"ACAD")).isNull()) {
    // Opened for writing only when a record is to be added; a plain check needs the table just as
    // the object of its report.
    const OdDbSymbolTablePtr table =
        openTable(m_regAppTableId, fix ? OdDb::kForWrite : OdDb::kForRead);
    report.missing(table.get(), oddbFormatMessage(m_pAppServices, eRegAppACADMissing));
    if (fix) {
      database->newRegApp(OdString(u"ACAD"));
      report.fixed();
    }
  }
}

// --- the header audit ---

namespace {

// A layout read before its class has a reader (a proxy of "AcDbLayout"), left alone.
bool isLayoutProxy(const OdDbObject* object) {
  const OdDbObjectImpl* impl = object ? OdDbObjectImpl::getImpl(object) : nullptr;
  // Null for anything but a proxy. A null object thus gives false as well, and the layout step
  // treats it as a bad entry rather than one to keep.
  const OdRxClass* original = impl && impl->isProxy() ? impl->proxyOriginalClass() : nullptr;
  return original && original->name() == OdString(u"AcDbLayout");
}

// One run of the header audit: the database, the audit info and the default set.
class HeaderAudit {
public:
  // The measurement is fixed for the whole run, so one run never mixes imperial and metric
  // defaults.
  HeaderAudit(OdDbDatabase* database, OdAuditInfo* auditInfo, bool metric)
      : m_pDatabase(database), m_pAuditInfo(auditInfo), m_metric(metric) {}

  // Chooses the default by measurement and ties it to the variable's name and place; the check
  // called on the result does the testing. The separate type U lets plain int literals serve as
  // defaults for narrower fields.
  template <class T, class U>
  OdSysVarAuditCheck<T> record(const OdChar* name, T& place, U imperial, U metric) const {
    const T fix = static_cast<T>(m_metric ? metric : imperial);
    return OdSysVarAuditCheck<T>(m_pDatabase, name, &place, &fix, m_pAuditInfo);
  }
  void flag(const OdChar* name, OdUInt8& place, int fix) const {
    record(name, place, fix, fix).checkFlag();
  }
  // Calls name T explicitly, as in range<OdInt16>: an OdInt16 place and int limits would give two
  // different deductions for T and not compile.
  template <class T>
  void range(const OdChar* name, T& place, T low, T high, T fix) const {
    record(name, place, fix, fix).checkRange(low, high);
  }
  // For variables whose default depends on the measurement; the overload above uses one default
  // for both.
  template <class T>
  void range(const OdChar* name, T& place, T low, T high, T imperial, T metric) const {
    record(name, place, imperial, metric).checkRange(low, high);
  }
  void unsignedRange(const OdChar* name, OdInt16& place, OdUInt16 low, OdUInt16 high,
                     OdUInt16 fix) const {
    // Looks at the same 16 bits as unsigned, so a stored -1 is tested as 65535 and exceeds an
    // upper end such as 2047. The reference leads to the field itself, so a fix lands there.
    auto& bits = reinterpret_cast<OdUInt16&>(place);
    record(name, bits, fix, fix).checkRange(low, high);
  }
  void positive(const OdChar* name, double& place, double imperial, double metric) const {
    record(name, place, imperial, metric).checkPositive();
  }
  void notNegative(const OdChar* name, double& place, double imperial, double metric) const {
    record(name, place, imperial, metric).checkNotNegative();
  }
  OdSysVarAuditCheck<OdDbObjectId> id(const OdChar* name, OdDbObjectId& place) const {
    // The replacement handed over is the null id, whatever the measurement.
    const OdDbObjectId none;
    return OdSysVarAuditCheck<OdDbObjectId>(m_pDatabase, name, &place, &none, m_pAuditInfo);
  }

private:
  OdDbDatabase* m_pDatabase;
  OdAuditInfo* m_pAuditInfo;
  bool m_metric;
};

constexpr double kPi = 3.141592653589793;

} // namespace

namespace {

// One audit of a dimension-variable block: where its reports go and which defaults fix it.
struct DimVarAudit {
  OdAuditInfo* auditInfo;
  OdDbDatabase* database;
  // Null when the header's own variables are audited, as auditHeader does.
  const OdDbObject* owner;
  bool metric;
};

// An arrowhead: null, or a record of the block table that opens as a block ("Invalid", fixed to
// null).
void auditArrowBlock(OdSysVarAuditCheck<OdDbObjectId>& record, const OdChar* key,
                     OdDbDatabase* database, const OdDbObjectId& value) {
  // No block is a valid choice for an arrowhead, so null is not reported.
  if (value.isNull())
    return;
  try {
    // Two tests in a row: the id as a block id, then the record itself opened as a block.
    // Whichever fails throws an OdError, and that leads to the report.
    oddbCheckBlockId(OdSysVarIdCheck(key, database, value));
    OdDbBlockTableRecord::castChecked(value.openObjectOrThrow(OdDb::kForRead).get());
    // A sound arrowhead leaves here, so the lines after the handler run only for a caught OdError.
    // Other exceptions pass on to the caller.
    return;
  } catch (const OdError&) {
  }
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  record.report(oddbFormatMessage(services, eInvalid), oddbFormatMessage(services, eSetToNull));
}

// One variable by its kind and the check of its row. Flags with a 0..1 range take the flag
// check; of the colours only the dimension-line, extension-line and text colours are audited.
template <class T>
void auditDimVar(const DimVarAudit& audit, const OdChar* key, int dxfCode, T& place,
                 const T& imperial, const T& metric, const OdDbHeaderCheck& check, bool isFlag) {
  using Form = OdDbHeaderCheck;
  const T fix = audit.metric ? metric : imperial;
  // Builds the check only in a branch that uses it. A row whose form fits no branch for its type
  // is passed over without a report.
  const auto record = [&] {
    return OdSysVarAuditCheck<T>(audit.database, key, &place, &fix, audit.auditInfo, audit.owner);
  };
  // Selected at compile time, because a check such as checkFlag suits some types only; the
  // branches for other types are not instantiated.
  if constexpr (std::is_same_v<T, OdUInt8>) {
    // Both branches have the range form; the kind of the row tells a flag from a small number that
    // keeps its own limits.
    if (check.form() == Form::kRange && isFlag)
      record().checkFlag();
    else if (check.form() == Form::kRange)
      record().checkRange(OdUInt8(check.min()), OdUInt8(check.max()));
  } else if constexpr (std::is_same_v<T, OdInt16>) {
    // The limits of the row are converted to the type of the field, so they must fit into it.
    if (check.form() == Form::kRange)
      record().checkRange(OdInt16(check.min()), OdInt16(check.max()));
  } else if constexpr (std::is_same_v<T, OdInt32>) {
    if (check.form() == Form::kLineWeightSet)
      record().checkLineWeight();
  } else if constexpr (std::is_same_v<T, double>) {
    // The jog angle's ends are widened by 1e-10 (the report shows them unwidened: "%g" prints
    // both alike).
    constexpr double kJogSlack = 1e-10;
    if (check.form() == Form::kRealRange)
      record().checkRange(check.min(), check.max());
    else if (check.form() == Form::kJogAngle)
      record().checkRange(check.min() - kJogSlack, check.max() + kJogSlack);
    else if (check.form() == Form::kNotNegative)
      record().checkNotNegative();
    else if (check.form() == Form::kPositive)
      record().checkPositive();
  } else if constexpr (std::is_same_v<T, OdDbObjectId>) {
    if (check.form() == Form::kBlockId) {
      // Needs a name of its own, since auditArrowBlock takes the check by a non-const reference
      // and a temporary would not bind.
      auto arrow = record();
      auditArrowBlock(arrow, key, audit.database, place);
    } else if (check.form() == Form::kTextStyleId) {
      // Null is accepted here, while the header's own TEXTSTYLE must name a style.
      record().checkTextStyleId(/*allowNull=*/true);
    } else if (check.form() == Form::kLinetypeId) {
      record().checkLinetypeId(/*allowNull=*/true);
    }
  } else if constexpr (std::is_same_v<T, OdCmColor>) {
    constexpr int kTextFillColorCode = 70;
    if (dxfCode != kTextFillColorCode)
      record().checkColor();
  }
}

} // namespace

// Audits one block of dimension variables, row by row from the shared table. The database may be
// null; the imperial defaults apply then.
void OdDimensionInfo::audit(OdAuditInfo* auditInfo, OdDbDatabase* database,
                            const OdDbObject* owner) {
  const DimVarAudit audit{auditInfo, database, owner, database && database->getMEASUREMENT() == 1};
// Expanded once for each row of the included table, so a variable added there is audited without a
// change here. The row's name picks the member m_<name>, and its key becomes the UTF-16 text of
// the report. The kind is compared as text, so only the exact word "Flag" leads to the flag check.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  auditDimVar<type>(audit, u"" #key, dxfCode, m_##name, static_cast<type>(imperial),               \
                    static_cast<type>(metric), OdDbHeaderChecks::check,                            \
                    std::u16string_view(u"" #kind) == u"Flag");
#include "database/core/symboltables/OdDimVars.def"
}

// Checks the header in a fixed order: required records, the table of single variables, then the
// steps that compare several objects. The audit info must not be null here, unlike in
// checkRequiredRecords. Without fix mode the later steps report the same defects but change
// nothing.
void OdDbDatabaseImpl::auditHeader(OdAuditInfo* auditInfo) {
  // The database this implementation belongs to (not the block table's, which a damaged header
  // may lack).
  auto* database = static_cast<OdDbDatabase*>(m_pDatabase);
  OdDbHostAppServices* services = m_pAppServices;
  const bool fix = auditInfo->isFixMode();

  // Comes first so that, when fixing, the records and the named-objects dictionary used below
  // exist. The true has no effect while an audit info is given, as its mode decides.
  checkRequiredRecords(auditInfo, true);

  // Read before MEASUREMENT itself is checked. A damaged value such as 7 counts as metric, and the
  // row below then has 1 as its default, so the result agrees with the defaults used for the other
  // rows.
  const bool metric = m_header.m_MEASUREMENT != 0;
  const HeaderAudit a(database, auditInfo, metric);
  OdDbHeaderBlock& h = m_header;

  // In these rows a flag has its default last. A range has its low end, its high end and then one
  // default, or an imperial and a metric one.
  a.flag(u"ANGDIR", h.m_ANGDIR, 0);
  a.flag(u"ORTHOMODE", h.m_ORTHOMODE, 0);
  a.flag(u"REGENMODE", h.m_REGENMODE, 1);
  a.flag(u"FILLMODE", h.m_FILLMODE, 1);
  a.flag(u"QTEXTMODE", h.m_QTEXTMODE, 0);
  a.flag(u"MIRRTEXT", h.m_MIRRTEXT, 1);
  a.positive(u"LTSCALE", h.m_LTSCALE, 1.0, 1.0);
  // A stored 3 lies outside 0 to 2 and has 1 as its replacement.
  a.range<OdInt16>(u"ATTMODE", h.m_ATTMODE, 0, 2, 1);
  // A text height of zero is not accepted; the default is 0.2 or, for metric drawings, 2.5.
  a.positive(u"TEXTSIZE", h.m_TEXTSIZE, 0.2, 2.5);
  // Zero is a usable width here, hence the weaker check than for TEXTSIZE.
  a.notNegative(u"TRACEWID", h.m_TRACEWID, 0.05, 1.0);
  // False refuses a null id: new text always needs a style, while a dimension variable may leave
  // it open.
  a.id(u"TEXTSTYLE", h.m_TEXTSTYLE).checkTextStyleId(false);
  a.id(u"CLAYER", h.m_CLAYER).checkLayerId();
  a.id(u"CELTYPE", h.m_CELTYPE).checkLinetypeId(false);
  a.positive(u"CELTSCALE", h.m_CELTSCALE, 1.0, 1.0);
  a.notNegative(u"CHAMFERA", h.m_CHAMFERA, 0.0, 0.0);
  a.notNegative(u"CHAMFERB", h.m_CHAMFERB, 0.0, 0.0);
  a.notNegative(u"CHAMFERC", h.m_CHAMFERC, 0.0, 0.0);
  a.flag(u"DISPSILH", h.m_DISPSILH, 0);
  a.id(u"DIMSTYLE", h.m_DIMSTYLE).checkDimStyleId();
  a.flag(u"DIMASO", h.m_DIMASO, 1);
  a.range<OdInt16>(u"LUNITS", h.m_LUNITS, 1, 5, 2);
  a.range<OdInt16>(u"LUPREC", h.m_LUPREC, 0, 8, 4);
  a.notNegative(u"FILLETRAD", h.m_FILLETRAD, 0.5, 10.0);
  a.range<OdInt16>(u"AUNITS", h.m_AUNITS, 0, 4, 0);
  a.range<OdInt16>(u"AUPREC", h.m_AUPREC, 0, 8, 0);
  a.flag(u"LIMCHECK", h.m_LIMCHECK, 0);
  a.flag(u"SKPOLY", h.m_SKPOLY, 0);
  a.flag(u"USRTIMER", h.m_USRTIMER, 1);
  // Point modes combine a figure with added frame values, so no single range describes the valid
  // ones and a check of its own is used.
  a.record(u"PDMODE", h.m_PDMODE, 0, 0).checkPointMode();
  a.flag(u"SPLFRAME", h.m_SPLFRAME, 0);
  a.range<OdInt16>(u"SPLINETYPE", h.m_SPLINETYPE, 5, 6, 6);
  a.range<OdInt16>(u"SURFTYPE", h.m_SURFTYPE, 5, 8, 6);
  a.range<OdInt16>(u"SURFU", h.m_SURFU, 0, 200, 6);
  a.range<OdInt16>(u"SURFV", h.m_SURFV, 0, 200, 6);
  a.flag(u"WORLDVIEW", h.m_WORLDVIEW, 1);
  a.range<OdInt16>(u"SHADEDGE", h.m_SHADEDGE, 0, 3, 3);
  a.range<OdInt16>(u"SHADEDIF", h.m_SHADEDIF, 0, 100, 70);
  a.flag(u"TILEMODE", h.m_TILEMODE, 1);
  a.range<OdInt16>(u"MAXACTVP", h.m_MAXACTVP, 2, 64, 64);
  a.flag(u"PLIMCHECK", h.m_PLIMCHECK, 0);
  a.id(u"UCSNAME", h.m_UCSNAME).checkUcsId();
  a.id(u"PUCSNAME", h.m_PUCSNAME).checkUcsId();
  // A range although only 0 and 1 are valid: flag() binds to OdUInt8 fields alone, and this one is
  // an OdInt16. The other 0 to 1 rows of signed types follow the same rule.
  a.range<OdInt16>(u"UNITMODE", h.m_UNITMODE, 0, 1, 0);
  a.flag(u"VISRETAIN", h.m_VISRETAIN, 1);
  a.flag(u"PLINEGEN", h.m_PLINEGEN, 0);
  a.flag(u"PSLTSCALE", h.m_PSLTSCALE, 1);
  a.id(u"CMLSTYLE", h.m_CMLSTYLE).checkMLineStyleId();
  a.range<OdInt16>(u"CMLJUST", h.m_CMLJUST, 0, 2, 0);
  a.range<OdInt16>(u"PROXYGRAPHICS", h.m_PROXYGRAPHICS, 0, 1, 1);
  a.range<OdInt32>(u"MEASUREMENT", h.m_MEASUREMENT, 0, 1, 0, 1);
  // Line weights are a set of fixed values, not a range. The default -1 is the by-layer weight.
  a.record(u"CELWEIGHT", h.m_CELWEIGHT, -1, -1).checkLineWeight();
  a.range<OdInt32>(u"ENDCAPS", h.m_ENDCAPS, 0, 3, 0);
  a.range<OdInt32>(u"JOINSTYLE", h.m_JOINSTYLE, 0, 3, 0);
  a.flag(u"LWDISPLAY", h.m_LWDISPLAY, 0);
  // The default unit is the inch (1) or the millimetre (4), according to the measurement.
  a.range<OdInt32>(u"INSUNITS", h.m_INSUNITS, 0, 20, 1, 4);
  // Kept in a signed field but compared as unsigned, as are TSTACKSIZE, ISOLINES and TEXTQLTY.
  a.unsignedRange(u"TSTACKALIGN", h.m_TSTACKALIGN, 0, 2, 1);
  a.unsignedRange(u"TSTACKSIZE", h.m_TSTACKSIZE, 25, 125, 70);
  a.flag(u"XEDIT", h.m_XEDIT, 1);
  a.flag(u"PSTYLEMODE", h.m_PSTYLEMODE, 1);
  a.flag(u"EXTNAMES", h.m_EXTNAMES, 1);
  a.notNegative(u"PSVPSCALE", h.m_PSVPSCALE, 0.0, 0.0);
  a.flag(u"OLESTARTUP", h.m_OLESTARTUP, 0);
  a.flag(u"PELLIPSE", h.m_PELLIPSE, 0);
  a.unsignedRange(u"ISOLINES", h.m_ISOLINES, 0, 2047, 4);
  a.unsignedRange(u"TEXTQLTY", h.m_TEXTQLTY, 0, 100, 50);
  a.range<double>(u"FACETRES", h.m_FACETRES, 0.01, 10.0, 0.5);
  a.id(u"PUCSBASE", h.m_PUCSBASE).checkUcsId();
  a.range<OdInt16>(u"PUCSORTHOVIEW", h.m_PUCSORTHOVIEW, 0, 6, 0);
  a.id(u"UCSBASE", h.m_UCSBASE).checkUcsId();
  a.range<OdInt16>(u"UCSORTHOVIEW", h.m_UCSORTHOVIEW, 0, 6, 0);
  a.id(u"CTABLESTYLE", h.m_CTABLESTYLE).checkTableStyleId();
  a.id(u"CMLEADERSTYLE", h.m_CMLEADERSTYLE).checkMLeaderStyleId();
  a.flag(u"ANNOALLVISIBLE", h.m_ANNOALLVISIBLE, 1);
  a.range<OdInt8>(u"ANNOTATIVEDWG", h.m_ANNOTATIVEDWG, 0, 1, 0);
  a.flag(u"MSLTSCALE", h.m_MSLTSCALE, 1);
  a.range<OdInt16>(u"LAYEREVAL", h.m_LAYEREVAL, 0, 2, 1);
  a.range<OdInt16>(u"LAYERNOTIFY", h.m_LAYERNOTIFY, -63, 63, 15);
  a.range<OdInt16>(u"LIGHTINGUNITS", h.m_LIGHTINGUNITS, 0, 2, 0);
  a.range<OdInt16>(u"LIGHTSINBLOCKS", h.m_LIGHTSINBLOCKS, 0, 1, 1);
  a.range<OdInt16>(u"DBCSTATE", h.m_DBCSTATE, 0, 1, 0);
  a.range<OdInt16>(u"INTERSECTIONCOLOR", h.m_INTERSECTIONCOLOR, 0, 257, 257);
  a.flag(u"INTERSECTIONDISPLAY", h.m_INTERSECTIONDISPLAY, 0);
  a.range<OdInt16>(u"OBSCUREDCOLOR", h.m_OBSCUREDCOLOR, 0, 257, 257);
  a.range<OdInt16>(u"OBSCUREDLTYPE", h.m_OBSCUREDLTYPE, 0, 11, 0);
  a.range<OdInt16>(u"INDEXCTL", h.m_INDEXCTL, 0, 3, 0);
  // 127 is seven bits all set, so the range admits every combination of them. Ranges ending at 31
  // or 511 work alike for five and nine bits.
  a.range<OdInt16>(u"SORTENTS", h.m_SORTENTS, 0, 127, 127);
  a.range<OdInt16>(u"DIMASSOC", h.m_DIMASSOC, 0, 2, 2);
  a.flag(u"HIDETEXT", h.m_HIDETEXT, 1);
  a.range<OdInt8>(u"DRAWORDERCTL", h.m_DRAWORDERCTL, 0, 3, 3);
  a.flag(u"HPINHERIT", h.m_HPINHERIT, 0);
  a.range<OdInt16>(u"FIELDEVAL", h.m_FIELDEVAL, 0, 31, 31);
  a.notNegative(u"MSOLESCALE", h.m_MSOLESCALE, 1.0, 1.0);
  a.range<OdInt16>(u"UPDATETHUMBNAIL", h.m_UPDATETHUMBNAIL, 0, 31, 15);
  a.range<OdInt8>(u"SOLIDHIST", h.m_SOLIDHIST, 0, 1, 1);
  a.range<OdInt8>(u"SHOWHIST", h.m_SHOWHIST, 0, 2, 1);
  // The low end is the smallest normal positive double, so zero and negative widths fail. The high
  // end is the largest finite double, which shuts out infinity.
  a.range<double>(u"PSOLWIDTH", h.m_PSOLWIDTH, 2.2250738585072014e-308, 1.7976931348623157e308,
                  0.25, 5.0);
  a.range<OdInt32>(u"LOFTPARAM", h.m_LOFTPARAM, 0, 15, 7);
  a.range<OdInt32>(u"LOFTNORMALS", h.m_LOFTNORMALS, 0, 6, 1);
  // In radians: a full turn is allowed and the default is a right angle.
  a.range<double>(u"LOFTANG1", h.m_LOFTANG1, 0.0, 2.0 * kPi, kPi / 2.0);
  a.range<double>(u"LOFTANG2", h.m_LOFTANG2, 0.0, 2.0 * kPi, kPi / 2.0);
  a.range<double>(u"LOFTMAG1", h.m_LOFTMAG1, 0.0, 1e100, 0.0);
  a.range<double>(u"LOFTMAG2", h.m_LOFTMAG2, 0.0, 1e100, 0.0);
  // In degrees; the poles and, in the next row, the 180-degree meridian are still inside.
  a.range<double>(u"LATITUDE", h.m_LATITUDE, -90.0, 90.0, 37.795);
  a.range<double>(u"LONGITUDE", h.m_LONGITUDE, -180.0, 180.0, -122.394);
  a.range<OdInt32>(u"TIMEZONE", h.m_TIMEZONE, -12000, 13000, -8000);
  a.range<OdInt8>(u"LIGHTGLYPHDISPLAY", h.m_LIGHTGLYPHDISPLAY, 0, 1, 1);
  a.range<OdInt8>(u"TILEMODELIGHTSYNCH", h.m_TILEMODELIGHTSYNCH, 0, 1, 1);
  a.id(u"INTERFEREOBJVS", h.m_INTERFEREOBJVS).checkVisualStyleId();
  a.id(u"INTERFEREVPVS", h.m_INTERFEREVPVS).checkVisualStyleId();
  a.id(u"DRAGVS", h.m_DRAGVS).checkVisualStyleId();
  a.range<OdInt32>(u"CSHADOW", h.m_CSHADOW, 0, 3, 0);
  a.flag(u"CAMERADISPLAY", h.m_CAMERADISPLAY, 0);
  a.range<double>(u"STEPSPERSEC", h.m_STEPSPERSEC, 1.0, 30.0, 2.0);
  a.range<double>(u"STEPSIZE", h.m_STEPSIZE, 1e-6, 1e6, 6.0);
  a.range<double>(u"3DDWFPREC", h.m_3DDWFPREC, 1.0, 6.0, 2.0);
  a.id(u"CMATERIAL", h.m_CMATERIAL).checkMaterialId();
  a.range<OdInt8>(u"DWFFRAME", h.m_DWFFRAME, 0, 2, 2);
  a.range<OdInt8>(u"DGNFRAME", h.m_DGNFRAME, 0, 2, 2);
  a.flag(u"REALWORLDSCALE", h.m_REALWORLDSCALE, 1);
  a.range<OdInt16>(u"DXEVAL", h.m_DXEVAL, 0, 511, 12);
  a.range<OdInt16>(u"GEOLATLONGFORMAT", h.m_GEOLATLONGFORMAT, 0, 1, 1);
  a.range<OdInt16>(u"GEOMARKERVISIBILITY", h.m_GEOMARKERVISIBILITY, 0, 1, 1);
  a.range<OdInt16>(u"PREVIEWTYPE", h.m_PREVIEWTYPE, 0, 1, 0);
  a.range<OdInt16>(u"EXPORTMODELSPACE", h.m_EXPORTMODELSPACE, 0, 2, 0);
  a.range<OdInt16>(u"EXPORTPAPERSPACE", h.m_EXPORTPAPERSPACE, 0, 1, 0);
  a.range<OdInt16>(u"EXPORTPAGESETUP", h.m_EXPORTPAGESETUP, 0, 1, 0);
  a.range<OdInt16>(u"FRAME", h.m_FRAME, 0, 3, 3);
  a.range<OdInt16>(u"PDFFRAME", h.m_PDFFRAME, 0, 2, 1);
  a.range<OdInt16>(u"XCLIPFRAME", h.m_XCLIPFRAME, 0, 2, 2);
  a.range<OdInt16>(u"MESHTYPE", h.m_MESHTYPE, 0, 1, 1);
  a.range<OdInt16>(u"SKYSTATUS", h.m_SKYSTATUS, 0, 2, 0);
  a.id(u"CVIEWDETAILSTYLE", h.m_CVIEWDETAILSTYLE).checkDetailViewStyleId();
  a.id(u"CVIEWSECTIONSTYLE", h.m_CVIEWSECTIONSTYLE).checkSectionViewStyleId();

  // Counts the defects of the steps written out below. The table rows above, the UCS checks and
  // the dimension variables do not touch it.
  OdInt32 batch = 0;
  const OdString headerName = oddbFormatMessage(services, eDatabaseHeader);
  const OdString invalid = oddbFormatMessage(services, eInvalid);

  // Step 5: the plot style of CEPSNTYPE 3 must be an entry of the plot style name dictionary.
  if (h.m_CEPSNTYPE == 3) {
    // Fetched only for CEPSNTYPE 3, the one type whose id is looked at here.
    const OdDbObjectId namesId = database->getPlotStyleNameDictionaryId(true);
    const OdDbObjectPtr namesObject = namesId.openObjectOrNull(OdDb::kForRead);
    OdDbDictionaryPtr names;
    if (!namesObject.isNull())
      names = OdDbDictionary::castChecked(namesObject.get());
    // The id must open and must also be an entry of the dictionary: an object that exists outside
    // it is not enough. The null test stands before the look-up that needs the dictionary.
    const bool sound = !h.m_CEPSNID.openObjectOrNull(OdDb::kForRead).isNull() && !names.isNull() &&
                       names->hasEntryWithId(h.m_CEPSNID);
    if (!sound) {
      auditInfo->printError(
          headerName, oddbFormatMessage(services, eSystemVariable, OdString(u"PlotStyleNameId")),
          invalid, OdString(u"ByLayer"));
      ++batch;
      if (fix) {
        // Type and id are reset together, so that no by-id type is left without an id. Type 0 is
        // the "ByLayer" named in the report.
        h.m_CEPSNTYPE = 0;
        h.m_CEPSNID = OdDbObjectId();
      }
    }
  }

  // Step 6: the ortho UCS references.
  a.id(u"CurUcsOrthoRefId", m_curUcsOrthoRefId).checkUcsId();
  a.id(u"CurPUcsOrthoRefId", m_curPUcsOrthoRefId).checkUcsId();

  // Step 7: the dimension variables.
  OdDimensionInfo::audit(auditInfo, database, nullptr);

  // Step 8: DIMLFAC.
  if (!(m_DIMLFAC > 1e-7 || m_DIMLFAC < -1e-7)) {
    // The condition is written as a negation so that a NaN gets here too, since both comparisons
    // are false for it. Factors such as 0.5 or -1 pass; 0 and 5e-8 do not.
    auditInfo->printError(
        headerName, oddbFormatMessage(services, eSystemVariable, OdString(u"Dimlfac")),
        oddbFormatMessage(services, eNot0), oddbFormatMessage(services, eSetTo, 1.0));
    ++batch;
    if (fix)
      m_DIMLFAC = 1.0;
  }

  // Step 9: the layout dictionary.
  const OdDbDictionaryPtr named = OdDbDictionary::castChecked(
      m_namedObjectsDictionaryId.openObjectOrThrow(OdDb::kForRead).get());
  const OdString layoutEntry(u"ACAD_LAYOUT");
  // A drawing without this entry is not reported; the whole step is passed over.
  const OdDbObjectId layoutsId = named->getEntryId(layoutEntry);
  if (!layoutsId.isNull()) {
    // Opened for writing from the start, though entries are removed only when fixing.
    const OdDbDictionaryPtr layouts =
        OdDbDictionary::castChecked(layoutsId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdString dictionaryText = oddbFormatMessage(services, eDictionary, layoutEntry);
    const OdString removed = oddbFormatMessage(services, eRemoved);
    // The ids are copied first, because removing entries during the iteration would disturb the
    // iterator.
    std::vector<OdDbObjectId> entries;
    for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance())
      entries.push_back(it->entryId());
    for (const OdDbObjectId& entryId : entries) {
      const OdString entryText = oddbFormatObjectId(entryId);
      // An entry that does not open gives null, is no proxy either, and so falls into the removal
      // branch below.
      const OdDbObjectPtr object = entryId.openObjectOrNull(OdDb::kForWrite);
      OdDbLayoutBase* layout = oddbLayoutCast(object.get());
      // Such an entry is neither reported nor removed, so the layout's data stays in the drawing.
      if (!layout && isLayoutProxy(object.get()))
        continue;
      if (!layout) {
        auditInfo->printError(dictionaryText, oddbFormatMessage(services, eLayoutId, entryText),
                              invalid, removed);
        ++batch;
        if (fix)
          layouts->removeEntryById(entryId);
        continue;
      }
      // Layout and block must name each other. The next tests take the cases in turn: no block, a
      // block that names this layout, and a block that names something else.
      const OdDbObjectId blockId = layout->getBlockTableRecordId();
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead).get());
      if (block.isNull()) {
        auditInfo->printError(
            dictionaryText,
            oddbFormatMessage(services, eLayoutAssociatedWithInvalidBlockTableRecord, entryText),
            invalid, removed);
        ++batch;
        // Takes out the entry only; the layout object itself is not erased here.
        if (fix)
          layouts->removeEntryById(entryId);
        continue;
      }
      const OdDbObjectId pointsTo = block->getLayoutId();
      if (pointsTo == entryId)
        continue;
      // Tells which side is wrong. If the block names another layout of this dictionary, the block
      // belongs to that one and this entry is surplus. Layouts A and B both name block P and P
      // names A: B goes. If P names nothing or a layout that is no longer listed, P is led to B
      // instead.
      bool otherLayout = false;
      // When fixing, entries removed earlier in this loop are no longer found here, so a layout
      // just thrown out cannot keep its block.
      if (!pointsTo.isNull() && layouts->hasEntryWithId(pointsTo))
        otherLayout = oddbLayoutCast(pointsTo.openObjectOrNull(OdDb::kForRead).get()) != nullptr;
      auditInfo->printError(
          dictionaryText,
          oddbFormatMessage(services, eLayoutAssociatedWithBlockTableRecordThatDoes, entryText,
                            oddbFormatObjectId(blockId)),
          invalid, otherLayout ? removed : oddbFormatMessage(services, eRepaired));
      ++batch;
      if (fix) {
        if (otherLayout) {
          layouts->removeEntryById(entryId);
        } else {
          // The block was opened for reading, as most layouts need no repair.
          block->upgradeToWrite();
          block->setLayoutId(entryId);
        }
      }
    }
  }

  // Step 10: the variable dictionary.
  const OdString variablesEntry(u"AcDbVariableDictionary");
  const OdDbObjectId variablesId = named->getEntryId(variablesEntry);
  if (!variablesId.isNull()) {
    // An entry that does not open is left alone; only an object that is there and is no dictionary
    // gets reported.
    const OdDbObjectPtr variables = variablesId.openObjectOrNull(OdDb::kForRead);
    if (!variables.isNull() &&
        !variables->getRxClass()->isDerivedFrom(OdDbDictionary::classDescriptor())) {
      auditInfo->printError(
          oddbFormatMessage(services, eDictionary, variablesEntry),
          oddbFormatMessage(services, eInvalidClassTypeOf, oddbFormatObject(variables.get())),
          invalid, oddbFormatMessage(services, eRemoved));
      ++batch;
      if (fix) {
        // Still open for reading from the layout step, so it is raised before the entry goes.
        named->upgradeToWrite();
        named->removeEntryByName(variablesEntry);
      }
    }
  }

  // Added in one go at the end. Found and fixed may share the number because every step that
  // counts also repairs when fixing. An exception before this point leaves these defects printed
  // but not counted.
  if (batch != 0) {
    auditInfo->addErrorsFound(batch);
    if (fix)
      auditInfo->addErrorsFixed(batch);
  }
}
