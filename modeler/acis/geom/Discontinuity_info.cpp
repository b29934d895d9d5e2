/*
 * Reads and writes three lists of doubles through one shared pair of helpers. The lists follow
 * each other unlabelled in the stream, so read and write must take them in the same order.
 */
#include "modeler/acis/geom/Discontinuity_info.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

void readList(AUXStreamIn& in, OdArray<double>& list) {
  OdInt32 count = 0;
  in.readCount(count);
  // readCount has already refused a negative count, so the cast cannot wrap to a huge length.
  list.resize(static_cast<OdUInt32>(count));
  for (OdInt32 i = 0; i < count; ++i)
    in.readDouble(list[static_cast<OdUInt32>(i)]);
}

void writeList(AUXStreamOut& out, const OdArray<double>& list) {
  out.writeLong(static_cast<OdInt32>(list.length()));
  for (OdUInt32 i = 0; i < list.length(); ++i)
    out.writeDouble(list[i]);
  // The line break is written for an empty list too, after its count of 0.
  out.writeNewline();
}

} // namespace

void Discontinuity_info::read(AUXStreamIn& in) {
  readList(in, discontinuities1);
  readList(in, discontinuities2);
  readList(in, discontinuities3);
}

void Discontinuity_info::write(AUXStreamOut& out) const {
  writeList(out, discontinuities1);
  writeList(out, discontinuities2);
  writeList(out, discontinuities3);
}

void Discontinuity_info::clear() {
  discontinuities1.clear();
  discontinuities2.clear();
  discontinuities3.clear();
}

} // namespace ACIS
