#pragma once
// The objects of a W2D stream. A WT_File materializes each object it reads and hands it to the
// action set for its class: drawables (point sets, ellipses, contour sets, text), attributes that
// the rendition keeps (colour, layer, font, line and fill styles, visibility, URLs, object nodes,
// viewport) and the drawing's information (units, plot info, background, views, metadata).
//
// Angles are 16-bit W2D units: ellipse tilt, start and end in 2π/65536; font rotation and oblique
// in 2π/65636. Font width scale and spacing are in 1/1024.

#include "platform/dwf/W2dTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class WT_File;

namespace lumdex::dwf {
class ObjectSource;
} // namespace lumdex::dwf

#define WT_CLASS(Class, action) class WT_##Class;
#include "platform/dwf/W2dClasses.def"

class WT_Object {
public:
  enum WT_ID {
#define WT_CLASS(Class, action) Class##_ID,
#include "platform/dwf/W2dClasses.def"
  };
  enum WT_Type { Attribute, Drawable, Informational };

  virtual ~WT_Object() = default;
  virtual WT_ID object_id() const = 0;
  virtual WT_Type object_type() const = 0;
  // Hands the object to its class's action on the file.
  virtual WT_Result process(WT_File& file) = 0;
  // Set when the object was read from a stream (and kept by the copies the rendition holds).
  bool materialized() const {
    return m_materialized;
  }

protected:
  WT_Object() = default;
  WT_Object(const WT_Object&) = default;
  WT_Object& operator=(const WT_Object&) = default;

private:
  friend class lumdex::dwf::ObjectSource;
  bool m_materialized = false;
};

// Declares what every concrete class has: its id, its processing and its default action, which
// is the file's action for the class until another is set.
#define WT_OBJECT_MEMBERS(Class)                                                                   \
  WT_ID object_id() const override {                                                               \
    return Class##_ID;                                                                             \
  }                                                                                                \
  WT_Result process(WT_File& file) override;                                                       \
  static WT_Result default_action(WT_##Class& object, WT_File& file)

class WT_Attribute : public WT_Object {
public:
  WT_Type object_type() const override { return Attribute; }
};

class WT_Drawable : public WT_Object {
public:
  WT_Type object_type() const override { return Drawable; }
  // The smallest box around what the object draws, in logical coordinates.
  virtual WT_Logical_Box bounds(WT_File* file) const = 0;
};

class WT_Informational : public WT_Object {
public:
  WT_Type object_type() const override { return Informational; }
};

// ---------------------------------------------------------------------------------------------
// Drawables

class WT_Point_Set : public WT_Drawable {
public:
  WT_Point_Set() = default;
  explicit WT_Point_Set(std::vector<WT_Logical_Point> points) : m_points(std::move(points)) {}
  int count() const { return int(m_points.size()); }
  const WT_Logical_Point* points() const { return m_points.data(); }
  WT_Logical_Box bounds(WT_File* file) const override;

private:
  std::vector<WT_Logical_Point> m_points;
};

class WT_Polyline : public WT_Point_Set {
public:
  using WT_Point_Set::WT_Point_Set;
  WT_OBJECT_MEMBERS(Polyline);
};

// A polyline read while fill is on.
class WT_Polygon : public WT_Point_Set {
public:
  using WT_Point_Set::WT_Point_Set;
  WT_OBJECT_MEMBERS(Polygon);
};

class WT_Polymarker : public WT_Point_Set {
public:
  using WT_Point_Set::WT_Point_Set;
  WT_OBJECT_MEMBERS(Polymarker);
};

// A triangle strip: points i, i + 1, i + 2 make triangle i.
class WT_Polytriangle : public WT_Point_Set {
public:
  using WT_Point_Set::WT_Point_Set;
  WT_OBJECT_MEMBERS(Polytriangle);
};

// Closed contours sharing one point list: contour i has counts()[i] points, following those of
// the contours before it. The counts add up to total_points().
class WT_Contour_Set : public WT_Drawable {
public:
  WT_Contour_Set() = default;
  WT_Contour_Set(std::vector<std::int32_t> counts, std::vector<WT_Logical_Point> points)
      : m_counts(std::move(counts)), m_points(std::move(points)) {}
  int contours() const { return int(m_counts.size()); }
  const std::int32_t* counts() const { return m_counts.data(); }
  int total_points() const { return int(m_points.size()); }
  const WT_Logical_Point* points() const { return m_points.data(); }
  WT_Logical_Box bounds(WT_File* file) const override;
  WT_OBJECT_MEMBERS(Contour_Set);

private:
  std::vector<std::int32_t> m_counts;
  std::vector<WT_Logical_Point> m_points;
};

// An ellipse or arc: centre, radii, start and end (equal: the whole curve) and tilt of the major
// axis, the angles in 2π/65536. Circles are ellipses of equal radii.
class WT_Ellipse : public WT_Drawable {
public:
  WT_Ellipse() = default;
  WT_Ellipse(WT_Logical_Point position, std::int32_t majorRadius, std::int32_t minorRadius,
             std::uint16_t start = 0, std::uint16_t end = 0, std::uint16_t tilt = 0)
      : m_position(position), m_major(majorRadius), m_minor(minorRadius), m_start(start),
        m_end(end), m_tilt(tilt) {}
  const WT_Logical_Point& position() const { return m_position; }
  std::int32_t major_radius() const { return m_major; }
  std::int32_t minor_radius() const { return m_minor; }
  std::uint16_t start_angle() const { return m_start; }
  std::uint16_t end_angle() const { return m_end; }
  std::uint16_t tilt() const { return m_tilt; }
  // The box of the whole tilted ellipse (an arc lies inside it).
  WT_Logical_Box bounds(WT_File* file) const override;

private:
  WT_Logical_Point m_position;
  std::int32_t m_major = 0;
  std::int32_t m_minor = 0;
  std::uint16_t m_start = 0;
  std::uint16_t m_end = 0;
  std::uint16_t m_tilt = 0;
};

class WT_Outline_Ellipse : public WT_Ellipse {
public:
  using WT_Ellipse::WT_Ellipse;
  WT_OBJECT_MEMBERS(Outline_Ellipse);
};

// An ellipse read while fill is on.
class WT_Filled_Ellipse : public WT_Ellipse {
public:
  using WT_Ellipse::WT_Ellipse;
  WT_OBJECT_MEMBERS(Filled_Ellipse);
};

// Points with one colour each: a polyline, or a triangle strip whose colours blend over each
// triangle.
class WT_Gouraud_Point_Set : public WT_Drawable {
public:
  WT_Gouraud_Point_Set() = default;
  WT_Gouraud_Point_Set(std::vector<WT_Logical_Point> points, std::vector<WT_RGBA32> colors)
      : m_points(std::move(points)), m_colors(std::move(colors)) {}
  int count() const { return int(m_points.size()); }
  const WT_Logical_Point* points() const { return m_points.data(); }
  // One colour per point.
  const WT_RGBA32* colors() const { return m_colors.data(); }
  WT_Logical_Box bounds(WT_File* file) const override;

private:
  std::vector<WT_Logical_Point> m_points;
  std::vector<WT_RGBA32> m_colors;
};

class WT_Gouraud_Polyline : public WT_Gouraud_Point_Set {
public:
  using WT_Gouraud_Point_Set::WT_Gouraud_Point_Set;
  WT_OBJECT_MEMBERS(Gouraud_Polyline);
};

// A triangle strip: points i, i + 1, i + 2 make triangle i.
class WT_Gouraud_Polytriangle : public WT_Gouraud_Point_Set {
public:
  using WT_Gouraud_Point_Set::WT_Gouraud_Point_Set;
  WT_OBJECT_MEMBERS(Gouraud_Polytriangle);
};

// What both image classes carry: the pixel grid, the corners it is stretched between, the
// identifier that lets images share their pixels, an optional colour map, and the image's bytes
// as stored (not decoded).
class WT_Raster : public WT_Drawable {
public:
  std::uint16_t columns() const { return m_columns; }
  std::uint16_t rows() const { return m_rows; }
  const WT_Logical_Point& min_corner() const { return m_min; }
  const WT_Logical_Point& max_corner() const { return m_max; }
  std::int32_t identifier() const { return m_identifier; }
  // Null for formats without a colour map.
  const WT_Color_Map* color_map() const;
  std::int32_t data_size() const { return std::int32_t(m_data.size()); }
  // Null when the image has no bytes.
  const std::uint8_t* data() const { return m_data.empty() ? nullptr : m_data.data(); }
  WT_Logical_Box bounds(WT_File* file) const override;

protected:
  WT_Raster();
  WT_Raster(std::uint16_t rows, std::uint16_t columns, std::int32_t format, std::int32_t identifier,
            const WT_Color_Map* colorMap, std::vector<std::uint8_t> data, WT_Logical_Point min,
            WT_Logical_Point max);
  WT_Raster(const WT_Raster& other);
  WT_Raster& operator=(const WT_Raster& other);
  ~WT_Raster() override;
  std::int32_t format_code() const { return m_format; }

private:
  std::uint16_t m_rows = 0;
  std::uint16_t m_columns = 0;
  std::int32_t m_format = 0;
  std::int32_t m_identifier = 0;
  std::vector<std::uint8_t> m_data;
  WT_Logical_Point m_min;
  WT_Logical_Point m_max;
  std::unique_ptr<WT_Color_Map> m_colorMap;
};

class WT_Image : public WT_Raster {
public:
  enum WT_Image_Format {
    Bitonal_Mapped = 2,
    Group3X_Mapped = 3,
    Indexed = 4,
    Mapped = 5,
    RGB = 6,
    RGBA = 7,
    JPEG = 8
  };
  WT_Image() = default;
  WT_Image(std::uint16_t rows, std::uint16_t columns, WT_Image_Format format,
           std::int32_t identifier, const WT_Color_Map* colorMap, std::vector<std::uint8_t> data,
           WT_Logical_Point min, WT_Logical_Point max)
      : WT_Raster(rows, columns, format, identifier, colorMap, std::move(data), min, max) {}
  WT_Image_Format format() const { return WT_Image_Format(format_code()); }
  // Whether the format stores a colour map.
  static bool has_color_map(std::int32_t format);
  WT_OBJECT_MEMBERS(Image);
};

class WT_PNG_Group4_Image : public WT_Raster {
public:
  enum WT_Image_Format { Group4 = 9, PNG = 12, Group4X_Mapped = 13 };
  WT_PNG_Group4_Image() = default;
  WT_PNG_Group4_Image(std::uint16_t rows, std::uint16_t columns, WT_Image_Format format,
                      std::int32_t identifier, const WT_Color_Map* colorMap,
                      std::vector<std::uint8_t> data, WT_Logical_Point min, WT_Logical_Point max)
      : WT_Raster(rows, columns, format, identifier, colorMap, std::move(data), min, max) {}
  WT_Image_Format format() const { return WT_Image_Format(format_code()); }
  static bool has_color_map(std::int32_t format);
  WT_OBJECT_MEMBERS(PNG_Group4_Image);
};

class WT_Text : public WT_Drawable {
public:
  WT_Text() = default;
  WT_Text(WT_Logical_Point position, WT_String text) : m_position(position), m_text(text) {}

  const WT_Logical_Point& position() const { return m_position; }
  const WT_String& string() const { return m_text; }
  // The quadrilateral around the text, corners from its base-line start counter-clockwise.
  bool has_text_bounds() const { return m_hasBounds; }
  const std::array<WT_Logical_Point, 4>& text_bounds() const { return m_bounds; }
  void set_text_bounds(const std::array<WT_Logical_Point, 4>& corners) {
    m_bounds = corners;
    m_hasBounds = true;
  }
  // Character positions under a line above or below the text.
  const std::vector<std::uint16_t>& overscore() const { return m_overscore; }
  const std::vector<std::uint16_t>& underscore() const { return m_underscore; }
  void set_overscore(std::vector<std::uint16_t> positions) { m_overscore = std::move(positions); }
  void set_underscore(std::vector<std::uint16_t> positions) { m_underscore = std::move(positions); }
  // The box of the quadrilateral, or the position alone.
  WT_Logical_Box bounds(WT_File* file) const override;
  WT_OBJECT_MEMBERS(Text);

private:
  WT_Logical_Point m_position;
  WT_String m_text;
  bool m_hasBounds = false;
  std::array<WT_Logical_Point, 4> m_bounds{};
  std::vector<std::uint16_t> m_overscore;
  std::vector<std::uint16_t> m_underscore;
};

// ---------------------------------------------------------------------------------------------
// Attributes of the rendition

// The colours colour indexes stand for: 256 entries (the default map is the 256-colour index
// palette of CAD drawings).
class WT_Color_Map : public WT_Attribute {
public:
  WT_Color_Map();
  explicit WT_Color_Map(std::vector<WT_RGBA32> colors) : m_colors(std::move(colors)) {}
  int size() const { return int(m_colors.size()); }
  // Entry `index`, opaque black outside the map.
  WT_RGBA32 map(int index) const;
  WT_OBJECT_MEMBERS(Color_Map);

private:
  std::vector<WT_RGBA32> m_colors;
};

class WT_Color : public WT_Attribute {
public:
  // Opaque white, no index.
  WT_Color() : m_rgba{255, 255, 255, 255} {}
  explicit WT_Color(WT_RGBA32 rgba) : m_rgba(rgba) {}
  // Entry `index` of the map.
  WT_Color(std::int32_t index, const WT_Color_Map& map) : m_rgba(map.map(index)), m_index(index) {}
  const WT_RGBA32& rgba() const { return m_rgba; }
  // The map index the colour was given by, -1 for a colour given by its channels.
  std::int32_t index() const { return m_index; }
  WT_OBJECT_MEMBERS(Color);

private:
  WT_RGBA32 m_rgba;
  std::int32_t m_index = -1;
};

// Whether polylines, circles and ellipses are read as filled shapes.
class WT_Fill : public WT_Attribute {
public:
  explicit WT_Fill(bool fill = false) : m_fill(fill) {}
  bool fill() const { return m_fill; }
  WT_OBJECT_MEMBERS(Fill);

private:
  bool m_fill;
};

class WT_Visibility : public WT_Attribute {
public:
  explicit WT_Visibility(bool visible = true) : m_visible(visible) {}
  bool visible() const { return m_visible; }
  WT_OBJECT_MEMBERS(Visibility);

private:
  bool m_visible;
};

// Line weight in logical units.
class WT_Line_Weight : public WT_Attribute {
public:
  explicit WT_Line_Weight(std::int32_t weight = 0) : m_weight(weight) {}
  std::int32_t weight_value() const { return m_weight; }
  WT_OBJECT_MEMBERS(Line_Weight);

private:
  std::int32_t m_weight;
};

// One of the format's 36 named line patterns, by number.
class WT_Line_Pattern : public WT_Attribute {
public:
  static constexpr std::int32_t Solid = 1;
  static constexpr std::int32_t Count = 36;
  explicit WT_Line_Pattern(std::int32_t id = Solid) : m_id(id) {}
  std::int32_t pattern_id() const { return m_id; }
  // The pattern's name in the stream ("Solid", "Dashed" …), null for a number outside 1 .. 35.
  static const char* name_of(std::int32_t id);
  WT_OBJECT_MEMBERS(Line_Pattern);

private:
  std::int32_t m_id;
};

// A user-defined dash pattern: a number and alternating dash and gap lengths. Number -1 is the
// null pattern, which leaves the line pattern in force.
class WT_Dash_Pattern : public WT_Attribute {
public:
  static const WT_Dash_Pattern kNull;
  WT_Dash_Pattern() = default;
  WT_Dash_Pattern(std::int32_t number, std::vector<std::int16_t> values)
      : m_number(number), m_values(std::move(values)) {}
  std::int32_t number() const { return m_number; }
  int length() const { return int(m_values.size()); }
  const std::int16_t* pattern() const { return m_values.data(); }
  bool is_null() const { return m_number == -1; }
  friend bool operator==(const WT_Dash_Pattern& left, const WT_Dash_Pattern& right) {
    return left.m_number == right.m_number && left.m_values == right.m_values;
  }
  WT_OBJECT_MEMBERS(Dash_Pattern);

private:
  std::int32_t m_number = -1;
  std::vector<std::int16_t> m_values;
};

// The scale of a line or fill pattern.
class WT_Pattern_Scale {
public:
  explicit WT_Pattern_Scale(double value = 1.0) : m_value(value) {}
  double value() const { return m_value; }
  friend bool operator==(const WT_Pattern_Scale&, const WT_Pattern_Scale&) = default;

private:
  double m_value;
};

class WT_Line_Style : public WT_Attribute {
public:
  const WT_Pattern_Scale& pattern_scale() const { return m_patternScale; }
  void set_pattern_scale(WT_Pattern_Scale scale) { m_patternScale = scale; }
  WT_OBJECT_MEMBERS(Line_Style);

private:
  WT_Pattern_Scale m_patternScale;
};

// One of the format's fill patterns, by number: 1 solid, 2 checkerboard, 3 crosshatch, 4
// diamonds, 5 horizontal bars, 6 slant left, 7 slant right, 8 square dots, 9 vertical bars, 10
// user defined.
class WT_Fill_Pattern : public WT_Attribute {
public:
  static constexpr std::int32_t Solid = 1;
  explicit WT_Fill_Pattern(std::int32_t id = Solid, WT_Pattern_Scale scale = WT_Pattern_Scale())
      : m_id(id), m_scale(scale) {}
  std::int32_t pattern_id() const { return m_id; }
  const WT_Pattern_Scale& pattern_scale() const { return m_scale; }
  // The pattern's name in the stream, null for a number outside 1 .. 10.
  static const char* name_of(std::int32_t id);
  WT_OBJECT_MEMBERS(Fill_Pattern);

private:
  std::int32_t m_id;
  WT_Pattern_Scale m_scale;
};

class WT_Layer : public WT_Attribute {
public:
  WT_Layer() = default;
  WT_Layer(std::int32_t number, WT_String name) : m_number(number), m_name(std::move(name)) {}
  std::int32_t layer_num() const { return m_number; }
  // The name the layer number was defined with in the stream.
  const WT_String& layer_name() const { return m_name; }
  WT_OBJECT_MEMBERS(Layer);

private:
  std::int32_t m_number = 0;
  WT_String m_name;
};

// The kind of block the objects that follow belong to, e.g. a sheet's thumbnail, whose
// objects a reader of the sheet's graphics passes over. Read from "(BlockRef <format> …)"; the
// other operands are read past.
class WT_BlockRef : public WT_Attribute {
public:
  enum WT_BlockRef_Format {
    Graphics_Hdr,
    Overlay_Hdr,
    Redline_Hdr,
    Thumbnail,
    Preview,
    Overlay_Preview,
    EmbedFont,
    Embed,
    Graphics,
    Overlay,
    Redline,
    User,
    Null,
    Global_Sheet,
    Global,
    Signature,
    Format_Count
  };
  WT_BlockRef() = default;
  explicit WT_BlockRef(WT_BlockRef_Format format) : m_format(format) {}
  WT_BlockRef_Format get_format() const { return m_format; }
  // The format's name in a stream ("Thumbnail"), null outside the enumeration.
  static const char* name_of(WT_BlockRef_Format format);
  WT_OBJECT_MEMBERS(BlockRef);

private:
  WT_BlockRef_Format m_format = Null;
};

// The object node drawables belong to; -1: none.
class WT_Object_Node : public WT_Attribute {
public:
  WT_Object_Node() = default;
  WT_Object_Node(std::int32_t number, WT_String name) : m_number(number), m_name(std::move(name)) {}
  std::int32_t object_node_num() const { return m_number; }
  const WT_String& object_node_name() const { return m_name; }
  WT_OBJECT_MEMBERS(Object_Node);

private:
  std::int32_t m_number = -1;
  WT_String m_name;
};

class WT_URL_Item {
public:
  WT_URL_Item() = default;
  WT_URL_Item(std::int32_t index, WT_String address, WT_String friendlyName)
      : m_index(index), m_address(std::move(address)), m_friendlyName(std::move(friendlyName)) {}
  std::int32_t index() const { return m_index; }
  const WT_String& address() const { return m_address; }
  const WT_String& friendly_name() const { return m_friendlyName; }
  friend bool operator==(const WT_URL_Item&, const WT_URL_Item&) = default;

private:
  std::int32_t m_index = 0;
  WT_String m_address;
  WT_String m_friendlyName;
};

// The links drawables carry; empty: none.
class WT_URL : public WT_Attribute {
public:
  WT_URL() = default;
  explicit WT_URL(std::vector<WT_URL_Item> items) : m_items(std::move(items)) {}
  const std::vector<WT_URL_Item>& items() const { return m_items; }
  bool empty() const { return m_items.empty(); }
  WT_OBJECT_MEMBERS(URL);

private:
  std::vector<WT_URL_Item> m_items;
};

// Font options: each a value the font object holds and a stream may set alone.
class WT_Font_Option_Font_Name {
public:
  const WT_String& font_name() const { return m_name; }
  void set(WT_String name) { m_name = std::move(name); }

private:
  WT_String m_name;
};

template <class Value, Value Default>
class WT_Font_Option_Value {
public:
  Value value() const { return m_value; }
  void set(Value value) { m_value = value; }
  operator Value() const { return m_value; }

private:
  Value m_value = Default;
};

class WT_Font_Option_Charset : public WT_Font_Option_Value<std::uint8_t, 1> {};
class WT_Font_Option_Pitch : public WT_Font_Option_Value<std::uint8_t, 0> {};
class WT_Font_Option_Family : public WT_Font_Option_Value<std::uint8_t, 0> {};
// Height in logical units.
class WT_Font_Option_Height : public WT_Font_Option_Value<std::int32_t, 0> {};
// 2π/65636 units.
class WT_Font_Option_Rotation : public WT_Font_Option_Value<std::uint16_t, 0> {};
// 1/1024 units.
class WT_Font_Option_Width_Scale : public WT_Font_Option_Value<std::uint16_t, 1024> {};
// 2π/65636 units.
class WT_Font_Option_Oblique : public WT_Font_Option_Value<std::uint16_t, 0> {};
// 1/1024 units.
class WT_Font_Option_Spacing : public WT_Font_Option_Value<std::uint16_t, 1024> {};
// Bit 0 vertical, bit 1 backwards, bit 2 upside down, bit 3 underlined, bit 4 overlined, bit
// 0x2000: the text carries its own bounds.
class WT_Font_Option_Flags : public WT_Font_Option_Value<std::int32_t, 0> {};

class WT_Font_Option_Style {
public:
  static constexpr std::uint8_t Bold = 1;
  static constexpr std::uint8_t Italic = 2;
  static constexpr std::uint8_t Underlined = 4;
  bool bold() const { return m_style & Bold; }
  bool italic() const { return m_style & Italic; }
  bool underlined() const { return m_style & Underlined; }
  std::uint8_t style() const { return m_style; }
  void set(std::uint8_t style) { m_style = style & (Bold | Italic | Underlined); }

private:
  std::uint8_t m_style = 0;
};

class WT_Font : public WT_Attribute {
public:
  WT_Font_Option_Font_Name& font_name() { return m_name; }
  const WT_Font_Option_Font_Name& font_name() const { return m_name; }
  WT_Font_Option_Charset& charset() { return m_charset; }
  const WT_Font_Option_Charset& charset() const { return m_charset; }
  WT_Font_Option_Pitch& pitch() { return m_pitch; }
  const WT_Font_Option_Pitch& pitch() const { return m_pitch; }
  WT_Font_Option_Family& family() { return m_family; }
  const WT_Font_Option_Family& family() const { return m_family; }
  WT_Font_Option_Style& style() { return m_style; }
  const WT_Font_Option_Style& style() const { return m_style; }
  WT_Font_Option_Height& height() { return m_height; }
  const WT_Font_Option_Height& height() const { return m_height; }
  WT_Font_Option_Rotation& rotation() { return m_rotation; }
  const WT_Font_Option_Rotation& rotation() const { return m_rotation; }
  WT_Font_Option_Width_Scale& width_scale() { return m_widthScale; }
  const WT_Font_Option_Width_Scale& width_scale() const { return m_widthScale; }
  WT_Font_Option_Oblique& oblique() { return m_oblique; }
  const WT_Font_Option_Oblique& oblique() const { return m_oblique; }
  WT_Font_Option_Spacing& spacing() { return m_spacing; }
  const WT_Font_Option_Spacing& spacing() const { return m_spacing; }
  WT_Font_Option_Flags& flags() { return m_flags; }
  const WT_Font_Option_Flags& flags() const { return m_flags; }
  WT_OBJECT_MEMBERS(Font);

private:
  WT_Font_Option_Font_Name m_name;
  WT_Font_Option_Charset m_charset;
  WT_Font_Option_Pitch m_pitch;
  WT_Font_Option_Family m_family;
  WT_Font_Option_Style m_style;
  WT_Font_Option_Height m_height;
  WT_Font_Option_Rotation m_rotation;
  WT_Font_Option_Width_Scale m_widthScale;
  WT_Font_Option_Oblique m_oblique;
  WT_Font_Option_Spacing m_spacing;
  WT_Font_Option_Flags m_flags;
};

// ---------------------------------------------------------------------------------------------
// The drawing's information

// The drawing's units: a name and the 4 x 4 transform from logical coordinates to them.
class WT_Units : public WT_Informational {
public:
  WT_Units() = default;
  WT_Units(WT_String units, const WT_Matrix& transform)
      : m_units(std::move(units)), m_transform(transform) {}
  const WT_String& units() const { return m_units; }
  const WT_Matrix& transform() const { return m_transform; }
  WT_OBJECT_MEMBERS(Units);

private:
  WT_String m_units;
  WT_Matrix m_transform;
};

// A clip region with its own units, inside which the following drawables lie.
class WT_Viewport : public WT_Attribute {
public:
  WT_Viewport() = default;
  WT_Viewport(WT_String name, std::optional<WT_Contour_Set> contour,
              std::optional<WT_Units> units = std::nullopt)
      : m_name(std::move(name)), m_contour(std::move(contour)), m_units(std::move(units)) {}
  const WT_String& name() const { return m_name; }
  // Null for a viewport without a contour.
  const WT_Contour_Set* contour() const { return m_contour ? &*m_contour : nullptr; }
  const WT_Units* viewport_units() const { return m_units ? &*m_units : nullptr; }
  WT_OBJECT_MEMBERS(Viewport);

private:
  WT_String m_name;
  std::optional<WT_Contour_Set> m_contour;
  std::optional<WT_Units> m_units;
};

class WT_Plot_Info : public WT_Informational {
public:
  enum Paper_Units { Inches, Millimeters };
  WT_Plot_Info() = default;
  WT_Plot_Info(bool visible, std::int32_t rotation, Paper_Units units, double width, double height,
               WT_Point2D lowerLeft, WT_Point2D upperRight, const WT_Matrix2D& transform)
      : m_visible(visible), m_rotation(rotation), m_units(units), m_width(width), m_height(height),
        m_lowerLeft(lowerLeft), m_upperRight(upperRight), m_transform(transform) {}
  bool visible() const { return m_visible; }
  // Degrees: 0, 90, 180 or 270.
  std::int32_t rotation() const { return m_rotation; }
  Paper_Units paper_units() const { return m_units; }
  double paper_width() const { return m_width; }
  double paper_height() const { return m_height; }
  // The printable area's corners on the paper.
  const WT_Point2D& lower_left() const { return m_lowerLeft; }
  const WT_Point2D& upper_right() const { return m_upperRight; }
  // Logical coordinates to paper units.
  const WT_Matrix2D& transform() const { return m_transform; }
  WT_OBJECT_MEMBERS(Plot_Info);

private:
  bool m_visible = true;
  std::int32_t m_rotation = 0;
  Paper_Units m_units = Inches;
  double m_width = 0;
  double m_height = 0;
  WT_Point2D m_lowerLeft;
  WT_Point2D m_upperRight;
  WT_Matrix2D m_transform;
};

class WT_Background : public WT_Informational {
public:
  WT_Background() = default;
  explicit WT_Background(const WT_Color& color) : m_color(color) {}
  const WT_Color& color() const { return m_color; }
  WT_OBJECT_MEMBERS(Background);

private:
  WT_Color m_color;
};

// The initial view: a box, or the name of a named view.
class WT_View : public WT_Informational {
public:
  WT_View() = default;
  explicit WT_View(const WT_Logical_Box& view) : m_view(view) {}
  explicit WT_View(WT_String name) : m_name(std::move(name)) {}
  const WT_Logical_Box& view() const { return m_view; }
  const WT_String& name() const { return m_name; }
  WT_OBJECT_MEMBERS(View);

private:
  WT_Logical_Box m_view;
  WT_String m_name;
};

class WT_Named_View : public WT_Informational {
public:
  WT_Named_View() = default;
  WT_Named_View(const WT_Logical_Box& view, WT_String name)
      : m_view(view), m_name(std::move(name)) {}
  const WT_Logical_Box& view() const { return m_view; }
  const WT_String& name() const { return m_name; }
  WT_OBJECT_MEMBERS(Named_View);

private:
  WT_Logical_Box m_view;
  WT_String m_name;
};

// A line of text about the drawing.
class WT_Text_Information : public WT_Informational {
public:
  WT_Text_Information() = default;
  explicit WT_Text_Information(WT_String text) : m_text(std::move(text)) {}
  const WT_String& string() const { return m_text; }

private:
  WT_String m_text;
};

// A moment: seconds since 1970, its text and a GUID.
class WT_Timestamp : public WT_Text_Information {
public:
  WT_Timestamp() = default;
  WT_Timestamp(std::int64_t seconds, WT_String text, WT_String guid)
      : WT_Text_Information(std::move(text)), m_seconds(seconds), m_guid(std::move(guid)) {}
  std::int64_t seconds() const { return m_seconds; }
  const WT_String& guid() const { return m_guid; }

private:
  std::int64_t m_seconds = 0;
  WT_String m_guid;
};

#define WT_TEXT_INFORMATION(Class, Base)                                                           \
  class WT_##Class : public Base {                                                                 \
  public:                                                                                          \
    using Base::Base;                                                                              \
    WT_OBJECT_MEMBERS(Class);                                                                      \
  };
WT_TEXT_INFORMATION(Author, WT_Text_Information)
WT_TEXT_INFORMATION(Comments, WT_Text_Information)
WT_TEXT_INFORMATION(Copyright, WT_Text_Information)
WT_TEXT_INFORMATION(Creator, WT_Text_Information)
WT_TEXT_INFORMATION(Description, WT_Text_Information)
WT_TEXT_INFORMATION(Keywords, WT_Text_Information)
WT_TEXT_INFORMATION(Source_Filename, WT_Text_Information)
WT_TEXT_INFORMATION(Subject, WT_Text_Information)
WT_TEXT_INFORMATION(Title, WT_Text_Information)
WT_TEXT_INFORMATION(Creation_Time, WT_Timestamp)
WT_TEXT_INFORMATION(Modification_Time, WT_Timestamp)
WT_TEXT_INFORMATION(Source_Creation_Time, WT_Timestamp)
WT_TEXT_INFORMATION(Source_Modification_Time, WT_Timestamp)
#undef WT_TEXT_INFORMATION

#undef WT_OBJECT_MEMBERS

// ---------------------------------------------------------------------------------------------
// The rendition: the attributes in force, which the default actions update.

// What the stream told of the drawing.
class WT_Drawing_Info {
public:
  WT_Units& units() { return m_units; }
  const WT_Units& units() const { return m_units; }
  WT_Plot_Info& plot_info() { return m_plotInfo; }
  const WT_Plot_Info& plot_info() const { return m_plotInfo; }
  WT_Background& background() { return m_background; }
  const WT_Background& background() const { return m_background; }
  WT_View& view() { return m_view; }
  const WT_View& view() const { return m_view; }
  std::vector<WT_Named_View>& named_views() { return m_namedViews; }
  const std::vector<WT_Named_View>& named_views() const { return m_namedViews; }
#define WT_INFORMATION(Class, member)                                                              \
  WT_##Class& member() {                                                                           \
    return m_##member;                                                                             \
  }                                                                                                \
  const WT_##Class& member() const {                                                               \
    return m_##member;                                                                             \
  }
  WT_INFORMATION(Author, author)
  WT_INFORMATION(Comments, comments)
  WT_INFORMATION(Copyright, copyright)
  WT_INFORMATION(Creator, creator)
  WT_INFORMATION(Description, description)
  WT_INFORMATION(Keywords, keywords)
  WT_INFORMATION(Source_Filename, source_filename)
  WT_INFORMATION(Subject, subject)
  WT_INFORMATION(Title, title)
  WT_INFORMATION(Creation_Time, creation_time)
  WT_INFORMATION(Modification_Time, modification_time)
  WT_INFORMATION(Source_Creation_Time, source_creation_time)
  WT_INFORMATION(Source_Modification_Time, source_modification_time)
#undef WT_INFORMATION

private:
  WT_Units m_units;
  WT_Plot_Info m_plotInfo;
  WT_Background m_background;
  WT_View m_view;
  std::vector<WT_Named_View> m_namedViews;
  WT_Author m_author;
  WT_Comments m_comments;
  WT_Copyright m_copyright;
  WT_Creator m_creator;
  WT_Description m_description;
  WT_Keywords m_keywords;
  WT_Source_Filename m_source_filename;
  WT_Subject m_subject;
  WT_Title m_title;
  WT_Creation_Time m_creation_time;
  WT_Modification_Time m_modification_time;
  WT_Source_Creation_Time m_source_creation_time;
  WT_Source_Modification_Time m_source_modification_time;
};

class WT_Rendition {
public:
#define WT_RENDITION_ATTRIBUTE(Class, member)                                                      \
  WT_##Class& member() {                                                                           \
    return m_##member;                                                                             \
  }                                                                                                \
  const WT_##Class& member() const {                                                               \
    return m_##member;                                                                             \
  }
  WT_RENDITION_ATTRIBUTE(BlockRef, blockref)
  WT_RENDITION_ATTRIBUTE(Color, color)
  WT_RENDITION_ATTRIBUTE(Color_Map, color_map)
  WT_RENDITION_ATTRIBUTE(Fill, fill)
  WT_RENDITION_ATTRIBUTE(Fill_Pattern, fill_pattern)
  WT_RENDITION_ATTRIBUTE(Font, font)
  WT_RENDITION_ATTRIBUTE(Layer, layer)
  WT_RENDITION_ATTRIBUTE(Line_Pattern, line_pattern)
  WT_RENDITION_ATTRIBUTE(Dash_Pattern, dash_pattern)
  WT_RENDITION_ATTRIBUTE(Line_Style, line_style)
  WT_RENDITION_ATTRIBUTE(Line_Weight, line_weight)
  WT_RENDITION_ATTRIBUTE(Visibility, visibility)
  WT_RENDITION_ATTRIBUTE(URL, url)
  WT_RENDITION_ATTRIBUTE(Object_Node, object_node)
  WT_RENDITION_ATTRIBUTE(Viewport, viewport)
  WT_RENDITION_ATTRIBUTE(Drawing_Info, drawing_info)
#undef WT_RENDITION_ATTRIBUTE

private:
  WT_BlockRef m_blockref;
  WT_Color m_color;
  WT_Color_Map m_color_map;
  WT_Fill m_fill;
  WT_Fill_Pattern m_fill_pattern;
  WT_Font m_font;
  WT_Layer m_layer;
  WT_Line_Pattern m_line_pattern;
  WT_Dash_Pattern m_dash_pattern;
  WT_Line_Style m_line_style;
  WT_Line_Weight m_line_weight;
  WT_Visibility m_visibility;
  WT_URL m_url;
  WT_Object_Node m_object_node;
  WT_Viewport m_viewport;
  WT_Drawing_Info m_drawing_info;
};
