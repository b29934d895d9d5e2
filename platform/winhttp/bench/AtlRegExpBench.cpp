// The update client's searches over large response texts.

#include "platform/winhttp/AtlRegExp.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A body of `units` code units of markup with "<html>" near its end.
std::u16string bodyOf(std::size_t units) {
  const std::u16string piece = u"<p class=\"note\">text 文本 0123</p>\r\n";
  std::u16string body;
  while (body.size() + piece.size() < units)
    body += piece;
  body.resize(units - 8, u' ');
  return body + u"<html>\r\n";
}

void BM_FindHtmlInBody(benchmark::State& state) {
  const std::u16string body = bodyOf(static_cast<std::size_t>(state.range(0)));
  std::vector<std::u16string> groups;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lumdex::winhttp::matchRegexGroups(body, u"{<html>}", groups));
    benchmark::DoNotOptimize(lumdex::winhttp::matchRegexGroups(body, u"{</html>}", groups));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2 * 2);
}
BENCHMARK(BM_FindHtmlInBody)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// Every match of a tag that occurs every few dozen characters, each search going on from the
// last match's end.
void BM_EveryMatchInBody(benchmark::State& state) {
  const std::u16string body = bodyOf(static_cast<std::size_t>(state.range(0)));
  std::vector<std::u16string> groups;
  for (auto _ : state)
    benchmark::DoNotOptimize(lumdex::winhttp::matchRegexGroups(body, u"{</p>}", groups));
}
BENCHMARK(BM_EveryMatchInBody)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_CharsetOfLongHeader(benchmark::State& state) {
  const std::u16string header = u"Content-Type: text/plain; charset=" +
                                std::u16string(static_cast<std::size_t>(state.range(0)), u'x') +
                                u"\r\nContent-Length: 30000\r\n\r\n";
  std::vector<std::u16string> groups;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lumdex::winhttp::matchRegexGroups(header, u"charset={[A-Za-z0-9\\-_]+}", groups));
    benchmark::DoNotOptimize(
        lumdex::winhttp::matchRegexGroups(header, u"Content-Length: {[0-9]+}", groups));
  }
}
BENCHMARK(BM_CharsetOfLongHeader)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
