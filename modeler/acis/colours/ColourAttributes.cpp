/*
 * Carries data attached to solid-model entities, such as colours, materials, ids and render
 * settings, between streams and memory. The classes form families below Attrib, where a family
 * class here adds a part to the type name and the classes under it add the fields. A read or write
 * runs the base first and then its own fields in matching order, so the two must change together.
 * Unsigned values travel as signed longs and are cast back on reading. The render attribute also
 * holds references, which need resolvePointers after reading.
 */
#include "modeler/acis/colours/ColourAttributes.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

// Divisor that maps a colour byte to the range 0 to 1: 0 gives 0.0 and 255 gives 1.0.
constexpr double kByteScale = 255.0;

} // namespace

OdAnsiString Adesk::typeName(OdInt32 version) const {
  return joinTypeName("adesk", Attrib::typeName(version));
}

Adesk_attached_color::Adesk_attached_color(File* file, OdUInt16 index)
    : Adesk(file), m_index(index) {}

void Adesk_attached_color::read(AUXStreamIn& in) {
  Adesk::read(in);
  OdInt32 value = 0;
  in.readLong(value);
  // Keeps the low 16 bits only: 256 stays 256, while 65537 becomes 1.
  m_index = static_cast<OdUInt16>(value);
}

void Adesk_attached_color::write(AUXStreamOut& out) {
  Adesk::write(out);
  out.writeLong(static_cast<OdInt32>(m_index));
}

OdAnsiString Adesk_attached_color::typeName(OdInt32 version) const {
  return joinTypeName("color", Adesk::typeName(version));
}

Adesk_attached_truecolor::Adesk_attached_truecolor(File* file, OdUInt32 color)
    : Adesk(file), m_color(color) {}

void Adesk_attached_truecolor::read(AUXStreamIn& in) {
  Adesk::read(in);
  OdInt32 value = 0;
  in.readLong(value);
  // A colour with its top bit set arrives as a negative long; the cast restores the same 32 bits,
  // so -1 becomes 0xFFFFFFFF.
  m_color = static_cast<OdUInt32>(value);
}

void Adesk_attached_truecolor::write(AUXStreamOut& out) {
  Adesk::write(out);
  out.writeLong(static_cast<OdInt32>(m_color));
}

OdAnsiString Adesk_attached_truecolor::typeName(OdInt32 version) const {
  return joinTypeName("truecolor", Adesk::typeName(version));
}

Adesk_material::Adesk_material(File* file, OdUInt64 materialId)
    : Adesk(file), m_materialId(materialId) {}

void Adesk_material::read(AUXStreamIn& in) {
  Adesk::read(in);
  OdInt32 low = 0;
  OdInt32 high = 0;
  // The low half comes first in the stream, then the high half; write keeps this order.
  in.readLong(low);
  in.readLong(high);
  // Each half passes through OdUInt32 before it is widened. Without that, a negative low half
  // would extend its sign and set all the upper bits. With low = -1 and high = 1 the id is
  // 0x1FFFFFFFF.
  m_materialId =
      (static_cast<OdUInt64>(static_cast<OdUInt32>(high)) << 32) | static_cast<OdUInt32>(low);
}

void Adesk_material::write(AUXStreamOut& out) {
  Adesk::write(out);
  // The reverse split: the id 0x1FFFFFFFF is written as -1 and then 1.
  out.writeLong(static_cast<OdInt32>(static_cast<OdUInt32>(m_materialId & 0xFFFFFFFFu)));
  out.writeLong(static_cast<OdInt32>(static_cast<OdUInt32>(m_materialId >> 32)));
}

OdAnsiString Adesk_material::typeName(OdInt32 version) const {
  return joinTypeName("material", Adesk::typeName(version));
}

Adesk_MaterialMapper::Adesk_MaterialMapper(File* file) : Adesk(file) {}

Adesk_MaterialMapper::Adesk_MaterialMapper(File* file, OdUInt8 projection, OdUInt8 tiling,
                                           OdUInt8 autoTransform, const OdGeMatrix3d& matrix)
    : Adesk(file), m_codes{projection, tiling, autoTransform}, m_matrix(matrix) {}

void Adesk_MaterialMapper::read(AUXStreamIn& in) {
  Adesk::read(in);
  // The codes are kept as full longs although the constructor takes bytes, so a larger number in
  // the stream is written back unchanged.
  for (OdInt32& code : m_codes)
    in.readLong(code);
  // All sixteen elements are stored, row by row with the column changing fastest, so element (0,
  // 3) is the fourth double. The last row is stored too and is not assumed.
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column)
      in.readDouble(m_matrix(row, column));
  }
}

void Adesk_MaterialMapper::write(AUXStreamOut& out) {
  Adesk::write(out);
  for (const OdInt32 code : m_codes)
    out.writeLong(code);
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column)
      out.writeDouble(m_matrix(row, column));
  }
}

OdAnsiString Adesk_MaterialMapper::typeName(OdInt32 version) const {
  return joinTypeName("materialmapper", Adesk::typeName(version));
}

void Adesk_spline_data::read(AUXStreamIn& in) {
  Adesk::read(in);
  OdInt32 count = 0;
  in.readCount(count);
  // Replaces the points of an earlier read. A count of 0 leaves the list empty, and the two
  // vectors follow at once.
  m_points.assign(static_cast<std::size_t>(count), OdGePoint3d());
  for (OdGePoint3d& point : m_points)
    in.readPosition(point);
  in.readVector(m_vector1);
  in.readVector(m_vector2);
  in.readDouble(m_value);
}

void Adesk_spline_data::write(AUXStreamOut& out) {
  Adesk::write(out);
  out.writeLong(static_cast<OdInt32>(m_points.size()));
  for (const OdGePoint3d& point : m_points)
    out.writePosition(point);
  out.writeVector(m_vector1);
  out.writeVector(m_vector2);
  out.writeDouble(m_value);
}

OdAnsiString Adesk_spline_data::typeName(OdInt32 version) const {
  return joinTypeName("Spline_Data", Adesk::typeName(version));
}

OdAnsiString AttribST::typeName(OdInt32 version) const {
  return joinTypeName("st", Attrib::typeName(version));
}

void AttribST_named_attribute::read(AUXStreamIn& in) {
  AttribST::read(in);
  in.readString(m_name);
}

void AttribST_named_attribute::write(AUXStreamOut& out) {
  AttribST::write(out);
  out.writeAnsiString(m_name);
}

OdAnsiString AttribST_named_attribute::typeName(OdInt32 version) const {
  return joinTypeName("named_attribute", AttribST::typeName(version));
}

void AttribST_attached_id::read(AUXStreamIn& in) {
  AttribST::read(in);
  in.readLong(m_id);
}

void AttribST_attached_id::write(AUXStreamOut& out) {
  AttribST::write(out);
  // read takes the long with no matching call, so this step adds no field to the record.
  out.beginTextBlock();
  out.writeLong(m_id);
}

OdAnsiString AttribST_attached_id::typeName(OdInt32 version) const {
  return joinTypeName("id_attribute", AttribST::typeName(version));
}

OdAnsiString AttribST_ole_attribute::typeName(OdInt32 version) const {
  return joinTypeName("ole_attribute", AttribST::typeName(version));
}

void AttribST_attached_display::read(AUXStreamIn& in) {
  AttribST::read(in);
  in.readLong(m_display);
}

void AttribST_attached_display::write(AUXStreamOut& out) {
  AttribST::write(out);
  out.beginTextBlock();
  out.writeLong(m_display);
}

OdAnsiString AttribST_attached_display::typeName(OdInt32 version) const {
  return joinTypeName("display_attribute", AttribST::typeName(version));
}

AttribST_attached_rgb_color::AttribST_attached_rgb_color(File* file) : AttribST(file) {}

AttribST_attached_rgb_color::AttribST_attached_rgb_color(File* file, OdUInt32 packed)
    : AttribST(file) {
  // Shares the unpacking with the setter, so both ways of giving a packed colour yield the same
  // components.
  setPacked(packed);
}

// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored. 0xFF8000
// gives 1.0, 128 / 255 or about 0.502, and 0.0.
void AttribST_attached_rgb_color::setPacked(OdUInt32 packed) {
  m_rgb[0] = static_cast<double>((packed >> 16) & 0xFFu) / kByteScale;
  m_rgb[1] = static_cast<double>((packed >> 8) & 0xFFu) / kByteScale;
  m_rgb[2] = static_cast<double>(packed & 0xFFu) / kByteScale;
}

// The components are stored as given, with no scaling or clamping. To match setPacked a caller
// passes fractions, so full red is 1.0 and not 255.
void AttribST_attached_rgb_color::set(double red, double green, double blue) {
  m_rgb[0] = red;
  m_rgb[1] = green;
  m_rgb[2] = blue;
}

void AttribST_attached_rgb_color::read(AUXStreamIn& in) {
  AttribST::read(in);
  in.readPosition(m_rgb);
}

void AttribST_attached_rgb_color::write(AUXStreamOut& out) {
  AttribST::write(out);
  out.beginTextBlock();
  out.writeVector(m_rgb);
}

OdAnsiString AttribST_attached_rgb_color::typeName(OdInt32 version) const {
  return joinTypeName("rgb_color", AttribST::typeName(version));
}

OdAnsiString AttribTSL::typeName(OdInt32 version) const {
  return joinTypeName("tsl", Attrib::typeName(version));
}

void AttribTSL_attached_colour::read(AUXStreamIn& in) {
  AttribTSL::read(in);
  // The number is kept as a whole long, without the 16-bit narrowing of Adesk_attached_color.
  in.readLong(m_colour);
}

void AttribTSL_attached_colour::write(AUXStreamOut& out) {
  AttribTSL::write(out);
  out.writeLong(m_colour);
}

OdAnsiString AttribTSL_attached_colour::typeName(OdInt32 version) const {
  return joinTypeName("colour", AttribTSL::typeName(version));
}

OdAnsiString BSI::typeName(OdInt32 version) const {
  return joinTypeName("bsi", Attrib::typeName(version));
}

void BSI_attached_entityid::read(AUXStreamIn& in) {
  BSI::read(in);
  // The two longs stay separate, in stream order; they are not joined into one 64-bit number as in
  // Adesk_material.
  in.readLong(m_words[0]);
  in.readLong(m_words[1]);
}

void BSI_attached_entityid::write(AUXStreamOut& out) {
  BSI::write(out);
  out.writeLong(m_words[0]);
  out.writeLong(m_words[1]);
}

OdAnsiString BSI_attached_entityid::typeName(OdInt32 version) const {
  return joinTypeName("entityId", BSI::typeName(version));
}

OdAnsiString RBase::typeName(OdInt32 version) const {
  return joinTypeName("rbase", Attrib::typeName(version));
}

RBase_attached_render::RBase_attached_render(File* file) : RBase(file) {}

void RBase_attached_render::read(AUXStreamIn& in) {
  RBase::read(in);
  in.readPointer(m_first);
  in.readPointer(m_second);
  in.readLong(m_value);
  in.readLong(m_transformCount);
  // The count only decides whether a transform follows: 3 still brings a single one. At zero or
  // below nothing more is read, and the matrix, scale and flags keep their former values.
  if (m_transformCount > 0)
    in.readTransform(m_matrix, m_scale, m_rotate, m_reflect, m_shear);
}

void RBase_attached_render::write(AUXStreamOut& out) {
  RBase::write(out);
  out.writePointer(m_first);
  out.writePointer(m_second);
  out.writeLong(m_value);
  out.writeLong(m_transformCount);
  // This must stay the same test as in read. If a positive count were written without a transform,
  // the reader would take the data that follows for one.
  if (m_transformCount > 0) {
    out.beginTextBlock();
    out.writeTransform(m_matrix, m_scale, m_rotate, m_reflect, m_shear);
  }
}

OdAnsiString RBase_attached_render::typeName(OdInt32 version) const {
  return joinTypeName("render", RBase::typeName(version));
}

void RBase_attached_render::resolvePointers(bool collect) {
  RBase::resolvePointers(collect);
  // Both references take part in either pass, collecting or not, unlike the edges of
  // Attrib_Vertedge.
  m_first.resolve(file(), collect);
  m_second.resolve(file(), collect);
}

} // namespace ACIS
