/*
 * Keeps a multiline style's name, flags, fill colour, two angles and list of line elements, and
 * checks and repairs them in an audit. The public methods first open the object for reading or
 * writing and then work on one implementation object, which holds the name rule, the sorted
 * insertion and the flag conversion. A bad name is refused by the setter but repaired by the audit
 * and by cloning. The style is also listed by name in its owner dictionary, so the audit's repair
 * renames that entry and a clone can take its name from it.
 */
#include "database/entities/objects/OdDbMlineStyle.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/objects/OdDbMlineStyleImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdFormat.h"

#include <algorithm>

OD_DB_DEFINE_CONCRETE_CLASS(OdDbMlineStyle, OdDbObject, OdDbMlineStyleImpl)

namespace {

// An unchecked cast: the argument must be the implementation object of a multiline style.
OdDbMlineStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMlineStyleImpl*>(impl);
}

// Serves both as the scale for turning radians into degrees and as the value a bad angle is reset
// to.
constexpr double kRightAngle = 1.5707963267948966;
constexpr OdUInt32 kMaxNameLength = 31;

// In-memory flag, DWG flag.
constexpr OdUInt16 kFlagMap[][2] = {{0x1, 0x2},   {0x2, 0x1},     {0x10, 0x10},   {0x20, 0x40},
                                    {0x40, 0x20}, {0x100, 0x100}, {0x200, 0x400}, {0x400, 0x200}};

} // namespace

// Sorted insertion keeps the offsets descending and puts a new element before those of equal
// offset. With 0.5 and -0.5 present, 0.0 goes to index 1 and another 0.5 to index 0. Unsorted
// insertion appends. The index used is returned.
OdInt32 OdDbMlineStyleImpl::addElement(double offset, const OdCmColor& color,
                                       const OdDbObjectId& linetypeId, bool sorted) {
  Element element;
  element.m_color = color;
  element.m_linetypeId = linetypeId;
  element.m_offset = offset;
  OdUInt32 index = m_elements.length();
  if (sorted) {
    index = 0;
    while (index < m_elements.length() && offset < m_elements[index].m_offset)
      ++index;
  }
  m_elements.insertAt(index, element);
  return OdInt32(index);
}

// Only length and spaces are tested, so an empty name passes.
bool OdDbMlineStyleImpl::isValidName(const OdString& name) {
  return OdUInt32(name.length()) <= kMaxNameLength && name.findChar(u' ') < 0;
}

// The result always satisfies isValidName: "My Style" becomes "My_Style", and anything past 31
// characters is cut off.
OdString OdDbMlineStyleImpl::repairName(const OdString& name) {
  OdString repaired = name.leftPart(int(kMaxNameLength));
  repaired.replaceChar(u' ', u'_');
  return repaired;
}

// Bits without a pair in the table are dropped. In memory 0x21 is 0x1 and 0x20, which become 0x2
// and 0x40, so 0x42 is filed.
OdUInt16 OdDbMlineStyleImpl::flagsToDwg(OdUInt16 flags) {
  OdUInt16 dwgFlags = 0;
  for (const auto& [memory, dwg] : kFlagMap) {
    if (flags & memory)
      dwgFlags |= dwg;
  }
  return dwgFlags;
}

// The pairs are one to one, so this reverses flagsToDwg for the bits of the table: 0x42 gives 0x21
// again.
OdUInt16 OdDbMlineStyleImpl::flagsFromDwg(OdUInt16 dwgFlags) {
  OdUInt16 flags = 0;
  for (const auto& [memory, dwg] : kFlagMap) {
    if (dwgFlags & dwg)
      flags |= memory;
  }
  return flags;
}

// Without audit info the repair is made silently. With it the error is reported and counted here,
// apart from the count that audit() keeps, and the name changes only in fix mode.
void OdDbMlineStyleImpl::fixName(OdDbObject* style, OdAuditInfo* auditInfo) {
  if (isValidName(m_name))
    return;
  if (auditInfo) {
    OdDbDatabase* database = style->database();
    OdDbHostAppServices* services = database ? database->appServices() : nullptr;
    auditInfo->addErrorsFound(1);
    auditInfo->printError(style, oddbFormatMessage(services, eMLineStyleName, m_name),
                          oddbFormatMessage(services, eInvalid),
                          oddbFormatMessage(services, eRepaired));
    // A check without fixing ends here, before the owner is opened for writing.
    if (!auditInfo->isFixMode())
      return;
    auditInfo->addErrorsFixed(1);
  }
  const OdString repaired = repairName(m_name);
  OdString newName = repaired;
  // An owner that is no dictionary (a damaged file) keeps its entries.
  const OdDbDictionaryPtr owner =
      OdDbDictionary::cast(style->ownerId().openObjectOrNull(OdDb::kForWrite).get());
  if (!owner.isNull()) {
    // Each try starts from the repaired name, so digits do not pile up: if "My_Style" is taken,
    // "My_Style0" and then "My_Style1" are tried.
    for (OdUInt32 counter = 0; owner->hasEntryNamed(newName); ++counter) {
      std::u16string digits;
      odFormatWide(digits, u"%u", odFormatArgs(counter));
      // Past 30 characters the counter replaces the name's last characters.
      const int length = repaired.length();
      const int count = int(digits.size());
      const OdString base =
          length + count > 30 ? repaired.leftPart(std::max(0, length - count)) : repaired;
      newName = base + OdString(digits.c_str());
    }
    // The entry is renamed only if the owner really lists this style, so that the dictionary and
    // the style agree on the name.
    if (owner->hasEntryWithId(style->objectId())) {
      const OdString entryName = owner->nameOfEntry(style->objectId());
      if (entryName != newName)
        owner->renameEntry(entryName, newName);
    }
  }
  m_name = newName;
}

OdString OdDbMlineStyle::name() const {
  return styleImpl(requireOpenForRead())->m_name;
}

OdString OdDbMlineStyle::description() const {
  return styleImpl(requireOpenForRead())->m_description;
}

OdUInt16 OdDbMlineStyle::flags() const {
  return styleImpl(requireOpenForRead())->m_flags;
}

OdCmColor OdDbMlineStyle::fillColor() const {
  return styleImpl(requireOpenForRead())->m_fillColor;
}

double OdDbMlineStyle::startAngle() const {
  return styleImpl(requireOpenForRead())->m_startAngle;
}

double OdDbMlineStyle::endAngle() const {
  return styleImpl(requireOpenForRead())->m_endAngle;
}

OdUInt32 OdDbMlineStyle::numElements() const {
  return styleImpl(requireOpenForRead())->m_elements.length();
}

void OdDbMlineStyle::getElementAt(OdUInt32 index, double& offset, OdCmColor& color,
                                  OdDbObjectId& linetypeId) const {
  const OdDbMlineStyleImpl* impl = styleImpl(requireOpenForRead());
  // Tested before anything is assigned, so a bad index leaves the caller's variables unchanged.
  if (index >= impl->m_elements.length())
    throw OdError_InvalidIndex();
  const OdDbMlineStyleImpl::Element& element = impl->m_elements[index];
  offset = element.m_offset;
  color = element.m_color;
  linetypeId = element.m_linetypeId;
}

void OdDbMlineStyle::setName(const OdString& name) {
  // Checked before the object is opened for writing, so a refused name changes nothing. An
  // accepted one changes the style's own name only, not its entry in the owner dictionary.
  if (!OdDbMlineStyleImpl::isValidName(name))
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_name = name;
}

void OdDbMlineStyle::setDescription(const OdString& description) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_description = description;
}

void OdDbMlineStyle::setFlags(OdUInt16 flags) {
  // Takes the in-memory bits, not the DWG ones, and stores them unchecked.
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_flags = flags;
}

void OdDbMlineStyle::setFillColor(const OdCmColor& color) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_fillColor = color;
}

void OdDbMlineStyle::setStartAngle(double angle) {
  // In radians and stored as given; the range is checked only by audit().
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_startAngle = angle;
}

void OdDbMlineStyle::setEndAngle(double angle) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_endAngle = angle;
}

OdInt32 OdDbMlineStyle::addElement(double offset, const OdCmColor& color,
                                   const OdDbObjectId& linetypeId) {
  // Inserting by offset shifts the elements behind the new one, so indexes obtained earlier may no
  // longer fit.
  requireOpenForWrite();
  return styleImpl(m_pImpl)->addElement(offset, color, linetypeId, true);
}

void OdDbMlineStyle::audit(OdAuditInfo* auditInfo) {
  OdDbMlineStyleBase::audit(auditInfo);
  OdDbMlineStyleImpl* impl = styleImpl(m_pImpl);
  OdDbDatabase* database = this->database();
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  // A check without fixing does not open the style for writing.
  if (fix)
    requireOpenForWrite();
  OdInt32 errors = 0;

  if ((impl->m_flags & kFillOn) && !oddbAuditColor(impl->m_fillColor, auditInfo, services))
    auditInfo->printError(this, oddbFormatMessage(services, eFillColor), OdString(), OdString());

  // The limits are inclusive. An angle of 0.1 radians is about 5.7 degrees, so it is reported and,
  // in fix mode, set to a right angle. Not-a-number fails the comparison and is treated the same
  // way.
  const auto checkAngle = [&](double& angle, OdResult label) {
    const double degrees = angle / kRightAngle * 90.0;
    if (degrees >= 10.0 && degrees <= 170.0)
      return;
    auditInfo->printError(this, oddbFormatMessage(services, label, degrees),
                          oddbFormatMessage(services, eNotDegrees, 10.0, 170.0),
                          oddbFormatMessage(services, eSetToDegrees, 90.0));
    ++errors;
    if (fix)
      angle = kRightAngle;
  };
  checkAngle(impl->m_startAngle, eStartAngle);
  checkAngle(impl->m_endAngle, eEndAngle);

  const OdDbObjectId byLayer = database ? database->getLinetypeByLayerId() : OdDbObjectId();
  // A style needs at least one element. In fix mode one at offset 0 with the by-layer colour and
  // linetype is added, and the loop below then checks it like the others.
  if (impl->m_elements.isEmpty()) {
    auditInfo->printError(this, oddbFormatMessage(services, eSegmentsAmount, 0),
                          oddbFormatMessage(services, eNot_492, 1, 16),
                          oddbFormatMessage(services, eSetTo_503, 1));
    ++errors;
    if (fix)
      impl->addElement(0.0, OdCmColor(OdCmPackedColor::kByLayer), byLayer, false);
  }
  for (OdUInt32 i = 0; i < impl->m_elements.length(); ++i) {
    OdDbMlineStyleImpl::Element& element = impl->m_elements[i];
    // Catches a linetype id that no longer opens.
    if (element.m_linetypeId.openObjectOrNull().isNull()) {
      auditInfo->printError(this,
                            oddbFormatMessage(services, eElementLineTypeId, OdInt32(i),
                                              element.m_linetypeId.getHandle().toHexString()),
                            oddbFormatMessage(services, eInvalid),
                            oddbFormatMessage(services, eSetToByLayer));
      ++errors;
      if (fix)
        element.m_linetypeId = byLayer;
    }
    if (!oddbAuditColor(element.m_color, auditInfo, services))
      auditInfo->printError(this, oddbFormatMessage(services, eElementHasInvalidColor, OdInt32(i)),
                            OdString(), OdString());
  }

  // Does its own counting, so a bad name is not part of the errors added below.
  impl->fixName(this, auditInfo);
  if (errors) {
    // Each error counted above has a repair, so in fix mode the number fixed equals the number
    // found.
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

// After the base call, a clone in this context takes its name from its entry in the new owner,
// since the entry may be called something other than the source style.
void OdDbMlineStyle::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject,
                                   OdDbIdMapping& idMap) {
  OdDbMlineStyleBase::appendToOwner(idPair, ownerObject, idMap);
  if (!idMap.destinationDatabase() || idMap.cloneContext() != 3)
    return;
  const OdDbDictionaryPtr owner = OdDbDictionary::cast(ownerObject);
  if (owner.isNull() || !owner->hasEntryWithId(objectId()))
    return;
  const OdString entryName = owner->nameOfEntry(objectId());
  OdDbMlineStyleImpl* impl = styleImpl(m_pImpl);
  // Equal names leave the style unopened for writing.
  if (entryName == impl->m_name)
    return;
  requireOpenForWrite();
  // The entry name may break the style's name rule, so it is repaired before it is stored; the
  // entry itself is not renamed.
  impl->m_name = OdDbMlineStyleImpl::repairName(entryName);
}
