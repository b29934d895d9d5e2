#pragma once
// Kept token lists: the fields of a record part, or of a subtype object, that no class reads,
// kept in file order so that they are written back. The kinds are the SAB tags.

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

#include <vector>

namespace ACIS {

class ENTITY;
class SUBTYPE_OBJECT;

// SAB tags; the token kinds of kept lists are the same numbers.
enum AUXTag : OdUInt8 {
  kTagLong = 4,
  kTagDouble = 6,
  kTagString8 = 7,  // length below 256
  kTagString16 = 8, // length below 65536
  kTagString32 = 9,
  kTagTrue = 10,
  kTagFalse = 11,
  kTagPointer = 12,
  kTagName = 13,     // record name, last part (a kept identifier)
  kTagNamePart = 14, // record name part followed by "-"
  kTagSubtypeStart = 15,
  kTagSubtypeEnd = 16,
  kTagRecordEnd = 17,
  kTagText = 18, // SAT raw text; SAB text block
  kTagPosition = 19,
  kTagVector = 20,
  kTagEnum = 21,
  kTagInt64 = 23, // 8-byte signed integer; SAT text: decimal
};

struct AUXToken {
  OdUInt8 kind = kTagText;
  // Numbers as decimal text, pointers as the record index read, logicals as their keyword,
  // enumerations as their value, positions and vectors as three numbers.
  OdAnsiString text;
  // Pointers: the record the index designates, once resolved.
  ENTITY* entity = nullptr;
  bool resolved = false;
  // kTagSubtypeStart: the subtype object of a brace block (owned by the file).
  SUBTYPE_OBJECT* subtype = nullptr;
};

using AUXTokenList = std::vector<AUXToken>;

} // namespace ACIS
