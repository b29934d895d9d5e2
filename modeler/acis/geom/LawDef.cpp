/*
 * Reads and writes laws: an expression kept as text, followed by a counted list of data objects.
 * LawDef::read hands each datum to readLawData, which finds its kind name in a table, creates the
 * object and lets it read its own fields. LawDef::write goes the other way, putting out the name
 * from factoryName before the datum's fields, so the table and the factoryName methods must agree
 * on the names.
 */
#include "modeler/acis/geom/LawDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AcisText.h"

#include <cstring>
#include <new>

namespace ACIS {

namespace {

template <class T>
Law_Data* createLawData(File* file) {
  return new T(file);
}

// Matched exactly, case included.
const NamedObjectFactory<Law_Data, OdAnsiString>::Entry kLawDataTable[] = {
    {"TRANS", &createLawData<Transform_Law_Data>},
    {"EDGE", &createLawData<Curve_law_data>},
    {"SURF", &createLawData<Surface_law_data>},
    {nullptr, nullptr},
};

} // namespace

void Transform_Law_Data::read(AUXStreamIn& in) {
  in.readTransform(lawTransform, lawScale, lawRotate, lawReflect, lawShear);
}

void Transform_Law_Data::write(AUXStreamOut& out) {
  out.writeTransform(lawTransform, lawScale, lawRotate, lawReflect, lawShear);
}

OdAnsiString Transform_Law_Data::factoryName(OdInt32) const {
  return "TRANS";
}

Curve_law_data::Curve_law_data(File* file) : Law_Data(file) {}
Curve_law_data::~Curve_law_data() = default;

void Curve_law_data::read(AUXStreamIn& in) {
  // Dropped before the read, so a throw from readCurveDef leaves no curve here and not the
  // previous one.
  lawCurve.reset();
  lawCurve.reset(readCurveDef(file(), in));
  in.readDouble(lawCurveValue1);
  in.readDouble(lawCurveValue2);
}

void Curve_law_data::write(AUXStreamOut& out) {
  if (!lawCurve)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*lawCurve, out);
  out.writeDouble(lawCurveValue1);
  out.writeDouble(lawCurveValue2);
}

OdAnsiString Curve_law_data::factoryName(OdInt32) const {
  return "EDGE";
}

Surface_law_data::Surface_law_data(File* file) : Law_Data(file) {}
Surface_law_data::~Surface_law_data() = default;

void Surface_law_data::read(AUXStreamIn& in) {
  lawSurface.reset();
  lawSurface.reset(readSurfaceDef(file(), in));
  in.readInterval(lawRangeU);
  in.readInterval(lawRangeV);
}

void Surface_law_data::write(AUXStreamOut& out) {
  if (!lawSurface)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*lawSurface, out);
  out.writeInterval(lawRangeU);
  out.writeInterval(lawRangeV);
}

OdAnsiString Surface_law_data::factoryName(OdInt32) const {
  return "SURF";
}

LawDef::~LawDef() = default;

bool LawDef::isNull() const {
  return acisEqualNoCase(m_expression.chars(), "null_law");
}

void LawDef::read(AUXStreamIn& in) {
  // A null law returns before any data are read, so data from an earlier read have to go first.
  clearData();
  in.readString(m_expression);
  if (isNull())
    return;
  OdInt32 count = 0;
  in.readCount(count);
  m_data.reserve(static_cast<std::size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
    m_data.emplace_back(readLawData(file(), in));
}

void LawDef::write(AUXStreamOut& out) {
  out.writeString(m_expression.chars());
  out.writeNewline();
  // setNull changes only the text, so a null law may still hold data. They are left out because
  // read stops at this same point.
  if (isNull())
    return;
  out.writeLong(dataCount());
  out.writeNewline();
  for (const std::unique_ptr<Law_Data>& data : m_data) {
    out.writeString(data->factoryName(out.version()).chars());
    data->write(out);
    out.writeNewline();
  }
}

void LawDef::setConstant(double value) {
  OdAnsiString text;
  text.formatPrintf("%lg", value);
  text.replaceChar(',', '.');
  m_expression = text;
}

void LawDef::setVector(double x, double y, double z) {
  OdAnsiString text;
  // The semicolons keep the separators apart from a decimal comma: "VEC(1,5;2;3)" becomes
  // "VEC(1.5;2;3)" and then "VEC(1.5,2,3)". With the two replacements swapped, the separators
  // would turn into dots as well.
  text.formatPrintf("VEC(%lg;%lg;%lg)", x, y, z);
  text.replaceChar(',', '.');
  text.replaceChar(';', ',');
  m_expression = text;
}

Law_Data* LawDef::dataAt(OdInt32 index) const {
  if (index < 0 || index >= dataCount())
    return nullptr;
  return m_data[static_cast<std::size_t>(index)].get();
}

void LawDef::appendData(Law_Data* data) {
  m_data.emplace_back(data);
}

void LawDef::clearData() {
  m_data.clear();
}

LawDef* readLaw(File* file, AUXStreamIn& in) {
  // Held by a unique_ptr until the read has succeeded, so a throw frees the half-read law.
  auto law = std::make_unique<LawDef>(file);
  law->read(in);
  return law.release();
}

void writeLaw(LawDef& law, AUXStreamOut& out) {
  law.write(out);
}

Law_Data* readLawData(File* file, AUXStreamIn& in) {
  OdAnsiString name;
  in.readString(name);
  // The row with the null name ends the search; falling out of the loop means the kind is unknown.
  for (const auto* entry = kLawDataTable; entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, name.chars()) != 0)
      continue;
    std::unique_ptr<Law_Data> data;
    try {
      // Running out of memory is reported as an ABException, like the other failures here.
      data.reset(entry->create(file));
    } catch (const std::bad_alloc&) {
      throw ABException(ABException::kCannotCreate);
    }
    if (!data)
      throw ABException(ABException::kUnresolved);
    data->read(in);
    return data.release();
  }
  throw ABException(ABException::kUnresolved);
}

} // namespace ACIS
