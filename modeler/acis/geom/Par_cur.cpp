/*
 * Reads, writes and answers queries for 2D curves in the parameter space of a surface. The
 * explicit kind owns its spline and surface, the law kind runs the explicit record first and
 * appends its own fields, and the implicit kind forwards each query to an intersection curve. Read
 * and write must handle the fields in the same order. Query results stay owned by the object asked
 * or by its intersection curve, so callers must not delete them.
 */
#include "modeler/acis/geom/Par_cur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

// First version that takes the long names: 21200 gives "exp_par_cur", 21199 gives "exppc".
constexpr OdInt32 kLongNames = 21200;
constexpr double kIntervalTolerance = 1e-12;

OdAnsiString nameFor(OdInt32 version, const char* longName, const char* shortName) {
  return OdAnsiString(version >= kLongNames ? longName : shortName);
}

} // namespace

// --- Par_cur ---------------------------------------------------------------------------------

Par_cur::Par_cur(File* file) : SUBTYPE_OBJECT(file) {}

// Throws so that a subtype lacking its own record fails at once instead of leaving the stream at
// an unread field.
void Par_cur::read(AUXStreamIn&) {
  throw ABException(ABException::kNotImplemented);
}

void Par_cur::write(AUXStreamOut&) {
  throw ABException(ABException::kNotImplemented);
}

OdAnsiString Par_cur::subtypeName(OdInt32) const {
  return OdAnsiString("par_cur");
}

const OdGeNurbCurve2d* Par_cur::parameterCurve() const {
  return nullptr;
}

const SurfaceDef* Par_cur::surface() const {
  return nullptr;
}

// --- Exp_par_cur -----------------------------------------------------------------------------

Exp_par_cur::Exp_par_cur(File* file) : Par_cur(file) {}

Exp_par_cur::~Exp_par_cur() = default;

void Exp_par_cur::read(AUXStreamIn& in) {
  curve.read(in);
  in.readDouble(value);
  // Dropped before the new one is read, so a failed read leaves no earlier surface beside the new
  // spline and value.
  m_surface.reset();
  m_surface.reset(readSurfaceDef(file(), in));
}

void Exp_par_cur::write(AUXStreamOut& out) {
  curve.write(out);
  out.writeDouble(value).writeNewline();
  writeNamedObject(m_surface, out);
  out.writeNewline();
}

OdAnsiString Exp_par_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "exp_par_cur", "exppc");
}

const OdGeNurbCurve2d* Exp_par_cur::parameterCurve() const {
  return curve.isNull() ? nullptr : &curve.curve();
}

const SurfaceDef* Exp_par_cur::surface() const {
  return m_surface.get();
}

void Exp_par_cur::setSurface(std::unique_ptr<SurfaceDef> surface) {
  m_surface = std::move(surface);
}

// --- Law_par_cur -----------------------------------------------------------------------------

Law_par_cur::Law_par_cur(File* file) : Exp_par_cur(file), law(file), lawRange(kIntervalTolerance) {}

Law_par_cur::~Law_par_cur() = default;

void Law_par_cur::read(AUXStreamIn& in) {
  Exp_par_cur::read(in);
  law.read(in);
  double lower = 0.0;
  double upper = 0.0;
  in.readDouble(lower).readDouble(upper);
  // The record holds just the two bounds; the tolerance comes from the constant again, as in the
  // constructor.
  lawRange = OdGeInterval(lower, upper, kIntervalTolerance);
}

void Law_par_cur::write(AUXStreamOut& out) {
  Exp_par_cur::write(out);
  law.write(out);
  out.writeDouble(lawRange.lowerBound()).writeDouble(lawRange.upperBound());
}

OdAnsiString Law_par_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "law_par_cur", "lawpc");
}

// --- Imp_par_cur -----------------------------------------------------------------------------

Imp_par_cur::Imp_par_cur(File* file) : Par_cur(file), intcurve(file), surfaceSide(true) {}

Imp_par_cur::~Imp_par_cur() = default;

void Imp_par_cur::read(AUXStreamIn& in) {
  intcurve.read(in);
  in.readLogical(surfaceSide);
}

void Imp_par_cur::write(AUXStreamOut& out) {
  intcurve.write(out);
  out.writeLogical(surfaceSide);
}

OdAnsiString Imp_par_cur::subtypeName(OdInt32 version) const {
  return nameFor(version, "imp_par_cur", "imppc");
}

namespace {

// A subtype of another kind fails the cast and also gives null, so callers need a single test.
const Int_cur* intersectionOf(const IntcurveDef& definition) {
  try {
    return dynamic_cast<const Int_cur*>(definition.subtype());
  } catch (const ABException&) { // no subtype held
    return nullptr;
  }
}

} // namespace

const OdGeNurbCurve2d* Imp_par_cur::parameterCurve() const {
  const Int_cur* curve = intersectionOf(intcurve);
  if (curve == nullptr)
    return nullptr;
  // Side 1 goes with surface1() and side 2 with surface2(); surface() must choose by the same
  // flag, or the curve would be paired with the wrong parameter space.
  return curve->parameterCurve(surfaceSide.value() ? 1 : 2);
}

const SurfaceDef* Imp_par_cur::surface() const {
  const Int_cur* curve = intersectionOf(intcurve);
  if (curve == nullptr)
    return nullptr;
  return surfaceSide.value() ? curve->surface1() : curve->surface2();
}

} // namespace ACIS
