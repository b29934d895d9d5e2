// Damaged copies of real DXF files, text and binary: bytes changed, lines dropped or repeated,
// digits put into group-code lines, cut short. Every copy, read and recovered, ends in success or
// an OdError.

#include "database/core/events/OdRxEvent.h"
#include "fileio/dwg/fuzz/OdDwgFuzzEntry.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <random>

namespace {

using namespace dxf_test;

// The copies of one file: three of each kind of damage, drawn from the seed.
std::vector<std::string> damagedCopies(const std::string& original, std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  // Line starts, so that lines can be dropped, repeated and changed.
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original[i] == '\n' && i + 1 < original.size())
      starts.push_back(i + 1);
  }
  const auto lineAt = [&](std::size_t line) {
    const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : original.size();
    return std::pair{starts[line], end - starts[line]};
  };
  std::vector<std::string> copies;
  for (int round = 0; round < 3; ++round) {
    std::string bytes = original;
    for (int change = 0; change < 4; ++change)
      bytes[pick(bytes.size())] = static_cast<char>(random() & 0xFF);
    copies.push_back(bytes);

    const auto [dropAt, dropLength] = lineAt(pick(starts.size()));
    copies.push_back(std::string(original).erase(dropAt, dropLength));

    const auto [repeatAt, repeatLength] = lineAt(pick(starts.size()));
    copies.push_back(std::string(original).insert(repeatAt, original, repeatAt, repeatLength));

    // Even lines are group codes (comments aside): a digit changed or one more put in.
    std::string digits = original;
    const auto [codeAt, codeLength] = lineAt(pick(starts.size() / 2) * 2);
    const std::size_t at = codeAt + pick(std::max<std::size_t>(codeLength, 1));
    const char digit = static_cast<char>('0' + random() % 10);
    if (round == 1)
      digits.insert(at, 1, digit);
    else
      digits[at] = digit;
    copies.push_back(digits);

    copies.push_back(original.substr(0, pick(original.size())));
  }
  return copies;
}

TEST(DxfCorpusMutations, DamagedCopiesEndInSuccessOrAnError) {
  DxfEngineScope scope;
  std::uint32_t seed = 20261231u;
  int reads = 0;
  for (const char* file :
       {"libredwg/sample_2000.dxf", "libredwg/example_r12.dxf",
        "ezdxf/examples_dxf/text_alignments.dxf", "acadsharp/sample_AC1018_ascii.dxf",
        "ezdxf/integration_tests/data/bin_dxf_r12.dxf",
        "ezdxf/integration_tests/data/bin_dxf_r2000.dxf"}) {
    SCOPED_TRACE(file);
    const std::string original = readText(corpusPath(file));
    ASSERT_GT(original.size(), 1000u);
    const auto* data = reinterpret_cast<const std::uint8_t*>(original.data());
    // The undamaged file reads whole, so the damaged copies reach its records.
    EXPECT_EQ(oddbFuzzReadDrawing(&scope.host(), data, original.size()), 0);
    const std::vector<std::string> copies = damagedCopies(original, ++seed);
    // The same seed gives the same copies.
    EXPECT_EQ(damagedCopies(original, seed), copies);
    for (std::size_t index = 0; index < copies.size(); ++index) {
      SCOPED_TRACE(index);
      const std::string& copy = copies[index];
      EXPECT_NO_THROW(oddbFuzzReadDrawing(
          &scope.host(), reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size()));
      RecordingAuditInfo audit;
      EXPECT_NO_THROW(errorCodeOf([&] { loadDxf(scope.host(), copy, &audit); }));
      reads += 2;
    }
  }
  EXPECT_EQ(reads, 6 * 15 * 2);
}

// Counts the starts of DXF input.
class DxfInReactor : public OdRxEventReactor {
public:
  void onDxfInBegin(OdDbDatabase*) override { ++m_begun; }
  int m_begun = 0;
};

TEST(DxfCorpusMutations, TheFuzzBodyReadsDxf) {
  DxfEngineScope scope;
  const OdSmartPtr<DxfInReactor> reactor = OdRxObjectImpl<DxfInReactor>::createObject();
  odrxGetEvent()->addReactor(reactor);
  const std::string seed = readText(corpusPath("libredwg/sample_2000.dxf"));
  EXPECT_EQ(oddbFuzzReadDrawing(&scope.host(), reinterpret_cast<const std::uint8_t*>(seed.data()),
                                seed.size()),
            0);
  EXPECT_EQ(reactor->m_begun, 1);
  odrxGetEvent()->removeReactor(reactor);
}

} // namespace
