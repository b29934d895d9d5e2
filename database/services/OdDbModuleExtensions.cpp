/*
 * Answers questions about drawings, layers and layouts for callers that hold them as plain
 * OdRxObject pointers. Three static extension objects do the work, and oddbAttachDatabasePE must
 * hang them on their classes before they can be found there. Methods given such a pointer first
 * narrow it with drawingOf, layerOf or layoutOf, which throw for an object of another kind, and
 * then read the typed object. Device and view set-up is passed on to a service object created by
 * class name, and both linetype queries build their result with fillDashes and clearLinetype.
 */
#include "database/services/OdDbModuleExtensions.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdDbProxyExt, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbMatchProperties, OdRxObject, nullptr)

namespace {

// One instance of each serves all drawings, layers and layouts. The attach function hands out
// their addresses, so they need static lifetime.
OdStaticRxObject<OdDbDatabasePE> g_databasePE;
OdStaticRxObject<OdDbBaseLayerPEImpl> g_layerPE;
OdStaticRxObject<OdDbBaseLayoutPEImpl> g_layoutPE;

// A null pointer fails the cast like an object of another kind and throws too, with a null class
// in the error.
OdDbDatabase* drawingOf(OdRxObject* database) {
  auto* drawing = dynamic_cast<OdDbDatabase*>(database);
  if (!drawing)
    throw OdError_NotThatKindOfClass(database ? database->getRxClass() : nullptr,
                                     OdDbDatabase::classDescriptor());
  return drawing;
}

// The bridge's layout-view services; OdError 254 while its module is not loaded.
OdSmartPtr<OdDbLayoutViewServices> layoutViewServices() {
  // Looked up by name on each call, so this code needs no link to the module that implements the
  // services. A null result and an object of another kind end in the same throw.
  const OdRxObjectPtr object = odrxCreateObjectByClassName(kOdDbLayoutViewServicesClass);
  auto* services = dynamic_cast<OdDbLayoutViewServices*>(object.get());
  if (!services)
    throw OdError(eNotInitializedYet);
  // The smart pointer is built while `object` still holds its reference; the raw pointer from the
  // cast holds none.
  return OdSmartPtr<OdDbLayoutViewServices>(services);
}

// The layer records of a table that are not erased, each opened for read.
class SymbolTableIteratorWrapper : public OdRxIterator {
public:
  // Must be called before any other method, as they all use the iterator unchecked.
  void setIterator(const OdDbSymbolTableIteratorPtr& iterator) { m_pIterator = iterator; }
  bool isDone() const override { return m_pIterator->done(); }
  // Returns whether a record is there after the step, so a caller can loop on the result.
  bool advance() override {
    m_pIterator->step(true, true);
    return !m_pIterator->done();
  }
  OdRxObjectPtr object() const override { return m_pIterator->getRecord(); }

private:
  OdDbSymbolTableIteratorPtr m_pIterator;
};

// Throws when the dictionary cannot be opened. findLayoutIdNamed does not use this helper, because
// there a missing dictionary just means that no layout matches.
OdDbDictionaryPtr layoutDictionary(OdDbDatabase* drawing, bool create) {
  return OdDbDictionary::castChecked(
      drawing->getLayoutDictionaryId(create).openObjectOrThrow().get());
}

// Null comes back as null, which lets the layer queries answer with an empty name or false. An
// object of another kind throws, and the record must already be open for read.
OdDbLayerTableRecord* layerOf(OdRxObject* layer) {
  if (!layer)
    return nullptr;
  auto* record = dynamic_cast<OdDbLayerTableRecord*>(layer);
  if (!record)
    throw OdError_NotThatKindOfClass(layer->getRxClass(), OdDbLayerTableRecord::classDescriptor());
  record->requireOpenForRead();
  return record;
}

// The pattern of the record's dashes, lengths divided by `divisor`; false when there are none.
void fillDashes(const OdDbLinetypeTableRecord* record, double divisor, OdGiLinetype& linetype) {
  // Lengths, shape offsets and shape scales are divided, while rotations are angles and stay as
  // they are. A pattern length of 0.75 with a divisor of 0.5 becomes 1.5.
  linetype.assignPatternLength(record->patternLength() / divisor);
  OdGiLinetypeDashEntryArray dashes;
  for (OdInt32 i = 0; i < record->numDashes(); ++i) {
    OdGiLinetypeDashEntry dash;
    dash.m_length = record->dashLengthAt(i) / divisor;
    dash.m_styleId = record->shapeStyleAt(i).stub();
    dash.m_shapeNumber = record->shapeNumberAt(i);
    dash.m_shapeOffset = record->shapeOffsetAt(i) / divisor;
    dash.m_shapeRotation = record->shapeRotationAt(i);
    dash.m_shapeScale = record->shapeScaleAt(i) / divisor;
    dash.m_text = record->textAt(i);
    dash.m_flags = record->isRotationAbsoluteAt(i) ? OdGiLinetypeDashEntry::kAbsoluteRotation : 0;
    dashes.append(dash);
  }
  // Without dashes the pattern length is set back to zero, whatever length the record itself
  // gives.
  if (dashes.isEmpty()) {
    linetype.assignPatternLength(0.0);
    linetype.m_dashes.clear();
  } else {
    linetype.m_dashes = dashes;
  }
  linetype.m_flags &= ~OdUInt32(OdGiLinetype::kPatternLengthValid);
}

// Leaves the other flag bits alone, so a caller that wants those reset has to do it itself.
void clearLinetype(OdGiLinetype& linetype) {
  linetype.m_flags &= ~OdUInt32(OdGiLinetype::kPatternLengthValid);
  linetype.m_patternLength = 0.0;
  linetype.m_dashes.clear();
}

} // namespace

OdDbBaseHostAppServices* OdDbDatabasePE::appServices(OdRxObject* database) const {
  return drawingOf(database)->appServices();
}

OdString OdDbDatabasePE::fileName(OdRxObject* database) const {
  return drawingOf(database)->getFilename();
}

void OdDbDatabasePE::startTransaction(OdRxObject* database) const {
  drawingOf(database)->startTransaction();
}

void OdDbDatabasePE::endTransaction(OdRxObject* database) const {
  drawingOf(database)->endTransaction();
}

// The context comes back under its base type, but it is of the kind that loadPlotStyleTable
// insists on.
OdSmartPtr<OdGiDefaultContext> OdDbDatabasePE::createGiContext(OdRxObject* database) const {
  OdDbDatabase* drawing = drawingOf(database);
  const OdSmartPtr<OdGiContextForDbDatabase> context = OdGiContextForDbDatabase::createObject();
  context->setDatabase(drawing, true);
  return OdSmartPtr<OdGiDefaultContext>(context.get());
}

std::unique_ptr<OdTextIterator>
OdDbDatabasePE::createTextIterator(OdRxObject* database, const OdChar* text, OdInt32 length,
                                   bool raw, const OdGiTextStyle* style) const {
  OdDbDatabase* drawing = drawingOf(database);
  // The style's code page wins. Without a style, or with a style whose code page is 0, the
  // drawing's own is used; a style that gives 30 keeps 30 whatever the drawing says.
  OdInt32 codePage = style ? style->codePage() : 0;
  if (codePage == 0)
    codePage = OdInt32(drawing->getDWGCODEPAGE());
  return std::make_unique<OdTextIterator>(text, length, raw, codePage,
                                          style ? style->font() : nullptr,
                                          style ? style->bigFont() : nullptr);
}

OdGsDevicePtr OdDbDatabasePE::setupActiveLayoutViews(OdGsDevice* device,
                                                     OdRxObject* database) const {
  // Narrowed before the services are asked for, so a wrong database is reported as such even while
  // the services' module is not loaded. The three methods below keep the same order.
  OdDbDatabase* drawing = drawingOf(database);
  return layoutViewServices()->setupActiveLayoutViews(device, drawing);
}

OdGsDevicePtr OdDbDatabasePE::setupLayoutViews(OdGsDevice* device, OdRxObject* database,
                                               const OdDbObjectId& layoutId) const {
  OdDbDatabase* drawing = drawingOf(database);
  return layoutViewServices()->setupLayoutViews(device, drawing, layoutId);
}

void OdDbDatabasePE::setupPlotView(OdGsDeviceRect& printable, OdGsDevice* layoutHelper,
                                   OdRxObject* database) const {
  OdDbDatabase* drawing = drawingOf(database);
  layoutViewServices()->setupPlotView(printable, layoutHelper, drawing);
}

void OdDbDatabasePE::zoomToExtents(const OdGsDeviceRect& rect, OdGsDevice* layoutHelper,
                                   OdRxObject* database, bool exact) const {
  OdDbDatabase* drawing = drawingOf(database);
  layoutViewServices()->zoomToExtents(rect, layoutHelper, drawing, exact);
}

// Goes from the current space to its layout, from there to the name of the style sheet, and lets
// the host find the file. A wrong context or database, or a space or layout that cannot be opened,
// throws; a sheet that is not named, not found or not readable is passed over silently.
void OdDbDatabasePE::loadPlotStyleTable(OdGiContext* context, OdRxObject* database) const {
  OdGiContextForDbDatabase* dbContext = dynamic_cast<OdGiContextForDbDatabase*>(context);
  if (!dbContext)
    throw OdError_NotThatKindOfClass(context ? context->getRxClass() : nullptr,
                                     OdGiContextForDbDatabase::classDescriptor());
  OdDbDatabase* drawing = drawingOf(database);
  // With TILEMODE on, the model space's layout decides; otherwise the paper space's layout does.
  const OdDbObjectId spaceId =
      drawing->getTILEMODE() ? drawing->getModelSpaceId() : drawing->getPaperSpaceId();
  const OdSmartPtr<OdDbBlockTableRecord> space =
      OdDbBlockTableRecord::castChecked(spaceId.openObjectOrThrow().get());
  const OdDbLayoutPtr layout = OdDbLayout::castChecked(space->getLayoutId().openObjectOrThrow());
  // Both are required: the layout must ask for plot styles and the context must be generating a
  // plot. Otherwise the context is left untouched.
  if ((layout->plotFlags() & OdDbPlotSettings::kPlotPlotStyles) == 0 ||
      !dbContext->isPlotGeneration())
    return;
  const OdString sheet = layout->getCurrentStyleSheet();
  if (sheet.isEmpty())
    return;
  // The layout stores just the sheet's name; the host's search turns it into a path, and an empty
  // path means that nothing was found.
  const OdString path = drawing->appServices()->findFile(sheet);
  OdRxSystemServices* system = odrxSystemServices();
  if (path.isEmpty() || !system)
    return;
  // Opening the file and reading the table both sit inside the try, so an OdError from either is
  // swallowed. Errors from the steps above still reach the caller.
  try {
    const OdStreamBufPtr stream =
        system->createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    if (!stream.isNull())
      dbContext->loadPlotStyleTable(stream.get());
  } catch (const OdError&) {
    // An unreadable style sheet leaves the context's table as it was.
  }
}

// Appends to both arrays without clearing them. Each view adds one name and two corners, so if the
// arrays start empty, the view at place i has its upper right corner at 2i and its lower left at
// 2i + 1.
void OdDbDatabasePE::getLayoutViews(OdRxObject* database, const OdDbObjectId& layoutId,
                                    OdArray<OdString>& names, OdArray<OdGePoint3d>& corners) const {
  OdDbDatabase* drawing = drawingOf(database);
  const OdDbSymbolTablePtr views =
      OdDbSymbolTable::castChecked(drawing->getViewTableId().openObjectOrThrow().get());
  // The id of the model layout is taken from the model space block, to compare with the one asked
  // for. Any other layout id leaves the arrays unchanged.
  const OdDbObjectId modelLayout =
      OdDbBlockTableRecord::castChecked(drawing->getModelSpaceId().openObjectOrThrow().get())
          ->getLayoutId();
  for (OdDbSymbolTableIteratorPtr it = views->newIterator(true, true); !it->done(); it->step()) {
    const OdDbViewTableRecordPtr view = OdDbViewTableRecord::castChecked(it->getRecord().get());
    // Views keep no layout of their own here: model-space views belong to the model layout.
    if (view->isPaperspaceView() || layoutId != modelLayout)
      continue;
    const OdAbstractViewPEPtr data = OdAbstractViewPE::castChecked(view.get());
    const OdGePoint3d target = data->target(view.get());
    const double width = data->fieldWidth(view.get());
    const double height = data->fieldHeight(view.get());
    names.append(view->getName());
    // The corners lie half the width and height away from the target, with z set to 0. A target of
    // (10, 5) with width 4 and height 2 gives (12, 6) and then (8, 4).
    corners.append(OdGePoint3d(target.x + width / 2, target.y + height / 2, 0.0));
    corners.append(OdGePoint3d(target.x - width / 2, target.y - height / 2, 0.0));
  }
}

OdSmartPtr<OdRxIterator> OdDbDatabasePE::newLayerIterator(OdRxObject* database) const {
  const OdDbSymbolTablePtr layers = OdDbSymbolTable::castChecked(
      drawingOf(database)->getLayerTableId().openObjectOrThrow().get());
  const OdSmartPtr<SymbolTableIteratorWrapper> wrapper =
      OdRxObjectImpl<SymbolTableIteratorWrapper>::createObject();
  wrapper->setIterator(layers->newIterator(true, true));
  return wrapper;
}

// Null when the active layout cannot be opened, whereas modelLayout throws in that case.
OdRxObjectPtr OdDbDatabasePE::currentLayout(OdRxObject* database) const {
  return drawingOf(database)->getActiveLayoutId().openObjectOrNull();
}

void OdDbDatabasePE::setCurrentLayout(OdRxObject* database, const OdString& name) const {
  OdDbDatabase* drawing = drawingOf(database);
  // The name is resolved before anything changes, so an unknown name throws and the current layout
  // stays as it was.
  const OdDbObjectId layoutId = findLayoutIdNamed(database, name);
  if (layoutId.isNull())
    throw OdError(eSettingActiveLayoutFailed);
  drawing->setCurrentLayout(layoutId);
}

// Asks for the dictionary with `create` set, so this call may add one to a drawing that has none.
OdSmartPtr<OdRxIterator> OdDbDatabasePE::newLayoutIterator(OdRxObject* database) const {
  return layoutDictionary(drawingOf(database), true)
      ->newEntryIterator(OdDbDictionary::kDictCollated);
}

// An unknown name gives a null id, which in turn opens as a null object, so the caller gets null
// and no error.
OdRxObjectPtr OdDbDatabasePE::findLayoutNamed(OdRxObject* database, const OdString& name) const {
  return findLayoutIdNamed(database, name).openObjectOrNull();
}

// `create` is false so that a search does not add a dictionary to the drawing. A missing
// dictionary gives a null id, which setCurrentLayout turns into an error and findLayoutNamed into
// a null object.
OdDbObjectId OdDbDatabasePE::findLayoutIdNamed(OdRxObject* database, const OdString& name) const {
  const OdDbDictionaryPtr layouts = OdDbDictionary::cast(
      drawingOf(database)->getLayoutDictionaryId(false).openObjectOrNull().get());
  return layouts.isNull() ? OdDbObjectId() : layouts->getEntryId(name);
}

// Reached through the model space block, not by name. It throws when either the block or its
// layout cannot be opened.
OdRxObjectPtr OdDbDatabasePE::modelLayout(OdRxObject* database) const {
  const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::castChecked(
      drawingOf(database)->getModelSpaceId().openObjectOrThrow().get());
  return model->getLayoutId().openObjectOrThrow();
}

OdJulianDateTime OdDbDatabasePE::getCreationTime(OdRxObject* database) const {
  return drawingOf(database)->getTDUCREATE();
}

OdJulianDateTime OdDbDatabasePE::getUpdateTime(OdRxObject* database) const {
  return drawingOf(database)->getTDUUPDATE();
}

OdString OdDbDatabasePE::getFingerPrintGuid(OdRxObject* database) const {
  return drawingOf(database)->getFINGERPRINTGUID();
}

OdString OdDbDatabasePE::getVersionGuid(OdRxObject* database) const {
  return drawingOf(database)->getVERSIONGUID();
}

OdInt32 OdDbDatabasePE::getUnits(OdRxObject* database) const {
  return drawingOf(database)->getINSUNITS();
}

// Points at an object that the drawing hands out by reference, so the caller must not delete it.
OdUnitsFormatter* OdDbDatabasePE::unitsFormatter(OdRxObject* database) const {
  return &drawingOf(database)->formatter();
}

OdRxObjectPtr OdDbDatabasePE::viewportTableView(OdRxObject* database) const {
  // Called just for its check: an object that is not a drawing throws, while a drawing gets a null
  // result.
  drawingOf(database);
  return OdRxObjectPtr();
}

OdInt32 OdDbDatabasePE::getMeasurement(OdRxObject* database) const {
  return drawingOf(database)->getMEASUREMENT();
}

bool OdDbDatabasePE::getLinetypeData(const OdDbObjectId& linetypeId, OdGiLinetype& linetype) const {
  const OdDbLinetypeTableRecordPtr record =
      OdDbLinetypeTableRecord::cast(linetypeId.openObjectOrNull().get());
  // A null id, an object that will not open and one that is no linetype record all end here. The
  // caller's structure is emptied, so it keeps no dashes from an earlier use.
  if (record.isNull()) {
    clearLinetype(linetype);
    linetype.m_flags &= ~OdUInt32(0x2);
    return false;
  }
  OdDbDatabase* drawing = record->database();
  // The two special linetypes are recognised by their ids in the record's own drawing. They are
  // kept out of the scaling below and marked in the flags at the end.
  const bool byLayer = drawing && linetypeId == drawing->getLinetypeByLayerId();
  const bool byBlock = drawing && linetypeId == drawing->getLinetypeByBlockId();
  double divisor = 1.0;
  // Dashes are scaled by the annotation scale just in model space, with MSLTSCALE on and for an
  // ordinary linetype. If any condition fails, or no current scale is found, the divisor stays 1.0
  // and the lengths go out as stored.
  if (drawing && !byLayer && !byBlock && drawing->getTILEMODE() == 1 &&
      drawing->getMSLTSCALE() != 0) {
    if (const OdDbObjectContextManagerPtr manager = drawing->objectContextManager()) {
      if (OdDbObjectContextCollection* scales =
              manager->getContextCollection(OdString(kAnnotationScalesCollectionName))) {
        const OdDbAnnotationScalePtr scale =
            OdDbAnnotationScale::cast(scales->currentContext(record.get()).get());
        double value = 1.0;
        // Dividing by a small scale lengthens the dashes: with a value of 0.02, a dash of 0.5
        // becomes 25. A value within 1e-10 of zero is replaced by 1.0, as the divisor must not be
        // zero.
        if (!scale.isNull() && scale->getScale(value) == eOk)
          divisor = std::fabs(value) <= 1e-10 ? 1.0 : value;
      }
    }
  }
  fillDashes(record.get(), divisor, linetype);
  // Both marks are cleared first, since the structure may come from an earlier query. After that
  // 0x2 stands for by layer and 0x1 for by block, and an ordinary linetype has neither.
  linetype.m_flags &= ~OdUInt32(0x3);
  if (byLayer)
    linetype.m_flags |= 0x2;
  else if (byBlock)
    linetype.m_flags |= 0x1;
  return true;
}

// On false, for a null id or one that does not open as a text style, `style` is left as the caller
// passed it.
bool OdDbDatabasePE::getTextStyleData(const OdDbObjectId& textStyleId, OdGiTextStyle& style) const {
  if (textStyleId.isNull())
    return false;
  const OdDbTextStyleTableRecordPtr record =
      OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull().get());
  if (record.isNull())
    return false;
  oddbFillGiTextStyle(record.get(), style);
  return true;
}

OdRxObjectPtr OdDbDatabasePE::openObject(const OdDbObjectId& id) const {
  return id.openObjectOrNull();
}

OdInt32 OdDbDatabasePE::getCodePage(OdRxObject* database) const {
  return OdInt32(drawingOf(database)->getDWGCODEPAGE());
}

// A null layer has an empty name here, and in the two queries below it counts as neither off nor
// frozen.
OdString OdDbBaseLayerPEImpl::getName(OdRxObject* layer) const {
  const OdDbLayerTableRecord* record = layerOf(layer);
  return record ? record->getName() : OdString();
}

bool OdDbBaseLayerPEImpl::isOff(OdRxObject* layer) const {
  const OdDbLayerTableRecord* record = layerOf(layer);
  return record && record->isOff();
}

bool OdDbBaseLayerPEImpl::isFrozen(OdRxObject* layer) const {
  const OdDbLayerTableRecord* record = layerOf(layer);
  return record && record->isFrozen();
}

namespace {

// Opens the record for write for the change, and back to read when it was open for read.
template <class Change>
void changeLayer(OdDbLayerTableRecord* record, Change change) {
  // layerOf passes null through, so setting a state on a null layer does nothing.
  if (!record)
    return;
  // The state on entry is remembered, so a record that the caller already holds open for write is
  // not taken back to read.
  const bool writable = record->isWriteEnabled();
  if (!writable)
    record->upgradeToWrite();
  change(record);
  if (!writable)
    record->downgradeToRead();
}

} // namespace

// layerOf demands that the record be open at least for read, and changeLayer raises it to write
// from there.
void OdDbBaseLayerPEImpl::setOff(OdRxObject* layer, bool off) const {
  changeLayer(layerOf(layer), [off](OdDbLayerTableRecord* record) { record->setIsOff(off); });
}

void OdDbBaseLayerPEImpl::setFrozen(OdRxObject* layer, bool frozen) const {
  changeLayer(layerOf(layer),
              [frozen](OdDbLayerTableRecord* record) { record->setIsFrozen(frozen); });
}

// Describes the layer's own linetype with the lengths as stored: no annotation scale is applied,
// and the by-layer and by-block marks are not set. A null layer leaves `linetype` untouched, while
// a linetype that cannot be opened empties it.
bool OdDbBaseLayerPEImpl::getLinetypeData(OdRxObject* layer, OdGiLinetype& linetype) const {
  const OdDbLayerTableRecord* record = layerOf(layer);
  if (!record)
    return false;
  const OdDbLinetypeTableRecordPtr linetypeRecord =
      OdDbLinetypeTableRecord::cast(record->linetypeObjectId().openObjectOrNull().get());
  if (linetypeRecord.isNull()) {
    clearLinetype(linetype);
    return false;
  }
  fillDashes(linetypeRecord.get(), 1.0, linetype);
  return true;
}

namespace {

// Unlike layerOf, null is not let through: it throws like an object of another kind, so the layout
// queries need no null test of their own. The layout must be open for read.
const OdDbLayout* layoutOf(OdRxObject* layout) {
  const auto* found = dynamic_cast<const OdDbLayout*>(layout);
  if (!found)
    throw OdError_NotThatKindOfClass(layout ? layout->getRxClass() : nullptr,
                                     OdDbLayout::classDescriptor());
  found->requireOpenForRead();
  return found;
}

} // namespace

OdString OdDbBaseLayoutPEImpl::getName(OdRxObject* layout) const {
  return layoutOf(layout)->getLayoutName();
}

bool OdDbBaseLayoutPEImpl::isModelLayout(OdRxObject* layout) const {
  return layoutOf(layout)->isModelLayout();
}

bool OdDbBaseLayoutPEImpl::printLineweights(OdRxObject* layout) const {
  return layoutOf(layout)->isPrintLineweights();
}

bool OdDbBaseLayoutPEImpl::showPlotStyles(OdRxObject* layout) const {
  return layoutOf(layout)->isShowPlotStyles();
}

OdString OdDbBaseLayoutPEImpl::getCanonicalMediaName(OdRxObject* layout) const {
  return layoutOf(layout)->canonicalMediaName();
}

void OdDbBaseLayoutPEImpl::getPlotPaperSize(OdRxObject* layout, double& width,
                                            double& height) const {
  layoutOf(layout)->paperSize(width, height);
}

OdInt32 OdDbBaseLayoutPEImpl::getPlotRotation(OdRxObject* layout) const {
  return OdInt32(layoutOf(layout)->plotRotation());
}

double OdDbBaseLayoutPEImpl::getTopMargin(OdRxObject* layout) const {
  // paperMargins fills all four values in the order left, bottom, right, top. They are all
  // doubles, so a swapped argument would still compile and return the wrong side; the three
  // getters below rely on the same order.
  double left = 0, bottom = 0, right = 0, top = 0;
  layoutOf(layout)->paperMargins(left, bottom, right, top);
  return top;
}

double OdDbBaseLayoutPEImpl::getRightMargin(OdRxObject* layout) const {
  double left = 0, bottom = 0, right = 0, top = 0;
  layoutOf(layout)->paperMargins(left, bottom, right, top);
  return right;
}

double OdDbBaseLayoutPEImpl::getBottomMargin(OdRxObject* layout) const {
  double left = 0, bottom = 0, right = 0, top = 0;
  layoutOf(layout)->paperMargins(left, bottom, right, top);
  return bottom;
}

double OdDbBaseLayoutPEImpl::getLeftMargin(OdRxObject* layout) const {
  double left = 0, bottom = 0, right = 0, top = 0;
  layoutOf(layout)->paperMargins(left, bottom, right, top);
  return left;
}

// Goes from the layout to its block and returns the layout id stored there, not the id of the
// object passed in. It throws when the block cannot be opened.
OdDbObjectId OdDbBaseLayoutPEImpl::getBlockLayoutId(OdRxObject* layout) const {
  return OdDbBlockTableRecord::castChecked(
             layoutOf(layout)->getBlockTableRecordId().openObjectOrThrow().get())
      ->getLayoutId();
}

bool OdDbBaseLayoutPEImpl::isOverallViewportErased(OdRxObject* layout) const {
  const OdDbObjectId overall = layoutOf(layout)->getFirstViewportId();
  // A layout that never had an overall viewport also counts as erased, as does one whose viewport
  // cannot be opened. The null and erased tests come first, so the object is opened just when the
  // id itself does not settle the answer.
  return overall.isNull() || overall.isErased() || overall.openObjectOrNull().isNull();
}

// The extents are those of the layout's block, and the block's result code is passed on. A block
// that cannot be opened throws instead of returning a code.
OdResult OdDbBaseLayoutPEImpl::getGeomExtents(OdRxObject* layout, OdGeExtents3d& extents) const {
  return layoutOf(layout)->getBlockTableRecordId().openObjectOrThrow()->getGeomExtents(extents);
}

bool OdDbBaseLayoutPEImpl::useStandardScale(OdRxObject* layout) const {
  return layoutOf(layout)->isUseStandardScale();
}

void OdDbBaseLayoutPEImpl::getStdScale(OdRxObject* layout, double& scale) const {
  scale = layoutOf(layout)->standardScaleFactor();
}

void OdDbBaseLayoutPEImpl::getCustomPrintScale(OdRxObject* layout, double& numerator,
                                               double& denominator) const {
  layoutOf(layout)->customScale(numerator, denominator);
}

OdInt32 OdDbBaseLayoutPEImpl::getPlotType(OdRxObject* layout) const {
  return OdInt32(layoutOf(layout)->plotType());
}

OdString OdDbBaseLayoutPEImpl::getPlotViewName(OdRxObject* layout) const {
  return layoutOf(layout)->plotViewName();
}

void OdDbBaseLayoutPEImpl::getPlotWindowArea(OdRxObject* layout, double& lowerLeftX,
                                             double& lowerLeftY, double& upperRightX,
                                             double& upperRightY) const {
  layoutOf(layout)->plotWindow(lowerLeftX, lowerLeftY, upperRightX, upperRightY);
}

void OdDbBaseLayoutPEImpl::getPlotOrigin(OdRxObject* layout, double& x, double& y) const {
  layoutOf(layout)->plotOrigin(x, y);
}

// Gives the same numbers as getPlotPaperSize, so a change there shows up here as well.
void OdDbBaseLayoutPEImpl::getPaperSize(OdRxObject* layout, double& width, double& height) const {
  getPlotPaperSize(layout, width, height);
}

OdInt32 OdDbBaseLayoutPEImpl::getPlotPaperUnits(OdRxObject* layout) const {
  return OdInt32(layoutOf(layout)->paperUnits());
}

OdDbObjectId OdDbBaseLayoutPEImpl::getBlockTableRecordId(OdRxObject* layout) const {
  return layoutOf(layout)->getBlockTableRecordId();
}

bool OdDbBaseLayoutPEImpl::getPsLtScale(OdRxObject* layout) const {
  return layoutOf(layout)->getPsLtScale();
}

// The database class must already have its descriptor when this runs, since it is used without a
// test. The layer and layout classes are skipped when they have none.
void oddbAttachDatabasePE() {
  OdDbDatabase::classDescriptor()->attachExtension(OdDbBaseDatabasePE::classDescriptor(),
                                                   &g_databasePE);
  if (OdRxClass* layerClass = OdDbLayerTableRecord::classDescriptor())
    layerClass->attachExtension(OdDbBaseLayerPE::classDescriptor(), &g_layerPE);
  if (OdRxClass* layoutClass = OdDbLayout::classDescriptor())
    layoutClass->attachExtension(OdDbBaseLayoutPE::classDescriptor(), &g_layoutPE);
}

// A class whose descriptor is null is passed over. The extension objects are static and are not
// freed here, so they can be attached again later.
void oddbDetachDatabasePE() {
  if (OdRxClass* databaseClass = OdDbDatabase::classDescriptor())
    databaseClass->detachExtension(OdDbBaseDatabasePE::classDescriptor());
  if (OdRxClass* layerClass = OdDbLayerTableRecord::classDescriptor())
    layerClass->detachExtension(OdDbBaseLayerPE::classDescriptor());
  if (OdRxClass* layoutClass = OdDbLayout::classDescriptor())
    layoutClass->detachExtension(OdDbBaseLayoutPE::classDescriptor());
}
