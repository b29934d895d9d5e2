/*
 * Reads and writes what variable-radius blend records add after the common blend record, and names
 * the two subtypes. The base class handles its part first in both directions; the curve, flags,
 * range and parameter-space curves follow in one fixed order, so read and write must change
 * together.
 */
#include "modeler/acis/geom/VarBlendSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kEnvelopeVersion = 400;
constexpr OdInt32 kLongNames = 21200;
constexpr double kIntervalTolerance = 1e-12;

} // namespace

Var_blend_spl_sur::Var_blend_spl_sur(File* file)
    : Blend_spl_sur(file), convexity(true), envelope(true), blendRange(kIntervalTolerance) {}

Var_blend_spl_sur::~Var_blend_spl_sur() = default;

void Var_blend_spl_sur::read(AUXStreamIn& in) {
  Blend_spl_sur::read(in);
  // Dropped before the new one is read, so a failed read does not leave the old curve in place.
  blendCurve.reset();
  blendCurve.reset(readCurveDef(file(), in));
  in.readLogical(convexity);
  // For older streams the envelope keeps the value it has, which is true on a fresh object.
  if (in.version() >= kEnvelopeVersion)
    in.readLogical(envelope);
  if (in.version() >= kLongNames) {
    in.readInterval(blendRange);
    pcurve1.read(in);
    pcurve2.read(in);
  }
}

void Var_blend_spl_sur::write(AUXStreamOut& out) {
  Blend_spl_sur::write(out);
  if (!blendCurve)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*blendCurve, out);
  out.writeNewline();
  out.writeLogical(convexity).writeNewline();
  if (out.version() >= kEnvelopeVersion)
    out.writeLogical(envelope).writeNewline();
  if (out.version() >= kLongNames) {
    out.writeInterval(blendRange);
    pcurve1.write(out);
    pcurve2.write(out);
  }
}

OdAnsiString Var_blend_spl_sur::subtypeName(OdInt32) const {
  return OdAnsiString("varblendsplsur");
}

OdAnsiString Srf_srf_v_bl_spl_sur::subtypeName(OdInt32 version) const {
  return OdAnsiString(version >= kLongNames ? "srf_srf_v_bl_spl_sur" : "srfsrfblndsur");
}

} // namespace ACIS
