/*
 * Checks the registration of the core database classes against a table of expected values, and the
 * life of those classes from engine start to engine stop. The table is compared with the class
 * dictionary, which finds a descriptor by name, and with the class map, which finds it by type
 * code; both must give the same descriptor. A second table, generated from the class definition
 * list, reaches the static descriptor and creation function of each class and is paired with the
 * first by position. Further tests count heap blocks when objects are made and destroyed, make
 * allocations fail, and start the engine where its registration cannot succeed.
 */
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDwgModule.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbGsStubQueries.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/DbEntities.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/tables/OdDbField.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/tests/CountingAllocator.h"
#include "database/services/tests/DbEngineScope.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/containers/RxDictionary.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// One expected registration. The type code is the index into the class map, the names are keys or
// properties of the descriptor, and dwgVersion with maintRelease are the two values that
// classVersion gives back.
struct CoreClassRow {
  OdUInt16 typeCode;
  const OdChar* name;
  const OdChar* dxfName;
  const OdChar* parentName;
  OdInt32 dwgVersion;
  OdInt32 maintRelease;
  OdUInt32 proxyFlags;
  OdUInt32 customFlags;
};

// The registered values of the core classes, in registration order.
const CoreClassRow kCoreClasses[] = {
    {1, u"AcDbText", u"TEXT", u"AcDbEntity", 19, 0, 0, 131},
    {2, u"AcDbAttribute", u"ATTRIB", u"AcDbText", 19, 0, 0, 131},
    {3, u"AcDbAttributeDefinition", u"ATTDEF", u"AcDbText", 19, 0, 0, 131},
    {4, u"AcDbBlockBegin", u"BLOCK", u"AcDbEntity", 19, 0, 0, 131},
    {5, u"AcDbBlockEnd", u"ENDBLK", u"AcDbEntity", 19, 0, 0, 131},
    {6, u"AcDbSequenceEnd", u"SEQEND", u"AcDbEntity", 19, 0, 0, 131},
    {7, u"AcDbBlockReference", u"INSERT", u"AcDbEntity", 19, 0, 0, 131},
    {8, u"AcDbMInsertBlock", u"INSERT", u"AcDbBlockReference", 19, 0, 0, 131},
    {10, u"AcDb2dVertex", u"VERTEX", u"AcDbVertex", 19, 0, 0, 131},
    {11, u"AcDb3dPolylineVertex", u"VERTEX", u"AcDbVertex", 19, 0, 0, 131},
    {12, u"AcDbPolygonMeshVertex", u"VERTEX", u"AcDbVertex", 19, 0, 0, 131},
    {13, u"AcDbPolyFaceMeshVertex", u"VERTEX", u"AcDbVertex", 19, 0, 0, 131},
    {14, u"AcDbFaceRecord", u"VERTEX", u"AcDbEntity", 19, 0, 0, 131},
    {15, u"AcDb2dPolyline", u"POLYLINE", u"AcDbCurve", 19, 0, 0, 131},
    {16, u"AcDb3dPolyline", u"POLYLINE", u"AcDbCurve", 19, 0, 0, 131},
    {17, u"AcDbArc", u"ARC", u"AcDbCurve", 19, 0, 0, 131},
    {18, u"AcDbCircle", u"CIRCLE", u"AcDbCurve", 19, 0, 0, 131},
    {19, u"AcDbLine", u"LINE", u"AcDbCurve", 19, 0, 0, 131},
    {20, u"AcDbOrdinateDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {21, u"AcDbRotatedDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {22, u"AcDbAlignedDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {23, u"AcDb3PointAngularDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {24, u"AcDb2LineAngularDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {25, u"AcDbRadialDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {26, u"AcDbDiametricDimension", u"DIMENSION", u"AcDbDimension", 19, 0, 0, 131},
    {27, u"AcDbPoint", u"POINT", u"AcDbEntity", 19, 0, 0, 131},
    {28, u"AcDbFace", u"3DFACE", u"AcDbEntity", 19, 0, 0, 131},
    {29, u"AcDbPolyFaceMesh", u"POLYLINE", u"AcDbEntity", 19, 0, 0, 131},
    {30, u"AcDbPolygonMesh", u"POLYLINE", u"AcDbEntity", 19, 0, 0, 131},
    {31, u"AcDbSolid", u"SOLID", u"AcDbEntity", 19, 0, 0, 131},
    {32, u"AcDbTrace", u"TRACE", u"AcDbEntity", 19, 0, 0, 131},
    {33, u"AcDbShape", u"SHAPE", u"AcDbEntity", 19, 0, 0, 131},
    {34, u"AcDbViewport", u"VIEWPORT", u"AcDbEntity", 19, 0, 0, 131},
    {35, u"AcDbEllipse", u"ELLIPSE", u"AcDbCurve", 19, 0, 0, 131},
    {36, u"AcDbSpline", u"SPLINE", u"AcDbCurve", 19, 0, 0, 131},
    {37, u"AcDbRegion", u"REGION", u"AcDbEntity", 19, 0, 0, 131},
    {38, u"AcDb3dSolid", u"3DSOLID", u"AcDbEntity", 19, 0, 0, 131},
    {39, u"AcDbBody", u"BODY", u"AcDbEntity", 19, 0, 0, 131},
    {40, u"AcDbRay", u"RAY", u"AcDbCurve", 19, 0, 0, 131},
    {41, u"AcDbXline", u"XLINE", u"AcDbCurve", 19, 0, 0, 131},
    {42, u"AcDbDictionary", u"DICTIONARY", u"AcDbObject", 19, 0, 0, 131},
    {43, u"AcDbOleFrame", u"OLEFRAME", u"AcDbFrame", 19, 0, 0, 131},
    {44, u"AcDbMText", u"MTEXT", u"AcDbEntity", 19, 0, 0, 131},
    {45, u"AcDbLeader", u"LEADER", u"AcDbCurve", 19, 0, 0, 131},
    {46, u"AcDbFcf", u"TOLERANCE", u"AcDbEntity", 19, 0, 0, 131},
    {47, u"AcDbMline", u"MLINE", u"AcDbEntity", 19, 0, 0, 131},
    {48, u"AcDbBlockTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {49, u"AcDbBlockTableRecord", u"BLOCK_RECORD", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {50, u"AcDbLayerTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {51, u"AcDbLayerTableRecord", u"LAYER", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {52, u"AcDbTextStyleTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {53, u"AcDbTextStyleTableRecord", u"STYLE", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {54, u"AcDbFontTable", u"FONT", u"AcDbSymbolTable", 19, 0, 0, 131},
    {55, u"AcDbFontTableRecord", u"FONT", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {56, u"AcDbLinetypeTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {57, u"AcDbLinetypeTableRecord", u"LTYPE", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {60, u"AcDbViewTable", u"TABLE", u"AcDbAbstractViewTable", 19, 0, 0, 131},
    {61, u"AcDbViewTableRecord", u"VIEW", u"AcDbAbstractViewTableRecord", 19, 0, 0, 131},
    {62, u"AcDbUCSTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {63, u"AcDbUCSTableRecord", u"UCS", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {64, u"AcDbViewportTable", u"TABLE", u"AcDbAbstractViewTable", 19, 0, 0, 131},
    {65, u"AcDbViewportTableRecord", u"VPORT", u"AcDbAbstractViewTableRecord", 19, 0, 0, 131},
    {66, u"AcDbRegAppTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {67, u"AcDbRegAppTableRecord", u"APPID", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {68, u"AcDbDimStyleTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {69, u"AcDbDimStyleTableRecord", u"DIMSTYLE", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {70, u"AcDbVXTable", u"TABLE", u"AcDbSymbolTable", 19, 0, 0, 131},
    {71, u"AcDbVXTableRecord", u"VX_TABLE_RECORD", u"AcDbSymbolTableRecord", 19, 0, 0, 131},
    {72, u"AcDbGroup", u"GROUP", u"AcDbObject", 19, 0, 0, 131},
    {73, u"AcDbMlineStyle", u"MLINESTYLE", u"AcDbObject", 19, 0, 0, 3},
    {74, u"AcDbOle2Frame", u"OLE2FRAME", u"AcDbOleFrame", 21, 0, 32768, 3},
    {76, u"AcDbLongTransaction", u"LONG_TRANSACTION", u"AcDbObject", 22, 42, 0, 131},
    {77, u"AcDbPolyline", u"LWPOLYLINE", u"AcDbCurve", 20, 0, 32768, 131},
    {78, u"AcDbHatch", u"HATCH", u"AcDbEntity", 20, 0, 32768, 131},
    {79, u"AcDbXrecord", u"XRECORD", u"AcDbObject", 21, 0, 32768, 131},
    {80, u"AcDbPlaceHolder", u"ACDBPLACEHOLDER", u"AcDbObject", 22, 42, 0, 131},
    {81, u"AcDbVbaProject", u"VBA_PROJECT", u"AcDbObject", 19, 0, 0, 131},
    {82, u"AcDbLayout", u"LAYOUT", u"AcDbPlotSettings", 22, 42, 0, 3},
};

// Turns a string into one that the test macros can both compare and print in a failure message.
std::string text(const OdString& value) {
  return odTestPrintable(value);
}

// Goes through the dictionary by name instead of through the static descriptor, so the two routes
// can be checked against each other. The result is a borrowed pointer: it is good only while the
// class stays registered.
OdRxClass* lookUp(const OdChar* name) {
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(name)).get()).get();
}

// The pieces of every core class that the registration sets, one entry per class.
struct CoreClassHooks {
  // Plain function pointers, so classes of unrelated types fit in one array. The creation hook
  // drops the object at once; it serves only to see whether creation throws.
  OdRxClass* (*descriptor)();
  void (*createObject)();
};

// Each row of the definition list expands to one entry through the macro, which uses nothing but
// the class name. The order of that list must match kCoreClasses, since tests use one index for
// both arrays; a row added to one has to be added to the other at the same place.
const CoreClassHooks kHooks[] = {
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {&ClassName::classDescriptor, [] { ClassName::createObject(); }},
#include "database/core/scheme/CoreClasses.def"
};

TEST(DbCoreClassRegistration, EveryRowIsInTheClassDictionary) {
  DbEngineScope engine;
  // Codes run from 1 to 82 with 9, 58, 59 and 75 left out, which gives 82 - 4 = 78 rows.
  ASSERT_EQ(std::size(kCoreClasses), 78u);
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  ASSERT_NE(classMap, nullptr);
  for (const CoreClassRow& row : kCoreClasses) {
    SCOPED_TRACE(text(OdString(row.name)));
    OdRxClass* descriptor = lookUp(row.name);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(text(descriptor->name()), text(OdString(row.name)));
    EXPECT_EQ(text(descriptor->dxfClassName()), text(OdString(row.dxfName)));
    ASSERT_NE(descriptor->parentClass(), nullptr);
    EXPECT_EQ(text(descriptor->parentClass()->name()), text(OdString(row.parentName)));
    // The name check above could pass for a second descriptor of the same name; this one demands
    // that the parent be the registered object itself.
    EXPECT_EQ(descriptor->parentClass(), lookUp(row.parentName));
    EXPECT_EQ(text(descriptor->applicationName()), "ObjectDBX Classes");
    // Starts at a value that no row expects, so a classVersion that left the output unwritten
    // would fail even for rows whose release is 0.
    OdInt32 maintRelease = -1;
    EXPECT_EQ(descriptor->classVersion(&maintRelease), row.dwgVersion);
    EXPECT_EQ(maintRelease, row.maintRelease);
    EXPECT_EQ(descriptor->proxyFlags(), row.proxyFlags);
    EXPECT_EQ(descriptor->customFlags(), row.customFlags);
    EXPECT_EQ(descriptor->owningModule(), OdDwgModule::instance());

    // The class map holds the same descriptor at the type code.
    EXPECT_EQ(classMap->lookup(row.typeCode), descriptor);
    EXPECT_TRUE(classMap->isMember(descriptor));

    // Creation by name and by type code.
    OdRxObjectPtr byName = descriptor->createInstance();
    ASSERT_FALSE(byName.isNull());
    EXPECT_EQ(byName->getRxClass(), descriptor);
    OdRxObjectPtr byCode = classMap->lookup(row.typeCode)->createInstance();
    ASSERT_FALSE(byCode.isNull());
    EXPECT_EQ(byCode->getRxClass(), descriptor);
    // Both objects are still held here, so different addresses prove two creations. Had the first
    // been released, the second could have reused its memory.
    EXPECT_NE(byCode.get(), byName.get());
    EXPECT_TRUE(OdDbObject::cast(byCode.get()));
  }
}

// Follows the static descriptors through three states: null before the start, equal to the
// registered class while the engine runs, and null again after the stop. Code that keeps a
// descriptor across a stop would hold a stale pointer.
TEST(DbCoreClassRegistration, DescriptorPointersFollowTheModule) {
  // The two arrays are walked with one index below, so unequal lengths have to end the test here.
  ASSERT_EQ(std::size(kHooks), std::size(kCoreClasses));
  for (const CoreClassHooks& hooks : kHooks) {
    EXPECT_EQ(hooks.descriptor(), nullptr);
    EXPECT_EQ(dbErrorCodeOf(hooks.createObject), eNotInitializedYet);
  }

  // Declared outside the engine's block so that this reference keeps the dictionary alive after
  // the stop, when its keys are checked.
  OdRxDictionaryPtr classDictionary;
  {
    DbEngineScope engine;
    classDictionary = odrxGetClassDictionary();
    for (std::size_t i = 0; i < std::size(kHooks); ++i) {
      SCOPED_TRACE(text(OdString(kCoreClasses[i].name)));
      EXPECT_EQ(kHooks[i].descriptor(), lookUp(kCoreClasses[i].name));
      // Here eOk stands for a creation that did not throw.
      EXPECT_EQ(dbErrorCodeOf(kHooks[i].createObject), eOk);
    }
  }

  // After the stop none of the 81 is left, and creation fails again.
  std::vector<const OdChar*> names = {u"AcDbObject", u"AcDbEntity", u"AcDbCurve"};
  // The three abstract bases have no row in the table, so they are named by hand: 3 + 78 = 81.
  for (const CoreClassRow& row : kCoreClasses)
    names.push_back(row.name);
  ASSERT_EQ(names.size(), 81u);
  for (const OdChar* name : names) {
    SCOPED_TRACE(text(OdString(name)));
    EXPECT_FALSE(classDictionary->hasKey(OdString(name)));
  }
  for (const CoreClassHooks& hooks : kHooks) {
    EXPECT_EQ(hooks.descriptor(), nullptr);
    EXPECT_EQ(dbErrorCodeOf(hooks.createObject), eNotInitializedYet);
  }
  EXPECT_EQ(OdDbObject::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbEntity::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbCurve::classDescriptor(), nullptr);
  EXPECT_EQ(OdDwgModule::instance(), nullptr);
}

// The bases are registered in the class dictionary but, unlike the core rows, carry no DXF name,
// no application name and no flags, and their descriptors create nothing.
TEST(DbCoreClassRegistration, AbstractBases) {
  DbEngineScope engine;
  // Holds the descriptors as read while the engine runs; the array has to be built after the scope
  // has started, or its pointers would be null.
  struct Base {
    const OdChar* name;
    OdRxClass* descriptor;
    OdRxClass* parent;
  };
  const Base bases[] = {
      {u"AcDbObject", OdDbObject::classDescriptor(), OdGiDrawable::classDescriptor()},
      {u"AcDbEntity", OdDbEntity::classDescriptor(), OdDbObject::classDescriptor()},
      {u"AcDbCurve", OdDbCurve::classDescriptor(), OdDbEntity::classDescriptor()},
  };
  for (const Base& base : bases) {
    SCOPED_TRACE(text(OdString(base.name)));
    ASSERT_NE(base.descriptor, nullptr);
    EXPECT_EQ(lookUp(base.name), base.descriptor);
    EXPECT_EQ(base.descriptor->parentClass(), base.parent);
    EXPECT_TRUE(base.descriptor->dxfClassName().isEmpty());
    EXPECT_TRUE(base.descriptor->applicationName().isEmpty());
    OdInt32 maintRelease = -1;
    EXPECT_EQ(base.descriptor->classVersion(&maintRelease), 19);
    EXPECT_EQ(maintRelease, 0);
    EXPECT_EQ(base.descriptor->proxyFlags(), 0u);
    EXPECT_EQ(base.descriptor->customFlags(), 0u);
    EXPECT_TRUE(base.descriptor->createInstance().isNull());
  }
  // A base registered already, and after the stop one that is not registered.
  EXPECT_EQ(dbErrorCodeOf(&OdDbEntity::registerClass), eExtendedError);
  // Registering a second time is an error for these bases, unlike oddbRegisterCoreClasses, which
  // may be called again. The check that follows shows that the refused call left the first
  // descriptor in place.
  EXPECT_EQ(dbErrorCodeOf(&OdDbCurve::registerClass), eExtendedError);
  EXPECT_EQ(lookUp(u"AcDbEntity"), OdDbEntity::classDescriptor());
}

// No engine is started here on purpose: without one, the bases cannot be unregistered and the core
// classes cannot be registered, and the three calls report the same code.
TEST(DbCoreClassRegistration, UnregisteringAMissingBaseThrows) {
  EXPECT_EQ(dbErrorCodeOf(&OdDbEntity::unregisterClass), eNotInitializedYet);
  EXPECT_EQ(dbErrorCodeOf(&OdDbCurve::unregisterClass), eNotInitializedYet);
  EXPECT_EQ(dbErrorCodeOf(&oddbRegisterCoreClasses), eNotInitializedYet);
}

// The class map is indexed by type code without gaps. Codes that no core class uses still have an
// entry: a nameless class object without parent or module, so a lookup within the range gives an
// object to ask and not null.
TEST(DbCoreClassRegistration, ClassMapEntriesWithoutClass) {
  DbEngineScope engine;
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  ASSERT_NE(classMap, nullptr);
  for (OdUInt16 typeCode : {0, 9, 58, 59, 75}) {
    SCOPED_TRACE(typeCode);
    OdRxClass* entry = classMap->lookup(typeCode);
    EXPECT_TRUE(entry->name().isEmpty());
    EXPECT_TRUE(entry->dxfClassName().isEmpty());
    EXPECT_EQ(entry->parentClass(), nullptr);
    EXPECT_EQ(entry->owningModule(), nullptr);
    EXPECT_EQ(entry->classVersion(), 0);
    EXPECT_TRUE(entry->createInstance().isNull());
    // The map holds the single reference, since these entries are not in the class dictionary.
    EXPECT_EQ(entry->getReferenceCount(), 1);
    EXPECT_TRUE(classMap->isMember(entry));
  }
  // A placeholder entered in the dictionary would have appeared under its empty name.
  EXPECT_FALSE(odrxGetClassDictionary()->hasKey(OdString()));
  // The last code is 82, so 83 is the first one out of range. It throws, whereas an unused code
  // inside the range, such as 75, gives a placeholder.
  EXPECT_EQ(dbErrorCodeOf([&] { classMap->lookup(83); }), eInvalidInput);
  EXPECT_EQ(dbErrorCodeOf([&] { classMap->lookup(0xFFFF); }), eInvalidInput);
  EXPECT_FALSE(classMap->isMember(OdDbEntity::classDescriptor()));
  EXPECT_FALSE(classMap->isMember(nullptr));
  // Every entry, the first and the last among them, answers its own code; other classes none.
  for (OdUInt16 typeCode = 0; typeCode < OdDbDwgClassMap::kNumEntries; ++typeCode) {
    EXPECT_TRUE(classMap->isMember(classMap->lookup(typeCode))) << typeCode;
    EXPECT_EQ(classMap->typeNumberOf(classMap->lookup(typeCode)), typeCode);
  }
  // For a class outside the map the answer is 0, which is also the code of the first placeholder.
  // Use isMember where the two cases must be told apart.
  EXPECT_EQ(classMap->typeNumberOf(OdDbEntity::classDescriptor()), 0);
  EXPECT_EQ(classMap->typeNumberOf(nullptr), 0);
}

// A DXF name does not identify a class: INSERT belongs to both the block reference and the class
// derived from it. Code that needs one particular class has to go by class name or type code.
TEST(DbCoreClassRegistration, SharedDxfNamesAreTwoClasses) {
  DbEngineScope engine;
  OdRxClass* insert = lookUp(u"AcDbBlockReference");
  OdRxClass* mInsert = lookUp(u"AcDbMInsertBlock");
  ASSERT_NE(insert, nullptr);
  ASSERT_NE(mInsert, nullptr);
  EXPECT_NE(insert, mInsert);
  EXPECT_EQ(text(insert->dxfClassName()), text(mInsert->dxfClassName()));
  EXPECT_EQ(mInsert->parentClass(), insert);

  OdRxClass* ole2 = lookUp(u"AcDbOle2Frame");
  ASSERT_NE(ole2, nullptr);
  // Walks the chain above the OLE frame from nearest to farthest. AcDbFrame has no row in the
  // table, yet it has to be registered for the chain to hold.
  for (const OdChar* ancestor : {u"AcDbOleFrame", u"AcDbFrame", u"AcDbEntity", u"AcDbObject"}) {
    SCOPED_TRACE(text(OdString(ancestor)));
    EXPECT_TRUE(ole2->isDerivedFrom(lookUp(ancestor)));
  }
  EXPECT_FALSE(ole2->isDerivedFrom(lookUp(u"AcDbCurve")));
}

// Other code may hold descriptor pointers, so a repeated registration must keep the existing
// objects. The addresses noted beforehand are compared with both the dictionary and the static
// pointers.
TEST(DbCoreClassRegistration, RegisteringAgainKeepsTheDescriptors) {
  DbEngineScope engine;
  std::vector<OdRxClass*> before;
  for (const CoreClassRow& row : kCoreClasses)
    before.push_back(lookUp(row.name));
  oddbRegisterCoreClasses();
  for (std::size_t i = 0; i < std::size(kCoreClasses); ++i) {
    SCOPED_TRACE(text(OdString(kCoreClasses[i].name)));
    EXPECT_EQ(lookUp(kCoreClasses[i].name), before[i]);
    EXPECT_EQ(kHooks[i].descriptor(), before[i]);
  }
}

// Interface and implementation are one block: destroying any core object frees exactly one.
TEST(DbCoreClassRegistration, DestroyingAnObjectFreesOneBlock) {
  DbEngineScope engine;
  for (const CoreClassRow& row : kCoreClasses) {
    SCOPED_TRACE(text(OdString(row.name)));
    // An OLE frame makes its item handler when it is made.
    if (OdString(row.name) == u"AcDbOle2Frame")
      continue;
    // Looked up before the counts are taken, so that the strings and lookups needed for it do not
    // show in the differences.
    OdRxClass* descriptor = lookUp(row.name);
    ASSERT_NE(descriptor, nullptr);
    // A spline starts with fit data through two points: their array is a block of its own; a
    // layout's device name "none_device" is a text of its own.
    const std::size_t blocks =
        OdString(row.name) == u"AcDbSpline" || OdString(row.name) == u"AcDbLayout" ? 2u : 1u;
    // The first object of a class may start a shared service (a text style the built-in fonts).
    descriptor->createInstance();
    // The three samples enclose creation and release separately. For AcDbLine, creation adds 1 to
    // allocated and 0 to freed, and release adds 0 and 1; for AcDbSpline the ones become 2.
    const OdTestAllocationCounts beforeCreate = odTestAllocationCounts();
    OdRxObjectPtr object = descriptor->createInstance();
    const OdTestAllocationCounts afterCreate = odTestAllocationCounts();
    EXPECT_EQ(afterCreate.allocated - beforeCreate.allocated, blocks);
    // Creation must not free anything either, which rules out temporary blocks that the allocated
    // count alone would not explain.
    EXPECT_EQ(afterCreate.freed, beforeCreate.freed);
    // Releasing the pointer destroys the object only if it holds the last reference; with another
    // one outstanding the freed count below would say nothing.
    ASSERT_EQ(object->getReferenceCount(), 1);
    object.release();
    const OdTestAllocationCounts afterRelease = odTestAllocationCounts();
    EXPECT_EQ(afterRelease.freed - afterCreate.freed, blocks);
    EXPECT_EQ(afterRelease.allocated, afterCreate.allocated);
  }
}

// Covers the path where memory runs out while an object is being made: the exception has to reach
// the caller, and the counts must be the same as before the call.
TEST(DbCoreClassRegistration, AllocationFailureLeavesNothingAllocated) {
  DbEngineScope engine;
  for (const CoreClassRow& row : kCoreClasses) {
    SCOPED_TRACE(text(OdString(row.name)));
    OdRxClass* descriptor = lookUp(row.name);
    const OdTestAllocationCounts before = odTestAllocationCounts();
    // Armed directly before the creation, so that the allocation hit is the object's own and not
    // one made by the lookup or the trace.
    odTestFailAllocations(1);
    try {
      descriptor->createInstance();
      ADD_FAILURE() << "no allocation failure";
    } catch (const std::bad_alloc& error) {
      // The standard leaves the text of what() to the implementation, so this pins one exact
      // wording.
      EXPECT_STREQ(error.what(), "bad allocation");
    }
    // Disarmed before the checks, because reporting a failed check allocates memory itself.
    odTestFailAllocations(0);
    const OdTestAllocationCounts after = odTestAllocationCounts();
    // Nothing was allocated at all, so the failure struck at the object's first block, before any
    // part of it could have asked for more.
    EXPECT_EQ(after.allocated, before.allocated);
    EXPECT_EQ(after.freed, before.freed);
  }
}

// A start-up that fails in the module's initialisation undoes its registrations and its start of
// the run time.
TEST(DbCoreClassRegistration, FailedStartUpUndoesItself) {
  // A run time of the test's own is already started, so the class dictionary can still be asked
  // after the engine's start has failed.
  OdTestStartedRuntime runtime;
  OdDbCurve::rxInit(); // in the way of the module's own registration
  // The module meets a curve class that is registered already and gives up with the same code as a
  // repeated registration of a base.
  EXPECT_EQ(dbErrorCodeOf([] { oddbStartEngine(&OdTestServicesScope::services()); }),
            eExtendedError);
  EXPECT_EQ(OdDwgModule::instance(), nullptr);
  EXPECT_EQ(oddbDwgClassMap(), nullptr);
  // Object and entity are the bases of the curve class; neither may stay registered, and the host
  // services class checked below must be gone too. Otherwise a later start would run into the
  // leftovers.
  EXPECT_EQ(OdDbObject::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbEntity::classDescriptor(), nullptr);
  EXPECT_FALSE(odrxGetClassDictionary()->hasKey(OdString(u"AcDbObject")));
  EXPECT_FALSE(odrxGetClassDictionary()->hasKey(OdString(u"OdDbHostAppServices")));
  // The curve was registered by the test and not by the module, so the module's undoing does not
  // cover it. It is removed here while the run time is still up.
  OdDbCurve::rxUninit();
}

// Checks the globals that come and go with the module: its instance, the class map and the stub
// queries. They are null outside an engine scope, so callers must not keep them beyond it.
TEST(DbCoreClassRegistration, ModuleStartsAndStopsWithTheEngine) {
  EXPECT_EQ(OdDwgModule::instance(), nullptr);
  EXPECT_EQ(oddbDwgClassMap(), nullptr);
  {
    DbEngineScope engine;
    ASSERT_NE(OdDwgModule::instance(), nullptr);
    EXPECT_EQ(text(OdDwgModule::instance()->moduleName()), "DO_Vu.dll");
    // The free function is a shortcut to the map owned by the module and not a second map.
    EXPECT_EQ(&OdDwgModule::instance()->classMap(), oddbDwgClassMap());
    // The engine keeps one reference to its module.
    EXPECT_EQ(OdDwgModule::instance()->getReferenceCount(), 1);
    // Starting the module also installs the database's stub queries in the graphics system; the
    // check after the block shows that stopping removes them again.
    EXPECT_EQ(odgsStubQueries(), &oddbGsStubQueries());
  }
  EXPECT_EQ(OdDwgModule::instance(), nullptr);
  EXPECT_EQ(oddbDwgClassMap(), nullptr);
  EXPECT_EQ(odgsStubQueries(), nullptr);
  // The engine starts again.
  DbEngineScope again;
  // A second start in the same process has to register the classes anew, which works only if the
  // first stop left nothing behind.
  EXPECT_NE(OdDbCurve::classDescriptor(), nullptr);
}

// Classes beyond the core rows that the module registers with the engine.
TEST(DbCoreClassRegistration, ModuleRegistersFieldsAndDictionaryIterator) {
  // None of these has a row in kCoreClasses, so the table-driven tests would not notice if one
  // were no longer registered.
  const OdChar* const names[] = {u"AcDbField", u"AcDbFieldList",     u"OdDbDictionaryIterator",
                                 u"OdCrypt",   u"OdDbLayoutManager", u"OdXDataIterator"};
  {
    DbEngineScope engine;
    for (const OdChar* name : names) {
      SCOPED_TRACE(text(OdString(name)));
      EXPECT_NE(lookUp(name), nullptr);
    }
    EXPECT_FALSE(OdDbField::createObject().isNull());
    EXPECT_FALSE(OdDbFieldList::createObject().isNull());
  }
  // Starts the run time alone, without the database module. A dictionary is then there to be
  // asked, and a name still found in it would have come from somewhere other than the module.
  OdTestRuntimeScope runtime;
  for (const OdChar* name : names) {
    SCOPED_TRACE(text(OdString(name)));
    EXPECT_FALSE(odrxGetClassDictionary()->hasKey(OdString(name)));
  }
}

} // namespace
