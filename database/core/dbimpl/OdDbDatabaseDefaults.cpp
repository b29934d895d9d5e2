// The contents of a new drawing: header defaults, the tables, dictionaries, standard records,
// blocks and layouts every drawing has, and the layout updater that follows the header.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbLayoutUpdater.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"

namespace {

// 90 degrees in radians, the start value of both loft angles.
constexpr double kHalfPi = 1.5707963267948966;

// The last DWG version value of release 12 and earlier files.
constexpr OdInt32 kLastR12Version = 16;

template <class T>
OdSmartPtr<T> newObject() {
  return T::createObject();
}

// A new object of the class registered under the name; OdError 254 when there is none.
OdDbObjectPtr newObjectOfClass(const OdChar* className) {
  const OdRxObjectPtr created = odrxCreateObjectByClassName(OdString(className));
  // The cast gives null both when nothing was created and when the class is not a database object,
  // so one test covers both cases.
  auto* object = dynamic_cast<OdDbObject*>(created.get());
  if (!object)
    throw OdError(eNotInitializedYet);
  return OdDbObjectPtr(object);
}

// A new table of the class, resident with the next handle and no owner.
template <class Table>
OdDbObjectId addTable(OdDbDatabase* database) {
  const OdSmartPtr<Table> table = Table::createObject();
  return database->addObject(table.get());
}

// The table as a symbol table; OdError_NotThatKindOfClass for another class.
void requireSymbolTable(const OdDbObjectId& tableId) {
  const OdDbObjectPtr object = tableId.openObjectOrThrow(OdDb::kForRead);
  if (!dynamic_cast<OdDbSymbolTable*>(object.get()))
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbSymbolTable::classDescriptor());
}

OdDbObjectId addRecord(const OdDbObjectId& tableId, OdDbSymbolTableRecord* record,
                       const OdChar* name) {
  // The name is set before the record goes to the table, so the table receives it already named.
  record->setName(OdString(name));
  return oddbSymbolTableAdd(tableId, record);
}

OdDbObjectId addLinetype(const OdDbObjectId& tableId, const OdChar* name,
                         const OdChar* comments = nullptr) {
  const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
  linetype->setName(OdString(name));
  if (comments)
    linetype->setComments(OdString(comments));
  return oddbSymbolTableAdd(tableId, linetype.get());
}

// A block record added to the block table, renamed afterwards for release-12 names.
OdDbObjectId addBlock(const OdDbObjectId& tableId, const OdChar* name, const OdChar* oldName,
                      OdInt32 release) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  const OdDbObjectId blockId = addRecord(tableId, block.get(), name);
  // Release 16, for example, gets the block added as *Model_Space and then renamed $MODEL_SPACE;
  // from 17 on the first name stays. The id is the same in both cases.
  if (release <= kLastR12Version)
    block->setName(OdString(oldName));
  return blockId;
}

} // namespace

void OdDbDatabaseImpl::loadRecomputeDimBlockModule(OdDbHostAppServices* services) {
  // The module is optional: without host services, without the host's wish or without a linker
  // nothing is loaded, and a new drawing is set up all the same.
  if (!services || !services->getRecomputeDimBlocksRequired())
    return;
  if (OdRxDynamicLinker* linker = odrxGetDynamicLinker())
    linker->loadModule(OdString(u"RecomputeDimBlock"), /*silent=*/true);
}

// Resets the dimension variables and the whole header. Since the header block is replaced, values
// set before this call are lost; initializeDefaults therefore sets the system code page
// afterwards. A non-zero measurement means metric and is stored as 1.
void OdDbDatabaseImpl::setHeaderDefaults(OdInt32 measurement) {
  setDefaults(measurement);
  const bool metric = measurement != 0;
  m_header = OdDbHeaderBlock();
  m_header.m_MEASUREMENT = metric ? 1 : 0;
  // Holds only where there are no system services; initializeDefaults otherwise overwrites it with
  // the system's code page.
  m_header.m_DWGCODEPAGE = 30;
  // Imperial drawings keep the header block's own start values. The metric set is in millimetres:
  // insertion units 4, and limits of 420 by 297, an A3 sheet lying on its side.
  if (metric) {
    m_header.m_INSUNITS = 4;
    m_header.m_LIMMAX = OdGePoint2d(420.0, 297.0);
    m_header.m_PLIMMAX = OdGePoint2d(420.0, 297.0);
    m_header.m_TEXTSIZE = 2.5;
    m_header.m_TRACEWID = 1.0;
    m_header.m_SKETCHINC = 1.0;
    m_header.m_FILLETRAD = 10.0;
    m_header.m_CMLSCALE = 20.0;
    m_header.m_PSOLWIDTH = 5.0;
    m_header.m_PSOLHEIGHT = 80.0;
  }
  m_header.m_LOFTANG1 = kHalfPi;
  m_header.m_LOFTANG2 = kHalfPi;
  if (OdRxSystemServices* services = odrxSystemServices()) {
    try {
      m_header.m_FINGERPRINTGUID = services->createGuid();
    } catch (const OdError& error) {
      // A platform that cannot make GUIDs reports eNotApplicable, and the header block's start
      // value stays. Other errors are passed on.
      if (error.code() != eNotApplicable)
        throw;
    }
  }
}

// Builds the contents a drawing starts with, either complete for a new one or as the frame a file
// read fills. The order of the steps is part of the result: objects take the next handle as they
// are added, so moving a step changes the handles of those after it.
void OdDbDatabase::initializeDefaults(OdInt32 measurement) {
  OdDbDatabaseImpl* databaseImpl = impl();
  databaseImpl->initPaging();
  const bool loading = databaseImpl->isLoading();
  const bool metric = measurement != 0;

  // The current version applies unless a read's filer controller names the file's own. It decides
  // only which names the space blocks get.
  OdInt32 release = OdDb::kCurrentVersion;
  bool skipStandardRecords = false;
  if (!loading) {
    OdDbDatabaseImpl::loadRecomputeDimBlockModule(appServices());
    databaseImpl->setHeaderDefaults(measurement);
    databaseImpl->m_fileName = OdString();
  } else {
    if (auto* controller =
            dynamic_cast<OdDbFilerController*>(databaseImpl->m_pFilerController.get()))
      release = controller->dwgVersion();
    // Only a load can leave out layer 0, the Standard text style, the application ACAD and the
    // Continuous linetype; a new drawing has them all.
    skipStandardRecords = databaseImpl->m_readFlag == 0;
    // A load starts unitless and does not go through setHeaderDefaults, so the header's other
    // values stay as they were.
    setINSUNITS(0);
  }
  if (OdRxSystemServices* services = odrxSystemServices())
    databaseImpl->m_header.m_DWGCODEPAGE = services->systemCodePage();

  // The tables, in handle order; the font table comes fourth and stays open for FONTALT.
  databaseImpl->m_blockTableId = addTable<OdDbBlockTable>(this);
  databaseImpl->m_layerTableId = addTable<OdDbLayerTable>(this);
  databaseImpl->m_textStyleTableId = addTable<OdDbTextStyleTable>(this);
  const OdDbFontTablePtr fontTable = oddbOpenFontTable(this);
  databaseImpl->m_linetypeTableId = addTable<OdDbLinetypeTable>(this);
  databaseImpl->m_viewTableId = addTable<OdDbViewTable>(this);
  databaseImpl->m_ucsTableId = addTable<OdDbUCSTable>(this);
  databaseImpl->m_viewportTableId = addTable<OdDbViewportTable>(this);
  databaseImpl->m_regAppTableId = addTable<OdDbRegAppTable>(this);
  databaseImpl->m_dimStyleTableId = addTable<OdDbDimStyleTable>(this);
  databaseImpl->m_vxTableId = addTable<OdDbVXTable>(this);
  // These four tables are checked at once, so a wrong class fails here and not at a later use.
  for (const OdDbObjectId& tableId : {databaseImpl->m_viewTableId, databaseImpl->m_ucsTableId,
                                      databaseImpl->m_regAppTableId, databaseImpl->m_vxTableId})
    requireSymbolTable(tableId);

  // The named-objects dictionary, "ACAD_GROUP" and "ACAD_PLOTSTYLENAME" with "Normal".
  const OdDbDictionaryPtr named = OdDbDictionary::createObject();
  // The dictionary joins the database before its first entry is set, so the entries go into a
  // resident owner.
  databaseImpl->m_namedObjectsDictionaryId = addObject(named.get());
  databaseImpl->m_groupDictionaryId =
      named->setEntry(OdString(u"ACAD_GROUP"), OdDbDictionary::createObject().get());
  const OdDbDictionaryWithDefaultPtr plotStyleNames = OdDbDictionaryWithDefault::createObject();
  databaseImpl->m_plotStyleNameDictionaryId =
      named->setEntry(OdString(u"ACAD_PLOTSTYLENAME"), plotStyleNames.get());
  const OdDbObjectPtr normal = newObjectOfClass(u"AcDbPlaceHolder");
  // The inner call runs first: the placeholder is entered as Normal, and the id this gives becomes
  // the default. When objects are cloned between databases, oddbMapDatabaseRoots pairs these
  // defaults.
  plotStyleNames->setDefaultId(plotStyleNames->setEntry(OdString(u"Normal"), normal.get()));

  // Both ids stay null when the standard records are left out; the header settings that use them
  // near the end are then skipped under the same condition.
  OdDbObjectId layerZeroId;
  OdDbObjectId standardStyleId;
  if (!skipStandardRecords) {
    const OdDbLayerTableRecordPtr layerZero = OdDbLayerTableRecord::createObject();
    layerZeroId = addRecord(databaseImpl->m_layerTableId, layerZero.get(), u"0");
    databaseImpl->m_layerZeroId = layerZeroId;

    const OdDbTextStyleTableRecordPtr standard = OdDbTextStyleTableRecord::createObject();
    standard->setName(OdString(u"Standard"));
    // The same 2.5 as the metric TEXTSIZE in setHeaderDefaults.
    standard->setLastHeightUsed(metric ? 2.5 : 0.2);
    standardStyleId = oddbSymbolTableAdd(databaseImpl->m_textStyleTableId, standard.get());
    standard->setFileName(OdString(u"txt"));

    newRegApp(OdString(u"ACAD"));
    // Handle 0x13 is never given to a new drawing's objects.
    if (databaseImpl->nextHandle() == OdDbHandle(OdUInt64(0x13)))
      databaseImpl->m_handseed = OdUInt64(0x14);
  }

  // ByBlock and ByLayer are made even when the standard records are left out, because the
  // multiline style and CELTYPE below need ByLayer.
  databaseImpl->m_linetypeByBlockId = addLinetype(databaseImpl->m_linetypeTableId, u"ByBlock");
  databaseImpl->m_linetypeByLayerId = addLinetype(databaseImpl->m_linetypeTableId, u"ByLayer");
  if (!skipStandardRecords)
    databaseImpl->m_linetypeContinuousId =
        addLinetype(databaseImpl->m_linetypeTableId, u"Continuous", u"Solid line");

  // Multiline styles with "Standard": two elements by layer on the ByLayer linetype.
  const OdDbDictionaryPtr mlineStyles = OdDbDictionary::createObject();
  databaseImpl->m_mlineStyleDictionaryId =
      named->setEntry(OdString(u"ACAD_MLINESTYLE"), mlineStyles.get());
  const OdDbMlineStyleBasePtr standardMline =
      oddbCreateStandardMlineStyle(databaseImpl->m_linetypeByLayerId);
  const OdDbObjectId standardMlineId =
      mlineStyles->setEntry(OdString(u"Standard"), standardMline.get());
  // Set during a load too, as the style exists in both cases.
  setCMLSTYLE(standardMlineId);

  databaseImpl->m_plotSettingsDictionaryId =
      named->setEntry(OdString(u"ACAD_PLOTSETTINGS"), OdDbDictionary::createObject().get());
  databaseImpl->m_layoutDictionaryId =
      named->setEntry(OdString(u"ACAD_LAYOUT"), OdDbDictionary::createObject().get());

  // Paper space, then model space, each with its layout.
  const OdDbObjectId blockTableId = databaseImpl->m_blockTableId;
  const OdDbObjectId paperSpaceId =
      addBlock(blockTableId, u"*Paper_Space", u"$PAPER_SPACE", release);
  // The updater is attached before the first layout is made. It is one shared instance, not an
  // object of this database.
  addReactor(OdDbLayoutUpdater::instance());
  oddbCreatePaperLayout(this, paperSpaceId, 1);
  const OdDbObjectId modelSpaceId =
      addBlock(blockTableId, u"*Model_Space", u"$MODEL_SPACE", release);
  // Noted before the model layout is made, so the database can already name its model space by
  // then.
  databaseImpl->m_modelSpaceId = modelSpaceId;
  oddbCreateModelLayout(this, modelSpaceId);

  OdDbObjectId dimStyleId;
  OdDbObjectId secondPaperId;
  // A load leaves out the second paper space and the dimension style. Both ids then stay null.
  if (!loading) {
    // The table keeps one paper space; the second paper block is an entry the table numbers.
    const OdDbBlockTableRecordPtr secondPaper = OdDbBlockTableRecord::createObject();
    secondPaperId = addRecord(blockTableId, secondPaper.get(), u"*Paper_Space");
    oddbCreatePaperLayout(this, secondPaperId, 2);

    const OdDbDimStyleTableRecordPtr dimStyle = OdDbDimStyleTableRecord::createObject();
    dimStyle->setName(OdString(metric ? u"ISO-25" : u"Standard"));
    // Takes the same measurement as the header's dimension variables, so a new drawing's current
    // style and header start out alike. The text style is set afterwards, on the finished
    // defaults.
    static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(dimStyle.get()))
        ->m_dimInfo.setDefaults(measurement);
    dimStyle->setDimtxsty(standardStyleId);
    dimStyleId = oddbSymbolTableAdd(databaseImpl->m_dimStyleTableId, dimStyle.get());
  }

  // The font table may be null. Its extra record waits until here, so it takes its handle after
  // the layouts and the dimension style.
  if (fontTable)
    fontTable->addFontAltRecord();

  if (!loading) {
    const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::createObject();
    active->setDefaults(metric);
    addRecord(databaseImpl->m_viewportTableId, active.get(), u"*Active");
    oddbCreateVisualStyles(this);
    oddbCreateMaterials(this);
    // Called only for its side effect: the getter makes the scale list when there is none.
    getScaleListDictionaryId(/*createIfNotFound=*/true);
  }

  // The same condition under which the layer and the text style were made; without it null ids
  // would go into the header.
  if (!skipStandardRecords) {
    setCLAYER(layerZeroId);
    setTEXTSTYLE(standardStyleId);
    setDIMTXSTY(standardStyleId);
  }
  // Needs no condition, as ByLayer is made in every case.
  setCELTYPE(databaseImpl->m_linetypeByLayerId);
  // Written straight into the header and not through a setter. During a load the id is null, so
  // the header names no dimension style at this point.
  databaseImpl->m_header.m_DIMSTYLE = dimStyleId;
  if (!loading) {
    // A new drawing's spaces get their begins and ends now, after the defaults, whose handles
    // stay: brackets a save made would be taken back by its undo. A read gives them the file's.
    for (const OdDbObjectId& spaceId : {paperSpaceId, modelSpaceId, secondPaperId}) {
      const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(spaceId.openObjectOrNull());
      if (space.isNull())
        continue;
      // The opened objects are not used; opening them is what makes a block's begin and end, which
      // take their handles here.
      space->openBlockBegin(OdDb::kForRead);
      space->openBlockEnd(OdDb::kForRead);
    }
  }
  initTimeVariables();
  // Lifts one level of undo suspension now that the defaults are in. The test keeps the count from
  // going below zero, and a deeper suspension stays in force.
  if (databaseImpl->m_nUndoSuspended.load() != 0)
    --databaseImpl->m_nUndoSuspended;
}
