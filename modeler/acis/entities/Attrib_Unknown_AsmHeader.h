#pragma once
// The "asmheader" record: the entity fields and the modeller's version text. The file keeps one
// at the front of its table and writes it from version 20800.

#include "modeler/acis/entities/Entity.h"

namespace ACIS {

class Attrib_Unknown_AsmHeader : public ENTITY {
public:
  // Holds "208.0.4.7009".
  explicit Attrib_Unknown_AsmHeader(File* file);

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  const OdAnsiString& text() const { return m_text; }
  void setText(const OdAnsiString& text) { m_text = text; }

private:
  OdAnsiString m_text;
};

} // namespace ACIS
