/*
 * Turns a two-valued keyword into a stored 0 or 1 and back, as text or as a tag byte. The readers
 * and writers here ask the virtual trueName() and falseName() for the words, so a keyword pair
 * needs just those two overrides. Text goes through matchName(), which changes the value only on a
 * match.
 */
#include "modeler/acis/values/AUXLogical.h"

#include "modeler/acis/streams/AcisText.h"

#include <cstring>

namespace ACIS {

namespace {

constexpr OdUInt8 kTagTrue = 10;
constexpr OdUInt8 kTagFalse = 11;

} // namespace

const char* AUXLogical::trueName() const {
  return "True";
}

const char* AUXLogical::falseName() const {
  return "False";
}

const char* AUXLogical::name() const {
  return m_value ? trueName() : falseName();
}

OdUInt8 AUXLogical::tag() const {
  return m_value ? kTagTrue : kTagFalse;
}

// Bytes other than 10 give false, not just 11; no byte is refused.
void AUXLogical::setTag(OdUInt8 tag) {
  m_value = tag == kTagTrue ? 1 : 0;
}

bool AUXLogical::setName(const char* text) {
  return matchName(text, trueName(), falseName());
}

bool AUXLogical::matchName(const char* text, const char* trueWord, const char* falseWord) {
  if (text == nullptr)
    return false;
  if (acisEqualNoCase(text, trueWord) || strcmp(text, "1") == 0) {
    m_value = 1;
    return true;
  }
  if (acisEqualNoCase(text, falseWord) || strcmp(text, "0") == 0) {
    m_value = 0;
    return true;
  }
  return false;
}

// The header expands the same list into class declarations; here it yields the two word functions
// of each class.
#define ACIS_LOGICAL(Class, trueWord, falseWord)                                                   \
  const char* Class::trueName() const {                                                            \
    return trueWord;                                                                               \
  }                                                                                                \
  const char* Class::falseName() const {                                                           \
    return falseWord;                                                                              \
  }
#include "modeler/acis/values/AUXLogicals.def"

const char* AUXLogicalVDir::trueName() const {
  return "reverse_v";
}

const char* AUXLogicalVDir::falseName() const {
  return "forward_v";
}

bool AUXLogicalVDir::setName(const char* text) {
  if (AUXLogical::setName(text))
    return true;
  // This object only lends its two words; the result is stored in this value. The second try is
  // possible because a failed first one leaves m_value as it was.
  const AUXLogicalVDirAlternative alternative;
  return matchName(text, alternative.trueName(), alternative.falseName());
}

} // namespace ACIS
