#pragma once
// The parameters at which a procedural curve or surface is discontinuous, in three lists (by
// order of the discontinuity), kept and written back as read.

#include "modeler/acis/entities/Entity.h"

#include "runtime/containers/OdArray.h"

namespace ACIS {

class AUXStreamIn;
class AUXStreamOut;

class Discontinuity_info : public BASE_OBJECT {
public:
  explicit Discontinuity_info(File* file) : BASE_OBJECT(file) {}

  // Per list a count, then that many doubles; a negative count or one beyond the rest of the
  // stream throws ABException 2.
  void read(AUXStreamIn& in);
  // Per list the count, the values and a line break.
  void write(AUXStreamOut& out) const;
  // Empties the three lists.
  void clear();

  OdArray<double> discontinuities1;
  OdArray<double> discontinuities2;
  OdArray<double> discontinuities3;
};

} // namespace ACIS
