// References of the dynamic blocks of drawings written by other programs: their properties as the
// engine lists them, changed through the engine, kept through saves, reset and made static; and
// their pictures before and after.

#include "DynBlocksCorpusSupport.h"

#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace dynblocks_corpus {
namespace {

using DynBlockReferenceCorpus = DynBlocksCorpus;

// The block references of model space, in order.
std::vector<OdDbObjectId> modelReferences(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    if (!OdDbBlockReference::cast(it->entity().get()).isNull())
      ids.push_back(it->objectId());
  }
  return ids;
}

// The references of dynamic blocks among them.
std::vector<OdDbObjectId> dynamicReferences(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  for (const OdDbObjectId& id : modelReferences(database)) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(id.openObjectOrThrow().get());
    if (OdDbDynBlockReference(reference).isDynamicBlock())
      ids.push_back(id);
  }
  return ids;
}

OdDbDynBlockReferencePropertyArray propertiesOf(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get());
  OdDbDynBlockReferencePropertyArray properties;
  OdDbDynBlockReference(reference).getBlockProperties(properties);
  return properties;
}

std::string valueText(const OdResBuf* value) {
  if (!value)
    return "null";
  std::ostringstream text;
  text << value->groupCode() << ":";
  switch (value->groupCode()) {
  case 1:
    text << narrow(value->getString());
    break;
  case 40:
    text << value->getDouble();
    break;
  case 10:
  case 11: {
    const OdGePoint3d& point = value->getPoint3d();
    text << "(" << point.x << "," << point.y << "," << point.z << ")";
    break;
  }
  default:
    text << "?";
  }
  return text.str();
}

std::string describe(const OdDbDynBlockReferenceProperty* property) {
  std::ostringstream text;
  text << narrow(property->propertyName()) << " [" << narrow(property->connectionName()) << "]"
       << (property->show() ? " shown" : " hidden")
       << (property->readOnly() ? " read-only" : " writable") << " units " << property->unitsType()
       << " type " << property->valueType() << (property->listRestricted() ? " list" : "") << " \""
       << narrow(property->description()) << "\" value " << valueText(property->value());
  OdArray<OdResBufPtr> allowed;
  property->getAllowedValues(allowed);
  for (const OdResBufPtr& value : allowed)
    text << " | " << valueText(value);
  return text.str();
}

// The property of that name among the reference's; null when there is none.
OdDbDynBlockReferencePropertyPtr propertyNamed(const OdDbObjectId& referenceId, const char* name) {
  for (const OdDbDynBlockReferencePropertyPtr& property : propertiesOf(referenceId)) {
    if (narrow(property->propertyName()) == name)
      return property;
  }
  return OdDbDynBlockReferencePropertyPtr();
}

double realValue(const OdDbObjectId& referenceId, const char* name) {
  const OdDbDynBlockReferencePropertyPtr property = propertyNamed(referenceId, name);
  EXPECT_FALSE(property.isNull()) << name;
  const OdResBufPtr value = property.isNull() ? OdResBufPtr() : property->value();
  return value.isNull() ? -1.0 : value->getDouble();
}

std::string textValue(const OdDbObjectId& referenceId, const char* name) {
  const OdDbDynBlockReferencePropertyPtr property = propertyNamed(referenceId, name);
  EXPECT_FALSE(property.isNull()) << name;
  const OdResBufPtr value = property.isNull() ? OdResBufPtr() : property->value();
  return value.isNull() ? "null" : narrow(value->getString());
}

bool setText(const OdDbObjectId& referenceId, const char* name, const OdChar* text) {
  return propertyNamed(referenceId, name)->setValue(OdResBuf::newRbFromWideChars(1, text));
}

bool setReal(const OdDbObjectId& referenceId, const char* name, double value) {
  return propertyNamed(referenceId, name)->setValue(OdResBuf::newRbDouble(40, value));
}

OdDbObjectId blockOf(const OdDbObjectId& referenceId) {
  return OdDbBlockReference::cast(referenceId.openObjectOrThrow().get())->blockTableRecord();
}

// The circles of a block, in order.
std::vector<OdDbCirclePtr> circlesOf(const OdDbObjectId& blockId) {
  std::vector<OdDbCirclePtr> circles;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    if (const OdDbCirclePtr circle = OdDbCircle::cast(it->entity().get()))
      circles.push_back(circle);
  }
  return circles;
}

// The instance state the reference keeps for the node.
OdResBufPtr instanceState(const OdDbObjectId& referenceId, const OdChar* nodeKey) {
  const OdDbObjectPtr reference = referenceId.openObjectOrThrow();
  OdDbObjectId id = reference->extensionDictionary();
  for (const OdChar* key :
       {u"AcDbBlockRepresentation", u"AppDataCache", u"ACAD_ENHANCEDBLOCKDATA", nodeKey}) {
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(id.openObjectOrNull().get());
    if (dictionary.isNull())
      return OdResBufPtr();
    id = dictionary->getEntryId(OdString(key));
  }
  const OdDbXrecordPtr state = OdDbXrecord::cast(id.openObjectOrNull().get());
  return state.isNull() ? OdResBufPtr() : state->getResBufChain();
}

TEST_F(DynBlockReferenceCorpus, ReferencesOfTheSampleListTheirProperties) {
  for (const char* file :
       {"sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg", "sample_AC1027.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(corpus(std::string("acadsharp/") + file));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    const double diameters[] = {1.9998, 14.6998};
    for (std::size_t i = 0; i < references.size(); ++i) {
      const OdDbDynBlockReferencePropertyArray properties = propertiesOf(references[i]);
      ASSERT_EQ(properties.length(), 3u);
      EXPECT_EQ(
          describe(properties[0])
              .rfind("dynamic-diameter [UpdatedDistance] shown writable units 2 type 40 \"dinamic "
                     "parameter for the circle diameter\" value 40:",
                     0),
          0u);
      EXPECT_NEAR(properties[0]->value()->getDouble(), diameters[i], 1e-4);
      EXPECT_EQ(
          describe(properties[1]).rfind("Origin [Origin] hidden writable units 0 type 11 \"\"", 0),
          0u);
      EXPECT_TRUE(properties[1]->value()->getPoint3d().isEqualTo(OdGePoint3d(-1, 0, 0)));
      EXPECT_EQ(describe(properties[2]),
                "custom_visibility [VisibilityState] shown writable units 0 type 1 list "
                "\"description_visibility\" value 1:visibility_state_default"
                " | 1:visibility_state_default | 1:visibility_state_hide_all"
                " | 1:visibility_state_show_all | 1:visibility_state_unchanged");
    }
  }
}

TEST_F(DynBlockReferenceCorpus, ChangesReachTheRepresentationOfTheFirstReferenceOnly) {
  for (const char* file :
       {"sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg", "sample_AC1027.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(corpus(std::string("acadsharp/") + file));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    const OdDbObjectId firstBlock = blockOf(references[0]);
    const OdDbObjectId otherBlock = blockOf(references[1]);
    const double otherRadius = circlesOf(otherBlock).at(0)->radius();

    EXPECT_TRUE(setText(references[0], "custom_visibility", u"visibility_state_hide_all"));
    EXPECT_EQ(blockOf(references[0]), firstBlock);
    ASSERT_EQ(circlesOf(firstBlock).size(), 1u);
    EXPECT_EQ(circlesOf(firstBlock)[0]->visibility(), OdDb::kInvisible);
    EXPECT_EQ(textValue(references[0], "custom_visibility"), "visibility_state_hide_all");

    EXPECT_NEAR(circlesOf(firstBlock)[0]->radius(), 0.9999, 1e-6);
    EXPECT_TRUE(setReal(references[0], "dynamic-diameter", 4.0));
    EXPECT_NEAR(circlesOf(firstBlock)[0]->radius(), 2.0, 1e-6);
    EXPECT_NEAR(realValue(references[0], "dynamic-diameter"), 4.0, 1e-9);

    // The visibility parameter's state ends with its current state's name.
    const OdResBufPtr state = instanceState(references[0], u"23");
    ASSERT_FALSE(state.isNull());
    const OdResBufPtr last = OdResBuf::lastInChain(state);
    EXPECT_EQ(last->groupCode(), 1);
    EXPECT_EQ(narrow(last->getString()), "visibility_state_hide_all");

    EXPECT_EQ(blockOf(references[1]), otherBlock);
    EXPECT_EQ(circlesOf(otherBlock).at(0)->visibility(), OdDb::kVisible);
    EXPECT_EQ(circlesOf(otherBlock).at(0)->radius(), otherRadius);
    EXPECT_NEAR(realValue(references[1], "dynamic-diameter"), 14.6998, 1e-4);
    EXPECT_EQ(textValue(references[1], "custom_visibility"), "visibility_state_default");
  }
}

TEST_F(DynBlockReferenceCorpus, ChangedValuesSurviveSavesThenResetAndStaticBlock) {
  struct Release {
    const char* name;
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  const Release releases[] = {
      {".2000.dwg", OdDb::kDwg, OdDb::kAC1015}, {".2004.dwg", OdDb::kDwg, OdDb::kAC1018b},
      {".2007.dwg", OdDb::kDwg, OdDb::kAC1021}, {".2010.dwg", OdDb::kDwg, OdDb::kAC1024},
      {".2013.dwg", OdDb::kDwg, OdDb::kAC1027}, {".dxf", OdDb::kDxf, OdDb::kAC1027}};
  const std::string source = corpus("acadsharp/sample_AC1018.dwg");
  {
    const OdDbDatabasePtr database = read(source);
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    ASSERT_TRUE(setText(references[0], "custom_visibility", u"visibility_state_hide_all"));
    ASSERT_TRUE(setReal(references[0], "dynamic-diameter", 4.0));
    for (const Release& release : releases)
      writeDrawing(database, scratchCopy(source, release.name), release.type, release.version);
  }
  for (const Release& release : releases) {
    SCOPED_TRACE(release.name);
    const OdDbDatabasePtr database = read(scratchCopy(source, release.name));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_NEAR(realValue(references[0], "dynamic-diameter"), 4.0, 1e-9);
    EXPECT_EQ(textValue(references[0], "custom_visibility"), "visibility_state_hide_all");
    EXPECT_NEAR(realValue(references[1], "dynamic-diameter"), 14.6998, 1e-4);
    EXPECT_EQ(circlesOf(blockOf(references[0])).at(0)->visibility(), OdDb::kInvisible);

    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::cast(references[0].openObjectOrThrow().get());
    const OdDbObjectId definition = OdDbDynBlockReference(reference).dynamicBlockTableRecord();
    OdDbDynBlockReference(reference).resetBlock();
    EXPECT_EQ(blockOf(references[0]), definition);
    // The definition's values.
    EXPECT_NEAR(realValue(references[0], "dynamic-diameter"), 2.0, 1e-9);
    EXPECT_EQ(textValue(references[0], "custom_visibility"), "visibility_state_default");

    OdDbDynBlockReference dynamicReference(reference);
    ASSERT_TRUE(dynamicReference.convertToStaticBlock(OdString(u"*U")));
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockOf(references[0]).openObjectOrThrow().get());
    EXPECT_NE(block->objectId(), definition);
    EXPECT_TRUE(block->isAnonymous());
    for (const OdChar* application : {u"AcDbBlockRepBTag", u"AcDbBlockRepETag",
                                      u"AcDbDynamicBlockGUID", u"AcDbDynamicBlockTrueName"})
      EXPECT_TRUE(block->getXData(OdString(application)).isNull()) << narrow(OdString(application));
    EXPECT_FALSE(OdDbDynBlockReference(reference).isDynamicBlock());
    EXPECT_FALSE(dynamicReference.isDynamicBlock());
  }
}

} // namespace
} // namespace dynblocks_corpus
