#pragma once
// The base of faces and edges, whose colours live in their attribute chain. No fields and no type
// name of its own.

#include "modeler/acis/entities/ENTITYPatTemplate.h"

namespace ACIS {

class ColoredEntity : public ENTITYPatTemplate {
public:
  explicit ColoredEntity(File* file) : ENTITYPatTemplate(file) {}
};

} // namespace ACIS
