#pragma once
// The option records the procedural surfaces keep beside their solid-model data: loft (lofted
// surface), sweep (extruded and swept surfaces) and revolve (revolved surface). The engine only
// keeps, copies and files them.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdResult.h"

class OdDbDwgFiler;
class OdDbDxfFiler;

// A 4 by 4 matrix filed as 16 doubles, row by row.
void oddbWriteMatrixDwg(OdDbDwgFiler* filer, const OdGeMatrix3d& matrix);
void oddbReadMatrixDwg(OdDbDwgFiler* filer, OdGeMatrix3d& matrix);
// Each of the 16 doubles under the group code.
void oddbWriteMatrixDxf(OdDbDxfFiler* filer, int groupCode, const OdGeMatrix3d& matrix);
// Sixteen groups that must carry the code; at the first other group (put back) or the end of the
// subclass data eBadDxfSequence, the values read so far kept.
OdResult oddbReadMatrixDxf(OdDbDxfFiler* filer, int groupCode, OdGeMatrix3d& matrix);

struct OdDbLoftParams {
  OdInt32 option = 0;                          // 70
  double startDraftAngle = 1.5707963267948966; // 41
  double endDraftAngle = 1.5707963267948966;   // 42
  double startDraftMagnitude = 0.0;            // 43
  double endDraftMagnitude = 0.0;              // 44
  bool arcLengthParameters = false;            // 290
  bool noTwist = true;                         // 291
  bool alignDirection = true;                  // 292
  bool simplify = true;                        // 293
  bool closed = false;                         // 294
  bool ruled = false;                          // 296
  bool virtualGuide = true;                    // 297

  void copyFrom(const OdDbLoftParams& source) { *this = source; }
};

struct OdDbRevolveParams {
  double draftAngle = 0.0;    // 43
  double endDraftAngle = 0.0; // 46
  bool closeToAxis = false;   // 291

  void copyFrom(const OdDbRevolveParams& source) { *this = source; }
};

struct OdDbSweepParams {
  double draftAngle = 0.0;         // 42
  double startDraftDistance = 0.0; // 43
  double endDraftDistance = 0.0;   // 44
  double twistAngle = 0.0;         // 45
  double scaleFactor = 1.0;        // 48
  double alignAngle = 0.0;         // 49
  OdInt32 align = 0;               // 70, filed as 16 bits
  OdInt32 miterOption = 1;         // 71, filed as 16 bits
  // Kept in memory only: defaulted and copied, never filed.
  bool checkIntersections = true;
  OdGeVector3d twistReference;
  bool bankEnabled = false;
  bool pathOnCurve = true;
  OdGeVector3d referenceVector;              // 11
  OdGeMatrix3d sweepEntityTransform;         // 46
  OdGeMatrix3d pathEntityTransform;          // 47
  bool alignStart = true;                    // 292
  bool bank = false;                         // 293
  bool basePointSet = false;                 // 294
  bool sweepEntityTransformComputed = false; // 295
  bool pathEntityTransformComputed = false;  // 296
  bool solid = false;                        // 290

  void copyFrom(const OdDbSweepParams& source) { *this = source; }

  // Six doubles, a boolean, two 16-bit integers, three booleans, the vector, two booleans and the
  // two matrices row by row.
  void writeDwg(OdDbDwgFiler* filer) const;
  void readDwg(OdDbDwgFiler* filer);
  // 42-45, 48, 49, the matrices under 46 and 47 (16 values each), 290, 70, 71, 292-296, 11.
  void writeDxf(OdDbDxfFiler* filer) const;
  // Groups in any order to the end of the subclass data; unknown ones are skipped. Returns eOk.
  OdResult readDxf(OdDbDxfFiler* filer);
};
