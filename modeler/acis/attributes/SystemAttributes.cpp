/*
 * Moves the fields of tag, vertex-edge and blend attributes between streams and memory. A read or
 * write calls its base first and then handles its own fields in the same order, so the two must be
 * changed together. Version-dependent fields are tested against the version of the stream in hand,
 * so data read at one version can be written at another. References are read as pointers and
 * resolved separately through resolvePointers.
 */
#include "modeler/acis/attributes/SystemAttributes.h"

#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

// The tests against these limits use >=, so a stream of version 21200 carries the long and one of
// 21199 does not.
constexpr OdInt32 kVertedgeLongVersion = 21200;
constexpr OdInt32 kVertedgeDefault = 2;
constexpr OdInt32 kAutoVersion = 400;
constexpr OdInt32 kSetbackVersion = 107;
constexpr OdInt32 kBlendHowVersion = 108;
constexpr OdInt32 kBlend500Version = 500;

} // namespace

Attrib_Tag::Attrib_Tag(File* file) : Attrib_Sys(file) {}

void Attrib_Tag::read(AUXStreamIn& in) {
  Attrib_Sys::read(in);
  // The flag comes first because it decides what follows: the long or the reference, never both.
  // The member that is not read keeps its former value.
  in.readLogical(m_originLost);
  if (m_originLost.value())
    in.readLong(m_tag);
  else
    in.readPointer(m_entity);
}

void Attrib_Tag::write(AUXStreamOut& out) {
  Attrib_Sys::write(out);
  out.writeLogical(m_originLost);
  if (m_originLost.value())
    out.writeLong(m_tag);
  else
    out.writePointer(m_entity);
}

OdAnsiString Attrib_Tag::typeName(OdInt32 version) const {
  return joinTypeName("tag", Attrib_Sys::typeName(version));
}

void Attrib_Tag::resolvePointers(bool collect) {
  Attrib_Sys::resolvePointers(collect);
  // In the origin-lost form read did not fill m_entity, so there is no current reference to
  // resolve.
  if (!m_originLost.value())
    m_entity.resolve(file(), collect);
}

Attrib_Vertedge::Attrib_Vertedge(File* file) : Attrib_Sys(file) {}

void Attrib_Vertedge::read(AUXStreamIn& in) {
  Attrib_Sys::read(in);
  OdInt32 count = 0;
  in.readCount(count);
  // Both lists get the same length, because an edge and its value share an index and write walks
  // them together using the size of m_edges.
  m_edges.assign(static_cast<std::size_t>(count), AUXPointer());
  // The default is filled in before the loop, so older streams need no branch of their own: three
  // entries at version 700 give three references and the values 2, 2, 2.
  m_values.assign(static_cast<std::size_t>(count), kVertedgeDefault);
  for (OdInt32 i = 0; i < count; ++i) {
    in.readPointer(m_edges[static_cast<std::size_t>(i)]);
    if (in.version() >= kVertedgeLongVersion)
      in.readLong(m_values[static_cast<std::size_t>(i)]);
  }
}

void Attrib_Vertedge::write(AUXStreamOut& out) {
  Attrib_Sys::write(out);
  out.writeLong(count());
  for (std::size_t i = 0; i < m_edges.size(); ++i) {
    out.writePointer(m_edges[i]);
    // Below this version the longs are left out, so a value of 5 written to an older form reads
    // back as 2.
    if (out.version() >= kVertedgeLongVersion)
      out.writeLong(m_values[i]);
  }
}

OdAnsiString Attrib_Vertedge::typeName(OdInt32 version) const {
  return joinTypeName("vertedge", Attrib_Sys::typeName(version));
}

void Attrib_Vertedge::resolvePointers(bool collect) {
  Attrib_Sys::resolvePointers(collect);
  // The base has already had its collecting pass; from here on collect is false, hence the fixed
  // argument below.
  if (collect)
    return;
  for (AUXPointer& edge : m_edges)
    edge.resolve(file(), false);
}

OdAnsiString Attrib_Blend::typeName(OdInt32 version) const {
  return joinTypeName("blend", Attrib_Sys::typeName(version));
}

Attrib_Vblend::Attrib_Vblend(File* file) : Attrib_Blend(file) {}

void Attrib_Vblend::read(AUXStreamIn& in) {
  Attrib_Blend::read(in);
  in.readDouble(m_value);
  in.readEnum(m_continuity);
  // For an older stream m_auto is left as it was before the read.
  if (in.version() >= kAutoVersion)
    in.readEnum(m_auto);
}

void Attrib_Vblend::write(AUXStreamOut& out) {
  Attrib_Blend::write(out);
  out.writeDouble(m_value);
  out.writeEnum(m_continuity);
  if (out.version() >= kAutoVersion)
    out.writeEnum(m_auto);
}

OdAnsiString Attrib_Vblend::typeName(OdInt32 version) const {
  return joinTypeName("vblend", Attrib_Blend::typeName(version));
}

Attrib_FFblend::Attrib_FFblend(File* file) : Attrib_Blend(file) {}

// Defined here, where SurfaceDef is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
Attrib_FFblend::~Attrib_FFblend() = default;

void Attrib_FFblend::setSurface(SurfaceDef* surface) {
  // Deletes the definition held until now, so a pointer obtained earlier from surface() is no
  // longer valid. With null, the next write puts in a null surface.
  m_surface.reset(surface);
}

void Attrib_FFblend::read(AUXStreamIn& in) {
  Attrib_Blend::read(in);
  in.readEnum(m_convexity);
  in.readPointer(m_support1);
  in.readPointer(m_support2);
  in.readDouble(m_values1[0]);
  in.readDouble(m_values1[1]);
  // The tests follow the field order of the stream, not the order of the versions: the 500 doubles
  // stand before the 108 enum. Version 400 thus gives the setback fields and the enum but neither
  // 500 group, and version 106 goes from the first two doubles straight to the surface.
  if (in.version() >= kSetbackVersion) {
    in.readDouble(m_values107[0]);
    in.readDouble(m_values107[1]);
    in.readLogical(m_setback1);
    in.readLogical(m_setback2);
  }
  if (in.version() >= kBlend500Version) {
    in.readDouble(m_values500[0]);
    in.readDouble(m_values500[1]);
  }
  if (in.version() >= kBlendHowVersion)
    in.readEnum(m_how);
  // The definition is read at whatever position the fields above have left, so a wrong version
  // test there would make it take other data for the surface name.
  m_surface.reset(readSurfaceDef(file(), in));
  if (in.version() >= kBlend500Version) {
    in.readLong(m_longs500[0]);
    in.readLong(m_longs500[1]);
  }
}

void Attrib_FFblend::write(AUXStreamOut& out) {
  Attrib_Blend::write(out);
  out.writeEnum(m_convexity);
  out.writePointer(m_support1);
  out.writePointer(m_support2);
  out.writeDouble(m_values1[0]);
  out.writeDouble(m_values1[1]);
  if (out.version() >= kSetbackVersion) {
    out.writeDouble(m_values107[0]);
    out.writeDouble(m_values107[1]);
    out.writeLogical(m_setback1);
    out.writeLogical(m_setback2);
  }
  if (out.version() >= kBlend500Version) {
    out.writeDouble(m_values500[0]);
    out.writeDouble(m_values500[1]);
  }
  if (out.version() >= kBlendHowVersion)
    out.writeEnum(m_how);
  // read expects a definition at this place for all versions, so one must be written. The null
  // surface created here stays in m_surface, so surface() is no longer null after such a write.
  if (!m_surface)
    m_surface.reset(acisCreateSurfaceDef(file(), "null_surface"));
  writeNamedObject(*m_surface, out);
  if (out.version() >= kBlend500Version) {
    out.writeLong(m_longs500[0]);
    out.writeLong(m_longs500[1]);
  }
}

OdAnsiString Attrib_FFblend::typeName(OdInt32 version) const {
  return joinTypeName("ffblend", Attrib_Blend::typeName(version));
}

void Attrib_FFblend::resolvePointers(bool collect) {
  Attrib_Blend::resolvePointers(collect);
  m_support1.resolve(file(), collect);
  m_support2.resolve(file(), collect);
}

void Attrib_FFblend_ConstRound::read(AUXStreamIn& in) {
  Attrib_FFblend::read(in);
  // The radius follows the complete base record, after the inline surface and, from version 500,
  // its two longs.
  in.readDouble(m_radius);
}

void Attrib_FFblend_ConstRound::write(AUXStreamOut& out) {
  Attrib_FFblend::write(out);
  out.writeDouble(m_radius);
}

OdAnsiString Attrib_FFblend_ConstRound::typeName(OdInt32 version) const {
  return joinTypeName("const_round", Attrib_FFblend::typeName(version));
}

void Attrib_FFblend_ConstChamfer::read(AUXStreamIn& in) {
  Attrib_FFblend::read(in);
  in.readDouble(m_values[0]);
  in.readDouble(m_values[1]);
}

void Attrib_FFblend_ConstChamfer::write(AUXStreamOut& out) {
  Attrib_FFblend::write(out);
  out.writeDouble(m_values[0]);
  out.writeDouble(m_values[1]);
}

OdAnsiString Attrib_FFblend_ConstChamfer::typeName(OdInt32 version) const {
  return joinTypeName("const_chamfer", Attrib_FFblend::typeName(version));
}

OdAnsiString Attrib_FFblend_ConstBlend::typeName(OdInt32 version) const {
  return joinTypeName("const_blend", Attrib_FFblend::typeName(version));
}

void Attrib_ConstBlend_ConstRound::read(AUXStreamIn& in) {
  // The const_blend class has no read of its own, so this runs Attrib_FFblend::read. The field
  // layout equals that of Attrib_FFblend_ConstRound; the type name tells the two apart.
  Attrib_FFblend_ConstBlend::read(in);
  in.readDouble(m_radius);
}

void Attrib_ConstBlend_ConstRound::write(AUXStreamOut& out) {
  Attrib_FFblend_ConstBlend::write(out);
  out.writeDouble(m_radius);
}

OdAnsiString Attrib_ConstBlend_ConstRound::typeName(OdInt32 version) const {
  return joinTypeName("const_round", Attrib_FFblend_ConstBlend::typeName(version));
}

} // namespace ACIS
