#pragma once
// OdDwgR24FileWriter: writes a database as a DWG 2010 file, OdDwgR27FileWriter as a DWG 2013
// file. Both keep the paged container of the 2004 writer and take the newer object format from
// 2007: UTF-16 strings, the 2007 form of "AcDb:AppInfo" and split streams that keep data,
// strings and handles apart (the 2007 one for the header variables and classes, the 2010 one
// with its short type codes for the objects). The 2013 writer adds the data storage
// "AcDb:AcDsPrototype_1b" when the database has solid-model data.

#include "fileio/dwg/writer/OdDwgR18FileWriter.h"

class OdDwgR21FileSplitStream;
class OdDwgR24FileSplitStream;

class OdDwgR24FileWriter : public OdDwgR18FileWriter {
  OD_RX_DECLARE_CLASS(OdDwgR24FileWriter);

public:
  OdDwgR24FileWriter();
  ~OdDwgR24FileWriter() override;

  // UTF-16: RS units + 1, the units and a zero unit; RL units x 2 and the units.
  void writeString16(const OdString& value) override;
  void writeString32(const OdString& value) override;

  // With the handle stream (object records) the 2010 split stream; without it (header
  // variables, classes) the 2007 one with its size placeholder. Both write over the work,
  // handle and string buffers.
  void beginSplitStream(bool withHandleStream) override;
  void endSplitStream() override;
  OdDwgFileSplitStream* splitStream() override;

  // The 2007 form in a page of 0x300 bytes.
  void writeAcDbAppInfo() override;
  // RL 0, 0, 1, 0.
  void writeAcDbRevHistory() override;

private:
  OdSmartPtr<OdDwgR21FileSplitStream> m_pR21SplitStream;
  OdSmartPtr<OdDwgR24FileSplitStream> m_pR24SplitStream;
  OdDwgFileSplitStream* m_pCurrentSplitStream = nullptr;
  OdBinaryData m_stringBuffer;
};

class OdDwgR27FileWriter : public OdDwgR24FileWriter {
  OD_RX_DECLARE_CLASS(OdDwgR27FileWriter);

public:
  // "AcDb:AcDsPrototype_1b": the data storage written by its controller. The solid-model data
  // table stays as it is (the save leaves the drawing unchanged).
  void writeExtraSection() override;
  // Whether the solid-model data table has an entry.
  bool hasDataStorage() const override;
};
