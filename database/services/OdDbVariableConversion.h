#pragma once
// The header conversion of a drawing for the release it is saved in and after it is read: the
// style and annotation-scale helpers, the header variables kept as text in the variable
// dictionary "AcDbVariableDictionary", and the conversion that orders every step.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

#include <vector>

class OdDbAnnotationScale;
class OdDbLayout;
class OdDbDatabase;

// Style ids and names in "ACAD_TABLESTYLE", "ACAD_MLEADERSTYLE", "ACAD_DETAILVIEWSTYLE" and
// "ACAD_SECTIONVIEWSTYLE" (each made when missing). A name the dictionary does not hold for the id
// is empty.
OdString oddbTableStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database);
OdString oddbMLeaderStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database);
OdString oddbDetailViewStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database);
OdString oddbSectionViewStyleNameOf(const OdDbObjectId& id, OdDbDatabase* database);
// The style of that name. A missing "Standard" style is made first, whatever the name; the empty
// name gives "Standard". OdError 5 for a name the dictionary lacks.
OdDbObjectId oddbTableStyleIdOf(const OdString& name, OdDbDatabase* database);
OdDbObjectId oddbMLeaderStyleIdOf(const OdString& name, OdDbDatabase* database);
// The empty name gives "Metric50" (MEASUREMENT 1) or "Imperial24", the null id when absent;
// nothing is made. OdError 5 for a name the dictionary lacks.
OdDbObjectId oddbDetailViewStyleIdOf(const OdString& name, OdDbDatabase* database);
OdDbObjectId oddbSectionViewStyleIdOf(const OdString& name, OdDbDatabase* database);
// The annotation scale of that name in "ACDB_ANNOTATIONSCALES" (the scale list brought in first),
// or null. OdError_NotThatKindOfClass for a context of another class.
OdSmartPtr<OdDbAnnotationScale> oddbAnnotationScaleByName(const OdString& name,
                                                          OdDbDatabase* database);
// The scale's name; empty for null.
OdString oddbAnnotationScaleNameOf(OdSmartPtr<OdDbAnnotationScale> scale);

// The variable dictionary on save: the pre-2004 set (targets before 2004 with SAVEROUNDTRIP on;
// "OBSCOLOR" and "OBSLTYPE" keep their file names, DIMASSOC and HIDETEXT are always written,
// empty style dictionaries are dropped, then the colour and material records), the 2004+ set
// (targets from 2004 on), or the removal of the 2004+ names (before 2004 without SAVEROUNDTRIP).
void oddbSaveHeaderVariablesPre2004(OdDbDatabase* database);
void oddbSaveHeaderVariables(OdDbDatabase* database);
void oddbRemoveNewHeaderVariables(OdDbDatabase* database);
// On load: the pre-2004 set (files up to 2000; INDEXCTL keeps its two low bits, PSOLHEIGHT,
// PSOLWIDTH and CANNOSCALE are removed afterwards, the colour and material dictionaries are
// rebuilt) or the 2004+ set (then TEXTSIZE from the current text style). A variable that does not
// restore is reported (oddbReportInvalidSysVar) and the next follows.
void oddbLoadHeaderVariablesPre2004(OdDbDatabase* database, OdDb::SaveType format);
void oddbLoadHeaderVariables(OdDbDatabase* database);

// The header conversion: after a load (`afterLoad`, version 31) the load conversion from the
// version the database carries, else the save conversion to `version`; then the classes the file
// must list and the version stamp with its maintenance number (21: 9, 23: 6, 27: 25, 29: 6,
// 31: 8, else 0). The conversion meter runs meanwhile.
void oddbConvertHeaderForVersion(OdDbDatabase* database, OdInt32 version, OdDb::SaveType format,
                                 bool afterLoad);
// The two conversions it runs.
void oddbDecomposeHeaderForSave(OdDbDatabase* database, OdDb::SaveType format,
                                OdDb::DwgVersion version);
void oddbComposeHeaderForLoad(OdDbDatabase* database, OdDb::SaveType format,
                              OdDb::DwgVersion fileVersion);
// The check of the layouts after a drawing was read. The layout dictionary (made when missing) is
// walked in name order: an entry that is no layout is removed, a layout whose block record does
// not open is erased, the others bind their blocks to themselves (and rebuild their viewport
// lists from the entities after a DXF read). Missing model and current paper layouts are made
// (the paper layout's lists from the entities, or for a DWG of AC1015 or older from the VX table);
// then the layouts, sorted by tab order (equal ones in the order met), are numbered 0, 1, 2 ...
void oddbSyncLayouts(OdDbDatabase* database);
// The audit of the layout links (after a read, and before a save): in the layout dictionary an
// entry that is no layout is removed; a layout whose block record does not open takes the block
// record that names it; a layout still without one, or a second layout of a block record bound
// both ways to another, leaves the dictionary and is erased; every other layout binds its block
// record to itself. The model space's layout is named "Model" (a paper layout of that name takes
// a free one). Missing model and current paper layouts are made. Answers the layouts kept and
// made; the paper layout made, when one was, in `madePaperLayout`.
std::vector<OdSmartPtr<OdDbLayout>> oddbRepairLayoutLinks(OdDbDatabase* database,
                                                          OdDbObjectId* madePaperLayout = nullptr);
// Every layout of the layout dictionary makes its block record point back to it (records that
// do not open are passed over). Nothing without a layout dictionary.
void oddbLinkLayoutsToBlocks(OdDbDatabase* database);
// The number of entries of the layout dictionary; 0 without one.
OdUInt32 oddbLayoutCount(OdDbDatabase* database);

// The maintenance number the version stamp writes.
OdInt32 oddbMaintenanceOfVersion(OdInt32 version);
