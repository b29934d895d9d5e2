#pragma once
// W3D (HSF) streams, read incrementally: the caller hands the stream's bytes to
// BStreamFileToolkit::ParseBuffer in pieces of at most kBufferSize bytes; the toolkit reads
// each complete opcode into the handler registered for it and calls the handler's Execute.
//
//   BStreamFileToolkit toolkit;
//   toolkit.SetOpcodeHandler(TKE_Shell, new MyShellHandler());   // replaces the default
//   char buffer[BStreamFileToolkit::kBufferSize];
//   while (std::size_t n = stream.read(buffer, sizeof buffer))
//     if (toolkit.ParseBuffer(buffer, int(n)) == TK_Complete)
//       break;
//
// The stream: a comment opcode ";" whose text ("; HSF V" + version, up to a line feed) is the
// header, then opcodes, ending with Termination (0x04). Start_Compression ("z") makes every
// byte after it a zlib stream, inflated until that stream ends. A comment may also come between
// other opcodes. Operands are little-endian; reals are IEEE single precision; a string is a
// 32-bit byte count and its bytes. The operands of each opcode are those of its handler class
// below, in the order its accessors list them. An opcode this toolkit does not know carries a
// 32-bit size and that many bytes, and is read past by the default handler (TK_Default).
//
// Counts are checked before anything is allocated, and limited (kMaxCount); damaged input
// (a bad count, index, form or header) gives TK_Error, from then on at every call, without
// consuming the caller's loop: each call takes its whole buffer.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BStreamFileToolkit;
class DWFInputStream;

namespace lumdex::dwf {
class W3dOperands;
} // namespace lumdex::dwf

enum TK_Status : std::int32_t {
  // The buffer was read; more data is wanted.
  TK_Normal = 0,
  // Termination was read: the stream is complete.
  TK_Complete = 1,
  // The stream is damaged or of a form this toolkit does not read.
  TK_Error = 3,
};

// The opcodes, byte and character.
enum TKE_Object_Types : unsigned char {
  TKE_Termination = 0x04,
  TKE_Edge_Weight = 14,
  TKE_Text_Spacing = ' ',
  TKE_Color = '"',
  TKE_Window_Frame = '#',
  TKE_Modelling_Matrix = '%',
  TKE_Repeat_Object = '&',
  TKE_Open_Segment = '(',
  TKE_Close_Segment = ')',
  TKE_Text_Alignment = '*',
  TKE_Marker_Size = '+',
  TKE_Comment = ';',
  TKE_Include_Segment = '<',
  TKE_Line_Weight = '=',
  TKE_Camera = '>',
  TKE_Marker_Symbol = '@',
  TKE_NURBS_Surface = 'A',
  TKE_Circle = 'C',
  TKE_Ellipse = 'E',
  TKE_Text_Font = 'F',
  TKE_Polygon = 'G',
  TKE_File_Info = 'I',
  TKE_Polyline = 'L',
  TKE_Mesh = 'M',
  TKE_NURBS_Curve = 'N',
  TKE_Clip_Region = 'O',
  TKE_Face_Pattern = 'P',
  TKE_Shell = 'S',
  TKE_Text = 'T',
  TKE_User_Options = 'U',
  TKE_Visibility = 'V',
  TKE_Circular_Chord = '\\',
  TKE_Circular_Arc = 'c',
  TKE_Elliptical_Arc = 'e',
  TKE_Handedness = 'h',
  TKE_Line = 'l',
  TKE_Clip_Rectangle = 'o',
  TKE_Window_Pattern = 'p',
  TKE_Reopen_Segment = 's',
  TKE_Circular_Wedge = 'w',
  TKE_Text_With_Encoding = 'x',
  TKE_Start_Compression = 'z',
  TKE_Style_Segment = '{',
  TKE_View = '}',
  TKE_Color_RGB = '~',
};

// The base of objects the toolkit owns and deletes.
class BControlledMemoryObject {
public:
  virtual ~BControlledMemoryObject() = default;
};

// Reads one opcode's operands and acts on them. A handler is registered for one opcode; its
// operands stay valid until the next opcode it reads.
class BBaseOpcodeHandler : public BControlledMemoryObject {
public:
  explicit BBaseOpcodeHandler(unsigned char opcode) : m_opcode(opcode) {}
  // The opcode last read (the registered one until then).
  unsigned char Opcode() const { return m_opcode; }
  // Called after the operands were read; TK_Error stops the stream.
  virtual TK_Status Execute(BStreamFileToolkit& toolkit);
  // Reads the operands; throws to the toolkit when they are incomplete or damaged.
  virtual void Read(lumdex::dwf::W3dOperands& in) = 0;

private:
  friend class BStreamFileToolkit;
  class DWFInputStream;
  unsigned char m_opcode;
};

// The base of the handlers of W3D opcodes.
class W3DOpcodeHandler : public BBaseOpcodeHandler {
public:
  using BBaseOpcodeHandler::BBaseOpcodeHandler;
};

using TK_Point = std::array<float, 3>;

// An opcode this toolkit does not know: its operand bytes, read past.
class TK_Default : public W3DOpcodeHandler {
public:
  explicit TK_Default(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  std::uint32_t GetSize() const { return m_size; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint32_t m_size = 0;
};

// File_Info: the file's flags (32-bit); Execute makes them the toolkit's read flags.
class TK_File_Info : public W3DOpcodeHandler {
public:
  TK_File_Info() : W3DOpcodeHandler(TKE_File_Info) {}
  std::uint32_t GetFlags() const { return m_flags; }
  TK_Status Execute(BStreamFileToolkit& toolkit) override;
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint32_t m_flags = 0;
};

// Open_Segment: the segment's name (string).
class TK_Open_Segment : public W3DOpcodeHandler {
public:
  TK_Open_Segment() : W3DOpcodeHandler(TKE_Open_Segment) {}
  const std::string& GetSegment() const { return m_name; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::string m_name;
};

// Close_Segment: no operands.
class TK_Close_Segment : public W3DOpcodeHandler {
public:
  TK_Close_Segment() : W3DOpcodeHandler(TKE_Close_Segment) {}
  void Read(lumdex::dwf::W3dOperands& in) override;
};

// Reopen_Segment: the index of the segment (32-bit).
class TK_Reopen_Segment : public W3DOpcodeHandler {
public:
  TK_Reopen_Segment() : W3DOpcodeHandler(TKE_Reopen_Segment) {}
  std::int32_t GetIndex() const { return m_index; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::int32_t m_index = 0;
};

// Include_Segment and Style_Segment: the name of the segment referred to (string).
class TK_Referenced_Segment : public W3DOpcodeHandler {
public:
  explicit TK_Referenced_Segment(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  const std::string& GetSegment() const { return m_name; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::string m_name;
};

// Repeat_Object: the object repeated and the copy's index (32-bit each), and the copy's
// 4 x 4 matrix (16 reals, row by row).
class TK_Instance : public W3DOpcodeHandler {
public:
  TK_Instance() : W3DOpcodeHandler(TKE_Repeat_Object) {}
  std::int32_t GetFromIndex() const { return m_from; }
  std::int32_t GetToIndex() const { return m_to; }
  const std::array<float, 16>& GetMatrix() const { return m_matrix; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::int32_t m_from = 0;
  std::int32_t m_to = 0;
  std::array<float, 16> m_matrix{};
};

// Clip_Rectangle: options (byte), left, right, bottom, top (reals).
class TK_Clip_Rectangle : public W3DOpcodeHandler {
public:
  TK_Clip_Rectangle() : W3DOpcodeHandler(TKE_Clip_Rectangle) {}
  std::uint8_t GetOptions() const { return m_options; }
  const std::array<float, 4>& GetRectangle() const { return m_rectangle; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint8_t m_options = 0;
  std::array<float, 4> m_rectangle{};
};

// Clip_Region: options (byte), point count (32-bit) and points.
class TK_Clip_Region : public W3DOpcodeHandler {
public:
  TK_Clip_Region() : W3DOpcodeHandler(TKE_Clip_Region) {}
  std::uint8_t GetOptions() const { return m_options; }
  const std::vector<TK_Point>& GetPoints() const { return m_points; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint8_t m_options = 0;
  std::vector<TK_Point> m_points;
};

// Camera and View: position, target, up vector (points), field width and height (reals),
// projection (byte: 1 perspective) and the camera's name (string).
class TK_Camera : public W3DOpcodeHandler {
public:
  explicit TK_Camera(unsigned char opcode = TKE_Camera) : W3DOpcodeHandler(opcode) {}
  const TK_Point& GetPosition() const { return m_position; }
  const TK_Point& GetTarget() const { return m_target; }
  const TK_Point& GetUpVector() const { return m_up; }
  const std::array<float, 2>& GetField() const { return m_field; }
  std::uint8_t GetProjection() const { return m_projection; }
  const std::string& GetName() const { return m_name; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  TK_Point m_position{}, m_target{}, m_up{};
  std::array<float, 2> m_field{};
  std::uint8_t m_projection = 0;
  std::string m_name;
};

// Visibility: the geometry kinds set (mask) and their visibility (value), 32-bit each.
class TK_Visibility : public W3DOpcodeHandler {
public:
  TK_Visibility() : W3DOpcodeHandler(TKE_Visibility) {}
  std::int32_t GetMask() const { return m_mask; }
  std::int32_t GetValue() const { return m_value; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::int32_t m_mask = 0;
  std::int32_t m_value = 0;
};

// Color and Color_RGB: the channels (geometry kinds) they colour (32-bit mask) and red, green,
// blue (reals 0 to 1).
class TK_Color : public W3DOpcodeHandler {
public:
  explicit TK_Color(unsigned char opcode = TKE_Color) : W3DOpcodeHandler(opcode) {}
  std::int32_t GetChannels() const { return m_channels; }
  const std::array<float, 3>& GetRGB() const { return m_rgb; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::int32_t m_channels = 0;
  std::array<float, 3> m_rgb{};
};

class TK_Color_RGB : public TK_Color {
public:
  TK_Color_RGB() : TK_Color(TKE_Color_RGB) {}
};

// Modelling_Matrix: 16 reals as the stream writes them (row by row, translation in 12 to 14).
class TK_Matrix : public W3DOpcodeHandler {
public:
  explicit TK_Matrix(unsigned char opcode = TKE_Modelling_Matrix) : W3DOpcodeHandler(opcode) {}
  const std::array<float, 16>& GetMatrix() const { return m_matrix; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::array<float, 16> m_matrix{};
};

// Face_Pattern, Window_Pattern, Marker_Symbol, Text_Alignment, Window_Frame, Handedness: one
// byte.
class TK_Enumerated : public W3DOpcodeHandler {
public:
  explicit TK_Enumerated(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  std::uint8_t GetIndex() const { return m_value; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint8_t m_value = 0;
};

// Edge_Weight, Text_Spacing, Line_Weight, Marker_Size: a real and its units (byte).
class TK_Size : public W3DOpcodeHandler {
public:
  explicit TK_Size(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  float GetSize() const { return m_size; }
  std::uint8_t GetUnits() const { return m_units; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  float m_size = 0;
  std::uint8_t m_units = 0;
};

// Text_Font: an option mask and its values (32-bit each), then, for each mask bit in this
// order, its operand: 0x1 the font names (string), 0x2 the size, 0x10 the rotation (degrees),
// 0x40 the width scale, 0x100 the spacing (reals). Other bits (0x400, 0x800, 0x2000 …) are
// flags without operands.
class TK_Text_Font : public W3DOpcodeHandler {
public:
  static constexpr std::int32_t Names = 0x1, Size = 0x2, Rotation = 0x10, Width_Scale = 0x40,
                                Spacing = 0x100;
  TK_Text_Font() : W3DOpcodeHandler(TKE_Text_Font) {}
  std::int32_t GetMask() const { return m_mask; }
  std::int32_t GetValue() const { return m_value; }
  const std::string& GetNames() const { return m_names; }
  float GetSize() const { return m_size; }
  float GetRotation() const { return m_rotation; }
  float GetWidthScale() const { return m_widthScale; }
  float GetExtraSpace() const { return m_spacing; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::int32_t m_mask = 0, m_value = 0;
  std::string m_names;
  float m_size = 0, m_rotation = 0, m_widthScale = 1, m_spacing = 0;
};

// User_Options: the options text (string).
class TK_User_Options : public W3DOpcodeHandler {
public:
  TK_User_Options() : W3DOpcodeHandler(TKE_User_Options) {}
  const std::string& GetOptions() const { return m_options; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::string m_options;
};

// Circle, Circular_Arc, Circular_Chord, Circular_Wedge: start, middle and end points.
class TK_Circle : public W3DOpcodeHandler {
public:
  explicit TK_Circle(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  const TK_Point& GetStart() const { return m_start; }
  const TK_Point& GetMiddle() const { return m_middle; }
  const TK_Point& GetEnd() const { return m_end; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  TK_Point m_start{}, m_middle{}, m_end{};
};

// Ellipse and Elliptical_Arc: centre, major and minor (points); the arc adds its start and end
// limits (reals, fractions of a full turn); an ellipse's are 0 and 1.
class TK_Ellipse : public W3DOpcodeHandler {
public:
  explicit TK_Ellipse(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  const TK_Point& GetCenter() const { return m_center; }
  const TK_Point& GetMajor() const { return m_major; }
  const TK_Point& GetMinor() const { return m_minor; }
  const std::array<float, 2>& GetLimits() const { return m_limits; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  TK_Point m_center{}, m_major{}, m_minor{};
  std::array<float, 2> m_limits{0, 1};
};

// Polygon and Polyline: point count (32-bit) and points.
class TK_Polypoint : public W3DOpcodeHandler {
public:
  explicit TK_Polypoint(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  int GetCount() const { return int(m_points.size()); }
  const std::vector<TK_Point>& GetPoints() const { return m_points; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::vector<TK_Point> m_points;
};

// Line: start and end points.
class TK_Line : public W3DOpcodeHandler {
public:
  TK_Line() : W3DOpcodeHandler(TKE_Line) {}
  const TK_Point& GetStart() const { return m_start; }
  const TK_Point& GetEnd() const { return m_end; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  TK_Point m_start{}, m_end{};
};

// Mesh: rows and columns (32-bit each) and rows x columns points, row by row.
class TK_Mesh : public W3DOpcodeHandler {
public:
  TK_Mesh() : W3DOpcodeHandler(TKE_Mesh) {}
  int GetRows() const { return m_rows; }
  int GetColumns() const { return m_columns; }
  const std::vector<TK_Point>& GetPoints() const { return m_points; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  int m_rows = 0, m_columns = 0;
  std::vector<TK_Point> m_points;
};

// Shell: its form (byte), then the points: plain, a count (32-bit) and the points; quantised,
// the box (minimum and maximum points), the bits per sample (8 or 16), a count and each
// coordinate as an unsigned sample spread evenly over the box. Then the face list: a length
// (32-bit) and its entries (32-bit), each face a vertex count n and n point indices, a
// negative count -n giving a hole of the face before it. Then a byte: 1 when each face (holes
// counted) has its attributes, a flags byte and red, green, blue (reals 0 to 1). Any other form
// (connectivity compression among them) ends the stream with TK_Error.
class TK_Shell : public W3DOpcodeHandler {
public:
  enum Form : std::uint8_t { Plain = 0, Quantised = 1 };
  TK_Shell() : W3DOpcodeHandler(TKE_Shell) {}
  int GetPointCount() const { return int(m_points.size()); }
  const std::vector<TK_Point>& GetPoints() const { return m_points; }
  int GetFaceListLength() const { return int(m_faces.size()); }
  const std::vector<std::int32_t>& GetFaceList() const { return m_faces; }
  // Faces and holes in the face list.
  int GetFaceCount() const { return m_faceCount; }
  bool HasFaceAttributes() const { return !m_faceFlags.empty(); }
  const std::vector<std::uint8_t>& GetFaceFlags() const { return m_faceFlags; }
  const std::vector<std::array<float, 3>>& GetFaceColors() const { return m_faceColors; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::vector<TK_Point> m_points;
  std::vector<std::int32_t> m_faces;
  int m_faceCount = 0;
  std::vector<std::uint8_t> m_faceFlags;
  std::vector<std::array<float, 3>> m_faceColors;
};

// NURBS_Curve: options (byte, bit 0 rational), degree (byte), control point count (32-bit),
// the points, the weights when rational, and count + degree + 1 knots.
class TK_NURBS_Curve : public W3DOpcodeHandler {
public:
  TK_NURBS_Curve() : W3DOpcodeHandler(TKE_NURBS_Curve) {}
  std::uint8_t GetOptions() const { return m_options; }
  int GetDegree() const { return m_degree; }
  const std::vector<TK_Point>& GetPoints() const { return m_points; }
  const std::vector<float>& GetWeights() const { return m_weights; }
  const std::vector<float>& GetKnots() const { return m_knots; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint8_t m_options = 0;
  int m_degree = 0;
  std::vector<TK_Point> m_points;
  std::vector<float> m_weights, m_knots;
};

// NURBS_Surface: options (byte, bit 0 rational), u and v degrees (bytes), u and v counts
// (32-bit), the u x v points, the weights when rational, u knots then v knots.
class TK_NURBS_Surface : public W3DOpcodeHandler {
public:
  TK_NURBS_Surface() : W3DOpcodeHandler(TKE_NURBS_Surface) {}
  std::uint8_t GetOptions() const { return m_options; }
  std::array<int, 2> GetDegrees() const { return m_degrees; }
  std::array<int, 2> GetCounts() const { return m_counts; }
  const std::vector<TK_Point>& GetPoints() const { return m_points; }
  const std::vector<float>& GetWeights() const { return m_weights; }
  const std::vector<float>& GetUKnots() const { return m_uKnots; }
  const std::vector<float>& GetVKnots() const { return m_vKnots; }
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  std::uint8_t m_options = 0;
  std::array<int, 2> m_degrees{}, m_counts{};
  std::vector<TK_Point> m_points;
  std::vector<float> m_weights, m_uKnots, m_vKnots;
};

// Text and Text_With_Encoding: the position, for the second its encoding (byte), and the text
// (string: its bytes, UTF-16LE for encodings 4 and 5). Text has encoding 0.
class TK_Text : public W3DOpcodeHandler {
public:
  explicit TK_Text(unsigned char opcode) : W3DOpcodeHandler(opcode) {}
  const TK_Point& GetPosition() const { return m_position; }
  std::uint8_t GetEncoding() const { return m_encoding; }
  const std::string& GetString() const { return m_text; }
  // The text in UTF-16 for encodings 4 and 5 (an odd last byte dropped); empty otherwise.
  std::u16string GetWideString() const;
  void Read(lumdex::dwf::W3dOperands& in) override;

private:
  TK_Point m_position{};
  std::uint8_t m_encoding = 0;
  std::string m_text;
};

class BStreamFileToolkit {
public:
  static constexpr int kBufferSize = 16384;
  // The most points, indices, knots or bytes one operand may count.
  static constexpr std::uint32_t kMaxCount = std::uint32_t(1) << 26;

  // With a default handler for every opcode of the format.
  BStreamFileToolkit();
  ~BStreamFileToolkit();
  BStreamFileToolkit(const BStreamFileToolkit&) = delete;
  BStreamFileToolkit& operator=(const BStreamFileToolkit&) = delete;

  // Takes the handler (deleting the one it replaces) for opcodes 0 to 255; for any other
  // opcode, and for the stream's own opcodes (comment, compression, termination), the handler
  // is deleted and nothing changes.
  void SetOpcodeHandler(int opcode, BBaseOpcodeHandler* handler);
  BBaseOpcodeHandler* GetOpcodeHandler(int opcode) const;

  // Reads the next piece of the stream (at most kBufferSize bytes are expected; larger pieces
  // are read as well). TK_Complete once Termination is read, TK_Error once the stream is found
  // damaged (both kept for every later call), TK_Normal otherwise.
  TK_Status ParseBuffer(const char* buffer, int size);

  // The header's version ("; HSF V16.00" gives 1600), 0 before it was read.
  int GetVersion() const;
  // The flags File_Info set.
  std::uint32_t GetReadFlags() const { return m_readFlags; }
  void SetReadFlags(std::uint32_t flags) { m_readFlags = flags; }

  // What handlers tell, kept while logging is on.
  void SetLogging(bool on) { m_logging = on; }
  void LogEntry(std::string_view text);
  const std::vector<std::string>& GetLog() const { return m_log; }

  // A stream the caller keeps with the toolkit (not owned, not read by it).
  void SetInputStream(DWFInputStream* stream) { m_stream = stream; }
  DWFInputStream* GetInputStream() const { return m_stream; }

private:
  struct Parse;
  std::unique_ptr<BBaseOpcodeHandler> m_handlers[256];
  std::unique_ptr<Parse> m_parse;
  std::uint32_t m_readFlags = 0;
  bool m_logging = false;
  std::vector<std::string> m_log;
  DWFInputStream* m_stream = nullptr;
};
