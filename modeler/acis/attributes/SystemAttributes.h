#pragma once
// System attributes of the modeller: tags, vertex-edge lists, vertex blends and face-face blends
// (with their constant-round, constant-chamfer and constant-blend forms, which carry a surface
// definition inline). Their data is read and written back unchanged.

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include <memory>
#include <vector>

namespace ACIS {

class SurfaceDef;

// "tag": with "origin_lost" a long tag, with "origin_live" a reference to an entity.
class Attrib_Tag : public Attrib_Sys {
public:
  // Origin lost, tag 0.
  explicit Attrib_Tag(File* file);

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  // The reference only in the origin-live form.
  void resolvePointers(bool collect) override;

  bool isOriginLost() const { return m_originLost.value(); }
  OdInt32 tag() const { return m_tag; }
  AUXPointer& entity() { return m_entity; }

private:
  AUXLogicalOriginLost m_originLost{true};
  OdInt32 m_tag = 0;
  AUXPointer m_entity;
};

// "vertedge": a count, then per entry an edge and, from version 21200, a long (2 when read from
// older data).
class Attrib_Vertedge : public Attrib_Sys {
public:
  explicit Attrib_Vertedge(File* file);

  // A count beyond the data throws ABException 2 before anything is allocated.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  // The edges only when not collecting.
  void resolvePointers(bool collect) override;

  OdInt32 count() const { return static_cast<OdInt32>(m_edges.size()); }
  AUXPointer& edge(OdInt32 index) { return m_edges[static_cast<std::size_t>(index)]; }
  OdInt32 value(OdInt32 index) const { return m_values[static_cast<std::size_t>(index)]; }

private:
  std::vector<AUXPointer> m_edges;
  std::vector<OdInt32> m_values;
};

// "blend": the blend attributes.
class Attrib_Blend : public Attrib_Sys {
public:
  explicit Attrib_Blend(File* file) : Attrib_Sys(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "vblend": a double, the continuity and, from version 400, the automatic setting.
class Attrib_Vblend : public Attrib_Blend {
public:
  explicit Attrib_Vblend(File* file);

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

private:
  double m_value = 0.0;
  Enum::Continuity m_continuity;
  Enum::Vblend_Auto m_auto;
};

// "ffblend": a face-face blend between two supporting entities, with a surface definition
// written inline (its name, then its fields) and owned by the attribute.
class Attrib_FFblend : public Attrib_Blend {
public:
  explicit Attrib_FFblend(File* file);
  ~Attrib_FFblend() override;

  // Convexity, two references, two doubles, from 107 two doubles and two setback logicals, from
  // 500 two doubles, from 108 the blend kind, the inline surface definition (a name outside the
  // table throws ABException 6), from 500 two longs.
  void read(AUXStreamIn& in) override;
  // Without a definition the null surface is written.
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  SurfaceDef* surface() const { return m_surface.get(); }
  // Takes ownership.
  void setSurface(SurfaceDef* surface);
  AUXPointer& support1() { return m_support1; }
  AUXPointer& support2() { return m_support2; }

private:
  Enum::FFblend_Convexity m_convexity;
  AUXPointer m_support1;
  AUXPointer m_support2;
  double m_values1[2] = {0.0, 0.0};
  double m_values107[2] = {0.0, 0.0};
  AUXLogicalSetbackDiference m_setback1{true};
  AUXLogicalSetbackDiference m_setback2{true};
  double m_values500[2] = {0.0, 0.0};
  Enum::BlendHow m_how;
  std::unique_ptr<SurfaceDef> m_surface;
  OdInt32 m_longs500[2] = {0, 0};
};

// "const_round": the face-face blend fields and a radius.
class Attrib_FFblend_ConstRound : public Attrib_FFblend {
public:
  explicit Attrib_FFblend_ConstRound(File* file) : Attrib_FFblend(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  double radius() const { return m_radius; }

private:
  double m_radius = 0.0;
};

// "const_chamfer": the face-face blend fields and two doubles.
class Attrib_FFblend_ConstChamfer : public Attrib_FFblend {
public:
  explicit Attrib_FFblend_ConstChamfer(File* file) : Attrib_FFblend(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

private:
  double m_values[2] = {0.0, 0.0};
};

// "const_blend": the face-face blend fields only.
class Attrib_FFblend_ConstBlend : public Attrib_FFblend {
public:
  explicit Attrib_FFblend_ConstBlend(File* file) : Attrib_FFblend(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

// "const_round" below "const_blend": the face-face blend fields and a radius.
class Attrib_ConstBlend_ConstRound : public Attrib_FFblend_ConstBlend {
public:
  explicit Attrib_ConstBlend_ConstRound(File* file) : Attrib_FFblend_ConstBlend(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  double radius() const { return m_radius; }

private:
  double m_radius = 0.0;
};

} // namespace ACIS
