/*
 * Keeps shading parameters as typed fields and moves them to and from a stream as entries of name,
 * code and value. Reading a shader looks its name up in a fixed table, creates the matching kind
 * and lets it read its entries. Each kind's parameters() lists pointers to its own fields, and
 * that one list drives both reading and writing. No entry count is stored, so a reader takes
 * exactly as many entries as the list holds; changing a list's length changes the record.
 */
#include "modeler/acis/geom/Shader.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AcisText.h"

#include <cstring>
#include <memory>
#include <new>

namespace ACIS {

namespace {

// A failed allocation gives null here, which readShader turns into kCannotCreate.
template <class T>
Shader* create(File* file) {
  return new (std::nothrow) T(file);
}

// Filled at compile time: read without a lock from any thread.
constexpr ShaderTable::Entry kShaderNames[] = {
    {"none", &create<Shader_none>},
    {"chrome", &create<Shader_chrome>},
    {"chrome 2D", &create<Shader_chrome2D>},
    {"plain", &create<Shader_plain>},
    {"distant", &create<Shader_distant>},
    {"mirror", &create<Shader_mirror>},
    {"phong", &create<Shader_phong>},
    {"wrapped checker", &create<Shader_wrapped_checker>},
    {"marble", &create<Shader_marble>},
    {"simple wood", &create<Shader_simple_wood>},
    {nullptr, nullptr},
};

void readThree(AUXStreamIn& in, double& a, double& b, double& c) {
  in.readDouble(a).readDouble(b).readDouble(c);
}

// The value of the code into `value`, or into scratch when `value` is null. An unknown code
// throws ABException 2.
void readValue(AUXStreamIn& in, OdInt32 code, void* value) {
  // Scratch targets: a skipped value must still be consumed, or the next entry's name would be
  // read from the middle of this one.
  OdInt32 integer = 0;
  double real = 0.0;
  ShaderColor color;
  OdGeVector3d vector;
  switch (code) {
  case Shader::kInteger:
  case Shader::kFlag:
    in.readLong(value ? *static_cast<OdInt32*>(value) : integer);
    break;
  case Shader::kReal:
    in.readDouble(value ? *static_cast<double*>(value) : real);
    break;
  case Shader::kColor: {
    ShaderColor& target = value ? *static_cast<ShaderColor*>(value) : color;
    readThree(in, target.red, target.green, target.blue);
    break;
  }
  case Shader::kVector: {
    OdGeVector3d& target = value ? *static_cast<OdGeVector3d*>(value) : vector;
    readThree(in, target.x, target.y, target.z);
    break;
  }
  default:
    // The code alone tells how much to read, so an entry with an unknown code cannot be skipped.
    throw ABException(ABException::kMalformedData);
  }
}

// The code must match the real type behind the pointer, because the casts are unchecked, and the
// pointer must not be null. The default branch writes kVector, so a new code needs its own case
// here as well as in readValue.
void writeValue(AUXStreamOut& out, OdInt32 code, const void* value) {
  switch (code) {
  case Shader::kInteger:
  case Shader::kFlag:
    out.writeLong(*static_cast<const OdInt32*>(value));
    break;
  case Shader::kReal:
    out.writeDouble(*static_cast<const double*>(value));
    break;
  case Shader::kColor: {
    const auto& color = *static_cast<const ShaderColor*>(value);
    out.writeDouble(color.red).writeDouble(color.green).writeDouble(color.blue);
    break;
  }
  default: {
    const auto& vector = *static_cast<const OdGeVector3d*>(value);
    out.writeDouble(vector.x).writeDouble(vector.y).writeDouble(vector.z);
    break;
  }
  }
}

} // namespace

// Defined here and not in the header, so the kinds that call it with their own selector must be
// implemented in this source file.
template <class Select>
void Shader::readEntries(AUXStreamIn& in, Select select) {
  // Must outlive the loop body's use of the selected pointer. Selectors take the list by reference
  // because they return the address of one of its elements.
  const std::vector<Parameter> list = parameters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    OdAnsiString name;
    OdInt32 code = 0;
    in.readString(name);
    in.readLong(code);
    const Parameter* parameter = select(list, name, code);
    // A parameter must be read by its own kind; anything else is skipped by its code.
    readValue(in, code,
              parameter != nullptr && parameter->code == code ? parameter->value : nullptr);
  }
}

// Matching by name lets the entries come in any order. A parameter that is not found keeps its
// value, and a repeated name overwrites the earlier one but still uses up one of the counted
// entries. For the phong kind, an "exponent" entry with code -1 instead of -2 is read into scratch
// and the field stays as it was.
void Shader::read(AUXStreamIn& in) {
  readEntries(in,
              [](const std::vector<Parameter>& list, const OdAnsiString& name,
                 OdInt32) -> const Parameter* {
                for (const Parameter& parameter : list) {
                  if (acisEqualNoCase(parameter.name, name.chars()))
                    return &parameter;
                }
                return nullptr;
              });
}

void Shader::write(AUXStreamOut& out) {
  // The list order is the file order; the order in which the fields are declared plays no part.
  for (const Parameter& parameter : parameters()) {
    out.writeString(parameter.name);
    out.writeLong(parameter.code);
    writeValue(out, parameter.code, parameter.value);
  }
}

namespace {

// The first parameter of the code, for the kinds that tell entries by their codes.
const Shader::Parameter* byCode(const std::vector<Shader::Parameter>& list, const OdAnsiString&,
                                OdInt32 code) {
  // Suits only lists whose codes are all different. With the phong list, every kReal entry would
  // land in the ambient factor.
  for (const Shader::Parameter& parameter : list) {
    if (parameter.code == code)
      return &parameter;
  }
  return nullptr;
}

} // namespace

void Shader_chrome::read(AUXStreamIn& in) {
  // The color, vector and real codes are distinct, so the entry names are read but not compared.
  readEntries(in, byCode);
}

std::vector<Shader::Parameter> Shader_chrome::parameters() {
  return {
      {"base color", kColor, &baseColor}, {"vector", kVector, &chromeVector}, {"mix", kReal, &mix}};
}

std::vector<Shader::Parameter> Shader_chrome2D::parameters() {
  // All entries are reals, so only the names tell them apart. Changing a name here would make
  // entries written under the old one be skipped.
  return {{"ambient factor", kReal, &ambientFactor},
          {"diffuse factor", kReal, &diffuseFactor},
          {"specular factor", kReal, &specularFactor},
          {"chrome factor", kReal, &chromeFactor},
          {"roughness", kReal, &roughness}};
}

void Shader_plain::read(AUXStreamIn& in) {
  // Takes one entry: with the color code it fills the color whatever its name, and with another
  // known code it is consumed and the color is kept.
  readEntries(in, byCode);
}

std::vector<Shader::Parameter> Shader_plain::parameters() {
  return {{"color", kColor, &color}};
}

std::vector<Shader::Parameter> Shader_distant::parameters() {
  // The target field is written as "to". Shadows are held as an integer but carry the flag code,
  // so a "shadows" entry with the integer code is skipped.
  return {{"intensity", kReal, &intensity},
          {"color", kColor, &color},
          {"location", kVector, &location},
          {"to", kVector, &target},
          {"shadows", kFlag, &shadows},
          {"shadow resolution", kInteger, &shadowResolution},
          {"shadow quality", kInteger, &shadowQuality},
          {"shadow softness", kReal, &shadowSoftness}};
}

std::vector<Shader::Parameter> Shader_mirror::parameters() {
  return {{"ambient factor", kReal, &ambientFactor},
          {"diffuse factor", kReal, &diffuseFactor},
          {"specular factor", kReal, &specularFactor},
          {"mirror factor", kReal, &mirrorFactor},
          {"roughness", kReal, &roughness}};
}

std::vector<Shader::Parameter> Shader_phong::parameters() {
  return {{"ambient factor", kReal, &ambientFactor},
          {"diffuse factor", kReal, &diffuseFactor},
          {"specular factor", kReal, &specularFactor},
          {"exponent", kReal, &exponent},
          {"specular color", kColor, &specularColor}};
}

std::vector<Shader::Parameter> Shader_wrapped_checker::parameters() {
  // Both colors share one code, which is why this kind keeps the base class's matching by name.
  return {
      {"size", kReal, &size}, {"odd color", kColor, &oddColor}, {"even color", kColor, &evenColor}};
}

std::vector<Shader::Parameter> Shader_marble::parameters() {
  return {{"scale", kReal, &scale},
          {"detail", kInteger, &detail},
          {"ground color", kColor, &groundColor},
          {"vein color", kColor, &veinColor},
          {"vein contrast", kReal, &veinContrast},
          {"grain", kReal, &grain},
          {"grain scale", kReal, &grainScale}};
}

std::vector<Shader::Parameter> Shader_simple_wood::parameters() {
  return {{"scale", kReal, &scale},
          {"light wood color", kColor, &lightWoodColor},
          {"dark wood color", kColor, &darkWoodColor},
          {"point on axis", kVector, &pointOnAxis},
          {"axis direction", kVector, &axisDirection},
          {"noise", kReal, &noise}};
}

const ShaderTable::Entry* acisShaderNames() {
  return kShaderNames;
}

const ShaderTable::Entry* acisFindShader(const char* name) {
  for (const ShaderTable::Entry* entry = kShaderNames; entry->name != nullptr; ++entry) {
    // Compares whole names with case, unlike parameter names: "chrome" does not match "chrome 2D",
    // and "Chrome" finds nothing. The name must not be null.
    if (std::strcmp(entry->name, name) == 0)
      return entry;
  }
  return nullptr;
}

Shader* readShader(File* file, AUXStreamIn& in) {
  OdAnsiString name;
  in.readString(name);
  const ShaderTable::Entry* entry = acisFindShader(name.chars());
  if (entry == nullptr || entry->create == nullptr)
    throw ABException(ABException::kUnresolved);
  // Holds the new shader until its fields are read, so an exception from read() deletes it;
  // release() then hands it to the caller.
  std::unique_ptr<Shader> shader(entry->create(file));
  if (!shader)
    throw ABException(ABException::kCannotCreate);
  shader->read(in);
  return shader.release();
}

void writeShader(Shader& shader, AUXStreamOut& out) {
  // factoryName() must return the same text as the kind's table entry, or readShader could not
  // find the shader again.
  out.writeString(shader.factoryName(out.version()).chars());
  shader.write(out);
}

} // namespace ACIS
