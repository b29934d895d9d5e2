/*
 * Holds the behaviour of the drawing objects: their bounds, the tables that turn ids into names,
 * the default palette, and the step that hands an object to the file. The class list is expanded
 * to give each class a process method, which calls the action set on the WT_File. Unless replaced,
 * that action is the class's default_action, which stores attributes in the file's rendition and
 * leaves drawables alone. The reader takes fill, font, line style and colour map back from the
 * rendition, so what these actions store affects how later input is read.
 */
#include "platform/dwf/W2dObjects.h"

#include "platform/dwf/W2dFile.h"
#include "platform/dwf/internal/ObjectSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Expects a value already rounded by floor or ceil. Converting a double outside the 32-bit range
// is undefined, so values at or past a limit become that limit.
std::int32_t clampedCoordinate(double rounded) {
  if (rounded >= double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (rounded <= double(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(rounded);
}

// Starts from the first point rather than from zero, so a set far from the origin does not get a
// box stretched to it. An empty set gives a default box.
WT_Logical_Box boxOf(const WT_Logical_Point* points, std::size_t count) {
  if (count == 0)
    return {};
  WT_Logical_Box box{points[0], points[0]};
  for (std::size_t i = 1; i < count; ++i) {
    box.minpt.x = std::min(box.minpt.x, points[i].x);
    box.minpt.y = std::min(box.minpt.y, points[i].y);
    box.maxpt.x = std::max(box.maxpt.x, points[i].x);
    box.maxpt.y = std::max(box.maxpt.y, points[i].y);
  }
  return box;
}

// The 256 colours of the index palette of CAD drawings: ten basic colours, 24 hues in steps of
// 15 degrees at five brightness levels, each full and pale, and six greys.
constexpr std::array<WT_RGBA32, 256> indexPalette() {
  std::array<WT_RGBA32, 256> colors{};
  constexpr std::uint8_t kBasic[10][3] = {
      {0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
      {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i)
    colors[i] = {kBasic[i][0], kBasic[i][1], kBasic[i][2], 255};
  // The last digit of the index picks the level in pairs: 0 and 1 give 255, 2 and 3 give 204, and
  // so on to 76 for 8 and 9. The odd one of each pair is the pale one.
  constexpr int kLevels[5] = {255, 204, 153, 127, 76};
  for (int i = 10; i < 250; ++i) {
    // Within each 60-degree sector one channel is full, one empty and one moves in quarters.
    const int hue = (i - 10) / 10;
    // A sector of 60 degrees holds four hues, so hue / 4 is the sector and the remainder the
    // quarters by which the moving channel has risen or fallen. Index 30 is hue 2, in the first
    // sector at step 2, which gives quarters 4, 2, 0 and the colour 255, 127, 0.
    const int step = hue % 4;
    int quarters[3] = {};
    switch (hue / 4) {
    case 0:
      quarters[0] = 4, quarters[1] = step;
      break;
    case 1:
      quarters[0] = 4 - step, quarters[1] = 4;
      break;
    case 2:
      quarters[1] = 4, quarters[2] = step;
      break;
    case 3:
      quarters[1] = 4 - step, quarters[2] = 4;
      break;
    case 4:
      quarters[0] = step, quarters[2] = 4;
      break;
    default:
      quarters[0] = 4, quarters[2] = 4 - step;
      break;
    }
    const int level = kLevels[(i % 10) / 2];
    const bool pale = i % 2 != 0;
    std::uint8_t channel[3] = {};
    // Pale colours run from half the level up to the full level instead of from zero. Index 11 has
    // level 255 and quarters 4, 0, 0, so it becomes 255, 127, 127. Multiplying before dividing
    // keeps the fraction that integer division by 4 would lose first.
    for (int c = 0; c < 3; ++c)
      channel[c] = std::uint8_t(pale ? level / 2 + (level - level / 2) * quarters[c] / 4
                                     : level * quarters[c] / 4);
    colors[i] = {channel[0], channel[1], channel[2], 255};
  }
  constexpr std::uint8_t kGreys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i)
    colors[250 + i] = {kGreys[i], kGreys[i], kGreys[i], 255};
  return colors;
}

// Computed at compile time; each default-constructed WT_Color_Map copies it.
constexpr std::array<WT_RGBA32, 256> kIndexPalette = indexPalette();

// Indexed by pattern id, so the order has to match the ids. Entry 0 is no pattern. Each later id
// needs a name: a name left out would put a null at the end, and the reader's search by name
// compares each entry with a string.
constexpr const char* kLinePatternNames[WT_Line_Pattern::Count] = {
    nullptr,
    "Solid",
    "Dashed",
    "Dotted",
    "Dash_Dot",
    "Short_Dash",
    "Medium_Dash",
    "Long_Dash",
    "Short_Dash_X2",
    "Medium_Dash_X2",
    "Long_Dash_X2",
    "Medium_Long_Dash",
    "Medium_Dash_Short_Dash_Short_Dash",
    "Long_Dash_Short_Dash",
    "Long_Dash_Dot_Dot",
    "Long_Dash_Dot",
    "Medium_Dash_Dot_Short_Dash_Dot",
    "Sparse_Dot",
    "ISO_Dash",
    "ISO_Dash_Space",
    "ISO_Long_Dash_Dot",
    "ISO_Long_Dash_Double_Dot",
    "ISO_Long_Dash_Triple_Dot",
    "ISO_Dot",
    "ISO_Long_Dash_Short_Dash",
    "ISO_Long_Dash_Double_Short_Dash",
    "ISO_Dash_Dot",
    "ISO_Double_Dash_Dot",
    "ISO_Dash_Double_Dot",
    "ISO_Double_Dash_Double_Dot",
    "ISO_Dash_Triple_Dot",
    "ISO_Double_Dash_Triple_Dot",
    "Decorated_Tracks",
    "Decorated_Wide_Tracks",
    "Decorated_Circle_Fence",
    "Decorated_Square_Fence",
};

// Indexed by fill pattern id in the same way, with ids 1 to 10. The 10 is repeated in name_of and
// in the reader's search, so a new pattern has to be added in all three places.
constexpr const char* kFillPatternNames[11] = {
    nullptr,      "Solid",       "Checkerboard", "Crosshatch",    "Diamonds",     "Horizontal_Bars",
    "Slant_Left", "Slant_Right", "Square_Dots",  "Vertical_Bars", "User_Defined",
};

} // namespace

// An empty string counts as ASCII.
bool WT_String::is_ascii() const {
  return std::all_of(m_text.begin(), m_text.end(), [](char16_t c) { return c < 128; });
}

WT_Logical_Box WT_Point_Set::bounds(WT_File*) const {
  return boxOf(m_points.data(), m_points.size());
}

WT_Logical_Box WT_Gouraud_Point_Set::bounds(WT_File*) const {
  return boxOf(m_points.data(), m_points.size());
}

WT_Raster::WT_Raster() = default;

// The raster makes its own copy of the colour map, so the caller may pass a pointer to a local, as
// W2dReader::image does. Null means the raster has none.
WT_Raster::WT_Raster(std::uint16_t rows, std::uint16_t columns, std::int32_t format,
                     std::int32_t identifier, const WT_Color_Map* colorMap,
                     std::vector<std::uint8_t> data, WT_Logical_Point min, WT_Logical_Point max)
    : m_rows(rows), m_columns(columns), m_format(format), m_identifier(identifier),
      m_data(std::move(data)), m_min(min), m_max(max),
      m_colorMap(colorMap ? std::make_unique<WT_Color_Map>(*colorMap) : nullptr) {}

// Written out because the unique_ptr member cannot be copied; the map is cloned, so two rasters do
// not share one.
WT_Raster::WT_Raster(const WT_Raster& other)
    : WT_Drawable(other), m_rows(other.m_rows), m_columns(other.m_columns),
      m_format(other.m_format), m_identifier(other.m_identifier), m_data(other.m_data),
      m_min(other.m_min), m_max(other.m_max),
      m_colorMap(other.m_colorMap ? std::make_unique<WT_Color_Map>(*other.m_colorMap) : nullptr) {}

WT_Raster& WT_Raster::operator=(const WT_Raster& other) {
  if (this != &other) {
    // The map is cloned into a local before anything is changed, so if that allocation throws,
    // this raster still has its old contents. The pixel data, the other large copy, comes before
    // the simple fields for the same reason.
    std::unique_ptr<WT_Color_Map> colorMap =
        other.m_colorMap ? std::make_unique<WT_Color_Map>(*other.m_colorMap) : nullptr;
    m_data = other.m_data;
    WT_Drawable::operator=(other);
    m_rows = other.m_rows;
    m_columns = other.m_columns;
    m_format = other.m_format;
    m_identifier = other.m_identifier;
    m_min = other.m_min;
    m_max = other.m_max;
    m_colorMap = std::move(colorMap);
  }
  return *this;
}

WT_Raster::~WT_Raster() = default;

const WT_Color_Map* WT_Raster::color_map() const {
  return m_colorMap.get();
}

// Going through boxOf puts the corners in order, so the box is right even if m_min is not the
// lower corner on both axes.
WT_Logical_Box WT_Raster::bounds(WT_File*) const {
  const WT_Logical_Point corners[2] = {m_min, m_max};
  return boxOf(corners, 2);
}

// The reader uses this to decide whether a colour map stands before the image data. A format added
// or dropped here changes where it looks for the data size.
bool WT_Image::has_color_map(std::int32_t format) {
  return format == Bitonal_Mapped || format == Group3X_Mapped || format == Indexed ||
         format == Mapped;
}

bool WT_PNG_Group4_Image::has_color_map(std::int32_t format) {
  return format == Group4X_Mapped;
}

WT_Logical_Box WT_Contour_Set::bounds(WT_File*) const {
  return boxOf(m_points.data(), m_points.size());
}

// The tilt counts 65536 units to a full turn. Each half extent combines the projections of both
// axes: with major 100, minor 50 and a tilt of 16384, a quarter turn, the half width is 50 and the
// half height 100. Rounding outwards keeps the ellipse inside its box. Start and end angles are
// not considered, so an arc gets the box of its whole ellipse.
WT_Logical_Box WT_Ellipse::bounds(WT_File*) const {
  const double tilt = m_tilt * 2 * std::numbers::pi / 65536;
  const double major = m_major, minor = m_minor;
  const double halfWidth = std::hypot(major * std::cos(tilt), minor * std::sin(tilt));
  const double halfHeight = std::hypot(major * std::sin(tilt), minor * std::cos(tilt));
  return {{clampedCoordinate(std::floor(m_position.x - halfWidth)),
           clampedCoordinate(std::floor(m_position.y - halfHeight))},
          {clampedCoordinate(std::ceil(m_position.x + halfWidth)),
           clampedCoordinate(std::ceil(m_position.y + halfHeight))}};
}

// Without stored corners the text's extent is not known here, so the box shrinks to the insertion
// point.
WT_Logical_Box WT_Text::bounds(WT_File*) const {
  if (m_hasBounds)
    return boxOf(m_bounds.data(), m_bounds.size());
  return {m_position, m_position};
}

WT_Color_Map::WT_Color_Map() : m_colors(kIndexPalette.begin(), kIndexPalette.end()) {}

// An index outside the map gives opaque black, so colour indices from a drawing can be passed
// without a check.
WT_RGBA32 WT_Color_Map::map(int index) const {
  if (index < 0 || index >= size())
    return {0, 0, 0, 255};
  return m_colors[std::size_t(index)];
}

const WT_Dash_Pattern WT_Dash_Pattern::kNull;

const char* WT_Line_Pattern::name_of(std::int32_t id) {
  // Null for 0, for negative ids and for ids from Count up, so callers have to test the result
  // before using it as text.
  return id > 0 && id < Count ? kLinePatternNames[id] : nullptr;
}

const char* WT_BlockRef::name_of(WT_BlockRef_Format format) {
  // Unlike the pattern ids, formats start at 0, so the first entry is a real name. The assertion
  // catches a missing name but not a wrong order.
  static constexpr const char* kNames[] = {
      "Graphics_Hdr", "Overlay_Hdr",  "Redline_Hdr", "Thumbnail", "Preview", "Overlay_Preview",
      "EmbedFont",    "Embed",        "Graphics",    "Overlay",   "Redline", "User",
      "Null",         "Global_Sheet", "Global",      "Signature"};
  static_assert(std::size(kNames) == Format_Count);
  return format >= 0 && format < Format_Count ? kNames[format] : nullptr;
}

const char* WT_Fill_Pattern::name_of(std::int32_t id) {
  return id > 0 && id <= 10 ? kFillPatternNames[id] : nullptr;
}

// Processing hands the object to the file's action for its class; a class without an action
// (one set to null) has nothing done.
#define WT_CLASS(Class, action)                                                                    \
  WT_Result WT_##Class::process(WT_File& file) {                                                   \
    const WT_File::WT_##Class##_Action handler = file.action##_action();                           \
    return handler ? handler(*this, file) : WT_Result::Success;                                    \
  }
#include "platform/dwf/W2dClasses.def"

// Default actions: attributes become the rendition's, the drawing's information its drawing
// information, and drawables do nothing.
#define WT_RENDITION_DEFAULT(Class, member)                                                        \
  WT_Result WT_##Class::default_action(WT_##Class& object, WT_File& file) {                        \
    file.rendition().member() = object;                                                            \
    return WT_Result::Success;                                                                     \
  }
// A replacement action for one of these should store the object as well if reading depends on it:
// when a Fill action does not, the reader goes on making polylines and outline ellipses after fill
// is switched on.
WT_RENDITION_DEFAULT(BlockRef, blockref)
WT_RENDITION_DEFAULT(Color, color)
WT_RENDITION_DEFAULT(Color_Map, color_map)
WT_RENDITION_DEFAULT(Fill, fill)
WT_RENDITION_DEFAULT(Fill_Pattern, fill_pattern)
WT_RENDITION_DEFAULT(Font, font)
WT_RENDITION_DEFAULT(Layer, layer)
WT_RENDITION_DEFAULT(Line_Pattern, line_pattern)
WT_RENDITION_DEFAULT(Dash_Pattern, dash_pattern)
WT_RENDITION_DEFAULT(Line_Style, line_style)
WT_RENDITION_DEFAULT(Line_Weight, line_weight)
WT_RENDITION_DEFAULT(Visibility, visibility)
WT_RENDITION_DEFAULT(URL, url)
WT_RENDITION_DEFAULT(Object_Node, object_node)
WT_RENDITION_DEFAULT(Viewport, viewport)
#undef WT_RENDITION_DEFAULT

#define WT_INFORMATION_DEFAULT(Class, member)                                                      \
  WT_Result WT_##Class::default_action(WT_##Class& object, WT_File& file) {                        \
    file.rendition().drawing_info().member() = object;                                             \
    return WT_Result::Success;                                                                     \
  }
WT_INFORMATION_DEFAULT(Units, units)
WT_INFORMATION_DEFAULT(Plot_Info, plot_info)
WT_INFORMATION_DEFAULT(Background, background)
WT_INFORMATION_DEFAULT(View, view)
WT_INFORMATION_DEFAULT(Author, author)
WT_INFORMATION_DEFAULT(Comments, comments)
WT_INFORMATION_DEFAULT(Copyright, copyright)
WT_INFORMATION_DEFAULT(Creator, creator)
WT_INFORMATION_DEFAULT(Description, description)
WT_INFORMATION_DEFAULT(Keywords, keywords)
WT_INFORMATION_DEFAULT(Source_Filename, source_filename)
WT_INFORMATION_DEFAULT(Subject, subject)
WT_INFORMATION_DEFAULT(Title, title)
WT_INFORMATION_DEFAULT(Creation_Time, creation_time)
WT_INFORMATION_DEFAULT(Modification_Time, modification_time)
WT_INFORMATION_DEFAULT(Source_Creation_Time, source_creation_time)
WT_INFORMATION_DEFAULT(Source_Modification_Time, source_modification_time)
#undef WT_INFORMATION_DEFAULT

WT_Result WT_Named_View::default_action(WT_Named_View& object, WT_File& file) {
  // Appended rather than assigned, since a drawing may name several views.
  file.rendition().drawing_info().named_views().push_back(object);
  return WT_Result::Success;
}

// The action exists even though it does nothing, because WT_File's constructor takes its address
// for each class in the list.
#define WT_DRAWABLE_DEFAULT(Class)                                                                 \
  WT_Result WT_##Class::default_action(WT_##Class&, WT_File&) {                                    \
    return WT_Result::Success;                                                                     \
  }
WT_DRAWABLE_DEFAULT(Polyline)
WT_DRAWABLE_DEFAULT(Polygon)
WT_DRAWABLE_DEFAULT(Polymarker)
WT_DRAWABLE_DEFAULT(Polytriangle)
WT_DRAWABLE_DEFAULT(Contour_Set)
WT_DRAWABLE_DEFAULT(Outline_Ellipse)
WT_DRAWABLE_DEFAULT(Filled_Ellipse)
WT_DRAWABLE_DEFAULT(Text)
WT_DRAWABLE_DEFAULT(Gouraud_Polyline)
WT_DRAWABLE_DEFAULT(Gouraud_Polytriangle)
WT_DRAWABLE_DEFAULT(Image)
WT_DRAWABLE_DEFAULT(PNG_Group4_Image)
#undef WT_DRAWABLE_DEFAULT

void lumdex::dwf::ObjectSource::markMaterialized(WT_Object& object) {
  // W2dReader::next calls this for each object it returns, so an action already finds the mark
  // set.
  object.m_materialized = true;
}
