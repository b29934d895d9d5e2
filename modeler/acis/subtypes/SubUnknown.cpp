/*
 * Keeps the content of an unmodelled subtype object as a token list, so that writing replays what
 * reading collected.
 */
#include "modeler/acis/subtypes/SubUnknown.h"

#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

SubUnknown::SubUnknown(File* file, const OdAnsiString& identifier)
    : SUBTYPE_OBJECT(file), m_identifier(identifier) {}

void SubUnknown::read(AUXStreamIn& in) {
  // Reading again replaces the earlier content instead of adding to it.
  m_tokens.clear();
  in.readTokenList(m_tokens, /*insideSubtype=*/true);
}

void SubUnknown::write(AUXStreamOut& out) {
  // Writes the content alone, neither identifier nor brackets.
  out.writeTokenList(m_tokens);
}

void SubUnknown::resolve(bool collect) {
  acisResolvePointerTokens(m_tokens, m_file, collect);
}

OdAnsiString SubUnknown::subtypeName(OdInt32) const {
  return m_identifier;
}

} // namespace ACIS
