// How long reading layouts takes: an ordinary file, and texts built to be slow.
#include <benchmark/benchmark.h>

#include <string>

#include "common/text_codec.h"
#include "layout/display_objects.h"
#include "layout/json.h"

namespace {

void LoadDefaultsOfOneView(benchmark::State& state) {
  for (auto _ : state) {
    layout::TDisplayObjectsInternal view(L"CompactView");
    view.LoadDefaults();
    benchmark::DoNotOptimize(view.Items.data());
  }
}
BENCHMARK(LoadDefaultsOfOneView);

std::wstring Repeated(const std::wstring& head, const std::wstring& part, std::size_t count,
                      const std::wstring& tail) {
  std::wstring text = head;
  text.reserve(head.size() + part.size() * count + tail.size());
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text + tail;
}

// A view object of 100 000 members that all share one name, each read from a member
// of 100 000 values: the look-ups must not multiply.
void RepeatedNamesOfOneHugeObject(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::wstring item = Repeated(L"{", L"\"x\":1,", n, L"\"Left\":\"5\"}");
  const std::wstring text = Repeated(L"{\"CompactView\":{\"Height\":1,\"A\":" + item, L",\"A\":{}", n, L"}}");
  for (auto _ : state) {
    layout::TDisplayObjectsInternal view(L"CompactView");
    view.LoadFromJSONText(text);
    benchmark::DoNotOptimize(view.Items.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(RepeatedNamesOfOneHugeObject)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void TenMegabyteString(benchmark::State& state) {
  const std::wstring text =
      L"{\"CompactView\":{\"Height\":1,\"Avatar\":{\"Left\":\"" + std::wstring(10'000'000, L'7') + L"\"}}}";
  for (auto _ : state) {
    layout::TDisplayObjectsInternal view(L"CompactView");
    view.LoadFromJSONText(text);
    benchmark::DoNotOptimize(view.Items.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(TenMegabyteString)->Unit(benchmark::kMillisecond);

// The default layout with its full view grown to N objects by repeating its own, as a
// user's huge layout: both views and the flag read from one text.
void LayoutOfManyObjects(benchmark::State& state) {
  layout::TDisplayObjects objects;
  objects.FCompactViewProps->LoadDefaults();
  objects.FFullViewProps->LoadDefaults();
  auto& items = objects.FFullViewProps->Items;
  const std::size_t defaults = items.size();
  for (std::size_t i = defaults; i < static_cast<std::size_t>(state.range(0)); ++i) {
    auto copy = std::make_unique<layout::TDisplayObject>(*items[i % defaults]);
    copy->Name += L" " + std::to_wstring(i);
    items.push_back(std::move(copy));
  }
  layout::JsonValue root = layout::JsonValue::Object();
  root.AddBoolean(L"ShowDelimiter", true);
  objects.FCompactViewProps->SaveToJSON(root);
  objects.FFullViewProps->SaveToJSON(root);
  const std::wstring text = layout::GenerateJson(root);
  for (auto _ : state) {
    layout::TDisplayObjects read;
    read.LoadFromJSONText(text);
    benchmark::DoNotOptimize(read.FFullViewProps->Items.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(LayoutOfManyObjects)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
