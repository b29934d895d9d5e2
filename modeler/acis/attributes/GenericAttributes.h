/*
 * Builds the named generic attributes from a common base and a template that adds one typed value.
 * Each stream or resolve override of the template runs the Attrib_Gen_Name step first, then hands
 * the value to AttribGenValueIO<T>. T decides how the value is stored and streamed, while N only
 * selects the name, which lets the entity and pointer kinds share AUXPointer. A further kind needs
 * a name at its index and, for a new value type, a specialisation of AttribGenValueIO.
 */
#pragma once
// Generic named attributes ("name_attrib-gen-attrib"): the split, merge, transform and (from
// version 600) copy actions and a name, and the seven value kinds that add one value after them
// ("integer_attrib" ... "vector_attrib").

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGePoint3d.h"
#include "runtime/text/OdAnsiString.h"

namespace ACIS {

class Attrib_Gen_Name : public Attrib_Generic {
public:
  // Every action "lose", no name.
  explicit Attrib_Gen_Name(File* file);

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  const OdAnsiString& name() const { return m_name; }
  void setName(const OdAnsiString& name) { m_name = name; }
  Enum::Split_Action& splitAction() { return m_split; }
  Enum::Merge_Action& mergeAction() { return m_merge; }
  Enum::Trans_Action& transAction() { return m_trans; }
  Enum::Copy_Action& copyAction() { return m_copy; }

private:
  Enum::Split_Action m_split;
  Enum::Merge_Action m_merge;
  Enum::Trans_Action m_trans;
  Enum::Copy_Action m_copy;
  OdAnsiString m_name;
};

// The value names in the order of the template numbers: "integer_attrib", "entity_attrib",
// "pointer_attrib", "position_attrib", "real_attrib", "string_attrib", "vector_attrib".
const char* acisGenericValueName(int index);

// How a value kind reads, writes and resolves its value.
template <class T>
struct AttribGenValueIO;

// For example, T = double with N = 4 stores a real and is named
// "real_attrib-name_attrib-gen-attrib".
template <class T, int N>
class Attrib_Gen_Value : public Attrib_Gen_Name {
public:
  explicit Attrib_Gen_Value(File* file) : Attrib_Gen_Name(file) {}

  void read(AUXStreamIn& in) override {
    Attrib_Gen_Name::read(in);
    AttribGenValueIO<T>::read(in, m_value);
  }
  void write(AUXStreamOut& out) override {
    Attrib_Gen_Name::write(out);
    AttribGenValueIO<T>::write(out, m_value);
  }
  OdAnsiString typeName(OdInt32 version) const override {
    return joinTypeName(acisGenericValueName(N), Attrib_Gen_Name::typeName(version));
  }
  void resolvePointers(bool collect) override {
    Attrib_Gen_Name::resolvePointers(collect);
    // This call is made for every T, so each specialisation must have a resolve, even an empty
    // one, or the template does not compile.
    AttribGenValueIO<T>::resolve(m_value, file(), collect);
  }

  const T& value() const { return m_value; }
  T& value() { return m_value; }
  void setValue(const T& value) { m_value = value; }

private:
  // The braces value-initialise the member, so an integer or real starts at 0 rather than with an
  // indeterminate value.
  T m_value{};
};

// The primary template has no definition, so a value type without a specialisation is a compile
// error. The specialisations must stand before the first code that instantiates them.
template <>
struct AttribGenValueIO<OdInt32> {
  static void read(AUXStreamIn& in, OdInt32& value);
  static void write(AUXStreamOut& out, OdInt32 value);
  // A plain number refers to no record, so there is nothing to resolve.
  static void resolve(OdInt32&, File*, bool) {}
};

template <>
struct AttribGenValueIO<AUXPointer> {
  static void read(AUXStreamIn& in, AUXPointer& value);
  static void write(AUXStreamOut& out, const AUXPointer& value);
  // Needs the file because the reference is looked up among its records; collect is passed on
  // unchanged.
  static void resolve(AUXPointer& value, File* file, bool collect);
};

template <>
struct AttribGenValueIO<OdGePoint3d> {
  static void read(AUXStreamIn& in, OdGePoint3d& value);
  static void write(AUXStreamOut& out, const OdGePoint3d& value);
  static void resolve(OdGePoint3d&, File*, bool) {}
};

template <>
struct AttribGenValueIO<double> {
  static void read(AUXStreamIn& in, double& value);
  static void write(AUXStreamOut& out, double value);
  static void resolve(double&, File*, bool) {}
};

template <>
struct AttribGenValueIO<OdAnsiString> {
  static void read(AUXStreamIn& in, OdAnsiString& value);
  static void write(AUXStreamOut& out, const OdAnsiString& value);
  static void resolve(OdAnsiString&, File*, bool) {}
};

template <>
struct AttribGenValueIO<OdGeVector3d> {
  static void read(AUXStreamIn& in, OdGeVector3d& value);
  static void write(AUXStreamOut& out, const OdGeVector3d& value);
  static void resolve(OdGeVector3d&, File*, bool) {}
};

using Attrib_Gen_Integer = Attrib_Gen_Value<OdInt32, 0>;
using Attrib_Gen_Position = Attrib_Gen_Value<OdGePoint3d, 3>;
using Attrib_Gen_Real = Attrib_Gen_Value<double, 4>;
using Attrib_Gen_String = Attrib_Gen_Value<OdAnsiString, 5>;
using Attrib_Gen_Vector = Attrib_Gen_Value<OdGeVector3d, 6>;

// N differs from that of Attrib_Gen_Pointer, so the two are unrelated below Attrib_Gen_Name and a
// search with acisFirstAttrib for one does not find the other.
class Attrib_Gen_Entity : public Attrib_Gen_Value<AUXPointer, 1> {
public:
  explicit Attrib_Gen_Entity(File* file) : Attrib_Gen_Value(file) {}
};

// Has the same fields in the same order as Attrib_Gen_Entity; only the name tells the two records
// apart.
class Attrib_Gen_Pointer : public Attrib_Gen_Value<AUXPointer, 2> {
public:
  explicit Attrib_Gen_Pointer(File* file) : Attrib_Gen_Value(file) {}
};

} // namespace ACIS
