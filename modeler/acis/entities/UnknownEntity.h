#pragma once
// A record whose type name matches no registered class: its entity fields are read, every other
// token is kept by its unrecognised part (which holds the whole name).

#include "modeler/acis/entities/Entity.h"

namespace ACIS {

class UnknownEntity : public ENTITY {
public:
  explicit UnknownEntity(File* file) : ENTITY(file) {}

  // Empty: the kept name is the whole name.
  OdAnsiString typeName(OdInt32 version) const override;
};

} // namespace ACIS
