// Text style records: the drawing-side style they keep, the shape-file and vertical flags merged
// with the record flags, the TrueType description in the "ACAD" extended data, DWG and DXF
// filing, drawing, erase and close rules, and the audit.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "graphics/vectorise/OdFontServices.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExFontLookup.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/OdTtfFaceDescriptor.h"
#include "runtime/text/OdCodePage.h"

namespace {

using Impl = OdDbTextStyleTableRecordImpl;

// Keeps a text style as one implementation object that is both the graphics style used for drawing
// and the table record's data, so accessors, filers and audit work on the same values. Setting a
// font also refreshes the extended data and the dependency entry naming the font file. Loading is
// lazy: drawing or filling a style loads the fonts under the record's lock, and closing a modified
// record clears the loaded state so the next use loads again. Files carry the face and descriptor
// in extended data, while other DWG filers carry them as extra fields. Shape-file styles pass
// through the same paths but are exempt from the naming rules.
constexpr OdUInt8 kShapeFileBit = 0x01;
constexpr OdUInt8 kVerticalBit = 0x04;
// Generation flags of DWG and DXF 71.
constexpr OdUInt8 kGenerationBackward = 0x02;
// Has the same value as the vertical bit above but belongs to a different byte: group 71 holds the
// generation flags, group 70 the record flags. The two sets must not be mixed.
constexpr OdUInt8 kGenerationUpsideDown = 0x04;
const OdString kAcadApp(u"ACAD");
constexpr int kXDataTypeface = 1000;
constexpr int kXDataDescriptor = 1071;

constexpr double kMinWidthFactor = 0.01;
constexpr double kMaxWidthFactor = 100.0;
// Heights at or below this count as zero in the audit.
constexpr double kSizeTolerance = 1e-10;

Impl* implOf(const OdDbTextStyleTableRecord* record) {
  return Impl::getImpl(record);
}

// Packs both mirror states into one byte for the DWG and DXF writers: backward alone gives 2,
// upside down alone 4, both 6.
OdUInt8 generationFlags(const Impl* impl) {
  return static_cast<OdUInt8>((impl->isBackward() ? kGenerationBackward : 0) |
                              (impl->isUpsideDown() ? kGenerationUpsideDown : 0));
}

// The inverse of generationFlags. Bits other than 2 and 4 are ignored, and a clear bit switches
// its state off, so 0 resets both.
void setGenerationFlags(Impl* impl, int flags) {
  impl->setBackward((flags & kGenerationBackward) != 0);
  impl->setUpsideDown((flags & kGenerationUpsideDown) != 0);
}

// The style names `fileName` again, keeping the font loaded for it, its face and its state.
void keepFontFileName(OdGiTextStyle& style, const OdString& fileName) {
  // Everything is read out before the name changes, so that nothing the later setters do to the
  // style can lose it. The loaded state is put back last, after the font and its path are in
  // place.
  const bool loaded = style.isFontsLoaded();
  const OdFontPtr font = style.font();
  const OdString path = style.cachedFontPath();
  const OdString typeface = style.typeface();
  const OdUInt32 descriptorFlags = style.descriptorFlags();
  const bool shx = style.isShxFont();
  style.setFontFileName(fileName);
  style.setFontDescriptor(descriptorFlags, typeface);
  style.setIsShxFont(shx);
  style.setFont(font.get());
  style.setFontPath(path);
  style.setFontsLoaded(loaded);
}

// The fonts of the record's style loaded for its database, with the drawing's code page. A font
// found for the record's face under another file is used, while the record goes on naming the
// file the drawing names.
void loadRecordFonts(Impl* impl) {
  OdDbDatabase* database = impl->database();
  // Without font services (a drawing read with no fonts at hand) the style stays unloaded.
  if (!database || impl->isFontsLoaded() || odgiFontServices().isNull())
    return;
  // The name is remembered because loading may replace it with the file actually found. Without
  // putting it back, the substitute would be filed as if the drawing had named it.
  const OdString fileName = impl->fontFileName();
  impl->loadFonts(database);
  if (impl->fontFileName() != fileName)
    keepFontFileName(*impl, fileName);
  impl->setCodePage(database->getDWGCODEPAGE());
}

} // namespace

// Adds the extension only when the fourth character from the end is not a dot: "simplex" becomes
// "simplex.shx", "arial.ttf" stays as it is. An empty name stays empty, so a style with no font
// does not turn into one named ".shx".
OdString oddbFontFileNameWithShx(const OdString& name) {
  const int length = name.length();
  if (length == 0 || (length >= 4 && name.wideChars()[length - 4] == u'.'))
    return name;
  return name + OdString(u".shx");
}

// --- implementation ---

OdUInt8 OdDbTextStyleTableRecordImpl::getFlags() const {
  // The shape-file and vertical bits are not held in the base flags; they are merged in here from
  // the style, which is their only home. setFlags is the counterpart.
  OdUInt8 flags = OdDbSymbolTableRecordImpl::m_flags;
  if (isShapeStyle())
    flags |= kShapeFileBit;
  if (isVertical())
    flags |= kVerticalBit;
  return flags;
}

void OdDbTextStyleTableRecordImpl::setFlags(OdUInt8 flags) {
  setVertical((flags & kVerticalBit) != 0);
  setShapeStyle((flags & kShapeFileBit) != 0);
  // The mask 0xFA drops bits 0x01 and 0x04, which now live in the style. Flags of 0x45 set both
  // states and store 0x40; getFlags then gives 0x45 again. Storing the bits here too would let
  // them outlast a later change through the setters.
  OdDbSymbolTableRecordImpl::m_flags = static_cast<OdUInt8>(flags & 0xFA);
}

// A shape-file style reports an empty name whatever its name field holds, so the text
// renameForBind puts there does not show through this method.
const OdString& OdDbTextStyleTableRecordImpl::storedName() const {
  return isShapeStyle() ? OdString::kEmpty : OdDbSymbolTableRecordImpl::storedName();
}

// Shape-file styles have no name of their own, so the naming rules, which are meant for named
// records, are not applied to them.
void OdDbTextStyleTableRecordImpl::validateName(const OdString& name) const {
  if (!isShapeStyle())
    OdDbSymbolTableRecordImpl::validateName(name);
}

// Skipped for shape-file styles for the same reason as validateName: their empty name is normal
// and must not be reported as an error.
void OdDbTextStyleTableRecordImpl::auditName(OdDbSymbolTableRecord* record,
                                             OdAuditInfo* auditInfo) {
  if (!isShapeStyle())
    OdDbSymbolTableRecordImpl::auditName(record, auditInfo);
}

void OdDbTextStyleTableRecordImpl::setXrefBlockIdFromName(OdDbSymbolTable* blockTable) {
  OdDbSymbolTableRecordImpl::setXrefBlockIdFromName(blockTable);
  // A shape-file style for which the base method found no xref block is marked erased straight in
  // its stub. This does not pass through handleErase, so neither its refusals nor its dependency
  // updates take part.
  if (m_xrefBlockId.isNull() && isShapeStyle()) {
    if (OdDbStub* stub = m_id.stub())
      stub->setFlags(OdDbStub::kErased);
  }
}

// A shape-file clone skips the base name resolution and simply gets an empty name. Both the clone
// and its owning table must open for write, otherwise this throws.
void OdDbTextStyleTableRecordImpl::resolveCloneName(OdDbIdPair& idPair, OdDbIdMapping& idMap,
                                                    OdDbIdMapping& selfMapping) {
  if (!isShapeStyle()) {
    OdDbSymbolTableRecordImpl::resolveCloneName(idPair, idMap, selfMapping);
    return;
  }
  const OdDbObjectPtr clone = idPair.value().openObjectOrThrow(OdDb::kForWrite);
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::castChecked(clone);
  OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString());
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::castChecked(clone->ownerId().openObjectOrThrow(OdDb::kForWrite));
  // The name was changed behind the table's back, so its sorted state can no longer be relied on.
  OdDbSymbolTableImpl::getImpl(table)->m_sorted = false;
}

bool OdDbTextStyleTableRecordImpl::renameForBind(OdInt32 cloneContext,
                                                 OdInt32 duplicateRecordPolicy,
                                                 const OdString& baseName, OdInt32 number,
                                                 const OdString& prefix) {
  if (!isShapeStyle())
    return OdDbSymbolTableRecordImpl::renameForBind(cloneContext, duplicateRecordPolicy, baseName,
                                                    number, prefix);
  // Only a bind with the xref-prefix policy gives the shape style this fixed text. In every other
  // case the name stays, and the method still returns true.
  if (cloneContext == OdDb::kDcBindXref && duplicateRecordPolicy == OdDb::kDrcXrefPrefix)
    m_name = OdString(u"SHAPE|REF");
  return true;
}

// Brings the "ACAD" extended data in line with the style: the application name, then the face as
// 1000, then the descriptor as 1071. It is written as soon as either the face or the descriptor is
// set. The filers depend on it, because the file formats have no field of their own for these two
// values.
void OdDbTextStyleTableRecordImpl::updateFontXData(OdDbObject* record) {
  if (!typeface().isEmpty() || descriptorFlags() != 0) {
    OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, kAcadApp);
    chain->setNext(OdResBuf::newRbFromOdString(kXDataTypeface, typeface()).get())
        ->setNext(
            OdResBuf::newRbInt32(kXDataDescriptor, static_cast<OdInt32>(descriptorFlags())).get());
    record->setXData(chain.get());
    return;
  }
  // A chain holding nothing but the application name removes that application's data. This is done
  // only when there is data to remove, so a plain SHX style is not touched.
  if (!record->getXData(kAcadApp).isNull())
    record->setXData(OdResBuf::newRbFromOdString(1001, kAcadApp).get());
}

// Takes the face and descriptor from an "ACAD" chain, the reverse of updateFontXData. The values
// start from the style's current ones, so a chain with only one of the two items leaves the other
// as it was. A null chain, or one with neither item, changes nothing.
void OdDbTextStyleTableRecordImpl::readFontXData(const OdResBuf* chain) {
  OdString face = typeface();
  OdUInt32 descriptor = descriptorFlags();
  bool found = false;
  // The first item is the application name, so the search starts at the second. If a group code
  // occurs more than once, the last one counts.
  for (OdResBufPtr item = chain ? chain->next() : OdResBufPtr(); !item.isNull();
       item = item->next()) {
    if (item->groupCode() == kXDataTypeface) {
      face = item->getString();
      found = true;
    } else if (item->groupCode() == kXDataDescriptor) {
      descriptor = static_cast<OdUInt32>(item->getInt32());
      found = true;
    }
  }
  if (found)
    setFontDescriptor(descriptor, face);
}

// --- properties ---

bool OdDbTextStyleTableRecord::isShapeFile() const {
  return static_cast<Impl*>(requireOpenForRead())->isShapeStyle();
}

void OdDbTextStyleTableRecord::setIsShapeFile(bool shapeFile) {
  requireOpenForWrite();
  implOf(this)->setShapeStyle(shapeFile);
}

bool OdDbTextStyleTableRecord::isVertical() const {
  return static_cast<Impl*>(requireOpenForRead())->isVertical();
}

void OdDbTextStyleTableRecord::setIsVertical(bool vertical) {
  requireOpenForWrite();
  implOf(this)->setVertical(vertical);
}

bool OdDbTextStyleTableRecord::isBackwards() const {
  return static_cast<Impl*>(requireOpenForRead())->isBackward();
}

void OdDbTextStyleTableRecord::setIsBackwards(bool backwards) {
  requireOpenForWrite();
  implOf(this)->setBackward(backwards);
}

bool OdDbTextStyleTableRecord::isUpsideDown() const {
  return static_cast<Impl*>(requireOpenForRead())->isUpsideDown();
}

void OdDbTextStyleTableRecord::setIsUpsideDown(bool upsideDown) {
  requireOpenForWrite();
  implOf(this)->setUpsideDown(upsideDown);
}

double OdDbTextStyleTableRecord::textSize() const {
  return static_cast<Impl*>(requireOpenForRead())->textSize();
}

void OdDbTextStyleTableRecord::setTextSize(double size) {
  requireOpenForWrite();
  implOf(this)->setTextSize(size);
}

double OdDbTextStyleTableRecord::xScale() const {
  return static_cast<Impl*>(requireOpenForRead())->xScale();
}

void OdDbTextStyleTableRecord::setXScale(double factor) {
  requireOpenForWrite();
  implOf(this)->setXScale(factor);
}

double OdDbTextStyleTableRecord::obliquingAngle() const {
  return static_cast<Impl*>(requireOpenForRead())->obliquingAngle();
}

void OdDbTextStyleTableRecord::setObliquingAngle(double angle) {
  requireOpenForWrite();
  implOf(this)->setObliquingAngle(angle);
}

double OdDbTextStyleTableRecord::lastHeightUsed() const {
  return static_cast<Impl*>(requireOpenForRead())->m_lastHeightUsed;
}

void OdDbTextStyleTableRecord::setLastHeightUsed(double height) {
  requireOpenForWrite();
  implOf(this)->m_lastHeightUsed = height;
}

OdString OdDbTextStyleTableRecord::fileName() const {
  return static_cast<Impl*>(requireOpenForRead())->fontFileName();
}

// Besides the name, the extended data and the font dependency are brought up to date, so callers
// need no further step. A record outside a database has no dependency to register.
void OdDbTextStyleTableRecord::setFileName(const OdString& fileName) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  impl->setFontFileName(fileName);
  impl->updateFontXData(this);
  if (OdDbDatabase* database = impl->database())
    impl->updateFontDependency(database);
}

OdString OdDbTextStyleTableRecord::bigFontFileName() const {
  return static_cast<Impl*>(requireOpenForRead())->bigFontFileName();
}

void OdDbTextStyleTableRecord::setBigFontFileName(const OdString& fileName) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  impl->setBigFontFileName(fileName);
  // A big font has no face, so there is no extended data to rewrite; only its own dependency entry
  // follows the new name.
  if (OdDbDatabase* database = impl->database())
    impl->m_bigFontDependency.assign(oddbTextStyleBigFontDependency(*impl, database), database,
                                     true);
}

void OdDbTextStyleTableRecord::font(OdString& typeface, bool& bold, bool& italic, int& charset,
                                    int& pitchAndFamily) const {
  typeface =
      static_cast<Impl*>(requireOpenForRead())->typeface(bold, italic, charset, pitchAndFamily);
}

void OdDbTextStyleTableRecord::setFont(const OdString& typeface, bool bold, bool italic,
                                       int charset, int pitchAndFamily) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  // The file names stay: a style may name both a file and the face it holds.
  OdUInt32 descriptor = impl->descriptorFlags() & ~(OdGiTextStyle::kDescriptorBold |
                                                    OdGiTextStyle::kDescriptorItalic | 0xFFFFu);
  // The low byte holds pitch and family, the next one the character set. A charset of 204 (0xCC)
  // and a pitch of 34 (0x22) give 0xCC22, with the bold and italic bits added. Higher bits of the
  // old descriptor other than those two are kept.
  descriptor |= (bold ? OdGiTextStyle::kDescriptorBold : 0u) |
                (italic ? OdGiTextStyle::kDescriptorItalic : 0u) |
                (static_cast<OdUInt32>(charset & 0xFF) << 8) |
                static_cast<OdUInt32>(pitchAndFamily & 0xFF);
  impl->setFontDescriptor(descriptor, typeface);
  if (OdDbDatabase* database = impl->database())
    impl->updateFontDependency(database);
  impl->updateFontXData(this);
}

OdUInt32 OdDbTextStyleTableRecord::changeCount() const {
  return static_cast<Impl*>(requireOpenForRead())->m_changeCount;
}

// --- drawing, close, erase ---

OdUInt32 OdDbTextStyleTableRecord::subSetAttributes(OdGiDrawableTraits* traits) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  {
    // The method is const, yet it may load fonts into the shared implementation object, so both
    // the load and the handing over of the style are done under the record's lock.
    OdDbObjectMutexLock lock(impl, impl->database());
    loadRecordFonts(impl);
    // Fonts are loaded even when no traits are given. Traits of another kind get nothing from the
    // style and go on to the base class.
    if (traits) {
      if (const OdGiTextStyleTraitsPtr styleTraits = OdGiTextStyleTraits::cast(traits))
        styleTraits->setTextStyle(*impl);
    }
  }
  return OdDbSymbolTableRecord::subSetAttributes(traits);
}

void OdDbTextStyleTableRecord::handleClose() {
  Impl* impl = implOf(this);
  OdDbDatabase* database = impl->database();
  const bool loading = database && OdDbDatabaseImpl::isLoading(database);
  // A newly created style takes the drawing's current text size as its last used height. Loading,
  // undo and erased records are excluded, since the value they hold must survive.
  if (database && !loading && isNewObject() && !isUndoing() && !isErased())
    impl->m_lastHeightUsed = database->getTEXTSIZE();
  if (isAnyModified()) {
    // Loading a drawing does not count as a change, so the counter shows only edits made
    // afterwards.
    if (!loading)
      ++impl->m_changeCount;
    // Asking through fontDependency first settles a dependency that readDwgFields postponed, so
    // the registered state tested here is that of the resolved file.
    if (database && !impl->fontDependency(database).isRegistered())
      impl->updateFontDependency(database);
    if (database && !impl->m_bigFontDependency.isRegistered())
      impl->m_bigFontDependency.assign(oddbTextStyleBigFontDependency(*impl, database), database,
                                       true);
    // Any modification may have altered what the fonts depend on, so they are loaded afresh at the
    // next use. Without this, drawing would go on with the fonts of the old settings.
    impl->setFontsLoaded(false);
  }
  OdDbSymbolTableRecord::handleClose();
}

OdResult OdDbTextStyleTableRecord::handleErase(bool erasing) {
  Impl* impl = implOf(this);
  OdDbDatabase* database = impl->database();
  // The Standard style and the current text style are refused before anything is changed.
  // Unerasing skips the test and marks the dependencies as live again below.
  if (erasing && database) {
    const OdDbObjectId id = objectId();
    if (id == database->getTextStyleStandardId() || id == database->getTEXTSTYLE())
      return eObjectCantBeErased;
  }
  impl->m_fontDependency.setErased(erasing, database);
  impl->m_bigFontDependency.setErased(erasing, database);
  return OdDbSymbolTableRecord::handleErase(erasing);
}

// The record gives up its place to the new object, so its font files stop counting as used by it
// before the base class moves the data.
void OdDbTextStyleTableRecord::handOverDataTo(OdDbObject* newObject) {
  Impl* impl = implOf(this);
  impl->m_fontDependency.setErased(true, impl->database());
  impl->m_bigFontDependency.setErased(true, impl->database());
  OdDbSymbolTableRecord::handOverDataTo(newObject);
}

// --- DWG ---

void OdDbTextStyleTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  filer->writeBool(impl->isShapeStyle());
  filer->writeBool(impl->isVertical());
  filer->writeDouble(impl->textSize());
  filer->writeDouble(impl->xScale());
  filer->writeDouble(impl->obliquingAngle());
  filer->writeUInt8(generationFlags(impl));
  filer->writeDouble(impl->m_lastHeightUsed);
  filer->writeString(impl->fontFileName());
  filer->writeString(impl->bigFontFileName());
  // Filers that do not write a file, such as those for undo or copying, get the face and
  // descriptor directly. A file carries them in the extended data instead.
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeInt32(static_cast<OdInt32>(impl->descriptorFlags()));
    filer->writeString(impl->typeface());
  }
}

OdResult OdDbTextStyleTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = implOf(this);
  impl->setShapeStyle(filer->readBool());
  impl->setVertical(filer->readBool());
  impl->setTextSize(filer->readDouble());
  impl->setXScale(filer->readDouble());
  impl->setObliquingAngle(filer->readDouble());
  setGenerationFlags(impl, filer->readUInt8());
  impl->m_lastHeightUsed = filer->readDouble();
  impl->setFontFileName(filer->readString());
  impl->setBigFontFileName(filer->readString());
  if (filer->filerType() != OdDb::kFileFiler) {
    const OdUInt32 descriptor = static_cast<OdUInt32>(filer->readInt32());
    const OdString face = filer->readString();
    impl->setFontDescriptor(descriptor, face);
  } else {
    // The face must be known before the dependency is worked out, since an empty face means the
    // file name alone decides it.
    impl->readFontXData(getXData(kAcadApp).get());
    // The filer's database comes first; the record's own is the fallback.
    OdDbDatabase* database = filer->database() ? filer->database() : impl->database();
    if (impl->typeface().isEmpty())
      impl->updateFontDependency(database);
    else
      impl->m_fontDependencyPending = true;
    // The big font needs no search for a TrueType file, so its dependency is never postponed.
    impl->m_bigFontDependency.assign(oddbTextStyleBigFontDependency(*impl, database), database,
                                     true);
  }
  return eOk;
}

// --- DXF ---

void OdDbTextStyleTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFields(filer);
  filer->writeDouble(40, impl->textSize());
  filer->writeDouble(41, impl->xScale());
  filer->writeAngle(50, impl->obliquingAngle());
  filer->writeInt16(71, generationFlags(impl));
  filer->writeDouble(42, impl->m_lastHeightUsed);
  filer->writeString(3, impl->fontFileName());
  filer->writeString(4, impl->bigFontFileName());
}

void OdDbTextStyleTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  filer->writeDouble(40, impl->textSize());
  filer->writeDouble(41, impl->xScale());
  filer->writeAngle(50, impl->obliquingAngle());
  filer->writeInt16(71, generationFlags(impl));
  filer->writeDouble(42, impl->m_lastHeightUsed);
  filer->writeString(3, impl->fontFileName());
  filer->writeString(4, impl->bigFontFileName());
}

namespace {

// One group of the style's DXF data; false for a group it does not know.
bool readStyleGroup(OdDbTextStyleTableRecord* record, Impl* impl, OdDbDxfFiler* filer,
                    int groupCode) {
  switch (groupCode) {
  case 2: {
    OdString name;
    filer->readString(name);
    impl->setNameRaw(name);
    return true;
  }
  case 3: {
    OdString name;
    filer->readString(name);
    // Goes through the public setter, not the implementation, so that the extended data and the
    // font dependency follow the name. The record therefore has to be open for write.
    record->setFileName(name);
    return true;
  }
  case 4: {
    OdString name;
    filer->readString(name);
    record->setBigFontFileName(name);
    return true;
  }
  case 40:
    impl->setTextSize(filer->readDouble());
    return true;
  case 41:
    impl->setXScale(filer->readDouble());
    return true;
  case 42:
    impl->m_lastHeightUsed = filer->readDouble();
    return true;
  case 50:
    impl->setObliquingAngle(filer->readAngle());
    return true;
  case 70:
    // setFlags splits the byte, so group 70 also sets the vertical and shape-file states.
    impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
    return true;
  case 71:
    setGenerationFlags(impl, filer->readInt16());
    return true;
  default:
    return false;
  }
}

} // namespace

OdResult OdDbTextStyleTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  // Without this subclass marker the fields keep their present values and reading still succeeds.
  if (!filer->atSubclassData(OdString(u"AcDbTextStyleTableRecord")))
    return eOk;
  Impl* impl = implOf(this);
  while (!filer->atSubclassDataEnd())
    readStyleGroup(this, impl, filer, filer->nextItem());
  return eOk;
}

OdResult OdDbTextStyleTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  // R12 data has no subclass markers, so the loop runs to the end of the object or to its extended
  // data, which is left for the caller.
  while (!filer->atEndOfObject() && !filer->atExtendedData())
    readStyleGroup(this, impl, filer, filer->nextItem());
  return eOk;
}

// The face can be taken only after the base method has read the whole object, because the extended
// data follows the fields.
OdResult OdDbTextStyleTableRecord::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSymbolTableRecord::readDxf(filer);
  if (filer->filerType() == OdDb::kFileFiler)
    implOf(this)->readFontXData(getXData(kAcadApp).get());
  return result;
}

// --- audit ---

void OdDbTextStyleTableRecord::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecord::audit(auditInfo);
  Impl* impl = implOf(this);
  OdDbDatabase* database = impl->database();
  OdDbAuditReport report(this, auditInfo, database);
  const bool fix = report.fix();
  const auto repair = [this] { oddbOpenForRepair(this); };
  // Written as a negated comparison so that a NaN height is caught along with zero, negative and
  // tiny ones.
  if (!(impl->m_lastHeightUsed > kSizeTolerance)) {
    // 2.5 for a metric drawing, where MEASUREMENT is 1; 0.2 for any other value or without a
    // database. oddbSetTextStyleDefaults uses the same pair.
    const double height = database && database->getMEASUREMENT() == 1 ? 2.5 : 0.2;
    report.error(report.text(eLastHeight, impl->m_lastHeightUsed), report.text(eNot0),
                 report.text(eSetTo, height));
    if (fix) {
      repair();
      impl->m_lastHeightUsed = height;
    }
  }
  const double width = impl->xScale();
  // Both limits are themselves valid: 0.01 and 100 pass, while 0.005 or 150 is reset to 1.
  if (width < kMinWidthFactor || width > kMaxWidthFactor) {
    report.error(report.text(eScaleFactorNotInRange, width),
                 report.text(eNot_493, kMinWidthFactor, kMaxWidthFactor), report.text(eSetTo, 1.0));
    if (fix) {
      repair();
      impl->setXScale(1.0);
    }
  }
  const double size = impl->textSize();
  // Exactly zero is valid and means that the style fixes no height. Negative, NaN and tiny sizes
  // such as 1e-12 are replaced by 0.
  if (size != 0.0 && !(size > kSizeTolerance)) {
    report.error(report.text(eTextSizeNotInRange, size), report.text(eNot0_489),
                 report.text(eSetTo, 0.0));
    if (fix) {
      repair();
      impl->setTextSize(0.0);
    }
  }
}

// --- free functions ---

void oddbFillGiTextStyle(const OdDbTextStyleTableRecord* record, OdGiTextStyle& style) {
  if (!record)
    return;
  Impl* impl = implOf(record);
  // Threads of a regeneration fill styles of one record at once: the test, the load and the copy
  // are under the record's lock.
  OdDbObjectMutexLock lock(impl, impl->database());
  if (impl->database() && !impl->isFontsLoaded())
    loadRecordFonts(impl);
  style = *impl;
  // The name is taken after the copy, which would overwrite it, and explicitly from the
  // table-record side of the implementation.
  style.setStyleName(impl->OdDbSymbolTableRecordImpl::name());
}

// The record is opened even when erased, so text that still refers to an erased style can be
// drawn. A null id, or an id of another kind of object, leaves the style as the caller set it.
void oddbGetGiTextStyle(const OdDbObjectId& textStyleId, OdGiTextStyle& style) {
  if (textStyleId.isNull())
    return;
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::cast(
      textStyleId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true));
  if (!record.isNull())
    oddbFillGiTextStyle(record.get(), style);
}

// The drawing's own code page, or the system's when there is no database; 0 when there are no
// services either.
OdInt32 oddbDrawingCodePage(const OdDbDatabase* database) {
  if (database)
    return OdInt32(database->getDWGCODEPAGE());
  const OdRxSystemServices* services = odrxSystemServices();
  try {
    return services ? services->systemCodePage() : 0;
  } catch (const OdError&) {
    return 0; // services without a code page
  }
}

OdAnsiString oddbConvertToNarrowText(const OdString& text, OdDbDatabase* database,
                                     const OdDbObjectId& textStyleId) {
  const OdInt32 codePage = oddbDrawingCodePage(database);
  OdInt32 target = codePage;
  if (database) {
    // A null style id stands for the Standard style. Without a database the style is not looked
    // at, and the system code page is used.
    const OdDbObjectId styleId =
        textStyleId.isNull() ? database->getTextStyleStandardId() : textStyleId;
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(styleId.openObjectOrNull(OdDb::kForRead, true).get());
    if (!style.isNull() && !style->bigFontFileName().isEmpty()) {
      const OdString bigFont = style->bigFontFileName();
      // A big font with a code page of its own decides the target; a result of 0 keeps the
      // drawing's code page.
      if (const auto bigFontCodePage = OdInt32(odrxCodePageFromBigFont(bigFont.wideChars())))
        target = bigFontCodePage;
    }
  }
  // The text is scanned with the drawing's code page even when the output goes to that of the big
  // font.
  const OdTextIterator iterator(text.wideChars(), text.length(), true, codePage, nullptr, nullptr);
  return iterator.convertToCodePage(target);
}

// Resets sizes, angle and mirroring only; the vertical and shape-file states, the fonts and the
// name stay. It writes to the implementation directly, without checking that the record is open
// for write.
void oddbSetTextStyleDefaults(OdDbTextStyleTableRecord* record, bool metric) {
  Impl* impl = implOf(record);
  impl->setTextSize(0.0);
  impl->setObliquingAngle(0.0);
  impl->setXScale(1.0);
  impl->setBackward(false);
  impl->setUpsideDown(false);
  impl->m_lastHeightUsed = metric ? 2.5 : 0.2;
}

namespace {

// The loaded font of a shape-file style; null for another style.
OdFontPtr shapeFontOf(const OdDbObjectId& textStyleId) {
  const OdDbTextStyleTableRecordPtr record =
      OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull(OdDb::kForRead));
  if (record.isNull() || !record->isShapeFile())
    return OdFontPtr();
  // Filling a temporary style loads the record's fonts when needed. The returned smart pointer
  // keeps the font alive after that style is gone.
  OdGiTextStyle style;
  oddbGetGiTextStyle(textStyleId, style);
  return style.font();
}

} // namespace

// Returns 0 when the style is not a shape-file style, or its font is absent or not SHX.
OdUInt16 oddbShapeIndexByName(const OdDbObjectId& textStyleId, const OdString& shapeName) {
  const OdFontPtr font = shapeFontOf(textStyleId);
  return font.isNull() || !font->isShxFont() ? 0 : font->shapeNumberByName(shapeName);
}

// The reverse lookup, with an empty name under the same conditions.
OdString oddbShapeNameByIndex(const OdDbObjectId& textStyleId, OdUInt16 shapeNumber) {
  const OdFontPtr font = shapeFontOf(textStyleId);
  return font.isNull() || !font->isShxFont() ? OdString() : font->shapeNameByNumber(shapeNumber);
}

// Use this instead of the field itself: after a DWG read the field may still be waiting for its
// font file to be resolved.
const OdDbDependentFileName& OdDbTextStyleTableRecordImpl::fontDependency(OdDbDatabase* database) {
  if (m_fontDependencyPending)
    updateFontDependency(database);
  return m_fontDependency;
}

void OdDbTextStyleTableRecordImpl::updateFontDependency(OdDbDatabase* database) {
  // Cleared here so that fontDependency does not resolve the file a second time.
  m_fontDependencyPending = false;
  m_fontDependency.assign(oddbTextStyleFontDependency(*this, database), database, true);
}

// Without a face the file name decides, completed to ".shx". With a face the TrueType file found
// for it is used, and if there is none, the style's file name exactly as stored.
OdString oddbTextStyleFontDependency(const OdGiTextStyle& style, OdDbDatabase*) {
  if (style.typeface().isEmpty())
    return oddbFontFileNameWithShx(style.fontFileName());
  OdString file;
  if (exFindTrueTypeFile(OdTtfFaceDescriptor(style.typeface(), style.descriptorFlags()), file) &&
      !file.isEmpty())
    return file;
  return style.fontFileName();
}

OdString oddbTextStyleBigFontDependency(const OdGiTextStyle& style, OdDbDatabase*) {
  return oddbFontFileNameWithShx(style.bigFontFileName());
}
