// One layout pass places every shown object of a view, as each preview paint does
// on every keystroke and mouse move of the editor.
#include <benchmark/benchmark.h>

#include "editor/layout_algorithm.h"
#include "tests/editor/default_views_fixture.h"

namespace {

using editor::TLayoutInputs;

TLayoutInputs StandardPreview(const layout::TDisplayObjects& objects) {
  TLayoutInputs inputs;
  inputs.PaintBoxWidth = 325;
  inputs.PaintBoxHeight = 450;
  inputs.FObjects = &objects;
  return inputs;
}

// Both default views, every toggle down: one iteration is one pass over each view.
void BM_DefaultViewsLayoutPass(benchmark::State& state) {
  auto objects = editor::testing::MakeDefaultLayout();
  const TLayoutInputs inputs = StandardPreview(*objects);
  for (auto _ : state) {
    for (auto* view : {objects->FCompactViewProps.get(), objects->FFullViewProps.get()}) {
      objects->CurrentView = view;
      editor::testing::LayOutCurrentView(inputs, *objects);
    }
    benchmark::DoNotOptimize(objects->FFullViewProps->Items.back()->Bounds);
  }
  state.SetItemsProcessed(state.iterations() * 2);  // passes
}
BENCHMARK(BM_DefaultViewsLayoutPass);

// The worst case: all sixteen objects of both views shown and pushing their bounds,
// so every free area walks and cuts against every predecessor.
void BM_AllObjectsPushingLayoutPass(benchmark::State& state) {
  auto objects = editor::testing::MakeDefaultLayout();
  for (auto* view : {objects->FCompactViewProps.get(), objects->FFullViewProps.get()})
    for (auto& o : view->Items) {
      o->Visible = o->PushBounds = true;
      o->IgnorePushBounds = false;
      o->PushArea = {};
    }
  const TLayoutInputs inputs = StandardPreview(*objects);
  for (auto _ : state) {
    for (auto* view : {objects->FCompactViewProps.get(), objects->FFullViewProps.get()}) {
      objects->CurrentView = view;
      editor::testing::LayOutCurrentView(inputs, *objects);
    }
    benchmark::DoNotOptimize(objects->FFullViewProps->Items.back()->Bounds);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AllObjectsPushingLayoutPass);

}  // namespace

BENCHMARK_MAIN();
