/*
 * Moves B-spline curves and surfaces between streams and the geometry library's NURBS classes. A
 * record opens with a form word: "nullbs" ends it at once, "nubs" has plain control points,
 * "nurbs" adds a weight to each. Knots travel as value and multiplicity pairs whose two end
 * multiplicities are one lower than in memory; acisReadKnotEntries and acisKnotEntries are the two
 * halves of that conversion and must change together. The number of control points is not stored
 * but derived from knots and degree, so the knots must be read first. The summary classes at the
 * end carry bare knot values without multiplicities.
 */
#include "modeler/acis/geom/BsplineRecords.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AcisText.h"

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ACIS {

namespace {

bool sameWord(const OdAnsiString& word, const char* expected) {
  return acisEqualNoCase(word.chars(), expected);
}

// Bytes the stream can still give; unlimited without a source.
OdUInt64 bytesLeft(AUXStreamIn& in) {
  return in.source() != nullptr ? in.source()->bytesLeft() : std::numeric_limits<OdUInt64>::max();
}

// A closure or singularity word below version 200, else the enumeration.
void readWordOrEnum(AUXStreamIn& in, Enum::Base& value, OdInt32 fromVersion) {
  // Must use the same version limit as writeWordOrEnum, since nothing in the stream tells which of
  // the two forms follows.
  if (in.version() >= fromVersion) {
    in.readEnum(value);
    return;
  }
  OdAnsiString word;
  in.readIdentifier(word);
  value.setName(word.chars());
}

void writeWordOrEnum(AUXStreamOut& out, const Enum::Base& value, OdInt32 fromVersion) {
  if (out.version() >= fromVersion)
    out.writeEnum(value);
  else
    out.writeIdentifier(value.name().chars());
}

OdInt32 readDegree(AUXStreamIn& in) {
  OdInt32 degree = 0;
  in.readLong(degree);
  // Degree 0 passes here, so the code that receives a degree has to cope with it.
  if (degree < 0)
    throw ABException(ABException::kMalformedData);
  return degree;
}

// The control points a knot vector of the degree carries: at least 1, each taking a byte of the
// stream at least.
OdInt32 controlPointCount(AUXStreamIn& in, const OdGeKnotVector& knots, OdInt32 degree) {
  // A spline has knots minus degree minus 1 control points: 8 knots of degree 3 give 4. The sum is
  // 64-bit so that a large degree cannot overflow it.
  const OdInt64 count = static_cast<OdInt64>(knots.length()) - degree - 1;
  // Tested before the callers size or fill their point arrays, so a forged or damaged count fails
  // here rather than in a huge allocation.
  if (count < 1 || static_cast<OdUInt64>(count) > bytesLeft(in))
    throw ABException(ABException::kMalformedData);
  return static_cast<OdInt32>(count);
}

} // namespace

// Expands the stored pairs into a full knot vector. With degree 3, the entries (0, 3) and (1, 3)
// become four zeros and four ones, 8 knots in all. The vector is emptied first, so it stays empty
// when the input is rejected.
void acisReadKnotEntries(AUXStreamIn& in, OdInt32 entries, OdInt32 degree, OdGeKnotVector& knots) {
  knots = OdGeKnotVector(1e-9);
  if (entries < 0 || degree < 0)
    throw ABException(ABException::kMalformedData);
  OdGeDoubleArray values;
  OdGeIntArray multiplicities;
  OdInt64 total = 0;
  for (OdInt32 i = 0; i < entries; ++i) {
    double value = 0.0;
    OdInt32 multiplicity = 0;
    in.readDouble(value);
    in.readLong(multiplicity);
    // Zero is valid: an end knot that occurs once in memory is stored as 0 and gets its one
    // occurrence back below.
    if (multiplicity < 0)
      throw ABException(ABException::kMalformedData);
    // The record leaves out one occurrence at each end. A single entry is both first and last and
    // so gains two.
    OdInt64 full = multiplicity;
    if (i == 0)
      ++full;
    if (i == entries - 1)
      ++full;
    total += full;
    values.append(value);
    // The narrowing can lose bits only for a multiplicity near the 32-bit limit; the total then
    // exceeds that limit too and the check after the loop throws before the value is used.
    multiplicities.append(static_cast<OdInt32>(full));
  }
  // Every control point beyond the degree's knots needs a byte of the stream at least.
  if (total > std::numeric_limits<OdInt32>::max() ||
      (total > static_cast<OdInt64>(degree) + 1 &&
       static_cast<OdUInt64>(total - degree - 1) > bytesLeft(in)))
    throw ABException(ABException::kMalformedData);
  OdGeDoubleArray all;
  for (OdUInt32 i = 0; i < values.length(); ++i)
    for (OdInt32 k = 0; k < multiplicities[i]; ++k)
      all.append(values[i]);
  knots = OdGeKnotVector(all, 1e-9);
}

// The inverse of acisReadKnotEntries: takes one occurrence off each end and splits a multiplicity
// above the degree into several entries with the same value. Both output arrays are cleared first,
// so callers can reuse them.
void acisKnotEntries(const OdGeKnotVector& knots, OdInt32 degree, OdGeDoubleArray& values,
                     OdGeIntArray& multiplicities) {
  values.clear();
  multiplicities.clear();
  OdGeDoubleArray distinct;
  OdGeIntArray counts;
  knots.getDistinctKnots(distinct, &counts);
  const OdUInt32 n = distinct.length();
  for (OdUInt32 i = 0; i < n; ++i) {
    // A knot vector with one distinct value loses two occurrences here, matching the two that
    // reading adds to a single entry. The clamp to 0 keeps a lone knot from giving a negative
    // multiplicity, which reading would reject.
    OdInt32 stored = counts[i];
    if (i == 0)
      --stored;
    if (i + 1 == n)
      --stored;
    stored = std::max<OdInt32>(stored, 0);
    // The degree test also protects the split below: with degree 0 its loop would subtract 0 each
    // time and never end.
    if (degree < 1 || stored <= degree) {
      values.append(distinct[i]);
      multiplicities.append(stored);
      continue;
    }
    const bool last = i + 1 == n;
    // A split knot puts its full entry of `degree` on the outer side: first for the start and
    // inner knots, last for the final knot. With degree 3, an inner knot occurring 5 times becomes
    // 3 then 2, while a final knot occurring 6 times is stored as 5 and becomes 2 then 3. Reading
    // adds 1 to the outermost entry, giving 2 and 4, again 6.
    if (!last) {
      values.append(distinct[i]);
      multiplicities.append(degree);
    }
    for (OdInt32 rest = stored - degree; rest > 0; rest -= std::min(rest, degree)) {
      values.append(distinct[i]);
      multiplicities.append(std::min(rest, degree));
    }
    if (last) {
      values.append(distinct[i]);
      multiplicities.append(degree);
    }
  }
}

// `writeCount` is true for a curve, whose count stands right before its list. A surface writes
// both counts ahead of both lists and passes false.
void acisWriteKnotList(AUXStreamOut& out, const OdGeKnotVector& knots, OdInt32 degree,
                       bool writeCount) {
  OdGeDoubleArray values;
  OdGeIntArray multiplicities;
  acisKnotEntries(knots, degree, values, multiplicities);
  if (writeCount) {
    // This counts entries after splitting, which can exceed the number of distinct knots.
    out.writeLong(static_cast<OdInt32>(values.length()));
    out.writeNewline();
  }
  const OdUInt32 n = values.length();
  for (OdUInt32 i = 0; i < n; ++i) {
    out.writeDouble(values[i]);
    out.writeLong(multiplicities[i]);
    // Lines break after every fifth entry and after the last: 7 entries give a line of 5 and a
    // line of 2. An empty list writes no line break.
    if ((i + 1) % 5 == 0 || i + 1 == n)
      out.writeNewline();
  }
}

// ---------------------------------------------------------------------------------------------
// Curves

BS_2_3_Curve::BS_2_3_Curve(OdInt32 dimension) : m_dimension(dimension), m_formWord("nullbs") {}

// Null and unknown words are ignored and the current form stays. Only the word changes, not the
// curve data.
void BS_2_3_Curve::setFormWord(const char* word) {
  if (word == nullptr)
    return;
  const OdAnsiString text(word);
  if (sameWord(text, "nullbs") || sameWord(text, "nubs") || sameWord(text, "nurbs"))
    m_formWord = text;
}

// The form word alone decides this; the knots and control points are not consulted.
bool BS_2_3_Curve::isNull() const {
  return sameWord(m_formWord, "nullbs");
}

// Reads the part common to 2d and 3d curves and hands the result to the virtual `set` of the
// derived class. The form word is stored before the rest is read, because isNull and the test for
// weights depend on it.
void BS_2_3_Curve::read(AUXStreamIn& in) {
  OdAnsiString word;
  in.readIdentifier(word);
  if (!sameWord(word, "nullbs") && !sameWord(word, "nubs") && !sameWord(word, "nurbs"))
    throw ABException(ABException::kMalformedData);
  m_formWord = word;
  if (isNull())
    return;
  const OdInt32 degree = readDegree(in);
  Enum::Bs_Form closure;
  readWordOrEnum(in, closure, 200);
  OdInt32 entries = 0;
  in.readCount(entries);
  OdGeKnotVector knots;
  acisReadKnotEntries(in, entries, degree, knots);
  const OdInt32 count = controlPointCount(in, knots, degree);
  const bool rational = sameWord(m_formWord, "nurbs");
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  for (OdInt32 i = 0; i < count; ++i) {
    double xyz[3] = {0.0, 0.0, 0.0};
    // A 2d curve reads two numbers per point and leaves z at 0; BS2_Curve::set drops it again.
    for (OdInt32 k = 0; k < m_dimension; ++k)
      in.readDouble(xyz[k]);
    points.append(OdGePoint3d(xyz[0], xyz[1], xyz[2]));
    // Without "nurbs" the weight array stays empty, which makes `set` build a non-rational curve.
    if (rational) {
      double weight = 1.0;
      in.readDouble(weight);
      weights.append(weight);
    }
  }
  try {
    set(degree, knots, points, weights, false);
  } catch (const OdError&) {
    // Callers see one exception type for bad records, whether the stream data or the geometry
    // library's own checks reject them.
    throw ABException(ABException::kMalformedData);
  }
  // Assigned after `set`, because BS2_Curve::set replaces the closure with one computed from the
  // curve, and the value from the record has to win.
  m_closure = closure;
}

void BS_2_3_Curve::write(AUXStreamOut& out) const {
  // Tested before any output, so a refused version leaves nothing half written. This applies to a
  // null curve as well.
  if (out.version() < 103)
    throw ABException(ABException::kUnresolved);
  out.writeIdentifier(m_formWord.chars());
  if (isNull())
    return;
  out.writeLong(degree());
  if (out.version() > 199)
    out.writeEnum(m_closure);
  else
    out.writeIdentifier(m_closure.name().chars());
  acisWriteKnotList(out, knots(), degree(), true);
  // Points go last, in the layout of the derived class, matching the order in which `read` takes
  // them.
  writeControlPoints(out);
}

double BS_2_3_Curve::paramLength() const {
  return endParam() - startParam();
}

// The first knot, or 0 without knots, so that an empty curve has a parameter length of 0.
double BS_2_3_Curve::startParam() const {
  const OdGeKnotVector k = knots();
  return k.isEmpty() ? 0.0 : k[0];
}

double BS_2_3_Curve::endParam() const {
  const OdGeKnotVector k = knots();
  return k.isEmpty() ? 0.0 : k[k.length() - 1];
}

BS2_Curve::BS2_Curve() : BS_2_3_Curve(2) {}

// Takes 3d points because the interface is shared with BS3_Curve, and keeps x and y. The form word
// and the closure are then derived from the resulting curve: 2 for periodic, 1 for closed, 0
// otherwise.
void BS2_Curve::set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& points,
                    const OdGeDoubleArray& weights, bool periodic) {
  OdGePoint2dArray flat;
  for (const OdGePoint3d& point : points)
    flat.append(OdGePoint2d(point.x, point.y));
  m_curve.set(degree, knots, flat, weights, periodic);
  m_formWord = m_curve.isRational() ? "nurbs" : "nubs";
  if (periodic)
    m_closure.setValue(2);
  else
    m_closure.setValue(m_curve.isClosed() ? 1 : 0);
}

int BS2_Curve::degree() const {
  return m_curve.degree();
}

OdGeKnotVector BS2_Curve::knots() const {
  return m_curve.knots();
}

// An index out of range gives 0.0, which differs from the 1.0 of any valid point on a non-rational
// curve.
double BS2_Curve::weightAt(int index) const {
  if (index < 0 || index >= m_curve.numControlPoints())
    return 0.0;
  return m_curve.isRational() ? m_curve.weightAtIndex(index) : 1.0;
}

int BS2_Curve::numControlPoints() const {
  return m_curve.numControlPoints();
}

void BS2_Curve::writeControlPoints(AUXStreamOut& out) const {
  const bool rational = m_curve.isRational();
  for (int i = 0; i < m_curve.numControlPoints(); ++i) {
    const OdGePoint2d point = m_curve.controlPointAt(i);
    out.writeDouble(point.x);
    out.writeDouble(point.y);
    // The weight follows its own point directly, as `read` expects, rather than standing in a
    // separate list.
    if (rational)
      out.writeDouble(m_curve.weightAtIndex(i));
    out.writeNewline();
  }
}

// The box of the control points, not of the curve: with positive weights it encloses the curve but
// may be larger. Without points it returns false and leaves `min` and `max` untouched.
bool BS2_Curve::controlPointBox(double min[2], double max[2]) const {
  if (m_curve.numControlPoints() == 0)
    return false;
  min[0] = min[1] = std::numeric_limits<double>::infinity();
  max[0] = max[1] = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < m_curve.numControlPoints(); ++i) {
    const OdGePoint2d point = m_curve.controlPointAt(i);
    min[0] = std::min(min[0], point.x);
    min[1] = std::min(min[1], point.y);
    max[0] = std::max(max[0], point.x);
    max[1] = std::max(max[1], point.y);
  }
  return true;
}

BS3_Curve::BS3_Curve() : BS_2_3_Curve(3) {}

// Wraps an existing curve and derives the form word and closure from it, so that it can be written
// without a preceding `read`. Periodic is tested before closed, since a periodic curve is closed
// too.
BS3_Curve::BS3_Curve(const OdGeNurbCurve3d& curve) : BS_2_3_Curve(3), m_curve(curve) {
  m_formWord = m_curve.isRational() ? "nurbs" : "nubs";
  double period = 0.0;
  if (m_curve.isPeriodic(period))
    m_closure.setValue(2);
  else
    m_closure.setValue(m_curve.isClosed() ? 1 : 0);
}

void BS3_Curve::set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& points,
                    const OdGeDoubleArray& weights, bool periodic) {
  m_curve.set(degree, knots, points, weights, periodic);
}

int BS3_Curve::degree() const {
  return m_curve.degree();
}

OdGeKnotVector BS3_Curve::knots() const {
  return m_curve.knots();
}

double BS3_Curve::weightAt(int index) const {
  if (index < 0 || index >= m_curve.numControlPoints())
    return 0.0;
  return m_curve.isRational() ? m_curve.weightAtIndex(index) : 1.0;
}

int BS3_Curve::numControlPoints() const {
  return m_curve.numControlPoints();
}

void BS3_Curve::writeControlPoints(AUXStreamOut& out) const {
  const bool rational = m_curve.isRational();
  for (int i = 0; i < m_curve.numControlPoints(); ++i) {
    const OdGePoint3d point = m_curve.controlPointAt(i);
    out.writeDouble(point.x);
    out.writeDouble(point.y);
    out.writeDouble(point.z);
    if (rational)
      out.writeDouble(m_curve.weightAtIndex(i));
    out.writeNewline();
  }
}

double BS3_Curve::paramOf(const OdGePoint3d& point) const {
  return m_curve.paramOf(point, OdGeTol(1e-8));
}

// Compares the ends of the whole knot range, whatever interval the stored curve is limited to. The
// interval is widened on a copy, so the stored curve keeps its own.
bool BS3_Curve::isClosed() const {
  const OdGeKnotVector k = m_curve.knots();
  if (k.isEmpty())
    return false;
  OdGeNurbCurve3d copy(m_curve);
  copy.setInterval(OdGeInterval(k[0], k[k.length() - 1], 1e-12));
  return copy.isClosed(OdGeTol(1e-6));
}

// ---------------------------------------------------------------------------------------------
// Surface

BS3_Surface::BS3_Surface() {
  reset();
}

// Assigns an empty surface through the base class operator, which leaves the four form members
// alone; they are therefore set by hand.
void BS3_Surface::reset() {
  OdGeNurbSurface::operator=(OdGeNurbSurface());
  formU.setName("open");
  formV.setName("open");
  singularityU.setName("none");
  singularityV.setName("none");
}

void BS3_Surface::read(AUXStreamIn& in) {
  // Done before the form word is read, so a "nullbs" record, or one that fails later, does not
  // leave the previous surface behind.
  reset();
  OdAnsiString word;
  in.readIdentifier(word);
  if (sameWord(word, "nullbs"))
    return;
  const bool rational = sameWord(word, "nurbs");
  if (!rational && !sameWord(word, "nubs"))
    throw ABException(ABException::kMalformedData);
  const OdInt32 degreeU = readDegree(in);
  const OdInt32 degreeV = readDegree(in);
  bool rationalU = false;
  bool rationalV = false;
  // A rational surface names the directions in which it is rational. This affects only the
  // property flags: every control point carries a weight whichever word is given.
  if (rational) {
    OdAnsiString directions;
    in.readIdentifier(directions);
    if (sameWord(directions, "both"))
      rationalU = rationalV = true;
    else if (sameWord(directions, "u"))
      rationalU = true;
    else if (sameWord(directions, "v"))
      rationalV = true;
    else
      throw ABException(ABException::kUnresolved);
  }
  readWordOrEnum(in, formU, 200);
  readWordOrEnum(in, formV, 200);
  readWordOrEnum(in, singularityU, 200);
  readWordOrEnum(in, singularityV, 200);
  OdInt32 entriesU = 0;
  OdInt32 entriesV = 0;
  // Both entry counts precede both knot lists, unlike in a curve record.
  in.readCount(entriesU);
  in.readCount(entriesV);
  OdGeKnotVector uKnots;
  OdGeKnotVector vKnots;
  acisReadKnotEntries(in, entriesU, degreeU, uKnots);
  acisReadKnotEntries(in, entriesV, degreeV, vKnots);
  const OdInt32 nU = controlPointCount(in, uKnots, degreeU);
  const OdInt32 nV = controlPointCount(in, vKnots, degreeV);
  // Each factor has passed its own check, but the product may still exceed the stream, so it is
  // formed in 64 bits and tested again before the arrays are sized.
  const OdInt64 total = static_cast<OdInt64>(nU) * nV;
  if (static_cast<OdUInt64>(total) > bytesLeft(in))
    throw ABException(ABException::kMalformedData);
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  points.resize(static_cast<OdUInt32>(total));
  if (rational)
    weights.resize(static_cast<OdUInt32>(total), 1.0);
  // The stream runs through u fastest, while the array runs through v fastest. With 4 points in u
  // and 3 in v, the second point read is u = 1, v = 0 and lands at index 3.
  for (OdInt32 v = 0; v < nV; ++v)
    for (OdInt32 u = 0; u < nU; ++u) {
      const OdUInt32 index = static_cast<OdUInt32>(static_cast<OdInt64>(u) * nV + v);
      OdGePoint3d& point = points[index];
      in.readDouble(point.x);
      in.readDouble(point.y);
      in.readDouble(point.z);
      if (rational)
        in.readDouble(weights[index]);
    }
  // Combines the three properties of one direction into the bit set that `set` takes. A rational
  // direction with form 2 and singularity 0 gives 8 + 6 + 16 = 30. A value outside 0 to 3 adds no
  // bits.
  const auto flags = [](bool isRational, const Enum::Base& form, const Enum::Base& pole) {
    static constexpr int kForm[4] = {1, 2, 6, 0};
    static constexpr int kPole[4] = {16, 32, 64, 128};
    int value = isRational ? 8 : 0;
    if (form.value() >= 0 && form.value() < 4)
      value |= kForm[form.value()];
    if (pole.value() >= 0 && pole.value() < 4)
      value |= kPole[pole.value()];
    return value;
  };
  try {
    set(degreeU, degreeV, flags(rationalU, formU, singularityU),
        flags(rationalV, formV, singularityV), nU, nV, points, weights, uKnots, vKnots);
  } catch (const OdError&) {
    throw ABException(ABException::kMalformedData);
  }
}

void BS3_Surface::write(AUXStreamOut& out) const {
  int degreeU = 0, degreeV = 0, propsU = 0, propsV = 0, nU = 0, nV = 0;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdGeKnotVector uKnots;
  OdGeKnotVector vKnots;
  // The definition is fetched in one call, so that counts, points and knots belong together. Its
  // property flags are not written; the record takes the form and singularity members instead.
  getDefinition(degreeU, degreeV, propsU, propsV, nU, nV, points, weights, uKnots, vKnots);
  const bool rationalU = isRationalInU();
  const bool rationalV = isRationalInV();
  const bool empty = nU <= 0 || nV <= 0;
  // One rational direction is enough to give all points a weight, so this flag, not the two
  // separate ones, controls the weight output below.
  const bool rational = !empty && (rationalU || rationalV);
  if (out.version() < 103)
    throw ABException(ABException::kNotImplemented);
  out.writeIdentifier(empty ? "nullbs" : rational ? "nurbs" : "nubs");
  if (empty)
    return;
  out.writeLong(degreeU);
  out.writeLong(degreeV);
  if (rational)
    out.writeIdentifier(rationalU && rationalV ? "both" : rationalV && !rationalU ? "v" : "u");
  writeWordOrEnum(out, formU, 200);
  writeWordOrEnum(out, formV, 200);
  writeWordOrEnum(out, singularityU, 200);
  writeWordOrEnum(out, singularityV, 200);
  OdGeDoubleArray values;
  OdGeIntArray multiplicities;
  // Run here just for the number of entries; acisWriteKnotList repeats the conversion when it
  // writes the lists.
  acisKnotEntries(uKnots, degreeU, values, multiplicities);
  out.writeLong(static_cast<OdInt32>(values.length()));
  acisKnotEntries(vKnots, degreeV, values, multiplicities);
  out.writeLong(static_cast<OdInt32>(values.length()));
  out.writeNewline();
  acisWriteKnotList(out, uKnots, degreeU, false);
  acisWriteKnotList(out, vKnots, degreeV, false);
  for (int v = 0; v < nV; ++v)
    for (int u = 0; u < nU; ++u) {
      // The same index formula as in `read`, so that points return to their stream order.
      const OdUInt32 index = static_cast<OdUInt32>(static_cast<OdInt64>(u) * nV + v);
      const OdGePoint3d& point = points[index];
      out.writeDouble(point.x);
      out.writeDouble(point.y);
      out.writeDouble(point.z);
      // Falls back to 1.0 when the definition supplies fewer weights than points, which keeps four
      // numbers per point.
      if (rational)
        out.writeDouble(index < weights.length() ? weights[index] : 1.0);
      out.writeNewline();
    }
}

double BS3_Surface::uKnotAt(int index) const {
  OdGeKnotVector knots(1e-9);
  getUKnots(knots);
  return index >= 0 && index < knots.length() ? knots[index] : 0.0;
}

double BS3_Surface::vKnotAt(int index) const {
  OdGeKnotVector knots(1e-9);
  getVKnots(knots);
  return index >= 0 && index < knots.length() ? knots[index] : 0.0;
}

OdGeInterval BS3_Surface::uKnotRange() const {
  OdGeKnotVector knots;
  getUKnots(knots);
  return knots.isEmpty() ? OdGeInterval(1e-12)
                         : OdGeInterval(knots[0], knots[knots.length() - 1], 1e-12);
}

OdGeInterval BS3_Surface::vKnotRange() const {
  OdGeKnotVector knots;
  getVKnots(knots);
  return knots.isEmpty() ? OdGeInterval(1e-12)
                         : OdGeInterval(knots[0], knots[knots.length() - 1], 1e-12);
}

void BS3_Surface::setUKnotRange(double lower, double upper) {
  setKnotRange(true, lower, upper);
}

void BS3_Surface::setVKnotRange(double lower, double upper) {
  setKnotRange(false, lower, upper);
}

// Reports a geometry library error as false instead of letting it through; other exceptions still
// reach the caller.
bool BS3_Surface::offset(double distance) {
  try {
    return offsetByControlPoints(distance);
  } catch (const OdError&) {
    return false;
  }
}

// Maps the knots of one direction onto a new range and sets the surface again with unchanged
// points and weights, so the shape stays and only its parameters move. Knots 0, 1, 2 set to the
// range 0 to 10 become 0, 5, 10.
void BS3_Surface::setKnotRange(bool inU, double lower, double upper) {
  // Written as a negation so that a NaN bound is refused as well as an empty or reversed range.
  if (!(upper > lower))
    return;
  int degreeU = 0, degreeV = 0, propsU = 0, propsV = 0, nU = 0, nV = 0;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdGeKnotVector uKnots;
  OdGeKnotVector vKnots;
  getDefinition(degreeU, degreeV, propsU, propsV, nU, nV, points, weights, uKnots, vKnots);
  // A reference, so the change goes into the vector that is passed back to `set` below.
  OdGeKnotVector& knots = inU ? uKnots : vKnots;
  // A range of zero length cannot be stretched to another one.
  if (knots.isEmpty() || !(knots[knots.length() - 1] > knots[0]))
    return;
  knots.setRange(lower, upper);
  set(degreeU, degreeV, propsU, propsV, nU, nV, points, weights, uKnots, vKnots);
}

// ---------------------------------------------------------------------------------------------
// Summaries

Summary_BS3_Curve::Summary_BS3_Curve(const Summary_BS3_Curve& source) {
  *this = source;
}

Summary_BS3_Curve& Summary_BS3_Curve::operator=(const Summary_BS3_Curve& source) {
  if (this == &source)
    return *this;
  // The copy is complete before the old array is released, so a failed allocation leaves this
  // object as it was.
  std::unique_ptr<double[]> copy;
  if (source.m_count > 0) {
    copy.reset(new double[static_cast<std::size_t>(source.m_count)]);
    std::memcpy(copy.get(), source.m_knots.get(),
                sizeof(double) * static_cast<std::size_t>(source.m_count));
  }
  m_knots = std::move(copy);
  m_count = source.m_count;
  return *this;
}

void Summary_BS3_Curve::read(AUXStreamIn& in) {
  OdInt32 count = 0;
  in.readCount(count);
  // Going through 0 drops the old knots; otherwise setCount would carry them over, or do nothing
  // for an equal count. A negative count leaves the summary empty and the loop does not run.
  setCount(0);
  setCount(count);
  for (OdInt32 i = 0; i < count; ++i)
    in.readDouble(m_knots[static_cast<std::size_t>(i)]);
}

void Summary_BS3_Curve::write(AUXStreamOut& out) const {
  out.writeLong(m_count);
  out.writeNewline();
  for (OdInt32 i = 0; i < m_count; ++i)
    out.writeDouble(m_knots[static_cast<std::size_t>(i)]);
  out.writeNewline();
}

double Summary_BS3_Curve::knotAt(int index) const {
  return index >= 0 && index < m_count ? m_knots[static_cast<std::size_t>(index)] : 0.0;
}

double Summary_BS3_Curve::firstKnot() const {
  return m_count > 0 ? m_knots[0] : 0.0;
}

double Summary_BS3_Curve::lastKnot() const {
  return m_count > 0 ? m_knots[static_cast<std::size_t>(m_count - 1)] : 0.0;
}

// Resizes while keeping the leading knots: from 3 to 5 the three stay and two zeros follow, from 5
// to 3 the last two are lost. A negative count is ignored.
void Summary_BS3_Curve::setCount(int count) {
  if (count < 0 || count == m_count)
    return;
  if (count == 0) {
    m_knots.reset();
    m_count = 0;
    return;
  }
  // The trailing parentheses zero the array, which gives added knots a defined value.
  std::unique_ptr<double[]> knots(new double[static_cast<std::size_t>(count)]());
  const int kept = std::min(count, m_count);
  for (int i = 0; i < kept; ++i)
    knots[static_cast<std::size_t>(i)] = m_knots[static_cast<std::size_t>(i)];
  m_knots = std::move(knots);
  m_count = count;
}

// An index out of range is ignored; the array does not grow to fit it.
void Summary_BS3_Curve::setKnotAt(int index, double value) {
  if (index >= 0 && index < m_count)
    m_knots[static_cast<std::size_t>(index)] = value;
}

// Two counted lists, u before v. The old knots are cleared first because the values are appended
// one by one.
void Summary_BS3_Surface::read(AUXStreamIn& in) {
  OdInt32 count = 0;
  uKnots.clear();
  vKnots.clear();
  in.readCount(count);
  for (OdInt32 i = 0; i < count; ++i) {
    double value = 0.0;
    in.readDouble(value);
    uKnots.append(value);
  }
  in.readCount(count);
  for (OdInt32 i = 0; i < count; ++i) {
    double value = 0.0;
    in.readDouble(value);
    vKnots.append(value);
  }
}

// Unlike the curve summary, this writes no line breaks.
void Summary_BS3_Surface::write(AUXStreamOut& out) const {
  out.writeLong(static_cast<OdInt32>(uKnots.length()));
  for (double value : uKnots)
    out.writeDouble(value);
  out.writeLong(static_cast<OdInt32>(vKnots.length()));
  for (double value : vKnots)
    out.writeDouble(value);
}

void Summary_BS3_Surface::set(const OdGeDoubleArray& u, const OdGeDoubleArray& v) {
  uKnots = u;
  vKnots = v;
}

OdGeInterval Summary_BS3_Surface::range(bool inU) const {
  if (inU && !uKnots.isEmpty())
    return OdGeInterval(uKnots[0], uKnots.last(), 1e-12);
  if (!vKnots.isEmpty())
    return OdGeInterval(vKnots[0], vKnots.last(), 1e-12);
  return OdGeInterval(1e-12);
}

} // namespace ACIS
