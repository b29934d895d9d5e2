/*
 * Scope guards that change or save drawing state on construction and put it back on destruction,
 * for the material with its mapper, the model transform and the true colour. Each keeps what its
 * destructor needs, so the traits or geometry must outlive the guard. The function at the end sets
 * a face's material and saves nothing; an AutoMaterial made before the call is what undoes it.
 */
#include "modeler/brrender/wrTraitGuards.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrFace.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

namespace {

// The colour word an edge or face colour is read into: by colour, no value.
constexpr OdUInt32 kByColorWord = OdUInt32(OdCmPackedColor::kByColor) << 24;

} // namespace

// AutoMaterial

AutoMaterial::AutoMaterial(const OdGiCommonDraw* draw) : m_pDraw(draw) {
  if (!m_pDraw)
    return;
  const OdGiSubEntityTraits& traits = m_pDraw->subEntityTraits();
  m_material = traits.material();
  if (const OdGiMapper* mapper = traits.mapper()) {
    // Kept as a copy, so that the restore does not depend on what the traits' pointer refers to by
    // then.
    m_mapper = *mapper;
    m_hasMapper = true;
  }
}

AutoMaterial::~AutoMaterial() {
  if (!m_pDraw)
    return;
  try {
    OdGiSubEntityTraits& traits = m_pDraw->subEntityTraits();
    traits.setMaterial(m_material);
    // Null puts back the state of having no mapper, which clears one set in between.
    traits.setMapper(m_hasMapper ? &m_mapper : nullptr);
  } catch (...) { // a destructor that runs while an exception passes must not throw
  }
}

// AutoModelTransform

AutoModelTransform::AutoModelTransform(const OdBrBrep& brep, OdGiGeometry* geometry) {
  OdGeMatrix3d matrix;
  if (geometry && brep.getTransformation(matrix)) {
    geometry->pushModelTransform(matrix);
    // Set only after the push has returned, so that the destructor pops exactly what was pushed.
    m_pPushed = geometry;
  }
}

AutoModelTransform::AutoModelTransform(const OdGeMatrix3d& matrix, OdGiGeometry* geometry) {
  // An identity matrix is not pushed, and the destructor then has nothing to pop.
  if (geometry && !matrix.isEqualTo(OdGeMatrix3d::kIdentity)) {
    geometry->pushModelTransform(matrix);
    m_pPushed = geometry;
  }
}

AutoModelTransform::~AutoModelTransform() {
  if (!m_pPushed)
    return;
  try {
    m_pPushed->popModelTransform();
  } catch (...) { // a destructor that runs while an exception passes must not throw
  }
}

// AutoTrueColor

AutoTrueColor::AutoTrueColor(const OdBrEdge& edge, OdGiSubEntityTraits& traits) : m_traits(traits) {
  OdCmPackedColor color(kByColorWord);
  if (edge.getColor(color))
    apply(color);
}

AutoTrueColor::AutoTrueColor(const OdBrFace& face, OdGiSubEntityTraits& traits) : m_traits(traits) {
  OdCmPackedColor color(kByColorWord);
  if (face.getColor(color))
    apply(color);
}

AutoTrueColor::AutoTrueColor(const OdCmPackedColor& color, OdGiSubEntityTraits& traits)
    : m_traits(traits) {
  if (!isNone(color))
    apply(color);
}

void AutoTrueColor::apply(const OdCmPackedColor& color) {
  // Read before the new colour is set; in the other order the destructor would restore the new
  // colour.
  m_saved = m_traits.trueColor();
  m_traits.setTrueColor(color);
}

// Two forms count as none: the method kNone, and an index colour whose low 16 bits are 257. The
// mask drops the method in the top byte, so index 256 is still a colour and 257 is not.
bool AutoTrueColor::isNone(const OdCmPackedColor& color) {
  const OdUInt32 word = color.color();
  return color.colorMethod() == OdCmPackedColor::kNone ||
         (color.colorMethod() == OdCmPackedColor::kByACI && (word & 0xFFFFu) == 257u);
}

AutoTrueColor::~AutoTrueColor() {
  if (isNone(m_saved))
    return;
  try {
    m_traits.setTrueColor(m_saved);
  } catch (...) { // a destructor that runs while an exception passes must not throw
  }
}

void wrSetFaceMaterial(const OdGiCommonDraw* draw, const OdBrFace& face) {
  if (!draw)
    return;
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  OdUInt64 handle = 0;
  // Without a context or a material on the face, the traits keep their current material; the
  // mapper below is handled independently of this.
  if (const OdGiContext* context = draw->context(); context && face.getMaterial(handle))
    traits.setMaterial(context->stubByHandle(handle));
  OdGeMatrix3d matrix;
  OdInt32 projection = 0;
  OdInt32 tiling = 0;
  OdInt32 autoTransform = 0;
  if (face.getMaterialMapper(matrix, projection, tiling, autoTransform)) {
    OdGiMapper mapper;
    mapper.m_projection = projection;
    // The face gives a single tiling value, used in both directions.
    mapper.m_uTiling = tiling;
    mapper.m_vTiling = tiling;
    mapper.m_autoTransform = autoTransform;
    mapper.m_transform = matrix;
    traits.setMapper(&mapper);
  }
}
