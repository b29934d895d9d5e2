#pragma once
// The pages of DWFx packages: a FixedPage (XAML markup) read into the same WT_* objects and
// actions as a W2D stream.
//
//   WT_XAML_Class_Factory factory;
//   auto* file = static_cast<WT_XAML_File*>(factory.Create_File());
//   file->set_file_mode(WT_File::File_Read);
//   file->set_w2d_extension_stream(&extension);   // optional: the page's W2D extension resource
//   file->set_page_setup(matrix, paperWidth, paperHeight, 1.0);
//   file->set_xaml_stream(&page);
//   file->set_opc_resource_materializer(&parts);   // resolves the parts the page names
//   file->open();
//   while (file->process_next_object() == WT_Result::Success) {}
//   file->close();
//   factory.Destroy(file);
//
// The W2D extension resource is a complete W2D stream (header to "(EndOfDWF)") holding what the
// markup cannot say (layers, object nodes, URLs, units, plot information); its objects come
// first, then the page's. The markup read: Canvas (RenderTransform, Clip), Path (Data in the
// abbreviated geometry syntax, Fill, Stroke, StrokeThickness, RenderTransform, and an ImageBrush
// fill), Glyphs (OriginX, OriginY, FontRenderingEmSize, UnicodeString, Indices, FontUri, Fill,
// StyleSimulations, RenderTransform). Other elements are passed over with their content.
//
// Coordinates: a point of the page (1/96 inch, y down) after the transforms of its elements is
// turned y up against the page's Height, multiplied as a row vector by the page set-up matrix
// (translation in row 2), and scaled by the factor and by kLogicalPerPageUnit; the result is
// rounded to the logical point. Curves and arcs are flattened: kCurveSegments segments per
// Bézier, one per at most π/8 of an arc.
//
// Damaged markup (malformed XML, a number or colour that does not parse, a coordinate outside
// the 32-bit logical range) ends the reading with Corrupt_Input. A part that the materializer
// cannot give (an image) is left out and the page goes on.

#include "platform/dwf/DwfString.h"
#include "platform/dwf/W2dFile.h"

#include <cstdint>
#include <memory>

class DWFInputStream;

// What an OPC part request answers. Numbered apart from WT_Result.
enum class WT_Opc_Result : std::int32_t {
  Success = 0,
  // The part exists but its stream could not be opened.
  Stream_Open_Failed = 10,
  // The name is not relative to the page.
  Part_Name_Not_Relative = 15,
  // The package holds no such part.
  Part_Not_Found = 17,
  // No place to store the stream was given.
  No_Stream_Target = 18,
};

// Gives the parts a page names (images), by the name as the page writes it.
class WT_OpcResourceMaterializer {
public:
  virtual ~WT_OpcResourceMaterializer() = default;
  // Stores the part's stream in `*stream`; any result but Success leaves it empty.
  virtual WT_Opc_Result getPartInputStream(const DWFString& partName,
                                           std::unique_ptr<DWFInputStream>* stream) = 0;
};

// Takes the parts a writer makes; the reader never calls it.
class WT_OpcResourceSerializer {
public:
  virtual ~WT_OpcResourceSerializer() = default;
  virtual WT_Opc_Result getPartOutputStream(const DWFString& contentType,
                                            const DWFString& partName) = 0;
};

// Makes the file objects of one flavour and destroys them.
class WT_Class_Factory {
public:
  virtual ~WT_Class_Factory() = default;
  virtual WT_File* Create_File() = 0;
  virtual void Destroy(WT_File* file) = 0;
};

class WT_XAML_File : public WT_File {
public:
  static constexpr double kLogicalPerPageUnit = 1024.0;
  static constexpr int kCurveSegments = 8;

  WT_XAML_File();
  ~WT_XAML_File() override;

  // The page's placement on its sheet (row vectors, translation in elements (2,0) and (2,1)),
  // the sheet's paper size and a scale factor.
  void set_page_setup(const WT_Matrix2D& transform, double paperWidth, double paperHeight,
                      double factor);
  const WT_Matrix2D& page_transform() const { return m_pageTransform; }
  double paper_width() const { return m_paperWidth; }
  double paper_height() const { return m_paperHeight; }
  double page_factor() const { return m_factor; }

  // The FixedPage markup; not owned, read from its current position at open().
  void set_xaml_stream(DWFInputStream* stream) { m_xamlStream = stream; }
  DWFInputStream* xaml_stream() const { return m_xamlStream; }
  // The W2D extension resource (null: none); not owned. It is the file's stream user data, read
  // through the stream actions.
  void set_w2d_extension_stream(DWFInputStream* stream) { set_stream_user_data(stream); }
  DWFInputStream* w2d_extension_stream() const {
    return static_cast<DWFInputStream*>(stream_user_data());
  }

  void set_opc_resource_materializer(WT_OpcResourceMaterializer* materializer) {
    m_materializer = materializer;
  }
  WT_OpcResourceMaterializer* opc_resource_materializer() const { return m_materializer; }
  void set_opc_resource_serializer(WT_OpcResourceSerializer* serializer) {
    m_serializer = serializer;
  }
  WT_OpcResourceSerializer* opc_resource_serializer() const { return m_serializer; }

protected:
  std::unique_ptr<lumdex::dwf::ObjectSource> create_source() override;

private:
  WT_Matrix2D m_pageTransform;
  double m_paperWidth = 0;
  double m_paperHeight = 0;
  double m_factor = 1.0;
  DWFInputStream* m_xamlStream = nullptr;
  WT_OpcResourceMaterializer* m_materializer = nullptr;
  WT_OpcResourceSerializer* m_serializer = nullptr;
};

class WT_XAML_Class_Factory : public WT_Class_Factory {
public:
  // A new WT_XAML_File, owned by the caller until Destroy.
  WT_File* Create_File() override;
  void Destroy(WT_File* file) override;
};
