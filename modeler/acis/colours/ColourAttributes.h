#pragma once
// Attributes that carry colours, materials, material mappers, spline data, names and identifiers
// of the drawing application ("adesk") and of other systems ("st", "tsl", "bsi", "rbase").

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <vector>

namespace ACIS {

class Adesk : public Attrib {
public:
  explicit Adesk(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "color": a colour index, kept as 16 bits and written back zero-extended.
class Adesk_attached_color : public Adesk {
public:
  explicit Adesk_attached_color(File* file, OdUInt16 index = 0);
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdUInt16 colorIndex() const { return m_index; }
  void setColorIndex(OdUInt16 index) { m_index = index; }

private:
  OdUInt16 m_index;
};

// "truecolor": a 32-bit true colour, kept unchanged.
class Adesk_attached_truecolor : public Adesk {
public:
  explicit Adesk_attached_truecolor(File* file, OdUInt32 color = 0);
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdUInt32 trueColor() const { return m_color; }
  void setTrueColor(OdUInt32 color) { m_color = color; }

private:
  OdUInt32 m_color;
};

// "material": a 64-bit material identifier as two longs, the low word first.
class Adesk_material : public Adesk {
public:
  explicit Adesk_material(File* file, OdUInt64 materialId = 0);
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdUInt64 materialId() const { return m_materialId; }
  void setMaterialId(OdUInt64 materialId) { m_materialId = materialId; }

private:
  OdUInt64 m_materialId;
};

// "materialmapper": three mapping codes (projection, tiling, automatic transform) and a 4 by 4
// matrix written row by row.
class Adesk_MaterialMapper : public Adesk {
public:
  // Codes 0 and the identity.
  explicit Adesk_MaterialMapper(File* file);
  Adesk_MaterialMapper(File* file, OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                       const OdGeMatrix3d& matrix);
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdInt32 projection() const { return m_codes[0]; }
  OdInt32 tiling() const { return m_codes[1]; }
  OdInt32 autoTransform() const { return m_codes[2]; }
  const OdGeMatrix3d& matrix() const { return m_matrix; }

private:
  OdInt32 m_codes[3] = {0, 0, 0};
  OdGeMatrix3d m_matrix;
};

// "Spline_Data": a list of positions, two vectors and a double.
class Adesk_spline_data : public Adesk {
public:
  explicit Adesk_spline_data(File* file) : Adesk(file) {}
  // A count beyond the data throws ABException 2 before anything is allocated.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  const std::vector<OdGePoint3d>& points() const { return m_points; }

private:
  std::vector<OdGePoint3d> m_points;
  OdGeVector3d m_vector1;
  OdGeVector3d m_vector2;
  double m_value = 0.0;
};

class AttribST : public Attrib {
public:
  explicit AttribST(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "named_attribute": a name.
class AttribST_named_attribute : public AttribST {
public:
  explicit AttribST_named_attribute(File* file) : AttribST(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  const OdAnsiString& name() const { return m_name; }

private:
  OdAnsiString m_name;
};

// "id_attribute": an identifier, in SAB inside a text block.
class AttribST_attached_id : public AttribST {
public:
  explicit AttribST_attached_id(File* file) : AttribST(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdInt32 id() const { return m_id; }

private:
  OdInt32 m_id = 0;
};

// "ole_attribute": no fields.
class AttribST_ole_attribute : public AttribST {
public:
  explicit AttribST_ole_attribute(File* file) : AttribST(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "display_attribute": a display value, in SAB inside a text block.
class AttribST_attached_display : public AttribST {
public:
  explicit AttribST_attached_display(File* file) : AttribST(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdInt32 display() const { return m_display; }

private:
  OdInt32 m_display = 0;
};

// "rgb_color": red, green and blue from 0 to 1 as one vector token, in SAB inside a text block.
class AttribST_attached_rgb_color : public AttribST {
public:
  explicit AttribST_attached_rgb_color(File* file);
  // From a packed 0xRRGGBB.
  AttribST_attached_rgb_color(File* file, OdUInt32 packed);
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  const double* components() const { return m_rgb; }
  // Each byte of 0xRRGGBB divided by 255.
  void setPacked(OdUInt32 packed);
  void set(double red, double green, double blue);

private:
  double m_rgb[3] = {0.0, 0.0, 0.0};
};

class AttribTSL : public Attrib {
public:
  explicit AttribTSL(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "colour": a colour value.
class AttribTSL_attached_colour : public AttribTSL {
public:
  explicit AttribTSL_attached_colour(File* file) : AttribTSL(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

private:
  OdInt32 m_colour = 0;
};

class BSI : public Attrib {
public:
  explicit BSI(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "entityId": two identifier words.
class BSI_attached_entityid : public BSI {
public:
  explicit BSI_attached_entityid(File* file) : BSI(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

private:
  OdInt32 m_words[2] = {0, 0};
};

class RBase : public Attrib {
public:
  explicit RBase(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "render": two references, a long and a transform count; with a count above 0 a transform body
// follows (in SAB inside a text block).
class RBase_attached_render : public RBase {
public:
  explicit RBase_attached_render(File* file);
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  AUXPointer& first() { return m_first; }
  AUXPointer& second() { return m_second; }
  OdInt32 transformCount() const { return m_transformCount; }
  const OdGeMatrix3d& matrix() const { return m_matrix; }

private:
  AUXPointer m_first;
  AUXPointer m_second;
  OdInt32 m_value = 0;
  OdInt32 m_transformCount = 0;
  OdGeMatrix3d m_matrix;
  double m_scale = 1.0;
  AUXLogicalRotate m_rotate;
  AUXLogicalReflect m_reflect;
  AUXLogicalShear m_shear;
};

} // namespace ACIS
