// The default materials of "ACAD_MATERIAL" and the default visual styles of
// "ACAD_VISUALSTYLE", made through the classes registered for them.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbMaterialBase.h"
#include "database/core/objects/OdDbVisualStyleBase.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include <array>
#include <utility>

namespace {

using CacheField = OdDbObjectId OdDbDatabaseImpl::*;

// Pairs a material's entry name with the database member that caches its id, so one loop can fill
// all three caches.
struct DefaultMaterial {
  const OdChar* name;
  CacheField cache;
};
constexpr DefaultMaterial kDefaultMaterials[] = {
    {u"ByLayer", &OdDbDatabaseImpl::m_materialByLayerId},
    {u"ByBlock", &OdDbDatabaseImpl::m_materialByBlockId},
    {u"Global", &OdDbDatabaseImpl::m_materialGlobalId},
};
const OdChar kMaterialDictionary[] = u"ACAD_MATERIAL";

// The type doubles as a bit number in the 32-bit presence mask, so it must stay below 32.
struct DefaultVisualStyle {
  OdInt32 type;
  const OdChar* name;
  bool internal;
};
// In ascending type order.
constexpr DefaultVisualStyle kDefaultVisualStyles[] = {
    {0, u"Flat", true},
    {1, u"FlatWithEdges", true},
    {2, u"Gouraud", true},
    {3, u"GouraudWithEdges", true},
    {4, u"2dWireframe", false},
    {5, u"Wireframe", false},
    {6, u"Hidden", false},
    {7, u"Basic", true},
    {8, u"Realistic", false},
    {9, u"Conceptual", false},
    {11, u"Dim", true},
    {12, u"Brighten", true},
    {13, u"Thicken", true},
    {14, u"Linepattern", true},
    {15, u"Facepattern", true},
    {16, u"ColorChange", true},
    {20, u"JitterOff", true},
    {21, u"OverhangOff", true},
    {22, u"EdgeColorOff", true},
    {23, u"Shades of Gray", false},
    {24, u"Sketchy", false},
    {25, u"X-Ray", false},
    {26, u"Shaded with edges", false},
    {27, u"Shaded", false},
};
// One bit for each type in the table: 0 to 9 give 0x3FF, 11 to 16 give 0x1F800 and 20 to 27 give
// 0x0FF00000. Types 10 and 17 to 19 have no row. The assertion below checks the row count but not
// this mask, so a changed type needs a new mask; a bit without a row would keep the early return
// in oddbEnsureDefaultVisualStyles from ever being taken.
constexpr OdUInt32 kDefaultTypesMask = 0x0FF1FBFFu;
constexpr std::size_t kDefaultVisualStyleCount = std::size(kDefaultVisualStyles);
static_assert(kDefaultVisualStyleCount == 24);

// The names in static storage, shared by the entries and descriptions without a copy.
template <std::size_t... I>
constexpr std::array<OdSharedLiteral, kDefaultVisualStyleCount>
makeStyleNames(std::index_sequence<I...>) {
  return {OdSharedLiteral(kDefaultVisualStyles[I].name)...};
}
// Runs parallel to kDefaultVisualStyles, so a row's index finds its name here. Constant
// initialization makes the names ready before any dynamic initializer runs.
constinit std::array<OdSharedLiteral, kDefaultVisualStyleCount> g_styleNames =
    makeStyleNames(std::make_index_sequence<kDefaultVisualStyleCount>());
const OdChar kVisualStyleDictionary[] = u"ACAD_VISUALSTYLE";
// Names of this length or longer match no default style.
constexpr int kLongestNameLimit = 24;

OdDbDatabaseImpl* implOf(const OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database);
}

// The grey of the materials of a new drawing.
void initDefaultMaterial(OdDbMaterialBase* material) {
  OdGiMaterialColorValue diffuse;
  OdGiMaterialMapValue diffuseMap;
  // The current maps and gloss are read first because the setters take them together with the
  // colour; passing them back changes the colour alone.
  material->diffuse(diffuse, diffuseMap);
  OdGiMaterialColorValue specular;
  OdGiMaterialMapValue specularMap;
  double gloss = 0.0;
  material->specular(specular, specularMap, gloss);
  OdGiMaterialColorValue grey;
  grey.m_method = OdGiMaterialColorValue::kOwnColorNone;
  grey.m_factor = 1.0;
  grey.m_color.setRGB(128, 128, 128);
  material->setDiffuse(grey, diffuseMap);
  material->setSpecular(grey, specularMap, gloss);
  material->setAmbient(grey);
}

// The named-objects entry of the name as a dictionary, made when missing, erased or an object of
// another class (a damaged file's); its id goes to the cache.
OdDbDictionaryPtr openOrMakeDictionary(OdDbDatabase* database, const OdChar* entryName,
                                       OdDbObjectId& cache, bool makeAnew) {
  const OdString name(entryName);
  OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForRead);
  cache = named->getEntryId(name);
  // The cast catches a live entry of the wrong class. With makeAnew set neither test runs and an
  // existing entry is replaced.
  if (makeAnew || cache.isErased() || OdDbDictionary::cast(cache.openObjectOrNull()).isNull()) {
    // The named objects are opened for read and upgraded just here, so finding a usable dictionary
    // does not modify them.
    named->upgradeToWrite();
    cache = named->setEntry(name, OdDbDictionary::createObject().get());
  }
  named.release();
  // Handed back open for read; callers upgrade it when they have something to add.
  return OdDbDictionary::castChecked(cache.openObjectOrThrow(OdDb::kForRead).get());
}

} // namespace

void oddbCreateDefaultMaterials(OdDbDatabase* database) {
  OdDbDatabaseImpl* databaseImpl = implOf(database);
  const OdDbDictionaryPtr materials = openOrMakeDictionary(
      database, kMaterialDictionary, databaseImpl->m_materialDictionaryId, /*makeAnew=*/true);
  materials->upgradeToWrite();
  for (const DefaultMaterial& entry : kDefaultMaterials) {
    const OdString name(entry.name);
    const OdDbMaterialBasePtr material = OdDbMaterialBase::createObject();
    material->setName(name);
    initDefaultMaterial(material.get());
    databaseImpl->*entry.cache = materials->setEntry(name, material.get());
  }
  // Has to follow the loop, which fills m_materialByLayerId.
  databaseImpl->m_header.m_CMATERIAL = databaseImpl->m_materialByLayerId;
}

// Refreshes the three cached ids and makes the materials that are missing. Unlike
// oddbCreateDefaultMaterials, it gives a new material its name but not the grey, and leaves the
// header's CMATERIAL alone.
void oddbEnsureDefaultMaterials(OdDbDatabase* database) {
  OdDbDatabaseImpl* databaseImpl = implOf(database);
  const OdDbDictionaryPtr materials = openOrMakeDictionary(
      database, kMaterialDictionary, databaseImpl->m_materialDictionaryId, /*makeAnew=*/false);
  for (const DefaultMaterial& entry : kDefaultMaterials) {
    const OdString name(entry.name);
    OdDbObjectId& cached = databaseImpl->*entry.cache;
    cached = materials->getEntryId(name);
    if (!cached.isErased())
      continue;
    // Reached when an entry is missing, so a complete dictionary stays open for read.
    materials->upgradeToWrite();
    const OdDbMaterialBasePtr material = OdDbMaterialBase::createObject();
    material->setName(name);
    cached = materials->setEntry(name, material.get());
  }
}

// Matches without regard to ASCII case and gives -1 for no match: "x-ray" gives 25, and an empty
// name gives -1.
OdInt32 oddbVisualStyleTypeFromName(const OdString& name) {
  const int length = name.length();
  // Also keeps the index inside the array below. The longest name in the table has 17 characters,
  // so nothing that could match is lost.
  if (length >= kLongestNameLimit)
    return -1;
  std::array<OdChar, kLongestNameLimit> lower{};
  for (int i = 0; i < length; ++i) {
    const OdChar ch = name.charAt(i);
    if (ch >= 128)
      return -1;
    lower[i] = (ch >= u'A' && ch <= u'Z') ? OdChar(ch - u'A' + u'a') : ch;
  }
  for (const DefaultVisualStyle& style : kDefaultVisualStyles) {
    int i = 0;
    for (; i < length; ++i) {
      const OdChar expected = style.name[i];
      const OdChar folded =
          (expected >= u'A' && expected <= u'Z') ? OdChar(expected - u'A' + u'a') : expected;
      // Stopping at the terminator keeps the index from running past a table name shorter than the
      // one sought.
      if (expected == 0 || folded != lower[i])
        break;
    }
    // Both must end together: "flatwith" agrees with the first eight characters of "FlatWithEdges"
    // but is refused because an E follows.
    if (i == length && style.name[length] == 0)
      return style.type;
  }
  return -1;
}

void oddbEnsureDefaultVisualStyles(OdDbDatabase* database) {
  const OdDbDictionaryPtr styles =
      openOrMakeDictionary(database, kVisualStyleDictionary,
                           implOf(database)->m_visualStyleDictionaryId, /*makeAnew=*/false);
  OdUInt32 present = 0;
  for (OdDbDictionaryIteratorPtr it = styles->newEntryIterator(); !it->atEnd(); it->advance()) {
    // An entry with a null id does not count as present, so its style is made again.
    if (it->entryId().isNull())
      continue;
    const OdInt32 type = oddbVisualStyleTypeFromName(it->entryName());
    if (type >= 0)
      present |= 1u << type;
  }
  // Returns before the upgrade, so a dictionary with all the defaults is not opened for write.
  if ((present & kDefaultTypesMask) == kDefaultTypesMask)
    return;
  std::array<std::size_t, kDefaultVisualStyleCount> missing;
  OdUInt32 count = 0;
  for (std::size_t index = 0; index < kDefaultVisualStyleCount; ++index) {
    // With just "Sketchy" absent, present is 0x0EF1FBFF, bit 24 is clear, and missing holds the
    // single row index 20. Slots from count on stay uninitialized and must not be read.
    if (!(present & (1u << kDefaultVisualStyles[index].type)))
      missing[count++] = index;
  }
  std::array<OdDbVisualStyleBasePtr, kDefaultVisualStyleCount> created;
  // Makes all the missing styles in one call; created[i] belongs to the row missing[i].
  OdDbVisualStyleBase::createObjects(created.data(), count);
  std::array<OdString, kDefaultVisualStyleCount> names;
  std::array<OdDbObjectPtr, kDefaultVisualStyleCount> made;
  for (OdUInt32 i = 0; i < count; ++i) {
    const DefaultVisualStyle& entry = kDefaultVisualStyles[missing[i]];
    g_styleNames[missing[i]].shareInto(names[i]);
    OdDbVisualStyleBase* style = created[i].get();
    style->setDescription(names[i]);
    style->setType(entry.type);
    style->setInternalFlag(entry.internal);
    // Moves the reference out of created[i], so the style has to be fully set up by this point.
    made[i] = OdDbObjectPtr(std::move(created[i]));
  }
  styles->upgradeToWrite();
  // names and made are parallel, and just their first count slots are filled.
  styles->setNewEntries(names.data(), made.data(), count);
}
