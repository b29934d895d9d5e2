/*
 * Holds a fixed table of DWG custom classes and hands it out through one function. Each row
 * carries values that a class record in a drawing would give, so that a class can be described
 * from its name when the drawing's own record is not at hand. A row has no type number, class
 * version or maintenance number, since the first depends on the drawing. The order of the fields
 * differs from that of OdDwgInController::addClassRecord(), which takes the application name
 * before the class name, so the strings must be passed by field and not by position.
 */
#include "fileio/dwg/OdDwgKnownClasses.h"

namespace {

// Class name, DXF name, application name, proxy flags, entity.
const OdDwgKnownClass kKnownClasses[] = {
    {u"AcDbDictionaryWithDefault", u"ACDBDICTIONARYWDFLT", u"ObjectDBX Classes", 0, false},
    {u"AcDbPlaceHolder", u"ACDBPLACEHOLDER", u"ObjectDBX Classes", 0, false},
    {u"AcDbLayout", u"LAYOUT", u"ObjectDBX Classes", 0, false},
    {u"AcDbDictionaryVar", u"DICTIONARYVAR", u"ObjectDBX Classes", 0, false},
    {u"AcDbTableStyle", u"TABLESTYLE", u"ObjectDBX Classes", 4095, false},
    {u"AcDbMaterial", u"MATERIAL", u"ObjectDBX Classes", 1153, false},
    {u"AcDbVisualStyle", u"VISUALSTYLE", u"ObjectDBX Classes", 4095, false},
    {u"AcDbScale", u"SCALE", u"ObjectDBX Classes", 1153, false},
    {u"AcDbMLeaderStyle", u"MLEADERSTYLE", u"ACDB_MLEADERSTYLE_CLASS", 4095, false},
    {u"AcDbCellStyleMap", u"CELLSTYLEMAP", u"ObjectDBX Classes", 1152, false},
    {u"ExAcXREFPanelObject", u"EXACXREFPANELOBJECT", u"EXAC_ESW", 1025, false},
    {u"AcDbImpNonPersistentObjectsCollection", u"NPOCOLLECTION", u"ObjectDBX Classes", 1153, false},
    {u"AcDbLayerIndex", u"LAYER_INDEX", u"ObjectDBX Classes", 0, false},
    {u"AcDbSpatialIndex", u"SPATIAL_INDEX", u"ObjectDBX Classes", 0, false},
    {u"AcDbIdBuffer", u"IDBUFFER", u"ObjectDBX Classes", 0, false},
    {u"AcDbSectionViewStyle", u"ACDBSECTIONVIEWSTYLE", u"ObjectDBX Classes", 1025, false},
    {u"AcDbDetailViewStyle", u"ACDBDETAILVIEWSTYLE", u"ObjectDBX Classes", 1025, false},
    {u"AcDbWipeout", u"WIPEOUT",
     u"WipeOut|Product Desc: Object Enabler for WipeOut entity | Company: Autodesk, Inc. | WEB "
     u"Address: www.autodesk.com",
     2175, true},
    {u"AcDbShCone", u"ACSH_CONE_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbWipeoutVariables", u"WIPEOUTVARIABLES",
     u"\"WipeOut|Product Desc:     WipeOut Dbx Application|Company:          Autodesk, Inc.|WEB "
     u"Address:      www.autodesk.com\"",
     0, false},
    {u"AcDbGroundPlaneBackground", u"GROUND_PLANE_BACKGROUND", u"SCENEOE", 4095, false},
    {u"AcDbAssocNetwork", u"ACDBASSOCNETWORK", u"ObjectDBX Classes", 1025, false},
    {u"AcDbHelix", u"HELIX", u"ObjectDBX Classes", 4095, true},
    {u"AcDbShTorus", u"ACSH_TORUS_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbSubDMesh", u"MESH", u"ObjectDBX Classes", 0, true},
    {u"AcMapDMMapManager", u"DMMAPMANAGER", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbAssocPersSubentManager", u"ACDBASSOCPERSSUBENTMANAGER", u"ObjectDBX Classes", 1024,
     false},
    {u"AcDbAssoc2dConstraintGroup", u"ACDBASSOC2DCONSTRAINTGROUP", u"ObjectDBX Classes", 1025,
     false},
    {u"AcDbEvalGraph", u"ACAD_EVALUATION_GRAPH", u"ObjectDBX Classes", 1153, false},
    {u"AcDbSortentsTable", u"SORTENTSTABLE", u"ObjectDBX Classes", 0, false},
    {u"AcMapDMStyleLibrary", u"DMSTYLELIBRARY", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbAssocAction", u"ACDBASSOCACTION", u"ObjectDBX Classes", 1025, false},
    {u"AcDbAssocGeomDependency", u"ACDBASSOCGEOMDEPENDENCY", u"ObjectDBX Classes", 1025, false},
    {u"AcDbShHistory", u"ACSH_HISTORY_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbTextObjectContextData", u"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", u"ObjectDBX Classes", 1153,
     false},
    {u"AcMapDMStyleCategory", u"DMSTYLECATEGORY", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbPersSubentManager", u"ACDBPERSSUBENTMANAGER", u"AcDbPersSubentManager", 1024, false},
    {u"AcDbAssocAlignedDimActionBody", u"ACDBASSOCALIGNEDDIMACTIONBODY", u"ObjectDBX Classes", 1025,
     false},
    {u"AcDbShCylinder", u"ACSH_CYLINDER_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbShSweep", u"ACSH_SWEEP_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbAssocOsnapPointRefActionParam", u"ACDBASSOCOSNAPPOINTREFACTIONPARAM",
     u"ObjectDBX Classes", 1025, false},
    {u"AcDbExtrudedSurface", u"EXTRUDEDSURFACE", u"ObjectDBX Classes", 0, true},
    {u"AcDbLeaderObjectContextData", u"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", u"ObjectDBX Classes",
     1153, false},
    {u"AcDbShFillet", u"ACSH_FILLET_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbSolidBackground", u"SOLID_BACKGROUND", u"SCENEOE", 4095, false},
    {u"AcMapResourceManager", u"MAPRESOURCEMANAGEROBJECT", u"AcMapSharedComponents", 1024, false},
    {u"AcDbAssocVertexActionParam", u"ACDBASSOCVERTEXACTIONPARAM", u"ObjectDBX Classes", 1025,
     false},
    {u"AcDbShWedge", u"ACSH_WEDGE_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcMapGWSUndoRecorder", u"MAPGWSUNDOOBJECT", u"AcMapFeatureSourceManager", 1025, false},
    {u"AcDbMTextObjectContextData", u"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", u"ObjectDBX Classes",
     1153, false},
    {u"AcMapDMMap", u"DMMAP", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbAssocDependency", u"ACDBASSOCDEPENDENCY", u"ObjectDBX Classes", 1025, false},
    {u"AcMapDMBaseElement", u"DMBASEELEMENT", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbRasterImageDefReactor", u"IMAGEDEF_REACTOR", u"ISM", 1, false},
    {u"AcDbRasterVariables", u"RASTERVARIABLES", u"ISM", 0, false},
    {u"AcDbArcDimension", u"ARC_DIMENSION", u"ObjectDBX Classes", 1025, true},
    {u"AcDbAssocExtrudedSurfaceActionBody", u"ACDBASSOCEXTRUDEDSURFACEACTIONBODY",
     u"ObjectDBX Classes", 1025, false},
    {u"AcDbRasterImage", u"IMAGE", u"ISM", 2175, true},
    {u"AcMapDMDefaultStyle", u"DMDEFAULTSTYLE", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbRasterImageDef", u"IMAGEDEF", u"ISM", 0, false},
    {u"AcDbDimAssoc", u"DIMASSOC",
     u"\"AcDbDimAssoc|Product Desc:     AcDim ARX App For Dimension|Company:          Autodesk, "
     u"Inc.|WEB Address:      www.autodesk.com\"",
     0, false},
    {u"AcDbMLeader", u"MULTILEADER", u"ACDB_MLEADER_CLASS", 1025, true},
    {u"AcDbMTextAttributeObjectContextData", u"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS",
     u"ObjectDBX Classes", 1153, false},
    {u"AcMapDMStyleReference", u"DMSTYLEREFERENCE", u"AcMapDisplayManagement", 1024, false},
    {u"AcDbAssocPathActionParam", u"ACDBASSOCPATHACTIONPARAM", u"ObjectDBX Classes", 1025, false},
    {u"AcDbShBrep", u"ACSH_BREP_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcMapDMSurrogateStyleSets", u"DMSURROGATESTYLESETS", u"AcMapDisplayManagement", 1153, false},
    {u"AcDbAssocEdgeActionParam", u"ACDBASSOCEDGEACTIONPARAM", u"ObjectDBX Classes", 1025, false},
    {u"AcDbShBoolean", u"ACSH_BOOLEAN_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbTable", u"ACAD_TABLE", u"ObjectDBX Classes", 1025, true},
    {u"AcDbLoftedSurface", u"LOFTEDSURFACE", u"ObjectDBX Classes", 0, true},
    {u"AcDbShChamfer", u"ACSH_CHAMFER_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AcDbTableContent", u"TABLECONTENT", u"ObjectDBX Classes", 1152, false},
    {u"AcMapDMStylizedEntitiesTable", u"DMSTYLIZEDENTITIESTABLE", u"AcMapDisplayManagement", 1024,
     false},
    {u"AcDbAssocLoftedSurfaceActionBody", u"ACDBASSOCLOFTEDSURFACEACTIONBODY", u"ObjectDBX Classes",
     1025, false},
    {u"AcDbRenderGlobal", u"RENDERGLOBAL", u"SCENEOE", 1024, false},
    {u"AcDbTableGeometry", u"TABLEGEOMETRY", u"ObjectDBX Classes", 1152, false},
    {u"AcDbColor", u"DBCOLOR", u"ObjectDBX Classes", 0, false},
    {u"AcDbDataTable", u"DATATABLE", u"ObjectDBX Classes", 0, false},
    {u"AcDbMentalRayRenderSettings", u"MENTALRAYRENDERSETTINGS", u"SCENEOE", 1024, false},
    {u"AcDbRevolvedSurface", u"REVOLVEDSURFACE", u"ObjectDBX Classes", 0, true},
    {u"AcDbAssocRevolvedSurfaceActionBody", u"ACDBASSOCREVOLVEDSURFACEACTIONBODY",
     u"ObjectDBX Classes", 1025, false},
    {u"AcDbBlockVisibilityParameterEntity", u"VISIBILITYPARAMETERENTITY", u"ObjectDBX Classes",
     1025, true},
    {u"AcDbGeoData", u"GEODATA", u"ObjectDBX Classes", 4095, false},
    {u"AcAeEditorObj", u"ACAECUSTOBJ", u"AcAeEditorObj", 1024, false},
    {u"AcDbBlockLinearParameter", u"BLOCKLINEARPARAMETER", u"ObjectDBX Classes", 1153, false},
    {u"AcDbLight", u"LIGHT", u"SCENEOE", 1025, true},
    {u"AcDbRenderEntry", u"RENDERENTRY", u"SCENEOE", 1024, false},
    {u"AcDbSweptSurface", u"SWEPTSURFACE", u"ObjectDBX Classes", 0, true},
    {u"AcMapDMResourceVersionObject", u"MAPFSMRVOBJECT", u"AcMapFeatureSourceManager", 1025, false},
    {u"AcDbRapidRTRenderSettings", u"RAPIDRTRENDERSETTINGS", u"ObjectDBX Classes", 1024, false},
    {u"AcDbAssocSweptSurfaceActionBody", u"ACDBASSOCSWEPTSURFACEACTIONBODY", u"ObjectDBX Classes",
     1025, false},
    {u"AcDbBlockLinearGrip", u"BLOCKLINEARGRIP", u"ObjectDBX Classes", 1153, false},
    {u"AcDbBlockVisibilityGripEntity", u"VISIBILITYGRIPENTITY", u"ObjectDBX Classes", 1025, true},
    {u"AcDbSun", u"SUN", u"SCENEOE", 1153, false},
    {u"AcMapMetadataPersistObject", u"MAPMETADATAOBJECT", u"AcMapFeatureSourceManager", 1025,
     false},
    {u"AcDbBlockGripExpr", u"BLOCKGRIPLOCATIONCOMPONENT", u"ObjectDBX Classes", 1153, false},
    {u"AcDbPlaneSurface", u"PLANESURFACE", u"ObjectDBX Classes", 4095, true},
    {u"AcMapPrintLayoutElementDbObjectContainer", u"ACMAPPRINTLAYOUTELEMENTDBOBJECTCONTAINER",
     u"AcMapPrintLayoutSystem", 1025, false},
    {u"AcAeEEMgrObj", u"ACAEEEMGROBJ", u"AcAeEEMgrObj", 1024, false},
    {u"AcDbAssocPlaneSurfaceActionBody", u"ACDBASSOCPLANESURFACEACTIONBODY", u"ObjectDBX Classes",
     1025, false},
    {u"AcDbBlockScaleAction", u"BLOCKSCALEACTION", u"ObjectDBX Classes", 1153, false},
    {u"AcDbPlotSettings", u"PLOTSETTINGS", u"ObjectDBX Classes", 0, false},
    {u"AcMapMapViewportDbObject", u"ACMAPMAPVIEWPORTDBOBJECT", u"AcMapPrintLayoutSystem", 1025,
     false},
    {u"AcDbBlockVisibilityParameter", u"BLOCKVISIBILITYPARAMETER", u"ObjectDBX Classes", 1153,
     false},
    {u"AcMapDMLegend", u"DMLEGEND", u"AcMapDisplayManagement", 1024, true},
    {u"ExAcTermXrefMap", u"EXACTERMXREFMAP", u"EXAC_SERVICE", 1025, false},
    {u"AcDbBlockLinearGripEntity", u"LINEARGRIPENTITY", u"ObjectDBX Classes", 1025, true},
    {u"AcDbBlockVisibilityGrip", u"BLOCKVISIBILITYGRIP", u"ObjectDBX Classes", 1153, false},
    {u"AcMapLegendDbObject", u"ACMAPLEGENDDBOBJECT", u"AcMapPrintLayoutSystem", 1025, false},
    {u"AecDbVarsDwgSetup", u"AEC_VARS_DWG_SETUP",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AcDbDynamicBlockPurgePreventer", u"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
     u"ObjectDBX Classes", 1153, false},
    {u"AcMapLegendItemDbObject", u"ACMAPLEGENDITEMDBOBJECT", u"AcMapPrintLayoutSystem", 1025,
     false},
    {u"AecDbNotificationTracker", u"AEC_NOTIFICATION_TRACKER",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AcDbBlockLinearParameterEntity", u"LINEARPARAMETERENTITY", u"ObjectDBX Classes", 1025, true},
    {u"AcDbBlockRepresentationData", u"ACDB_BLOCKREPRESENTATION_DATA", u"ObjectDBX Classes", 1153,
     false},
    {u"AecDbDispRepMassElemSchem", u"AEC_DISP_REP_MASS_ELEM_SCHEM",
     u"AecBaseEx70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"CIrdDscDict", u"IRD_DSC_DICT", u"\"IRD\"", 1025, false},
    {u"AcDbAlignedDimensionObjectContextData", u"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",
     u"ObjectDBX Classes", 1153, false},
    {u"AecDbDispPropsMassElem", u"AEC_DISP_PROPS_MASS_ELEM_MODEL",
     u"AecBaseEx70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"CIrdDscRecord", u"IRD_DSC_RECORD", u"\"IRD\"", 1025, false},
    {u"AcDbPdfDefinition", u"PDFDEFINITION", u"ObjectDBX Classes", 1153, false},
    {u"AecDbDispRepMassGroupModel", u"AEC_DISP_REP_MASS_GROUP_MODEL",
     u"AecBaseEx70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"CIrdObjRecord", u"IRD_OBJ_RECORD", u"\"IRD\"", 1025, false},
    {u"AcDbPdfReference", u"PDFUNDERLAY", u"ObjectDBX Classes", 4095, true},
    {u"AecDbDispPropsMassGroup", u"AEC_DISP_PROPS_MASS_GROUP",
     u"AecBaseEx70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AcDbSpatialFilter", u"SPATIAL_FILTER", u"ObjectDBX Classes", 0, false},
    {u"AecDbDispRepMassElemModel", u"AEC_DISP_REP_MASS_ELEM_MODEL",
     u"AecBaseEx70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassGroupPlan", u"AEC_DISP_REP_MASS_GROUP_PLAN",
     u"AecBaseEx70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AcDbShBox", u"ACSH_BOX_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AecDbDispRepClipVolModel", u"AEC_DISP_REP_CLIP_VOLUME_MODEL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AcDbShExtrusion", u"ACSH_EXTRUSION_CLASS", u"ObjectDBX Classes", 1153, false},
    {u"AecDbDispPropsClipVol", u"AEC_DISP_PROPS_CLIP_VOLUME",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepClipVolResult", u"AEC_DISP_REP_CLIP_VOLUME_RESULT",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchorExtendedTagToEnt", u"AEC_DISP_REP_ANCHOR_EXT_TAG_TO_ENT",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsEnt", u"AEC_DISP_PROPS_ENT",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchor", u"AEC_DISP_REP_ANCHOR",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepClipVolResSubDiv", u"AEC_DISP_REP_CLIP_VOLUME_RESULT_SUBDIV",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsClipVolResSubDiv", u"AEC_DISP_PROPS_CLIP_VOLUME_RESULT",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchorTagToEnt", u"AEC_DISP_REP_ANCHOR_TAG_TO_ENT",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchorEntToNode", u"AEC_DISP_REP_ANCHOR_ENT_TO_NODE",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRep2dSection", u"AEC_DISP_REP_2D_SECTION",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispProps2dSection", u"AEC_DISP_PROPS_2D_SECTION",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepClipVolPlan", u"AEC_DISP_REP_CLIP_VOLUME_PLAN",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepPolygonTrueColour", u"AEC_DISP_REP_POLYGON_TRUECOLOUR",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsPolygonTrueColour", u"AEC_DISP_PROPS_POLYGON_TRUECOLOUR",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepEntRef", u"AEC_DISP_REP_ENT_REF",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsEntRef", u"AEC_DISP_PROPS_ENT_REF",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepPolygonModel", u"AEC_DISP_REP_POLYGON_MODEL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsPolygonModel", u"AEC_DISP_PROPS_POLYGON_MODEL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepEditInPlaceProfile", u"AEC_DISP_REP_EDITINPLACEPROFILE",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsEditInPlaceProfile", u"AEC_DISP_PROPS_EDITINPLACEPROFILE_MODEL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMaterial", u"AEC_DISP_REP_MATERIAL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsMaterial", u"AEC_DISP_PROPS_MATERIAL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMvBlockRef", u"AEC_DISP_REP_MVBLOCK_REF",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMaskBlockRef", u"AEC_DISP_REP_MASKBLOCK_REF",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsMaskBlock", u"AEC_DISP_PROPS_MASKBLOCK",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDisplayTheme", u"AEC_DISP_REP_DISPLAYTHEME",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDisplayTheme", u"AEC_DISP_PROPS_DISPLAYTHEME",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepLayoutGrid2d", u"AEC_DISP_REP_LAYOUT_GRID2D",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsLayoutGrid2d", u"AEC_DISP_PROPS_LAYOUT_GRID2D",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepLayoutGrid3d", u"AEC_DISP_REP_LAYOUT_GRID3D",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsLayoutGrid3d", u"AEC_DISP_PROPS_LAYOUT_GRID3D",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepLayoutCurve", u"AEC_DISP_REP_LAYOUT_CURVE",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsLayoutCurve", u"AEC_DISP_PROPS_LAYOUT_CURVE",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMvBlockRefModel", u"AEC_DISP_REP_MVBLOCK_REF_MODEL",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSlice", u"AEC_DISP_REP_SLICE",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsSlice", u"AEC_DISP_PROPS_SLICE",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCeilingGrid", u"AEC_DISP_REP_CEILING_GRID",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     893, false},
    {u"AecDbDispRepCurtainWallLayoutPlan", u"AEC_DISP_REP_CURTAIN_WALL_LAYOUT_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsGridAssemblyPlan", u"AEC_DISP_PROPS_GRID_ASSEMBLY_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepColumnGrid", u"AEC_DISP_REP_COLUMN_GRID",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallLayoutPlan100", u"AEC_AECDBDISPREPCURTAINWALLLAYOUTPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgElevLinePlan", u"AEC_DISP_REP_BDG_SECTIONLINE_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgElevLinePlan100", u"AEC_AECDBDISPREPBDGELEVLINEPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionLinePlan100", u"AEC_AECDBDISPREPBDGSECTIONLINEPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCeilingGridPlan100", u"AEC_AECDBDISPREPCEILINGGRIDPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionLinePlan", u"AEC_DISP_REP_BDG_SECTIONLINE_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepColumnGridPlan100", u"AEC_AECDBDISPREPCOLUMNGRIDPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofPlan100", u"AEC_AECDBDISPREPROOFPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRoof", u"AEC_DISP_PROPS_ROOF",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofPlan", u"AEC_DISP_REP_ROOF_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallUnitPlan100", u"AEC_AECDBDISPREPCURTAINWALLUNITPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSlabPlan", u"AEC_DISP_REP_SLAB_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsSlabPlan", u"AEC_DISP_PROPS_SLAB_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofSlabPlan", u"AEC_DISP_REP_ROOFSLAB_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRoofSlabPlan", u"AEC_DISP_PROPS_ROOFSLAB_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofSlabPlan100", u"AEC_AECDBDISPREPROOFSLABPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMvBlockRefPlan100", u"AEC_AECDBDISPREPMVBLOCKREFPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallUnitPlan", u"AEC_DISP_REP_CURTAIN_WALL_UNIT_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSlabPlan100", u"AEC_AECDBDISPREPSLABPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpacePlan", u"AEC_DISP_REP_SPACE_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsSpacePlan", u"AEC_DISP_PROPS_SPACE_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowAssemblyPlan100", u"AEC_AECDBDISPREPWINDOWASSEMBLYPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallPlan100", u"AEC_AECDBDISPREPWALLPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWallPlan", u"AEC_DISP_PROPS_WALL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowAssemblyPlan", u"AEC_DISP_REP_WINDOW_ASSEMBLY_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepZone", u"AEC_DISP_REP_ZONE",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsZone", u"AEC_DISP_PROPS_ZONE",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepZonePlan100", u"AEC_AECDBDISPREPZONE100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpacePlan100", u"AEC_AECDBDISPREPSPACEPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallPlan", u"AEC_DISP_REP_WALL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSlabPlan50", u"AEC_AECDBDISPREPSLABPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionLinePlan50", u"AEC_AECDBDISPREPBDGSECTIONLINEPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCeilingGridPlan50", u"AEC_AECDBDISPREPCEILINGGRIDPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepColumnGridPlan50", u"AEC_AECDBDISPREPCOLUMNGRIDPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallLayoutPlan50", u"AEC_AECDBDISPREPCURTAINWALLLAYOUTPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallUnitPlan50", u"AEC_AECDBDISPREPCURTAINWALLUNITPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMvBlockRefPlan50", u"AEC_AECDBDISPREPMVBLOCKREFPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofSlabPlan50", u"AEC_AECDBDISPREPROOFSLABPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofPlan50", u"AEC_AECDBDISPREPROOFPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpacePlan50", u"AEC_AECDBDISPREPSPACEPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowAssemblyPlan50", u"AEC_AECDBDISPREPWINDOWASSEMBLYPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallPlan50", u"AEC_AECDBDISPREPWALLPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgElevLinePlan50", u"AEC_AECDBDISPREPBDGELEVLINEPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepZonePlan50", u"AEC_AECDBDISPREPZONE50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionModel", u"AEC_DISP_REP_BDG_SECTION_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgElevLineRcp", u"AEC_DISP_REP_BDG_ELEVLINE_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchorBubToGridRcp", u"AEC_DISP_REP_ANCHOR_BUB_TO_GRID_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionLineRcp", u"AEC_DISP_REP_BDG_SECTIONLINE_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionSubDiv", u"AEC_DISP_REP_BDG_SECTION_SUBDIV",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgSectionLineModel", u"AEC_DISP_REP_BDG_SECTIONLINE_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCeilingGridModel", u"AEC_DISP_REP_CEILING_GRID_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepColumnGridModel", u"AEC_DISP_REP_COLUMN_GRID_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchorBubToGridMdl", u"AEC_DISP_REP_ANCHOR_BUB_TO_GRID_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepBdgElevLineModel", u"AEC_DISP_REP_BDG_ELEVLINE_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCeilingGridRcp", u"AEC_DISP_REP_CEILING_GRID_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepAnchorBubToGrid", u"AEC_DISP_REP_ANCHOR_BUB_TO_GRID",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorPlan", u"AEC_DISP_REP_DOOR_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDoor", u"AEC_DISP_PROPS_DOOR",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDimGroupPlan100", u"AEC_DB_DISP_REP_DIM_GROUP_PLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDimGroup", u"AEC_DISP_PROPS_DIM",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDimGroupPlan", u"AEC_DB_DISP_REP_DIM_GROUP_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorPlan50", u"AEC_DISP_REP_DOOR_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDoorPlan50", u"AEC_DISP_PROPS_DOOR_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallUnitModel", u"AEC_DISP_REP_CURTAIN_WALL_UNIT_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsGridAssemblyModel", u"AEC_DISP_PROPS_GRID_ASSEMBLY_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorElev", u"AEC_DISP_REP_DOOR_ELEV",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorPlanHekto", u"AEC_DISP_REP_DOOR_PLAN_HEKTO",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDoorPlan100", u"AEC_DISP_PROPS_DOOR_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDimGroupPlan50", u"AEC_DB_DISP_REP_DIM_GROUP_PLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorNominal", u"AEC_DISP_REP_DOOR_NOMINAL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDoorNominal", u"AEC_DISP_PROPS_DOOR_NOMINAL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorRcp", u"AEC_DISP_REP_DOOR_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorThresholdPlan", u"AEC_DISP_REP_DOOR_THRESHOLD_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDoorThresholdPlan", u"AEC_DISP_PROPS_DOOR_THRESHOLD_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorModel", u"AEC_DISP_REP_DOOR_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepColumnGridRcp", u"AEC_DISP_REP_COLUMN_GRID_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepCurtainWallLayoutModel", u"AEC_DISP_REP_CURTAIN_WALL_LAYOUT_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepDoorThresholdSymbolPlan", u"AEC_DISP_REP_DOOR_THRESHOLD_SYMBOL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsDoorThresholdSymbolPlan", u"AEC_DISP_PROPS_DOOR_THRESHOLD_SYMBOL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMvBlockRefRcp", u"AEC_DISP_REP_MVBLOCK_REF_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMaskBlockRefRcp", u"AEC_DISP_REP_MASKBLOCK_REF_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassElemPlan100", u"AEC_DISPREPAECDBDISPREPMASSELEMPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsMassElemPlanCommon", u"AEC_DISPROPSMASSELEMPLANCOMMON",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassGroupPlan100", u"AEC_DISPREPAECDBDISPREPMASSGROUPPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsMassGroupPlanCommon", u"AEC_DISPROPSMASSGROUPPLANCOMMON",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassElemRcp", u"AEC_DISP_REP_MASS_ELEM_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepOpeningModel", u"AEC_DISP_REP_OPENING_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsOpening", u"AEC_DISP_PROPS_OPENING",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassElemPlan50", u"AEC_DISPREPAECDBDISPREPMASSELEMPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepOpening", u"AEC_DISP_REP_OPENING",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassGroupRcp", u"AEC_DISP_REP_MASS_GROUP_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepMassGroupPlan50", u"AEC_DISPREPAECDBDISPREPMASSGROUPPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRailingModel", u"AEC_DISP_REP_RAILING_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRailingModel", u"AEC_DISP_PROPS_RAILING_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepOpeningSillPlan", u"AEC_DISPREPAECDBDISPREPOPENINGSILLPLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsOpeningSillPlan", u"AEC_DISPROPSOPENINGSILLPLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRailingPlan50", u"AEC_DISP_REP_RAILING_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRailingPlan50", u"AEC_DISP_ROPS_RAILING_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSlabModel", u"AEC_DISP_REP_SLAB_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsSlab", u"AEC_DISP_PROPS_SLAB",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepOpeningPlanReflected", u"AEC_DISPREPAECDBDISPREPOPENINGPLANREFLECTED",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsOpeningPlanCommon", u"AEC_DISPROPSOPENINGPLANCOMMON",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepOpeningPlan100", u"AEC_DISPREPAECDBDISPREPOPENINGPLAN100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsOpeningPlanCommonHatched", u"AEC_DISPROPSOPENINGPLANCOMMONHATCHED",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofRcp", u"AEC_DISP_REP_ROOF_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepOpeningPlan50", u"AEC_DISPREPAECDBDISPREPOPENINGPLAN50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRailingPlan", u"AEC_DISP_REP_RAILING_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRailingPlan", u"AEC_DISP_PROPS_RAILING_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRailingPlan100", u"AEC_DISP_REP_RAILING_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRailingPlan100", u"AEC_DISP_ROPS_RAILING_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofModel", u"AEC_DISP_REP_ROOF_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpaceDecomposed", u"AEC_DISP_REP_SPACE_DECOMPOSED",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsSpaceDecomposed", u"AEC_DISP_PROPS_SPACE_DECOMPOSED",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepStairPlan", u"AEC_DISP_REP_STAIR_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsStairPlan", u"AEC_DISP_PROPS_STAIR_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepStairPlanOverlapping", u"AEC_DISP_REP_STAIR_PLAN_OVERLAPPING",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsStairPlanOverlapping", u"AEC_DISP_PROPS_STAIR_PLAN_OVERLAPPING",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepStairModel", u"AEC_DISP_REP_STAIR_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsStairModel", u"AEC_DISP_PROPS_STAIR_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpaceModel", u"AEC_DISP_REP_SPACE_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsSpaceModel", u"AEC_DISP_PROPS_SPACE_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepRoofSlabModel", u"AEC_DISP_REP_ROOFSLAB_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsRoofSlab", u"AEC_DISP_PROPS_ROOFSLAB",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpaceVolume", u"AEC_DISP_REP_SPACE_VOLUME",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSpaceRcp", u"AEC_DISP_REP_SPACE_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepStairPlan100", u"AEC_DISP_REP_STAIR_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsStairPlan100", u"AEC_DISP_ROPS_STAIR_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepStairPlan50", u"AEC_DISP_REP_STAIR_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsStairPlan50", u"AEC_DISP_ROPS_STAIR_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowPlan100", u"AEC_DISP_REP_WINDOW_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWindowPlan100", u"AEC_DISP_PROPS_WINDOW_PLAN_100",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallRcp", u"AEC_DISP_REP_WALL_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallSchem", u"AEC_DISP_REP_WALL_SCHEM",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWallSchem", u"AEC_DISP_PROPS_WALL_SCHEM",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowAssemblyModel", u"AEC_DISP_REP_WINDOW_ASSEMBLY_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowModel", u"AEC_DISP_REP_WINDOW_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWindow", u"AEC_DISP_PROPS_WINDOW",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowPlan", u"AEC_DISP_REP_WINDOW_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallModel", u"AEC_DISP_REP_WALL_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWallModel", u"AEC_DISP_PROPS_WALL_MODEL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowPlan50", u"AEC_DISP_REP_WINDOW_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWindowPlan50", u"AEC_DISP_PROPS_WINDOW_PLAN_50",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWallGraph", u"AEC_DISP_REP_WALL_GRAPH",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWallGraph", u"AEC_DISP_PROPS_WALL_GRAPH",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepStairRcp", u"AEC_DISP_REP_STAIR_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowNominal", u"AEC_DISP_REP_WINDOW_NOMINAL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWindowNominal", u"AEC_DISP_PROPS_WINDOW_NOMINAL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowAssemblySillPlan", u"AEC_DISP_REP_WINDOWASSEMBLY_SILL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWindowAssemblySillPlan", u"AEC_DISP_PROPS_WINDOW_ASSEMBLY_SILL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowElev", u"AEC_DISP_REP_WINDOW_ELEV",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowSillPlan", u"AEC_DISP_REP_WINDOW_SILL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsWindowSillPlan", u"AEC_DISP_PROPS_WINDOW_SILL_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepWindowRcp", u"AEC_DISP_REP_WINDOW_RCP",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepScheduleTable", u"AEC_DISP_REP_SCHEDULE_TABLE",
     u"AecSchedule70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispPropsScheduleTable", u"AEC_DISP_PROPS_SCHEDULE_TABLE",
     u"AecSchedule70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberElevationDesign", u"AECS_DISP_REP_MEMBER_ELEVATION_DESIGN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispPropsMemberProjected", u"AECS_DISP_PROPS_MEMBER_PROJECTED",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberElevationDetail", u"AECS_DISP_REP_MEMBER_ELEVATION_DETAIL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberPlanDesign", u"AECS_DISP_REP_MEMBER_PLAN_DESIGN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispPropsMemberPlan", u"AECS_DISP_PROPS_MEMBER_PLAN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberLogical", u"AECS_DISP_REP_MEMBER_LOGICAL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispPropsMemberLogical", u"AECS_DISP_PROPS_MEMBER_LOGICAL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberModelDetail", u"AECS_DISP_REP_MEMBER_MODEL_DETAIL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispPropsMember", u"AECS_DISP_PROPS_MEMBER",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberPlanSketch", u"AECS_DISP_REP_MEMBER_PLAN_SKETCH",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispPropsMemberPlanSketch", u"AECS_DISP_PROPS_MEMBER_PLAN_SKETCH",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberPlanDetail", u"AECS_DISP_REP_MEMBER_PLAN_DETAIL",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecsDbDispRepMemberModelDesign", u"AECS_DISP_REP_MEMBER_MODEL_DESIGN",
     u"AecArchBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. "
     u"|WEB Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepSet", u"AEC_DISP_REP_SET",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
    {u"AecDbDispRepConfig", u"AEC_DISP_REP_CONFIG",
     u"AecBase70|Product Desc: Autodesk Architectural Desktop 2007 |Company: Autodesk,Inc. |WEB "
     u"Address: www.autodesk.com",
     129, false},
};

} // namespace

// Gives the first row and, through `count`, the number of rows. The rows are in no alphabetical
// order, so a name has to be looked for from the start and not by halving the range. The DXF name
// does not single out a row: AecDbDispRepBdgElevLinePlan and AecDbDispRepBdgSectionLinePlan share
// one. The entity flag has to be taken from the row too, as related names can differ in it:
// AcDbWipeout is an entity and AcDbWipeoutVariables is not.
const OdDwgKnownClass* oddwgKnownClasses(std::size_t& count) {
  // Worked out from the array, so a row can be added or taken out without a change here. This
  // works only where the array itself is visible: on the returned pointer the same sizeof would
  // measure a pointer. The value `count` had before the call is not used.
  count = sizeof(kKnownClasses) / sizeof(kKnownClasses[0]);
  // The table has static storage, so the pointer stays valid after the call and the caller must
  // not free it. No closing row marks the end, so a loop over the rows has to stop at `count`.
  return kKnownClasses;
}
