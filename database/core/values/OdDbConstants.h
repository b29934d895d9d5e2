#pragma once
// Numeric constants shared by the whole database layer: file versions, save formats, filer types,
// reference kinds, seek origins, lineweights, visibility and plot-style name kinds.

#include "runtime/OdTypes.h"

namespace OdDb {

// File version codes as filers report them and objects compare them. Codes 28 and 30 have no
// release name; 24 and 25 both write "AC1018" ("AC402b" reads as 25).
enum DwgVersion : OdInt32 {
  kAC1009 = 16,
  kAC1010 = 17,
  kAC1011 = 18,
  kAC1012 = 19,
  kAC1013 = 20,
  kAC1014 = 21,
  kAC1500 = 22,
  kAC1015 = 23,
  kAC1018 = 24,
  kAC1018b = 25,
  kAC701a = 26,
  kAC1021 = 27,
  kAC1024 = 29,
  kAC1027 = 31,
  kCurrentVersion = kAC1027,
  // What an unknown release name reads as.
  kUnknownVersion = 32766
};

// Maintenance release of a file version; a new database has 8.
using MaintReleaseVer = OdInt32;
inline constexpr MaintReleaseVer kCurrentMaintRelease = 8;

// Save formats passed to the release conversions.
enum SaveType : OdInt32 { kDwg = 0, kDxf = 1, kDxb = 2 };

// What a filer answers through OdDbFiler::filerType. Objects file a compact form for every type
// but the file filer.
enum FilerType : OdInt32 {
  kFileFiler = 0,
  kCopyFiler = 1,
  kUndoFiler = 2,
  kBagFiler = 3,
  kIdXlateFiler = 4,
  kPageFiler = 5,
  kDeepCloneFiler = 6,
  kIdFiler = 7,
  kPurgeFiler = 8,
  kWblockCloneFiler = 9
};

// Reference kinds told to a filer's controller (OdDbDwgFiler::addReference). A DWG file stores
// them as handle codes 4, 5, 2 and 3 respectively.
enum ReferenceType : OdInt32 {
  kSoftPointerRef = 0,
  kHardPointerRef = 1,
  kSoftOwnershipRef = 2,
  kHardOwnershipRef = 3
};

// Origin of a filer seek.
enum FilerSeekType : OdInt32 { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };

// Lineweights in hundredths of a millimetre, and the three indirect values.
enum LineWeight : OdInt32 {
  kLnWtByLwDefault = -3,
  kLnWtByBlock = -2,
  kLnWtByLayer = -1,
  kLnWt000 = 0,
  kLnWt005 = 5,
  kLnWt009 = 9,
  kLnWt013 = 13,
  kLnWt015 = 15,
  kLnWt018 = 18,
  kLnWt020 = 20,
  kLnWt025 = 25,
  kLnWt030 = 30,
  kLnWt035 = 35,
  kLnWt040 = 40,
  kLnWt050 = 50,
  kLnWt053 = 53,
  kLnWt060 = 60,
  kLnWt070 = 70,
  kLnWt080 = 80,
  kLnWt090 = 90,
  kLnWt100 = 100,
  kLnWt106 = 106,
  kLnWt120 = 120,
  kLnWt140 = 140,
  kLnWt158 = 158,
  kLnWt200 = 200,
  kLnWt211 = 211
};

enum Visibility : OdInt32 { kVisible = 0, kInvisible = 1 };

// How an entity or layer names its plot style.
enum PlotStyleNameType : OdInt32 {
  kPlotStyleNameByLayer = 0,
  kPlotStyleNameByBlock = 1,
  kPlotStyleNameIsDictDefault = 2, // the default entry of the plot-style name dictionary
  kPlotStyleNameById = 3
};

} // namespace OdDb
