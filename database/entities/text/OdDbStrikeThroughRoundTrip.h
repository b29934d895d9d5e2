#pragma once
// The strike-through round trip of texts and dimensions: a release that cannot show struck-through
// text gets the text without its strike-through codes, and the full text travels in an
// "ACAD_STRIKETHROUGH_RT" entry of the object's "ACAD_XREC_ROUNDTRIP" xrecord, with the checksum
// of the text as saved.

#include "database/core/values/OdResBuf.h"
#include "runtime/text/OdString.h"

class OdDbObject;

// The text without its strike-through codes `on` and `off`; each `escape` (the escaped form of
// the codes' lead character) stays whole, hidden behind `placeholder` while the codes go.
OdString oddbRemoveStrikeThroughCodes(const OdString& text, const OdChar* escape,
                                      const OdChar* placeholder, const OdChar* on,
                                      const OdChar* off);

// The entry: 102 "ACAD_STRIKETHROUGH_RT", 40 the checksum of `shown`, 1 `full`.
OdResBufPtr oddbStrikeThroughEntry(const OdString& shown, const OdString& full);

// Whether the item opens a strike-through entry (a 102 item of exactly that name).
bool oddbIsStrikeThroughEntry(const OdResBuf* item);

// What an entry holds.
struct OdDbStrikeThroughData {
  double checksum = 0.0;
  bool hasChecksum = false;
  OdString fullText;
  bool hasText = false;

  // Whether the text as loaded (or its checksum) is the one saved with the entry: then the full
  // text replaces it.
  bool matches(double loadedChecksum) const;
  bool matches(const OdString& loaded) const;
};

// Reads the items of an entry from `item` up to the next 102 item, which it returns (null at
// the end): 40 the checksum, each 1 appended to the full text, each 340 an entity that is
// erased. A damaged or crafted file may name anything: only a live entity other than `owner`
// is erased.
OdResBufPtr oddbReadStrikeThroughItems(OdResBufPtr item, const OdDbObject* owner,
                                       OdDbStrikeThroughData& data);
