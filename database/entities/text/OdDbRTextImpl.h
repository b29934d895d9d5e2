#pragma once
// The data of reactive text and the resolution of its contents.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/text/OdMTextPlacedFragment.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdMTextRendererData;
class RText;

class RTextImpl : public OdDbEntityImpl {
public:
  // Bits of the flags word.
  enum : OdInt16 {
    kExpression = 0x1, // the contents are a DIESEL expression, else a file name
    kNoFormatCodes = 0x2,
  };

  static RTextImpl* getImpl(const RText* text);

  // The entity's conversion, then for R14 and older an anonymous block in its place.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // The text shown: the evaluated expression, or the file's text ("RTEXT: file open error" when
  // the file is not found, is no regular file, cannot be opened or is too long).
  OdString resolvedText() const;
  // The standard text style when none is set and the text is in a database.
  OdDbObjectId effectiveStyleId();
  // The layout parameters of the text: OdError 5 for a zero normal.
  void prepareLayout(OdMTextRendererData& data, bool withContents = true);

  OdDbObjectId textStyleId;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  OdGePoint3d insertionPoint;
  double rotation = 0.0;
  double height = 0.2;
  OdInt16 flags = 0;
  OdString contents;
  OdArray<OdMTextPlacedFragment> fragmentCache;
  double measuredHeight = 0.0;
  double measuredWidth = 0.0;
};

// The pieces of the text for DXF groups 3 and 1: at most `limit` characters each, never cutting
// a format code, an escaped character, a percent code or a surrogate pair.
OdArray<OdString> oddbRTextDxfPieces(const OdString& text, int limit = 250);
