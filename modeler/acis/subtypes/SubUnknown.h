#pragma once
// A subtype object whose identifier no class models: its identifier and its content up to its
// closing bracket, nested brace blocks included as subtype objects, so that it is written back
// as it was read and later back references keep their numbers.

#include "modeler/acis/streams/AUXTokenList.h"
#include "modeler/acis/subtypes/Subtype.h"

namespace ACIS {

class SubUnknown : public SUBTYPE_OBJECT {
public:
  SubUnknown(File* file, const OdAnsiString& identifier);

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // The identifier it was read under, at every version.
  OdAnsiString subtypeName(OdInt32 version) const override;

  // Pointer tokens look their records up.
  void resolve(bool collect);

  const AUXTokenList& tokens() const { return m_tokens; }

private:
  OdAnsiString m_identifier;
  AUXTokenList m_tokens;
};

} // namespace ACIS
