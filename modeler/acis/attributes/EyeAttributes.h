#pragma once
// Eye attributes ("eye" from version 107, "lwd" below): the attribute fields only (what else such
// a record holds is kept as its trailing tokens), and the reference pair "ref_vt" with two
// references.

#include "modeler/acis/attributes/Attrib.h"

namespace ACIS {

class Eye : public Attrib {
public:
  explicit Eye(File* file) : Attrib(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

#define ACIS_EYE_ATTRIB(Class, part)                                                               \
  class Class : public Eye {                                                                       \
  public:                                                                                          \
    explicit Class(File* file) : Eye(file) {}                                                      \
    OdAnsiString typeName(OdInt32 version) const override {                                        \
      return joinTypeName(part, Eye::typeName(version));                                           \
    }                                                                                              \
  };

ACIS_EYE_ATTRIB(Eye_attached_mesh, "fmesh")
ACIS_EYE_ATTRIB(Eye_pointlist_header, "ptlist")
ACIS_EYE_ATTRIB(Eye_f_body, "f_body")
ACIS_EYE_ATTRIB(Eye_fface, "fface")
ACIS_EYE_ATTRIB(Eye_copar, "copar")
ACIS_EYE_ATTRIB(Eye_epar, "epar")

#undef ACIS_EYE_ATTRIB

class Ref_vt : public Eye {
public:
  explicit Ref_vt(File* file) : Eye(file) {}

  // The attribute fields, then two references.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  AUXPointer& first() { return m_first; }
  AUXPointer& second() { return m_second; }

private:
  AUXPointer m_first;
  AUXPointer m_second;
};

} // namespace ACIS
