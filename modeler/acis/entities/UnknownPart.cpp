/*
 * Keeps the tokens a record's class did not read and writes them back later. read fills the list,
 * resolve links pointer tokens to records once the table is filled, and write turns those links
 * into current indexes.
 */
#include "modeler/acis/entities/UnknownPart.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AcisText.h"

namespace ACIS {

UnknownPart::UnknownPart(File* file, const OdAnsiString& name) : BASE_OBJECT(file), m_name(name) {}

void UnknownPart::read(AUXStreamIn& in) {
  m_version = in.version();
  in.readTokenList(m_tokens);
}

// A nameless part read at 400 is written at 400 but not at 700.
bool UnknownPart::writesTokensAt(OdInt32 version) const {
  // Tokens a modelled class left behind belong to the layout of the version they were read at.
  return !m_name.isEmpty() || version == m_version;
}

void UnknownPart::write(AUXStreamOut& out) {
  if (!writesTokensAt(out.version()))
    return;
  for (AUXToken& token : m_tokens) {
    // An unresolved pointer token goes out with the text it was read with.
    if (token.kind == kTagPointer && token.resolved)
      token.text.formatPrintf("%d", AUXPointer(token.entity).index());
  }
  out.beginTextBlock();
  out.writeTokenList(m_tokens);
}

void UnknownPart::resolve(bool collect) {
  acisResolvePointerTokens(m_tokens, m_file, collect);
}

void acisResolvePointerTokens(AUXTokenList& tokens, File* file, bool collect) {
  for (AUXToken& token : tokens) {
    // Resolved tokens are skipped, so a repeated call changes nothing.
    if (token.kind != kTagPointer || token.resolved)
      continue;
    AUXPointer pointer;
    pointer.setRawIndex(
        acisParseLong(token.text.chars(), static_cast<std::size_t>(token.text.length())));
    pointer.resolve(file, collect);
    token.entity = pointer.get();
    token.resolved = true;
  }
}

} // namespace ACIS
