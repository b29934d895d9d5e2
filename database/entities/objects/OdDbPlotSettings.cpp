/*
 * Keeps a page setup (paper, margins, scale, device, style sheet, view and shade plot values) and
 * files it to DWG and DXF. The public methods check how the object is open and then work on the
 * fields of OdDbPlotSettingsImpl, whose read and write routines mirror each other field by field
 * under the same version tests. Shade plot values that an older format has no place for travel in
 * an extension dictionary record, built by decomposeForSave and taken apart by composeForLoad.
 * Copying runs the DWG routines through a memory filer.
 */
#include "database/entities/objects/OdDbPlotSettings.h"

#include "database/entities/objects/OdDbPlotSettingsImpl.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/render/OdDbRenderSettings.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

namespace {

constexpr OdChar kSubclass[] = u"AcDbPlotSettings";
// decomposeForSave stores its data under this key, and composeForLoad finds and removes it by the
// same key.
constexpr OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
// These four tags head the items of the round trip record. composeForLoad goes by group codes and
// order and does not compare the tags.
constexpr OdChar kShadePlotIdTag[] = u"SHADEPLOTID";
constexpr OdChar kShadePlotTag[] = u"SHADEPLOT";
constexpr OdChar kResLevelTag[] = u"SHADEPLOTRESLEVEL";
constexpr OdChar kCustomDpiTag[] = u"SHADEPLOTCUSTOMDPI";
// What a file of a release without shade plot values holds.
constexpr OdInt16 kDefaultShadePlotMode = 0;
// The three defaults have two uses: the readers fall back on them when a file holds no values, and
// decomposeForSave writes a round trip record only for values that differ from them. Both sides
// must agree, or a value left out on saving would come back changed.
constexpr OdInt16 kDefaultResLevel = 2;
constexpr OdInt16 kDefaultCustomDpi = 300;
// This is the lower limit setShadePlotDpi accepts; the filing routines do not apply it to values
// they read.
constexpr OdInt16 kMinCustomDpi = 100;

OdDbPlotSettingsImpl* settingsImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbPlotSettingsImpl*>(impl);
}

bool isFileFiler(const OdDbFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

// The view record's name; empty when there is none or it does not open.
OdString viewName(const OdDbObjectId& viewId) {
  if (viewId.isNull())
    return OdString();
  return oddbSymbolRecordName(viewId);
}

// Tells by the ending, in either case, whether a device name refers to a plotter configuration
// file. The text ".pc3" alone, with four characters, already passes.
bool endsWithPc3(const OdString& name) {
  return name.length() >= 4 && odrxEndsWithNoCase(name, u".pc3");
}

} // namespace

// This is the stored form of "no device"; plotDeviceName shows it to callers as "None".
const OdChar* const OdDbPlotSettings::kNoDevice = u"none_device";

OD_RX_DEFINE_CLASS(OdDbPlotSettings, OdDbObject, &OdDbPlotSettings::pseudoConstructor,
                   .dwgVersion = 22, .maintVersion = 42, .proxyFlags = 0x8000,
                   .dxfName = u"PLOTSETTINGS", .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbPlotSettings")

void OdDbPlotSettings::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbPlotSettings, OdDbPlotSettingsImpl)

// --- implementation ---

void OdDbPlotSettingsImpl::setPlotViewByName(OdDbDatabase* database, const OdString& name) {
  // The old view is dropped first, so a missing database or an empty name leaves no view. Only the
  // id is kept and not the name, so a view that joins the table later is not picked up.
  m_plotViewId = OdDbObjectId();
  if (!database || name.isEmpty())
    return;
  const OdDbSymbolTablePtr views = oddbOpenSymbolTable(database->getViewTableId());
  m_plotViewId = oddbSymbolTableRecordId(views.get(), name);
}

void OdDbPlotSettingsImpl::updatePlotConfigDependency(OdDbDatabase* database) {
  // Only a .pc3 name stands for a file the drawing depends on. For another device the dependency
  // is left as it is, not cleared.
  if (endsWithPc3(m_plotDeviceName))
    m_plotConfigDependency.assign(m_plotDeviceName, database, /*update=*/true);
}

void OdDbPlotSettingsImpl::updatePlotStyleDependency(OdDbDatabase* database) {
  // Unlike the device's dependency, which handleClose registers, this one is assigned and
  // registered in one go.
  m_plotStyleDependency.assign(m_styleSheetName, database, /*update=*/true);
  m_plotStyleDependency.registerEntry(database);
}

// The order of these writes is the record format: readPlotSettingsDwg takes the same fields in the
// same order, under the same tests on filer type and version. A field added here must be added
// there at the same place, or what follows it is misread.
void OdDbPlotSettingsImpl::writePlotSettingsDwg(OdDbDwgFiler* filer) const {
  // The preferred media name goes only to filers that are not file filers, so it survives copying
  // but is not kept in a drawing file.
  if (!isFileFiler(filer))
    filer->writeString(m_preferredMediaName);
  filer->writeString(m_pageSetupName);
  filer->writeString(m_plotDeviceName);
  // The flags are 16 unsigned bits sent through a signed word. 0x8000 goes out as -32768, and the
  // cast on reading makes it 0x8000 again.
  filer->writeInt16(static_cast<OdInt16>(m_plotFlags));
  for (double value :
       {m_leftMargin, m_bottomMargin, m_rightMargin, m_topMargin, m_paperWidth, m_paperHeight})
    filer->writeDouble(value);
  filer->writeString(m_canonicalMediaName);
  filer->writeDouble(m_plotOrigin.x);
  filer->writeDouble(m_plotOrigin.y);
  filer->writeInt16(m_paperUnits);
  filer->writeInt16(m_plotRotation);
  filer->writeInt16(m_plotType);
  for (double value :
       {m_windowLowerLeft.x, m_windowLowerLeft.y, m_windowUpperRight.x, m_windowUpperRight.y})
    filer->writeDouble(value);
  // The record has three forms. Up to kAC1015 the view is a name and there are no shade plot
  // values; later versions hold the view's id and the three values; from kAC1021 the shade plot
  // object's id is added at the end.
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version <= OdDb::kAC1015)
    filer->writeString(viewName(m_plotViewId));
  else
    filer->writeHardPointerId(m_plotViewId);
  filer->writeDouble(m_customScaleNumerator);
  filer->writeDouble(m_customScaleDenominator);
  filer->writeString(m_styleSheetName);
  filer->writeInt16(m_stdScaleType);
  filer->writeDouble(m_stdScaleFactor);
  filer->writeDouble(m_paperImageOrigin.x);
  filer->writeDouble(m_paperImageOrigin.y);
  if (version > OdDb::kAC1015) {
    filer->writeInt16(m_shadePlotMode);
    filer->writeInt16(m_shadePlotResLevel);
    filer->writeInt16(m_shadePlotCustomDpi);
  }
  if (version >= OdDb::kAC1021)
    filer->writeSoftPointerId(m_shadePlotId);
}

// Reads what writePlotSettingsDwg wrote. The dependencies are refreshed only for a file filer, so
// copying through another filer does not touch them.
void OdDbPlotSettingsImpl::readPlotSettingsDwg(OdDbDwgFiler* filer) {
  const bool fileFiler = isFileFiler(filer);
  OdDbDatabase* database = filer->database();
  if (!fileFiler)
    m_preferredMediaName = filer->readString();
  m_pageSetupName = filer->readString();
  m_plotDeviceName = filer->readString();
  // This has to follow the device name, because the dependency is taken from m_plotDeviceName.
  if (fileFiler)
    updatePlotConfigDependency(database);
  m_plotFlags = static_cast<OdUInt16>(filer->readInt16());
  for (double* value : {&m_leftMargin, &m_bottomMargin, &m_rightMargin, &m_topMargin, &m_paperWidth,
                        &m_paperHeight})
    *value = filer->readDouble();
  m_canonicalMediaName = filer->readString();
  m_plotOrigin.x = filer->readDouble();
  m_plotOrigin.y = filer->readDouble();
  m_paperUnits = filer->readInt16();
  m_plotRotation = filer->readInt16();
  m_plotType = filer->readInt16();
  for (double* value :
       {&m_windowLowerLeft.x, &m_windowLowerLeft.y, &m_windowUpperRight.x, &m_windowUpperRight.y})
    *value = filer->readDouble();
  const OdDb::DwgVersion version = filer->dwgVersion();
  // An old record gives a name, which is looked up in the view table at once; the filer's database
  // must therefore be set for the view to be found.
  if (version <= OdDb::kAC1015)
    setPlotViewByName(database, filer->readString());
  else
    m_plotViewId = filer->readHardPointerId();
  m_customScaleNumerator = filer->readDouble();
  m_customScaleDenominator = filer->readDouble();
  m_styleSheetName = filer->readString();
  if (fileFiler)
    updatePlotStyleDependency(database);
  m_stdScaleType = filer->readInt16();
  m_stdScaleFactor = filer->readDouble();
  m_paperImageOrigin.x = filer->readDouble();
  m_paperImageOrigin.y = filer->readDouble();
  if (version > OdDb::kAC1015) {
    m_shadePlotMode = filer->readInt16();
    m_shadePlotResLevel = filer->readInt16();
    m_shadePlotCustomDpi = filer->readInt16();
  } else {
    // An old record has no such values, so the fields are set to the defaults instead of keeping
    // what the object held. composeForLoad may then replace them from the round trip record.
    m_shadePlotMode = kDefaultShadePlotMode;
    m_shadePlotResLevel = kDefaultResLevel;
    m_shadePlotCustomDpi = kDefaultCustomDpi;
  }
  // Below kAC1021 the id is not touched here; for such files it comes from the round trip record,
  // if there is one.
  if (version >= OdDb::kAC1021)
    m_shadePlotId = filer->readSoftPointerId();
}

// DXF carries the same settings as DWG, except that the preferred media name is left out for all
// filers. The group codes are the link to readPlotSettingsDxf, so order matters less here than in
// DWG.
void OdDbPlotSettingsImpl::writePlotSettingsDxf(OdDbDxfFiler* filer) const {
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(1, m_pageSetupName);
  filer->writeString(2, m_plotDeviceName);
  filer->writeString(4, m_canonicalMediaName);
  // DXF names the view in all versions, while DWG changes to an id after kAC1015.
  filer->writeString(6, viewName(m_plotViewId));
  filer->writeDouble(40, m_leftMargin);
  filer->writeDouble(41, m_bottomMargin);
  filer->writeDouble(42, m_rightMargin);
  filer->writeDouble(43, m_topMargin);
  filer->writeDouble(44, m_paperWidth);
  filer->writeDouble(45, m_paperHeight);
  filer->writeDouble(46, m_plotOrigin.x);
  filer->writeDouble(47, m_plotOrigin.y);
  filer->writeDouble(48, m_windowLowerLeft.x);
  filer->writeDouble(49, m_windowLowerLeft.y);
  filer->writeDouble(140, m_windowUpperRight.x);
  filer->writeDouble(141, m_windowUpperRight.y);
  filer->writeDouble(142, m_customScaleNumerator);
  filer->writeDouble(143, m_customScaleDenominator);
  filer->writeInt16(70, static_cast<OdInt16>(m_plotFlags));
  filer->writeInt16(72, m_paperUnits);
  filer->writeInt16(73, m_plotRotation);
  filer->writeInt16(74, m_plotType);
  filer->writeString(7, m_styleSheetName);
  filer->writeInt16(75, m_stdScaleType);
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version > OdDb::kAC1015) {
    filer->writeInt16(76, m_shadePlotMode);
    filer->writeInt16(77, m_shadePlotResLevel);
    filer->writeInt16(78, m_shadePlotCustomDpi);
  }
  filer->writeDouble(147, m_stdScaleFactor);
  filer->writeDouble(148, m_paperImageOrigin.x);
  filer->writeDouble(149, m_paperImageOrigin.y);
  // A null id is left out altogether, so a reader finds no group 333 and keeps the id it has.
  if (version >= OdDb::kAC1021 && !m_shadePlotId.isNull())
    filer->writeObjectId(333, m_shadePlotId);
}

OdResult OdDbPlotSettingsImpl::readPlotSettingsDxf(OdDbDxfFiler* filer) {
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  // The defaults are set before the groups are read, since a file up to kAC1015 has no groups 76
  // to 78; where they are present they overwrite these values.
  m_shadePlotMode = kDefaultShadePlotMode;
  m_shadePlotResLevel = kDefaultResLevel;
  m_shadePlotCustomDpi = kDefaultCustomDpi;
  const bool fileFiler = isFileFiler(filer);
  OdDbDatabase* database = filer->database();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(m_pageSetupName);
      break;
    case 2:
      filer->readString(m_plotDeviceName);
      if (fileFiler)
        updatePlotConfigDependency(database);
      break;
    case 4:
      filer->readString(m_canonicalMediaName);
      break;
    case 6:
      // The lookup runs as soon as the group is met and needs only the filer's database, so the
      // place of group 6 among the others does not matter.
      setPlotViewByName(database, filer->readStringValue());
      break;
    case 7:
      filer->readString(m_styleSheetName);
      if (fileFiler)
        updatePlotStyleDependency(database);
      break;
    case 40:
      m_leftMargin = filer->readDouble();
      break;
    case 41:
      m_bottomMargin = filer->readDouble();
      break;
    case 42:
      m_rightMargin = filer->readDouble();
      break;
    case 43:
      m_topMargin = filer->readDouble();
      break;
    case 44:
      m_paperWidth = filer->readDouble();
      break;
    case 45:
      m_paperHeight = filer->readDouble();
      break;
    case 46:
      m_plotOrigin.x = filer->readDouble();
      break;
    case 47:
      m_plotOrigin.y = filer->readDouble();
      break;
    case 48:
      m_windowLowerLeft.x = filer->readDouble();
      break;
    case 49:
      m_windowLowerLeft.y = filer->readDouble();
      break;
    case 140:
      m_windowUpperRight.x = filer->readDouble();
      break;
    case 141:
      m_windowUpperRight.y = filer->readDouble();
      break;
    case 142:
      m_customScaleNumerator = filer->readDouble();
      break;
    case 143:
      m_customScaleDenominator = filer->readDouble();
      break;
    case 70:
      m_plotFlags = static_cast<OdUInt16>(filer->readInt16());
      break;
    case 72:
      m_paperUnits = filer->readInt16();
      break;
    case 73:
      m_plotRotation = filer->readInt16();
      break;
    case 74:
      m_plotType = filer->readInt16();
      break;
    case 75:
      m_stdScaleType = filer->readInt16();
      break;
    case 76:
      m_shadePlotMode = filer->readInt16();
      break;
    case 77:
      m_shadePlotResLevel = filer->readInt16();
      break;
    case 78:
      m_shadePlotCustomDpi = filer->readInt16();
      break;
    case 147:
      m_stdScaleFactor = filer->readDouble();
      break;
    case 148:
      m_paperImageOrigin.x = filer->readDouble();
      break;
    case 149:
      m_paperImageOrigin.y = filer->readDouble();
      break;
    case 333:
      m_shadePlotId = filer->readObjectId();
      break;
    // Unknown groups are passed over, so a record with additional groups still reads with eOk.
    default:
      break;
    }
  }
  return eOk;
}

// Packs the shade plot values that the target version's record cannot hold into a chain of tagged
// items and stores it in the extension dictionary. In full the chain is 102, 330, 102, 70, 102,
// 70, 102, 70: the object id, then mode, resolution level and dpi. composeForLoad depends on
// exactly this order.
void OdDbPlotSettingsImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                            OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  OdDbDatabase* db = database();
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  // The record is made only for an object that is resident in a database whose host has
  // SAVEROUNDTRIP switched on; otherwise the older format simply loses these values.
  if (!isResident() || !host || !host->getSAVEROUNDTRIP())
    return;
  OdResBufPtr head;
  OdResBufPtr last;
  // Links an item to the end of the chain. The first item becomes the head, and the last one is
  // remembered so that the chain is not walked again for each append.
  const auto append = [&](const OdResBufPtr& item) {
    if (head.isNull())
      head = item;
    else
      last->setNext(item.get());
    last = item;
  };
  // These versions come before the id has its own field in the record. For those after kAC1015 the
  // three numbers are in the record, so the chain may be just the tag and the id.
  if (version >= OdDb::kAC1010 && version <= OdDb::kAC1018b && !m_shadePlotId.isNull()) {
    append(OdResBuf::newRbFromOdString(102, OdString(kShadePlotIdTag)));
    append(OdResBuf::newRbObjectId(330, m_shadePlotId));
  }
  // The three numbers are written together even if only one differs from its default, because
  // composeForLoad finds them by position. A dpi of 600 with default mode and level still gives
  // all six items.
  if (version <= OdDb::kAC1015 &&
      (m_shadePlotMode != kDefaultShadePlotMode || m_shadePlotResLevel != kDefaultResLevel ||
       m_shadePlotCustomDpi != kDefaultCustomDpi)) {
    append(OdResBuf::newRbFromOdString(102, OdString(kShadePlotTag)));
    append(OdResBuf::newRbInt16(70, m_shadePlotMode));
    append(OdResBuf::newRbFromOdString(102, OdString(kResLevelTag)));
    append(OdResBuf::newRbInt16(70, m_shadePlotResLevel));
    append(OdResBuf::newRbFromOdString(102, OdString(kCustomDpiTag)));
    append(OdResBuf::newRbInt16(70, m_shadePlotCustomDpi));
  }
  // With nothing to keep, no extension dictionary or record is created.
  if (head.isNull())
    return;
  object->openOrCreateExtensionXrecord(OdString(kRoundTripRecord))->setFromResBufChain(head.get());
}

// Takes the round trip record back into the fields and then removes it, so that it does not stay
// in the loaded drawing. It runs after the fields were read, and so replaces the defaults the
// readers set for an old version.
void OdDbPlotSettingsImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  const OdDbXrecordPtr record = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripRecord), OdDb::kForWrite).get());
  if (record.isNull())
    return;
  const OdResBufPtr first = record->getResBufChain();
  // The first item is the leading tag, so the walk starts at the second. Its group code tells
  // which part comes first: 330 for the object id, 70 for the three numbers.
  OdResBufPtr item = first.isNull() ? OdResBufPtr() : first->next();
  if (!item.isNull() && item->groupCode() == 330) {
    m_shadePlotId = item->getObjectId(database());
    // On to the item after the next 102.
    do
      item = item->next();
    while (!item.isNull() && item->groupCode() != 102);
    // The loop above stops at the tag before the mode, and this step goes on to the mode itself. A
    // chain with only the id has ended by then, and the numbers stay as they were read.
    if (!item.isNull())
      item = item->next();
  }
  if (!item.isNull() && item->groupCode() == 70) {
    m_shadePlotMode = item->getInt16();
    // Values are two items apart with a tag between them: from the mode, the next item is a tag
    // and the one after it the level. Each step is tested for null, so a short chain sets what it
    // has and leaves the rest.
    const OdResBufPtr level = item->next().isNull() ? OdResBufPtr() : item->next()->next();
    if (!level.isNull()) {
      m_shadePlotResLevel = level->getInt16();
      const OdResBufPtr dpi = level->next().isNull() ? OdResBufPtr() : level->next()->next();
      if (!dpi.isNull())
        m_shadePlotCustomDpi = dpi->getInt16();
    }
  }
  // The record is removed whether or not its items were understood. Its entry has to leave the
  // dictionary before the last call, which removes the extension dictionary only if it is empty.
  record->erase(true);
  dictionary->removeEntryByName(OdString(kRoundTripRecord));
  dictionary->downgradeToRead();
  object->eraseEmptyExtensionDictionary();
}

// --- getters ---

void OdDbPlotSettings::paperMargins(double& left, double& bottom, double& right,
                                    double& top) const {
  const OdDbPlotSettingsImpl* impl = settingsImpl(requireOpenForRead());
  left = impl->m_leftMargin;
  bottom = impl->m_bottomMargin;
  right = impl->m_rightMargin;
  top = impl->m_topMargin;
}

void OdDbPlotSettings::paperSize(double& width, double& height) const {
  const OdDbPlotSettingsImpl* impl = settingsImpl(requireOpenForRead());
  width = impl->m_paperWidth;
  height = impl->m_paperHeight;
}

OdString OdDbPlotSettings::canonicalMediaName() const {
  return settingsImpl(requireOpenForRead())->m_canonicalMediaName;
}

void OdDbPlotSettings::plotOrigin(double& x, double& y) const {
  const OdDbPlotSettingsImpl* impl = settingsImpl(requireOpenForRead());
  x = impl->m_plotOrigin.x;
  y = impl->m_plotOrigin.y;
}

// The stored number is cast without a range check, as in the other enum getters, so a file's
// unusual value reaches the caller unchanged.
OdDbPlotSettings::PlotPaperUnits OdDbPlotSettings::paperUnits() const {
  return static_cast<PlotPaperUnits>(settingsImpl(requireOpenForRead())->m_paperUnits);
}

OdDbPlotSettings::PlotRotation OdDbPlotSettings::plotRotation() const {
  return static_cast<PlotRotation>(settingsImpl(requireOpenForRead())->m_plotRotation);
}

OdDbPlotSettings::PlotType OdDbPlotSettings::plotType() const {
  return static_cast<PlotType>(settingsImpl(requireOpenForRead())->m_plotType);
}

OdDbPlotSettings::StdScaleType OdDbPlotSettings::standardScaleType() const {
  return static_cast<StdScaleType>(settingsImpl(requireOpenForRead())->m_stdScaleType);
}

void OdDbPlotSettings::plotWindow(double& lowerLeftX, double& lowerLeftY, double& upperRightX,
                                  double& upperRightY) const {
  const OdDbPlotSettingsImpl* impl = settingsImpl(requireOpenForRead());
  lowerLeftX = impl->m_windowLowerLeft.x;
  lowerLeftY = impl->m_windowLowerLeft.y;
  upperRightX = impl->m_windowUpperRight.x;
  upperRightY = impl->m_windowUpperRight.y;
}

void OdDbPlotSettings::customScale(double& numerator, double& denominator) const {
  const OdDbPlotSettingsImpl* impl = settingsImpl(requireOpenForRead());
  numerator = impl->m_customScaleNumerator;
  denominator = impl->m_customScaleDenominator;
}

double OdDbPlotSettings::standardScaleFactor() const {
  return settingsImpl(requireOpenForRead())->m_stdScaleFactor;
}

OdString OdDbPlotSettings::styleSheetName() const {
  return settingsImpl(requireOpenForRead())->m_styleSheetName;
}

double OdDbPlotSettings::leftMargin() const {
  return settingsImpl(requireOpenForRead())->m_leftMargin;
}

OdString OdDbPlotSettings::plotDeviceName() const {
  const OdString& name = settingsImpl(requireOpenForRead())->m_plotDeviceName;
  // The comparison ignores case, so "None_Device" reads as "None" too. Only the answer is changed;
  // the stored name, and so what is filed, stays the same.
  if (odrxCompareNoCase(name.wideChars(), kNoDevice) == 0)
    return OdString(u"None");
  return name;
}

// The name is looked up through the id on each call, so it follows a renamed view; without a view
// it is empty.
OdString OdDbPlotSettings::plotViewName() const {
  return viewName(settingsImpl(requireOpenForRead())->m_plotViewId);
}

OdDbObjectId OdDbPlotSettings::plotViewId() const {
  return settingsImpl(requireOpenForRead())->m_plotViewId;
}

void OdDbPlotSettings::paperImageOrigin(double& x, double& y) const {
  const OdDbPlotSettingsImpl* impl = settingsImpl(requireOpenForRead());
  x = impl->m_paperImageOrigin.x;
  y = impl->m_paperImageOrigin.y;
}

OdUInt16 OdDbPlotSettings::plotFlags() const {
  return settingsImpl(requireOpenForRead())->m_plotFlags;
}

// --- flags ---

namespace {

// Reads through plotFlags, so each flag getter also makes the open-for-read check.
bool flag(const OdDbPlotSettings* settings, OdUInt16 bit) {
  return (settings->plotFlags() & bit) != 0;
}

} // namespace

// Defines a setter that changes one bit and leaves the others alone. With flags 5 and bit 4, off
// gives 1 and on gives 5 again. The cast is needed because the operators work in int, where ~(Bit)
// has all the higher bits set.
#define ODDB_PLOT_FLAG_SETTER(Setter, Bit)                                                         \
  void OdDbPlotSettings::Setter(bool on) {                                                         \
    requireOpenForWrite();                                                                         \
    OdUInt16& flags = settingsImpl(m_pImpl)->m_plotFlags;                                          \
    flags = static_cast<OdUInt16>(on ? (flags | (Bit)) : (flags & ~(Bit)));                        \
  }

bool OdDbPlotSettings::isShowPlotStyles() const {
  return flag(this, kShowPlotStyles);
}
ODDB_PLOT_FLAG_SETTER(setShowPlotStyles, kShowPlotStyles)
bool OdDbPlotSettings::isPlotCentered() const {
  return flag(this, kPlotCentered);
}
bool OdDbPlotSettings::isPlotHidden() const {
  return flag(this, kPlotHidden);
}
ODDB_PLOT_FLAG_SETTER(setPlotHidden, kPlotHidden)
bool OdDbPlotSettings::isUseStandardScale() const {
  return flag(this, kUseStandardScale);
}
bool OdDbPlotSettings::isPlotWithStyles() const {
  return flag(this, kPlotPlotStyles);
}
ODDB_PLOT_FLAG_SETTER(setPlotWithStyles, kPlotPlotStyles)
bool OdDbPlotSettings::isScaleLineweights() const {
  return flag(this, kScaleLineweights);
}
ODDB_PLOT_FLAG_SETTER(setScaleLineweights, kScaleLineweights)
bool OdDbPlotSettings::isPrintLineweights() const {
  return flag(this, kPrintLineweights);
}
ODDB_PLOT_FLAG_SETTER(setPrintLineweights, kPrintLineweights)
bool OdDbPlotSettings::isPaperSpaceLast() const {
  return flag(this, kDrawViewportsFirst);
}
// The bit says that viewports are drawn first, which is the same as paper space coming last, so
// the value is passed on without being inverted.
ODDB_PLOT_FLAG_SETTER(setPaperSpaceLast, kDrawViewportsFirst)
bool OdDbPlotSettings::isModelLayout() const {
  return flag(this, kModelType);
}
ODDB_PLOT_FLAG_SETTER(setModelLayout, kModelType)

#undef ODDB_PLOT_FLAG_SETTER

void OdDbPlotSettings::setPaperImageOrigin(double x, double y) {
  requireOpenForWrite();
  settingsImpl(m_pImpl)->m_paperImageOrigin = OdGePoint2d(x, y);
}

// --- shade plot ---

OdDbPlotSettings::ShadePlotType OdDbPlotSettings::shadePlotMode() const {
  return static_cast<ShadePlotType>(settingsImpl(requireOpenForRead())->m_shadePlotMode);
}

// This form is for modes that need no object. The two modes that refer to one are refused before
// the object is touched; they need the form with an id.
OdResult OdDbPlotSettings::setShadePlotMode(ShadePlotType mode) {
  if (mode == kVisualStyle || mode == kRenderPreset)
    return eInvalidInput;
  requireOpenForWrite();
  OdDbPlotSettingsImpl* impl = settingsImpl(m_pImpl);
  impl->m_shadePlotMode = mode;
  // The id is cleared with the mode, or isWireframePlot would go on answering from the object of
  // the earlier mode.
  impl->m_shadePlotId = OdDbObjectId();
  return eOk;
}

// Mode and id are stored as given, with no check that they fit together; that is up to the caller.
OdResult OdDbPlotSettings::setShadePlotMode(ShadePlotType mode, const OdDbObjectId& shadePlotId) {
  requireOpenForWrite();
  OdDbPlotSettingsImpl* impl = settingsImpl(m_pImpl);
  impl->m_shadePlotMode = mode;
  impl->m_shadePlotId = shadePlotId;
  return eOk;
}

OdDbPlotSettings::ShadePlotResLevel OdDbPlotSettings::shadePlotResolution() const {
  return static_cast<ShadePlotResLevel>(settingsImpl(requireOpenForRead())->m_shadePlotResLevel);
}

void OdDbPlotSettings::setShadePlotResolution(ShadePlotResLevel level) {
  requireOpenForWrite();
  settingsImpl(m_pImpl)->m_shadePlotResLevel = level;
}

OdInt16 OdDbPlotSettings::shadePlotDpi() const {
  return settingsImpl(requireOpenForRead())->m_shadePlotCustomDpi;
}

// Set the resolution to kCustom first, since with another level the dpi is refused with
// eNotApplicable. After that 99 throws eInvalidInput and 100 is stored; the only upper limit is
// that of OdInt16. Both checks come before the object is opened for writing.
void OdDbPlotSettings::setShadePlotDpi(OdInt16 dpi) {
  if (shadePlotResolution() != kCustom)
    throw OdError(eNotApplicable);
  if (dpi < kMinCustomDpi)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  settingsImpl(m_pImpl)->m_shadePlotCustomDpi = dpi;
}

OdDbObjectId OdDbPlotSettings::shadePlotObjectId() const {
  return settingsImpl(requireOpenForRead())->m_shadePlotId;
}

// The shade plot object alone decides. Without a valid id, or when the object does not open, the
// answer is wire frame; a visual style answers for itself, render settings are never wire frame,
// and an object of another kind throws.
bool OdDbPlotSettings::isWireframePlot() const {
  const OdDbObjectId shadePlotId = settingsImpl(requireOpenForRead())->m_shadePlotId;
  if (!shadePlotId.isValid())
    return true;
  // Erased objects are opened as well, so a style that has been erased still gives its own answer.
  const OdDbObjectPtr object = shadePlotId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  if (object.isNull())
    return true;
  if (const OdDbVisualStylePtr style = OdDbVisualStyle::cast(object.get()))
    return style->isWireframe();
  if (!OdDbRenderSettings::cast(object.get()).isNull())
    return false;
  // A style read from a file as a proxy keeps its settings to itself: it plots as the wire frame
  // a missing style gives; render settings read so still plot rendered.
  if (oddbIsKindOrProxyOf(object.get(), OdString(u"AcDbRenderSettings")))
    return false;
  if (oddbIsKindOrProxyOf(object.get(), OdString(u"AcDbVisualStyle")))
    return true;
  // Getting here means the id refers to something that is neither a visual style nor render
  // settings, not even as a proxy.
  throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbVisualStyle::classDescriptor());
}

// --- copying, closing, erasing ---

void OdDbPlotSettings::copyFromObject(const OdRxObject* source) {
  // A null source or one of another class throws before this object is opened for writing, so it
  // stays unchanged.
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdDbPlotSettingsPtr settings = OdDbPlotSettings::cast(source);
  if (settings.isNull())
    throw OdError(eWrongObjectType);
  requireOpenForWrite();
  OdDbObjectImpl* sourceImpl = OdDbObjectImpl::getImpl(settings.get());
  OdDbDatabase* sourceDb = sourceImpl->database();
  // The source's database is preferred for the filer, and this object's own serves when the source
  // has none. Writer and reader use the same filer, so their tests on type and version come out
  // alike.
  const OdSmartPtr<OdDbDwgCopyFilerForClone> filer =
      OdDbDwgCopyFilerForClone::createObject(sourceDb ? sourceDb : m_pImpl->database());
  // The qualified call writes only the base object's part. The source may be of a derived class,
  // and a virtual call would add that class's fields, which the reads below do not expect.
  settings->OdDbObject::writeDwgFields(filer.get());
  settingsImpl(sourceImpl)->writePlotSettingsDwg(filer.get());
  // An object without a database takes over the source's; one that has a database keeps it.
  if (sourceDb && !m_pImpl->database())
    m_pImpl->m_pDatabase = sourceDb;
  // The filer must go back to its start before reading, and the two reads follow in the order of
  // the two writes.
  filer->rewind();
  OdDbObject::readDwgFields(filer.get());
  settingsImpl(m_pImpl)->readPlotSettingsDwg(filer.get());
  // Reported last, so that whoever is told of the copy finds this object complete.
  sourceImpl->fireCopied(settings.get(), this);
}

void OdDbPlotSettings::handleClose() {
  OdDbObject::handleClose();
  // An erased object stays out of the list (erasing closes it, and un-erasing registers it).
  if (isErased())
    return;
  OdDbPlotSettingsImpl* impl = settingsImpl(m_pImpl);
  // The device's dependency is registered at closing, not when the name is read;
  // updatePlotConfigDependency only assigns it.
  impl->m_plotConfigDependency.registerEntry(impl->database());
}

// The base class decides first, and if it refuses, the dependency is left alone. The same call
// serves both directions, as erasing is false when the object is brought back.
OdResult OdDbPlotSettings::handleErase(bool erasing) {
  if (const OdResult result = OdDbObject::handleErase(erasing); result != eOk)
    return result;
  OdDbPlotSettingsImpl* impl = settingsImpl(m_pImpl);
  impl->m_plotConfigDependency.setErased(erasing, impl->database());
  return eOk;
}

void OdDbPlotSettings::handOverDataTo(OdDbObject* newObject) {
  OdDbObject::handOverDataTo(newObject);
  OdDbPlotSettingsImpl* impl = settingsImpl(m_pImpl);
  // The new object takes this one's place, so this one's dependency is marked erased, as if the
  // object itself had been erased.
  impl->m_plotConfigDependency.setErased(/*erasing=*/true, impl->database());
}

// --- filing ---

void OdDbPlotSettings::writeDwgFields(OdDbDwgFiler* filer) const {
  // The base fields come first here and in the other three filing methods; a derived class has to
  // put its own fields after them.
  OdDbObject::writeDwgFields(filer);
  settingsImpl(m_pImpl)->writePlotSettingsDwg(filer);
}

OdResult OdDbPlotSettings::readDwgFields(OdDbDwgFiler* filer) {
  // If the base fields fail, the settings are not read, since the filer is then not known to stand
  // at their start.
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  settingsImpl(m_pImpl)->readPlotSettingsDwg(filer);
  return eOk;
}

void OdDbPlotSettings::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  settingsImpl(m_pImpl)->writePlotSettingsDxf(filer);
}

OdResult OdDbPlotSettings::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // The result is passed on, though the settings part answers eOk even when its marker is absent.
  return settingsImpl(m_pImpl)->readPlotSettingsDxf(filer);
}
