// What a load changes in the catalogue, and the previous table kept as a script that
// puts it back.
#include <unordered_map>

#include "conversion/conversion_steps.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

constexpr size_t kHash = 0, kFolder = 4;
// The columns a movie's change is told by; the Timestamp follows every write of its file.
constexpr struct {
  size_t column;
  const char* name;
} kCompared[] = {{1, "Genre"}, {2, "Year"}, {3, "Rating"}};

std::string ChangeDetail(const MovieRow& before, const MovieRow& after) {
  std::string detail;
  for (const auto& c : kCompared) {
    if (before.values[c.column] == after.values[c.column]) continue;
    if (!detail.empty()) detail += ", ";
    detail.append(c.name).append(": ").append(before.values[c.column]).append(" -> ").append(
        after.values[c.column]);
  }
  return detail;
}

}  // namespace

CatalogueChange CompareCatalogues(const std::vector<MovieRow>& before,
                                  const std::vector<MovieRow>& after) {
  // A hash may stand more than once (a table written by hand): each previous row pairs
  // with one new row, in table order.
  std::unordered_map<std::string_view, std::vector<size_t>> previous;
  previous.reserve(before.size());
  for (size_t i = before.size(); i-- > 0;) previous[before[i].values[kHash]].push_back(i);
  std::vector<bool> kept(before.size(), false);
  CatalogueChange change;
  std::vector<MovieChange> changed;
  for (const MovieRow& row : after) {
    auto it = previous.find(row.values[kHash]);
    if (it == previous.end() || it->second.empty()) {
      change.Movies.push_back({MovieChange::Kind::Added, row.values[kFolder], {}});
      ++change.Added;
      continue;
    }
    const size_t i = it->second.back();
    it->second.pop_back();
    kept[i] = true;
    std::string detail = ChangeDetail(before[i], row);
    if (detail.empty()) continue;
    changed.push_back({MovieChange::Kind::Changed, row.values[kFolder], std::move(detail)});
    ++change.Changed;
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (kept[i]) continue;
    change.Movies.push_back({MovieChange::Kind::Removed, before[i].values[kFolder], {}});
    ++change.Removed;
  }
  for (MovieChange& c : changed) change.Movies.push_back(std::move(c));
  return change;
}

bool RemovesTooMany(const CatalogueChange& change, size_t previousCount) {
  const auto removed = static_cast<size_t>(change.Removed);
  return removed >= 5 && removed * 10 > previousCount;
}

std::string PreviousTableScript(std::string_view programTable, const std::vector<MovieRow>& rows) {
  // All of it UTF-8, the table's name too: the values are the database's bytes.
  const std::string table = cp::Cp1252ToUtf8(programTable);
  std::string script;
  const auto line = [&script](std::string_view text) { script.append(text).append("\r\n"); };
  for (const ScriptStatement& s : ScriptHead(table)) line(s.FileText);
  for (const MovieRow& row : rows) line(ExactInsertStatement(table, row.values));
  line(ScriptCommit(rows.size()).FileText);
  return script;
}

bool KeepPreviousTable(const ConversionRun& run, std::string& path, std::string& reason) {
  path = run.Input.StatementFolder + std::string(kPreviousTableName);
  return plat::RewriteFile(path, PreviousTableScript(run.Input.Table, run.Previous.Rows), &reason,
                           plat::Sync::Durable, plat::Links::Replaced);
}

LoadResult UnreadTableResult(const ConversionRun& run) {
  const ScriptStatement drop = ScriptHead(run.Input.Table)[0];
  return {drop.Line, run.Previous.ErrorText, drop.RunText};
}
