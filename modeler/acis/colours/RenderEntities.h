#pragma once
// Render entities of older data: "rh_entity" with one long, and the background, light and
// material entities that own one or four shaders after it.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/geom/Shader.h"

#include <array>
#include <memory>

namespace ACIS {

class RH_Entity : public ENTITY {
public:
  explicit RH_Entity(File* file) : ENTITY(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  OdInt32 value() const { return m_value; }

private:
  OdInt32 m_value = 0;
};

// The long, then `N` shaders (each its name as a string, then its fields), owned by the entity.
// A shader name outside the shader table throws ABException 6; so does writing a missing shader.
template <int N>
class RH_ShaderEntity : public RH_Entity {
public:
  explicit RH_ShaderEntity(File* file) : RH_Entity(file) {}
  ~RH_ShaderEntity() override;
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;

  Shader* shader(int index) const { return m_shaders[static_cast<std::size_t>(index)].get(); }

private:
  std::array<std::unique_ptr<Shader>, N> m_shaders;
};

extern template class RH_ShaderEntity<1>;
extern template class RH_ShaderEntity<4>;

class RH_Background : public RH_ShaderEntity<1> {
public:
  explicit RH_Background(File* file) : RH_ShaderEntity(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

class RH_Light : public RH_ShaderEntity<1> {
public:
  explicit RH_Light(File* file) : RH_ShaderEntity(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

class RH_Material : public RH_ShaderEntity<4> {
public:
  explicit RH_Material(File* file) : RH_ShaderEntity(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

} // namespace ACIS
