#pragma once
// The W3D side of the importer: one handler per opcode of a 3D model's stream, each acting on
// the importer's current segment state after the toolkit has read its operands. Segments
// become blocks (inserted where they open, library segments only where they are referenced),
// attributes change the segment state, and geometry becomes entities of the segment's block.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "platform/dwf/W3dToolkit.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

#include <memory>
#include <type_traits>

class OdDbBlockTableRecord;
class OdDbEntity;

namespace TD_DWF_IMPORT {

class DwfImporter;

// Geometry kinds, matched against a segment's colour and visibility channels.
enum W3dGeometryKind : OdUInt32 {
  kW3dSegmentReference = 0,
  kW3dFaces = 1,
  kW3dLines = 4,
  kW3dText = 16,
};

// The state of one open W3D segment. A child starts as a copy of its parent.
struct W3dSegmentState {
  std::shared_ptr<W3dSegmentState> parent;
  OdGeMatrix3d matrix;
  double textHeight = 0.0;
  OdCmColor color;
  OdUInt32 colorChannels = 0;
  OdUInt32 visibilityChannels = 0;
  OdInt32 visibilityValues = -1;
  OdArray<OdDbObjectId> entities;
  OdString name;
  OdDbObjectId block;
  OdInt32 nesting = 0;
};

// Registers a new handler of the importer for every opcode it converts, in the importer's order.
void registerW3dHandlers(BStreamFileToolkit& toolkit, DwfImporter& importer);

// Replaces an entity that refused a transformation by its parts in the block, each transformed
// (a refusing part exploded again), and erases it. An entity that cannot explode stays.
void explodeIntoBlock(OdDbBlockTableRecord* block, OdDbEntity* entity, const OdGeMatrix3d& matrix);

// The unit normal of a point list: the sum of the cross products of the fan from its first
// point, each turned to agree with the sum so far; the z axis when the points span no plane.
OdGeVector3d pointListNormal(OdUInt32 count, const OdGePoint3d* points);

// A handler of the importer over the toolkit's handler `Base`.
template <class Base>
class W3dImportHandler : public Base {
public:
  template <class... Args>
  requires std::is_constructible_v<Base, Args...>
  explicit W3dImportHandler(DwfImporter& importer, Args... args)
      : Base(args...), m_importer(&importer) {}

protected:
  DwfImporter& importer() const { return *m_importer; }

private:
  DwfImporter* m_importer;
};

#define TD_W3D_HANDLER(Name, Base)                                                                 \
  class Name : public W3dImportHandler<Base> {                                                     \
  public:                                                                                          \
    using W3dImportHandler::W3dImportHandler;                                                      \
    TK_Status Execute(BStreamFileToolkit& toolkit) override;                                       \
  };

// Handlers whose execute only reads the opcode.
#define TD_W3D_READ_ONLY_HANDLER(Name, Base)                                                       \
  class Name : public W3dImportHandler<Base> {                                                     \
  public:                                                                                          \
    using W3dImportHandler::W3dImportHandler;                                                      \
  };

TD_W3D_READ_ONLY_HANDLER(DD_TK_File_Info, TK_File_Info)
TD_W3D_HANDLER(DD_TK_Open_Segment, TK_Open_Segment)
TD_W3D_HANDLER(DD_TK_Close_Segment, TK_Close_Segment)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Reopen_Segment, TK_Reopen_Segment)
TD_W3D_HANDLER(DD_TK_Referenced_Segment, TK_Referenced_Segment)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Instance, TK_Instance)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Clip_Rectangle, TK_Clip_Rectangle)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Clip_Region, TK_Clip_Region)
TD_W3D_HANDLER(DD_TK_Camera, TK_Camera)
TD_W3D_HANDLER(DD_TK_Visibility, TK_Visibility)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Color, TK_Color)
TD_W3D_HANDLER(DD_TK_Color_RGB, TK_Color_RGB)
TD_W3D_HANDLER(DD_TK_Matrix, TK_Matrix)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Enumerated, TK_Enumerated)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Size, TK_Size)
TD_W3D_HANDLER(DD_TK_Text_Font, TK_Text_Font)
TD_W3D_HANDLER(DD_TK_User_Options, TK_User_Options)
TD_W3D_HANDLER(DD_TK_Circle, TK_Circle)
TD_W3D_HANDLER(DD_TK_Ellipse, TK_Ellipse)
TD_W3D_HANDLER(DD_TK_Line, TK_Line)
TD_W3D_HANDLER(DD_TK_Polypoint, TK_Polypoint)
TD_W3D_HANDLER(DD_TK_Shell, TK_Shell)
TD_W3D_READ_ONLY_HANDLER(DD_TK_Mesh, TK_Mesh)
TD_W3D_HANDLER(DD_TK_NURBS_Curve, TK_NURBS_Curve)
TD_W3D_READ_ONLY_HANDLER(DD_TK_NURBS_Surface, TK_NURBS_Surface)
TD_W3D_HANDLER(DD_TK_Text, TK_Text)

#undef TD_W3D_HANDLER
#undef TD_W3D_READ_ONLY_HANDLER

} // namespace TD_DWF_IMPORT
