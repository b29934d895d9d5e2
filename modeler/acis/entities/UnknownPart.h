#pragma once
// The kept part of a record: the unregistered leading part of its type name and the tokens after
// the fields its class read. A part without a leading name keeps only trailing tokens, which are
// written back at the version they were read at and dropped at any other.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/streams/AUXTokenList.h"

namespace ACIS {

class UnknownPart : public BASE_OBJECT {
public:
  UnknownPart(File* file, const OdAnsiString& name);

  // Reads the tokens up to the record end and notes the stream's version.
  virtual void read(AUXStreamIn& in);
  // The kept tokens, pointers written as their targets' current record indexes.
  virtual void write(AUXStreamOut& out);
  // The leading name part.
  virtual const OdAnsiString& name() const { return m_name; }
  // Pointer tokens look their records up.
  virtual void resolve(bool collect);

  OdInt32 version() const { return m_version; }
  void setVersion(OdInt32 version) { m_version = version; }
  const AUXTokenList& tokens() const { return m_tokens; }
  AUXTokenList& tokens() { return m_tokens; }
  // Whether the tokens go into a write at this version.
  bool writesTokensAt(OdInt32 version) const;

private:
  OdAnsiString m_name;
  OdInt32 m_version = 0;
  AUXTokenList m_tokens;
};

// Every unresolved pointer token looks its record up in the file.
void acisResolvePointerTokens(AUXTokenList& tokens, File* file, bool collect);

} // namespace ACIS
