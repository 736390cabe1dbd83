// The grid's auto-filter on 100,000 rows: applying a filter list (two
// patterns on one column narrowed by a third on another, case-insensitive),
// and building the header menu of a column, which counts its distinct values.
#include <benchmark/benchmark.h>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.headermenu.h"

namespace {

constexpr int kRows = 100000;

// 7919 shares no factor with 100,000, so the names are all different but out of order: row 1 is
// user7919, row 13 is user2947 (102947 % 100000). Cities repeat every 500 rows, 200 rows each, and
// the second group runs from g0 to g39.
TKivDoc Rows() {
  TKivDoc result = TKivDoc::array();
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "user" + std::to_string((i * 7919L) % kRows);
    result.push_back({{"name", name},
                      {"mail", name + "@example.org"},
                      {"city", "City" + std::to_string(i % 500)},
                      {"groups", TKivDoc::array({"staff", "g" + std::to_string(i % 40)})}});
  }
  return result;
}

struct TFilteredGrid {
  TKivGrid Grid;
  TFilteredGrid() {
    for (const char* member : {"name", "mail", "city", "groups"}) Grid.AddColumn(member);
    Grid.FilterOptions().CaseInsensitive = true;
    Grid.FilterOptions().Enabled = true;
    Grid.FilterOptions().SetAutoFilter(true);
    Grid.LoadData(Rows());
  }
};

void BM_KivGridApplyFilters(benchmark::State& aState) {
  TFilteredGrid fixture;
  TKivGridFilterOptions& options = fixture.Grid.FilterOptions();
  // The names are lower case, so USER1* depends on CaseInsensitive set by the fixture. g1? covers
  // g10 to g19, the rows with i % 40 from 10 to 19, a quarter of them.
  options.Filters() = TKivDoc::parse(R"([{"field":"name","value":"USER1*"},{"field":"name","value":"*7"},)"
                                     R"({"field":"groups","value":"g1?"}])");
  // From the second round on, the list is applied to a grid it has already filtered.
  for (auto _ : aState) options.ApplyFilters();
  aState.counters["shown"] = static_cast<double>(fixture.Grid.VisibleNodes().size());
}

void BM_KivGridHeaderMenuOfAColumn(benchmark::State& aState) {
  TFilteredGrid fixture;
  TKivGridHeaderPopupMenu menu(&fixture.Grid);
  menu.SetPopupComponent(&fixture.Grid);
  TKivGridHeader& header = fixture.Grid.Header();
  // Section 2 is city, the third column added. The 5 pixels move the point off the section's edge,
  // and mapToGlobal below turns it into a screen position.
  const QPoint city(header.sectionViewportPosition(2) + 5, 5);
  // One menu is filled again in each round, so later rounds also include replacing the earlier
  // content.
  for (auto _ : aState) menu.FillPopupMenu(header.viewport()->mapToGlobal(city));
  aState.counters["items"] = static_cast<double>(menu.actions().size());
}

BENCHMARK(BM_KivGridApplyFilters)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KivGridHeaderMenuOfAColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
