#pragma once
// Healing attributes ("attrib_HH"): every class carries, from version 500, one "T"/"F" logical
// that is read in a tolerant way (data that does not hold one reads as false). The classes differ
// only in their names, which chain through the intermediate families below.

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class Attrib_HH : public Attrib {
public:
  explicit Attrib_HH(File* file) : Attrib(file) {}

  // From version 500 the logical: when reading it fails with an ABException the stream goes
  // back to where it stood and the value is false.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // Written "attrib_HH".
  OdAnsiString typeName(OdInt32 version) const override;

  bool flag() const { return m_flag.value(); }
  void setFlag(bool value) { m_flag.setValue(value); }

private:
  AUXLogicalTF m_flag;
};

// One healing class: its own name part after its base's.
#define ACIS_HEALING_ATTRIB(Class, Base, part)                                                     \
  class Class : public Base {                                                                      \
  public:                                                                                          \
    explicit Class(File* file) : Base(file) {}                                                     \
    OdAnsiString typeName(OdInt32 version) const override {                                        \
      return joinTypeName(part, Base::typeName(version));                                          \
    }                                                                                              \
  };

ACIS_HEALING_ATTRIB(Attrib_HH_Aggregate_Body, Attrib_HH, "aggregate_body_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_Aggregate_GeomBuild_Base, Attrib_HH_Aggregate_Body,
                    "aggregate_geombuild_base_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_Aggregate_Simgeom_Base, Attrib_HH_Aggregate_Body,
                    "aggregate_simgeom_base_attribute")
// Directly below "attrib_HH", so that it is written under the name it is registered by.
ACIS_HEALING_ATTRIB(Attrib_HH_Aggregate_Stitch_Base, Attrib_HH, "aggregate_stitch_base_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_Individual_Entity, Attrib_HH, "individual_entity_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_Entity_GeomBuild, Attrib_HH_Individual_Entity,
                    "attrib_entity_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_Simgeom_Base_Entity, Attrib_HH_Individual_Entity,
                    "simgeom_base_entity_attribute")

ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_ANALYTIC, Attrib_HH_Aggregate_GeomBuild_Base,
                    "aggregate_analytic_solver_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_GEN_SPLINE, Attrib_HH_Aggregate_GeomBuild_Base,
                    "aggregate_advspl_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_ISOSPLINE, Attrib_HH_Aggregate_GeomBuild_Base,
                    "aggregate_isospline_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_SHARP_EDGE, Attrib_HH_Aggregate_GeomBuild_Base,
                    "aggregate_sharped_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_WRAPUP, Attrib_HH_Aggregate_GeomBuild_Base,
                    "aggregate_secndry_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_SIMPLIFY, Attrib_HH_Aggregate_Simgeom_Base,
                    "aggregate_simgeom_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_AGGR_STITCH, Attrib_HH_Aggregate_Stitch_Base,
                    "aggregate_stitch_attribute")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_COEDGE, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_coedge_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_CURVE, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_curve_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_EDGE, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_edge_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_FACE, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_face_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_LOOP, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_loop_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_LUMP, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_lump_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_PCURVE, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_pcurve_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_SHELL, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_shell_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_SURFACE, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_surface_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_GEOMBUILD_VERTEX, Attrib_HH_Entity_GeomBuild,
                    "attrib_hh_vertex_geombuild")
ACIS_HEALING_ATTRIB(Attrib_HH_ENT_SIMPLIFY_FACE, Attrib_HH_Simgeom_Base_Entity,
                    "individual_simgeom_attribute")

#undef ACIS_HEALING_ATTRIB

} // namespace ACIS
