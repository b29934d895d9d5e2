#pragma once
// Shaders of the render entities: named parameter sets, written as their name (a string) and a
// list of entries (parameter name, value code, value). The engine keeps the values to write them
// back; it does not render with them.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"

#include "geometry/values/OdGeVector3d.h"

#include <vector>

namespace ACIS {

struct ShaderColor {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

class Shader : public BASE_OBJECT, public NamedObjectFactory<Shader, OdAnsiString> {
public:
  // Value codes written before each value.
  enum Code : OdInt32 {
    kInteger = -1,
    kReal = -2,
    kColor = -4,
    kVector = -5,
    kFlag = -6,
  };
  // One parameter of a kind: its written name, its code and the field holding its value (an
  // OdInt32 for integers and flags, a double, a ShaderColor or an OdGeVector3d).
  struct Parameter {
    const char* name;
    OdInt32 code;
    void* value;
  };

  explicit Shader(File* file) : BASE_OBJECT(file) {}

  // As many entries as the kind writes; each fills the parameter of its name (without regard to
  // case). An entry the kind does not know is skipped by its code; an unknown code throws
  // ABException 2.
  virtual void read(AUXStreamIn& in);
  // Every parameter in written order: name, code, value.
  virtual void write(AUXStreamOut& out);
  // The kind's parameters in written order.
  virtual std::vector<Parameter> parameters() = 0;

protected:
  // The entry's name and code, then its value into the parameter `select` picks (null: skipped).
  template <class Select>
  void readEntries(AUXStreamIn& in, Select select);
};

class Shader_none : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("none"); }
  std::vector<Parameter> parameters() override { return {}; }
};

class Shader_chrome : public Shader {
public:
  using Shader::Shader;
  // Entries are told apart by their codes.
  void read(AUXStreamIn& in) override;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("chrome"); }
  std::vector<Parameter> parameters() override;

  ShaderColor baseColor;
  OdGeVector3d chromeVector;
  double mix = 0.0;
};

class Shader_chrome2D : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("chrome 2D"); }
  std::vector<Parameter> parameters() override;

  double ambientFactor = 0.0;
  double diffuseFactor = 0.0;
  double specularFactor = 0.0;
  double roughness = 0.0;
  double chromeFactor = 0.0;
};

class Shader_plain : public Shader {
public:
  using Shader::Shader;
  // The colour is told by its code.
  void read(AUXStreamIn& in) override;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("plain"); }
  std::vector<Parameter> parameters() override;

  ShaderColor color;
};

class Shader_distant : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("distant"); }
  std::vector<Parameter> parameters() override;

  double intensity = 0.0;
  ShaderColor color;
  OdGeVector3d location;
  OdGeVector3d target;
  OdInt32 shadows = 0;
  OdInt32 shadowResolution = 0;
  OdInt32 shadowQuality = 0;
  double shadowSoftness = 0.0;
};

class Shader_mirror : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("mirror"); }
  std::vector<Parameter> parameters() override;

  double ambientFactor = 0.0;
  double diffuseFactor = 0.0;
  double specularFactor = 0.0;
  double mirrorFactor = 0.0;
  double roughness = 0.0;
};

class Shader_phong : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("phong"); }
  std::vector<Parameter> parameters() override;

  double ambientFactor = 0.0;
  double diffuseFactor = 0.0;
  double exponent = 0.0;
  double specularFactor = 0.0;
  ShaderColor specularColor;
};

class Shader_wrapped_checker : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("wrapped checker"); }
  std::vector<Parameter> parameters() override;

  double size = 0.0;
  ShaderColor oddColor;
  ShaderColor evenColor;
};

class Shader_marble : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("marble"); }
  std::vector<Parameter> parameters() override;

  double scale = 0.0;
  OdInt32 detail = 0;
  ShaderColor groundColor;
  ShaderColor veinColor;
  double veinContrast = 0.0;
  double grain = 0.0;
  double grainScale = 0.0;
};

class Shader_simple_wood : public Shader {
public:
  using Shader::Shader;
  OdAnsiString factoryName(OdInt32) const override { return OdAnsiString("simple wood"); }
  std::vector<Parameter> parameters() override;

  double scale = 0.0;
  ShaderColor lightWoodColor;
  ShaderColor darkWoodColor;
  OdGeVector3d pointOnAxis;
  OdGeVector3d axisDirection;
  double noise = 0.0;
};

using ShaderTable = NamedObjectFactory<Shader, OdAnsiString>;

// "none", "chrome", "chrome 2D", "plain", "distant", "mirror", "phong", "wrapped checker",
// "marble", "simple wood"; ended by an empty entry.
const ShaderTable::Entry* acisShaderNames();
// The entry whose name is exactly the text (case kept), or null.
const ShaderTable::Entry* acisFindShader(const char* name);

// A string naming the shader, then the shader's fields: a new shader the caller owns. A name
// outside the table throws ABException 6.
Shader* readShader(File* file, AUXStreamIn& in);
// The shader's name as a string, then its fields.
void writeShader(Shader& shader, AUXStreamOut& out);

} // namespace ACIS
