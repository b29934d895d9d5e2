/*
 * Reads and writes the fields that tolerant vertices, edges and coedges add to their plain base
 * classes. Each read and write handles the base part first and then its own fields, with later
 * fields present only from certain stream versions. The read and write of a class must keep the
 * same order and version limits, or everything after the record's first mismatch is misread.
 */
#include "modeler/acis/tolerant/TolerantTopology.h"

#include "modeler/acis/curves/NullCurveDefs.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamInBinaryOD.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

// Stream versions from which a field exists: the coedge's curve pointer, then the extra vertex
// values and edge number, then the coedge's flag and curve definition.
constexpr OdInt32 kCurveVersion = 21200;
constexpr OdInt32 kExtraVersion = 21500;
constexpr OdInt32 kFlagVersion = 21800;
constexpr OdInt32 kTedgeConstant = 21301;

} // namespace

void Tvertex::read(AUXStreamIn& in) {
  Vertex::read(in);
  in.readDouble(m_values[0]);
  if (in.version() >= kExtraVersion) {
    in.readDouble(m_values[1]);
    in.readDouble(m_values[2]);
  } else {
    // Older streams hold one value, which fills all three, so that a later write at a newer
    // version has them all. Writing at an older version drops the last two.
    m_values[1] = m_values[0];
    m_values[2] = m_values[0];
  }
}

void Tvertex::write(AUXStreamOut& out) {
  Vertex::write(out);
  out.writeDouble(m_values[0]);
  if (out.version() >= kExtraVersion) {
    out.writeDouble(m_values[1]);
    out.writeDouble(m_values[2]);
  }
}

OdAnsiString Tvertex::typeName(OdInt32 version) const {
  return joinTypeName("tvertex", Vertex::typeName(version));
}

void Tedge::read(AUXStreamIn& in) {
  Edge::read(in);
  in.readDouble(m_tolerance);
  if (in.version() >= kExtraVersion) {
    // The number is read just to move past it. Writing puts a fixed constant in its place, so the
    // value read is not carried over.
    OdInt32 dropped = 0;
    in.readLong(dropped);
  }
}

void Tedge::write(AUXStreamOut& out) {
  Edge::write(out);
  out.writeDouble(m_tolerance);
  if (out.version() >= kExtraVersion)
    out.writeLong(kTedgeConstant);
}

OdAnsiString Tedge::typeName(OdInt32 version) const {
  return joinTypeName("tedge", Edge::typeName(version));
}

Tcoedge::Tcoedge(File* file) : Coedge(file) {}

Tcoedge::~Tcoedge() = default;

void Tcoedge::read(AUXStreamIn& in) {
  // Everything is reset first, so fields that the stream's version lacks do not keep values from
  // an earlier read.
  m_parameters[0] = 0.0;
  m_parameters[1] = 0.0;
  m_flag = 0;
  m_curve.set(nullptr);
  m_definition.reset();
  Coedge::read(in);
  in.readDouble(m_parameters[0]);
  in.readDouble(m_parameters[1]);
  if (in.version() >= kCurveVersion)
    in.readPointer(m_curve);
  if (in.version() >= kFlagVersion) {
    in.readLong(m_flag);
    // A binary stream holds a definition even when the flag is 0, a text stream only when it is
    // not. The condition in write has to match this one.
    if (m_flag != 0 || dynamic_cast<AUXStreamInBinaryOD*>(&in) != nullptr)
      m_definition.reset(readCurveDef(file(), in));
  }
  // After a read the definition is never null; a null curve stands in when none was read.
  if (!m_definition)
    m_definition = std::make_unique<Null_curveDef>(file());
}

void Tcoedge::write(AUXStreamOut& out) {
  Coedge::write(out);
  out.writeDouble(m_parameters[0]);
  out.writeDouble(m_parameters[1]);
  if (out.version() >= kCurveVersion)
    out.writePointer(m_curve);
  if (out.version() >= kFlagVersion) {
    out.writeLong(m_flag);
    if (m_flag != 0 || out.isBinary()) {
      // A coedge that was not read may have no definition yet, so writing can add a null curve to
      // the object.
      if (!m_definition)
        m_definition = std::make_unique<Null_curveDef>(file());
      writeNamedObject(*m_definition, out);
    }
  }
}

OdAnsiString Tcoedge::typeName(OdInt32 version) const {
  return joinTypeName("tcoedge", Coedge::typeName(version));
}

// The base resolves its own pointers first. A further pointer field in this class would need its
// own resolve call here.
void Tcoedge::resolvePointers(bool collect) {
  Coedge::resolvePointers(collect);
  m_curve.resolve(file(), collect);
}

} // namespace ACIS
