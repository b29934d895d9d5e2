#pragma once
// Mesh refinement settings: from version 107 written as keyword-tagged values ended by
// "end_fields" under the name "eye_refinement"; below it as a fixed list under "refinement".

#include "modeler/acis/entities/Entity.h"

namespace ACIS {

class Refinement : public ENTITY {
public:
  explicit Refinement(File* file);

  // Keywords are read by their first letters without regard to case; a keyword shorter than 3
  // characters, or with an unknown first letter, throws ABException 2.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // True: the record end that follows is part of the record's form.
  bool recordEndHint() const override;
  OdAnsiString typeName(OdInt32 version) const override;

  OdInt32 grid = 1;
  OdInt32 tri = 3;
  OdInt32 surf = 0;
  OdInt32 adj = 0;
  OdInt32 grad = 0;
  OdInt32 postcheck = 0;
  double stol = 0.0;
  double ntol = 3.05551815032959;
  double dsil = 0.0;
  double flatness = 0.0;
  double pixarea = 0.0;
  double hmax = 0.0;
  double gridar = 0.0;
  OdInt32 mgrid = 512;
  OdInt32 ugrid = 0;
  OdInt32 vgrid = 0;
  // Set only by keywords beginning with "c" ("ca..." the first).
  OdInt32 extraLongs[2] = {0, 0};
  // The old format's fields below version 107.
  OdInt32 oldLongs[2] = {0, 0};
  double oldDouble = 4.0;
  OdInt32 oldLong = 0;

private:
  void readKeywords(AUXStreamIn& in);
};

} // namespace ACIS
