/*
 * Streams render entities made of one long followed by a fixed number of shaders that the entity
 * owns. Both directions run base class first, then the long, then the shaders in array order, so a
 * change to one of read and write needs the same change in the other.
 */
#include "modeler/acis/colours/RenderEntities.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/Shader.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

void RH_Entity::read(AUXStreamIn& in) {
  ENTITY::read(in);
  in.readLong(m_value);
}

void RH_Entity::write(AUXStreamOut& out) {
  ENTITY::write(out);
  out.writeLong(m_value);
}

OdAnsiString RH_Entity::typeName(OdInt32 version) const {
  return joinTypeName("rh_entity", ENTITY::typeName(version));
}

template <int N>
RH_ShaderEntity<N>::~RH_ShaderEntity() = default;

template <int N>
void RH_ShaderEntity<N>::read(AUXStreamIn& in) {
  RH_Entity::read(in);
  // All slots are emptied before the first new shader is read, so a throw part-way leaves the
  // remaining slots null instead of holding shaders of an earlier read.
  for (std::unique_ptr<Shader>& shader : m_shaders)
    shader.reset();
  for (std::unique_ptr<Shader>& shader : m_shaders)
    shader.reset(readShader(file(), in));
}

template <int N>
void RH_ShaderEntity<N>::write(AUXStreamOut& out) {
  RH_Entity::write(out);
  for (const std::unique_ptr<Shader>& shader : m_shaders) {
    // No shader count is written, as `N` fixes it, so an empty slot cannot simply be skipped: read
    // expects exactly `N` shaders.
    if (!shader)
      throw ABException(ABException::kUnresolved);
    writeShader(*shader, out);
  }
}

template class RH_ShaderEntity<1>;
template class RH_ShaderEntity<4>;

OdAnsiString RH_Background::typeName(OdInt32 version) const {
  return joinTypeName("rh_background", RH_Entity::typeName(version));
}

OdAnsiString RH_Light::typeName(OdInt32 version) const {
  return joinTypeName("rh_light", RH_Entity::typeName(version));
}

OdAnsiString RH_Material::typeName(OdInt32 version) const {
  return joinTypeName("rh_material", RH_Entity::typeName(version));
}

} // namespace ACIS
