// Visual styles of corpus drawings in the three file forms (2007, 2010 and 2013), the round-trip
// records older files carry, and the styles of drawings saved to every release and read back.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "database/entities/objects/tests/VisualStyleTestSupport.h"
#include "fileio/dwg/tests/DwgStyleSnapshot.h"
#include "fileio/dwg/tests/MaterialStyleSnapshot.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;
using dwg_test::materialsSnapshot;
using dwg_test::objectsNamed;
using dwg_test::visualStylesSnapshot;

OdString wide(const std::string& text) {
  return OdString(OdAnsiString(text.c_str()));
}

DxfGroups groupsOfText(const std::string& text) {
  DxfGroups groups;
  std::istringstream lines(text);
  std::string code;
  std::string value;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    const std::size_t first = value.find_first_not_of(' ');
    groups.emplace_back(std::stoi(code), first == std::string::npos ? "" : value.substr(first));
  }
  return groups;
}

DxfGroups groupsOf(const std::string& file) {
  return groupsOfText(readText(corpusPath(file)));
}

// The groups of every record of the kind (from its 0 group to the next 0).
std::vector<DxfGroups> recordsOfKind(const DxfGroups& groups, const std::string& kind) {
  std::vector<DxfGroups> records;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0 || groups[i].second != kind)
      continue;
    DxfGroups record;
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j)
      record.push_back(groups[j]);
    records.push_back(record);
  }
  return records;
}

std::string valueOf(const DxfGroups& record, int code) {
  for (const auto& [groupCode, value] : record)
    if (groupCode == code)
      return value;
  return std::string();
}

// The value of a visual-style property as the file text gives it: a colour as the word of its
// index, or of its true colour when a 42x group follows.
struct FiledValue {
  std::string text;
  int operation = -1;
};

std::string wordOfColor(int index, const std::string* rgb) {
  if (rgb)
    return "color " + std::to_string(0xC2000000u | OdUInt32(std::stoul(*rgb)));
  return "color " + std::to_string(OdCmColor::valueOfColorIndex(OdUInt16(index)));
}

// The properties the record of a style holds: form A's groups of 0 to 27, form B's with their
// codes, or form C's counted list.
std::map<int, FiledValue> filedProperties(const DxfGroups& record) {
  std::map<int, FiledValue> values;
  const auto marker =
      std::find(record.begin(), record.end(), std::make_pair(100, std::string("AcDbVisualStyle")));
  const DxfGroups own(marker, record.end());
  const bool counted = valueOf(own, 177) == "3";
  const std::map<int, int> formA = {{71, 0},   {72, 1},  {73, 2},  {90, 3},  {40, 4},   {41, 5},
                                    {63, 6},   {74, 7},  {91, 8},  {64, 9},  {65, 10},  {75, 11},
                                    {175, 12}, {42, 13}, {92, 14}, {66, 15}, {43, 16},  {76, 17},
                                    {77, 18},  {78, 19}, {67, 20}, {79, 21}, {170, 22}, {171, 23},
                                    {290, 24}, {93, 25}, {44, 26}, {173, 27}};
  int next = 0;
  bool list = false;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const auto& [code, value] = own[i];
    int property = -1;
    std::string text;
    if (counted && code == 70 && own[i - 1].first == 291) {
      list = true;
      continue;
    }
    if (list) {
      if (code == 290)
        text = value == "0" ? "false" : "true";
      else if (code == 90)
        text = value;
      else if (code == 40)
        text = dwg_test::exact(std::stod(value));
      else if (code == 1)
        text = "'" + value + "'";
      else if (code == 62) {
        const bool rgb = i + 1 < own.size() && own[i + 1].first == 420;
        text = wordOfColor(std::stoi(value), rgb ? &own[i + 1].second : nullptr);
        i += rgb ? 1 : 0;
      } else {
        continue;
      }
      property = next++;
    } else {
      const auto found = formA.find(code);
      if (found == formA.end())
        continue;
      property = found->second;
      if (code >= 63 && code <= 67) {
        const bool rgb = i + 1 < own.size() && own[i + 1].first == code - 62 + 420;
        text = wordOfColor(std::stoi(value), rgb ? &own[i + 1].second : nullptr);
        i += rgb ? 1 : 0;
      } else if (code == 290) {
        text = value == "0" ? "false" : "true";
      } else if (code >= 40 && code <= 44) {
        text = dwg_test::exact(std::stod(value));
      } else if (code == 91) {
        text = std::to_string(OdInt16(std::stoi(value)));
      } else {
        text = std::to_string(std::stoi(value));
      }
    }
    values[property].text = text;
    if (i + 1 < own.size() && own[i + 1].first == 176)
      values[property].operation = std::stoi(own[i + 1].second);
  }
  return values;
}

// The text of one property of a loaded style, as visualStyleText gives it.
FiledValue loadedProperty(const OdDbVisualStyle* style, int property) {
  OdGiVisualStyle::Operation operation = OdGiVisualStyle::kInherit;
  const OdGiVariantPtr value = style->visualStyle().property(property, &operation);
  return {dwg_test::variantText(*value), int(operation)};
}

OdDbVisualStylePtr styleNamed(OdDbDatabase* database, const OdString& name) {
  const OdDbDictionaryPtr styles =
      OdDbDictionary::cast(database->getVisualStyleDictionaryId(false).openObjectOrNull());
  return styles.isNull() ? OdDbVisualStylePtr()
                         : OdDbVisualStyle::cast(styles->openEntryByName(name));
}

struct FormCase {
  const char* drawing; // without the extension
  int properties;      // how many the file holds
  bool codes;
};

class VisualStyleFiling : public ::testing::TestWithParam<FormCase> {};

// Each form's drawing, as DWG and as DXF: every default style read as a visual style, and
// "2dWireframe" with the values (and codes) of the DXF text.
TEST_P(VisualStyleFiling, CorpusStylesReadInTheirForm) {
  const FormCase& form = GetParam();
  const std::string dxfFile = std::string(form.drawing) + ".dxf";
  const DxfGroups groups = groupsOf(dxfFile);
  std::map<std::string, std::map<int, FiledValue>> filed;
  for (const DxfGroups& record : recordsOfKind(groups, "VISUALSTYLE"))
    filed[valueOf(record, 2)] = filedProperties(record);
  ASSERT_EQ(filed["2dWireframe"].size(), std::size_t(form.properties));
  for (const char* extension : {".dwg", ".dxf"}) {
    const std::string file = std::string(form.drawing) + extension;
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] {
                database = scope.host().readDrawingStream(corpusStream(file), false, false);
              }),
              eOk);
    for (const auto& [code, id] : scope.host().m_codes)
      EXPECT_NE(code, eObjectImproperlyRead);
    for (const OdDbObjectPtr& object : objectsNamed(database, u"AcDbProxyObject"))
      EXPECT_STRNE(OdDbObjectImpl::getImpl(object)->proxyOriginalClass()->name().ansiChars(),
                   "AcDbVisualStyle");
    for (const std::string& name : visual_style_test::kDefaultNames)
      EXPECT_FALSE(styleNamed(database, wide(name)).isNull()) << name;
    // "2dWireframe" holds the values (and codes) of the DXF text.
    const OdDbVisualStylePtr wireframe = styleNamed(database, u"2dWireframe");
    ASSERT_FALSE(wireframe.isNull());
    EXPECT_EQ(wireframe->type(), 4);
    for (const auto& [property, value] : filed["2dWireframe"]) {
      const FiledValue loaded = loadedProperty(wireframe, property);
      EXPECT_EQ(loaded.text, value.text) << property;
      if (form.codes) {
        EXPECT_EQ(loaded.operation, value.operation) << property;
      }
    }
    EXPECT_EQ(styleNamed(database, u"JitterOff")->edgeStyle().edgeModifiers(), 10u);
    EXPECT_EQ(styleNamed(database, u"OverhangOff")->edgeStyle().edgeModifiers(), 9u);
    EXPECT_EQ(styleNamed(database, u"Sketchy")->edgeStyle().edgeModifiers(), 11u);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, VisualStyleFiling,
                         ::testing::Values(FormCase{"libredwg/2007/Line", 28, false},
                                           FormCase{"libredwg/2010/Leader", 28, true},
                                           FormCase{"libredwg/2013/Constraints", 58, true}));

// Drawings of 2000 and 2004 with the round-trip records of their visual styles and materials.
const char* const kRoundTripDrawings[] = {
    "acadsharp/sample_AC1018_ascii.dxf", "acadsharp/sample_AC1015.dwg",
    "acadsharp/sample_AC1014.dwg",       "libredwg/sample_2004.dxf",
    "libredwg/example_2000.dwg",         "libredwg/example_2000.dxf"};

// The entries of an object's extension dictionary.
std::vector<std::string> extensionEntries(const OdDbObject* object) {
  std::vector<std::string> names;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull());
  if (dictionary.isNull())
    return names;
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance())
    names.push_back(narrow(it->entryName()));
  return names;
}

// The properties 28 to 57 of the round-trip entries of a DXF file's styles, by style name: for
// each property the text of its value and its code.
std::map<std::string, std::map<int, FiledValue>> roundTripEntries(const DxfGroups& groups) {
  std::map<std::string, std::string> styleOfDictionary;
  for (const DxfGroups& record : recordsOfKind(groups, "VISUALSTYLE")) {
    for (std::size_t i = 0; i + 1 < record.size(); ++i)
      if (record[i].first == 102 && record[i].second == "{ACAD_XDICTIONARY")
        styleOfDictionary[record[i + 1].second] = valueOf(record, 2);
  }
  std::map<std::string, std::string> dictionaryOfXrecord;
  for (const DxfGroups& record : recordsOfKind(groups, "XRECORD"))
    dictionaryOfXrecord[valueOf(record, 5)] = valueOf(record, 330);
  std::map<std::string, std::map<int, FiledValue>> entries;
  for (const DxfGroups& record : recordsOfKind(groups, "XRECORD")) {
    const auto style = styleOfDictionary.find(valueOf(record, 330));
    if (style == styleOfDictionary.end())
      continue;
    std::map<int, FiledValue>& values = entries[style->second];
    std::map<int, std::string> rgb;
    for (std::size_t i = 0; i + 1 < record.size(); ++i) {
      if (record[i].first != 102)
        continue;
      const std::string& name = record[i].second;
      const auto& [code, value] = record[i + 1];
      const std::string value2010 = "RTVSPost2010Prop";
      if (name.rfind(value2010, 0) != 0)
        continue;
      std::string rest = name.substr(value2010.size());
      const bool operation = rest.rfind("Op", 0) == 0;
      if (operation)
        rest = rest.substr(2);
      const int property = std::stoi(rest);
      const std::string suffix = rest.substr(std::to_string(property).size());
      if (operation)
        values[property].operation = std::stoi(value);
      else if (suffix == "ColorIndex")
        values[property].text = wordOfColor(std::stoi(value), nullptr);
      else if (suffix == "ColorRGB") {
        // A colour that is no true colour gives 0xFF000000, which changes nothing.
        if (std::stoll(value) >= 0 && std::stoll(value) <= 0xFFFFFF)
          rgb[property] = value;
      } else if (code == 280)
        values[property].text = value == "0" ? "false" : "true";
      else if (code == 140)
        values[property].text = dwg_test::exact(std::stod(value));
      else if (code == 1)
        values[property].text = "'" + value + "'";
      else
        values[property].text = value;
    }
    for (const auto& [property, value] : rgb)
      values[property].text = wordOfColor(0, &value);
  }
  return entries;
}

class VisualStyleRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(VisualStyleRoundTrip, CorpusRoundTripRecordsAreTaken) {
  const std::string file = GetParam();
  DxfEngineScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream(file), false, false);
            }),
            eOk);
  const std::vector<std::string> taken = {
      "ACAD_XREC_ROUNDTRIP", "ADVMATERIAL", "DIFFUSE", "SPECULAR",
      "REFLECTION",          "OPACITY",     "BUMP",    "REFRACTION"};
  int styles = 0;
  for (const OdDbObjectPtr& object : objectsNamed(database, u"AcDbVisualStyle")) {
    ++styles;
    for (const std::string& name : extensionEntries(object))
      EXPECT_EQ(std::count(taken.begin(), taken.end(), name), 0) << name;
    const OdResBufPtr acad = object->getXData(u"ACAD");
    for (OdResBufPtr item = acad; !item.isNull(); item = item->next())
      EXPECT_FALSE(item->groupCode() == 1000 &&
                   item->getString() == OdString(u"AcDbSavedByObjectVersion"));
  }
  EXPECT_GE(styles, 24);
  for (const OdDbObjectPtr& object : objectsNamed(database, u"AcDbMaterial")) {
    for (const std::string& name : extensionEntries(object)) {
      const bool tiling = name.size() > 4 && name.compare(name.size() - 4, 4, "TILE") == 0;
      EXPECT_FALSE(tiling || std::count(taken.begin(), taken.end(), name) != 0) << name;
    }
  }
  // The properties 28 to 57 are those of the entries (for a DWG file, those of the DXF file
  // of the same drawing).
  std::string dxf = file;
  if (file == "acadsharp/sample_AC1015.dwg" || file == "acadsharp/sample_AC1014.dwg")
    dxf = "acadsharp/sample_AC1018_ascii.dxf";
  else if (file == "libredwg/example_2000.dwg")
    dxf = "libredwg/example_2000.dxf";
  const auto entries = roundTripEntries(groupsOf(dxf));
  ASSERT_EQ(entries.size(), 24u);
  for (const auto& [name, values] : entries) {
    SCOPED_TRACE(name);
    const OdDbVisualStylePtr style = styleNamed(database, wide(name));
    ASSERT_FALSE(style.isNull());
    ASSERT_EQ(values.size(), 30u);
    for (const auto& [property, value] : values) {
      const FiledValue loaded = loadedProperty(style, property);
      // "2dWireframe" always shows the first of the two settings and not the second.
      if (name == "2dWireframe" && (property == 28 || property == 30))
        EXPECT_EQ(loaded.text, property == 28 ? "true" : "false");
      else
        EXPECT_EQ(loaded.text, value.text) << property;
      EXPECT_EQ(loaded.operation, value.operation) << property;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, VisualStyleRoundTrip, ::testing::ValuesIn(kRoundTripDrawings));

// A new drawing saved to each release and read back holds its default materials and visual
// styles, every value and code the same; the saves leave the drawing as it was.
TEST(VisualStyleRoundTripSaves, ANewDrawingThroughEveryRelease) {
  DxfEngineScope scope;
  scope.host().setSAVEROUNDTRIP(true);
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const auto styles = visualStylesSnapshot(database);
  const auto materials = materialsSnapshot(database);
  ASSERT_EQ(styles.size(), 24u);
  ASSERT_EQ(materials.size(), 3u);
  for (const char* name : {"ByLayer", "ByBlock", "Global"}) {
    const OdDbMaterialPtr material = OdDbMaterial::cast(
        OdDbDictionary::cast(database->getMaterialDictionaryId(false).openObjectOrThrow())
            ->openEntryByName(wide(name)));
    ASSERT_FALSE(material.isNull());
    OdGiMaterialColorValue color;
    material->ambient(color);
    EXPECT_EQ(color.m_color.color(), 0xC2808080u) << name;
  }
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1027, OdDb::kAC1024, OdDb::kAC1021, OdDb::kAC1018b, OdDb::kAC1015}) {
    for (const OdDb::SaveType format : {OdDb::kDwg, OdDb::kDxf}) {
      SCOPED_TRACE(int(version) * 10 + int(format));
      const OdStreamBufPtr stream = memoryStream(std::string());
      ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, format, version); }), eOk);
      EXPECT_EQ(visualStylesSnapshot(database), styles);
      EXPECT_EQ(materialsSnapshot(database), materials);
      // A DXF file's reals have 16 decimal places.
      const dwg_test::RealFormat reals(format == OdDb::kDxf ? dwg_test::kDxfReals : "%.17g");
      stream->rewind();
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream, false, false); }),
                eOk);
      // 2000 keeps the colours of the properties 0 to 27 as indices.
      const bool indexColors = version <= OdDb::kAC1015;
      EXPECT_EQ(visualStylesSnapshot(back, indexColors),
                visualStylesSnapshot(database, indexColors));
      EXPECT_EQ(materialsSnapshot(back), materialsSnapshot(database));
    }
  }
  // R14 without SAVEROUNDTRIP: no visual style in the file, all of them back in memory.
  scope.host().setSAVEROUNDTRIP(false);
  const OdStreamBufPtr stream = memoryStream(std::string());
  ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, OdDb::kDxf, OdDb::kAC1014); }), eOk);
  const DxfGroups written = groupsOfText(streamText(stream.get()));
  EXPECT_EQ(
      std::count(written.begin(), written.end(), std::make_pair(0, std::string("VISUALSTYLE"))), 0);
  EXPECT_EQ(visualStylesSnapshot(database), styles);
  EXPECT_EQ(materialsSnapshot(database), materials);
}

// The visual style of the drawing's "*Active" viewport and of its view "Shaded", by name (empty for
// none or another), with their render modes.
std::string viewStyles(OdDbDatabase* database) {
  const OdDbDictionaryPtr styles =
      OdDbDictionary::cast(database->getVisualStyleDictionaryId(false).openObjectOrThrow());
  std::string text;
  const auto describe = [&](const OdDbObjectId& id) {
    const OdDbAbstractViewTableRecordPtr record =
        OdDbAbstractViewTableRecord::cast(id.openObjectOrThrow());
    std::string name;
    for (OdDbDictionaryIteratorPtr it = styles->newEntryIterator(); !it->atEnd(); it->advance()) {
      if (it->entryId() == record->visualStyle())
        name = narrow(it->entryName());
    }
    text += name + " " + std::to_string(record->renderMode()) + "; ";
  };
  describe(database->activeViewportId());
  describe(OdDbSymbolTable::cast(database->getViewTableId().openObjectOrThrow())->getAt(u"Shaded"));
  return text;
}

// Round-trip records of the viewport table naming a visual style, in a DXF text.
int viewportStyleRecords(const std::string& text) {
  const DxfGroups groups = groupsOfText(text);
  return int(std::count_if(groups.begin(), groups.end(), [](const auto& group) {
    const std::string& value = group.second;
    return group.first == 102 && value.rfind("VTR_", 0) == 0 && value.size() > 11 &&
           value.compare(value.size() - 11, 11, "VISUALSTYLE") == 0;
  }));
}

// Views read without a visual style take the one their render mode names (files up to 2004), or
// "2dWireframe" with render mode 0 (later files and R12, which has no render mode). A style chosen
// so is chosen again whenever such a file is read, so saves up to 2004 leave it out of their
// round-trip records; a style set after loading goes there and comes back.
TEST(ViewVisualStyles, ViewsReadWithoutOneTakeTheStyleOfTheirRenderMode) {
  DxfEngineScope scope;
  scope.host().setSAVEROUNDTRIP(true);
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  {
    const OdDbAbstractViewTableRecordPtr active = OdDbAbstractViewTableRecord::cast(
        database->activeViewportId().openObjectOrThrow(OdDb::kForWrite));
    active->setVisualStyle(OdDbObjectId());
    active->setRenderMode(4);
    const OdDbSymbolTablePtr views =
        OdDbSymbolTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
    view->setName(u"Shaded");
    view->setRenderMode(2);
    views->add(view.get());
  }
  const std::string older = "Gouraud 4; Hidden 2; ";
  // R12 has neither render modes nor visual styles: the styles are made after its views are read.
  const std::string later = "2dWireframe 0; 2dWireframe 0; ";
  struct Case {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    const std::string& styles;
  };
  const Case cases[] = {{OdDb::kDwg, OdDb::kAC1015, older}, {OdDb::kDwg, OdDb::kAC1018, older},
                        {OdDb::kDxf, OdDb::kAC1015, older}, {OdDb::kDxb, OdDb::kAC1018, older},
                        {OdDb::kDwg, OdDb::kAC1021, later}, {OdDb::kDxf, OdDb::kAC1027, later},
                        {OdDb::kDxf, OdDb::kAC1009, later}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format) * 100 + int(c.version));
    const OdStreamBufPtr stream = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, c.format, c.version, false); }),
              eOk);
    stream->rewind();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream, false, false); }),
              eOk);
    EXPECT_EQ(viewStyles(back), c.styles);
    // Read again from its own release, the drawing keeps what it chose.
    const OdStreamBufPtr again = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] { back->writeDrawing(again, c.format, c.version, false); }), eOk);
    again->rewind();
    EXPECT_EQ(viewStyles(scope.host().readDrawingStream(again, false, false)), c.styles);
  }
  // A 2004 drawing read back: its chosen style stays out of a 2000 DXF, a style set in memory
  // goes into it and is read back with the render mode kept.
  const OdStreamBufPtr stream = memoryStream(std::string());
  database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1018, false);
  stream->rewind();
  const OdDbDatabasePtr back = scope.host().readDrawingStream(stream, false, false);
  const auto savedDxf = [&back] {
    const OdStreamBufPtr text = memoryStream(std::string());
    back->writeDrawing(text, OdDb::kDxf, OdDb::kAC1015, false);
    return streamText(text.get());
  };
  EXPECT_EQ(viewportStyleRecords(savedDxf()), 0);
  OdDbAbstractViewTableRecord::cast(back->activeViewportId().openObjectOrThrow(OdDb::kForWrite))
      ->setVisualStyle(
          OdDbDictionary::cast(back->getVisualStyleDictionaryId(false).openObjectOrThrow())
              ->getEntryId(u"Flat"));
  const std::string text = savedDxf();
  EXPECT_EQ(viewportStyleRecords(text), 1);
  EXPECT_EQ(viewStyles(loadDxf(scope.host(), text)), "Flat 4; Hidden 2; ");
}

} // namespace
