#include "modeler/acis/geom/Shader.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include <cstring>
#include <new>

namespace ACIS {

namespace {

// Filled at compile time: read without a lock from any thread.
constexpr ShaderTable::Entry kShaderNames[] = {
    {"none", nullptr},        {"chrome", nullptr},          {"chrome 2D", nullptr},
    {"plain", nullptr},       {"distant", nullptr},         {"mirror", nullptr},
    {"phong", nullptr},       {"wrapped checker", nullptr}, {"marble", nullptr},
    {"simple wood", nullptr}, {nullptr, nullptr},
};

} // namespace

const ShaderTable::Entry* acisShaderNames() {
  return kShaderNames;
}

const ShaderTable::Entry* acisFindShader(const char* name) {
  for (const ShaderTable::Entry* entry = kShaderNames; entry->name != nullptr; ++entry) {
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
  Shader* shader = nullptr;
  try {
    shader = entry->create(file);
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
  try {
    shader->read(in);
  } catch (...) {
    delete shader;
    throw;
  }
  return shader;
}

void writeShader(Shader& shader, AUXStreamOut& out) {
  out.writeString(shader.factoryName(out.version()).chars());
  shader.write(out);
}

} // namespace ACIS
