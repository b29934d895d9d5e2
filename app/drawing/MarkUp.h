#pragma once
// The mark-up entities of a drawing: pen strokes, lines, rectangles and texts in model space on
// the layer "KarvaneMarkLayer" (made red when missing) in colour ByLayer, and their deletion.

#include "database/core/OdDbObjectId.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbEntity;

namespace lumdex::app {

inline constexpr const OdChar* kMarkLayerName = u"KarvaneMarkLayer";
inline constexpr const OdChar* kMarkTextStyleName = u"KarvaneTextStyle";
inline constexpr const OdChar* kMarkFontFile = u"simsun.ttc";

// The layer "KarvaneMarkLayer", made with colour 1 when the table has none.
OdDbObjectId EnsureMarkLayer(OdDbDatabase* database);
// The text style of the name, made with these values when missing; an existing one is kept as it
// is. The face is set only when not empty (bold and italic off, charset 0, pitch and family 34).
OdDbObjectId GetMarkTextStyle(OdDbDatabase* database, const OdString& fontFile,
                              const OdString& faceName, double textSize, double widthFactor,
                              double priorSize, double obliquingAngle, const OdString& styleName);
// An open polyline through the pen points (widths 1.0); a stroke of fewer than two points makes
// nothing and answers the null id.
OdDbObjectId AddPenMarkUp(OdDbDatabase* database, const OdArray<OdGePoint3d>& points);
// A line from the second point to the first.
OdDbObjectId AddLineMarkUp(OdDbDatabase* database, const OdGePoint3d& first,
                           const OdGePoint3d& second);
// A closed polyline (x2, y2), (x2, y1), (x1, y1), (x1, y2), widths 1.0.
OdDbObjectId AddRectangleMarkUp(OdDbDatabase* database, const OdGePoint3d& first,
                                const OdGePoint3d& second);
// A text in the mark-up style (made with the face when missing), its top left at the position;
// nothing for a text that is empty once trimmed.
OdDbObjectId AddTextMarkUp(OdDbDatabase* database, const OdString& text,
                           const OdGePoint3d& position, double height, const OdString& faceName);
// Erases the entity when it lies on "KarvaneMarkLayer" (exact case); whether it did.
bool EraseMarkUp(const OdDbObjectId& id);

} // namespace lumdex::app
