#pragma once
// A brep handle: the whole solid-model file of a solid.

#include "modeler/br/OdBrEntity.h"

class OdGeMatrix3d;
class OdIBrFile;

class OdBrBrep : public OdBrEntity {
public:
  // The model's file; null when uninitialised.
  OdIBrFile* file() const;
  // The transformation of the file's first body: false (matrix untouched) without body or
  // transformation. OdBrException 3021 when uninitialised.
  bool getTransformation(OdGeMatrix3d& matrix) const;
};

// A complex (lump) of a brep; the owner of a shell traversal.
class OdBrComplex : public OdBrEntity {};

// A shell of a complex; the owner of a face traversal.
class OdBrShell : public OdBrEntity {};
