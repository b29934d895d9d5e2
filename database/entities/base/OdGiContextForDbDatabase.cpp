/*
 * Answers the drawing context's questions from one held database and its host services, falling
 * back to the base context or a fixed value when either is absent. The database pointer is not
 * counted: the holder reactor clears it on destruction, so each query fetches it anew and tests
 * it. Plot-style queries also need a table, which must be loaded beforehand, and convert its
 * lineweight indices into real values. Contextual colours are created when a view is prepared and
 * adjusted later when the view's kind changes. A separate loader, attached to the context's class
 * at registration, resolves and reads raster images.
 */
#include "database/entities/base/OdGiContextForDbDatabase.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/contextual/OdGiContextualColors.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <cmath>

namespace {

// Folds the missing database and the missing services into one null, so callers need a single
// test.
const OdDbHostAppServices* hostOf(const OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

// Built on first use and kept as a static, so the class extension that points to it does not
// depend on any counted owner.
OdStaticRxObject<OdGiRasterImageLoaderForDbDatabase>& rasterImageLoader() {
  static OdStaticRxObject<OdGiRasterImageLoaderForDbDatabase> loader;
  return loader;
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiContextForDbDatabase, OdGiDefaultContext,
                   OdGiContextForDbDatabase::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiRasterImageLoaderForDbDatabase, OdGiRasterImageLoaderPE, nullptr)

void oddbRegisterDbGiContextClasses() {
  // Both class descriptors must exist before the loader can be attached, since attachExtension
  // uses the one as its target and the other as its key.
  OdGiContextForDbDatabase::rxInit();
  OdGiRasterImageLoaderForDbDatabase::rxInit();
  OdGiContextForDbDatabase::classDescriptor()->attachExtension(
      OdGiRasterImageLoaderPE::classDescriptor(), &rasterImageLoader());
}

void oddbUnregisterDbGiContextClasses() {
  // The descriptor is null when the class is not registered. Detaching has to come before
  // rxUninit, while both descriptors are still there.
  if (OdRxClass* contextClass = OdGiContextForDbDatabase::classDescriptor())
    contextClass->detachExtension(OdGiRasterImageLoaderPE::classDescriptor());
  OdGiRasterImageLoaderForDbDatabase::rxUninit();
  OdGiContextForDbDatabase::rxUninit();
}

// --- Holding the database -----------------------------------------------------------------------

void OdGiContextForDbDatabase::DatabaseHolder::databaseDestroying(const OdDbDatabase* destroyed) {
  // Notices about other databases are ignored. Once the pointer is cleared, queries take their
  // defaults and no later call tries to remove the reactor from a destroyed database.
  if (destroyed == database)
    database = nullptr;
}

OdGiContextForDbDatabase::OdGiContextForDbDatabase() = default;

OdGiContextForDbDatabase::~OdGiContextForDbDatabase() {
  // The holder is a member of this context, so a database that outlives the context must not keep
  // its address. The flag stays set after the database has gone, hence the second test on the
  // pointer.
  if ((m_flags & kReactorAttached) && m_holder.database)
    m_holder.database->removeReactor(&m_holder);
  m_holder.database = nullptr;
  m_plotStyleTable.release();
}

OdRxObjectPtr OdGiContextForDbDatabase::pseudoConstructor() {
  // The attach mode takes over the reference the new object is born with; adding another would
  // leave the object one count too high and never freed.
  return OdRxObjectPtr(new OdRxObjectImpl<OdGiContextForDbDatabase>(), kOdRxObjAttach);
}

void OdGiContextForDbDatabase::setDatabase(OdDbDatabase* database, bool attachReactor) {
  // Repeating the same call does nothing, which avoids registering the reactor twice. The same
  // database with a different attachReactor passes through, so watching can be switched on or off
  // by itself.
  if (m_holder.database == database && ((m_flags & kReactorAttached) != 0) == attachReactor)
    return;
  if ((m_flags & kReactorAttached) && m_holder.database)
    m_holder.database->removeReactor(&m_holder);
  m_holder.database = database;
  if (database && attachReactor)
    database->addReactor(&m_holder);
  // The flag records what was asked for, even with a null database, so it does not prove that a
  // reactor is registered; test the pointer as well.
  setFlag(kReactorAttached, attachReactor);
}

OdInt32 OdGiContextForDbDatabase::hatchDrawMode() const {
  // The mode is a two-bit field inside the flags word; both bits together, 0x180, match neither
  // case and read as 0.
  switch (m_flags & kHatchDrawMode) {
  case 0x80:
    return 1;
  case 0x100:
    return 2;
  default:
    return 0;
  }
}

void OdGiContextForDbDatabase::setHatchDrawMode(OdInt32 mode) {
  // Both bits are cleared first, so that going from mode 2 to mode 1 leaves 0x80 and not 0x180.
  // Modes other than 1 and 2 are stored as 0.
  m_flags &= ~OdUInt32(kHatchDrawMode);
  if (mode == 1)
    m_flags |= 0x80;
  else if (mode == 2)
    m_flags |= 0x100;
}

// --- Queries ------------------------------------------------------------------------------------

OdGiDrawablePtr OdGiContextForDbDatabase::openDrawable(OdDbStub* id) {
  const OdDbObjectId objectId(id);
  OdDbDatabase* database = getDatabase();
  if (objectId.isNull() || !database || objectId.database() != database)
    return OdGiDrawablePtr();
  return OdGiDrawablePtr(objectId.openObjectOrNull(OdDb::kForRead).get());
}

// The setting comes from the host application, not from the drawing, so the base default also
// applies when a database is held but has no services.
OdDb::LineWeight OdGiContextForDbDatabase::hostSettingA() const {
  const OdDbHostAppServices* services = hostOf(getDatabase());
  return services ? OdDb::LineWeight(services->getLWDEFAULT()) : OdGiDefaultContext::hostSettingA();
}

double OdGiContextForDbDatabase::globalLinetypeScale() const {
  const OdDbDatabase* database = getDatabase();
  return database ? database->getLTSCALE() : OdGiDefaultContext::globalLinetypeScale();
}

void OdGiContextForDbDatabase::defaultTextStyle(OdGiTextStyle& style) const {
  const OdDbDatabase* database = getDatabase();
  if (database) {
    const OdDbSymbolTablePtr styles =
        OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrNull());
    if (!styles.isNull()) {
      const OdDbSymbolTableIteratorPtr it = styles->newIterator();
      // An empty table has no first record; it falls through to the default style below, as does a
      // table that cannot be opened.
      if (!it->done()) {
        oddbGetGiTextStyle(it->getRecordId(), style);
        return;
      }
    }
  }
  OdGiDefaultContext::defaultTextStyle(style);
}

OdUInt32 OdGiContextForDbDatabase::idSettingPercent(OdDbStub* id) const {
  const OdDbObjectPtr object = OdDbObjectId(id).openObjectOrNull(OdDb::kForRead);
  if (object.isNull())
    return 100;
  // The viewport data is an interface looked up for the object, not the object itself, so the
  // object is passed again when the value is read.
  const OdSmartPtr<OdDbAbstractViewportData> data = OdDbAbstractViewportData::cast(object.get());
  if (data.isNull())
    throw OdError_NotThatKindOfClass(object->getRxClass(),
                                     OdDbAbstractViewportData::classDescriptor());
  return data->circleSides(object.get());
}

OdDbStub* OdGiContextForDbDatabase::stubByHandle(OdUInt64 handle) const {
  return handleToObjectId(handle).stub();
}

bool OdGiContextForDbDatabase::textFillMode() const {
  const OdDbHostAppServices* services = hostOf(getDatabase());
  return services ? services->getTEXTFILL() : OdGiDefaultContext::textFillMode();
}

OdUInt32 OdGiContextForDbDatabase::numberOfIsolines() const {
  const OdDbDatabase* database = getDatabase();
  // Clamping comes before the unsigned cast: a stored -1 would otherwise turn into 4294967295
  // isolines, while here it gives 0.
  return database ? OdUInt32(std::max<OdInt16>(database->getISOLINES(), 0))
                  : OdGiDefaultContext::numberOfIsolines();
}

bool OdGiContextForDbDatabase::quickTextMode() const {
  const OdDbDatabase* database = getDatabase();
  return database ? database->getQTEXTMODE() != 0 : OdGiDefaultContext::quickTextMode();
}

OdInt32 OdGiContextForDbDatabase::databaseSettingB() const {
  const OdDbDatabase* database = getDatabase();
  return database ? database->getTEXTQLTY() : OdGiDefaultContext::databaseSettingB();
}

OdInt32 OdGiContextForDbDatabase::lookupInDictionary() const {
  OdDbDatabase* database = getDatabase();
  if (!database)
    return 1;
  const OdDbRasterVariablesPtr variables =
      OdDbRasterVariables::openRasterVariables(database, OdDb::kForRead);
  // The condition groups as (no variables or quality not 0) ? 1 : 0, so the null test also shields
  // the quality read.
  return variables.isNull() || variables->imageQuality() != 0 ? 1 : 0;
}

OdInt32 OdGiContextForDbDatabase::hostSettingC() const {
  const OdDbHostAppServices* services = hostOf(getDatabase());
  return services ? OdInt32(services->getXFADECTL()) : OdGiDefaultContext::hostSettingC();
}

OdInt32 OdGiContextForDbDatabase::plotStyleType() const {
  const OdDbDatabase* database = getDatabase();
  if (m_plotStyleTable.isNull() || !database)
    return 0;
  return database->getPSTYLEMODE() ? 1 : 2;
}

OdDbObjectId OdGiContextForDbDatabase::handleToObjectId(OdUInt64 handle) const {
  OdDbDatabase* database = getDatabase();
  if (!database || handle == 0)
    return OdDbObjectId();
  return database->getObjectIdByHandle(OdDbHandle(handle), false);
}

// --- Plot styles --------------------------------------------------------------------------------

void OdGiContextForDbDatabase::loadPlotStyleTable(OdStreamBuf* stream) {
  const OdRxModulePtr module =
      odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName), true);
  const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(module.get());
  if (services.isNull())
    return;
  const OdPsPlotStyleTablePtr table = services->loadPlotStyleTable(stream);
  if (!table.isNull())
    m_plotStyleTable = table;
}

OdPsPlotStyleTable* OdGiContextForDbDatabase::plotStyleTable() const {
  return m_plotStyleTable.get();
}

// Expects an OdPsPlotStyle, which the static cast does not check, and a loaded plot-style table,
// which is used without a null test. Both callers take the style from that table and so meet these
// conditions.
void OdGiContextForDbDatabase::fillFromStyle(const OdRxObject* styleObject,
                                             OdPsPlotStyleValues& data) const {
  const auto* style = static_cast<const OdPsPlotStyle*>(styleObject);
  style->getValues(data);
  // The style keeps a 1-based index into the table's lineweights; 0 is the object's own.
  const OdInt32 index = static_cast<OdInt32>(std::lround(data.m_lineweight)) - 1;
  // A stored 0 becomes index -1 and is passed on as the lineweight -1; a stored 3 becomes index 2
  // and is replaced by the table's lineweight at 2.
  if (index < 0)
    data.m_lineweight = double(index);
  else
    data.m_lineweight = m_plotStyleTable->lineweightAt(OdUInt32(index));
}

void OdGiContextForDbDatabase::plotStyleByColorIndex(OdInt32 colorIndex,
                                                     OdPsPlotStyleValues& data) const {
  // The lower bound is tested before the unsigned cast, so a negative index never reaches the
  // count comparison. Colour 7 needs a table of at least 7 styles and reads the one at position 6.
  if (!m_plotStyleTable.isNull() && colorIndex >= 1 && colorIndex <= 255 &&
      OdUInt32(colorIndex) <= m_plotStyleTable->plotStyleCount()) {
    const OdPsPlotStylePtr style = m_plotStyleTable->plotStyleAt(OdUInt32(colorIndex - 1));
    if (!style.isNull()) {
      fillFromStyle(style.get(), data);
      return;
    }
  }
  // Reached when no style was found; the assignment overwrites whatever the caller's structure
  // held before.
  data = OdPsPlotStyleValues();
}

void OdGiContextForDbDatabase::plotStyleById(OdDbStub* plotStyleId,
                                             OdPsPlotStyleValues& data) const {
  OdDbDatabase* database = getDatabase();
  if (!m_plotStyleTable.isNull() && database) {
    // The table knows styles by name and not by id, so the id is first turned into its entry name
    // through the drawing's plot-style name dictionary.
    const OdDbObjectPtr object = database->getPlotStyleNameDictionaryId().openObjectOrNull();
    if (!object.isNull()) {
      const OdDbDictionaryPtr names = OdDbDictionary::cast(object.get());
      if (names.isNull())
        throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbDictionary::classDescriptor());
      const OdDbDictionaryIteratorPtr it = names->newEntryIterator();
      // An id that is not in the dictionary, or a name the table lacks, is no error and ends in
      // the default values below.
      if (it->seekToId(OdDbObjectId(plotStyleId))) {
        const OdPsPlotStylePtr style = m_plotStyleTable->findPlotStyle(it->entryName());
        if (!style.isNull()) {
          fillFromStyle(style.get(), data);
          return;
        }
      }
    }
  }
  data = OdPsPlotStyleValues();
}

// --- Contextual colours -------------------------------------------------------------------------

void OdGiContextForDbDatabase::prepareClientViewInfo(OdDbStub* viewportObjectId,
                                                     OdGsClientViewInfo& info) const {
  info.viewportObjectId = viewportObjectId;
  info.acadWindowId = 0;
  // A new colours object is made on each call, so views prepared separately do not share one, and
  // each can keep the kind of its own view. With the flag off, the field is left as the caller
  // passed it.
  if (m_flags & kContextualColors) {
    const OdRxObjectPtr colors = OdGiContextualColorsImpl::createObject();
    info.contextualColors = colors;
  }
}

void OdGiContextForDbDatabase::refreshContextualColors(OdGsView* view) const {
  if (!view)
    return;
  OdGsClientViewInfo info;
  view->clientViewInfo(info);
  // Views without colours of this class, such as those prepared while contextual colours were off,
  // are left alone.
  const OdGiContextualColorsImplPtr colors =
      OdGiContextualColorsImpl::cast(info.contextualColors.get());
  if (colors.isNull())
    return;
  OdInt32 kind = 0;
  // The helper flag is tested first and wins over the render mode and the projection. A view in
  // mode 0 matches neither branch and keeps kind 0, even in perspective.
  if (info.viewportFlags & OdGsClientViewInfo::kHelperView)
    kind = 1;
  else if (view->mode() != 0)
    kind = view->isPerspective() ? 3 : 2;
  // Defaults are restored only on a change of kind, for example from 2 to 3 when a parallel view
  // turns to perspective. Otherwise colours that were altered since would be lost at each refresh.
  if (kind != colors->contextType()) {
    colors->setContextType(kind);
    resetContextualColors(colors.get());
  }
}

void OdGiContextForDbDatabase::resetContextualColors(OdRxObject* contextualColors) const {
  const OdGiContextualColorsImplPtr colors = OdGiContextualColorsImpl::cast(contextualColors);
  if (!colors.isNull())
    colors->setDefaultColors();
}

// --- Raster images ------------------------------------------------------------------------------

OdGiRasterImagePtr OdGiRasterImageLoaderForDbDatabase::loadRasterImage(const OdString& fileName,
                                                                       OdRxObject* database,
                                                                       OdUInt32 flags) {
  OdString path = fileName;
  const OdDbDatabasePtr drawing = OdDbDatabase::cast(database);
  // With a database the host decides the path, and without services it becomes empty. Without a
  // database the file name is used exactly as given.
  if (!drawing.isNull()) {
    OdDbHostAppServices* services = drawing->appServices();
    path = services ? services->findFile(fileName, drawing.get(), OdInt32(flags)) : OdString();
  }
  // Tested before the module is loaded, so a file that was not found does not bring in the raster
  // services for nothing.
  if (path.isEmpty())
    return OdGiRasterImagePtr();
  const OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(u"RxRasterServices", true);
  const OdRxRasterServicesPtr services = OdRxRasterServices::cast(module.get());
  if (services.isNull())
    return OdGiRasterImagePtr();
  return services->loadRasterImage(path, nullptr);
}
