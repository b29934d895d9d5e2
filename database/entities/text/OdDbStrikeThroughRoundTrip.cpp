// The strike-through round trip of texts and dimensions.

#include "database/entities/text/OdDbStrikeThroughRoundTrip.h"

#include "database/core/objects/OdDbObject.h"
#include "database/entities/base/OdDbEntity.h"

#include <cmath>

namespace {

// Written by oddbStrikeThroughEntry and compared by oddbIsStrikeThroughEntry, so changing it stops
// entries in existing drawings from being recognised.
const OdChar kStrikeThroughTag[] = u"ACAD_STRIKETHROUGH_RT";
constexpr double kChecksumTolerance = 1e-10;

} // namespace

OdString oddbRemoveStrikeThroughCodes(const OdString& text, const OdChar* escape,
                                      const OdChar* placeholder, const OdChar* on,
                                      const OdChar* off) {
  OdString copy(text);
  // Turning the placeholder back depends on this count: in a text without escapes, a placeholder
  // that was there from the start stays as it is.
  const bool escaped = copy.replaceSubstring(escape, placeholder) > 0;
  copy.replaceSubstring(on, u"");
  copy.replaceSubstring(off, u"");
  if (escaped)
    copy.replaceSubstring(placeholder, escape);
  return copy;
}

OdResBufPtr oddbStrikeThroughEntry(const OdString& shown, const OdString& full) {
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kStrikeThroughTag));
  chain->setNext(OdResBuf::newRbDouble(40, odrxStringChecksum(shown)).get())
      ->setNext(OdResBuf::newRbFromOdString(1, full).get());
  return chain;
}

bool oddbIsStrikeThroughEntry(const OdResBuf* item) {
  return item && item->groupCode() == 102 && item->getString() == OdString(kStrikeThroughTag);
}

bool OdDbStrikeThroughData::matches(double loadedChecksum) const {
  // An entry that lacks its checksum or its text matches nothing, so an incomplete entry cannot
  // replace the loaded text.
  return hasChecksum && hasText && std::fabs(loadedChecksum - checksum) <= kChecksumTolerance;
}

bool OdDbStrikeThroughData::matches(const OdString& loaded) const {
  return matches(odrxStringChecksum(loaded));
}

OdResBufPtr oddbReadStrikeThroughItems(OdResBufPtr item, const OdDbObject* owner,
                                       OdDbStrikeThroughData& data) {
  // The caller passes the item after the opening 102; given the opening item itself, the loop
  // would end at once with nothing read.
  for (; !item.isNull() && item->groupCode() != 102; item = item->next()) {
    switch (item->groupCode()) {
    case 40:
      data.checksum = item->getDouble();
      data.hasChecksum = true;
      break;
    case 1:
      // Text is appended and `data` is not cleared first, so each entry needs a fresh
      // OdDbStrikeThroughData.
      data.fullText += item->getString();
      data.hasText = true;
      break;
    case 340: {
      const OdDbObjectPtr named =
          item->getObjectId(owner->database()).openObjectOrNull(OdDb::kForWrite);
      if (!named.isNull() && named.get() != owner && !named->isErased() &&
          !OdDbEntity::cast(named.get()).isNull())
        named->erase(true);
      break;
    }
    default:
      break;
    }
  }
  return item;
}
