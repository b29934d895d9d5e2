#pragma once
// Shaders of the render entities: named parameter sets, written as their name (a string) and
// their own fields. The table knows the ten names; this form models no shader kind, so every
// shader name makes the read fail with ABException 6. The shader classes complete it.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"

namespace ACIS {

class Shader : public BASE_OBJECT, public NamedObjectFactory<Shader, OdAnsiString> {
public:
  explicit Shader(File* file) : BASE_OBJECT(file) {}

  virtual void read(AUXStreamIn& in) = 0;
  virtual void write(AUXStreamOut& out) = 0;
};

using ShaderTable = NamedObjectFactory<Shader, OdAnsiString>;

// "none", "chrome", "chrome 2D", "plain", "distant", "mirror", "phong", "wrapped checker",
// "marble", "simple wood"; ended by an empty entry.
const ShaderTable::Entry* acisShaderNames();
// The entry whose name is exactly the text (case kept), or null.
const ShaderTable::Entry* acisFindShader(const char* name);

// A string naming the shader, then the shader's fields: a new shader the caller owns. A name
// outside the table, or one whose kind is not modelled, throws ABException 6.
Shader* readShader(File* file, AUXStreamIn& in);
// The shader's name as a string, then its fields.
void writeShader(Shader& shader, AUXStreamOut& out);

} // namespace ACIS
