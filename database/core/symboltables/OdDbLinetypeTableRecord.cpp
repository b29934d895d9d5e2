// Linetype records: the dashes of the pattern, the special records, drawing traits, DWG and DXF
// filing with the string area of text dashes, and the audit.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbDgnLSPE.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbWideString.h"
#include "database/core/values/OdResBuf.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Impl = OdDbLinetypeTableRecordImpl;
using Dash = OdGiLinetypeDashEntry;

// Answers of subSetAttributes for the special linetypes.
constexpr OdUInt32 kByBlockLinetype = 0x8000;
// The three values are separate bits, so subSetAttributes() can add them to the answer of the base
// class and test for all of them with one mask.
constexpr OdUInt32 kByLayerLinetype = 0x10000;
constexpr OdUInt32 kContinuousLinetype = 0x20000;

// The string area of text dashes in DWG files: code-page bytes up to AC1018, UTF-16 later.
constexpr OdUInt32 kNarrowAreaSize = 256;
// Both sizes are in bytes. The wide area therefore holds 256 UTF-16 units, and offsets into it
// count units from 0 to 255, while offsets into the narrow area count bytes over the same range.
constexpr OdUInt32 kWideAreaSize = 512;
// The dash flags: absolute rotation, text, shape and upright text (8), which programs write in
// files of every release. Flags above them carry undefined bits.
constexpr OdUInt16 kKnownDashFlags = 15;

Impl* implOf(const OdDbLinetypeTableRecord* record) {
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(record));
}

// Reads a DXF group that R12 and later files give a linetype alike: name, comments, pattern
// length, flags, alignment and dash count. False for any other group.
bool readLinetypeGroup(Impl* impl, OdDbDxfFiler* filer, int code) {
  switch (code) {
  case 2: {
    OdString name;
    filer->readString(name);
    // The name goes in through setNameRaw() and not through setName(), which throws when a special
    // record is given a name other than its own.
    impl->setNameRaw(name);
    return true;
  }
  case 3:
    filer->readString(impl->m_comments);
    return true;
  case 40:
    impl->assignPatternLength(filer->readDouble());
    return true;
  case 70:
    impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
    return true;
  case 72:
    impl->m_alignment = static_cast<OdUInt16>(filer->readInt16());
    return true;
  case 73: {
    const OdInt16 count = filer->readInt16();
    // The count comes from the file, so it is checked before it sizes the array. A negative value
    // would otherwise turn into a huge unsigned length in the cast below.
    if (count < 0 || count > OdDbLinetypeTableRecord::kMaxDashes)
      throw OdError(eInvalidInput);
    impl->m_dashes.resize(static_cast<OdUInt32>(count));
    return true;
  }
  default:
    return false;
  }
}

// The index check of all the per-dash accessors is here: a negative index or one at or past the
// dash count throws eInvalidIndex. The result is a reference into the array, so setters change the
// stored dash directly, and a later resize makes the reference invalid.
Dash& dashAt(Impl* impl, OdInt32 index) {
  if (index < 0 || static_cast<OdUInt32>(index) >= impl->m_dashes.length())
    throw OdError(eInvalidIndex);
  return impl->m_dashes.at(static_cast<OdUInt32>(index));
}

// Without a database there is no drawing code page to ask for, and CP_CNT is passed on in its
// place.
OdInt32 codePageOf(const OdDbDatabase* database) {
  return database ? database->getDWGCODEPAGE() : CP_CNT;
}

// The database of the filer takes precedence; the record's own is used only when the filer has
// none.
OdDbDatabase* filerDatabase(OdDbFiler* filer, const OdDbObjectImpl* impl) {
  return filer->database() ? filer->database() : impl->database();
}

void warnTextDoesNotFit(OdDbDatabase* database, const OdString& text) {
  OdString message;
  message.format(u"Linetype text \"%ls\" does not fit into the DWG string area and is not saved",
                 text);
  // The message needs both a database and its application services. Without either the text is
  // dropped without a warning.
  if (database && database->appServices())
    database->appServices()->warning(message);
}

// The string area of the file form: each text at the fill position, the dash's 16-bit value the
// text's offset. A text that does not fit gets the offset of the area's last unit, which no text
// ever reaches, so that it reads back empty instead of taking a later dash's text.
class TextArea {
public:
  TextArea(bool wide, OdInt32 codePage)
      : m_wide(wide), m_codePage(codePage), m_bytes(wide ? kWideAreaSize : kNarrowAreaSize, 0) {}

  OdInt16 place(const OdString& text, OdDbDatabase* database) {
    const OdUInt32 size = static_cast<OdUInt32>(m_bytes.size());
    if (m_wide) {
      const OdUInt32 units = static_cast<OdUInt32>(text.length());
      // The comparison is strict so that the last unit of the area stays zero. A first text may
      // have at most 254 units, since 2 * 254 + 2 = 510 is below 512; after it not even an empty
      // text fits. For texts of 3 and 5 units the offsets are 0 and 4, and the fill position ends
      // at 20 bytes.
      if (m_fill + 2 * units + 2 < size) {
        const OdUInt32 offset = m_fill / 2;
        OdUInt8* cursor = m_bytes.data() + m_fill;
        oddbWriteWideString(text, cursor);
        m_fill += 2 * units + 2;
        return static_cast<OdInt16>(offset);
      }
      warnTextDoesNotFit(database, text);
      return static_cast<OdInt16>(size / 2 - 1);
    }
    OdAnsiCharArray narrow;
    odrxWideToNarrow(static_cast<OdCodePageIndex>(m_codePage), text.wideChars(), text.length(),
                     narrow);
    // The converted array carries a terminator.
    const OdUInt32 count = narrow.isEmpty() ? 0 : static_cast<OdUInt32>(narrow.length() - 1);
    if (count + m_fill + 1 < size) {
      const OdUInt32 offset = m_fill;
      if (count > 0)
        std::memcpy(m_bytes.data() + m_fill, narrow.asArrayPtr(), count);
      // The extra byte is the terminator. It needs no write, as the area starts filled with zeros.
      // Texts of 2 and 4 bytes get the offsets 0 and 3.
      m_fill += count + 1;
      return static_cast<OdInt16>(offset);
    }
    warnTextDoesNotFit(database, text);
    return static_cast<OdInt16>(size - 1);
  }

  const std::vector<OdUInt8>& bytes() const { return m_bytes; }

private:
  bool m_wide;
  OdInt32 m_codePage;
  std::vector<OdUInt8> m_bytes;
  OdUInt32 m_fill = 0;
};

// The text at the offset of an area read from a file, bounded by the area.
OdString textInArea(const std::vector<OdUInt8>& area, bool wide, OdUInt16 offset,
                    OdInt32 codePage) {
  const std::size_t size = area.size();
  if (wide) {
    const std::size_t start = std::size_t(offset) * 2;
    // A whole unit must lie inside the area. Offset 255 starts at byte 510 and passes, giving the
    // zero unit that stands for a text that did not fit. A stored -1 arrives as 65535, starts at
    // byte 131070 and gives an empty text.
    if (start + 2 > size)
      return OdString();
    const OdUInt8* cursor = area.data() + start;
    OdString text;
    oddbReadWideString(text, cursor, -1, area.data() + size);
    return text;
  }
  if (offset >= size)
    return OdString();
  const char* begin = reinterpret_cast<const char*>(area.data()) + offset;
  // The search stops at the end of the area, so a text without a terminator is cut there and
  // reading does not run past the buffer.
  const void* zero = std::memchr(begin, 0, size - offset);
  const std::size_t count =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : size - offset;
  return count == 0 ? OdString() : OdString(begin, static_cast<int>(count), codePage);
}

// Without a database there are no special ids to compare with, and the answer is false.
bool isSpecialId(const OdDbDatabase* database, const OdDbObjectId& id) {
  return database &&
         (id == database->getLinetypeContinuousId() || id == database->getLinetypeByLayerId() ||
          id == database->getLinetypeByBlockId());
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbDgnLSPE, OdRxObject, nullptr)

bool oddbIsByLayerName(const OdString& name) {
  // Letter case is ignored, so "BYLAYER" and "bylayer" count as the special name too. The table's
  // lookups, its add() and its audit all rest on this pair of tests.
  return odrxCompareNoCase(name.wideChars(), u"ByLayer") == 0;
}

bool oddbIsByBlockName(const OdString& name) {
  return odrxCompareNoCase(name.wideChars(), u"ByBlock") == 0;
}

int oddbAuditDescription(OdString& text, bool fix) {
  int count = 0;
  std::u16string kept(text.wideChars(), static_cast<std::size_t>(text.length()));
  // The walk goes from the end to the front, so erasing a unit does not shift those still to be
  // visited. The index is kept one above the unit it means, which lets the unsigned counter stop
  // at zero.
  for (std::size_t i = kept.size(); i > 0; --i) {
    const OdChar unit = kept[i - 1];
    if (unit == 0 || unit >= 32)
      continue;
    // Control characters are counted with or without repair, while the text changes only with it.
    // For A, a tab and B the result is 1, and a repair leaves AB. Zero units are neither counted
    // nor removed.
    ++count;
    if (fix)
      kept.erase(i - 1, 1);
  }
  if (fix && count > 0)
    text = OdString(kept.data(), static_cast<int>(kept.size()));
  return count;
}

// --- properties ---

OdUInt16 OdDbLinetypeTableRecord::alignment() const {
  return static_cast<Impl*>(requireOpenForRead())->m_alignment;
}

void OdDbLinetypeTableRecord::setAlignment(OdUInt16 alignment) {
  requireOpenForWrite();
  implOf(this)->m_alignment = alignment;
}

double OdDbLinetypeTableRecord::patternLength() const {
  return static_cast<Impl*>(requireOpenForRead())->patternLength();
}

void OdDbLinetypeTableRecord::setPatternLength(double length) {
  requireOpenForWrite();
  implOf(this)->assignPatternLength(length);
}

OdInt32 OdDbLinetypeTableRecord::numDashes() const {
  return static_cast<OdInt32>(static_cast<Impl*>(requireOpenForRead())->m_dashes.length());
}

void OdDbLinetypeTableRecord::setNumDashes(OdInt32 count) {
  // The cast to unsigned rejects negative counts with the same comparison: -1 becomes 4294967295,
  // which is above the limit.
  if (static_cast<OdUInt32>(count) > static_cast<OdUInt32>(kMaxDashes))
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  Impl* impl = implOf(this);
  impl->m_dashes.resize(static_cast<OdUInt32>(count));
  // Every dash is reset, including those that were there before. Changing the count therefore
  // discards the whole pattern, and callers have to set each dash again.
  for (Dash& dash : impl->m_dashes)
    dash = Dash();
}

double OdDbLinetypeTableRecord::dashLengthAt(OdInt32 index) const {
  return dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_length;
}

void OdDbLinetypeTableRecord::setDashLengthAt(OdInt32 index, double length) {
  requireOpenForWrite();
  // Only this dash changes. The pattern length is a value of its own, and the caller has to set it
  // to match.
  dashAt(implOf(this), index).m_length = length;
}

OdDbObjectId OdDbLinetypeTableRecord::shapeStyleAt(OdInt32 index) const {
  return OdDbObjectId(dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_styleId);
}

void OdDbLinetypeTableRecord::setShapeStyleAt(OdInt32 index, const OdDbObjectId& styleId) {
  requireOpenForWrite();
  // The dash keeps the bare stub of the id, and shapeStyleAt() wraps it in an id again.
  dashAt(implOf(this), index).m_styleId = styleId.stub();
}

OdUInt16 OdDbLinetypeTableRecord::shapeNumberAt(OdInt32 index) const {
  const Dash& dash = dashAt(static_cast<Impl*>(requireOpenForRead()), index);
  // The stored number has a meaning only for shape dashes, so text dashes and plain dashes report
  // 0.
  return dash.isEmbeddedShape() ? dash.m_shapeNumber : 0;
}

void OdDbLinetypeTableRecord::setShapeNumberAt(OdInt32 index, OdUInt16 shapeNumber) {
  requireOpenForWrite();
  Dash& dash = dashAt(implOf(this), index);
  dash.m_shapeNumber = shapeNumber;
  // A dash is either a shape or a text. A number other than 0 makes it a shape and drops the text,
  // while 0 takes away only the shape flag and leaves a text dash as it was.
  if (shapeNumber != 0) {
    dash.m_flags = static_cast<OdUInt16>((dash.m_flags | Dash::kShape) & ~Dash::kText);
    dash.m_text = OdString();
  } else {
    dash.m_flags = static_cast<OdUInt16>(dash.m_flags & ~Dash::kShape);
  }
}

OdGeVector2d OdDbLinetypeTableRecord::shapeOffsetAt(OdInt32 index) const {
  return dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_shapeOffset;
}

void OdDbLinetypeTableRecord::setShapeOffsetAt(OdInt32 index, const OdGeVector2d& offset) {
  requireOpenForWrite();
  dashAt(implOf(this), index).m_shapeOffset = offset;
}

double OdDbLinetypeTableRecord::shapeScaleAt(OdInt32 index) const {
  return dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_shapeScale;
}

void OdDbLinetypeTableRecord::setShapeScaleAt(OdInt32 index, double scale) {
  requireOpenForWrite();
  dashAt(implOf(this), index).m_shapeScale = scale;
}

bool OdDbLinetypeTableRecord::isRotationAbsoluteAt(OdInt32 index) const {
  return (dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_flags &
          Dash::kAbsoluteRotation) != 0;
}

// This sets or clears the same flag that isRotationAbsoluteAt() reports, and leaves the other
// flags of the dash alone.
void OdDbLinetypeTableRecord::setShapeIsUcsOrientedAt(OdInt32 index, bool absolute) {
  requireOpenForWrite();
  Dash& dash = dashAt(implOf(this), index);
  dash.m_flags = static_cast<OdUInt16>(absolute ? (dash.m_flags | Dash::kAbsoluteRotation)
                                                : (dash.m_flags & ~Dash::kAbsoluteRotation));
}

double OdDbLinetypeTableRecord::shapeRotationAt(OdInt32 index) const {
  return dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_shapeRotation;
}

void OdDbLinetypeTableRecord::setShapeRotationAt(OdInt32 index, double rotation) {
  requireOpenForWrite();
  dashAt(implOf(this), index).m_shapeRotation = rotation;
}

OdString OdDbLinetypeTableRecord::textAt(OdInt32 index) const {
  return dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_text;
}

void OdDbLinetypeTableRecord::setTextAt(OdInt32 index, const OdString& text) {
  requireOpenForWrite();
  Dash& dash = dashAt(implOf(this), index);
  dash.m_text = text;
  // This is the counterpart of setShapeNumberAt(): a text that is not empty turns the dash into a
  // text dash and clears the shape number, while an empty one removes only the text flag and keeps
  // a shape.
  if (text.isEmpty()) {
    dash.m_flags = static_cast<OdUInt16>(dash.m_flags & ~Dash::kText);
  } else {
    dash.m_flags = static_cast<OdUInt16>((dash.m_flags | Dash::kText) & ~Dash::kShape);
    dash.m_shapeNumber = 0;
  }
}

OdUInt16 OdDbLinetypeTableRecord::dashFlagsAt(OdInt32 index) const {
  return dashAt(static_cast<Impl*>(requireOpenForRead()), index).m_flags;
}

// --- drawing, erase, rename ---

OdUInt32 OdDbLinetypeTableRecord::subSetAttributes(OdGiDrawableTraits* traits) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdUInt32 result = OdDbSymbolTableRecord::subSetAttributes(traits);
  OdDbDatabase* database = impl->database();
  if (database) {
    const OdDbObjectId id = objectId();
    if (id == database->getLinetypeContinuousId())
      result |= kContinuousLinetype;
    if (id == database->getLinetypeByBlockId())
      result |= kByBlockLinetype;
    if (id == database->getLinetypeByLayerId())
      result |= kByLayerLinetype;
  }
  // The special linetypes are answered by their bits alone and pass no dashes to the traits. The
  // return also comes before the line-style module, which is therefore not asked about them.
  if ((result & (kContinuousLinetype | kByBlockLinetype | kByLayerLinetype)) != 0)
    return result;

  // A line-style module attached to the record class decides for the linetypes it handles.
  if (OdRxClass* extensionClass = OdDbDgnLSPE::classDescriptor()) {
    const OdDbDgnLSPEPtr extension = OdDbDgnLSPE::cast(queryProtocol(extensionClass).get());
    // Bit 1 of the module's answer means that it has dealt with the linetype. The result it may
    // have changed is returned, and the dashes of the record are not set.
    if (!extension.isNull() && (extension->subSetAttributes(this, &result, traits) & 1) != 0)
      return result;
  }

  OdGiLinetypeTraits* linetypeTraits = traits ? OdGiLinetypeTraits::cast(traits).get() : nullptr;
  if (!linetypeTraits)
    return result;
  linetypeTraits->setDashes(impl->m_dashes);
  linetypeTraits->setPatternLength(impl->m_patternLength);

  // Annotation scaling applies only while TILEMODE and MSLTSCALE are both on. In other cases, and
  // without a database, the traits keep the scale they came with.
  if (!database || !database->getTILEMODE() || !database->getMSLTSCALE())
    return result;
  const OdSmartPtr<OdDbObjectContextManager> manager = database->objectContextManager();
  OdDbObjectContextCollection* scales =
      manager.isNull() ? nullptr
                       : manager->getContextCollection(OdString(u"ACDB_ANNOTATIONSCALES"));
  if (!scales)
    return result;
  const OdDbObjectContextPtr context = scales->currentContext(this);
  if (context.isNull())
    return result;
  const OdSmartPtr<OdDbAnnotationScale> scale(context); // checked: another class throws
  double value = 0.0;
  // The linetype scale is divided by the annotation scale, so a current scale of 1.0 with a value
  // of 0.02 becomes 50. Values within 1e-10 of zero are left out because dividing by them would
  // give a useless or infinite scale.
  if (scale->getScale(value) == eOk && std::fabs(value) > 1e-10)
    linetypeTraits->setScale(linetypeTraits->scale() / value);
  return result;
}

OdResult OdDbLinetypeTableRecord::handleErase(bool erasing) {
  const Impl* impl = implOf(this);
  // The refusal covers erasing only, so restoring an erased record goes straight to the base
  // class. A record without a database is not checked, as there are no special ids to compare
  // with.
  if (erasing && impl->database()) {
    const OdDbDatabase* database = impl->database();
    const OdDbObjectId id = objectId();
    // The linetype set as current in CELTYPE is protected like the special ones, since erasing it
    // would leave the drawing variable pointing at an erased record.
    if (isSpecialId(database, id) || id == database->getCELTYPE())
      return eObjectCantBeErased;
  }
  return OdDbSymbolTableRecord::handleErase(erasing);
}

void OdDbLinetypeTableRecordImpl::setName(const OdString& name) {
  if (OdDbDatabase* db = database()) {
    const struct {
      OdDbObjectId id;
      const char16_t* name;
    } special[] = {{db->getLinetypeContinuousId(), u"Continuous"},
                   {db->getLinetypeByLayerId(), u"ByLayer"},
                   {db->getLinetypeByBlockId(), u"ByBlock"}};
    for (const auto& row : special) {
      // A special record may change the letter case of its name but nothing else. A record without
      // an id is exempt: a new one has to be named before it joins the database, and its null id
      // could otherwise match a special id that is unset.
      if (!m_id.isNull() && m_id == row.id && name.compareIgnoringCase(OdString(row.name)) != 0)
        throw OdError(eInvalidInput);
    }
  }
  OdDbSymbolTableRecordImpl::setName(name);
}

void OdDbLinetypeTableRecordImpl::setXrefBlockIdFromName(OdDbSymbolTable* blockTable) {
  // The base class call comes first, because the loop below hands this record's m_xrefBlockId on
  // to the text styles.
  OdDbSymbolTableRecordImpl::setXrefBlockIdFromName(blockTable);
  for (const Dash& dash : m_dashes) {
    if (!dash.m_styleId)
      continue;
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(OdDbObjectId(dash.m_styleId).openObjectOrNull());
    if (style.isNull())
      continue;
    OdDbSymbolTableRecordImpl* styleImpl = OdDbSymbolTableRecordImpl::getImpl(style);
    // Only shape-file styles that are dependent and have no block id yet take over the one of the
    // linetype. A style that has been resolved already keeps its own.
    if (!styleImpl->isDependent() || !style->isShapeFile() || !styleImpl->m_xrefBlockId.isNull())
      continue;
    style->upgradeToWrite();
    styleImpl->setXrefBlockId(style.get(), m_xrefBlockId);
  }
}

void OdDbLinetypeTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                   OdDb::DwgVersion version) {
  OdDbSymbolTableRecordImpl::decomposeForSave(object, format, version);
  // The rest applies only to saves in a form other than DWG for AC1014 and earlier.
  if (format == OdDb::kDwg || version > OdDb::kAC1014)
    return;
  const OdString application(u"ACAD_EXEMPT_FROM_CAD_STANDARDS");
  if (object->getXData(application).isNull())
    return;
  // Extended data made up of nothing but the application name in group 1001 removes the data
  // stored for that application. Data of other applications stays.
  object->setXData(OdResBuf::newRbFromOdString(1001, application).get());
}

// --- DWG ---

void OdDbLinetypeTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  filer->writeString(impl->m_comments);
  filer->writeDouble(impl->patternLength());
  filer->writeUInt8(static_cast<OdUInt8>(impl->m_alignment));
  // The count takes a single byte and comes before the dashes in both layouts below, since the
  // reader sizes its array from it.
  filer->writeUInt8(static_cast<OdUInt8>(impl->m_dashes.length()));

  // Outside files a shorter layout is used: length and flags for each dash, and the remaining
  // values only for text and shape dashes. The text is written in place, so no string area is
  // needed. readDwgFields() makes the same tests in the same order and has to change together with
  // this branch.
  if (filer->filerType() != OdDb::kFileFiler) {
    for (const Dash& dash : impl->m_dashes) {
      filer->writeDouble(dash.m_length);
      filer->writeUInt8(static_cast<OdUInt8>(dash.m_flags));
      if ((dash.m_flags & (Dash::kText | Dash::kShape)) == 0)
        continue;
      filer->writeVector2d(dash.m_shapeOffset);
      filer->writeDouble(dash.m_shapeScale);
      filer->writeDouble(dash.m_shapeRotation);
      filer->writeHardPointerId(OdDbObjectId(dash.m_styleId));
      if (dash.isEmbeddedShape())
        filer->writeInt16(static_cast<OdInt16>(dash.m_shapeNumber));
      else
        filer->writeString(dash.m_text);
    }
    return;
  }

  OdDbDatabase* database = filerDatabase(filer, impl);
  const bool wide = filer->dwgVersion() > OdDb::kAC1018b;
  TextArea area(wide, codePageOf(filer->database()));
  bool anyText = false;
  for (const Dash& dash : impl->m_dashes) {
    // The 16-bit value has two uses: the shape number for a shape, and the offset into the string
    // area for a text. The flags, written later in the same dash, tell the reader which of them it
    // is.
    OdInt16 value = static_cast<OdInt16>(dash.m_shapeNumber);
    if (dash.isEmbeddedText()) {
      value = area.place(dash.m_text, database);
      // This is set even for a text that did not fit, because its offset refers to the area too
      // and the reader expects the area after any text dash.
      anyText = true;
    }
    filer->writeDouble(dash.m_length);
    filer->writeInt16(value);
    filer->writeVector2d(dash.m_shapeOffset);
    filer->writeDouble(dash.m_shapeScale);
    filer->writeDouble(dash.m_shapeRotation);
    filer->writeInt16(static_cast<OdInt16>(dash.m_flags));
    filer->writeHardPointerId(OdDbObjectId(dash.m_styleId));
  }
  // The narrow area is part of every record, even without text, while the wide one is written only
  // when there is a text dash. The reader decides by the same rule; a difference would shift
  // everything that follows in the stream.
  if (!wide || anyText)
    filer->writeBytes(area.bytes().data(), static_cast<OdUInt32>(area.bytes().size()));
}

OdResult OdDbLinetypeTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = implOf(this);
  impl->m_comments = filer->readString();
  impl->assignPatternLength(filer->readDouble());
  impl->m_alignment = filer->readUInt8();
  const OdUInt32 count = filer->readUInt8();
  impl->m_dashes.resize(count);

  if (filer->filerType() != OdDb::kFileFiler) {
    for (Dash& dash : impl->m_dashes) {
      // resize() can keep dashes from before the read, so each one is reset. Otherwise a plain
      // dash, which brings only length and flags, would keep the old text or shape.
      dash = Dash();
      dash.m_length = filer->readDouble();
      dash.m_flags = filer->readUInt8();
      if ((dash.m_flags & (Dash::kText | Dash::kShape)) == 0)
        continue;
      dash.m_shapeOffset = filer->readVector2d();
      dash.m_shapeScale = filer->readDouble();
      dash.m_shapeRotation = filer->readDouble();
      dash.m_styleId = filer->readHardPointerId().stub();
      if (dash.isEmbeddedShape())
        dash.m_shapeNumber = static_cast<OdUInt16>(filer->readInt16());
      else
        dash.m_text = filer->readString();
    }
    return eOk;
  }

  // The string area comes after the last dash, so the texts cannot be resolved inside the loop.
  // The indices of the text dashes are kept, and their shape number holds the offset until then.
  std::vector<OdUInt32> textDashes;
  for (OdUInt32 i = 0; i < count; ++i) {
    Dash& dash = impl->m_dashes.at(i);
    dash = Dash();
    dash.m_length = filer->readDouble();
    dash.m_shapeNumber = static_cast<OdUInt16>(filer->readInt16());
    dash.m_shapeOffset = filer->readVector2d();
    dash.m_shapeScale = filer->readDouble();
    dash.m_shapeRotation = filer->readDouble();
    dash.m_flags = static_cast<OdUInt16>(filer->readInt16());
    dash.m_styleId = filer->readHardPointerId().stub();
    if (dash.isEmbeddedText())
      textDashes.push_back(i);
  }
  const bool wide = filer->dwgVersion() > OdDb::kAC1018b;
  if (wide && textDashes.empty())
    return eOk;
  std::vector<OdUInt8> area(wide ? kWideAreaSize : kNarrowAreaSize, 0);
  // The area is read whenever it is present, even if no dash has a text, so that the filer stands
  // at the end of the record afterwards.
  filer->readBytes(area.data(), static_cast<OdUInt32>(area.size()));
  const OdInt32 codePage = codePageOf(filerDatabase(filer, impl));
  for (const OdUInt32 index : textDashes) {
    Dash& dash = impl->m_dashes.at(index);
    dash.m_text = textInArea(area, wide, dash.m_shapeNumber, codePage);
    // The offset has served its purpose and is cleared, so that it is not taken for a shape number
    // later.
    dash.m_shapeNumber = 0;
  }
  return eOk;
}

// --- DXF ---

void OdDbLinetypeTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFields(filer);
  // DXF takes at most kMaxDxfDashes dashes. Group 73 gives the number really written and not the
  // number stored, because the reader sizes its array from it.
  const OdUInt32 written = std::min<OdUInt32>(impl->m_dashes.length(), kMaxDxfDashes);
  filer->writeString(3, impl->m_comments);
  filer->writeInt16(72, static_cast<OdInt16>(impl->m_alignment));
  filer->writeInt16(73, static_cast<OdInt16>(written));
  filer->writeDouble(40, impl->patternLength());
  for (OdUInt32 i = 0; i < written; ++i) {
    const Dash& dash = impl->m_dashes[i];
    filer->writeDouble(Dash::kDxfLength, dash.m_length);
    filer->writeInt16(Dash::kDxfFlags, static_cast<OdInt16>(dash.m_flags));
    // A dash without flags is complete after its length and flags. The other groups follow only
    // when at least one flag is set.
    if (dash.m_flags == 0)
      continue;
    // A text dash writes 0 as its shape number, since its content follows as a string at the end
    // of its groups.
    filer->writeInt16(Dash::kDxfShapeNumber, dash.isEmbeddedText()
                                                 ? OdInt16(0)
                                                 : static_cast<OdInt16>(dash.m_shapeNumber));
    filer->writeObjectId(Dash::kDxfStyleId, OdDbObjectId(dash.m_styleId));
    filer->writeDouble(Dash::kDxfShapeScale, dash.m_shapeScale);
    filer->writeAngle(Dash::kDxfShapeRotation, dash.m_shapeRotation);
    filer->writeDouble(Dash::kDxfShapeOffsetX, dash.m_shapeOffset.x);
    filer->writeDouble(Dash::kDxfShapeOffsetY, dash.m_shapeOffset.y);
    if (dash.isEmbeddedText())
      filer->writeString(Dash::kDxfText, dash.m_text);
  }
}

void OdDbLinetypeTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  const OdUInt32 written = std::min<OdUInt32>(impl->m_dashes.length(), kMaxDxfDashes);
  filer->writeString(3, impl->m_comments);
  filer->writeInt16(72, static_cast<OdInt16>(impl->m_alignment));
  filer->writeInt16(73, static_cast<OdInt16>(written));
  filer->writeDouble(40, impl->patternLength());
  // In this form a dash is only its length, so shapes, texts, styles and flags do not reach the
  // file.
  for (OdUInt32 i = 0; i < written; ++i)
    filer->writeDouble(Dash::kDxfLength, impl->m_dashes[i].m_length);
}

OdResult OdDbLinetypeTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbLinetypeTableRecord")))
    return eOk;
  Impl* impl = implOf(this);
  // The dash being read is collected here, because its groups arrive one by one and nothing marks
  // its end. The next length group, or the end of the data, shows that it is complete.
  Dash working;
  OdInt32 position = -1;
  const auto storeWorking = [&] {
    // Before the first length group the position is -1 and there is nothing to store, so values
    // met earlier are dropped when that group starts a new dash.
    if (position >= 0)
      impl->m_dashes.at(static_cast<OdUInt32>(position)) = working;
  };
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (readLinetypeGroup(impl, filer, code))
      continue;
    switch (code) {
    case Dash::kDxfText:
      filer->readString(working.m_text);
      break;
    case Dash::kDxfShapeOffsetX:
      working.m_shapeOffset.x = filer->readDouble();
      break;
    case Dash::kDxfShapeOffsetY:
      working.m_shapeOffset.y = filer->readDouble();
      break;
    case Dash::kDxfShapeScale:
      working.m_shapeScale = filer->readDouble();
      break;
    case Dash::kDxfLength: {
      const double length = filer->readDouble();
      // A length group closes the previous dash and opens the next. With three dashes the first
      // group stores nothing, the second stores dash 0, the third stores dash 1, and the call
      // after the loop stores dash 2.
      storeWorking();
      working = Dash();
      working.m_length = length;
      ++position;
      break;
    }
    case Dash::kDxfShapeRotation:
      working.m_shapeRotation = filer->readAngle();
      break;
    case Dash::kDxfFlags:
      working.m_flags = static_cast<OdUInt16>(filer->readInt16());
      break;
    case Dash::kDxfShapeNumber:
      working.m_shapeNumber = static_cast<OdUInt16>(filer->readInt16());
      break;
    case Dash::kDxfStyleId:
      working.m_styleId = filer->readObjectId().stub();
      break;
    default:
      break;
    }
  }
  if (filer->filerType() == OdDb::kFileFiler)
    impl->clearDependencyWithoutBar();
  // The last dash has no length group after it and would be lost without this call.
  storeWorking();
  return eOk;
}

OdResult OdDbLinetypeTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  OdUInt32 position = 0;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int code = filer->nextItem();
    // Each length group is a complete dash here, so it is stored at once under the next position
    // and needs no working copy.
    if (code == Dash::kDxfLength)
      impl->setDashAt(position++, filer->readDouble());
    else
      readLinetypeGroup(impl, filer, code);
  }
  if (filer->filerType() == OdDb::kFileFiler)
    impl->clearDependencyWithoutBar();
  return eOk;
}

// --- audit ---

void OdDbLinetypeTableRecord::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecord::audit(auditInfo);
  Impl* impl = implOf(this);
  OdDbAuditReport report(this, auditInfo, impl->database());
  const bool fix = report.fix();
  // The record is opened for repair only at the points where something is changed, so an audit
  // without repair or without findings does not go through this call.
  const auto repair = [this] { oddbOpenForRepair(this); };

  // A pattern needs at least two dashes. A single one is repaired into a continuous line, with no
  // dashes and length 0, which also keeps the length check further down from reporting the record
  // a second time.
  if (impl->m_dashes.length() == 1) {
    report.error(report.text(eDashCountLessThan2), report.text(eInvalid), OdString(u"Continuous"));
    if (fix) {
      repair();
      impl->m_dashes.clear();
      impl->assignPatternLength(0.0);
    }
  } else {
    const OdUInt16 known = kKnownDashFlags;
    for (OdUInt32 i = 0; i < impl->m_dashes.length(); ++i) {
      // Values up to 15 use only the four known flags and pass, while 16 and above have a bit
      // outside them and are reported.
      if (impl->m_dashes[i].m_flags <= known)
        continue;
      report.error(report.text(eBadComplexLineTypeElementType),
                   report.text(eNot_496, OdInt32(known)), report.text(eSetTo_503, 0));
      if (fix) {
        repair();
        // The whole dash is reset and not just its flags, so its length, text and style go as
        // well. It stays in the array, and the dash count does not change.
        impl->m_dashes.at(i) = Dash();
      }
    }
  }
  // A linetype without dashes is continuous, and its pattern length has to be exactly 0.
  if (impl->m_dashes.isEmpty() && impl->patternLength() != 0.0) {
    report.error(report.text(eContinuousPatternLengthIsNotZero), report.text(eNot, 0.0),
                 report.text(eSetTo, 0.0));
    if (fix) {
      repair();
      impl->assignPatternLength(0.0);
    }
  }
  // The check works on a copy, so the stored comments change only after the record has been opened
  // for repair.
  OdString comments = impl->m_comments;
  if (oddbAuditDescription(comments, fix) > 0) {
    report.error(report.text(eDescriptionUnprintable), comments, OdString());
    if (fix) {
      repair();
      impl->m_comments = comments;
    }
  }
}
