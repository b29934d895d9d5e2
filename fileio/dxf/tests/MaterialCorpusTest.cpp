// Materials of corpus drawings read from DWG and DXF, the default materials a read drawing gets,
// and the materials and visual styles of corpus drawings saved to 2013, 2004 and 2000 and read
// back.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "fileio/dwg/tests/MaterialStyleSnapshot.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace dxf_test;
using dwg_test::materialsSnapshot;
using dwg_test::visualStylesSnapshot;

OdDbDatabasePtr load(DxfEngineScope& scope, const std::string& file) {
  OdDbDatabasePtr database;
  EXPECT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream(file), false, false);
            }),
            eOk);
  return database;
}

OdDbMaterialPtr materialNamed(OdDbDatabase* database, const OdString& name) {
  const OdDbDictionaryPtr materials =
      OdDbDictionary::cast(database->getMaterialDictionaryId(false).openObjectOrNull());
  return materials.isNull() ? OdDbMaterialPtr()
                            : OdDbMaterial::cast(materials->openEntryByName(name));
}

TEST(MaterialDwgFiling, TheMaterialsOfACorpusDrawing) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/2004/material.dwg", "libredwg/2004/material.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = load(scope, file);
    ASSERT_FALSE(database.isNull());
    const std::map<std::string, std::string> materials = materialsSnapshot(database);
    std::vector<std::string> names;
    for (const auto& [name, text] : materials)
      names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"1.5in Square - Brown", "1.5in Square - Brown(1)",
                                               "ByBlock", "ByLayer", "Global"}));
    for (const OdChar* name : {u"1.5in Square - Brown", u"1.5in Square - Brown(1)"}) {
      const OdDbMaterialPtr brown = materialNamed(database, name);
      ASSERT_FALSE(brown.isNull());
      EXPECT_EQ(brown->name(), OdString(name));
      EXPECT_EQ(brown->description(), OdString(u"1.5-inch brown square tiles"));
      OdGiMaterialColorValue color;
      OdGiMaterialMapValue map;
      double value = 0.0;
      brown->ambient(color);
      EXPECT_EQ(color.m_method, 1u);
      EXPECT_EQ(color.m_color.color(), 0xC2FFFFFFu);
      brown->diffuse(color, map);
      EXPECT_EQ(color.m_method, 1u);
      EXPECT_EQ(color.m_color.color(), 0xC2FFFFFFu);
      const std::string fileName = narrow(map.m_fileName);
      const std::string tail = "Finishes.Flooring.Tile.Square.Brown.png";
      ASSERT_GE(fileName.size(), tail.size());
      EXPECT_EQ(fileName.substr(fileName.size() - tail.size()), tail);
      EXPECT_EQ(map.m_mapper.m_transform(0, 0), 0.1666666716337204);
      EXPECT_EQ(map.m_mapper.m_transform(1, 1), 0.1666666716337204);
      brown->specular(color, map, value);
      EXPECT_EQ(color.m_method, 1u);
      EXPECT_EQ(color.m_color.color(), 0xC2FFFFFFu);
      EXPECT_EQ(value, 0.8500000238418579);
      EXPECT_EQ(map.m_source, 0u);
      brown->reflection(map);
      EXPECT_EQ(map.m_source, 0u);
      brown->opacity(value, map);
      EXPECT_EQ(map.m_source, 0u);
      brown->bump(map);
      EXPECT_EQ(map.m_blendFactor, 0.550000011920929);
      brown->refraction(value, map);
      EXPECT_EQ(value, 1.399999976158142);
    }
  }
}

// A generic texture a file keeps in a material's "DIFFUSE" container becomes the live diffuse
// map's texture on loading, with its definition table.
TEST(MaterialDxfFiling, TheDiffuseContainerOfACorpusDrawing) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = load(scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(database.isNull());
  const OdDbMaterialPtr beech = materialNamed(database, u"Beech");
  ASSERT_FALSE(beech.isNull());
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  beech->diffuse(color, map);
  EXPECT_EQ(map.m_source, OdGiMaterialMapValue::kSourceProcedural);
  const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::cast(map.m_texture);
  ASSERT_FALSE(generic.isNull());
  const OdGiVariantPtr definition = generic->definition();
  ASSERT_FALSE(definition.isNull());
  const OdGiVariantPtr shader = definition->item(u"Shader");
  const OdGiVariantPtr size = definition->item(u"Size");
  ASSERT_FALSE(shader.isNull());
  ASSERT_FALSE(size.isNull());
  EXPECT_EQ(shader->asString(), OdString(u"Noise"));
  EXPECT_EQ(size->asDouble(), 10.0);
  // The container was taken: the material keeps no "DIFFUSE" entry.
  const OdDbDictionaryPtr entries =
      OdDbDictionary::cast(beech->extensionDictionary().openObjectOrNull());
  EXPECT_TRUE(entries.isNull() || !entries->hasEntryNamed(u"DIFFUSE"));
}

// A generator extension that notes the procedural definitions it is given.
class NotingGeneratorPE : public OdGiProceduralGeneratorPE {
public:
  void addReference() override {}
  void releaseReference() override {}
  bool generateProceduralTexture(OdGiProceduralTexturePtr texture, OdGiTextureImage& image,
                                 double) override {
    const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::cast(texture.get());
    const OdGiVariantPtr definition = generic.isNull() ? OdGiVariantPtr() : generic->definition();
    const OdGiVariantPtr shader =
        definition.isNull() ? OdGiVariantPtr() : definition->item(u"Shader");
    shaders.push_back(shader.isNull() ? std::string() : narrow(shader->asString()));
    std::fill(image.pixels, image.pixels + image.width * image.height, 0xFF808080u);
    return true;
  }
  std::vector<std::string> shaders;
};

// The generic "Noise" map of a corpus material, handed to a device's texture entry through the
// material's traits: an attached generator extension paints it; without one the load fails and
// leaves new, empty texture data.
TEST(MaterialDxfFiling, TheNoiseMapOfACorpusMaterialGoesToTheGeneratorExtension) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = load(scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(database.isNull());
  const OdDbMaterialPtr beech = materialNamed(database, u"Beech");
  ASSERT_FALSE(beech.isNull());
  OdStaticRxObject<OdGiMaterialTraitsTaker> traits;
  beech->setAttributes(&traits);
  const OdGiMaterialMapValue& map = traits.materialTraitsData().m_diffuseMap;
  ASSERT_EQ(map.m_source, OdGiMaterialMapValue::kSourceProcedural);

  const OdGiTextureDeviceInfo info;
  OdRxClass* dataClass = OdGiDefaultMaterialTextureDataImpl::classDescriptor();
  const OdGiMaterialTextureEntryPtr entry = OdGiMaterialTextureEntry::createObject();
  entry->setProceduralTextureSize(4, 2);
  EXPECT_FALSE(entry->loadFromMap(info, dataClass, nullptr, map, nullptr));
  const OdGiMaterialTextureDataPtr empty = entry->textureData();
  ASSERT_FALSE(empty.isNull());
  EXPECT_FALSE(empty->haveData());

  NotingGeneratorPE pe;
  OdRxClass* generator = OdGiProceduralGenerator::classDescriptor();
  generator->attachExtension(OdGiProceduralGeneratorPE::classDescriptor(), &pe);
  const bool loaded = entry->loadFromMap(info, dataClass, nullptr, map, nullptr);
  generator->detachExtension(OdGiProceduralGeneratorPE::classDescriptor());
  EXPECT_TRUE(loaded);
  EXPECT_EQ(pe.shaders, std::vector<std::string>{"Noise"});
  ASSERT_FALSE(entry->textureData().isNull());
  EXPECT_NE(entry->textureData().get(), empty.get());
  OdArray<OdUInt32> pixels;
  OdUInt32 width = 0, height = 0;
  entry->textureData()->textureData(pixels, width, height);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(std::vector<OdUInt32>(pixels.begin(), pixels.end()),
            std::vector<OdUInt32>(8, 0xFF808080u));
}

// A drawing whose file holds no materials gets the three defaults, black, on loading; its current
// material stays as read.
TEST(DefaultMaterials, AReadDrawingGetsTheMissingOnes) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = load(scope, "libredwg/example_r12.dxf");
  ASSERT_FALSE(database.isNull());
  const std::map<std::string, std::string> materials = materialsSnapshot(database);
  ASSERT_EQ(materials.size(), 3u);
  for (const char* name : {"ByLayer", "ByBlock", "Global"}) {
    const OdDbMaterialPtr material = materialNamed(database, OdString(OdAnsiString(name)));
    ASSERT_FALSE(material.isNull()) << name;
    OdGiMaterialColorValue color;
    material->ambient(color);
    EXPECT_EQ(color.m_color.color(), 0xC2000000u) << name;
  }
  EXPECT_TRUE(database->getCMATERIAL().isNull());
  EXPECT_EQ(visualStylesSnapshot(database).size(), 24u);
}

const char* const kSavedDrawings[] = {
    "libredwg/2004/material.dwg",  "acadsharp/sample_AC1018_ascii.dxf",
    "acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1014.dwg",
    "libredwg/sample_2004.dxf",    "libredwg/example_2000.dwg",
    "libredwg/example_2000.dxf"};

class MaterialRoundTrip
    : public ::testing::TestWithParam<std::tuple<const char*, OdDb::DwgVersion>> {};

// The map groups of a DXF file's MATERIAL records that a save's conversion leaves out of them:
// sources 2 of maps other than the diffuse one, the diffuse one's before 2007, and textures
// other than wood (0) and marble (1). Each as "handle code value".
std::vector<std::string> unconvertedMapGroups(const std::string& text, OdDb::DwgVersion version) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string code;
  std::string value;
  std::string record;
  std::string handle;
  const auto trim = [](std::string line) {
    line.erase(0, line.find_first_not_of(" \r"));
    line.erase(line.find_last_not_of(" \r") + 1);
    return line;
  };
  while (std::getline(lines, code) && std::getline(lines, value)) {
    const int group = std::stoi(code);
    value = trim(value);
    if (group == 0)
      record = value;
    if (record != "MATERIAL")
      continue;
    if (group == 5)
      handle = value;
    const bool otherSource =
        (group == 77 || group == 171 || group == 175 || group == 179 || group == 273) &&
        value == "2";
    const bool diffuseSource = group == 72 && value == "2" && version < OdDb::kAC1021;
    const bool texture = group == 277 && value != "0" && value != "1";
    if (otherSource || diffuseSource || texture)
      found.push_back(handle + " " + std::to_string(group) + " " + value);
  }
  return found;
}

// Saved with SAVEROUNDTRIP as DWG and DXF of the release and read back, every material keeps
// every field and every visual style every value and code; each save leaves the drawing's
// objects as they were.
TEST_P(MaterialRoundTrip, CorpusDrawingsThroughASave) {
  const auto& [file, version] = GetParam();
  DxfEngineScope scope;
  scope.host().setSAVEROUNDTRIP(true);
  const OdDbDatabasePtr database = load(scope, file);
  ASSERT_FALSE(database.isNull());
  const auto materials = materialsSnapshot(database);
  const auto styles = visualStylesSnapshot(database);
  ASSERT_GE(materials.size(), 3u);
  ASSERT_GE(styles.size(), 24u);
  for (const OdDb::SaveType format : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(format));
    const OdStreamBufPtr stream = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, format, version); }), eOk);
    // The records hold what the conversion left: the undo record the save writes of a converted
    // material must not give it its live maps back before it is written.
    if (format == OdDb::kDxf) {
      EXPECT_EQ(unconvertedMapGroups(streamText(stream.get()), version),
                std::vector<std::string>());
    }
    EXPECT_EQ(materialsSnapshot(database), materials);
    EXPECT_EQ(visualStylesSnapshot(database), styles);
    stream->rewind();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream, false, false); }),
              eOk);
    // A DXF file's reals have 16 decimal places.
    const dwg_test::RealFormat reals(format == OdDb::kDxf ? dwg_test::kDxfReals : "%.17g");
    // DXF files of 2000 keep the colours of generic textures as indices.
    const bool indexTextureColors = format == OdDb::kDxf && version <= OdDb::kAC1015;
    EXPECT_EQ(materialsSnapshot(back, indexTextureColors),
              materialsSnapshot(database, indexTextureColors));
    // 2000 keeps the colours of the properties 0 to 27 as indices.
    const bool indexColors = version <= OdDb::kAC1015;
    EXPECT_EQ(visualStylesSnapshot(back, indexColors), visualStylesSnapshot(database, indexColors));
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, MaterialRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kSavedDrawings),
                                            ::testing::Values(OdDb::kAC1027, OdDb::kAC1018b,
                                                              OdDb::kAC1015)));

} // namespace
